/*
 * Merges the project data and network state of the selected remote devices into one set of
 * property values. Selection changes, commits and node reports all lead to updateFromSelection,
 * which gathers everything anew, stores it in the members and announces what differs; value and
 * flags then answer from those members. Edits go the other way: setValue and deleteSelected push
 * undo commands and leave the members alone, so a new value shows up once the model is told of the
 * change. The actions are switched by the same selection state, and the dialog ones call helpers
 * bound from outside.
 */
#include "property_models/remote_device_property_model.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QKeySequence>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/remote_device_commands.h"
#include "comms/node_controller.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "output/node_key.h"
#include "output/remote_device.h"
#include "project/application_folders.h"
#include "ru_dev/commands/device_identity_commands.h"
#include "ru_dev/commands/set_property_command.h"
#include "widgets/action_texts.h"

namespace remote_device_property_model_detail {

using Model = RemoteDevicePropertyModel;

// A device whose type block isn't a NodeBlock reads as false, so this can be asked of a device of
// another kind.
bool holdLastLookOf(const RemoteDevice* device)
{
    const auto* node = std::get_if<RemoteDevice::NodeBlock>(&device->typeBlock());
    return node && node->holdLastLook;
}
void setHoldLastLookOf(RemoteDevice* device, bool hold)
{
    // get_if gives null for another kind of block, and such a device is left unchanged.
    if (auto* node = std::get_if<RemoteDevice::NodeBlock>(&device->typeBlock()))
        node->holdLastLook = hold;
}

using SetHoldLastLookCommand = SetPropertyCommand<RemoteDevice, bool, bool>;

constexpr uint8_t HOLD_LAST_LOOK_TYPE = 'r';
constexpr uint8_t DEVICE_NAME_BRAND = 0;
// Takes the place of the type in DeviceKey when the selected devices don't share one.
constexpr uint8_t MIXED_TYPE = 255;

QString translated(const char* text)
{
    return QCoreApplication::translate("RemoteDevicePropertyModel", text);
}

} // namespace remote_device_property_model_detail

RemoteDevicePropertyModel::RemoteDevicePropertyModel(const EditingContext& editing, NodeController* nodes,
                                                     QObject* parent)
    : AbstractPropertyModel(parent), m_editing(editing), m_nodes(nodes)
{
    for (int id = 0; id < ACTION_COUNT; ++id) {
        // The beacon toggle is the engine's.
        if (id == BeaconAction)
            continue;
        // The beacon's slot stays null, so code that walks m_actions must skip that id. The
        // actions are children of the model and go with it; they stay disabled until
        // refreshSelection has looked at the selection.
        m_actions[size_t(id)] = new QAction(this);
        m_actions[size_t(id)]->setEnabled(false);
    }
    m_actions[DeleteAction]->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    m_actions[ChangeDeviceAction]->setVisible(false);
    // The lambdas read the helper member when the action is triggered, so a helper set after
    // construction is the one that runs.
    connect(m_actions[ChangeDeviceAction], &QAction::triggered, this, [this] { runHelper(m_changeDevice); });
    connect(m_actions[ReloadFirmwareAction], &QAction::triggered, this, [this] { runHelper(m_reloadFirmware); });
    connect(m_actions[ConfigureDeviceAction], &QAction::triggered, this, [this] { runHelper(m_configureDevice); });
    connect(m_actions[DeleteAction], &QAction::triggered, this, &RemoteDevicePropertyModel::deleteSelected);
    // Without a controller no reports arrive, and updateFromSelection works with empty node data.
    if (NodeController* nodes = m_nodes) {
        connect(nodes, &NodeController::nodeFound, this, &RemoteDevicePropertyModel::onNodesChanged);
        connect(nodes, &NodeController::nodeLost, this, &RemoteDevicePropertyModel::onNodesChanged);
        connect(nodes, &NodeController::nodeConfigChanged, this, &RemoteDevicePropertyModel::onNodesChanged);
    }
    // Has to follow the creation of the actions, whose texts it sets.
    retranslate();
}

