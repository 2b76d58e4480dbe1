#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "playback/override_values.h"

class PlaybackBase;

namespace PlaybackAPI {
// The state of one space slot as the user interface reads it.
struct SpaceState
{
    uint8_t masterPercent = 0;
    int32_t currentScene = -1;
    bool modified = false;
    bool overridden = false;
};
} // namespace PlaybackAPI

// How the tag engine starts and releases scenes in spaces.
class AbstractSpaceEngine
{
public:
    virtual int32_t startScene(uint32_t sceneId, int32_t fadeTime, int64_t startTime) = 0;
    virtual void releaseScene(uint32_t sceneId, int32_t fadeTime, int64_t releaseTime) = 0;

protected:
    ~AbstractSpaceEngine() = default;
};

// The spaces of the project at run time. The engine core calls the operations below from
// its frame, its commands and its reset; here they hold no spaces yet: every space reads
// as empty and every operation does nothing, until the space engine fills them.
class SpaceEngine : public AbstractSpaceEngine
{
public:
    static constexpr int SPACE_COUNT = 30;

    SpaceEngine() = default;
    virtual ~SpaceEngine() = default;
    SpaceEngine(const SpaceEngine&) = delete;
    SpaceEngine& operator=(const SpaceEngine&) = delete;

    int32_t startScene(uint32_t, int32_t, int64_t) override { return 0; }
    void releaseScene(uint32_t, int32_t, int64_t) override {}

    // The frame step of the spaces, and the per-frame posting of their change events.
    virtual void advance() {}
    virtual void tick() {}
    virtual void setSpaceOverride(OverrideTarget, const OverrideValues&) {}
    virtual void clearOverride(int32_t, int32_t) {}
    // Restricts the preview playback to the fixture elements of the space, or lifts the
    // restriction when there is no such space.
    virtual void setPlaybackSpaceMask(PlaybackBase*, int32_t) {}
    virtual void clearIntensityMasters() {}
    virtual void resetSpaces() {}

    // Any thread: copies under the state lock. An index of 30 or more reads as the
    // initial state.
    virtual PlaybackAPI::SpaceState spaceState(int32_t index) const;
    // Any thread: a copy of the space's scene list, taken under the state lock; empty for
    // a space id of 30 or more.
    virtual std::vector<int32_t> sceneIds(int32_t spaceId) const;

protected:
    mutable std::mutex m_stateMutex;
    PlaybackAPI::SpaceState m_spaceStates[SPACE_COUNT];
    std::vector<int32_t> m_sceneIds[SPACE_COUNT];
};
