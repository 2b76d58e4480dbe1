#include "commands/scene_commands.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QtCore/QObject>

#include "programming/compact_duration.h"
#include "appengine/scene_editing_hooks.h"
#include "appengine/usage_bits.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_preset_library.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/engine_idle_wait.h"
#include "commands/operations/scene_operations.h"
#include "programming/timeline.h"
#include "ru_dev/commands/fixture_instance_position_commands.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/presets/preset_template.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"

namespace scene_commands_detail {

void selectScenes(const EditingContext& editing, const bitvector& scenes, SelectionManager::SelectFlags flags)
{
    if (ZelvoSelectionManager* selection = editing.selectionManager())
        selection->selectScenes(scenes, flags);
}

SceneEditingHooks* currentHooks(const SceneEditingHooksSource& source)
{
    return source ? source() : nullptr;
}

void releaseScenes(const SceneEditingHooksSource& source, const bitvector& scenes)
{
    if (SceneEditingHooks* hooks = currentHooks(source))
        hooks->releaseScenes(scenes);
}

bitvector sceneBit(int32_t sceneId)
{
    bitvector scenes(ZelvoOperations::SCENE_SET_BITS);
    if (sceneId >= 0 && size_t(sceneId) < scenes.size())
        scenes.set(size_t(sceneId));
    return scenes;
}

int32_t sourceType(int32_t sceneId)
{
    const auto scene = Archive::get<Scene>(Archive::ObjectId(sceneId));
    return scene ? int32_t(scene->type) : int32_t(Scene::Unset);
}

} // namespace scene_commands_detail

using namespace scene_commands_detail;

int32_t defaultSceneFadeTime(const ZelvoPreferences* preferences)
{
    return preferences ? preferences->defaultFadeTimeMs() : ZelvoPreferences::DEFAULT_FADE_TIME_MS;
}

// --- Creation ----------------------------------------------------------------------------

AbstractCreateSceneCommand::AbstractCreateSceneCommand(const QString& title, int32_t type,
                                                       const SpaceLocation& location, const EditingContext& editing,
                                                       const SceneCommandMembers& members)
    : ZelvoUndoCommand(title, editing), m_members(members), m_type(type), m_location(location)
{
}

bool AbstractCreateSceneCommand::prepare()
{
    if (!PellixOperations::hasCapacityForScenes(1))
        return false;
    switch (m_type) {
    case Scene::Static:
        if (!PellixOperations::hasCapacityForStaticScenes(1))
            return false;
        break;
    case Scene::Dynamic:
    case Scene::Timeline:
        if (!PellixOperations::hasCapacityForTimelines(1))
            return false;
        break;
    default:
        return false;
    }
    return checkCapacity();
}

bool AbstractCreateSceneCommand::checkCapacity()
{
    return true;
}

void AbstractCreateSceneCommand::onSceneCreation(uint32_t) {}

void AbstractCreateSceneCommand::apply()
{
    m_snapshot.run(*this, [this] { m_sceneId = createScene(m_type, m_location, m_builds); });
}

void AbstractCreateSceneCommand::revert()
{
    m_snapshot.run(*this, {});
}

void AbstractCreateSceneCommand::beforeEdit()
{
    if (!undoFollows())
        return;
    const bitvector created = sceneBit(m_sceneId);
    selectScenes(editing(), created, SelectionManager::Deselect);
    releaseScenes(m_members.hooks, created);
}

void AbstractCreateSceneCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
    if (!isFirstRun() || m_sceneId < 0)
        return;
    selectScenes(editing(), sceneBit(m_sceneId), SelectionManager::SelectExclusive);
    onSceneCreation(uint32_t(m_sceneId));
}

CreateSceneCommand::CreateSceneCommand(int32_t type, const SpaceLocation& location, bool openEditor,
                                       const EditingContext& editing, const SceneCommandMembers& members)
    : AbstractCreateSceneCommand(QObject::tr("Create Scene"), type, location, editing, members),
      m_fadeTime(defaultSceneFadeTime(members.preferences)),
      m_openEditor(openEditor)
{
}

int32_t CreateSceneCommand::createScene(int32_t type, const SpaceLocation& location, TimelineBuildMap& builds)
{
    switch (type) {
    case Scene::Static: return ZelvoOperations::createStaticKindScene(location, m_fadeTime / 10);
    case Scene::Dynamic: {
        std::unique_ptr<PresetTemplates::AbstractPresetTemplate> presetTemplate;
        if (const ZelvoPresetLibrary* library = members().presetLibrary)
            presetTemplate = library->createPresetTemplate(library->numberOf(library->defaultPresetTemplate()));
        return ZelvoOperations::createDynamicKindScene(location, presetTemplate.get(), builds, m_fadeTime / 10);
    }
    default: return ZelvoOperations::createTimelineKindScene(location);
    }
}

void CreateSceneCommand::onSceneCreation(uint32_t sceneId)
{
    announceCreated(Scene::ARRAY_ID, Archive::ObjectId(sceneId));
    if (!m_openEditor)
        return;
    // Posted: the editor opens once the new scene's frames are built, and nothing runs
    // inside the undo stack's push meanwhile. The wait has an owner of its own: the command
    // may be gone when it runs.
    runWhenEngineIdle(members().idleWaitOwner, [source = members().hooks, sceneId] {
        if (SceneEditingHooks* hooks = currentHooks(source))
            hooks->editScene(int32_t(sceneId));
    });
}

