/*
 * Narrows the scheduling model to playback: acceptsEvent asks the lookup for a tag's set, the same
 * source the engine uses for its slots.
 */
#include "schedule/schedule_playback_model.h"

#include "util/scheduling_event.h"

SchedulePlaybackModel::SchedulePlaybackModel(AstronomicalEventCalculator& calculator, const Lookup& lookup)
    : ZelvoSchedulingModel(calculator, nullptr), m_lookup(lookup)
{
}

bool SchedulePlaybackModel::acceptsEvent(const Scheduling::Event& event) const
{
    // An event of another class gives null here and is accepted.
    const auto* projectEvent = dynamic_cast<const Zelvo::SchedulingEvent*>(&event);
    if (projectEvent && projectEvent->targetArrayId == Zelvo::SchedulingEvent::TagArray)
        return m_lookup.tagSetOfTag(int32_t(projectEvent->targetObjectId)) != -1;
    return true;
}
