/*
 * Runs the scenes of the spaces: starting, releasing and overriding them, and following changes to
 * the stored objects. A space's runtime holds its element sets and two playbacks, the current one
 * and the one it replaced. loadSpaces builds runtimes, scene lists and content maps from the
 * archive, and updateSpaceSets then spreads the element sets up the parents, while overrides,
 * switch-offs and masters run down through the dependent children. The visible states are kept
 * apart under the state lock; changes to them gather there until tick posts them to the
 * application as events.
 */
#include "playback/space_engine.h"

#include <QCoreApplication>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "dali/dali_fade_time.h"
#include "editor/fixture_element_lookup.h"
#include "groups/group.h"
#include "groups/space.h"
#include "naming/object_names.h"
#include "os/log_message.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model_element.h"
#include "playback/cuelist_adapter.h"
#include "interactions/engine_endpoints.h"
#include "playback/engine_limits.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"
#include "programming/cue_list.h"
#include "programming/lkel.h"
#include "programming/timeline.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"

namespace space_engine_detail {

constexpr unsigned kPlaybackLogCategory = 5;
constexpr int kPlaybackLogSeverity = 2;
constexpr int32_t kOwnTime = EngineFixed::OWN_TIME;
// A release that asks for its own fade switches DALI off over two seconds.
constexpr int32_t kDefaultDaliReleaseFade = 200;
constexpr uint32_t kWholeLookFixel = 0xFFFF;

// Gives an empty handle for a negative id or an array the archive does not have, so callers need
// to test only the handle. The id is 64 bits wide so that signed and unsigned ids both keep their
// value on the way in.
template <class T>
Archive::ConstObjectPtr<T> stored(int64_t id)
{
    if (id < 0 || !Archive::findArray(T::ARRAY_ID))
        return {};
    return Archive::get<T>(static_cast<Archive::ObjectId>(id));
}

// Null for an empty handle as well as for an object of another type. The change handlers tell
// their cases by this: no old version is an addition, no new version a removal, and both together
// a replacement.
template <class T>
const T* versionOf(const Archive::ConstObjectPtr<Archive::ObjectBase>& handle)
{
    return dynamic_cast<const T*>(handle.get());
}

int32_t spaceOf(const Scene& scene)
{
    return static_cast<int32_t>(scene.location.spaceId);
}

int32_t parentOf(const Space& space)
{
    return static_cast<int32_t>(space.location.spaceId);
}

bool inSlots(int64_t id)
{
    return id >= 0 && id < SpaceEngine::SPACE_COUNT;
}

bool playsStaticScene(uint8_t type)
{
    return type == Scene::Static || type == Scene::StaticContent;
}

bool playsCuelist(uint8_t type)
{
    return type == Scene::Dynamic || type == Scene::Timeline;
}

// Visits the set bits in ascending order, and none for an empty set. The set is walked in place,
// so it has to stay alive and keep its size while the callback runs.
template <class Fn>
void forEachBit(const bitvector& bits, Fn fn)
{
    for (size_t bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
        fn(static_cast<uint32_t>(bit));
}

// The first set, with the elements of a look's DALI table taken out.
bitvector withoutDaliOf(const bitvector& elements, const Look& look)
{
    bitvector rest = elements;
    for (const auto& [element, values] : look.daliValues) {
        // A look can name elements beyond the end of this set, and resetting a bit outside the
        // set's size is not allowed.
        if (element < rest.size())
            rest.reset(element);
    }
    return rest;
}

} // namespace space_engine_detail


// The sets get their full size here because updateSpaceSets joins sets of different spaces with
// |=, which needs equal sizes, and sets single bits without growing anything. The elements set is
// shared since playbacks receive it as their mask; updateSpaceSets rewrites its contents and
// leaves the pointer as it is.
SpaceRuntime::SpaceRuntime()
    : dependentChildren(SpaceEngine::SPACE_COUNT)
    , overriddenBy(SpaceEngine::SPACE_COUNT)
    , elements(std::make_shared<bitvector>(SpaceEngine::ELEMENT_BITS))
    , intensityElements(SpaceEngine::ELEMENT_BITS)
    , colourElements(SpaceEngine::ELEMENT_BITS)
    , colourTemperatureElements(SpaceEngine::ELEMENT_BITS)
    , offElements(SpaceEngine::ELEMENT_BITS)
    , daliElements(SpaceEngine::ELEMENT_BITS)
    , offDaliElements(SpaceEngine::ELEMENT_BITS)
{
}

SpaceRuntime::~SpaceRuntime()
{
    // Play elements point at their playback: none may outlive it.
    if (previousPlayback)
        previousPlayback->stop();
    if (currentPlayback)
        currentPlayback->stop();
}

SpaceEngine::SpaceEngine(PlaybackEngine* engine) : m_engine(engine)
{
    // -1 stands for a space without an off scene; zero would be taken for a scene id.
    for (int32_t& off : m_offScenes)
        off = -1;
}

SpaceEngine::~SpaceEngine()
{
    // Endpoints first: they unregister from the registry that may outlive this.
    m_endpoints.clear();
}

int64_t SpaceEngine::engineTime() const
{
    return m_engine ? m_engine->engineTime() : 0;
}

// Gives a playback its engine pointer before it is put to use. Timeline and static scene playbacks
// do not pass through here: startScene still needs their own type for the mask and the start, so
// it sets the pointer itself.
std::unique_ptr<PlaybackBase> SpaceEngine::makePlayback(std::unique_ptr<PlaybackBase> playback) const
{
    playback->engine = m_engine;
    return playback;
}

void SpaceEngine::playDaliTable(PlaybackBase& playback, const DaliTable& table)
{
    playback.applyDaliLook(table, space_engine_detail::kOwnTime);
}

// --- Queries ------------------------------------------------------------------------------

PlaybackAPI::SpaceState SpaceEngine::spaceState(int32_t index) const
{
    if (!space_engine_detail::inSlots(index))
        return {};
    // The state is copied while the lock is held, so the caller gets one consistent state and no
    // reference into the table.
    std::lock_guard lock(m_stateMutex);
    return m_spaceStates[index];
}

std::vector<int32_t> SpaceEngine::sceneIds(int32_t spaceId) const
{
    if (!space_engine_detail::inSlots(spaceId))
        return {};
    std::lock_guard lock(m_stateMutex);
    return m_sceneIds[spaceId];
}

const SpaceRuntime* SpaceEngine::runtime(int32_t spaceId) const
{
    return existingRuntime(spaceId);
}

// Null for an id outside the table and for a space without a runtime, so one test covers both.
// Unlike spaceRuntime it creates nothing.
SpaceRuntime* SpaceEngine::existingRuntime(int64_t spaceId) const
{
    return space_engine_detail::inSlots(spaceId) ? m_spaceRuntimes[static_cast<size_t>(spaceId)].get() : nullptr;
}

int32_t SpaceEngine::offScene(int32_t spaceId) const
{
    return space_engine_detail::inSlots(spaceId) ? m_offScenes[spaceId] : -1;
}

SpaceInteractionEndpoints* SpaceEngine::endpoints(int32_t spaceId) const
{
    auto it = m_endpoints.find(spaceId);
    return it == m_endpoints.end() ? nullptr : it->second.get();
}

// --- Set-up -------------------------------------------------------------------------------

SpaceRuntime* SpaceEngine::spaceRuntime(int32_t spaceId)
{
    // The id must already be known to lie in the table, as it is not tested here. The list keeps
    // plain pointers to the runtimes in order of their creation; they stay valid as the list grows
    // because the slots own the runtimes on the heap.
    std::unique_ptr<SpaceRuntime>& slot = m_spaceRuntimes[static_cast<size_t>(spaceId)];
    if (!slot) {
        slot = std::make_unique<SpaceRuntime>();
        m_runtimeList.push_back(slot.get());
    }
    return slot.get();
}

// Runs both at load and for a space added later. The parent's runtime is made along with the
// space's own, so the order of the spaces in the archive does not matter: if space 2 has parent 5,
// runtime 5 exists before space 5 is reached.
void SpaceEngine::addSpace(int32_t spaceId, const Space& space)
{
    if (!space_engine_detail::inSlots(spaceId))
        return;
    SpaceRuntime* runtime = spaceRuntime(spaceId);
    const int32_t parent = space_engine_detail::parentOf(space);
    if (space_engine_detail::inSlots(parent)) {
        spaceRuntime(parent);
        // Only a dependent space records its parent here. For the other types the parent still
        // counts in updateSpaceSets, which follows the stored location.
        if (space.spaceType == uint8_t(SpaceType::Dependent))
            runtime->parentSpace = parent;
    }
    // The endpoints need the engine's interaction registry, so an engine without one attached gets
    // none, and a space that has them keeps them.
    if (m_engine && !m_endpoints.count(spaceId))
        m_endpoints.emplace(spaceId, std::make_unique<SpaceInteractionEndpoints>(m_engine->interactions(), spaceId));
}

void SpaceEngine::addScene(int32_t sceneId, const Scene& scene)
{
    const int32_t space = space_engine_detail::spaceOf(scene);
    if (!space_engine_detail::inSlots(space))
        return;
    {
        std::lock_guard lock(m_stateMutex);
        m_sceneIds[space].push_back(sceneId);
    }
    // The off scene is the StaticContent scene of the space. If a space holds several, the one
    // added last takes the place.
    if (scene.type == Scene::StaticContent)
        m_offScenes[space] = sceneId;
    if (scene.contentId == -1)
        return;
    // try_emplace keeps the first space found for a content. If scenes in spaces 1 and 2 both play
    // static scene 7, the map leads from 7 to space 1, and later changes of that content are
    // looked for there.
    if (space_engine_detail::playsStaticScene(scene.type))
        m_staticSceneSpaces.try_emplace(scene.contentId, space);
    else if (space_engine_detail::playsCuelist(scene.type))
        m_cuelistSpaces.try_emplace(scene.contentId, space);
}

// Expects the scene lists to be empty, since addScene appends to them: a second load without
// unloadSpaces between would list the scenes twice. The sets come last because they need the
// runtimes and the parents recorded by addSpace.
void SpaceEngine::loadSpaces()
{
    for (int32_t& off : m_offScenes)
        off = -1;
    if (Archive::findArray(Space::ARRAY_ID)) {
        auto it = Archive::iterate<Space>();
        while (it.advance())
            addSpace(static_cast<int32_t>(it.current().objectId()), *it);
    }
    if (Archive::findArray(Scene::ARRAY_ID)) {
        auto it = Archive::iterate<Scene>();
        while (it.advance())
            addScene(static_cast<int32_t>(it.current().objectId()), *it);
    }
    updateSpaceSets();
}

void SpaceEngine::unloadSpaces()
{
    {
        std::lock_guard lock(m_stateMutex);
        for (PlaybackAPI::SpaceState& state : m_spaceStates)
            state = PlaybackAPI::SpaceState();
        for (std::vector<int32_t>& ids : m_sceneIds)
            ids.clear();
    }
    // The list goes first, as its plain pointers would dangle once the slots below are emptied.
    // Destroying a runtime stops its playbacks.
    m_runtimeList.clear();
    for (std::unique_ptr<SpaceRuntime>& runtime : m_spaceRuntimes)
        runtime.reset();
    m_endpoints.clear();
    m_staticSceneSpaces.clear();
    m_cuelistSpaces.clear();
}

// Rebuilds the sets of the existing runtimes from nothing in two stages: first each fixture's
// elements go to the space of its first instance, then each space adds its sets to those of its
// ancestors. It must run again whenever spaces, their types or parents, or fixture placements
// change.
void SpaceEngine::updateSpaceSets()
{
    for (SpaceRuntime* runtime : m_runtimeList) {
        runtime->dependentChildren.reset();
        runtime->elements->reset();
        runtime->intensityElements.reset();
        runtime->colourElements.reset();
        runtime->colourTemperatureElements.reset();
        runtime->offElements.reset();
        runtime->daliElements.reset();
        runtime->offDaliElements.reset();
    }

    if (Archive::findArray(FixtureInstance::ARRAY_ID)) {
        std::set<Archive::ObjectId> handled;
        FixtureElementLookup lookup;
        auto it = Archive::iterate<FixtureInstance>();
        while (it.advance()) {
            const Archive::ObjectId fixtureId = it->fixtureId;
            if (!handled.insert(fixtureId).second)
                continue; // a fixture belongs to the space of its first instance only
            // The fixture is marked as handled before this test. If its first instance lies in a
            // space without a runtime, the later instances do not bring the fixture into another
            // space.
            SpaceRuntime* runtime = existingRuntime(static_cast<int32_t>(it->location.spaceId));
            if (!runtime)
                continue;
            const Archive::ConstObjectPtr<Fixture> fixture = space_engine_detail::stored<Fixture>(fixtureId);
            if (!fixture)
                continue;
            // A DALI fixture's elements go into the DALI sets and not into the ordinary ones,
            // because they are driven by DALI tables and not by play elements. The sets by kind
            // below take both sorts, and setSpaceOverride cuts either set with them.
            const bool dali = fixture->daliColourType != Fixture::NOT_DALI;
            for (Archive::ObjectId element : fixture->elementIds) {
                if (element >= ELEMENT_BITS)
                    continue;
                if (dali) {
                    runtime->daliElements.set(element);
                    runtime->offDaliElements.set(element);
                } else {
                    runtime->elements->set(element);
                    runtime->offElements.set(element);
                }
                lookup.selectElement(static_cast<int32_t>(element));
                const FixtureModelElement* model = lookup.modelElement();
                if (!model)
                    continue;
                const bool has0 = model->parameters.count(0) != 0;
                const bool has4 = model->parameters.count(4) != 0;
                const bool colour = (model->flags & 0x1001) != 0;
                // The kinds may overlap, except that the intensity set takes only what neither of
                // the others takes. An element with parameters 0 and 4 and no colour flag lands in
                // the colour temperature set alone; with a colour flag as well it is in both the
                // colour and the colour temperature set.
                if (has0 && !colour && !has4)
                    runtime->intensityElements.set(element);
                if (colour)
                    runtime->colourElements.set(element);
                if (has4)
                    runtime->colourTemperatureElements.set(element);
            }
        }
    }

    if (!Archive::findArray(Space::ARRAY_ID))
        return;
    auto it = Archive::iterate<Space>();
    while (it.advance()) {
        const auto spaceId = static_cast<int32_t>(it.current().objectId());
        SpaceRuntime* own = existingRuntime(spaceId);
        if (!own)
            continue;
        // Each space climbs to its ancestors itself. Meeting a space whose sets already hold those
        // of a child does no harm, since the child adds the same elements to the same ancestors
        // and a union takes them once; in a tree the order of the spaces therefore has no effect.
        Archive::ConstObjectPtr<Space> x = it.current();
        bool blocked = false;
        std::set<int32_t> passed{spaceId};
        while (x && space_engine_detail::parentOf(*x) != -1 && static_cast<uint32_t>(space_engine_detail::parentOf(*x)) != Archive::INVALID_OBJECT) {
            // The type of x decides what passes from x to its parent. Take space 1 under 2 under
            // 3, with 1 dependent and 2 IndependentExceptOff: space 1 adds all its sets to 2, but
            // from 2 upwards only the off sets go on, so 3 reaches those elements when switching
            // off and at no other time. An Independent space ends the climb.
            if (x->spaceType == uint8_t(SpaceType::Independent))
                break;
            if (x->spaceType == uint8_t(SpaceType::IndependentExceptOff))
                blocked = true;
            const int32_t parent = space_engine_detail::parentOf(*x);
            // A damaged file whose parents form a cycle is walked once.
            if (!passed.insert(parent).second)
                break;
            if (SpaceRuntime* up = existingRuntime(parent)) {
                if (!blocked) {
                    // Only the direct parent lists the space as a child. Grandchildren are reached
                    // by the methods that walk down the children recursively.
                    if (parent == own->parentSpace)
                        up->dependentChildren.set(static_cast<size_t>(spaceId));
                    *up->elements |= *own->elements;
                    up->intensityElements |= own->intensityElements;
                    up->colourElements |= own->colourElements;
                    up->colourTemperatureElements |= own->colourTemperatureElements;
                    up->daliElements |= own->daliElements;
                }
                up->offElements |= own->offElements;
                up->offDaliElements |= own->offDaliElements;
            }
            // A parent that is not stored gives an empty handle, which ends the loop.
            x = space_engine_detail::stored<Space>(parent);
        }
    }
}

// --- Changes ------------------------------------------------------------------------------

void SpaceEngine::resetSlot(int32_t space)
{
    // The master percentage stays, because it follows the faders and not the scene.
    m_spaceStates[space].currentScene = -1;
    m_spaceStates[space].modified = false;
    m_spaceStates[space].overridden = false;
}

// Brings runtimes, endpoints and recorded parents in line with the changed spaces. The element and
// child sets are not touched here and remain those from before the change, so updateSpaceSets has
// to follow; the change pass calls it after this step.
void SpaceEngine::spacesChanged(const Archive::ArrayChangeSet& changes)
{
    std::lock_guard lock(m_stateMutex);
    for (const Archive::ArrayObjectChange& change : changes) {
        const auto id = static_cast<int32_t>(change.objectId);
        const Space* now = space_engine_detail::versionOf<Space>(change.newObject);
        const Space* before = space_engine_detail::versionOf<Space>(change.oldObject);
        if (!now) {
            if (space_engine_detail::inSlots(id)) {
                m_spaceStates[id] = PlaybackAPI::SpaceState();
                m_sceneIds[id].clear();
                m_offScenes[id] = -1;
                if (std::unique_ptr<SpaceRuntime>& slot = m_spaceRuntimes[static_cast<size_t>(id)]) {
                    // The pointer has to leave the list before the slot destroys the runtime, or
                    // the walks over the list would meet a dead object.
                    m_runtimeList.erase(std::find(m_runtimeList.begin(), m_runtimeList.end(), slot.get()));
                    slot.reset(); // stops its playbacks
                }
            }
            m_endpoints.erase(id);
        } else if (before) {
            SpaceRuntime* runtime = existingRuntime(id);
            if (!runtime)
                continue;
            const int32_t parent = space_engine_detail::parentOf(*now);
            const bool nowDependent = now->spaceType == uint8_t(SpaceType::Dependent);
            const bool wasDependent = before->spaceType == uint8_t(SpaceType::Dependent);
            // A new parent counts like a new type: the space follows its present parent.
            if (nowDependent && space_engine_detail::inSlots(parent)) {
                spaceRuntime(parent);
                runtime = existingRuntime(id);
                runtime->parentSpace = parent;
            } else if (wasDependent || !nowDependent) {
                if (runtime->parentSpace != -1 || wasDependent) {
                    runtime->parentSpace = -1;
                    space_engine_detail::forEachBit(runtime->dependentChildren, [this, id](uint32_t child) {
                        if (SpaceRuntime* c = existingRuntime(child))
                            c->overriddenBy.reset(static_cast<size_t>(id));
                    });
                }
            }
        } else {
            // The new space's sets stay empty until updateSpaceSets fills them.
            addSpace(id, *now);
        }
    }
}

// Builds both maps afresh from the stored scenes. Taking out single entries would not be enough: a
// map names one space per content, so when the scene behind an entry goes, another scene with the
// same content has to take its place.
void SpaceEngine::rebuildContentMaps()
{
    m_staticSceneSpaces.clear();
    m_cuelistSpaces.clear();
    if (!Archive::findArray(Scene::ARRAY_ID))
        return;
    auto it = Archive::iterate<Scene>();
    while (it.advance()) {
        const int32_t space = space_engine_detail::spaceOf(*it);
        if (!space_engine_detail::inSlots(space) || it->contentId == -1)
            continue;
        if (space_engine_detail::playsStaticScene(it->type))
            m_staticSceneSpaces.try_emplace(it->contentId, space);
        else if (space_engine_detail::playsCuelist(it->type))
            m_cuelistSpaces.try_emplace(it->contentId, space);
    }
}

// Takes a scene out of its space. When it is the space's current scene the space's
// playbacks end with it and the change is posted, so that no scene shows as playing that
// no longer exists. Caller holds the state lock.
void SpaceEngine::removeSceneFromSpace(int32_t sceneId, const Scene& scene, int64_t now)
{
    (void)now;
    const int32_t space = space_engine_detail::spaceOf(scene);
    if (!space_engine_detail::inSlots(space))
        return;
    std::vector<int32_t>& ids = m_sceneIds[space];
    auto found = std::find(ids.begin(), ids.end(), sceneId);
    if (found != ids.end())
        ids.erase(found);
    if (m_offScenes[space] == sceneId)
        m_offScenes[space] = -1;
    // A scene that is not current leaves without disturbing what the space plays.
    if (m_spaceStates[space].currentScene != sceneId)
        return;
    if (SpaceRuntime* runtime = existingRuntime(space)) {
        // Both playbacks end at once, without a fade, and are destroyed.
        for (std::unique_ptr<PlaybackBase>* playback : {&runtime->previousPlayback, &runtime->currentPlayback}) {
            if (*playback) {
                (*playback)->stop();
                playback->reset();
            }
        }
        // The scene may have overridden the dependent spaces when it started, so this space's mark
        // has to come off them with it.
        clearOverrideOfDependants(space, runtime->dependentChildren);
    }
    noteSceneState(space, sceneId, PlaybackAPI::Inactive);
    resetSlot(space);
}

// Sorts the changes into removed, added and altered scenes under the state lock, then rebuilds the
// content maps and restarts what has to show its new content. The restarts wait in a list because
// startScene takes the state lock itself.
void SpaceEngine::scenesChanged(const Archive::ArrayChangeSet& changes, int64_t now)
{
    std::vector<int32_t> restart;
    {
        std::lock_guard lock(m_stateMutex);
        for (const Archive::ArrayObjectChange& change : changes) {
            const auto id = static_cast<int32_t>(change.objectId);
            const Scene* after = space_engine_detail::versionOf<Scene>(change.newObject);
            const Scene* before = space_engine_detail::versionOf<Scene>(change.oldObject);
            if (before && !after) {
                removeSceneFromSpace(id, *before, now);
            } else if (after && !before) {
                if (space_engine_detail::inSlots(space_engine_detail::spaceOf(*after))) {
                    m_sceneIds[space_engine_detail::spaceOf(*after)].push_back(id);
                    if (after->type == Scene::StaticContent)
                        m_offScenes[space_engine_detail::spaceOf(*after)] = id;
                }
            } else if (after && before) {
                const bool moved = space_engine_detail::spaceOf(*after) != space_engine_detail::spaceOf(*before);
                const bool retyped = after->type != before->type;
                const bool newContent = after->contentId != before->contentId;
                // Other edits, such as those that leave space, type and content as they were, must
                // not interrupt a scene that is playing.
                if (!moved && !retyped && !newContent)
                    continue;
                const int32_t space = space_engine_detail::spaceOf(*after);
                if (moved) {
                    // The old version is passed because it names the space the scene is leaving. A
                    // moved scene ends there if it was current and is not started in its new
                    // space; its id goes to the end of that space's list.
                    removeSceneFromSpace(id, *before, now);
                    if (space_engine_detail::inSlots(space))
                        m_sceneIds[space].push_back(id);
                } else if (space_engine_detail::inSlots(space) && retyped) {
                    // The place is given up only while this scene still holds it, so that another
                    // scene that has become the off scene is left in place.
                    if (before->type == Scene::StaticContent && m_offScenes[space] == id)
                        m_offScenes[space] = -1;
                }
                // Serves scenes that moved in as well as those that changed type, so a moved off
                // scene takes its role along.
                if (space_engine_detail::inSlots(space) && after->type == Scene::StaticContent)
                    m_offScenes[space] = id;
                // The space shows the scene as it is now.
                if (!moved && space_engine_detail::inSlots(space) && m_spaceStates[space].currentScene == id)
                    restart.push_back(id);
            }
        }
    }
    // The restarts come after the rebuild, so that the maps already match the scenes being
    // started.
    rebuildContentMaps();
    for (int32_t id : restart)
        startScene(static_cast<uint32_t>(id), space_engine_detail::kOwnTime, now);
}

// Follows edits of static scenes in the space the content map names. A replaced version is handed
// to the current playback, which goes on playing; an added or removed one ends the playbacks of
// that content.
void SpaceEngine::staticScenesChanged(const Archive::ArrayChangeSet& changes)
{
    for (const Archive::ArrayObjectChange& change : changes) {
        auto found = m_staticSceneSpaces.find(static_cast<int32_t>(change.objectId));
        if (found == m_staticSceneSpaces.end())
            continue;
        SpaceRuntime* runtime = existingRuntime(found->second);
        if (!runtime)
            continue;
        // The cast gives null for an empty slot and for a playback of another kind, so the id is
        // compared only on static scene playbacks.
        const auto isThisScene = [&change](const std::unique_ptr<PlaybackBase>& playback) {
            const auto* scene = dynamic_cast<const StaticScenePlayback*>(playback.get());
            return scene && scene->objectId == change.objectId;
        };
        if (change.newObject && change.oldObject) {
            if (isThisScene(runtime->currentPlayback))
                static_cast<StaticScenePlayback&>(*runtime->currentPlayback)
                    .setScene(Archive::ConstObjectPtr<StaticScene>::castFrom(change.newObject));
            continue;
        }
        for (std::unique_ptr<PlaybackBase>* playback : {&runtime->previousPlayback, &runtime->currentPlayback}) {
            if (isThisScene(*playback)) {
                (*playback)->stop();
                playback->reset();
            }
        }
    }
}

// Acts on replaced cue lists alone; additions and removals pass by. The id test is needed because
// the space may meanwhile play something other than the content the map leads from.
void SpaceEngine::cuelistsChanged(const Archive::ArrayChangeSet& changes)
{
    for (const Archive::ArrayObjectChange& change : changes) {
        const Cuelist* now = space_engine_detail::versionOf<Cuelist>(change.newObject);
        if (!now || !change.oldObject)
            continue;
        auto found = m_cuelistSpaces.find(static_cast<int32_t>(change.objectId));
        if (found == m_cuelistSpaces.end())
            continue;
        SpaceRuntime* runtime = existingRuntime(found->second);
        auto* timeline = runtime ? dynamic_cast<TimelinePlayback*>(runtime->currentPlayback.get()) : nullptr;
        if (timeline && timeline->objectId == change.objectId)
            timeline->setCuelist(makePlayCuelist(*now));
    }
}

void SpaceEngine::timelinesChanged(const Archive::ArrayChangeSet& changes)
{
    for (const Archive::ArrayObjectChange& change : changes) {
        // The cue list map serves here too: a timeline playback carries one id, and both timeline
        // and cue list changes are matched against it.
        auto found = m_cuelistSpaces.find(static_cast<int32_t>(change.objectId));
        if (found == m_cuelistSpaces.end())
            continue;
        SpaceRuntime* runtime = existingRuntime(found->second);
        if (!runtime)
            continue;
        const auto isThisTimeline = [&change](const std::unique_ptr<PlaybackBase>& playback) {
            const auto* timeline = dynamic_cast<const TimelinePlayback*>(playback.get());
            return timeline && timeline->objectId == change.objectId;
        };
        // As with static scenes, a replacement reaches the current playback only, and the previous
        // one keeps what it has.
        if (change.newObject && change.oldObject) {
            if (isThisTimeline(runtime->currentPlayback))
                static_cast<TimelinePlayback&>(*runtime->currentPlayback)
                    .setTimeline(space_engine_detail::versionOf<Timeline>(change.newObject));
            continue;
        }
        for (std::unique_ptr<PlaybackBase>* playback : {&runtime->previousPlayback, &runtime->currentPlayback}) {
            if (isThisTimeline(*playback)) {
                (*playback)->stop();
                playback->reset();
            }
        }
    }
}

void SpaceEngine::refreshTimelines()
{
    for (SpaceRuntime* runtime : m_runtimeList) {
        if (auto* timeline = dynamic_cast<TimelinePlayback*>(runtime->currentPlayback.get()))
            timeline->clearElements();
    }
}

// --- Scene states ---------------------------------------------------------------------------

void SpaceEngine::noteSceneState(int32_t space, int32_t scene, PlaybackAPI::SceneState state)
{
    // Records a change for the next event; the caller holds the state lock. There is one entry per
    // scene and the latest state wins: if scene 5 is noted Inactive and then Active before the
    // next tick, the event carries one entry for it, Active. Scene -1 marks the space as changed
    // without an entry.
    m_changedSpaces.insert(static_cast<uint32_t>(space));
    if (scene != -1) {
        auto entry = std::find_if(m_sceneStateEntries.begin(), m_sceneStateEntries.end(),
                                  [scene](const PlaybackAPI::SceneStateEntry& e) { return e.scene == scene; });
        if (entry != m_sceneStateEntries.end())
            entry->state = state;
        else
            m_sceneStateEntries.push_back({static_cast<uint8_t>(space), static_cast<uint8_t>(scene), uint8_t(state)});
    }
    // The space's source follows the active scene. When a space falls back to having no scene, -1
    // reaches it as 4294967295.
    if (state == PlaybackAPI::Active) {
        if (SpaceInteractionEndpoints* ends = endpoints(space))
            ends->activeSceneSource->setValue(static_cast<uint32_t>(scene));
    }
}

// Takes the gathered changes out under the lock and posts them after letting it go. The exchange
// leaves the lists empty, so a change is reported once, and a tick without changes posts nothing.
void SpaceEngine::tick()
{
    std::unique_ptr<PlaybackAPI::SpaceStatesChangeEvent> states;
    std::unique_ptr<PlaybackAPI::SpaceOverrideChangeEvent> overrides;
    {
        std::lock_guard lock(m_stateMutex);
        if (!m_changedSpaces.empty())
            states = std::make_unique<PlaybackAPI::SpaceStatesChangeEvent>(std::exchange(m_changedSpaces, {}),
                                                                           std::exchange(m_sceneStateEntries, {}));
        if (!m_pendingOverrides.empty())
            overrides = std::make_unique<PlaybackAPI::SpaceOverrideChangeEvent>(std::exchange(m_pendingOverrides, {}));
    }
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application the events have no receiver; the unique pointers destroy them here.
    if (!application)
        return;
    if (states)
        QCoreApplication::postEvent(application, states.release());
    if (overrides)
        QCoreApplication::postEvent(application, overrides.release());
}

// --- Scene starts ---------------------------------------------------------------------------

void SpaceEngine::retireCurrentPlayback(SpaceRuntime& runtime)
{
    // Makes room for a new current playback. If A has been advanced, the swap keeps it as the
    // previous one, and the old previous playback, now in the current slot, is stopped and
    // destroyed. If B is then started and replaced by C before the next advance, the swap is
    // skipped: B is dropped and A stays as the previous playback.
    if (runtime.retireAllowed) {
        std::swap(runtime.currentPlayback, runtime.previousPlayback);
        runtime.retireAllowed = false;
    }
    if (runtime.currentPlayback) {
        runtime.currentPlayback->stop();
        runtime.currentPlayback.reset();
    }
}

void SpaceEngine::advance()
{
    for (SpaceRuntime* runtime : m_runtimeList) {
        if (runtime->previousPlayback)
            runtime->previousPlayback->tick();
        if (runtime->currentPlayback)
            runtime->currentPlayback->tick();
        // What is current now has been through a frame, so the next start may keep it as the
        // previous playback.
        runtime->retireAllowed = true;
    }
}

// Gives one and the same entry to each element of the set. Without values the entry holds just
// level 0, which switches the elements off over the given fade.
DaliTable SpaceEngine::buildDaliTable(const bitvector& elements, int32_t fadeTime, const OverrideValues* values)
{
    DaliTableEntry entry;
    entry.fadeCode = Dali::fadeTimeCode(fadeTime);
    if (!values) {
        entry.values.setValue(DaliEl::LEVEL, 0);
    } else {
        // Both scale to the DALI range that ends at 254. A value of 65536 gives 254 and 32768
        // gives 127; the inverted form turns these into 0 and 127, and 0 into 254.
        const auto scaled = [](int32_t v) { return static_cast<uint8_t>((static_cast<uint32_t>(v) * 254u) >> 16); };
        const auto inverted = [](int32_t v) {
            return static_cast<uint8_t>((0xFE0000u - static_cast<uint32_t>(v) * 254u) >> 16);
        };
        // -1 means that the field is not overridden: it stays out of the entry, so the table does
        // not touch that value.
        if (values->intensity != -1)
            entry.values.setValue(DaliEl::LEVEL, scaled(values->intensity));
        if (values->red != -1)
            entry.values.setValue(DaliEl::RED, inverted(values->red));
        if (values->green != -1)
            entry.values.setValue(DaliEl::GREEN, inverted(values->green));
        if (values->blue != -1)
            entry.values.setValue(DaliEl::BLUE, inverted(values->blue));
        if (values->colourTemperature != -1)
            entry.values.setValue(DaliEl::COLOUR_TEMPERATURE, scaled(values->colourTemperature));
    }
    DaliTable table;
    space_engine_detail::forEachBit(elements, [&](uint32_t element) { table.emplace(element, entry); });
    return table;
}

// Switches off those DALI elements of the space that the first cue does not set, so that nothing
// of the scene before stays lit. It plays through the current playback, which must therefore be in
// place before the call.
void SpaceEngine::switchOffUnaddressedDali(SpaceRuntime& runtime, const Cue* cue, int32_t fadeTime)
{
    if (runtime.daliElements.none() || !runtime.currentPlayback)
        return;
    // When the caller asks for the own time, the cue's look decides the fade; without a cue the
    // switch-off is immediate.
    int32_t fade = fadeTime;
    if (fade == space_engine_detail::kOwnTime)
        fade = cue ? static_cast<int32_t>(cue->cueLook.fadeTime()) : 0;
    bitvector set;
    // Without a cue at time 0 nothing is addressed at the start, so the whole DALI set goes off.
    // Otherwise the look decides: in a space with DALI elements 10, 11 and 12, a look with values
    // for 11 leaves 10 and 12 to be switched off.
    if (!cue || cue->cueTime != 0) {
        set = runtime.daliElements;
    } else if (!cue->cueLook.daliValues.empty()) {
        set = space_engine_detail::withoutDaliOf(runtime.daliElements, cue->cueLook);
    } else if (cue->cueLook.elements.empty()) {
        // A look with sequences or fragments but no elements leaves the set empty, and nothing is
        // switched off.
        if (cue->cueLook.sequences.empty() && cue->cueLook.fragments.empty())
            set = runtime.daliElements;
    } else {
        // Looks for the first reference to a stored static scene that stands for the whole look,
        // and leaves out the elements this scene sets. If there is none, the set stays empty and
        // the DALI elements keep what they have.
        for (const Lkel& lkel : cue->cueLook.elements) {
            if (lkel.getType() != Lkel::LKEL_REFERENCE || lkel.fixelId() != space_engine_detail::kWholeLookFixel)
                continue;
            if (const Archive::ConstObjectPtr<StaticScene> scene = space_engine_detail::stored<StaticScene>(lkel.referenceIdChecked())) {
                set = space_engine_detail::withoutDaliOf(runtime.daliElements, scene->look);
                break;
            }
        }
    }
    if (set.any())
        playDaliTable(*runtime.currentPlayback, buildDaliTable(set, fade, nullptr));
}

// Retires what the space plays, builds the playback for the scene's type, then updates the states
// and the dependent spaces. The result is 0 on each path, also when the scene or its space does
// not exist, so it says nothing about success.
int32_t SpaceEngine::startScene(uint32_t sceneId, int32_t fadeTime, int64_t startTime)
{
    const Archive::ConstObjectPtr<Scene> scene = space_engine_detail::stored<Scene>(sceneId);
    if (!scene)
        return 0;
    const int32_t space = space_engine_detail::spaceOf(*scene);
    SpaceRuntime* runtime = existingRuntime(space);
    if (!runtime)
        return 0;
    // This happens before the content is looked up. A scene without content thus still ends the
    // scene before it and becomes the current one, with no playback of its own.
    retireCurrentPlayback(*runtime);
    bool off = false;
    int32_t fade = fadeTime;

    if (space_engine_detail::playsCuelist(scene->type) && scene->contentId != -1) {
        if (const Archive::ConstObjectPtr<Cuelist> cuelist = space_engine_detail::stored<Cuelist>(scene->contentId)) {
            std::unique_ptr<TimelinePlayback> playback =
                TimelinePlayback::fromCuelist(*cuelist, static_cast<uint32_t>(scene->contentId));
            playback->engine = m_engine;
            playback->setFixelMask(runtime->elements);
            // The cue list gets the fade time as it was asked for, own time included, whereas a
            // static scene further down has it resolved from its look first.
            playback->start(startTime, fadeTime);
            runtime->currentPlayback = std::move(playback);
            // An index equal to the number of cues means that there is no such cue, and the null
            // pointer then switches off the whole DALI set.
            const size_t first = cuelist->cueAtOrAfter(0);
            switchOffUnaddressedDali(*runtime, first < cuelist->cues.size() ? &cuelist->cues[first] : nullptr, fadeTime);
        }
    } else if (space_engine_detail::playsStaticScene(scene->type) && scene->contentId != -1) {
        if (const Archive::ConstObjectPtr<StaticScene> content = space_engine_detail::stored<StaticScene>(scene->contentId)) {
            if (fade == space_engine_detail::kOwnTime)
                fade = static_cast<int32_t>(content->look.fadeTime());
            // The off scene does not play its look; the content only supplies the fade. A plain
            // playback puts the same values on the off sets, which reach further than the ordinary
            // ones: they include the elements of IndependentExceptOff spaces below.
            if (scene->type == Scene::StaticContent) {
                runtime->currentPlayback = makePlayback(std::make_unique<PlaybackBase>(0, 0, static_cast<uint32_t>(space)));
                runtime->currentPlayback->tick();
                const OverrideValues defaults{-3, -3, -3, -3, -3, fade, 0};
                runtime->currentPlayback->applyOverrideToSet(runtime->offElements, defaults);
                if (runtime->offDaliElements.any())
                    playDaliTable(*runtime->currentPlayback, buildDaliTable(runtime->offDaliElements, fade, nullptr));
                off = true;
            } else {
                auto playback = std::make_unique<StaticScenePlayback>(0, 0, static_cast<uint32_t>(scene->contentId));
                playback->engine = m_engine;
                playback->setScene(content);
                playback->setFixelMask(runtime->elements);
                playback->start(startTime, fade);
                runtime->currentPlayback = std::move(playback);
                // The mask covers the ordinary elements only, so DALI elements the look does not
                // set are switched off separately, over the same fade.
                if (runtime->daliElements.any()) {
                    const bitvector rest = space_engine_detail::withoutDaliOf(runtime->daliElements, content->look);
                    if (rest.any())
                        playDaliTable(*runtime->currentPlayback, buildDaliTable(rest, fade, nullptr));
                }
            }
        }
    }

    const QByteArray sceneText = ObjectNames::sceneName(sceneId).toUtf8();
    const QByteArray spaceText = ObjectNames::spaceName(static_cast<Archive::ObjectId>(space)).toUtf8();
    logMessage(space_engine_detail::kPlaybackLogCategory, space_engine_detail::kPlaybackLogSeverity, "Started %s in %s", sceneText.constData(),
               spaceText.constData());

    std::lock_guard lock(m_stateMutex);
    PlaybackAPI::SpaceState& state = m_spaceStates[space];
    const int32_t old = state.currentScene;
    // Starting the current scene again does not report it as inactive in between.
    if (old != -1 && old != static_cast<int32_t>(sceneId))
        noteSceneState(space, old, PlaybackAPI::Inactive);
    state.currentScene = static_cast<int32_t>(sceneId);
    state.modified = false;
    noteSceneState(space, static_cast<int32_t>(sceneId), PlaybackAPI::Active);
    state.overridden = false;
    // An off scene takes the dependent spaces down with it, while another scene only marks them as
    // overridden and leaves their playbacks running. The flag is set only where the off values
    // were applied, so a StaticContent scene whose content is not stored counts as an ordinary
    // start.
    if (off)
        switchOffDependants(runtime->dependentChildren, fade, startTime);
    else
        markDependantsOverridden(space, runtime->dependentChildren);
    return 0;
}

// Marks the dependants on all levels below, and the caller holds the state lock. The space that
// started it is passed down unchanged, so a grandchild remembers that space and not its own
// parent.
void SpaceEngine::markDependantsOverridden(int32_t space, const bitvector& children)
{
    space_engine_detail::forEachBit(children, [&](uint32_t child) {
        SpaceRuntime* c = existingRuntime(child);
        if (!c)
            return;
        PlaybackAPI::SpaceState& state = m_spaceStates[child];
        // A child that is already overridden is not reported again, but still gets the mark below.
        // If space 3 depends on 2 and 2 on 1, both may mark 3; it then stays overridden until both
        // marks are gone.
        if (!state.overridden) {
            state.overridden = true;
            m_changedSpaces.insert(child);
            if (state.currentScene != -1) {
                auto entry = std::find_if(m_sceneStateEntries.begin(), m_sceneStateEntries.end(),
                                          [&state](const PlaybackAPI::SceneStateEntry& e) {
                                              return e.scene == state.currentScene;
                                          });
                if (entry != m_sceneStateEntries.end())
                    entry->state = PlaybackAPI::Overridden;
                else
                    m_sceneStateEntries.push_back({static_cast<uint8_t>(child), static_cast<uint8_t>(state.currentScene),
                                                   uint8_t(PlaybackAPI::Overridden)});
            }
        }
        c->overriddenBy.set(static_cast<size_t>(space));
        markDependantsOverridden(space, c->dependentChildren);
    });
}

// Fades out the playbacks of the dependent spaces and shows each at its own off scene, or at -1
// when it has none. The off scenes are not started: the released playbacks do the switching off.
// The caller holds the state lock.
void SpaceEngine::switchOffDependants(const bitvector& children, int32_t fade, int64_t time)
{
    space_engine_detail::forEachBit(children, [&](uint32_t child) {
        SpaceRuntime* c = existingRuntime(child);
        if (!c)
            return;
        stopSpacePlaybacks(*c, fade, time);
        PlaybackAPI::SpaceState& state = m_spaceStates[child];
        const int32_t off = m_offScenes[child];
        const int32_t old = state.currentScene;
        const auto id = static_cast<int32_t>(child);
        if (old != -1 && old != off)
            noteSceneState(id, old, PlaybackAPI::Inactive);
        state.currentScene = off;
        state.modified = false;
        noteSceneState(id, off, PlaybackAPI::Active);
        state.overridden = false;
        switchOffDependants(c->dependentChildren, fade, time);
    });
}

void SpaceEngine::stopSpacePlaybacks(SpaceRuntime& runtime, int32_t fadeTime, int64_t time)
{
    // The DALI switch-off below is played through the current playback, so a space without one is
    // left as it is.
    if (!runtime.currentPlayback)
        return;
    // The previous playback goes without a fade, and only the current one fades over the time
    // asked for. Two releases fading side by side would otherwise run on the same space.
    if (runtime.previousPlayback) {
        runtime.previousPlayback->releaseAt(time, 0);
        if (auto* timeline = dynamic_cast<TimelinePlayback*>(runtime.previousPlayback.get()))
            timeline->holding = false;
    }
    runtime.currentPlayback->releaseAt(time, fadeTime);
    if (runtime.offDaliElements.any())
        playDaliTable(*runtime.currentPlayback,
                      buildDaliTable(runtime.offDaliElements, fadeTime == space_engine_detail::kOwnTime ? space_engine_detail::kDefaultDaliReleaseFade : fadeTime,
                                     nullptr));
    // A released timeline must not go on holding, or it would keep its state beyond the release.
    if (auto* timeline = dynamic_cast<TimelinePlayback*>(runtime.currentPlayback.get()))
        timeline->holding = false;
}

// The scene id serves to find the space; what is released is whatever that space plays. The space
// then counts as being at its off scene, which is entered in the state without being started.
void SpaceEngine::releaseScene(uint32_t sceneId, int32_t fadeTime, int64_t releaseTime)
{
    const Archive::ConstObjectPtr<Scene> scene = space_engine_detail::stored<Scene>(sceneId);
    if (!scene)
        return;
    const int32_t space = space_engine_detail::spaceOf(*scene);
    SpaceRuntime* runtime = existingRuntime(space);
    if (!runtime)
        return;
    stopSpacePlaybacks(*runtime, fadeTime, releaseTime);
    std::lock_guard lock(m_stateMutex);
    PlaybackAPI::SpaceState& state = m_spaceStates[space];
    const int32_t off = m_offScenes[space];
    const int32_t old = state.currentScene;
    if (old != -1 && old != off)
        noteSceneState(space, old, PlaybackAPI::Inactive);
    state.currentScene = off;
    state.modified = false;
    noteSceneState(space, off, PlaybackAPI::Active);
    // Starting a scene clears the flag but leaves the marks in overriddenBy. With the scene gone
    // they count again, so the space returns to overridden if another space still holds it.
    state.overridden = runtime->overriddenBy.any();
    clearOverrideOfDependants(space, runtime->dependentChildren);
}

void SpaceEngine::resetSpaces()
{
    std::lock_guard lock(m_stateMutex);
    for (int32_t space = 0; space < SPACE_COUNT; ++space) {
        SpaceRuntime* runtime = existingRuntime(space);
        if (!runtime)
            continue;
        for (PlaybackBase* playback : {runtime->currentPlayback.get(), runtime->previousPlayback.get()}) {
            if (!playback)
                continue;
            playback->stop();
            if (auto* timeline = dynamic_cast<TimelinePlayback*>(playback))
                timeline->holding = false;
            // This is the playback's own reset: the object stays in its slot. Elsewhere here reset
            // is called on the owning pointer and destroys the playback.
            playback->reset();
        }
        PlaybackAPI::SpaceState& state = m_spaceStates[space];
        state.masterPercent = 100;
        state.currentScene = m_offScenes[space];
        state.modified = false;
        state.overridden = false;
    }
}

void SpaceEngine::setPlaybackSpaceMask(PlaybackBase* playback, int32_t spaceId)
{
    if (!playback)
        return;
    if (SpaceRuntime* runtime = existingRuntime(spaceId))
        playback->setFixelMask(runtime->elements);
    else
        playback->setFixelMask(nullptr);
}

// --- Overrides ------------------------------------------------------------------------------

void SpaceEngine::setSpaceOverride(OverrideTarget target, const OverrideValues& values)
{
    // The target packs three things: the top bit tells a group from a space, the next two bits
    // hold the kind, and the lower 29 the id. 0xA0000005 is thus group 5 with kind 1, and
    // 0x00000005 is space 5 with kind 0.
    const bool isGroup = (target & 0x80000000u) != 0;
    const uint32_t kind = (target >> 29) & 0x3u;
    const uint32_t id = target & 0x1FFFFFFFu;
    int32_t space = static_cast<int32_t>(id);
    bool hasMembers = true;
    if (isGroup) {
        const Archive::ConstObjectPtr<Group> group = space_engine_detail::stored<Group>(id);
        if (!group)
            return;
        space = group->spaceId();
        hasMembers = !group->keys.empty();
    }
    SpaceRuntime* runtime = existingRuntime(space);
    if (!runtime)
        return;
    {
        std::lock_guard lock(m_stateMutex);
        PlaybackAPI::SpaceState& state = m_spaceStates[space];
        const bool wasModified = state.modified;
        // Even an empty group's override replaces the space's playback: the space counts
        // as modified, so that clearing it afterwards works and is reported.
        (void)hasMembers;
        state.modified = true;
        if (!wasModified)
            m_changedSpaces.insert(static_cast<uint32_t>(space));
        // The scene is reported as modified by the first override only; further ones until the
        // clear change no state.
        if (state.currentScene != -1 && !wasModified)
            noteSceneState(space, state.currentScene, PlaybackAPI::Modified);
        state.overridden = false;
        // A group's override touches just the group's elements, so the dependent spaces are not
        // marked for it.
        if (!isGroup)
            markDependantsOverridden(space, runtime->dependentChildren);
    }

    // Overrides of one target before the next event are merged field by field, with -1 leaving the
    // earlier value. An intensity followed by an override of red alone goes out as one entry with
    // both. Only these five fields are merged; the others stay as in the first override.
    auto [entry, inserted] = m_pendingOverrides.try_emplace(target, values);
    if (!inserted) {
        for (auto field : {&OverrideValues::intensity, &OverrideValues::red, &OverrideValues::green,
                           &OverrideValues::blue, &OverrideValues::colourTemperature}) {
            if (values.*field != -1)
                entry->second.*field = values.*field;
        }
    }

    // Successive overrides collect in one playback. Retiring it each time would drop the values
    // set before, so a new one is made only when something else is current.
    if (!dynamic_cast<OverridePlayback*>(runtime->currentPlayback.get())) {
        retireCurrentPlayback(*runtime);
        runtime->currentPlayback = makePlayback(std::make_unique<OverridePlayback>(0, 0, 0xFFFFFFFFu));
        runtime->currentPlayback->tick();
    }

    const bitvector* restriction = nullptr;
    if (kind == OverrideTargetKind::INTENSITY)
        restriction = &runtime->intensityElements;
    else if (kind == OverrideTargetKind::COLOUR)
        restriction = &runtime->colourElements;
    else if (kind == OverrideTargetKind::COLOUR_TEMPERATURE)
        restriction = &runtime->colourTemperatureElements;
    // Copies, as the restriction below would otherwise cut down the space's own sets. For a kind
    // that is none of the three there is no restriction and the override reaches all elements of
    // the space.
    bitvector a = *runtime->elements;
    bitvector b = runtime->daliElements;
    if (restriction) {
        a &= *restriction;
        b &= *restriction;
    }
    PlaybackBase& playback = *runtime->currentPlayback;
    if (isGroup) {
        const std::vector<uint32_t> ids = m_engine ? m_engine->elementsOfGroup(static_cast<int32_t>(id))
                                                   : std::vector<uint32_t>();
        playback.applyOverrideToListInSet(ids, a, values);
        // The group may hold elements of other spaces or other kinds; only those also in the
        // narrowed DALI set are played. DALI values go out with fade 0.
        bitvector groupDali(ELEMENT_BITS);
        for (uint32_t element : ids) {
            if (element < b.size() && b.test(element))
                groupDali.set(element);
        }
        if (groupDali.any())
            playDaliTable(playback, buildDaliTable(groupDali, 0, &values));
    } else {
        playback.applyOverrideToSet(a, values);
        if (b.any())
            playDaliTable(playback, buildDaliTable(b, 0, &values));
    }
}

void SpaceEngine::clearOverride(int32_t spaceId, int32_t fadeTime)
{
    SpaceRuntime* runtime = existingRuntime(spaceId);
    if (!runtime)
        return;
    std::lock_guard lock(m_stateMutex);
    PlaybackAPI::SpaceState& state = m_spaceStates[spaceId];
    if (!state.modified) {
        // Nothing of the space's own to clear; the marks it left on its dependants from an
        // earlier override still go, so that they do not stay overridden for good.
        clearOverrideOfDependants(spaceId, runtime->dependentChildren);
        return;
    }
    state.modified = false;
    m_changedSpaces.insert(static_cast<uint32_t>(spaceId));
    // The scene goes back to what it was beneath the override: overridden if another space has
    // taken it over since, active otherwise.
    if (state.currentScene != -1)
        noteSceneState(spaceId, state.currentScene, state.overridden ? PlaybackAPI::Overridden : PlaybackAPI::Active);
    clearOverrideOfDependants(spaceId, runtime->dependentChildren);
    if (runtime->currentPlayback)
        runtime->currentPlayback->releaseAt(engineTime(), fadeTime);
}

// Takes one space's mark off the dependants on all levels; the caller holds the state lock. A
// dependant is free again only when its last mark is gone, and then shows as modified if it has an
// override of its own.
void SpaceEngine::clearOverrideOfDependants(int32_t space, const bitvector& children)
{
    space_engine_detail::forEachBit(children, [&](uint32_t child) {
        SpaceRuntime* c = existingRuntime(child);
        if (!c)
            return;
        c->overriddenBy.reset(static_cast<size_t>(space));
        if (c->overriddenBy.none()) {
            PlaybackAPI::SpaceState& state = m_spaceStates[child];
            state.overridden = false;
            noteSceneState(static_cast<int32_t>(child), state.currentScene,
                           state.modified ? PlaybackAPI::Modified : PlaybackAPI::Active);
        }
        clearOverrideOfDependants(space, c->dependentChildren);
    });
}

// --- Intensity masters ------------------------------------------------------------------------

void SpaceEngine::initialiseGroupFader(int32_t spaceId, GroupFader* fader, const std::function<void(uint32_t)>& attach)
{
    // The fader is attached to the elements of this space alone, because updateSpaceSets has
    // already put the dependants' elements into these sets. The dependants below just record the
    // fader, so that their own master level takes it into account.
    SpaceRuntime* runtime = existingRuntime(spaceId);
    if (!runtime)
        return;
    space_engine_detail::forEachBit(*runtime->elements, attach);
    space_engine_detail::forEachBit(runtime->daliElements, attach);
    runtime->masters.insert(fader);
    // The lambda calls itself, which it can do only through a named std::function captured by
    // reference.
    std::function<void(const bitvector&)> down = [&](const bitvector& children) {
        space_engine_detail::forEachBit(children, [&](uint32_t child) {
            if (SpaceRuntime* c = existingRuntime(child)) {
                c->masters.insert(fader);
                down(c->dependentChildren);
            }
        });
    };
    down(runtime->dependentChildren);
}

// Undoes initialiseGroupFader and has to see the same sets and children. It must therefore run
// before updateSpaceSets changes them: an element that had left the space would not be detached
// any more.
void SpaceEngine::cleanupGroupFader(int32_t spaceId, GroupFader* fader, const std::function<void(uint32_t)>& detach)
{
    SpaceRuntime* runtime = existingRuntime(spaceId);
    if (!runtime)
        return;
    space_engine_detail::forEachBit(*runtime->elements, detach);
    space_engine_detail::forEachBit(runtime->daliElements, detach);
    runtime->masters.erase(fader);
    std::function<void(const bitvector&)> down = [&](const bitvector& children) {
        space_engine_detail::forEachBit(children, [&](uint32_t child) {
            if (SpaceRuntime* c = existingRuntime(child)) {
                c->masters.erase(fader);
                down(c->dependentChildren);
            }
        });
    };
    down(runtime->dependentChildren);
}

// Recomputes the levels of the named spaces and of their dependants, but tells only the named
// spaces' endpoints.
void SpaceEngine::setIntensityMastersChanged(const bitvector& spaces)
{
    space_engine_detail::forEachBit(spaces, [this](uint32_t space) {
        recomputeMaster(static_cast<int32_t>(space));
        if (SpaceInteractionEndpoints* ends = endpoints(static_cast<int32_t>(space)))
            ends->masterSource->markChanged();
    });
}

void SpaceEngine::recomputeMaster(int32_t space)
{
    SpaceRuntime* runtime = existingRuntime(space);
    if (!runtime)
        return;
    // The level is the product of the space's faders, starting from full, so a space without
    // faders is at full. Two faders at half give a quarter, shown as 25 percent.
    int32_t level = EngineFixed::ONE;
    for (const GroupFader* fader : runtime->masters)
        level = EngineFixed::multiply(fader->level, level);
    if (level != runtime->masterLevel) {
        runtime->masterLevel = level;
        // The lock is held for this block only, as the recursion below takes it again for the
        // children.
        std::lock_guard lock(m_stateMutex);
        m_spaceStates[space].masterPercent = static_cast<uint8_t>(EngineFixed::percent(level));
        m_changedSpaces.insert(static_cast<uint32_t>(space));
    }
    // The children are recomputed even when this level has not changed. They derive theirs from
    // their own faders, which include those passed down from here, and not from this space's
    // level.
    space_engine_detail::forEachBit(runtime->dependentChildren, [this](uint32_t child) { recomputeMaster(static_cast<int32_t>(child)); });
}

void SpaceEngine::clearIntensityMasters()
{
    for (SpaceRuntime* runtime : m_runtimeList) {
        // The runtimes hold plain pointers to the faders and do not own them; they are forgotten
        // here without detaching any elements.
        runtime->masters.clear();
        runtime->masterLevel = EngineFixed::ONE;
    }
}