QVariant RemoteDevicePropertyModel::value(int propertyId) const
{
    using namespace remote_device_property_model_detail;
    // Whether all agree is tested before the value is read. With one device online and one offline
    // there is no common value, so neither firmware nor address is given.
    const bool allOnline = m_online.isCommon() && m_online.value();
    switch (propertyId) {
    case SelectionCount:
        return m_count;
    case Number:
        return m_number.toVariant();
    case Type:
        return m_type.toVariant();
    case SerialNumber:
        return m_serial.toVariant();
    case DeviceKey: {
        if (m_type.isCommon() && m_type.value() == STATION_APP_TYPE)
            return {};
        // A mixed selection still gets a key: differing types give MIXED_TYPE and differing serial
        // numbers an empty one. Only the station app type yields no key at all.
        const uint8_t type = m_type.isCommon() ? m_type.value() : MIXED_TYPE;
        const QString serial = m_serial.isCommon() ? m_serial.value() : QString();
        return QVariant::fromValue(NodeKey::ownModel(type, serial));
    }
    case OnlineCount:
        return m_onlineCount;
    case Online:
        return m_online.toVariant();
    case AddressedCorrectly:
        return m_addressedCorrectly.toVariant();
    case FirmwareVersion:
        return allOnline ? m_firmware.toVariant() : QVariant();
    case IpAddress:
        return allOnline && m_address.isCommon() ? QVariant(m_address.value().toString()) : QVariant();
    case HoldLastLook:
        return m_holdLastLook.toVariant();
    default:
        return {};
    }
}

bool RemoteDevicePropertyModel::setValue(int propertyId, const QVariant& value)
{
    using namespace remote_device_property_model_detail;
    switch (propertyId) {
    case Number: {
        const int32_t device = singleDevice();
        // Device numbers are one byte; a larger one would wrap to another device's number.
        if (device < 0 || value.toUInt() > 255)
            return false;
        return m_editing.undoManager()->push(new SetRemoteDeviceNumberCommand(device, uint8_t(value.toUInt())));
    }
    case HoldLastLook: {
        const bool hold = value.toBool();
        // The command is made without a device of its own; the filtered set is handed to it
        // through addTargets below.
        auto* command = new SetHoldLastLookCommand(Archive::INVALID_OBJECT, hold, &holdLastLookOf, &setHoldLastLookOf,
                                                   translated("Set Hold Last Look Enabled"));
        // Only the DMX nodes of that type carry the setting.
        bitvector nodes = selectedDevices();
        // The set is a copy, so clearing a bit drops the device from the command but leaves it
        // selected. With 2, 5 and 9 selected and 5 of another type, the targets are 2 and 9.
        // Clearing the current bit doesn't upset the walk, which looks for the next higher one.
        for (size_t id = nodes.find_first(); id != bitvector::npos; id = nodes.find_next(id)) {
            const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(id));
            if (!device || device->typeCode() != HOLD_LAST_LOOK_TYPE)
                nodes.reset(id);
        }
        command->addTargets(nodes, hold);
        return m_editing.undoManager()->push(command);
    }
    default:
        return false;
    }
}

AbstractPropertyModel::Flags RemoteDevicePropertyModel::flags(int propertyId) const
{
    using namespace remote_device_property_model_detail;
    const Flags shown = Flags(Enabled | Visible);
    // Unavailable takes two forms here: Number stays visible but is disabled, while
    // SingleSelection and SerialNumber stay enabled but are hidden. SingleSelection has no value
    // and serves only through these flags.
    switch (propertyId) {
    case Number:
        return singleSelection() ? shown : Flags(Visible);
    case SingleSelection:
        return singleSelection() ? shown : Flags(Enabled);
    case SerialNumber:
        return singleSelection() && !(m_type.isCommon() && m_type.value() == STATION_APP_TYPE) ? shown
                                                                                              : Flags(Enabled);
    case FirmwareVersion: {
        const bool allOnline = m_online.isCommon() && m_online.value();
        // The expected firmware depends on the type, so a shared type is needed before anything is
        // compared. Differing versions count as a mismatch straight away, which also keeps value()
        // from being read where there is no common version.
        if (allOnline && m_type.isCommon() &&
            (!m_firmware.isCommon() || !ApplicationFolders::expectedFirmwareMatches(m_type.value(), m_firmware.value())))
            return Flags(shown | FirmwareMismatch);
        return shown;
    }
    default:
        return shown;
    }
}

QAction* RemoteDevicePropertyModel::action(int actionId) const
{
    // The beacon is held by a QPointer, so this gives null before one is set and again once that
    // action is destroyed. Other ids are range-checked before they index the array.
    if (actionId == BeaconAction)
        return m_beacon.data();
    return actionId >= 0 && actionId < ACTION_COUNT ? m_actions[size_t(actionId)] : nullptr;
}

QList<int> RemoteDevicePropertyModel::propertyIds() const
{
    // SingleSelection, OnlineCount, AddressedCorrectly and HoldLastLook are left out, though value
    // or flags answer them by id.
    return {SelectionCount, Number, Type, SerialNumber, DeviceKey, Online, FirmwareVersion, IpAddress};
}

