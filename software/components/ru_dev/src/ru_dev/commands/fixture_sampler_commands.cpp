/*
 * Implements the undoable edits of a fixture sampler's stored geometry and grid. The set commands
 * write the new value and remember whether one was stored before; a sampler without one is first
 * given the computed defaults, because geometry and grid are stored whole. What a set command
 * holds changes in whenCommitted() callbacks, not during the run itself. After each write,
 * refresh() updates the sampler cache and notes stale timelines in m_builds, which afterEdit()
 * queues and clears. The last command differs: it replays a recorded snapshot and rebuilds
 * timelines directly.
 */
#include "ru_dev/commands/fixture_sampler_commands.h"

#include <utility>

#include <QtCore/QCoreApplication>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/commands/timeline_build_queue.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/space_operations.h"

// Positions and sizes compare with Qt's operators, which are fuzzy for QPointF and QSizeF.
namespace fixture_sampler_commands_detail {

// The sampler's pixel matrix follows the change; the timelines it makes stale are noted.
void refresh(int32_t samplerId, PellixOperations::TimelineBuildMap& builds)
{
    // Each command calls this after writing the sampler, in apply and revert alike. The builds add
    // up over all samplers of a run until afterEdit() takes them.
    FixtureSamplerCache::rebuildSamplerForCommand(samplerId, builds);
}

Archive::ObjectPtr<FixtureSampler> editSampler(int32_t samplerId)
{
    return PellixOperations::editExisting<FixtureSampler>(uint32_t(samplerId));
}

Archive::ConstObjectPtr<FixtureSampler> currentSampler(int32_t samplerId)
{
    return PellixOperations::currentExisting<FixtureSampler>(uint32_t(samplerId));
}

// The cache's default grid, in the stored (columns, rows) order.
FixtureSampler::Grid defaultGrid(int32_t samplerId)
{
    // The cache returns rows first and the stored grid has columns first, so 4 rows by 10 columns
    // becomes Grid(10, 4). Passing the pair on unchanged would transpose the grid.
    const auto [rows, columns] = FixtureSamplerCache::computedGrid(samplerId);
    return FixtureSampler::Grid(columns, rows);
}

template <class F>
void forEachSampler(const bitvector& samplers, F&& f)
{
    // An empty set yields npos at once, so f is not called.
    for (size_t id = samplers.find_first(); id != bitvector::npos; id = samplers.find_next(id))
        f(int32_t(id));
}

} // namespace fixture_sampler_commands_detail


// --- Reset ---------------------------------------------------------------------------------

ResetFixtureSamplerGeometryCommand::ResetFixtureSamplerGeometryCommand(const bitvector& samplers)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Reset Fixture Sampler Geometry"))
{
    fixture_sampler_commands_detail::forEachSampler(samplers, [this](int32_t id) {
        const auto sampler = Archive::get<FixtureSampler>(Archive::ObjectId(id));
        // Samplers that already use the defaults for both values are left out; if that leaves no
        // entries, prepare() refuses the command.
        if (!sampler || (!sampler->geometry && !sampler->grid))
            return;
        SavedEntry entry;
        entry.samplerId = id;
        // Geometry and grid are flagged separately because a sampler may store just one of them,
        // and revert() must not create the other.
        entry.geometrySet = sampler->geometry.has_value();
        if (entry.geometrySet)
            entry.geometry = *sampler->geometry;
        entry.gridSet = sampler->grid.has_value();
        if (entry.gridSet)
            entry.grid = *sampler->grid;
        m_entries.push_back(entry);
    });
}

void ResetFixtureSamplerGeometryCommand::apply()
{
    // The entries are only read here and in revert(), so undo and redo can repeat without any
    // exchange of values.
    for (const SavedEntry& entry : m_entries) {
        auto sampler = fixture_sampler_commands_detail::editSampler(entry.samplerId);
        sampler->geometry.reset();
        sampler->grid.reset();
        fixture_sampler_commands_detail::refresh(entry.samplerId, m_builds);
    }
}

void ResetFixtureSamplerGeometryCommand::revert()
{
    for (const SavedEntry& entry : m_entries) {
        auto sampler = fixture_sampler_commands_detail::editSampler(entry.samplerId);
        // A part that was not set needs no action, as apply() has left it empty.
        if (entry.geometrySet)
            sampler->geometry = entry.geometry;
        if (entry.gridSet)
            sampler->grid = entry.grid;
        fixture_sampler_commands_detail::refresh(entry.samplerId, m_builds);
    }
}

void ResetFixtureSamplerGeometryCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}

// --- Angle ---------------------------------------------------------------------------------

SetFixtureSamplerAngleCommand::SetFixtureSamplerAngleCommand(const bitvector& samplers, double angle)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Set Fixture Sampler Angle"))
{
    fixture_sampler_commands_detail::forEachSampler(samplers, [&](int32_t id) {
        const auto sampler = Archive::get<FixtureSampler>(Archive::ObjectId(id));
        // A sampler without stored geometry is included even if its computed angle equals the
        // requested one, because apply() will store a geometry for it. The flag in the new entry
        // is provisional; apply() sets it from what it finds.
        if (sampler && (!sampler->geometry || sampler->geometry->angle != angle))
            m_angles[id] = Entry{angle, true};
    });
}

int SetFixtureSamplerAngleCommand::id() const
{
    return CommandIds::mergeIdOf<SetFixtureSamplerAngleCommand>();
}

bool SetFixtureSamplerAngleCommand::mergeWith(const QUndoCommand* other)
{
    // This, the older command, already holds the angles to go back to.
    const auto* newer = dynamic_cast<const SetFixtureSamplerAngleCommand*>(other);
    // The sampler sets must be equal, since one undo has to cover both edits. This command's
    // hadGeometry flags survive the merge as well, so a sampler that was unset before the first
    // edit becomes unset again.
    return newer && !newer->isObsolete() && CommandIds::sameKeys(m_angles, newer->m_angles);
}

void SetFixtureSamplerAngleCommand::apply()
{
    // The held values change only once the run is stored.
    auto next = m_angles;
    for (auto& [id, entry] : next) {
        auto sampler = fixture_sampler_commands_detail::editSampler(id);
        // With 10 degrees stored and 30 held, the swap stores 30 and holds 10, and revert() swaps
        // them back.
        if (sampler->geometry) {
            std::swap(sampler->geometry->angle, entry.angle);
            entry.hadGeometry = true;
        } else {
            // An angle can't be stored alone, so the rest of the geometry is taken from the
            // computed one and the sampler keeps its present position and size.
            FixtureSamplerGeometry geometry = FixtureSamplerCache::computedGeometry(id);
            geometry.angle = entry.angle;
            sampler->geometry = geometry;
            entry.hadGeometry = false;
        }
        fixture_sampler_commands_detail::refresh(id, m_builds);
    }
    whenCommitted([this, next = std::move(next)]() mutable { m_angles = std::move(next); });
}

void SetFixtureSamplerAngleCommand::revert()
{
    auto next = m_angles;
    for (auto& [id, entry] : next) {
        auto sampler = fixture_sampler_commands_detail::editSampler(id);
        // The flag from the last apply() decides between putting an angle back and removing the
        // whole geometry that apply() created.
        if (entry.hadGeometry) {
            if (sampler->geometry)
                std::swap(sampler->geometry->angle, entry.angle);
        } else {
            // The angle to redo is read from the sampler, because a merge may have made the held
            // one out of date. If 30 and then 45 degrees were merged on an unset sampler, the
            // entry still holds 30; reading 45 here makes redo return to 45.
            if (sampler->geometry)
                entry.angle = sampler->geometry->angle;
            entry.hadGeometry = true;
            sampler->geometry.reset();
        }
        fixture_sampler_commands_detail::refresh(id, m_builds);
    }
    whenCommitted([this, next = std::move(next)]() mutable { m_angles = std::move(next); });
}

void SetFixtureSamplerAngleCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}

// --- Grid ----------------------------------------------------------------------------------

SetFixtureSamplerGridCommand::SetFixtureSamplerGridCommand(int32_t samplerId, Member member, uint16_t value,
                                                           const QString& title)
    : ArchiveCommand(title), m_samplerId(samplerId), m_value(value), m_member(member)
{
}

uint16_t SetFixtureSamplerGridCommand::memberOf(const FixtureSampler::Grid& grid) const
{
    // A grid is a (columns, rows) pair, so the row count is the second member.
    return m_member == Member::Rows ? grid.second : grid.first;
}

bool SetFixtureSamplerGridCommand::mergesWith(const SetFixtureSamplerGridCommand* newer) const
{
    // The subclasses pass the result of a dynamic_cast, which is null for a command of another
    // class; that refuses the merge.
    return newer && !newer->isObsolete() && newer->m_samplerId == m_samplerId;
}

