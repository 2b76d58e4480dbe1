#include "playback/tag_engine.h"

#include <algorithm>
#include <map>

#include <QCoreApplication>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "naming/object_names.h"
#include "os/log_message.h"
#include "interactions/engine_endpoints.h"
#include "playback/engine_events.h"
#include "playback/engine_limits.h"
#include "playback/interaction_registry.h"
#include "playback/playback_engine.h"
#include "playback/space_engine.h"
#include "scenes/scene.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"

namespace tag_engine_detail {

constexpr unsigned kPlaybackLogCategory = 5;
constexpr int kPlaybackLogSeverity = 2;

bool fits(int64_t id, int size)
{
    return id >= 0 && id < size;
}

template <class T>
bool storedArray()
{
    return Archive::findArray(T::ARRAY_ID) != nullptr;
}

} // namespace tag_engine_detail


TagEngine::TagEngine(PlaybackEngine* engine) : m_engine(engine)
{
    m_tagSetOfTag.fill(-1);
}

TagEngine::~TagEngine() = default;

AbstractSpaceEngine* TagEngine::sceneStarter() const
{
    return m_engine ? &m_engine->spaceEngine() : nullptr;
}

// --- Queries ----------------------------------------------------------------------------------

int32_t TagEngine::tagSetOf(uint32_t tagId) const
{
    return tag_engine_detail::fits(tagId, TAG_COUNT) ? m_tagSetOfTag[tagId] : -1;
}

int32_t TagEngine::activeTagOf(uint32_t tagSetId) const
{
    if (!tag_engine_detail::fits(tagSetId, TAG_SET_COUNT))
        return -1;
    bitvector active;
    {
        std::lock_guard lock(m_tagMutex);
        active = m_activeTags;
    }
    active &= m_tagSets[tagSetId].tags;
    const size_t first = active.find_first();
    return first == bitvector::npos ? -1 : static_cast<int32_t>(first);
}

bool TagEngine::isTagActive(uint32_t tagId) const
{
    if (!tag_engine_detail::fits(tagId, TAG_COUNT))
        return false;
    // Any thread may ask; the playback thread writes the set under this lock.
    std::lock_guard lock(m_tagMutex);
    return m_activeTags.test(tagId);
}

void TagEngine::activeTags(bitvector& tags) const
{
    std::lock_guard lock(m_tagMutex);
    tags = m_activeTags;
}

// --- Activation -----------------------------------------------------------------------------

void TagEngine::takeSnapshot()
{
    if (!m_snapshot)
        m_snapshot = m_activeTags;
}

void TagEngine::giveSource(int32_t tagSetId, int32_t tagId)
{
    const std::shared_ptr<InteractionSource>& source = m_tagSets[static_cast<size_t>(tagSetId)].source;
    // Both kinds of tag-set source cache the active tag; setValue ignores an unchanged one.
    if (auto* cached = dynamic_cast<CachedValueInteractionSource<uint32_t>*>(source.get()))
        cached->setValue(static_cast<uint32_t>(tagId));
}

void TagEngine::activateTag(uint32_t tagId, int32_t fade, int64_t time)
{
    const int32_t set = tagSetOf(tagId);
    if (set == -1)
        return;
    const QByteArray tagText = ObjectNames::tagName(tagId).toUtf8();
    const QByteArray setText = ObjectNames::tagSetName(static_cast<Archive::ObjectId>(set)).text.toUtf8();
    logMessage(tag_engine_detail::kPlaybackLogCategory, tag_engine_detail::kPlaybackLogSeverity, "%s activated in %s", tagText.constData(),
               setText.constData());
    TagSetState& state = m_tagSets[static_cast<size_t>(set)];
    bool wasActive = false;
    {
        std::lock_guard lock(m_tagMutex);
        wasActive = m_activeTags.test(tagId);
        takeSnapshot();
        m_activeTags -= state.tags;
        m_activeTags.set(tagId);
    }
    if (!wasActive)
        giveSource(set, static_cast<int32_t>(tagId));
    if (!m_enabled)
        return;
    if (fade == EngineFixed::OWN_TIME)
        fade = state.fadeTime;
    const std::vector<int32_t> spaces = state.spaces;
    for (int32_t space : spaces)
        evaluateSpace(space, fade, time);
}

// --- Scene choice ----------------------------------------------------------------------------

