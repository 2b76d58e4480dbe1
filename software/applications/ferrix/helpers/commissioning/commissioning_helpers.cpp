#include "helpers/commissioning/commissioning_helpers.h"

#include <memory>

#include "appengine/services/helper_context_from_engine.h"
#include "appengine/zelvo_app_engine.h"
#include "appengine/zelvo_cloud_facade.h"
#include "archive/typed_access.h"
#include "appengine/zelvo_gui.h"
#include "helpers/assign_controller/assign_controller_helper.h"
#include "helpers/assign_remote_device/assign_remote_device_helper.h"
#include "helpers/cloud_connection/add_to_cloud_site_helper.h"
#include "helpers/cloud_connection/configure_cloud_helper.h"
#include "helpers/commissioning/authenticate_user_helper.h"
#include "helpers/configure_controller/configure_controller_helper.h"
#include "helpers/configure_remote_device/configure_remote_device_helper.h"
#include "helpers/controller_log/controller_log_viewer_helper.h"
#include "helpers/download_overrides/download_overrides_helper.h"
#include "helpers/dali_discovery/dali_discovery_helper.h"
#include "helpers/download_project/download_project_helper.h"
#include "helpers/firmware_reload/reload_firmware_helpers.h"
#include "helpers/gpio_inputs/configure_controller_gpio_helper.h"
#include "helpers/rdm_discovery/rdm_discovery_helper.h"
#include "helpers/upload_project/upload_project_helper.h"
#include "output/remote_device.h"
#include "property_models/engine_property_models.h"
#include "property_models/remote_device_property_model.h"
#include "widgets/context_widget.h"

namespace commissioning_helpers_detail {

// Runs a helper of one remote device of the project modally.
template <class Helper>
void runRemoteDeviceHelper(ZelvoAppEngine& engine, int32_t deviceId)
{
    std::unique_ptr<Helper> helper;
    {
        // The helper takes what it needs of the device; no read is held while it runs.
        const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(deviceId));
        if (!device)
            return;
        if constexpr (requires { typename Helper::Services; })
            helper = std::make_unique<Helper>(helperContextOf<typename Helper::Services>(engine), *device, nullptr);
        else
            helper = std::make_unique<Helper>(engine, *device, nullptr);
    }
    helper->exec();
}

} // namespace commissioning_helpers_detail

void installCommissioningHelpers(ZelvoAppEngine& engine)
{
    using namespace commissioning_helpers_detail;
    ZelvoAppEngine* owner = &engine;
    engine.workspaceServices().controllerPropertyModel()->setHelperRunner(
        [owner](ControllerPropertyModel::ActionId id, const QString& serialNumber, const NodeKey& key) {
            runControllerHelper(*owner, id, serialNumber, key);
        });
    if (ZelvoGui* window = engine.mainWindow()) {
        window->setDownloadProjectRunner([owner] {
            DownloadProjectHelper helper(helperContextOf<DownloadProjectHelper::Services>(*owner), nullptr);
            helper.exec();
        });
        // The window builds its panes later, with the first project.
        window->setPatchWidgetHook([owner](PatchWidget& patch) {
            patch.setHelperRunner([owner](PatchWidget::HelperKind kind, Archive::ObjectId universeId) {
                runPatchHelper(*owner, kind, universeId);
            });
        });
    }
    engine.deviceServices().cloudFacade()->setConfigureHelperRunner([engine = owner] {
        ConfigureCloudHelper helper(helperContextOf<ConfigureCloudHelper::Services>(*engine), nullptr);
        helper.exec();
    });
    RemoteDevicePropertyModel* devices = engine.workspaceServices().propertyModels()->remoteDevicePropertyModel();
    devices->setReloadFirmwareHelper(&runRemoteDeviceHelper<ReloadRemoteDeviceFirmwareHelper>);
    devices->setConfigureDeviceHelper(&runRemoteDeviceHelper<ConfigureRemoteDeviceHelper>);
    devices->setChangeDeviceHelper([](ZelvoAppEngine& engine, int32_t deviceId) {
        AssignRemoteDeviceHelper helper(helperContextOf<AssignRemoteDeviceHelper::Services>(engine), deviceId, nullptr);
        helper.exec();
    });
}

void runControllerHelper(ZelvoAppEngine& engine, ControllerPropertyModel::ActionId id, const QString& serialNumber,
                         const NodeKey& key)
{
    switch (id) {
    case ControllerPropertyModel::ChangeController: {
        AssignControllerHelper helper(helperContextOf<DeviceServices>(engine),
                                      engine.libraryServices().cloudProviderLibrary(), nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::AddToRemoteSite: {
        AddToCloudSiteHelper helper(helperContextOf<AddToCloudSiteHelper::Services>(engine), key, nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::LogIn: {
        AuthenticateUserHelper helper(helperContextOf<AuthenticateUserHelper::Services>(engine), key, nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::ReloadFirmware: {
        ReloadControllerFirmwareHelper helper(helperContextOf<DeviceServices>(engine), serialNumber, nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::UploadProject: {
        UploadProjectHelper helper(helperContextOf<DeviceServices>(engine),
                                   engine.workspaceServices().controllerPropertyModel(), serialNumber,
                                   nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::DownloadAndApply: {
        DownloadAndApplyOverridesHelper helper(helperContextOf<DownloadAndApplyOverridesHelper::Services>(engine),
                                               serialNumber, nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::ConfigureController: {
        ConfigureControllerHelper helper(helperContextOf<ConfigureControllerHelper::Services>(engine), serialNumber,
                                         nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::ViewLog: {
        ControllerLogViewerHelper helper(helperContextOf<ControllerLogViewerHelper::Services>(engine), serialNumber,
                                         nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::ConfigureInputs: {
        ConfigureControllerGpioHelper helper(helperContextOf<>(engine), nullptr);
        helper.exec();
        break;
    }
    default:
        break;
    }
}

void runPatchHelper(ZelvoAppEngine& engine, PatchWidget::HelperKind kind, Archive::ObjectId universeId)
{
    switch (kind) {
    case PatchWidget::AssignControllerHelper: {
        AssignControllerHelper helper(helperContextOf<DeviceServices>(engine),
                                      engine.libraryServices().cloudProviderLibrary(), nullptr);
        helper.setWelcomeText(PatchWidget::assignControllerTitle(), PatchWidget::assignControllerSubtitle());
        helper.exec();
        break;
    }
    case PatchWidget::RdmDiscoveryHelper: {
        const UniverseAddress address = RdmDiscoveryHelper::addressOfUniverse(int32_t(universeId));
        if (address == UniverseAddress())
            break;
        RdmDiscoveryHelper helper(helperContextOf<DeviceServices>(engine), engine.libraryServices().fixtureLibrary(),
                                  address, nullptr);
        helper.exec();
        break;
    }
    case PatchWidget::DaliDiscoveryHelper: {
        ::DaliDiscoveryHelper helper(int(universeId), helperContextOf<DeviceServices>(engine),
                                     engine.libraryServices().fixtureLibrary(),
                                     nullptr);
        helper.exec();
        break;
    }
    }
}
