// The change pass's steps for spaces, scenes, tags and interaction bindings.
#include "groups/space.h"
#include "interactions/interaction_binding.h"
#include "playback/interaction_registry.h"
#include "playback/playback_engine.h"
#include "playback/space_engine.h"
#include "playback/tag_engine.h"
#include "programming/cue_list.h"
#include "programming/timeline.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "tags/tag.h"
#include "tags/tag_set.h"

namespace space_changes_detail {

// Bits of the flags word that comes with a change pass. Most of them pair with an archive array
// whose change set is looked up in the pending map; the frame array and fixture instance bits are
// tested alone, without reading a change set.
constexpr uint32_t kCuelistsBit = 0x4;
constexpr uint32_t kTimelinesBit = 0x10;
constexpr uint32_t kStaticScenesBit = 0x40;
constexpr uint32_t kFrameArraysBit = 0x800;
constexpr uint32_t kSpacesBit = 0x40000;
constexpr uint32_t kScenesBit = 0x80000;
constexpr uint32_t kTagSetsBit = 0x100000;
constexpr uint32_t kTagsBit = 0x200000;
constexpr uint32_t kFixtureInstancesBit = 0x800000;
constexpr uint32_t kBindingsBit = 0x2000000;

// Hands out a shared empty set when the array has no entry, so a set flag without recorded changes
// gives the step nothing to walk. Otherwise the reference points into the caller's map and lives
// no longer than that map.
const Archive::ArrayChangeSet& changesOf(const std::map<int32_t, Archive::ArrayChangeSet>& pending, int32_t arrayId)
{
    static const Archive::ArrayChangeSet none;
    auto it = pending.find(arrayId);
    return it == pending.end() ? none : it->second;
}

} // namespace space_changes_detail

// Content changes go first because the space engine finds the space of a cue list, timeline or
// static scene through maps that scenesChanged rebuilds. Run later, they would be matched against
// the new scenes instead of the ones now playing.
void PlaybackEngine::applySpaceAndTagChanges(uint32_t flags, const std::map<int32_t, Archive::ArrayChangeSet>& pending)
{
    if (flags & space_changes_detail::kCuelistsBit)
        m_spaceEngine->cuelistsChanged(space_changes_detail::changesOf(pending, Cuelist::ARRAY_ID));
    if (flags & space_changes_detail::kTimelinesBit)
        m_spaceEngine->timelinesChanged(space_changes_detail::changesOf(pending, Timeline::ARRAY_ID));
    if (flags & space_changes_detail::kStaticScenesBit)
        m_spaceEngine->staticScenesChanged(space_changes_detail::changesOf(pending, StaticScene::ARRAY_ID));
    if (flags & space_changes_detail::kFrameArraysBit)
        m_spaceEngine->refreshTimelines();
    if (flags & space_changes_detail::kScenesBit) {
        const Archive::ArrayChangeSet& scenes = space_changes_detail::changesOf(pending, Scene::ARRAY_ID);
        // The space engine needs the time here because a changed scene that is current in its
        // space is started again at once.
        m_spaceEngine->scenesChanged(scenes, engineTime());
        m_tagEngine->sceneChanges(scenes);
    }
    // The space masters follow the space contents: they leave the old sets before the
    // sets change and join the new ones after, whether spaces or fixture placements moved.
    const bool spaceSets = (flags & (space_changes_detail::kSpacesBit | space_changes_detail::kFixtureInstancesBit)) != 0;
    if (spaceSets)
        reattachSpaceMasters(false);
    if (flags & space_changes_detail::kSpacesBit) {
        const Archive::ArrayChangeSet& spaces = space_changes_detail::changesOf(pending, Space::ARRAY_ID);
        m_spaceEngine->spacesChanged(spaces);
        m_tagEngine->spaceChanges(spaces);
    }
    if (flags & space_changes_detail::kTagSetsBit)
        m_tagEngine->tagSetChanges(space_changes_detail::changesOf(pending, TagSet::ARRAY_ID));
    if (flags & space_changes_detail::kTagsBit)
        m_tagEngine->tagChanges(space_changes_detail::changesOf(pending, Tag::ARRAY_ID));
    // The sets are rebuilt after spacesChanged, which creates the runtimes and records the parents
    // that the rebuild reads. With flags 0x800000 alone no space changed, yet the masters still
    // leave, the sets are rebuilt and the masters join again.
    if (spaceSets) {
        m_spaceEngine->updateSpaceSets();
        reattachSpaceMasters(true);
    }
}

void PlaybackEngine::finishChangePass(uint32_t flags, const std::map<int32_t, Archive::ArrayChangeSet>& pending)
{
    m_tagEngine->applyChanges(engineTime());
    static const Archive::ArrayChangeSet none;
    // The registry is called on each pass, with an empty set when the binding bit is clear.
    m_interactions->processBindingChanges(flags & space_changes_detail::kBindingsBit ? space_changes_detail::changesOf(pending, InteractionBinding::ARRAY_ID) : none);
}
