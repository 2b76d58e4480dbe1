#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "archive/array_object_change.h"
#include "playback/dali_table.h"
#include "playback/engine_events.h"
#include "playback/group_fader.h"
#include "playback/override_values.h"
#include "stream/bitvector.h"

class PlaybackBase;
class PlaybackEngine;
class Scene;
struct Cue;
class Space;
class SpaceInteractionEndpoints;
class InteractionRegistry;

namespace PlaybackAPI {
// The state of one space slot as the user interface reads it.
struct SpaceState
{
    uint8_t masterPercent = 0;
    int32_t currentScene = -1;
    bool modified = false;
    bool overridden = false;

    bool operator==(const SpaceState&) const = default;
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

// The run-time state of one existing space. Element sets hold fixture element ids (2000
// bits), the 30-bit sets space ids.
struct SpaceRuntime
{
    SpaceRuntime();
    ~SpaceRuntime();

    // The containing space when this space is Dependent; -1 otherwise.
    int32_t parentSpace = -1;
    bitvector dependentChildren;
    // The containing spaces whose scene start or override marked this space overridden.
    bitvector overriddenBy;
    // Shared with the space's scene playbacks as their mask; cleared in place.
    std::shared_ptr<bitvector> elements;
    bitvector intensityElements;
    bitvector colourElements;
    bitvector colourTemperatureElements;
    bitvector offElements;
    bitvector daliElements;
    bitvector offDaliElements;
    std::unique_ptr<PlaybackBase> currentPlayback;
    std::unique_ptr<PlaybackBase> previousPlayback;
    std::set<GroupFader*> masters;
    int32_t masterLevel = 0x10000;
    bool retireAllowed = true;
};

// The spaces of the project at run time: which fixture elements belong to each space and
// the spaces it contains, the scene each space shows, its intensity masters and its
// overrides, and its state for the user interface, posted once per frame. Everything runs
// on the playback thread except spaceState and sceneIds, which any thread may call.
class SpaceEngine : public AbstractSpaceEngine
{
public:
    static constexpr int SPACE_COUNT = 30;
    static constexpr size_t ELEMENT_BITS = 2000;

    // Without an engine the space engine plays nothing and registers no endpoints.
    explicit SpaceEngine(PlaybackEngine* engine = nullptr);
    virtual ~SpaceEngine();
    SpaceEngine(const SpaceEngine&) = delete;
    SpaceEngine& operator=(const SpaceEngine&) = delete;
    void setEngine(PlaybackEngine* engine) { m_engine = engine; }

    // --- Set-up and changes (playback thread, or a stopped engine) ----------------------
    void loadSpaces();
    void unloadSpaces();
    void updateSpaceSets();
    void spacesChanged(const Archive::ArrayChangeSet& changes);
    void scenesChanged(const Archive::ArrayChangeSet& changes, int64_t engineTime);
    void staticScenesChanged(const Archive::ArrayChangeSet& changes);
    void cuelistsChanged(const Archive::ArrayChangeSet& changes);
    void timelinesChanged(const Archive::ArrayChangeSet& changes);
    void refreshTimelines();

    // --- Scenes ------------------------------------------------------------------------
    // A fade of OWN_TIME takes the content's own fade. Returns 0.
    int32_t startScene(uint32_t sceneId, int32_t fadeTime, int64_t startTime) override;
    void releaseScene(uint32_t sceneId, int32_t fadeTime, int64_t releaseTime) override;
    // The frame step of the space playbacks.
    virtual void advance();
    // Posts the frame's state and override changes.
    virtual void tick();
    virtual void resetSpaces();
    // Restricts the preview playback to the fixture elements of the space, or lifts the
    // restriction when there is no such space.
    virtual void setPlaybackSpaceMask(PlaybackBase* playback, int32_t spaceId);

    // --- Overrides ---------------------------------------------------------------------
    virtual void setSpaceOverride(OverrideTarget target, const OverrideValues& values);
    virtual void clearOverride(int32_t spaceId, int32_t fadeTime);

