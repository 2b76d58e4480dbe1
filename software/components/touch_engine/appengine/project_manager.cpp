/*
 * Builds, fills and empties the set of models that one touch project is shown from. The objects
 * live as long as the manager, and a load or a clear changes only their contents, so pointers
 * handed out by the getters stay good across projects. Project data passes once through a
 * short-lived ProjectLoader, which writes it into the models. State reported by the host can be
 * dropped by itself, and tags can be swapped by themselves, without touching the rest.
 */
#include "appengine/project_manager.h"

#include "appengine/active_skin.h"
#include "appengine/active_tag_lookup.h"
#include "appengine/date_time_format.h"
#include "appengine/project_loader.h"
#include "appengine/theme_manager.h"
#include "models/event_display_data_cache.h"
#include "models/group_object_model.h"
#include "models/image_cache.h"
#include "models/object_property_lookup.h"
#include "models/project_model.h"
#include "models/scene_object_model.h"
#include "models/space_object_model.h"
#include "models/system_time_monitor.h"
#include "models/tag_object_model.h"
#include "models/tag_set_object_model.h"
#include "os/failed_check.h"

namespace Touch {

// The order of creation follows the arguments: the parent tag set lookup comes first, because the
// active tag lookup takes it and both tag models take one or both of these. The property lookup
// needs four finished models, and the event cache needs the property lookup. A line moved above
// one it depends on would pass on a null pointer.
ProjectManager::ProjectManager(ThemeLibrary* themeLibrary)
{
    m_dateTimeFormat = std::make_unique<DateTimeFormat>();
    m_systemTimeMonitor = std::make_unique<SystemTimeMonitor>();
    m_themeManager = std::make_unique<ThemeManager>(themeLibrary);
    m_parentTagSetLookup = std::make_shared<ParentTagSetLookup>();
    m_activeTagLookup = std::make_shared<ActiveTagLookup>(m_parentTagSetLookup);
    m_tagSetModel = std::make_shared<TagSetObjectModel>(m_activeTagLookup);
    m_tagModel = std::make_shared<TagObjectModel>(m_parentTagSetLookup, m_activeTagLookup);
    m_activeSkin = std::make_unique<ActiveSkin>(m_tagModel, m_activeTagLookup.get());
    m_projectModel = std::make_unique<ProjectModel>();
    m_imageCache = std::make_shared<ImageCache>();
    m_spaceModel = std::make_shared<SpaceObjectModel>();
    m_sceneModel = std::make_shared<SceneObjectModel>();
    m_groupModel = std::make_shared<GroupObjectModel>();
    m_objectPropertyLookup =
        std::make_shared<ObjectPropertyLookup>(m_sceneModel, m_spaceModel, m_tagModel, m_tagSetModel);
    m_eventDisplayDataCache = std::make_unique<EventDisplayDataCache>(m_objectPropertyLookup);
}

// Defaulted here and not in the header, where the owned types are only declared: unique_ptr needs
// the complete type to delete it.
ProjectManager::~ProjectManager() = default;

void ProjectManager::load(std::unique_ptr<ProjectData>& data)
{
    KORVEL_ASSERT(data);
    const ProjectLoader loader(std::move(data));
    loader.loadDateTimeFormat(*m_dateTimeFormat);
    loader.loadTheme(*m_themeManager);
    loader.loadTags(*m_tagSetModel, *m_tagModel, *m_activeTagLookup, *m_parentTagSetLookup);
    loader.buildSpaceSceneGroupModels(*m_spaceModel, *m_sceneModel, *m_groupModel);
    loader.loadProjectModel(*m_projectModel);
    loader.loadImages(*m_imageCache);
    loader.loadEventDisplayData(*m_eventDisplayDataCache);
    // Comes last, once the tag model and active tag lookup that the skin was built with are
    // filled.
    loader.loadActiveSkin(*m_activeSkin);
}

void ProjectManager::clear()
{
    m_themeManager->unloadTheme();
    clearTags();
    m_eventDisplayDataCache->clear();
    m_projectModel->clear();
    m_imageCache->clear();
    m_sceneModel->clear();
    m_spaceModel->clear();
    m_groupModel->clear();
    m_activeSkin->reset();
}

void ProjectManager::refreshRemoteState()
{
    // Invalidated, not cleared as in clearTags, since the tags themselves remain and only their
    // reported activity is out of date.
    m_activeTagLookup->invalidate();
    m_sceneModel->resetSceneStates();
    m_spaceModel->resetOverrides();
    m_groupModel->resetOverrides();
}

void ProjectManager::rebuildTags(const std::vector<ProjectData::TagSetEntry>& tagSets, const bitvector& hiddenTagSets)
{
    clearTags();
    ProjectLoader::loadTags(tagSets, hiddenTagSets, *m_tagSetModel, *m_tagModel, *m_activeTagLookup,
                            *m_parentTagSetLookup);
}

// The two models and two lookups describe the same tags, so they are emptied together and none
// keeps an entry the others have lost.
void ProjectManager::clearTags()
{
    m_tagSetModel->clear();
    m_tagModel->clear();
    m_activeTagLookup->clear();
    m_parentTagSetLookup->clear();
}

} // namespace Touch