bool SetFixtureSamplerGridCommand::prepare()
{
    const auto sampler = Archive::get<FixtureSampler>(Archive::ObjectId(m_samplerId));
    if (!sampler)
        return false;
    // Refuses the command if the stored count already equals the requested one. A sampler without
    // a stored grid passes even if its default count is the same, since the run then turns the
    // default into a stored grid.
    return !(sampler->grid && m_hasValue && memberOf(*sampler->grid) == m_value);
}

void SetFixtureSamplerGridCommand::swapValue()
{
    auto sampler = fixture_sampler_commands_detail::editSampler(m_samplerId);
    // Requires a stored grid; apply() and revert() both test for one before calling this.
    FixtureSampler::Grid grid = *sampler->grid;
    const uint16_t former = memberOf(grid);
    setValue(grid, m_value);
    sampler->grid = grid;
    // The former count is captured by value and becomes the held one on commit, so until then
    // m_value is still the value being written.
    whenCommitted([this, former] {
        m_value = former;
        m_hasValue = true;
    });
}

void SetFixtureSamplerGridCommand::apply()
{
    const auto sampler = fixture_sampler_commands_detail::currentSampler(m_samplerId);
    if (sampler->grid) {
        swapValue();
    } else {
        // The member that isn't being set comes from the default grid: with a default of 10
        // columns by 4 rows, setting 6 rows stores Grid(10, 6).
        FixtureSampler::Grid grid = fixture_sampler_commands_detail::defaultGrid(m_samplerId);
        setValue(grid, m_value);
        fixture_sampler_commands_detail::editSampler(m_samplerId)->grid = grid;
        // Tells revert() to clear the grid instead of writing a count. m_value keeps the count
        // that was set.
        whenCommitted([this] { m_hasValue = false; });
    }
    fixture_sampler_commands_detail::refresh(m_samplerId, m_builds);
}

void SetFixtureSamplerGridCommand::revert()
{
    const auto sampler = fixture_sampler_commands_detail::currentSampler(m_samplerId);
    if (m_hasValue) {
        if (sampler->grid)
            swapValue();
    } else {
        // Reads the count for redo before the grid is cleared. After merged edits to 6 and then 8
        // rows, m_value is still 6 while the grid has 8, and redo must give 8.
        const uint16_t current = sampler->grid ? memberOf(*sampler->grid) : m_value;
        fixture_sampler_commands_detail::editSampler(m_samplerId)->grid.reset();
        whenCommitted([this, current] {
            m_value = current;
            // Returns the command to its state before the first run: a value to write. The next
            // apply() finds no grid and clears the flag again.
            m_hasValue = true;
        });
    }
    fixture_sampler_commands_detail::refresh(m_samplerId, m_builds);
}

void SetFixtureSamplerGridCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}

SetFixtureSamplerRowCountCommand::SetFixtureSamplerRowCountCommand(int32_t samplerId, uint16_t rows)
    : SetFixtureSamplerGridCommand(samplerId, Member::Rows, rows,
                                   QCoreApplication::translate("QObject", "Set Fixture Sampler Row Count"))
{
}

int SetFixtureSamplerRowCountCommand::id() const
{
    return CommandIds::mergeIdOf<SetFixtureSamplerRowCountCommand>();
}

bool SetFixtureSamplerRowCountCommand::mergeWith(const QUndoCommand* other)
{
    // The cast is null for a column command, so row and column edits of the same sampler remain
    // separate undo steps.
    return mergesWith(dynamic_cast<const SetFixtureSamplerRowCountCommand*>(other));
}

void SetFixtureSamplerRowCountCommand::setValue(FixtureSampler::Grid& grid, uint16_t value) const
{
    // Changes the row count alone; the columns already in the grid are kept.
    grid.second = value;
}

SetFixtureSamplerColumnCountCommand::SetFixtureSamplerColumnCountCommand(int32_t samplerId, uint16_t columns)
    : SetFixtureSamplerGridCommand(samplerId, Member::Columns, columns,
                                   QCoreApplication::translate("QObject", "Set Fixture Sampler Column Count"))
{
}

int SetFixtureSamplerColumnCountCommand::id() const
{
    return CommandIds::mergeIdOf<SetFixtureSamplerColumnCountCommand>();
}

