/*
 * Undo commands that create, delete, modify, move and retime the elements of one timeline. Each
 * run edits the timeline on local copies of the command's state, collects build keys in
 * m_buildSet, and hands the copies to whenCommitted, so that a run that fails leaves the command
 * as it was. Creating and deleting have separate apply and revert bodies. The other commands store
 * the values they replaced, so running the same body again undoes the change. Around a run, the
 * base class marks the callback active, notifies it and queues the builds.
 */
#include "ru_dev/timeline/timeline_el_commands.h"

#include <algorithm>
#include <tuple>

#include <QtCore/QObject>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/frame_array.h"
#include "programming/timeline.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/timeline/timeline_el_edit_callback.h"

namespace timeline_el_commands {

// The release edits merge among themselves only, never with the fade edits of the same
// class.
struct ReleaseTimeEdits
{
};

// A new frame array for what the element renders from, added to array 9 in the open
// context; its id.
int32_t addFrameArrayFor(const TimelineEl& record)
{
    const auto [targetArray, targetObject] = record.targetKey();
    auto frameArray = Archive::ObjectPtr<FrameArray>::fromNewObject(new FrameArray(targetArray, targetObject), 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::add(FrameArray::ARRAY_ID, id, frameArray);
    return int32_t(frameArray->objectId());
}

// An element played on a controller or its outputs goes to the controller's first
// composition unless it names one.
void linkFirstComposition(TimelineEl& record)
{
    // A composition chosen on the first run is stored with the record, so a redo leaves here early
    // and keeps it, even if the owner's compositions have changed since.
    if (record.linkedRows.empty() || record.compositionId != TimelineEl::NO_COMPOSITION)
        return;
    // The first linked row in set order decides. Rows after it are not looked at, even if they are
    // controllers.
    const FixOrGroupKey& first = *record.linkedRows.begin();
    const uint8_t kind = uint8_t(first.kind());
    if (kind != uint8_t(FixOrGroupKey::Kind::Controller) && kind != uint8_t(FixOrGroupKey::Kind::OutputTarget))
        return;
    const auto compositions = UsageTracker::compositionsOfOwner(first.objectId());
    if (!compositions.empty())
        record.compositionId = int32_t(*compositions.begin());
}

} // namespace timeline_el_commands

using namespace timeline_el_commands;

// --- TimelineElCommand ----------------------------------------------------------------

TimelineElCommand::TimelineElCommand(int timelineId, const QString& text, int mergeKey, QUndoCommand* parent)
    : ArchiveCommand(text, parent), m_timelineId(timelineId), m_mergeKey(mergeKey)
{
}

// Takes nothing from the other command. This one already holds the values from before the first
// edit, and the newest ones are in the timeline, where the undo picks them up for a redo. Three
// merged moves from 0 to 100, 200 and 300 thus undo straight to 0 and redo to 300. A key of -1
// rules out merging.
bool TimelineElCommand::mergeWith(const QUndoCommand* other)
{
    const auto* command = dynamic_cast<const TimelineElCommand*>(other);
    return command != nullptr && m_mergeKey != -1 && command->m_timelineId == m_timelineId
           && command->m_mergeKey == m_mergeKey;
}

void TimelineElCommand::dropIfUnchanged(bool changed)
{
    // QUndoStack discards an obsolete command, so an edit without effect leaves no empty undo
    // step. This is limited to the first run, because a command already on the stack must keep its
    // place there.
    if (!changed && state() == NeverRun)
        setObsolete(true);
}

void TimelineElCommand::beforeEdit()
{
    // A run that failed leaves its keys; only what a stored run collected is built.
    m_buildSet.clear();
    // Paired with finished(), which clears the mark again.
    if (m_callback)
        m_callback->setCommandActive(true);
}

void TimelineElCommand::afterEdit()
{
    // The subclasses' notify() reads members that the whenCommitted callbacks fill, so it relies
    // on those having run. Builds are queued after it, and the set is then emptied so that the
    // next run does not queue these keys again.
    if (m_callback)
        notify(*m_callback);
    TimelineBuilder::queueBuild(unsigned(m_timelineId), m_buildSet);
    m_buildSet.clear();
}

void TimelineElCommand::finished()
{
    if (m_callback)
        m_callback->setCommandActive(false);
}

PellixOperations::TimelineElementSnapshot makeNewTimelineElement(const TimelineEl& record, int32_t start,
                                                                 int32_t end, int32_t fade, int32_t release)
{
    return PellixOperations::TimelineElementSnapshot(record, start, end, fade, release);
}

// --- CreateTimelineElementsCommand ----------------------------------------------------

CreateTimelineElementsCommand::CreateTimelineElementsCommand(int timelineId,
                                                             const PellixOperations::TimelineElementSnapshot& record,
                                                             QUndoCommand* parent)
    : TimelineElCommand(timelineId, QObject::tr("New Timeline Element"), -1, parent)
{
    m_entries.push_back(Entry{record});
}

bool CreateTimelineElementsCommand::prepare()
{
    // Elements that do not render need no frame array, so a command with none of them skips the
    // capacity check.
    const auto count = std::count_if(m_entries.begin(), m_entries.end(),
                                     [](const Entry& entry) { return entry.record.element.rendersToFrameArray(); });
    return count == 0 || PellixOperations::checkFrameArrayCapacity(uint64_t(count));
}

void CreateTimelineElementsCommand::beforeEdit()
{
    // The undo removes frame arrays that a build may be reading.
    if (isReverting())
        TimelineBuilder::waitUntilIdle();
    TimelineElCommand::beforeEdit();
}

void CreateTimelineElementsCommand::apply()
{
    auto timeline = Archive::edit<Timeline>(Archive::ObjectId(m_timelineId));
    if (!timeline)
        return;
    // The loop works on a copy, since ids and saved frame arrays may change in the command only
    // once the edit is committed.
    std::vector<Entry> entries = m_entries;
    const bool firstRun = state() == NeverRun;
    for (Entry& entry : entries) {
        PellixOperations::TimelineElementSnapshot& record = entry.record;
        if (record.element.rendersToFrameArray()) {
            // The first run makes a new frame array. A redo puts back the one the undo saved,
            // which keeps the id still held in frameArrayId, and then lets go of the saved copy.
            if (firstRun) {
                record.frameArrayId = addFrameArrayFor(record.element);
            } else {
                PellixOperations::restoreFrameArray(record.savedFrameArray, m_buildSet);
                record.savedFrameArray = {};
            }
        }
        linkFirstComposition(record.element);
        // A redo passes the id from the first run, so that later commands on the stack, which name
        // elements by id, still find theirs.
        entry.elementId = int32_t(PellixOperations::addTimelineElement(
            *timeline, record.element, record.start, record.end, record.fade, record.release, entry.elementId,
            record.frameArrayId, record.name, m_buildSet));
        // Static scene elements also get a flag. Its number is kept so that revert() can remove
        // exactly that one.
        if (record.element.kindCategory() == TimelineEl::StaticSceneCategory)
            entry.flagNumber = PellixOperations::newElementFlag(*timeline);
    }
    // The lambda captures the entries by value because it may run after this function's locals are
    // gone.
    whenCommitted([this, entries] { m_entries = entries; });
}

void CreateTimelineElementsCommand::revert()
{
    auto timeline = Archive::edit<Timeline>(Archive::ObjectId(m_timelineId));
    if (!timeline)
        return;
    std::vector<Entry> entries = m_entries;
    for (Entry& entry : entries) {
        // The element goes before its frame array, so the timeline holds no element that names a
        // deleted array.
        PellixOperations::removeTimelineElement(*timeline, uint32_t(entry.elementId), m_buildSet);
        if (entry.flagNumber != -1) {
            PellixOperations::removeElementFlag(*timeline, entry.flagNumber);
            // The number is forgotten because a redo creates a new flag. The element and frame
            // array ids stay, because a redo reuses them.
            entry.flagNumber = -1;
        }
        if (entry.record.frameArrayId != -1)
            PellixOperations::deleteFrameArray(entry.record.frameArrayId, entry.record.savedFrameArray, m_buildSet);
    }
    whenCommitted([this, entries] { m_entries = entries; });
}

void CreateTimelineElementsCommand::notify(TimelineElEditCallbackInterface& callback)
{
    std::vector<unsigned> ids;
    for (const Entry& entry : m_entries)
        if (entry.elementId != -1)
            ids.push_back(unsigned(entry.elementId));
    // Undoing a creation is reported as a deletion. The ids come from m_entries, which keeps them
    // after the undo.
    if (isReverting())
        callback.elementsDeleted(m_timelineId, ids);
    else
        // Only a first creation selects what it made.
        callback.elementsAdded(m_timelineId, ids, state() != NeverRun);
}

// --- DeleteTimelineElCommand ----------------------------------------------------------

DeleteTimelineElCommand::DeleteTimelineElCommand(int timelineId, const std::set<unsigned>& elementIds,
                                                 QUndoCommand* parent)
    : TimelineElCommand(timelineId, QObject::tr("Delete Timeline Element"), -1, parent)
{
    // The snapshot is taken when the command is made, not when it runs. Without a timeline the
    // command stays empty.
    const auto timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    if (!timeline)
        return;
    for (const unsigned id : elementIds) {
        // An element that is gone already has nothing to delete or bring back.
        if (!timeline->hasElement(id))
            continue;
        m_ids.push_back(id);
        PellixOperations::TimelineElementSnapshot& saved = m_saved[id];
        saved.element = timeline->elementData(id);
        std::tie(saved.start, saved.end) = timeline->elementTimes(id);
        saved.fade = timeline->elementFadeTime(id);
        saved.release = timeline->elementReleaseTime(id);
        // Just the frame array's id is noted here. Its content is saved in apply(), at the moment
        // of deletion.
        saved.frameArrayId = timeline->elementFrameArrayId(id);
        saved.name = timeline->elementName(id);
    }
}

void DeleteTimelineElCommand::beforeEdit()
{
    // The deletion removes frame arrays that a build may be reading.
    if (!isReverting())
        TimelineBuilder::waitUntilIdle();
    TimelineElCommand::beforeEdit();
}

void DeleteTimelineElCommand::apply()
{
    auto timeline = Archive::edit<Timeline>(Archive::ObjectId(m_timelineId));
    if (!timeline)
        return;
    auto saved = m_saved;
    for (auto& [id, element] : saved) {
        PellixOperations::removeTimelineElement(*timeline, id, m_buildSet);
        if (element.frameArrayId != -1)
            PellixOperations::deleteFrameArray(element.frameArrayId, element.savedFrameArray, m_buildSet);
    }
    std::vector<int32_t> released;
    // Flags are trimmed after the loop, once the elements that used them are gone. The released
    // numbers are kept so that revert() can restore the same ones.
    PellixOperations::trimUnusedFlags(*timeline, released);
    whenCommitted([this, saved, released] {
        m_saved = saved;
        m_releasedFlagNumbers = released;
    });
}

void DeleteTimelineElCommand::revert()
{
    auto timeline = Archive::edit<Timeline>(Archive::ObjectId(m_timelineId));
    if (!timeline)
        return;
    // The flags come back before the elements, so that an element that uses one finds it in place.
    if (!m_releasedFlagNumbers.empty())
        PellixOperations::restoreFlags(*timeline, m_releasedFlagNumbers);
    auto saved = m_saved;
    for (auto& [id, element] : saved) {
        if (element.frameArrayId != -1) {
            // The frame array is restored before the element that names it is added. The saved
            // copy is then dropped, and a redo fills it anew.
            PellixOperations::restoreFrameArray(element.savedFrameArray, m_buildSet);
            element.savedFrameArray = {};
        }
        // The element returns under its old id, which other commands on the stack may refer to.
        PellixOperations::addTimelineElement(*timeline, element.element, element.start, element.end, element.fade,
                                             element.release, int32_t(id), element.frameArrayId, element.name,
                                             m_buildSet);
    }
    whenCommitted([this, saved] { m_saved = saved; });
}

void DeleteTimelineElCommand::notify(TimelineElEditCallbackInterface& callback)
{
    // As in the creation command, true marks elements that were brought back and are not to be
    // selected.
    if (isReverting())
        callback.elementsAdded(m_timelineId, m_ids, true);
    else
        callback.elementsDeleted(m_timelineId, m_ids);
}

// --- ModifyTimelineElCommand ----------------------------------------------------------

ModifyTimelineElCommand::ModifyTimelineElCommand(int timelineId, const std::map<unsigned, TimelineEl>& records,
                                                 const QString& text, int mergeKey, QUndoCommand* parent)
    : TimelineElCommand(timelineId, text, mergeKey, parent), m_records(records)
{
}

int ModifyTimelineElCommand::id() const
{
    // QUndoStack tries to merge just those commands whose ids are equal. The id is tied to the
    // class, so a modification does not merge with a move.
    return CommandIds::mergeIdOf<ModifyTimelineElCommand>();
}

bool ModifyTimelineElCommand::prepare()
{
    const auto timeline = Archive::get<Timeline>(Archive::ObjectId(m_timelineId));
    if (!timeline)
        return true;
    // This is a net count, since arrays given up make room for new ones. If three elements begin
    // to render and one stops, the check is for 2. A result of zero or less needs no check.
    int64_t added = 0;
    for (const auto& [id, record] : m_records) {
        // A missing element fails the run itself, with the timeline's error.
        if (!timeline->hasElement(id))
            continue;
        const bool before = timeline->elementData(id).rendersToFrameArray();
        const bool after = record.rendersToFrameArray();
        if (!before && after)
            ++added;
        if (before && !after) {
            --added;
            // This run will delete a frame array that a build may be reading, so beforeEdit() has
            // to wait for the builder first.
            m_waitForBuilder = true;
        }
    }
    return added <= 0 || PellixOperations::checkFrameArrayCapacity(uint64_t(added));
}

void ModifyTimelineElCommand::beforeEdit()
{
    // The flag is set by prepare() or by the commit of an earlier run. It is cleared here so that
    // a run that deletes no array does not wait.
    if (m_waitForBuilder) {
        m_waitForBuilder = false;
        TimelineBuilder::waitUntilIdle();
    }
    TimelineElCommand::beforeEdit();
}

void ModifyTimelineElCommand::apply()
{
    auto timeline = Archive::edit<Timeline>(Archive::ObjectId(m_timelineId));
    if (!timeline)
        return;
    std::map<unsigned, TimelineEl> previous;
    auto savedFrameArrays = m_savedFrameArrays;
    bool waitNextRun = false;
    for (const auto& [id, record] : m_records) {
        // A copy is needed because modifyElement() overwrites the stored record, while the old one
        // is still used for the undo and for the usage updates below.
        const TimelineEl current = timeline->elementData(id);
        previous.emplace(id, current);
        int32_t frameArrayId = timeline->elementFrameArrayId(id);
        // There are four cases. If both records render, the element keeps its frame array, and if
        // neither does, it has none. If just the old one renders, the array is saved and deleted,
        // and if just the new one does, an array is restored or made.
        if (current.rendersToFrameArray()) {
            if (!record.rendersToFrameArray()) {
                PellixOperations::deleteFrameArray(frameArrayId, savedFrameArrays[id], m_buildSet);
                frameArrayId = -1;
            }
        } else if (record.rendersToFrameArray()) {
            const auto saved = savedFrameArrays.find(id);
            // On an undo or redo, the array saved by an earlier run is put back with its old id.
            // Its entry is then erased, because the array is live again. Without a saved one, a
            // new array is made.
            if (state() != NeverRun && saved != savedFrameArrays.end() && saved->second) {
                PellixOperations::restoreFrameArray(saved->second, m_buildSet);
                frameArrayId = int32_t(saved->second->objectId());
                savedFrameArrays.erase(saved);
            } else {
                frameArrayId = addFrameArrayFor(record);
            }
            // The next run takes this frame array away again.
            waitNextRun = true;
        }
        timeline->modifyElement(id, record, frameArrayId, m_buildSet);
        // The record is read back from the timeline, so the references and feature counts follow
        // what was really stored, not what was asked for.
        const TimelineEl& stored = timeline->elementData(id);
        UsageTracker::updateTimelineElementReferences(m_timelineId, int32_t(id), &current, &stored);
        // The old record's features are released before the new one's are counted, which leaves a
        // feature used by both with the same count as before.
        PellixOperations::updateElementFeatureUse(current, false);
        PellixOperations::updateElementFeatureUse(stored, true);
    }
    whenCommitted([this, previous, savedFrameArrays, waitNextRun] {
        // The replaced records become the ones to write next, so each run reverses the one before
        // it.
        m_records = previous;
        m_savedFrameArrays = savedFrameArrays;
        m_waitForBuilder = m_waitForBuilder || waitNextRun;
    });
}

void ModifyTimelineElCommand::notify(TimelineElEditCallbackInterface& callback)
{
    std::set<unsigned> ids;
    for (const auto& entry : m_records)
        ids.insert(entry.first);
    callback.elementsModified(m_timelineId, ids);
}

// --- MoveTimelineElCommand ------------------------------------------------------------

MoveTimelineElCommand::MoveTimelineElCommand(int timelineId, const std::map<unsigned, int>& starts, int mergeKey,
                                             QUndoCommand* parent)
    : TimelineElCommand(timelineId, QObject::tr("Move Timeline Element"), mergeKey, parent), m_starts(starts)
{
}

int MoveTimelineElCommand::id() const
{
    return CommandIds::mergeIdOf<MoveTimelineElCommand>();
}

void MoveTimelineElCommand::apply()
{
    auto timeline = Archive::edit<Timeline>(Archive::ObjectId(m_timelineId));
    if (!timeline)
        return;
    std::map<unsigned, int> kept;
    // The old starts have to be read before moveElements() overwrites them. They become the
    // targets of the next run, which makes the undo the same operation.
    for (const auto& entry : m_starts)
        kept[entry.first] = timeline->elementTimes(entry.first).first;
    std::map<uint32_t, int32_t> starts(m_starts.begin(), m_starts.end());
    std::set<uint32_t> moved;
    int32_t earliest = 0;
    int32_t latest = 0;
    timeline->moveElements(starts, moved, earliest, latest, m_buildSet);
    auto changes = m_changes;
    // The flags build up over the runs, so a later notification also covers elements that an
    // earlier run moved.
    for (const uint32_t id : moved)
        changes[id] |= Timeline::CHANGED;
    whenCommitted([this, kept, changes, earliest, latest] {
        m_starts = kept;
        m_changes = changes;
        m_earliestStart = earliest;
        m_latestEnd = latest;
    });
}

void MoveTimelineElCommand::notify(TimelineElEditCallbackInterface& callback)
{
    // The earliest start and latest end are those the timeline reported for the last committed
    // run.
    callback.elementsMoved(m_timelineId, m_changes, m_earliestStart, m_latestEnd);
}

// --- Start and end times --------------------------------------------------------------

namespace timeline_el_commands {

// One body of the start and end commands: each value goes in, the stored one comes back
// in its place, and an element the timeline changed keeps its change flags.
template <class Setter>
void swapElementTimes(Timeline& timeline, std::map<unsigned, int>& times, std::map<unsigned, int>& changes,
                      TimelineBuilder::Operations& builds, Setter set)
{
    for (auto& [id, time] : times) {
        // The setter takes the value by reference and writes into it, so the map entry is replaced
        // after the call. With 500 in the map and 300 in the timeline, the element gets 500 and
        // the map 300, which the undo then writes back.
        int32_t value = time;
        const int flags = (timeline.*set)(id, value, builds);
        time = value;
        if (flags != 0)
            changes[id] |= flags;
    }
}

} // namespace timeline_el_commands

SetTimelineElStartTimeCommand::SetTimelineElStartTimeCommand(int timelineId, const std::map<unsigned, int>& starts,
                                                             int mergeKey, QUndoCommand* parent)
    : TimelineElCommand(timelineId, QObject::tr("Set Timeline Element Start Time"), mergeKey, parent),
      m_times(starts)
{
}

int SetTimelineElStartTimeCommand::id() const
{
    // Start and end edits are separate classes and so have different merge ids. Dragging one edge
    // does not merge with dragging the other.
    return CommandIds::mergeIdOf<SetTimelineElStartTimeCommand>();
}

void SetTimelineElStartTimeCommand::apply()
{
    auto timeline = Archive::edit<Timeline>(Archive::ObjectId(m_timelineId));
    if (!timeline)
        return;
    auto times = m_times;
    auto changes = m_changes;
    swapElementTimes(*timeline, times, changes, m_buildSet, &Timeline::setElementStart);
    whenCommitted([this, times, changes] {
        // On the first run the map began empty, so an empty one means that no element changed. On
        // later runs it may hold older flags, but dropIfUnchanged() ignores those runs.
        dropIfUnchanged(!changes.empty());
        m_times = times;
        m_changes = changes;
    });
}

void SetTimelineElStartTimeCommand::notify(TimelineElEditCallbackInterface& callback)
{
    callback.startTimesChanged(m_timelineId, m_changes);
}

SetTimelineElEndTimeCommand::SetTimelineElEndTimeCommand(int timelineId, const std::map<unsigned, int>& ends,
                                                         int mergeKey, QUndoCommand* parent)
    : TimelineElCommand(timelineId, QObject::tr("Set Timeline Element End Time"), mergeKey, parent), m_times(ends)
{
}

int SetTimelineElEndTimeCommand::id() const
{
    return CommandIds::mergeIdOf<SetTimelineElEndTimeCommand>();
}

void SetTimelineElEndTimeCommand::apply()
{
    auto timeline = Archive::edit<Timeline>(Archive::ObjectId(m_timelineId));
    if (!timeline)
        return;
    auto times = m_times;
    auto changes = m_changes;
    // Just the setter differs from the start command. The swap, the change flags and the undo work
    // the same way.
    swapElementTimes(*timeline, times, changes, m_buildSet, &Timeline::setElementEnd);
    whenCommitted([this, times, changes] {
        dropIfUnchanged(!changes.empty());
        m_times = times;
        m_changes = changes;
    });
}

void SetTimelineElEndTimeCommand::notify(TimelineElEditCallbackInterface& callback)
{
    callback.endTimesChanged(m_timelineId, m_changes);
}

// --- Fade and release times -----------------------------------------------------------

SetTimelineElFadeOrReleaseTimeCommand::SetTimelineElFadeOrReleaseTimeCommand(int timelineId,
                                                                             const std::map<unsigned, int>& times,
                                                                             bool fade, int mergeKey,
                                                                             QUndoCommand* parent)
    : TimelineElCommand(timelineId,
                        fade ? QObject::tr("Set Timeline Element Fade Time")
                             : QObject::tr("Set Timeline Element Release Time"),
                        mergeKey, parent),
      m_times(times), m_fade(fade)
{
}

int SetTimelineElFadeOrReleaseTimeCommand::id() const
{
    return m_fade ? CommandIds::mergeIdOf<SetTimelineElFadeOrReleaseTimeCommand>()
                  : CommandIds::mergeIdOf<ReleaseTimeEdits>();
}

void SetTimelineElFadeOrReleaseTimeCommand::apply()
{
    auto timeline = Archive::edit<Timeline>(Archive::ObjectId(m_timelineId));
    if (!timeline)
        return;
    auto times = m_times;
    std::set<unsigned> changed;
    for (auto& [id, time] : times) {
        // The old time is read before the setter runs, as whatever the setter leaves in value is
        // not used afterwards. Going from 200 to 350 leaves 200 in the map for the undo, which in
        // turn leaves 350 for the redo.
        const int32_t current = m_fade ? timeline->elementFadeTime(id) : timeline->elementReleaseTime(id);
        int32_t value = time;
        const bool didChange = m_fade ? timeline->setElementFadeTime(id, value, m_buildSet)
                                      : timeline->setElementReleaseTime(id, value, m_buildSet);
        if (didChange)
            changed.insert(id);
        time = current;
    }
    whenCommitted([this, times, changed] {
        dropIfUnchanged(!changed.empty());
        m_times = times;
        // Unlike the flags of the start and end commands, this set is replaced on each run, so it
        // names just the elements that the last run changed.
        m_changed = changed;
    });
}

void SetTimelineElFadeOrReleaseTimeCommand::notify(TimelineElEditCallbackInterface& callback)
{
    // The callback learns which elements changed, but not whether it was their fade or their
    // release time.
    callback.fadeOrReleaseTimesChanged(m_timelineId, m_changed);
}
