#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "archive/array_object_change.h"
#include "stream/bitvector.h"

class AbstractSpaceEngine;
class InteractionSink;
class InteractionSource;
class PlaybackEngine;

// How the schedule and the interaction sinks reach the tag engine.
class AbstractTagEngine
{
public:
    virtual void requestScene(uint32_t sceneId, int32_t fade, bool force, int64_t time) = 0;
    virtual void releaseRequestedScene(uint32_t sceneId, int32_t fade, int64_t time) = 0;
    virtual int32_t tagSetOf(uint32_t tagId) const = 0;
    virtual int32_t activeTagOf(uint32_t tagSetId) const = 0;
    virtual bool isTagActive(uint32_t tagId) const = 0;
    // A fade of OWN_TIME takes the set's fade time.
    virtual void activateTag(uint32_t tagId, int32_t fade, int64_t time) = 0;

protected:
    ~AbstractTagEngine() = default;
};

// Tags at run time: which tag of each tag set is active, and for every space the scene
// whose tags best match the active tags, started through the space engine. Runs on the
// playback thread, except the load's rebuild and the unload's stop and unload (engine
// stopped) and the queries copyActiveTags, activeTagOf and isTagActive, which any thread
// may call under the tag lock.
class TagEngine : public AbstractTagEngine
{
public:
    static constexpr int TAG_COUNT = 800;
    static constexpr int TAG_SET_COUNT = 40;
    static constexpr int SPACE_COUNT = 30;
    static constexpr int SCENE_COUNT = 500;

    struct TagSetState
    {
        int32_t defaultTag = -1;
        int32_t fadeTime = 0;
        bitvector tags = bitvector(TAG_COUNT);
        std::vector<int32_t> spaces;
        std::shared_ptr<InteractionSource> source;
        std::shared_ptr<InteractionSink> sink;
    };
    struct SceneTagState
    {
        int32_t space = -1;
        bitvector required = bitvector(TAG_COUNT);
        std::vector<bitvector> alternatives;
    };
    struct SpaceScenes
    {
        int32_t parent = -1;
        std::vector<int32_t> taggedScenes;
    };
    using Candidate = std::pair<int32_t, int32_t>; // scene id, score
    struct SpaceChoice
    {
        std::vector<Candidate> candidates;
        int32_t requested = -1;
        int32_t current = -1;
    };

    explicit TagEngine(PlaybackEngine* engine = nullptr);
    virtual ~TagEngine();
    TagEngine(const TagEngine&) = delete;
    TagEngine& operator=(const TagEngine&) = delete;
    void setEngine(PlaybackEngine* engine) { m_engine = engine; }

    void requestScene(uint32_t sceneId, int32_t fade, bool force, int64_t time) override;
    void releaseRequestedScene(uint32_t sceneId, int32_t fade, int64_t time) override;
    int32_t tagSetOf(uint32_t tagId) const override;
    int32_t activeTagOf(uint32_t tagSetId) const override;
    bool isTagActive(uint32_t tagId) const override;
    void activateTag(uint32_t tagId, int32_t fade, int64_t time) override;

    // --- Project ---------------------------------------------------------------------------
    void rebuild();
    void clear();
    void unload();
    void applyDefaultTags();
    void evaluateSpace(int32_t spaceId, int32_t fade, int64_t time);
    void evaluateAllSpaces(int64_t time);

    // Scenes are no longer chosen by tags until the next start.
    virtual void stop();
    // Starts choosing scenes again: the callback hands the local date and time to the
    // schedule, then every space gets its best-matching scene.
    virtual void startSpaceAndSceneSupport(std::function<void()> dateTimeCallback);

    // --- Change pass -----------------------------------------------------------------------
    void sceneChanges(const Archive::ArrayChangeSet& changes);
    void spaceChanges(const Archive::ArrayChangeSet& changes);
    void tagChanges(const Archive::ArrayChangeSet& changes);
    void tagSetChanges(const Archive::ArrayChangeSet& changes);
    void applyChanges(int64_t time);

    // The per-frame posting of the active tags to the user interface, when they changed.
    virtual void postChanges();
    // Any thread: a copy of the set of active tags, under the tag lock.
    virtual void activeTags(bitvector& tags) const;

    bool enabled() const { return m_enabled; }
    const SpaceChoice& spaceChoice(int32_t spaceId) const { return m_spaceChoice.at(static_cast<size_t>(spaceId)); }
    const TagSetState& tagSet(int32_t tagSetId) const { return m_tagSets.at(static_cast<size_t>(tagSetId)); }

private:
    AbstractSpaceEngine* sceneStarter() const;
    std::vector<Candidate> candidatesOf(int32_t spaceId) const;
    void startIn(SpaceChoice& choice, int32_t scene, int32_t fade, int64_t time);
    void giveSource(int32_t tagSetId, int32_t tagId);
    void takeSnapshot();

    PlaybackEngine* m_engine = nullptr;
    std::array<int32_t, TAG_COUNT> m_tagSetOfTag;
    std::array<TagSetState, TAG_SET_COUNT> m_tagSets;
    std::vector<bitvector> m_rotaryMasks;
    std::array<SpaceScenes, SPACE_COUNT> m_spaceScenes;
    std::array<SceneTagState, SCENE_COUNT> m_sceneTags;
    std::array<SpaceChoice, SPACE_COUNT> m_spaceChoice;
    bitvector m_activeTags = bitvector(TAG_COUNT);
    std::optional<bitvector> m_snapshot;
    mutable std::mutex m_tagMutex;
    bool m_enabled = false;
    bool m_dirty = false;
};