bool SetFixtureSamplerColumnCountCommand::mergeWith(const QUndoCommand* other)
{
    return mergesWith(dynamic_cast<const SetFixtureSamplerColumnCountCommand*>(other));
}

void SetFixtureSamplerColumnCountCommand::setValue(FixtureSampler::Grid& grid, uint16_t value) const
{
    grid.first = value;
}

// --- Position ------------------------------------------------------------------------------

SetFixtureSamplerPositionCommand::SetFixtureSamplerPositionCommand(int32_t samplerId, const QPointF& position)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Set Fixture Sampler Position")),
      m_samplerId(samplerId),
      m_position(position)
{
}

int SetFixtureSamplerPositionCommand::id() const
{
    return CommandIds::mergeIdOf<SetFixtureSamplerPositionCommand>();
}

bool SetFixtureSamplerPositionCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const SetFixtureSamplerPositionCommand*>(other);
    // The newer position needn't be taken over: it is already stored in the sampler, and revert()
    // picks it up from there for redo.
    return newer && !newer->isObsolete() && newer->m_samplerId == m_samplerId;
}

bool SetFixtureSamplerPositionCommand::prepare()
{
    const auto sampler = Archive::get<FixtureSampler>(Archive::ObjectId(m_samplerId));
    if (!sampler)
        return false;
    // Because the comparison is fuzzy, a move too small for Qt to tell apart is refused too.
    // Without stored geometry the command runs, even if the position equals the computed one.
    return !(sampler->geometry && m_hasPosition && sampler->geometry->position == m_position);
}

void SetFixtureSamplerPositionCommand::apply()
{
    auto sampler = fixture_sampler_commands_detail::editSampler(m_samplerId);
    if (sampler->geometry) {
        // In a drag from (0, 0) over (5, 0) to (9, 0), the first command holds (0, 0) after its
        // run and keeps it through the merge. Undo then writes (0, 0) and holds (9, 0) for redo.
        const QPointF former = sampler->geometry->position;
        sampler->geometry->position = m_position;
        whenCommitted([this, former] {
            m_position = former;
            m_hasPosition = true;
        });
    } else {
        // Size and angle come from the computed geometry, so the first move of an unset sampler
        // changes neither.
        FixtureSamplerGeometry geometry = FixtureSamplerCache::computedGeometry(m_samplerId);
        geometry.position = m_position;
        sampler->geometry = geometry;
        whenCommitted([this] { m_hasPosition = false; });
    }
    fixture_sampler_commands_detail::refresh(m_samplerId, m_builds);
}

void SetFixtureSamplerPositionCommand::revert()
{
    auto sampler = fixture_sampler_commands_detail::editSampler(m_samplerId);
    if (sampler->geometry) {
        const QPointF former = sampler->geometry->position;
        // If apply() had to create the geometry, it is removed as a whole, which also drops the
        // computed size and angle stored with it.
        if (m_hasPosition)
            sampler->geometry->position = m_position;
        else
            sampler->geometry.reset();
        // Runs for both branches: the position just replaced or removed is what redo has to write.
        // If no geometry was stored, the held values stay as they are.
        whenCommitted([this, former] {
            m_position = former;
            m_hasPosition = true;
        });
    }
    fixture_sampler_commands_detail::refresh(m_samplerId, m_builds);
}

void SetFixtureSamplerPositionCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}

// --- Rectangle -----------------------------------------------------------------------------

SetFixtureSamplerRectCommand::SetFixtureSamplerRectCommand(int32_t samplerId, const QPointF& position,
                                                           const QSizeF& size)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Set Fixture Sampler Size")),
      m_samplerId(samplerId),
      m_position(position),
      m_size(size)
{
}

int SetFixtureSamplerRectCommand::id() const
{
    return CommandIds::mergeIdOf<SetFixtureSamplerRectCommand>();
}

bool SetFixtureSamplerRectCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const SetFixtureSamplerRectCommand*>(other);
    // As with single moves, this command keeps the rectangle from before the first edit, so a run
    // of resizes of one sampler undoes in one step.
    return newer && !newer->isObsolete() && newer->m_samplerId == m_samplerId;
}

