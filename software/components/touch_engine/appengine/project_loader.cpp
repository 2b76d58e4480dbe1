/*
 * Copies project data into the models, one independent step per target, with the caller choosing
 * the order. Most steps hand a part of the data straight to its model. The tag step fills four
 * objects that must agree with each other, and the space step walks a tree through a short-lived
 * helper that remembers where it has been.
 */
#include "appengine/project_loader.h"

#include <set>

#include "appengine/active_skin.h"
#include "appengine/active_tag_lookup.h"
#include "appengine/date_time_format.h"
#include "appengine/theme_manager.h"
#include "models/event_display_data_cache.h"
#include "models/group_object_model.h"
#include "models/image_cache.h"
#include "models/object_property_lookup.h"
#include "models/project_model.h"
#include "models/scene_object_model.h"
#include "models/space_object_model.h"
#include "models/tag_object_model.h"
#include "models/tag_set_object_model.h"
#include "os/failed_check.h"

namespace Touch {

namespace {

using FixturePages = std::map<FixturePageKey, PageSet::PageList>;

// The walk of the space tree, adding each space, then its subtree, then its groups and
// scenes.
class SpaceTreeWalk
{
public:
    // Only the first page set supplies pages. With none, the reference is bound to the empty map
    // member, so pagesOf() needs no special case.
    SpaceTreeWalk(const ProjectData& data, SpaceObjectModel& spaces, SceneObjectModel& scenes, GroupObjectModel& groups)
        : m_data(data)
        , m_fixturePages(data.pageSets.empty() ? m_noPages : data.pageSets.front().fixturePages)
        , m_spaces(spaces)
        , m_scenes(scenes)
        , m_groups(groups)
    {
    }

    // Adds one subtree. An id with no entry in the data is skipped without a trace in the models.
    // A parent of -1 marks a top, and reaches the space model as the unsigned value 4294967295.
    void visit(int32_t spaceId, int32_t parentId)
    {
        const auto space = m_data.spaces.find(spaceId);
        if (space == m_data.spaces.end())
            return;
        // Data that names a space among its own descendants would otherwise be walked
        // without end; each space is added once, where it is first met.
        if (!m_visited.insert(spaceId).second)
            return;
        const SpaceEntry& entry = space->second;
        m_spaces.addSpace(uint32_t(spaceId), entry, uint32_t(parentId), pagesOf(FixturePageKey::SPACE, spaceId));
        for (const int32_t child : entry.childSpaces)
            visit(child, spaceId);
        // A group id without an entry is passed over. A group listed by two spaces is handed to
        // the group model once for each, with that space's id.
        for (const int32_t groupId : entry.groups) {
            const auto group = m_data.groups.find(groupId);
            if (group != m_data.groups.end())
                m_groups.addGroup(uint32_t(groupId), group->second, uint32_t(spaceId),
                                  pagesOf(FixturePageKey::GROUP, groupId));
        }
        for (const auto& [sceneId, scene] : entry.scenes)
            m_scenes.addScene(uint32_t(sceneId), UserObjectId(scene.userNumber, scene.displayName), spaceId);
    }

    // Every space that no other space holds as a child, in ascending id order.
    void visitTopLevelSpaces()
    {
        // First collects every id that is named as a child, then visits the rest. With spaces 1,
        // 2, 3 and 5, where 1 holds 2 and 3, the children are 2 and 3, so the walk starts at 1 and
        // then at 5.
        std::set<int32_t> children;
        for (const auto& [id, entry] : m_data.spaces)
            children.insert(entry.childSpaces.begin(), entry.childSpaces.end());
        for (const auto& [id, entry] : m_data.spaces) {
            if (!children.contains(id))
                visit(id, -1);
        }
    }

private:
    // Kind and id together form the key, so a space and a group with the same number keep separate
    // pages. No entry gives an empty list.
    std::vector<PageEntry> pagesOf(uint8_t kind, int32_t id) const
    {
        const auto pages = m_fixturePages.find(FixturePageKey{kind, uint32_t(id)});
        return pages == m_fixturePages.end() ? std::vector<PageEntry>() : pages->second;
    }

