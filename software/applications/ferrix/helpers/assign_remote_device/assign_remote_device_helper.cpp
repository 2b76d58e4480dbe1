/*
 * Replaces the serial number stored for one remote device of the project with that of a device the
 * user picks. The model starts its editor at the stored key; a pick on the list page moves only
 * the editor, and commit pushes a single undo command with the picked identifier. The find page is
 * a side step that returns to the list. Whether the buttons are enabled, and the reason when they
 * are not, follows from comparing the picked identifier with the stored one and from changes held
 * in the helper's undo scope.
 */
#include "helpers/assign_remote_device/assign_remote_device_helper.h"

#include <QtGui/QUndoStack>

#include "appengine/services/device_services.h"
#include "archive/typed_access.h"
#include "device_types/device_model.h"
#include "helpers/commissioning/find_device_page.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/remote_device.h"
#include "ru_dev/commands/device_identity_commands.h"
#include "widgets/util/helper/helper_undo_manager.h"

// --- AssignRemoteDeviceHelperModel ----------------------------------------------------------

AssignRemoteDeviceHelperModel::AssignRemoteDeviceHelperModel(UndoManager& undoManager, NodeController* nodeController,
                                                             int32_t remoteDeviceIndex, QObject* parent)
    : QObject(parent), m_undoManager(undoManager), m_index(remoteDeviceIndex), m_editor(nodeController)
{
    if (const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(remoteDeviceIndex)))
        m_modelCode = device->typeCode();
    // Must follow the lookup above, because currentKey builds the key from the type code read
    // there.
    m_editor.setNodeKey(currentKey());
}

QString AssignRemoteDeviceHelperModel::storedSerialNumber() const
{
    // Looked up on each call, so the answer follows the project through commits and undo. A device
    // that no longer exists reads like one with no serial number: an empty string.
    const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(m_index));
    return device ? device->serialNumber(RemoteDevice::PROJECT_REPLICATION) : QString();
}

NodeKey AssignRemoteDeviceHelperModel::currentKey() const
{
    return NodeKey::ownModel(m_modelCode, storedSerialNumber());
}

bool AssignRemoteDeviceHelperModel::isChanged() const
{
    // Compares identifiers only. With nothing stored and nothing chosen both are empty, which
    // counts as unchanged.
    return m_editor.nodeKey().identifier() != storedSerialNumber();
}

bool AssignRemoteDeviceHelperModel::commit()
{
    return m_undoManager.push(new SetRemoteDeviceSerialNumberCommand(m_index, m_editor.nodeKey().identifier()));
}

// --- AssignRemoteDeviceHelperPage -----------------------------------------------------------

AssignRemoteDeviceHelperPage::AssignRemoteDeviceHelperPage(HelperWidget* helper, const DeviceServices& devices,
                                                           AssignRemoteDeviceHelperModel& model)
    : DiscoveredDeviceHelperPage(helper, devices)
{
    setObjectName(QStringLiteral("assignRemoteDeviceHelperPage"));
    // Limits the list to the type of the device being assigned.
    setDeviceTypes({model.modelCode()});
    setNumberFilter(0);
    // Runs before the helper connects to deviceChanged, which does no harm: the model's editor
    // already starts at this same key.
    selectDevice(model.currentKey());
    connect(&model.editor(), &NodeWatcher::nodeChanged, this, &HelperPage::validityChanged);
}

void AssignRemoteDeviceHelperPage::updateTitle()
{
    // Depends on the number of devices listed at the time of the call, so it has to be called
    // again when that number changes.
    setTitle(deviceCount() > 0 ? tr("Assign device") : tr("No devices online"));
}

// --- AssignRemoteDeviceHelper ---------------------------------------------------------------

AssignRemoteDeviceHelper::AssignRemoteDeviceHelper(const HelperContext<DeviceServices>& context,
                                                   int32_t remoteDeviceIndex, QWidget* parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(*context.undoManager()), parent)
    , m_model(*context.undoManager(), context.services().nodeController(), remoteDeviceIndex)
{
    setObjectName(QStringLiteral("assignRemoteDeviceHelper"));
    // Room for the find-device card's single-line text on a small or scaled screen.
    setSizeFactor(0.75);
    createPages(context);
}

AssignRemoteDeviceHelper::~AssignRemoteDeviceHelper() = default;

void AssignRemoteDeviceHelper::createPages(const HelperContext<DeviceServices>& context)
{
    m_select = new AssignRemoteDeviceHelperPage(this, context.services(), m_model);
    m_select->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    m_select->addFindDeviceButton();
    addPage(SELECT_PAGE, m_select);
    connect(m_select, &DiscoveredDeviceHelperPage::deviceChanged, this, [this](NodeKey key) {
        // Choosing the device already held changes nothing, so no validity signal is sent.
        if (key == m_model.editor().nodeKey())
            return;
        // Set before the signal, because enabledButtons and disabledReason compare against the
        // editor's key.
        m_model.editor().setNodeKey(key);
        emit validityChanged();
    });
    connect(m_select, &DiscoveredDeviceHelperPage::findDeviceRequested, this, [this] { showPage(FIND_PAGE); });

    m_find = new FindDevicePage(this, *context.undoManager(), *context.services().directConnectAddressesModel());
    m_find->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    m_find->returnTo(SELECT_PAGE);
    addPage(FIND_PAGE, m_find);

    // The stack's index moves on push, undo and redo, each of which can change the answer of
    // holdsChanges and so the buttons.
    connect(undoManager()->stack(), &QUndoStack::indexChanged, this, &HelperWidget::validityChanged);
}

bool AssignRemoteDeviceHelper::holdsChanges() const
{
    return undoManager() && undoManager()->canUndo();
}

bool AssignRemoteDeviceHelper::hasNothingToCommit() const
{
    // True on the list page only; on the find page the buttons stay enabled by this test whatever
    // the model holds.
    return currentPageId() == std::optional<HelperPageId>(SELECT_PAGE) && !holdsChanges() && !m_model.isChanged();
}

HelperNavigationMask AssignRemoteDeviceHelper::enabledButtons() const
{
    // An empty mask turns off both Next and Finish.
    if (hasNothingToCommit())
        return {};
    return HelperNavigationMask(HelperNavigation::Next) | HelperNavigation::Finish;
}

QString AssignRemoteDeviceHelper::disabledReason(HelperNavigation) const
{
    // Uses the same test as enabledButtons, so a reason is given exactly when that mask is empty.
    if (!hasNothingToCommit())
        return QString();
    // Unchanged: either no device is assigned and none chosen, or the chosen one is assigned.
    return m_model.currentKey().identifier().isEmpty()
               ? tr("Choose the device to assign.")
               : tr("The chosen device is assigned already. Choose another to change it.");
}

bool AssignRemoteDeviceHelper::canAccept()
{
    // The order matters: commit must run every time, and with the operands swapped a held change
    // would skip it. The second operand still lets the helper close with success when the push
    // returns false but the scope holds changes.
    return m_model.commit() || holdsChanges();
}

void AssignRemoteDeviceHelper::retranslateUi()
{
    const QString name = deviceTypeDisplayName(m_model.modelCode(), m_model.editor().brandIndex());
    // The article follows the device's name, so each form is a separate sentence for translators.
    setTitle((nameTakesAn(name) ? tr("Select an %1") : tr("Select a %1")).arg(name));
    if (HelperUndoManager* scope = undoManager())
        scope->text = tr("Assign %1").arg(name);
    m_select->setFinishButtonText(tr("Commit"));
    m_select->updateTitle();
    HelperWidget::retranslateUi();
}
