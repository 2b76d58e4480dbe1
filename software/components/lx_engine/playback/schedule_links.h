#pragma once

#include <cstdint>
#include <memory>

#include "schedule/schedule_engine.h"

class PlaybackEngine;

// How the schedule engine reaches its neighbours in the playback engine: the tag engine
// (tag activation, scheduled scene requests and the tag set of a tag), the project
// reader (the space of a scene).
// Each call goes to the part the engine holds at that moment, so replacing a part never
// leaves the schedule pointing at the old one.
class ScheduleTagLinks : public ScheduleEngine::Targets, public SchedulePlaybackModel::Lookup
{
public:
    explicit ScheduleTagLinks(const PlaybackEngine& engine) : m_engine(engine) {}

    // The schedule's priority reaches the tag engine as the fade: the largest value asks
    // for the tag set's own fade time.
    void activateTag(int32_t tagId, int32_t priority, int64_t engineTime) override;
    void startScene(int32_t sceneId, int32_t priority, bool restart, int64_t engineTime) override;
    void releaseScene(int32_t sceneId, int32_t priority, int64_t engineTime) override;

    int32_t tagSetOfTag(int32_t tagId) const override;
    int32_t spaceOfScene(int32_t sceneId) const override;

private:
    const PlaybackEngine& m_engine;
};