    // Must stay declared before m_fixturePages: members are initialised in declaration order, and
    // that reference may be bound to this map.
    const FixturePages m_noPages;
    const ProjectData& m_data;
    const FixturePages& m_fixturePages;
    SpaceObjectModel& m_spaces;
    SceneObjectModel& m_scenes;
    GroupObjectModel& m_groups;
    // Shared by all trees of one walk, so a space reachable from two tops is added only under the
    // first.
    std::set<int32_t> m_visited;
};

} // namespace

ProjectLoader::ProjectLoader(std::unique_ptr<ProjectData> projectData)
{
    // Checked before the move, which leaves the parameter null. The steps below read m_data
    // without testing it.
    KORVEL_ASSERT(projectData);
    m_data = std::move(projectData);
}

ProjectLoader::~ProjectLoader() = default;

void ProjectLoader::loadDateTimeFormat(DateTimeFormat& format) const
{
    format.load(*m_data);
}

void ProjectLoader::loadTheme(ThemeManager& themeManager) const
{
    themeManager.setTheme(m_data->theme.uuid);
}

void ProjectLoader::loadTags(TagSetObjectModel& tagSetModel, TagObjectModel& tagModel, ActiveTagLookup& activeTagLookup,
                             ParentTagSetLookup& parentTagSetLookup) const
{
    loadTags(m_data->tagSets, m_data->hiddenTagSets, tagSetModel, tagModel, activeTagLookup, parentTagSetLookup);
}

// Needs no loader, as everything comes in as arguments. A tag set the active tag lookup already
// knows keeps its entry there, and with it the tag now shown.
void ProjectLoader::loadTags(const std::vector<ProjectData::TagSetEntry>& tagSets, const bitvector& hiddenTagSets,
                             TagSetObjectModel& tagSetModel, TagObjectModel& tagModel, ActiveTagLookup& activeTagLookup,
                             ParentTagSetLookup& parentTagSetLookup)
{
    tagSetModel.setTagSets(tagSets);
    tagSetModel.setHiddenTagSets(hiddenTagSets);
    for (const ProjectData::TagSetEntry& tagSet : tagSets) {
        // The set's entry and the tag's parent are both needed before the lookup can activate a
        // tag, so they are recorded together here.
        activeTagLookup.addTagSet(tagSet.objectId);
        for (const ProjectData::TagEntry& tag : tagSet.tags) {
            parentTagSetLookup.set(tagSet.objectId, uint32_t(tag.objectId));
            tagModel.addTag(tag);
        }
    }
}

void ProjectLoader::buildSpaceSceneGroupModels(SpaceObjectModel& spaceModel, SceneObjectModel& sceneModel,
                                               GroupObjectModel& groupModel) const
{
    // Holds references to the data and the three models, so it must not outlive this call. A fresh
    // walk also starts with no space marked as visited.
    SpaceTreeWalk walk(*m_data, spaceModel, sceneModel, groupModel);
    // A station placed in no space covers every space of the project: its data then holds
    // several trees, each shown from its top.
    if (m_data->stationSpace < 0)
        walk.visitTopLevelSpaces();
    else
        walk.visit(m_data->stationSpace, -1);
}

void ProjectLoader::loadProjectModel(ProjectModel& projectModel) const
{
    projectModel.load(*m_data);
}

void ProjectLoader::loadImages(ImageCache& imageCache) const
{
    for (const auto& [uuid, bytes] : m_data->images)
        imageCache.insert(uuid, bytes);
}

void ProjectLoader::loadEventDisplayData(EventDisplayDataCache& cache) const
{
    for (const ProjectData::EventEntry& event : m_data->events)
        cache.add(event.eventId, event.targetKind, event.targetId, event.showRecurrence);
}

void ProjectLoader::loadActiveSkin(ActiveSkin& activeSkin) const
{
    // The skin asks the tag model for the set of each tag that has a skin, so this step belongs
    // after loadTags().
    activeSkin.setConfiguration(m_data->defaultSkin, m_data->taggedSkins);
}

} // namespace Touch
