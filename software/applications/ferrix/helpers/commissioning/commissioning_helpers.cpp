/*
 * Connects the user interface's commissioning actions to the dialogs they open. Installation hands
 * callbacks to the property models, the cloud facade and, if there is one, the main window;
 * nothing opens until one of them is called. A callback then builds a helper from the captured
 * bundles and runs it with exec(), so it returns once the dialog has closed. Controller actions
 * and Patch tab requests are sent on to two dispatch functions, which choose the helper by an
 * action id or a kind.
 */
#include "helpers/commissioning/commissioning_helpers.h"

#include <memory>

#include "appengine/main_window_host.h"
#include "appengine/services/device_services.h"
#include "appengine/services/library_services.h"
#include "appengine/services/service_bundles.h"
#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_cloud_facade.h"
#include "archive/typed_access.h"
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
void runRemoteDeviceHelper(const ServiceBundles& bundles, int32_t deviceId)
{
    // Declared outside the block so that the helper outlives the device pointer: the inner scope
    // ends, and with it the read, before exec() starts handling events.
    std::unique_ptr<Helper> helper;
    {
        // The helper takes what it needs of the device; no read is held while it runs.
        const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(deviceId));
        // The id may name a device that is no longer in the project; nothing is opened then.
        if (!device)
            return;
        helper = std::make_unique<Helper>(helperContextOf<typename Helper::Services>(bundles), *device, nullptr);
    }
    helper->exec();
}

} // namespace commissioning_helpers_detail

void installCommissioningHelpers(const ServiceBundles& bundles, MainWindowHost* window)
{
    using namespace commissioning_helpers_detail;
    // The runners keep a copy of the view, not the caller's object: a few pointers to bundles
    // that last for as long as anything can run one of them.
    const ServiceBundles view = bundles;
    // The model stores the callback beyond this call, so the lambda must not capture the bundles
    // parameter by reference.
    bundles.workspaceServices().controllerPropertyModel()->setHelperRunner(
        [view](ControllerPropertyModel::ActionId id, const QString& serialNumber, const NodeKey& key) {
            runControllerHelper(view, id, serialNumber, key);
        });
    if (window) {
        window->setDownloadProjectRunner([view] {
            // A helper on the stack is enough here because exec() blocks until the dialog closes;
            // the helper is destroyed when the callback returns.
            DownloadProjectHelper helper(helperContextOf<DownloadProjectHelper::Services>(view), nullptr);
            helper.exec();
        });
        // The window builds its panes later, with the first project.
        window->setPatchWidgetHook([view](PatchWidget& patch) {
            // The view is captured a second time because the inner runner belongs to the patch
            // widget and is called after the hook itself has returned.
            patch.setHelperRunner([view](PatchWidget::HelperKind kind, Archive::ObjectId universeId) {
                runPatchHelper(view, kind, universeId);
            });
        });
    }
    bundles.deviceServices().cloudFacade()->setConfigureHelperRunner([view] {
        ConfigureCloudHelper helper(helperContextOf<ConfigureCloudHelper::Services>(view), nullptr);
        helper.exec();
    });
    RemoteDevicePropertyModel* devices = bundles.workspaceServices().propertyModels()->remoteDevicePropertyModel();
    devices->setReloadFirmwareHelper(
        [view](int32_t deviceId) { runRemoteDeviceHelper<ReloadRemoteDeviceFirmwareHelper>(view, deviceId); });
    devices->setConfigureDeviceHelper(
        [view](int32_t deviceId) { runRemoteDeviceHelper<ConfigureRemoteDeviceHelper>(view, deviceId); });
    // This helper is given the id rather than the device, so it does not go through
    // runRemoteDeviceHelper, which looks the device up first and passes the object on.
    devices->setChangeDeviceHelper([view](int32_t deviceId) {
        AssignRemoteDeviceHelper helper(helperContextOf<AssignRemoteDeviceHelper::Services>(view), deviceId, nullptr);
        helper.exec();
    });
}