bool SetFixtureSamplerRectCommand::prepare()
{
    const auto sampler = Archive::get<FixtureSampler>(Archive::ObjectId(m_samplerId));
    if (!sampler)
        return false;
    // Position and size must both match for the command to be refused; a resize about a fixed
    // centre still runs.
    return !(sampler->geometry && m_hasPosition && m_hasSize &&
             sampler->geometry->position == m_position && sampler->geometry->size == m_size);
}

void SetFixtureSamplerRectCommand::apply()
{
    auto sampler = fixture_sampler_commands_detail::editSampler(m_samplerId);
    if (sampler->geometry) {
        // Both former values are read before either is overwritten, and they are committed
        // together, so undo can't mix an old position with a new size.
        const QPointF formerPosition = sampler->geometry->position;
        const QSizeF formerSize = sampler->geometry->size;
        sampler->geometry->position = m_position;
        sampler->geometry->size = m_size;
        whenCommitted([this, formerPosition, formerSize] {
            m_position = formerPosition;
            m_size = formerSize;
            m_hasPosition = m_hasSize = true;
        });
    } else {
        FixtureSamplerGeometry geometry;
        geometry.position = m_position;
        geometry.size = m_size;
        // The rectangle supplies position and size; only the angle is missing, and it comes from
        // the computed geometry so that a first resize doesn't turn the sampler.
        geometry.angle = FixtureSamplerCache::computedGeometry(m_samplerId).angle;
        sampler->geometry = geometry;
        // The two flags are set and cleared together throughout, so they act as one mark that the
        // sampler had stored geometry before.
        whenCommitted([this] { m_hasPosition = m_hasSize = false; });
    }
    fixture_sampler_commands_detail::refresh(m_samplerId, m_builds);
}

void SetFixtureSamplerRectCommand::revert()
{
    auto sampler = fixture_sampler_commands_detail::editSampler(m_samplerId);
    if (sampler->geometry) {
        const QPointF formerPosition = sampler->geometry->position;
        const QSizeF formerSize = sampler->geometry->size;
        // Writes back the angle of neither branch explicitly: a stored geometry keeps its own, and
        // one that apply() created disappears with its angle.
        if (m_hasPosition && m_hasSize) {
            sampler->geometry->position = m_position;
            sampler->geometry->size = m_size;
        } else {
            sampler->geometry.reset();
        }
        // Holds the rectangle seen at undo time, which after merges is the latest one, and sets
        // both flags so that the command is ready for redo.
        whenCommitted([this, formerPosition, formerSize] {
            m_position = formerPosition;
            m_size = formerSize;
            m_hasPosition = m_hasSize = true;
        });
    }
    fixture_sampler_commands_detail::refresh(m_samplerId, m_builds);
}

void SetFixtureSamplerRectCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}

// --- Commit of a canvas grid edit ----------------------------------------------------------

CommitFixtureSamplerEditorCommand::CommitFixtureSamplerEditorCommand(int32_t samplerId,
                                                                     Archive::EditUndoDataPtr recorded)
    : ArchiveCommand(QString()), m_samplerId(samplerId), m_snapshot(std::move(recorded))
{
}

void CommitFixtureSamplerEditorCommand::apply()
{
    // The first run finds the grid edit stored already.
    m_replayed = state() != NeverRun;
    // From the second run on, apply() and revert() make the same call; the snapshot brings in the
    // state to restore.
    if (m_replayed)
        m_snapshot.replay(*this);
}

void CommitFixtureSamplerEditorCommand::revert()
{
    // Has to be set here as well: after a first run it is still false, and afterEdit() would skip
    // the rebuild on the first undo.
    m_replayed = true;
    m_snapshot.replay(*this);
}

void CommitFixtureSamplerEditorCommand::afterEdit()
{
    // On the first run this command has written nothing, so it requests no rebuild either.
    if (!m_replayed)
        return;
    // The source packs two numbers: the kind in the low 32 bits and the id in the high 32. A space
    // with id 7 is therefore (7 << 32) plus the value of SPACE.
    const uint64_t source = UsageTracker::samplerSource(m_samplerId);
    const auto kind = uint32_t(source & 0xFFFFFFFFu);
    const auto sourceId = int32_t(uint32_t(source >> 32));
    // A value with all bits set is not taken as a source, and for any kind other than a space
    // nothing is rebuilt here.
    if (source != ~uint64_t(0) && kind == uint32_t(UsageTracker::UsageKind::SPACE) && sourceId >= 0)
        PellixOperations::rebuildTimelinesUsingSpace(sourceId);
}