void TagEngine::startIn(SpaceChoice& choice, int32_t scene, int32_t fade, int64_t time)
{
    const bool differs = choice.current != scene;
    choice.current = scene;
    if (differs) {
        if (AbstractSpaceEngine* starter = sceneStarter())
            starter->startScene(static_cast<uint32_t>(scene), fade, time);
    }
}

void TagEngine::requestScene(uint32_t sceneId, int32_t fade, bool force, int64_t time)
{
    if (!tag_engine_detail::fits(sceneId, SCENE_COUNT))
        return;
    const int32_t space = m_sceneTags[sceneId].space;
    if (!tag_engine_detail::fits(space, SPACE_COUNT))
        return;
    SpaceChoice& choice = m_spaceChoice[static_cast<size_t>(space)];
    choice.requested = static_cast<int32_t>(sceneId);
    if (m_enabled && (choice.current != static_cast<int32_t>(sceneId) || force)) {
        choice.current = static_cast<int32_t>(sceneId);
        if (AbstractSpaceEngine* starter = sceneStarter())
            starter->startScene(sceneId, fade, time);
    }
}

void TagEngine::releaseRequestedScene(uint32_t sceneId, int32_t fade, int64_t time)
{
    if (!tag_engine_detail::fits(sceneId, SCENE_COUNT))
        return;
    const int32_t space = m_sceneTags[sceneId].space;
    if (!tag_engine_detail::fits(space, SPACE_COUNT))
        return;
    SpaceChoice& choice = m_spaceChoice[static_cast<size_t>(space)];
    if (choice.requested != static_cast<int32_t>(sceneId))
        return;
    choice.requested = -1;
    if (m_enabled)
        evaluateSpace(space, fade, time);
}

