/*
 * Builds the project-wide property models and passes project activation, selection changes, array
 * and object changes and icon updates on to them. The constructor moves each model into the
 * caller's selectionModels list and keeps a plain pointer, through which the other methods reach
 * it. The switch in onArrayChanged() decides which models hear of a commit, so a model that starts
 * to read another array needs a line there. onObjectChanged() does the same for the controller and
 * the project properties.
 */
#include "property_models/engine_property_models.h"

#include <memory>
#include <utility>
#include <vector>

#include "archive/change_signal.h"
#include "archive/typed_access.h"
#include "interactions/interaction_binding.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "groups/group.h"
#include "output/layout.h"
#include "output/media_clip.h"
#include "output/remote_device.h"
#include "project/project_properties.h"
#include "property_models/canvas_property_model.h"
#include "property_models/configure_outputs_property_model.h"
#include "property_models/device_name_property_model.h"
#include "property_models/fixture_property_model.h"
#include "property_models/group_property_model.h"
#include "property_models/media_clip_property_model.h"
#include "property_models/project_property_models.h"
#include "property_models/remote_device_property_model.h"
#include "property_models/scene_property_model.h"
#include "property_models/station_property_model.h"
#include "property_models/space_property_model.h"
#include "programming/timeline.h"
#include "groups/space.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "stations/station.h"
#include "tags/tag.h"
#include "util/scheduling_event.h"

namespace engine_property_models_detail {

// Takes a model into the selection models' keeping; returns it.
template <class Model>
Model* keep(std::vector<std::unique_ptr<AbstractPropertyModel>>& models, std::unique_ptr<Model> model)
{
    // The pointer is taken before the move empties the unique_ptr. It stays good when the vector
    // grows, because only the owning pointers are relocated and the model itself stays where it is
    // on the heap.
    Model* kept = model.get();
    models.push_back(std::move(model));
    return kept;
}

} // namespace engine_property_models_detail

EnginePropertyModels::EnginePropertyModels(const EditingContext& editing, const Members& m)
{
    using engine_property_models_detail::keep;
    // The list owns the models and this class does not, so the m_ pointers are good only as long
    // as the list keeps its entries. selectionModels is dereferenced unchecked and must be set.
    std::vector<std::unique_ptr<AbstractPropertyModel>>& models = *m.selectionModels;
    const FixturePropertyModel::Members fixtures{
        .geometryCache = m.geometryCache,
        .spaces = m.spaces,
        .fixtureOrderEditor = m.fixtureOrderEditor,
        .fixturePainter = m.fixturePainter,
        .nextSpaceColour = m.nextSpaceColour,
    };
    m_fixtures = keep(models, std::make_unique<FixturePropertyModel>(editing, fixtures));
    m_mediaClips = keep(models, std::make_unique<MediaClipPropertyModel>(editing, m.mediaMetaDataProvider));
    m_canvas = keep(models, std::make_unique<ProjectCanvasPropertyModel>(editing.undoManager(), m.lengthStrategy));
    m_outputs = keep(models, std::make_unique<ConfigureOutputsPropertyModel>(editing));
    m_profile = keep(models, std::make_unique<ProjectProfilePropertyModel>());
    m_summary = keep(models, std::make_unique<ProjectSummaryPropertyModel>(m.cityModel));
    m_scenes = keep(models, std::make_unique<ScenePropertyModel>(editing, m.guiFeaturesManager, m.helperLaunchActions,
                                                                 m.sceneEditingHooks));
    // The colour counter is dereferenced here, so nextSpaceColour must not be null when the models
    // are made. The fixture model above gets the pointer itself and reads through it later.
    m_groups = keep(models, std::make_unique<GroupPropertyModel>(editing, *m.nextSpaceColour));
    m_deviceName = keep(models, std::make_unique<DeviceNamePropertyModel>(editing));
    const StationPropertyModel::Members stations{
        .geometryCache = m.geometryCache,
        .spaces = m.spaces,
        .nodeController = m.nodeController,
    };
    m_stations = keep(models, std::make_unique<StationPropertyModel>(editing, stations));
    m_remoteDevices = keep(models, std::make_unique<RemoteDevicePropertyModel>(editing, m.nodeController));
    const SpacePropertyModel::Members spaces{
        .guiFeaturesManager = m.guiFeaturesManager,
        .fixtureSamplerEditor = m.fixtureSamplerEditor,
        .helperLaunchActions = m.helperLaunchActions,
        .spaceEditor = m.spaceEditor,
    };
    m_spaces = keep(models, std::make_unique<SpacePropertyModel>(editing, spaces));
}

