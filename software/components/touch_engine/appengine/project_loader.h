#pragma once

#include <memory>
#include <vector>

#include "simulation/touch_project_data.h"
#include "stream/bitvector.h"

namespace Touch {

class ActiveSkin;
class ActiveTagLookup;
class DateTimeFormat;
class EventDisplayDataCache;
class GroupObjectModel;
class ImageCache;
class ParentTagSetLookup;
class ProjectModel;
class SceneObjectModel;
class SpaceObjectModel;
class TagObjectModel;
class TagSetObjectModel;
class ThemeManager;

// Fills the models of one loaded touch project from the project data the host built for
// the station, one step per target. The steps only read the data; the loader owns it and
// frees it with itself, so the data lives only while one project is being loaded.
class ProjectLoader
{
public:
    // The data is required.
    explicit ProjectLoader(std::unique_ptr<ProjectData> projectData);
    ~ProjectLoader();

    void loadDateTimeFormat(DateTimeFormat& format) const;
    void loadTheme(ThemeManager& themeManager) const;
    void loadTags(TagSetObjectModel& tagSetModel, TagObjectModel& tagModel, ActiveTagLookup& activeTagLookup,
                  ParentTagSetLookup& parentTagSetLookup) const;
    // Walks the space tree from the station's space, depth first: a space is added before
    // its children, its groups and scenes after its whole subtree.
    void buildSpaceSceneGroupModels(SpaceObjectModel& spaceModel, SceneObjectModel& sceneModel,
                                    GroupObjectModel& groupModel) const;
    void loadProjectModel(ProjectModel& projectModel) const;
    void loadImages(ImageCache& imageCache) const;
    void loadEventDisplayData(EventDisplayDataCache& cache) const;
    void loadActiveSkin(ActiveSkin& activeSkin) const;

    // The tag step over any tag sets, for a rebuild of the tags without a reload.
    static void loadTags(const std::vector<ProjectData::TagSetEntry>& tagSets, const bitvector& hiddenTagSets,
                         TagSetObjectModel& tagSetModel, TagObjectModel& tagModel, ActiveTagLookup& activeTagLookup,
                         ParentTagSetLookup& parentTagSetLookup);

private:
    std::unique_ptr<ProjectData> m_data;
};

} // namespace Touch