CopySceneCommand::CopySceneCommand(int32_t sourceSceneId, const SpaceLocation& location,
                                   const EditingContext& editing, const SceneCommandMembers& members)
    : AbstractCreateSceneCommand(QObject::tr("Copy Scene"), sourceType(sourceSceneId), location, editing, members),
      m_sourceSceneId(sourceSceneId)
{
}

bool CopySceneCommand::checkCapacity()
{
    const auto source = Archive::get<Scene>(Archive::ObjectId(m_sourceSceneId));
    if (!source || (source->type != Scene::Dynamic && source->type != Scene::Timeline))
        return true;
    const uint32_t frameArrays = PellixOperations::timelineFrameArrayCount(Archive::ObjectId(source->contentId));
    return frameArrays == 0 || PellixOperations::checkFrameArrayCapacity(frameArrays);
}

int32_t CopySceneCommand::createScene(int32_t, const SpaceLocation& location, TimelineBuildMap& builds)
{
    return ZelvoOperations::copyScene(m_sourceSceneId, location, builds);
}

void CopySceneCommand::onSceneCreation(uint32_t sceneId)
{
    announceCreated(Scene::ARRAY_ID, Archive::ObjectId(sceneId));
}

// --- Deletion ----------------------------------------------------------------------------

DeleteSceneCommand::DeleteSceneCommand(const bitvector& scenes, const EditingContext& editing,
                                       SceneEditingHooksSource hooks)
    : ZelvoUndoCommand(QObject::tr("Delete Scene"), editing), m_hooks(std::move(hooks)), m_scenes(scenes)
{
}

bool DeleteSceneCommand::prepare()
{
    return m_scenes.any();
}

void DeleteSceneCommand::apply()
{
    m_snapshot.run(*this, [this] { ZelvoOperations::deleteScenes(m_scenes, m_builds); });
}

void DeleteSceneCommand::revert()
{
    m_snapshot.run(*this, {});
}

void DeleteSceneCommand::beforeEdit()
{
    if (!redoFollows())
        return;
    selectScenes(editing(), m_scenes, SelectionManager::Deselect);
    releaseScenes(m_hooks, m_scenes);
}

void DeleteSceneCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
}

// --- Fade time ---------------------------------------------------------------------------

SetSceneFadeTimeCommand::SetSceneFadeTimeCommand(const bitvector& scenes, int64_t fadeTime)
    : ArchiveCommand(QObject::tr("Set Scene Fade Time"))
{
    UsageBits::forEachBit(scenes, [&](uint32_t sceneId) {
        const auto scene = Archive::get<Scene>(Archive::ObjectId(sceneId));
        if (!scene)
            return;
        if (scene->type == Scene::Static || scene->type == Scene::StaticContent) {
            const auto content = Archive::get<StaticScene>(Archive::ObjectId(scene->contentId));
            const auto target = int32_t(lookCentiseconds(fadeTime));
            if (content && int64_t(content->look.fadeTime()) != target)
                m_staticFades[scene->contentId] = target;
        } else if (scene->type == Scene::Dynamic) {
            const auto timeline = Archive::get<Timeline>(Archive::ObjectId(scene->contentId));
            if (timeline && ZelvoOperations::timelineFadeTime(*timeline) != fadeTime)
                m_dynamicFades[scene->contentId] = DynamicFade{fadeTime, fadeTime};
        }
    });
}

int SetSceneFadeTimeCommand::id() const
{
    return CommandIds::mergeIdOf<SetSceneFadeTimeCommand>();
}

bool SetSceneFadeTimeCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const SetSceneFadeTimeCommand*>(other);
    if (!newer || newer->isObsolete())
        return false;
    // Nothing is taken: this command holds the fades from before the first change.
    return CommandIds::sameKeys(m_staticFades, newer->m_staticFades)
        && CommandIds::sameKeys(m_dynamicFades, newer->m_dynamicFades);
}

bool SetSceneFadeTimeCommand::prepare()
{
    return !m_staticFades.empty() || !m_dynamicFades.empty();
}

void SetSceneFadeTimeCommand::swap()
{
    std::map<int32_t, int32_t> staticFades = m_staticFades;
    for (auto& [staticSceneId, fade] : staticFades)
        fade = ZelvoOperations::setStaticSceneFadeTime(staticSceneId, fade);
    std::map<int32_t, DynamicFade> dynamicFades = m_dynamicFades;
    for (auto& [timelineId, fade] : dynamicFades) {
        auto timeline = PellixOperations::editExisting<Timeline>(uint32_t(timelineId));
        TimelineBuilder::Operations& entry = m_builds[uint32_t(timelineId)];
        const int64_t previousTimelineFade = ZelvoOperations::timelineFadeTime(*timeline);
        const int64_t previousElementFade = ZelvoOperations::setDynamicSceneFadeTime(*timeline, fade.element, entry).first;
        // An element fade that differed from the timeline's comes back as it was.
        if (fade.timeline != fade.element) {
            int32_t ms = int32_t(fade.timeline);
            timeline->setLookFadeTime(ms, entry);
        }
        fade = DynamicFade{previousTimelineFade, previousElementFade};
    }
    whenCommitted([this, staticFades = std::move(staticFades), dynamicFades = std::move(dynamicFades)]() mutable {
        m_staticFades = std::move(staticFades);
        m_dynamicFades = std::move(dynamicFades);
    });
}

void SetSceneFadeTimeCommand::afterEdit()
{
    // Each run fills the entries afresh.
    queueAndClearTimelineBuilds(m_builds);
}
