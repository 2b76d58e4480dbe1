#include "models/object_list_selection_models.h"

#include "appengine/zelvo_selection_manager.h"
#include "korvel_widgets/models/archive_object_model.h"

namespace object_list_selection_models_detail {

// Array and id-set size (the array's capacity) of each selection model.
constexpr Archive::ArrayId FIXTURES = 2;
constexpr uint32_t FIXTURE_CAPACITY = 2000;
constexpr Archive::ArrayId MEDIA_CLIPS = 7;
constexpr uint32_t MEDIA_CLIP_CAPACITY = 256;
constexpr Archive::ArrayId SCENES = 48;
constexpr uint32_t SCENE_CAPACITY = 500;
constexpr Archive::ArrayId STATIONS = 50;
constexpr uint32_t STATION_CAPACITY = 100;

} // namespace object_list_selection_models_detail


QModelIndex ObjectListSelectionModel::indexForObject(Archive::ArrayId, Archive::ObjectId objectId)
{
    return ArchiveObjectModel::indexForObject(model(), objectId);
}

FixtureSelectionModel::FixtureSelectionModel(ZelvoSelectionManager* manager, QAbstractItemModel* model,
                                             QObject* view)
    : ObjectListSelectionModel(manager, model, object_list_selection_models_detail::FIXTURES,
                               object_list_selection_models_detail::FIXTURE_CAPACITY, ObjectIdRole, view)
{
}

void FixtureSelectionModel::selectObject(Archive::ObjectId objectId, SelectFlags flags)
{
    manager().selectFixture(objectId, flags);
}

void FixtureSelectionModel::selectObjects(const Bits& objectIds, SelectFlags flags)
{
    manager().selectFixtures(objectIds, flags);
}

MediaClipSelectionModel::MediaClipSelectionModel(ZelvoSelectionManager* manager, QAbstractItemModel* model,
                                                 QObject* view)
    : ObjectListSelectionModel(manager, model, object_list_selection_models_detail::MEDIA_CLIPS,
                               object_list_selection_models_detail::MEDIA_CLIP_CAPACITY, ObjectIdRole, view)
{
}

void MediaClipSelectionModel::selectObject(Archive::ObjectId objectId, SelectFlags flags)
{
    manager().selectMediaClip(objectId, flags);
}

void MediaClipSelectionModel::selectObjects(const Bits& objectIds, SelectFlags flags)
{
    manager().selectMediaClips(objectIds, flags);
}

SceneSelectionModel::SceneSelectionModel(ZelvoSelectionManager* manager, QAbstractItemModel* model, QObject* view)
    : ObjectListSelectionModel(manager, model, object_list_selection_models_detail::SCENES,
                               object_list_selection_models_detail::SCENE_CAPACITY, ObjectIdRole, view)
{
}

void SceneSelectionModel::selectObject(Archive::ObjectId objectId, SelectFlags flags)
{
    manager().selectScene(objectId, flags);
}

void SceneSelectionModel::selectObjects(const Bits& objectIds, SelectFlags flags)
{
    manager().selectScenes(objectIds, flags);
}

StationSelectionModel::StationSelectionModel(ZelvoSelectionManager* manager, QAbstractItemModel* model,
                                             QObject* view)
    : ObjectListSelectionModel(manager, model, object_list_selection_models_detail::STATIONS,
                               object_list_selection_models_detail::STATION_CAPACITY, ObjectIdRole, view)
{
}

void StationSelectionModel::selectObject(Archive::ObjectId objectId, SelectFlags flags)
{
    manager().selectStation(objectId, flags);
}

void StationSelectionModel::selectObjects(const Bits& objectIds, SelectFlags flags)
{
    manager().selectStations(objectIds, flags);
}
