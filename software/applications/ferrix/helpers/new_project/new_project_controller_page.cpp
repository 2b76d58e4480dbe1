#include "helpers/new_project/new_project_controller_page.h"

#include <QtWidgets/QSizePolicy>

#include "models/discovered_devices_model.h"
#include "widgets/util/helper/card_widgets.h"

NewProjectControllerPage::NewProjectControllerPage(HelperWidget* helper, const DeviceServices& devices)
    : DiscoveredControllerHelperPage(helper, devices)
{
    setObjectName(QStringLiteral("newProjectControllerPage"));
    // The remote-site card takes the page's width, however long its text: the helper sits
    // beside five checkpoints, and the card must not make the page scroll sideways.
    QSizePolicy policy = cloudButton()->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    cloudButton()->setSizePolicy(policy);
}

NewProjectControllerPage::~NewProjectControllerPage() = default;

void NewProjectControllerPage::pageEntered()
{
    DiscoveredControllerHelperPage::pageEntered();
    // Every controller the table knows, however it is reached.
    setShowAllDevices(true);
    if (!selectedDevice().isNull() || deviceCount() != 1)
        return;
    // Only a controller that could run the project as it stands is chosen for the user.
    const QModelIndex row = deviceIndex(0);
    const bool ready = row.data(DiscoveredDevicesModel::ConfiguredRole).toBool() &&
                       row.data(DiscoveredDevicesModel::FirmwareUpToDateRole).toBool() &&
                       row.data(DiscoveredDevicesModel::SecurityInitialisedRole).toBool();
    if (ready)
        selectDevice(row.data(Qt::EditRole).value<NodeKey>());
}

void NewProjectControllerPage::updateSubtitle()
{
    setSubtitle(deviceCount() > 0 ? tr("Other devices can be added to the project later.") : QString());
}