void EnginePropertyModels::activateProject()
{
    // The canvas size is pulled here for each of the models that keep a copy, since a project that
    // becomes active need not send a layout commit first.
    m_fixtures->updateCanvasSize();
    m_canvas->loadProject();
    m_outputs->onProjectActivated();
    // Without a properties object the profile model keeps the profile it had.
    if (const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID))
        m_profile->setProfile(properties->profile());
    m_summary->refreshAll();
    m_scenes->updateCanvasSize();
    m_stations->updateCanvasSize();
}

void EnginePropertyModels::deactivateProject()
{
    m_canvas->clear();
}

void EnginePropertyModels::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    // The canvas, outputs, profile and summary models are left out, as they get their updates from
    // the project, array and object paths.
    m_fixtures->onSelectionChanged(deselected, selected);
    m_mediaClips->onSelectionChanged(deselected, selected);
    m_scenes->onSelectionChanged(deselected, selected);
    m_groups->onSelectionChanged(deselected, selected);
    m_deviceName->onSelectionChanged(deselected, selected);
    m_stations->onSelectionChanged(deselected, selected);
    m_remoteDevices->onSelectionChanged(deselected, selected);
    m_spaces->onSelectionChanged(deselected, selected);
}

void EnginePropertyModels::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    switch (signal.arrayId) {
    case MediaClip::ARRAY_ID:
        m_mediaClips->onMediaClipsChanged();
        break;
    case Fixture::ARRAY_ID:
        m_fixtures->onFixturesChanged();
        break;
    case FixtureInstance::ARRAY_ID:
        // Instances hold the position, size and angle that the fixture page shows, so their
        // commits refresh the same model as commits of fixtures do, and the spaces' contents as
        // well.
        m_fixtures->onFixturesChanged();
        m_spaces->onContentsChanged();
        break;
    case Space::ARRAY_ID:
        m_spaces->onContentsChanged();
        // A space drawn around the selected fixtures, or moved off them, changes the
        // spaces their page offers.
        m_fixtures->onFixturesChanged();
        break;
    case Layout::ARRAY_ID:
        // The canvas size is stored in the layout, and the scene, fixture and station models each
        // keep their own copy of it. A model left out here would go on showing the old size.
        m_canvas->onLayoutChanged();
        m_scenes->updateCanvasSize();
        m_fixtures->updateCanvasSize();
        m_stations->updateCanvasSize();
        break;
    case Group::ARRAY_ID:
        m_groups->onGroupsChanged();
        break;
    case RemoteDevice::ARRAY_ID:
        m_deviceName->onRemoteDevicesChanged();
        m_stations->onRemoteDevicesChanged();
        m_remoteDevices->onRemoteDevicesChanged();
        break;
    case Station::ARRAY_ID:
        m_deviceName->onStationsChanged();
        m_stations->onStationsChanged();
        break;
    case Tag::ARRAY_ID:
        m_summary->updateTags();
        break;
    case Scene::ARRAY_ID:
        // Three models depend on scenes: the summary for its tagged scenes, the scene page, and
        // the space page for its contents. Static scenes and timelines below reach the scene page
        // alone.
        m_summary->updateTaggedScenes();
        m_scenes->onScenesChanged();
        m_spaces->onContentsChanged();
        break;
    case StaticScene::ARRAY_ID:
    case Timeline::ARRAY_ID:
        m_scenes->onScenesChanged();
        break;
    case Zelvo::SchedulingEvent::ARRAY_ID:
        m_summary->updateEvents();
        break;
    case InteractionBinding::ARRAY_ID:
        m_summary->updateInteractions();
        break;
    default:
        break;
    }
}

void EnginePropertyModels::onObjectChanged(const Archive::ObjectChangeSignal& signal)
{
    // Only the controller with id 0 and the one project properties object matter; changes of other
    // objects fall through both tests.
    if (signal.arrayId == Controller::ARRAY_ID && signal.objectId == 0) {
        m_outputs->onControllerChanged();
    } else if (signal.arrayId == ProjectProperties::ARRAY_ID && signal.objectId == ProjectProperties::OBJECT_ID) {
        m_canvas->onProjectPropertiesChanged(signal);
        m_outputs->onProjectPropertiesChanged();
        // The profile is read from the object that the signal carries, not fetched from the
        // archive again. If the cast gives nothing, the profile stays as it was and the location
        // is still updated.
        if (const auto properties = Archive::ConstObjectPtr<ProjectProperties>::castFrom(signal.newObject))
            m_profile->setProfile(properties->profile());
        m_summary->updateLocation();
    }
}

void EnginePropertyModels::updateIcons()
{
    m_fixtures->updateIcons();
    m_mediaClips->updateIcons();
    m_canvas->updateIcons();
    m_scenes->updateIcons();
    m_groups->updateIcons();
    m_stations->updateIcons();
    m_remoteDevices->updateIcons();
    m_spaces->updateIcons();
}
