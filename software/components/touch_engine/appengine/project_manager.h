#pragma once

#include <memory>
#include <vector>

#include <QtCore/QByteArray>

#include "simulation/touch_project_data.h"
#include "stream/bitvector.h"

class ThemeLibrary;

namespace Touch {

class ActiveSkin;
class ActiveTagLookup;
class DateTimeFormat;
class EventDisplayDataCache;
class GroupObjectModel;
class ImageCache;
class ObjectPropertyLookup;
class ParentTagSetLookup;
class ProjectModel;
class SceneObjectModel;
class SpaceObjectModel;
class SystemTimeMonitor;
class TagObjectModel;
class TagSetObjectModel;
class ThemeManager;

// Every model and service of one loaded touch project, which the theme's QML reaches
// through its context and the comms interface updates. Built once with its engine; empty
// until a load and again after a clear. None of its objects has a QObject parent.
class ProjectManager
{
public:
    // The library is not owned and must outlive the manager.
    explicit ProjectManager(ThemeLibrary* themeLibrary);
    ~ProjectManager();

    ProjectManager(const ProjectManager&) = delete;
    ProjectManager& operator=(const ProjectManager&) = delete;

    // Fills every model from the data, which is required and is consumed.
    void load(std::unique_ptr<ProjectData>& data);
    // Empties every model; the kept raw data stays.
    void clear();
    // Forgets what the host reported (active tags, scene states, masters and overrides)
    // without reloading.
    void refreshRemoteState();
    // Replaces the tags and tag sets without reloading.
    void rebuildTags(const std::vector<ProjectData::TagSetEntry>& tagSets, const bitvector& hiddenTagSets);

    ActiveSkin* activeSkin() const { return m_activeSkin.get(); }
    DateTimeFormat* dateTimeFormat() const { return m_dateTimeFormat.get(); }
    SystemTimeMonitor* systemTimeMonitor() const { return m_systemTimeMonitor.get(); }
    ThemeManager* themeManager() const { return m_themeManager.get(); }
    ProjectModel* projectModel() const { return m_projectModel.get(); }
    const std::shared_ptr<ImageCache>& imageCache() const { return m_imageCache; }
    const std::shared_ptr<SceneObjectModel>& sceneModel() const { return m_sceneModel; }
    const std::shared_ptr<SpaceObjectModel>& spaceModel() const { return m_spaceModel; }
    const std::shared_ptr<TagObjectModel>& tagModel() const { return m_tagModel; }
    const std::shared_ptr<TagSetObjectModel>& tagSetModel() const { return m_tagSetModel; }
    const std::shared_ptr<GroupObjectModel>& groupModel() const { return m_groupModel; }
    const std::shared_ptr<ActiveTagLookup>& activeTagLookup() const { return m_activeTagLookup; }
    const std::shared_ptr<ParentTagSetLookup>& parentTagSetLookup() const { return m_parentTagSetLookup; }
    EventDisplayDataCache* eventDisplayDataCache() const { return m_eventDisplayDataCache.get(); }
    const std::shared_ptr<ObjectPropertyLookup>& objectPropertyLookup() const { return m_objectPropertyLookup; }

    // The raw project bytes the host last handed over; null until then. An identical
    // hand-over later only refreshes the host-reported state.
    const QByteArray& rawData() const { return m_rawData; }
    void setRawData(const QByteArray& rawData) { m_rawData = rawData; }

private:
    void clearTags();

    // Destroyed in the reverse order; built in the order the constructor gives, each
    // object after those it is handed.
    std::unique_ptr<ActiveSkin> m_activeSkin;
    std::unique_ptr<DateTimeFormat> m_dateTimeFormat;
    std::unique_ptr<SystemTimeMonitor> m_systemTimeMonitor;
    std::unique_ptr<ThemeManager> m_themeManager;
    std::unique_ptr<ProjectModel> m_projectModel;
    std::shared_ptr<ImageCache> m_imageCache;
    std::shared_ptr<SceneObjectModel> m_sceneModel;
    std::shared_ptr<SpaceObjectModel> m_spaceModel;
    std::shared_ptr<TagObjectModel> m_tagModel;
    std::shared_ptr<TagSetObjectModel> m_tagSetModel;
    std::shared_ptr<GroupObjectModel> m_groupModel;
    std::shared_ptr<ActiveTagLookup> m_activeTagLookup;
    std::shared_ptr<ParentTagSetLookup> m_parentTagSetLookup;
    std::unique_ptr<EventDisplayDataCache> m_eventDisplayDataCache;
    std::shared_ptr<ObjectPropertyLookup> m_objectPropertyLookup;
    QByteArray m_rawData;
};

} // namespace Touch
