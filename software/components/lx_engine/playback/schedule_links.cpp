/*
 * Passes the schedule's requests on to the tag engine and the project reader that the playback
 * engine holds at the moment of the call.
 */
#include "playback/schedule_links.h"

#include "playback/engine_neighbours.h"
#include "playback/playback_engine.h"
#include "playback/tag_engine.h"

void ScheduleTagLinks::activateTag(int32_t tagId, int32_t priority, int64_t engineTime)
{
    // The tag engine takes unsigned ids: without this test -1 would arrive as 4294967295.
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
    // A negative tag answers -1 without asking the tag engine.
    return tagId < 0 ? -1 : m_engine.tagEngine().tagSetOf(static_cast<uint32_t>(tagId));
}

int32_t ScheduleTagLinks::spaceOfScene(int32_t sceneId) const
{
    return m_engine.projectReader().spaceOfScene(sceneId);
}
