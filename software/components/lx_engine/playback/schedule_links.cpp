#include "playback/schedule_links.h"

#include "playback/engine_neighbours.h"
#include "playback/interaction_registry.h"
#include "playback/playback_engine.h"
#include "playback/tag_engine.h"
#include "schedule/suppress_schedule.h"

void ScheduleTagLinks::activateTag(int32_t tagId, int32_t priority, int64_t engineTime)
{
    if (tagId >= 0)
        m_engine.tagEngine().activateTag(static_cast<uint32_t>(tagId), priority, engineTime);
}

void ScheduleTagLinks::startScene(int32_t sceneId, int32_t priority, bool restart, int64_t engineTime)
{
    if (sceneId >= 0)
        m_engine.tagEngine().requestScene(static_cast<uint32_t>(sceneId), priority, restart, engineTime);
}

void ScheduleTagLinks::releaseScene(int32_t sceneId, int32_t priority, int64_t engineTime)
{
    if (sceneId >= 0)
        m_engine.tagEngine().releaseRequestedScene(static_cast<uint32_t>(sceneId), priority, engineTime);
}

int32_t ScheduleTagLinks::tagSetOfTag(int32_t tagId) const
{
    return tagId < 0 ? -1 : m_engine.tagEngine().tagSetOf(static_cast<uint32_t>(tagId));
}

int32_t ScheduleTagLinks::spaceOfScene(int32_t sceneId) const
{
    return m_engine.projectReader().spaceOfScene(sceneId);
}

void ScheduleInteractionLinks::addSource(const std::shared_ptr<SuppressScheduleSource>& source)
{
    m_engine.interactions().addSource(source);
}

void ScheduleInteractionLinks::removeSource(const std::shared_ptr<SuppressScheduleSource>& source)
{
    m_engine.interactions().removeSource(source);
}

void ScheduleInteractionLinks::addSink(const std::shared_ptr<SuppressScheduleSink>& sink)
{
    m_engine.interactions().addSink(sink);
}

void ScheduleInteractionLinks::removeSink(const std::shared_ptr<SuppressScheduleSink>& sink)
{
    m_engine.interactions().removeSink(sink);
}