std::vector<TagEngine::Candidate> TagEngine::candidatesOf(int32_t spaceId) const
{
    std::vector<Candidate> candidates;
    const auto total = static_cast<int32_t>(m_activeTags.count());
    bitvector work;
    for (int32_t scene : m_spaceScenes[static_cast<size_t>(spaceId)].taggedScenes) {
        const SceneTagState& tags = m_sceneTags[static_cast<size_t>(scene)];
        work = m_activeTags;
        if (!tags.required.is_subset_of(work))
            continue;
        work -= tags.required;
        bool matches = true;
        for (const bitvector& group : tags.alternatives) {
            if (!group.intersects(work)) {
                matches = false;
                break;
            }
            work -= group;
        }
        if (!matches)
            continue;
        const bool rotaryMiss = std::any_of(m_rotaryMasks.begin(), m_rotaryMasks.end(),
                                            [&work](const bitvector& mask) { return mask.intersects(work); });
        if (rotaryMiss)
            continue;
        candidates.push_back({scene, total - static_cast<int32_t>(work.count())});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return candidates;
}

void TagEngine::evaluateSpace(int32_t spaceId, int32_t fade, int64_t time)
{
    if (!tag_engine_detail::fits(spaceId, SPACE_COUNT))
        return;
    SpaceChoice& choice = m_spaceChoice[static_cast<size_t>(spaceId)];
    std::vector<Candidate> candidates = candidatesOf(spaceId);
    const std::vector<Candidate>& previous = choice.candidates;
    if (candidates.size() >= 2) {
        std::vector<Candidate> fresh;
        std::vector<Candidate> kept;
        for (const Candidate& candidate : candidates) {
            if (std::find(previous.begin(), previous.end(), candidate) == previous.end())
                fresh.push_back(candidate);
            else
                kept.push_back(candidate);
        }
        if (!fresh.empty()) {
            startIn(choice, fresh.front().first, fade, time);
            choice.requested = -1;
        } else if (choice.requested == -1) {
            const bool currentKept = std::any_of(kept.begin(), kept.end(),
                                                 [&choice](const Candidate& c) { return c.first == choice.current; });
            if (!currentKept)
                startIn(choice, kept.front().first, fade, time);
        }
    } else if (candidates.size() == 1) {
        startIn(choice, candidates.front().first, fade, time);
        choice.requested = -1;
    } else if (choice.requested == -1 && choice.current != -1) {
        if (AbstractSpaceEngine* starter = sceneStarter())
            starter->releaseScene(static_cast<uint32_t>(choice.current), fade, time);
        choice.current = -1;
    }
    choice.candidates = std::move(candidates);
}

void TagEngine::evaluateAllSpaces(int64_t time)
{
    if (!tag_engine_detail::storedArray<Space>())
        return;
    auto it = Archive::iterate<Space>();
    while (it.advance())
        evaluateSpace(static_cast<int32_t>(it.current().objectId()), 0, time);
}

// --- Project ----------------------------------------------------------------------------------

void TagEngine::rebuild()
{
    std::array<int32_t, SPACE_COUNT> parent;
    parent.fill(-1);
    if (tag_engine_detail::storedArray<Space>()) {
        auto it = Archive::iterate<Space>();
        while (it.advance()) {
            if (tag_engine_detail::fits(it.current().objectId(), SPACE_COUNT)) {
                const auto up = static_cast<int32_t>(it->location.spaceId);
                parent[it.current().objectId()] = tag_engine_detail::fits(up, SPACE_COUNT) ? up : -1;
            }
        }
    }

    InteractionRegistry* registry = m_engine ? &m_engine->interactions() : nullptr;
    if (tag_engine_detail::storedArray<TagSet>()) {
        auto it = Archive::iterate<TagSet>();
        while (it.advance()) {
            const Archive::ObjectId id = it.current().objectId();
            if (!it->enabled)
                continue;
            if (!PlaybackEngine::fitsTable(id, TAG_SET_COUNT, "tag set"))
                continue;
            TagSetState& state = m_tagSets[id];
            const Archive::ObjectId defaultTag = it->defaultTag();
            state.defaultTag = tag_engine_detail::fits(defaultTag, TAG_COUNT) ? static_cast<int32_t>(defaultTag) : -1;
            state.fadeTime = static_cast<int32_t>(it->fadeTime);
            for (Archive::ObjectId tag : it->tags) {
                if (!PlaybackEngine::fitsTable(tag, TAG_COUNT, "tag"))
                    continue;
                state.tags.set(tag);
                m_tagSetOfTag[tag] = static_cast<int32_t>(id);
            }
            if (dynamic_cast<const RotaryDialTagSet*>(it.current().get())) {
                bitvector mask = state.tags;
                if (state.defaultTag != -1)
                    mask.reset(static_cast<size_t>(state.defaultTag));
                m_rotaryMasks.push_back(std::move(mask));
            }
            const auto setId = static_cast<int32_t>(id);
            if (it->type() == TagSet::Type::Emergency) {
                state.source = std::make_shared<EmergencySource>(setId);
                state.sink = std::make_shared<EmergencySink>(setId, *this);
            } else {
                state.source = std::make_shared<ActiveTagSource>(setId);
                state.sink = std::make_shared<ActiveTagSink>(setId, *this);
            }
            if (registry) {
                registry->addSource(state.source);
                registry->addSink(state.sink);
            }
        }
    }

    if (tag_engine_detail::storedArray<Scene>()) {
        auto it = Archive::iterate<Scene>();
        while (it.advance()) {
            const Archive::ObjectId sceneId = it.current().objectId();
            if (!PlaybackEngine::fitsTable(sceneId, SCENE_COUNT, "scene"))
                continue;
            const auto space = static_cast<int32_t>(it->location.spaceId);
            SceneTagState& tags = m_sceneTags[sceneId];
            tags.space = tag_engine_detail::fits(space, SPACE_COUNT) ? space : -1;
            if (tags.space == -1)
                continue;
            SpaceScenes& scenes = m_spaceScenes[static_cast<size_t>(space)];
            scenes.parent = parent[static_cast<size_t>(space)];
            if (it->tags.none())
                continue;
            scenes.taggedScenes.push_back(static_cast<int32_t>(sceneId));
            std::map<int32_t, bitvector> bySet;
            for (size_t tag = it->tags.find_first(); tag != bitvector::npos; tag = it->tags.find_next(tag)) {
                if (!tag_engine_detail::fits(static_cast<int64_t>(tag), TAG_COUNT))
                    break;
                const int32_t set = m_tagSetOfTag[tag];
                if (set == -1)
                    continue;
                std::vector<int32_t>& spaces = m_tagSets[static_cast<size_t>(set)].spaces;
                if (std::find(spaces.begin(), spaces.end(), space) == spaces.end()) {
                    auto parentAt = std::find(spaces.begin(), spaces.end(), scenes.parent);
                    if (scenes.parent != -1 && parentAt != spaces.end())
                        spaces.insert(parentAt + 1, space);
                    else
                        spaces.push_back(space);
                }
                auto [entry, inserted] = bySet.try_emplace(set, TAG_COUNT);
                entry->second.set(tag);
            }
            for (auto& [set, group] : bySet) {
                if (group.count() == 1)
                    tags.required |= group;
                else
                    tags.alternatives.push_back(std::move(group));
            }
        }
    }
    applyDefaultTags();
}

void TagEngine::applyDefaultTags()
{
    std::vector<std::pair<int32_t, int32_t>> given;
    {
        std::lock_guard lock(m_tagMutex);
        for (int32_t set = 0; set < TAG_SET_COUNT; ++set) {
            const TagSetState& state = m_tagSets[static_cast<size_t>(set)];
            if (state.tags.none() || state.defaultTag == -1 || state.tags.intersects(m_activeTags))
                continue;
            takeSnapshot();
            m_activeTags.set(static_cast<size_t>(state.defaultTag));
            given.push_back({set, state.defaultTag});
        }
    }
    for (const auto& [set, tag] : given)
        giveSource(set, tag);
}

void TagEngine::clear()
{
    InteractionRegistry* registry = m_engine ? &m_engine->interactions() : nullptr;
    for (TagSetState& state : m_tagSets) {
        if (registry) {
            registry->removeSource(state.source);
            registry->removeSink(state.sink);
        }
        state = TagSetState();
    }
    m_tagSetOfTag.fill(-1);
    m_rotaryMasks.clear();
    m_spaceScenes.fill(SpaceScenes());
    for (SceneTagState& tags : m_sceneTags)
        tags = SceneTagState();
}

void TagEngine::unload()
{
    {
        std::lock_guard lock(m_tagMutex);
        m_snapshot.reset();
        m_activeTags.reset();
    }
    m_spaceChoice.fill(SpaceChoice());
    clear();
}

void TagEngine::startSpaceAndSceneSupport(std::function<void()> dateTimeCallback)
{
    m_enabled = true;
    if (dateTimeCallback)
        dateTimeCallback();
    for (SpaceChoice& choice : m_spaceChoice)
        choice.current = -1;
    evaluateAllSpaces(0);
}

void TagEngine::stop()
{
    m_enabled = false;
}

// --- Change pass ------------------------------------------------------------------------------

void TagEngine::sceneChanges(const Archive::ArrayChangeSet& changes)
{
    if (changes.empty())
        return;
    m_dirty = true;
    for (const Archive::ArrayObjectChange& change : changes) {
        if (change.newObject)
            continue;
        const auto* scene = dynamic_cast<const Scene*>(change.oldObject.get());
        const auto space = scene ? static_cast<int32_t>(scene->location.spaceId) : -1;
        if (!tag_engine_detail::fits(space, SPACE_COUNT))
            continue;
        const auto id = static_cast<int32_t>(change.objectId);
        SpaceChoice& choice = m_spaceChoice[static_cast<size_t>(space)];
        std::erase_if(choice.candidates, [id](const Candidate& c) { return c.first == id; });
        if (choice.requested == id)
            choice.requested = -1;
        if (choice.current == id)
            choice.current = -1;
    }
}

void TagEngine::spaceChanges(const Archive::ArrayChangeSet& changes)
{
    if (changes.empty())
        return;
    m_dirty = true;
    for (const Archive::ArrayObjectChange& change : changes) {
        if (change.newObject || !tag_engine_detail::fits(change.objectId, SPACE_COUNT))
            continue;
        m_spaceChoice[change.objectId] = SpaceChoice();
    }
}

void TagEngine::tagChanges(const Archive::ArrayChangeSet& changes)
{
    if (changes.empty())
        return;
    m_dirty = true;
    for (const Archive::ArrayObjectChange& change : changes) {
        if (change.newObject || !tag_engine_detail::fits(change.objectId, TAG_COUNT))
            continue;
        std::lock_guard lock(m_tagMutex);
        if (m_activeTags.test(change.objectId)) {
            takeSnapshot();
            m_activeTags.reset(change.objectId);
        }
    }
}

void TagEngine::tagSetChanges(const Archive::ArrayChangeSet& changes)
{
    if (!changes.empty())
        m_dirty = true;
}

void TagEngine::applyChanges(int64_t time)
{
    if (!m_dirty)
        return;
    m_dirty = false;
    clear();
    rebuild();
    applyDefaultTags();
    evaluateAllSpaces(time);
}

void TagEngine::postChanges()
{
    std::unique_ptr<PlaybackAPI::ActiveTagsChangeEvent> event;
    {
        std::lock_guard lock(m_tagMutex);
        if (!m_snapshot)
            return;
        bitvector newly = m_activeTags;
        newly -= *m_snapshot;
        event = std::make_unique<PlaybackAPI::ActiveTagsChangeEvent>(m_activeTags, newly);
        m_snapshot.reset();
    }
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, event.release());
}