void RemoteDevicePropertyModel::retranslate()
{
    using namespace remote_device_property_model_detail;
    updateChangeDeviceTexts();
    setActionTextAndToolTip(m_actions[ReloadFirmwareAction], translated("Reload firmware..."),
                            translated("Reload device firmware to match current software"));
    setActionTextAndToolTip(m_actions[ConfigureDeviceAction], translated("Configure device..."),
                            translated("View and manage device settings"));
    setActionTextAndToolTip(m_actions[DeleteAction], translated("Delete"), translated("Delete the selected device"));
}

// The constructor sets texts but no icons, so these appear only once this is called. The change
// action gets none.
void RemoteDevicePropertyModel::updateIcons()
{
    m_actions[ReloadFirmwareAction]->setIcon(ZelvoAppTheme::icon(QStringLiteral("upload_firmware")));
    m_actions[ConfigureDeviceAction]->setIcon(ZelvoAppTheme::icon(QStringLiteral("configure_controller")));
    m_actions[DeleteAction]->setIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
}

void RemoteDevicePropertyModel::updateChangeDeviceTexts()
{
    using namespace remote_device_property_model_detail;
    // Read through value so that the tooltip names the same type as the DeviceKey property. For
    // the station app the variant is empty and a default NodeKey results.
    const NodeKey key = value(DeviceKey).value<NodeKey>();
    // The type name is put in after translation, so a translation can place %1 where its grammar
    // needs it.
    setActionTextAndToolTip(m_actions[ChangeDeviceAction], translated("Change device..."),
                            translated("Select a different %1...").arg(key.typeName(DEVICE_NAME_BRAND, false)));
}

void RemoteDevicePropertyModel::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    // Both sets matter: dropping a device from the selection changes the merged values just as
    // adding one does.
    if (deselected.contains(RemoteDevice::ARRAY_ID) || selected.contains(RemoteDevice::ARRAY_ID))
        refreshSelection();
}

void RemoteDevicePropertyModel::onRemoteDevicesChanged()
{
    // The merged values are drawn from selected devices only, so with none selected a commit has
    // nothing to refresh.
    if (selectedDevices().any())
        refreshSelection();
}

void RemoteDevicePropertyModel::refreshSelection()
{
    using namespace remote_device_property_model_detail;
    // Comes first because the count, type and m_canChangeDevice used below are what it stores.
    updateFromSelection();
    const bool single = singleSelection();
    const bool stationApp = m_type.isCommon() && m_type.value() == STATION_APP_TYPE;
    setEnabledOrSayWhy(m_actions[DeleteAction], m_count > 0,
                       QCoreApplication::translate("RemoteDevicePropertyModel", "Select one or more devices first."));
    m_actions[ChangeDeviceAction]->setVisible(m_canChangeDevice);
    m_actions[ChangeDeviceAction]->setEnabled(m_canChangeDevice);
    for (const int id : {ReloadFirmwareAction, ConfigureDeviceAction}) {
        m_actions[size_t(id)]->setVisible(!stationApp);
        setEnabledOrSayWhy(m_actions[size_t(id)], single,
                           QCoreApplication::translate("RemoteDevicePropertyModel", "Select one device."));
    }
    updateChangeDeviceTexts();
}

void RemoteDevicePropertyModel::onNodesChanged()
{
    // The action states are left alone, as they depend on the selection and project data rather
    // than on the network. The tooltip follows the device key, which can change with a report.
    updateFromSelection();
    updateChangeDeviceTexts();
}

const bitvector& RemoteDevicePropertyModel::selectedDevices() const
{
    return m_editing.selectionManager()->selection(RemoteDevice::ARRAY_ID);
}

int32_t RemoteDevicePropertyModel::singleDevice() const
{
    const bitvector& devices = selectedDevices();
    // Asks the selection itself, whereas singleSelection goes by m_count, which leaves out ids
    // that have no object in the archive.
    return devices.count() == 1 ? int32_t(devices.find_first()) : -1;
}

