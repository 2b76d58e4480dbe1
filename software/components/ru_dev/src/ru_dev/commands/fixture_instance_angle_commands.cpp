/*
 * Undo commands that change the angle, size or mirrored placement of fixture instances. Except for
 * the offset, the constructors compute target values from the archive and keep the instances that
 * would really change. A run then exchanges the held values with the stored ones, so the same code
 * serves apply and revert. The runs hand the touched spaces to the sampler cache together with
 * m_builds, which afterEdit queues and empties.
 */
#include "ru_dev/commands/fixture_instance_angle_commands.h"

#include <algorithm>

#include <QCoreApplication>

#include "appengine/usage_bits.h"
#include "archive/typed_access.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "korvel_widgets/geometry/geometry_helpers.h"
#include "output/fixture_instance.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/operations/existing_objects.h"

namespace angle_commands_detail {

// A space id beyond the set's size is skipped, so set is not called outside its range; the
// instance itself is still changed by the caller.
void markSpace(bitvector& spaces, const FixtureInstance& instance)
{
    const auto spaceId = instance.location.spaceId;
    if (spaceId < spaces.size())
        spaces.set(spaceId);
}

template <class Map>
bool sameKeys(const Map& a, const Map& b)
{
    // std::map iterates in key order, so a pairwise walk is enough. The values are left out
    // because they differ between two edits of the same instances, and passing both ends makes
    // maps of unequal length compare as different.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.first == y.first; });
}

// Exchanges the angle of every instance of the map with the map's value; marks their spaces.
void swapAngles(FixtureInstanceAngleMap& angles, bitvector& spaces)
{
    for (auto& [instanceId, angle] : angles) {
        auto instance = PellixOperations::editExisting<FixtureInstance>(instanceId);
        // The stored angle must be read before it is overwritten. With 45 in the map and 90 on the
        // instance, the instance ends at 45 and the map at 90, ready for the opposite run.
        const int32_t former = instance->angle;
        instance->angle = uint16_t(angle);
        angle = former;
        markSpace(spaces, *instance);
    }
}

bitvector spaceSet()
{
    // Sized like the set in the position changes, so both kinds of command cover the same range of
    // space ids.
    return bitvector(FixtureInstancePositionChanges::SPACE_BITS);
}

} // namespace angle_commands_detail

// --- Set angle -------------------------------------------------------------------------

SetFixtureInstanceAngleCommand::SetFixtureInstanceAngleCommand(const bitvector& instances, int32_t angle)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Set Fixture Angle"))
{
    UsageBits::forEachBit(instances, [&](uint32_t id) {
        const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id));
        // Instances that are missing or already at this angle stay out of the map. If none is
        // left, prepare returns false.
        if (instance && int32_t(instance->angle) != angle)
            m_angles[id] = angle;
    });
}

int SetFixtureInstanceAngleCommand::id() const
{
    return CommandIds::mergeIdOf<SetFixtureInstanceAngleCommand>();
}

bool SetFixtureInstanceAngleCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const SetFixtureInstanceAngleCommand*>(other);
    // The newer command's values are not taken over. Going from 0 to 10 to 20, this command holds
    // 0 after its run and the newer one holds 10, so undoing the merged step goes straight back to
    // 0. Differing instance sets would leave some angles without a value to restore, hence the key
    // check.
    return newer && !newer->isObsolete() && angle_commands_detail::sameKeys(m_angles, newer->m_angles);
}

void SetFixtureInstanceAngleCommand::swap()
{
    bitvector spaces = angle_commands_detail::spaceSet();
    angle_commands_detail::swapAngles(m_angles, spaces);
    FixtureSamplerCache::onSpacesAndAncestorsChanged(spaces, m_builds);
}

void SetFixtureInstanceAngleCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}

// --- Offset angle ----------------------------------------------------------------------

OffsetFixtureInstanceAngleCommand::OffsetFixtureInstanceAngleCommand(const bitvector& instances, int32_t offset)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Set Fixture Angle")),
      m_instances(instances),
      m_offset(offset)
{
}

int OffsetFixtureInstanceAngleCommand::id() const
{
    return CommandIds::mergeIdOf<OffsetFixtureInstanceAngleCommand>();
}

bool OffsetFixtureInstanceAngleCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const OffsetFixtureInstanceAngleCommand*>(other);
    // The amounts can be added only if both commands turn the same instances, as one amount
    // applies to the whole set.
    if (!newer || newer->isObsolete() || newer->m_instances != m_instances)
        return false;
    // Both held amounts were negated by their runs: the sum turns back over both.
    m_offset = int32_t((int64_t(m_offset) + newer->m_offset) % 360);
    return true;
}