    // --- Intensity masters -------------------------------------------------------------
    void initialiseGroupFader(int32_t spaceId, GroupFader* fader, const std::function<void(uint32_t)>& attach);
    void cleanupGroupFader(int32_t spaceId, GroupFader* fader, const std::function<void(uint32_t)>& detach);
    void setIntensityMastersChanged(const bitvector& spaces);
    virtual void clearIntensityMasters();

    // --- Queries -----------------------------------------------------------------------
    // Any thread: copies under the state lock. An index of 30 or more reads as the
    // initial state.
    virtual PlaybackAPI::SpaceState spaceState(int32_t index) const;
    // Any thread: a copy of the space's scene list; empty for a space id of 30 or more.
    virtual std::vector<int32_t> sceneIds(int32_t spaceId) const;
    // Playback thread.
    const SpaceRuntime* runtime(int32_t spaceId) const;
    int32_t offScene(int32_t spaceId) const;
    const std::map<int32_t, int32_t>& staticSceneSpaces() const { return m_staticSceneSpaces; }
    const std::map<int32_t, int32_t>& cuelistSpaces() const { return m_cuelistSpaces; }
    SpaceInteractionEndpoints* endpoints(int32_t spaceId) const;
    // Caller holds the state lock.
    void noteSceneState(int32_t space, int32_t scene, PlaybackAPI::SceneState state);

    // One entry with the fade's code and the given values (level 0 without values) for
    // every element of the set.
    static DaliTable buildDaliTable(const bitvector& elements, int32_t fadeTime, const OverrideValues* values);

protected:
    // Hands a DALI table to a playback; the DALI element players take it from there.
    virtual void playDaliTable(PlaybackBase& playback, const DaliTable& table);

    mutable std::mutex m_stateMutex;
    PlaybackAPI::SpaceState m_spaceStates[SPACE_COUNT];
    std::vector<int32_t> m_sceneIds[SPACE_COUNT];

private:
    SpaceRuntime* spaceRuntime(int32_t spaceId);
    SpaceRuntime* existingRuntime(int64_t spaceId) const;
    void addSpace(int32_t spaceId, const Space& space);
    void addScene(int32_t sceneId, const Scene& scene);
    void removeSceneFromSpace(int32_t sceneId, const Scene& scene, int64_t engineTime);
    void rebuildContentMaps();
    void retireCurrentPlayback(SpaceRuntime& runtime);
    void markDependantsOverridden(int32_t space, const bitvector& children);
    void switchOffDependants(const bitvector& children, int32_t fade, int64_t time);
    void stopSpacePlaybacks(SpaceRuntime& runtime, int32_t fadeTime, int64_t time);
    void switchOffUnaddressedDali(SpaceRuntime& runtime, const Cue* firstCue, int32_t fadeTime);
    void clearOverrideOfDependants(int32_t space, const bitvector& children);
    void recomputeMaster(int32_t space);
    void resetSlot(int32_t space);
    std::unique_ptr<PlaybackBase> makePlayback(std::unique_ptr<PlaybackBase> playback) const;
    int64_t engineTime() const;

    PlaybackEngine* m_engine = nullptr;
    int32_t m_offScenes[SPACE_COUNT];
    std::set<uint32_t> m_changedSpaces;
    std::vector<PlaybackAPI::SceneStateEntry> m_sceneStateEntries;
    std::map<OverrideTarget, OverrideValues> m_pendingOverrides;
    std::array<std::unique_ptr<SpaceRuntime>, SPACE_COUNT> m_spaceRuntimes;
    std::vector<SpaceRuntime*> m_runtimeList;
    std::map<int32_t, std::unique_ptr<SpaceInteractionEndpoints>> m_endpoints;
    std::map<int32_t, int32_t> m_staticSceneSpaces;
    std::map<int32_t, int32_t> m_cuelistSpaces;
};