// Each case builds its helper in its own braces, so the dialog is destroyed as soon as the case is
// left. The key is used for adding to a remote site and for logging in; changing the controller
// and configuring the inputs need neither key nor serial number, and the other cases work from the
// serial number.
void runControllerHelper(const ServiceBundles& bundles, ControllerPropertyModel::ActionId id,
                         const QString& serialNumber, const NodeKey& key)
{
    switch (id) {
    case ControllerPropertyModel::ChangeController: {
        AssignControllerHelper helper(helperContextOf<DeviceServices>(bundles),
                                      bundles.libraryServices().cloudProviderLibrary(), nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::AddToRemoteSite: {
        AddToCloudSiteHelper helper(helperContextOf<AddToCloudSiteHelper::Services>(bundles), key, nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::LogIn: {
        AuthenticateUserHelper helper(helperContextOf<AuthenticateUserHelper::Services>(bundles), key, nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::ReloadFirmware: {
        ReloadControllerFirmwareHelper helper(helperContextOf<DeviceServices>(bundles), serialNumber, nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::UploadProject: {
        // A local copy, since the assignment below may supply the identifier that the caller could
        // not.
        QString identifier = serialNumber;
        // Without a controller there is nowhere to upload to: the way to assign one comes
        // first, as for a discovery, and the upload goes on to the one assigned.
        if (identifier.isEmpty()) {
            AssignControllerHelper assign(helperContextOf<DeviceServices>(bundles),
                                          bundles.libraryServices().cloudProviderLibrary(), nullptr);
            // The title is the one the Patch tab uses for the same helper; the subtitle explains
            // the upload instead.
            assign.setWelcomeText(PatchWidget::assignControllerTitle(),
                                  UploadProjectHelper::assignControllerSubtitle());
            assign.exec();
            // The project is asked for the outcome, not exec()'s return value. If serialNumber was
            // empty and a controller was assigned, its identifier is used for the upload; if the
            // identifier is still empty, the upload helper is not opened.
            identifier = AssignControllerHelperModel::projectIdentifier();
            if (identifier.isEmpty())
                break;
        }
        // The upload uses identifier and not serialNumber, which is still empty when the
        // controller has only just been assigned.
        UploadProjectHelper helper(helperContextOf<DeviceServices>(bundles),
                                   bundles.workspaceServices().controllerPropertyModel(), identifier, nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::DownloadAndApply: {
        DownloadAndApplyOverridesHelper helper(helperContextOf<DownloadAndApplyOverridesHelper::Services>(bundles),
                                               serialNumber, nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::ConfigureController: {
        ConfigureControllerHelper helper(helperContextOf<ConfigureControllerHelper::Services>(bundles), serialNumber,
                                         nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::ViewLog: {
        ControllerLogViewerHelper helper(helperContextOf<ControllerLogViewerHelper::Services>(bundles), serialNumber,
                                         nullptr);
        helper.exec();
        break;
    }
    case ControllerPropertyModel::ConfigureInputs: {
        // Relies on the default template argument of helperContextOf, and on neither the serial
        // number nor the key.
        ConfigureControllerGpioHelper helper(helperContextOf<>(bundles), nullptr);
        helper.exec();
        break;
    }
    default:
        break;
    }
}

// As with the controller actions, this returns after the dialog has closed. A kind without a case
// opens nothing.
void runPatchHelper(const ServiceBundles& bundles, PatchWidget::HelperKind kind, Archive::ObjectId universeId)
{
    switch (kind) {
    case PatchWidget::AssignControllerHelper: {
        AssignControllerHelper helper(helperContextOf<DeviceServices>(bundles),
                                      bundles.libraryServices().cloudProviderLibrary(), nullptr);
        helper.setWelcomeText(PatchWidget::assignControllerTitle(), PatchWidget::assignControllerSubtitle());
        helper.exec();
        break;
    }
    case PatchWidget::RdmDiscoveryHelper: {
        // RDM discovery works on an address, so the universe id has to be turned into one first. A
        // default-constructed address means there is none to search, and the helper is not opened.
        const UniverseAddress address = RdmDiscoveryHelper::addressOfUniverse(int32_t(universeId));
        if (address == UniverseAddress())
            break;
        RdmDiscoveryHelper helper(helperContextOf<DeviceServices>(bundles), bundles.libraryServices().fixtureLibrary(),
                                  address, nullptr);
        helper.exec();
        break;
    }
    // The universe id goes to this helper directly, without the address lookup that the RDM case
    // makes.
    case PatchWidget::DaliDiscoveryHelper: {
        ::DaliDiscoveryHelper helper(int(universeId), helperContextOf<DeviceServices>(bundles),
                                     bundles.libraryServices().fixtureLibrary(),
                                     nullptr);
        helper.exec();
        break;
    }
    }
}