// Apply and revert both come here; the sign of m_offset decides the direction. After runs of +10
// and +20 the held amounts are -10 and -20, which merge to -30.
void OffsetFixtureInstanceAngleCommand::turn()
{
    bitvector spaces = angle_commands_detail::spaceSet();
    UsageBits::forEachBit(m_instances, [&](uint32_t id) {
        auto instance = PellixOperations::editExisting<FixtureInstance>(id);
        // The sum is widened to 64 bits so a large offset cannot overflow. The remainder can be
        // negative, so it is normalised before the unsigned store: 10 with an offset of -30 gives
        // -20, stored as 340.
        instance->angle = uint16_t(normalisedDegrees(int32_t((int64_t(instance->angle) + m_offset) % 360)));
        angle_commands_detail::markSpace(spaces, *instance);
    });
    FixtureSamplerCache::onSpacesAndAncestorsChanged(spaces, m_builds);
    whenCommitted([this] { m_offset = -m_offset; });
}

void OffsetFixtureInstanceAngleCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}

// --- Reflect ---------------------------------------------------------------------------

ReflectFixtureInstancesCommand::ReflectFixtureInstancesCommand(const bitvector& instances, double axis, int mode)
    : ArchiveCommand(QString())
{
    UsageBits::forEachBit(instances, [&](uint32_t id) {
        const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id));
        if (!instance)
            return;
        const QPointF& position = instance->location.position;
        int32_t angle = 0;
        if (mode == MirrorLeftRight) {
            // Mirroring keeps the distance to the axis: with the axis at 100, x 30 goes to 170.
            // The position entry may be clamped or dropped, while the angle below is handled
            // independently of it.
            m_positions.enter(id, 2 * axis - position.x(), std::nullopt);
            // A left-right mirror turns 30 into 150, and 200 into -20, normalised to 340. An angle
            // of 90 maps to itself and is not entered below.
            angle = normalisedDegrees(180 - int32_t(instance->angle));
        } else {
            // Any mode other than MirrorLeftRight lands here. An angle of 30 becomes -30,
            // normalised to 330.
            m_positions.enter(id, std::nullopt, 2 * axis - position.y());
            angle = normalisedDegrees(-int32_t(instance->angle));
        }
        if (angle != int32_t(instance->angle))
            m_angles[id] = angle;
    });
}

void ReflectFixtureInstancesCommand::swap()
{
    PellixOperations::swapFixtureInstancePositions(m_positions.newPositions);
    // Works on a copy, to which swapAngles adds the spaces of instances that turn without moving,
    // such as one lying on the axis. The positions are exchanged directly rather than through
    // m_positions.swap, so the cache is told once, after both changes.
    bitvector spaces = m_positions.spaces;
    angle_commands_detail::swapAngles(m_angles, spaces);
    FixtureSamplerCache::onSpacesAndAncestorsChanged(spaces, m_builds);
}

void ReflectFixtureInstancesCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}

// --- Size ------------------------------------------------------------------------------

SetFixtureInstanceSizeCommand::SetFixtureInstanceSizeCommand(const bitvector& instances,
                                                             std::optional<uint32_t> width,
                                                             std::optional<uint32_t> height)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Set Fixture Size"))
{
    UsageBits::forEachBit(instances, [&](uint32_t id) {
        const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id));
        if (!instance)
            return;
        // A dimension that was not given keeps the instance's own value, so setting a width of 40
        // on a 20 by 10 instance targets 40 by 10.
        const Size target(width.value_or(instance->width), height.value_or(instance->height));
        if (target == Size(instance->width, instance->height))
            return;
        m_sizes[id] = target;
        angle_commands_detail::markSpace(m_spaces, *instance);
    });
}

int SetFixtureInstanceSizeCommand::id() const
{
    return CommandIds::mergeIdOf<SetFixtureInstanceSizeCommand>();
}

bool SetFixtureInstanceSizeCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const SetFixtureInstanceSizeCommand*>(other);
    // As with the angles, the older sizes held here are the ones undo needs, so nothing is copied
    // from the newer command.
    return newer && !newer->isObsolete() && angle_commands_detail::sameKeys(m_sizes, newer->m_sizes);
}

void SetFixtureInstanceSizeCommand::swap()
{
    for (auto& [instanceId, size] : m_sizes) {
        auto instance = PellixOperations::editExisting<FixtureInstance>(instanceId);
        const Size former(instance->width, instance->height);
        instance->width = uint16_t(size.first);
        instance->height = uint16_t(size.second);
        size = former;
    }
    // The spaces were marked in the constructor, since a size change does not move an instance to
    // another space.
    FixtureSamplerCache::onSpacesAndAncestorsChanged(m_spaces, m_builds);
}

void SetFixtureInstanceSizeCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}
