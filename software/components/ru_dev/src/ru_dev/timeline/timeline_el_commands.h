#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <QtCore/QString>

#include "archive/object_ptr.h"
#include "framebuilding/timeline_builder.h"
#include "korvel_widgets/commands/archive_command.h"
#include "programming/timeline_el.h"
#include "ru_dev/operations/timeline_operations.h"

class TimelineElEditCallbackInterface;

// The undo commands of the timeline editors. Each changes the stored timeline inside the
// runner's edit context, keeps the frame arrays of its elements in step with their kinds,
// tells the callback (the view of the timeline) exactly which elements changed, and hands
// the build work of each run to the frame-array builder.
//
// The commands that change values swap: a run writes the values the command holds and
// keeps those that were stored in their place, so one body serves apply and revert, and
// a merged command keeps the values from before the first of the merged edits.
class TimelineElCommand : public ArchiveCommand
{
public:
    TimelineElCommand(int timelineId, const QString& text, int mergeKey, QUndoCommand* parent = nullptr);

    // Same timeline and same merge key, which is not -1. Nothing is copied: the earlier
    // command already holds what its undo puts back.
    bool mergeWith(const QUndoCommand* other) override;

    void beforeEdit() override;
    void afterEdit() override;
    void finished() override;

    int timelineId() const { return m_timelineId; }
    int mergeKey() const { return m_mergeKey; }
    // Not owned; the view that shows the timeline, or null.
    void setCallback(TimelineElEditCallbackInterface* callback) { m_callback = callback; }
    TimelineElEditCallbackInterface* callback() const { return m_callback; }

protected:
    // The run in progress is a revert (an undo).
    bool isReverting() const { return state() == Redone; }
    // The callback's notification of the run that just committed; called only with a
    // callback set.
    virtual void notify(TimelineElEditCallbackInterface& callback) = 0;
    // From a run's committed step: a first run that changed no element (each time already
    // held, or kept where it was by the element's limits) is no step to undo, and the stack
    // drops it.
    void dropIfUnchanged(bool changed);

    int32_t m_timelineId;
    int32_t m_mergeKey;
    TimelineBuilder::Operations m_buildSet;

private:
    TimelineElEditCallbackInterface* m_callback = nullptr;
};

// A new element as the create command takes it: its record and times, no frame array
// yet and no name.
PellixOperations::TimelineElementSnapshot makeNewTimelineElement(const TimelineEl& record, int32_t start,
                                                                 int32_t end, int32_t fade, int32_t release);

class CreateTimelineElementsCommand : public TimelineElCommand
{
public:
    struct Entry
    {
        PellixOperations::TimelineElementSnapshot record;
        // -1 until the first run gives the element its id; a redo puts it back under it.
        int32_t elementId = -1;
        // The flag number that the run reserved for a static-scene element, -1 for none.
        int32_t flagNumber = -1;
    };

    CreateTimelineElementsCommand(int timelineId, const PellixOperations::TimelineElementSnapshot& record,
                                  QUndoCommand* parent = nullptr);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;

    const std::vector<Entry>& entries() const { return m_entries; }

protected:
    void notify(TimelineElEditCallbackInterface& callback) override;

private:
    std::vector<Entry> m_entries;
};

class DeleteTimelineElCommand : public TimelineElCommand
{
public:
    DeleteTimelineElCommand(int timelineId, const std::set<unsigned>& elementIds, QUndoCommand* parent = nullptr);

    void apply() override;
    void revert() override;
    void beforeEdit() override;

    const std::vector<unsigned>& elementIds() const { return m_ids; }

protected:
    void notify(TimelineElEditCallbackInterface& callback) override;

private:
    std::vector<unsigned> m_ids;
    std::vector<int32_t> m_releasedFlagNumbers;
    std::map<unsigned, PellixOperations::TimelineElementSnapshot> m_saved;
};

// Writes whole element records (what they play and how they are skewed); an element
// that gains or loses a frame array gets or gives up its frame array with it.
class ModifyTimelineElCommand : public TimelineElCommand
{
public:
    ModifyTimelineElCommand(int timelineId, const std::map<unsigned, TimelineEl>& records, const QString& text,
                            int mergeKey, QUndoCommand* parent = nullptr);

    int id() const override;
    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }
    void beforeEdit() override;

    const std::map<unsigned, TimelineEl>& records() const { return m_records; }

protected:
    void notify(TimelineElEditCallbackInterface& callback) override;

private:
    std::map<unsigned, TimelineEl> m_records;
    std::map<unsigned, Archive::ConstObjectPtr<Archive::ObjectBase>> m_savedFrameArrays;
    bool m_waitForBuilder = false;
};

class MoveTimelineElCommand : public TimelineElCommand
{
public:
    MoveTimelineElCommand(int timelineId, const std::map<unsigned, int>& starts, int mergeKey,
                          QUndoCommand* parent = nullptr);

    int id() const override;
    void apply() override;
    void revert() override { apply(); }

    const std::map<unsigned, int>& starts() const { return m_starts; }

protected:
    void notify(TimelineElEditCallbackInterface& callback) override;

private:
    std::map<unsigned, int> m_starts;
    std::map<unsigned, int> m_changes;
    int m_earliestStart = 0;
    int m_latestEnd = 0;
};

class SetTimelineElStartTimeCommand : public TimelineElCommand
{
public:
    SetTimelineElStartTimeCommand(int timelineId, const std::map<unsigned, int>& starts, int mergeKey,
                                  QUndoCommand* parent = nullptr);

    int id() const override;
    void apply() override;
    void revert() override { apply(); }

    const std::map<unsigned, int>& times() const { return m_times; }

protected:
    void notify(TimelineElEditCallbackInterface& callback) override;

private:
    std::map<unsigned, int> m_times;
    std::map<unsigned, int> m_changes;
};

class SetTimelineElEndTimeCommand : public TimelineElCommand
{
public:
    SetTimelineElEndTimeCommand(int timelineId, const std::map<unsigned, int>& ends, int mergeKey,
                                QUndoCommand* parent = nullptr);

    int id() const override;
    void apply() override;
    void revert() override { apply(); }

    const std::map<unsigned, int>& times() const { return m_times; }

protected:
    void notify(TimelineElEditCallbackInterface& callback) override;

private:
    std::map<unsigned, int> m_times;
    std::map<unsigned, int> m_changes;
};

class SetTimelineElFadeOrReleaseTimeCommand : public TimelineElCommand
{
public:
    SetTimelineElFadeOrReleaseTimeCommand(int timelineId, const std::map<unsigned, int>& times, bool fade,
                                          int mergeKey, QUndoCommand* parent = nullptr);

    int id() const override;
    void apply() override;
    void revert() override { apply(); }

    bool isFade() const { return m_fade; }
    const std::map<unsigned, int>& times() const { return m_times; }

protected:
    void notify(TimelineElEditCallbackInterface& callback) override;

private:
    std::map<unsigned, int> m_times;
    bool m_fade;
    std::set<unsigned> m_changed;
};