void RemoteDevicePropertyModel::updateFromSelection()
{
    using namespace remote_device_property_model_detail;
    // Gathered in locals first, so the members still hold the previous state to compare with.
    // Devices numbered 4 and 7 leave number without a common value.
    uint count = 0;
    uint onlineCount = 0;
    CommonValue<uint> number;
    CommonValue<uint8_t> type;
    CommonValue<QString> serial;
    CommonValue<bool> online;
    CommonValue<bool> addressed;
    CommonValue<SoftwareVersion> firmware;
    CommonValue<QHostAddress> address;
    CommonValue<bool> hold;
    bool canChange = false;

    NodeController* nodes = m_nodes;
    const bitvector& devices = selectedDevices();
    for (size_t id = devices.find_first(); id != bitvector::npos; id = devices.find_next(id)) {
        const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(id));
        if (!device)
            continue;
        ++count;
        const uint8_t code = device->typeCode();
        number.add(device->number());
        type.add(code);
        hold.add(code == HOLD_LAST_LOOK_TYPE && holdLastLookOf(device.get()));
        // If a type's limit were 50, device 51 would be looked up by its serial number and device
        // 50 by its type.
        const bool bySerial = device->number() > RemoteDevice::typeLimit(code);
        canChange = bySerial && code != STATION_APP_TYPE;
        if (bySerial) {
            const QString own = device->serialNumber();
            serial.add(own);
            ++onlineCount;
            // With no controller an empty NodeInfo runs through the same lines as a real one.
            const NodeInfo info = nodes ? nodes->nodeInfo(NodeKey::ownModel(code, own)) : NodeInfo();
            // Either sign is enough: a sender address, or a remote site record for a node that has
            // no address.
            online.add(!info.senderAddress.ip().isNull() || info.hasRemoteSiteRecord());
            addressed.add(!info.hasFlag(NodeInfo::WrongNetwork));
            firmware.add(info.version);
            address.add(info.senderAddress.ip());
            continue;
        }
        // Matched by type: every node of that type on the network answers for it.
        int matches = 0;
        if (nodes) {
            for (const NodeKey& key : nodes->nodeKeys()) {
                const NodeInfo info = nodes->nodeInfo(key);
                // modelCode is read last, once the kind and the model's alternative are known to
                // fit.
                if (key.kind() != NodeKey::OWN_MODEL_KIND || info.model.index() != 0 || info.modelCode() != code)
                    continue;
                ++matches;
                // Each matching node adds its own identifier, so two nodes of this type leave even
                // a single selected device without a common serial number.
                serial.add(key.identifier());
                firmware.add(info.version);
                address.add(info.senderAddress.ip());
            }
        }
        // The empty serial number makes an unmatched device count in the comparison; otherwise the
        // others could seem to agree for it too. Firmware and address add nothing here, as value
        // gives neither while a device is offline.
        if (matches == 0)
            serial.add(QString());
        onlineCount += uint(matches);
        online.add(matches > 0);
        addressed.add(matches > 0);
    }
    // The flag holds the answer for the last device walked, so it means something only when there
    // was exactly one.
    if (count != 1)
        canChange = false;
    m_canChangeDevice = canChange;

    // The members are replaced one by one from here on. A listener that reads another property
    // meanwhile may get its previous value; that property's own notification follows if it
    // changed.
    if (count != m_count) {
        m_count = count;
        notifyValueChanged(SelectionCount);
        notifyFlagsChanged(Number);
        notifyFlagsChanged(SingleSelection);
        notifyFlagsChanged(SerialNumber);
    }
    if (onlineCount != m_onlineCount) {
        m_onlineCount = onlineCount;
        notifyValueChanged(OnlineCount);
    }
    if (m_number.assign(number))
        notifyValueChanged(Number);
    // The device key, the serial number's visibility and the firmware check all depend on the
    // type, so they are announced with it.
    if (m_type.assign(type)) {
        notifyValueChanged(Type);
        notifyValueChanged(DeviceKey);
        notifyFlagsChanged(SerialNumber);
        notifyFlagsChanged(FirmwareVersion);
    }
    if (m_serial.assign(serial)) {
        notifyValueChanged(SerialNumber);
        notifyValueChanged(DeviceKey);
    }
    if (m_online.assign(online)) {
        notifyValueChanged(Online);
        // The firmware and the address are shown only while every device is online.
        notifyValueChanged(FirmwareVersion);
        notifyFlagsChanged(FirmwareVersion);
        notifyValueChanged(IpAddress);
    }
    if (m_addressedCorrectly.assign(addressed))
        notifyValueChanged(AddressedCorrectly);
    // The version decides the FirmwareMismatch flag as well as the value, so both are announced.
    if (m_firmware.assign(firmware)) {
        notifyValueChanged(FirmwareVersion);
        notifyFlagsChanged(FirmwareVersion);
    }
    if (m_address.assign(address))
        notifyValueChanged(IpAddress);
    if (m_holdLastLook.assign(hold))
        notifyValueChanged(HoldLastLook);
}

void RemoteDevicePropertyModel::runHelper(const DeviceHelper& helper)
{
    const int32_t device = singleDevice();
    // Calling an empty std::function throws, so an unset helper is skipped, as is a selection of
    // none or several devices.
    if (helper && device >= 0)
        helper(device);
}

void RemoteDevicePropertyModel::deleteSelected()
{
    // Copied rather than referenced, so the list given to the command doesn't depend on the
    // selection staying as it is.
    const bitvector devices = selectedDevices();
    if (devices.any())
        m_editing.undoManager()->push(new DeleteRemoteDevicesCommand(devices, m_editing));
}
