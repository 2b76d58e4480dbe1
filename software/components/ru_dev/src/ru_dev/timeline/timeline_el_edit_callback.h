#pragma once

#include <map>
#include <set>
#include <vector>

// What the timeline element commands tell the view of their timeline after every run:
// exactly which elements changed and how, so that the view throws away only the rows those
// elements lie on. While a command is active the view ignores the general change signal
// of the timeline and relies on these calls. GUI thread only.
class TimelineElEditCallbackInterface
{
public:
    virtual ~TimelineElEditCallbackInterface() = default;

    virtual void setCommandActive(bool active) = 0;
    // Element id to the change flags of the timeline's time operations.
    virtual void startTimesChanged(int timelineId, const std::map<unsigned, int>& changes) = 0;
    virtual void elementsMoved(int timelineId, const std::map<unsigned, int>& changes, int earliestStart,
                               int latestEnd) = 0;
    virtual void endTimesChanged(int timelineId, const std::map<unsigned, int>& changes) = 0;
    virtual void fadeOrReleaseTimesChanged(int timelineId, const std::set<unsigned>& ids) = 0;
    // noSelect: the elements come back (a redo or an undone deletion) rather than being
    // new, so the view leaves the selection alone.
    virtual void elementsAdded(int timelineId, const std::vector<unsigned>& ids, bool noSelect) = 0;
    virtual void elementsDeleted(int timelineId, const std::vector<unsigned>& ids) = 0;
    virtual void elementsModified(int timelineId, const std::set<unsigned>& ids) = 0;
    // Changes of the timeline's flags and of its settings; no element command reports them.
    virtual void flagsChanged(int timelineId) = 0;
    virtual void timelineSettingsChanged(int timelineId) = 0;
};
