#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtNetwork/QHostAddress>

#include "core/software_version.h"
#include "appengine/services/editing_context.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/property/common_value.h"
#include "stream/bitvector.h"

class IdChangeSet;
class NodeController;

// The selected remote devices (array 20) as the remote device page shows them: their
// type, number, serial number and hold-last-look setting from the project, and from the
// node controller whether matching devices are on the network, correctly addressed, which
// firmware they run and at which address. Edits are one undo command each; the model owns
// the device actions.
//
// A device numbered above its type's address limit is known on the network by its serial
// number; one within the limit is matched by its type alone.
//
// Made once by the engine; it follows the selection, commits of array 20 and the node
// controller's reports. GUI thread only.
class RemoteDevicePropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum PropertyId
    {
        SelectionCount = 0,
        Number = 1,
        SingleSelection = 2,
        Type = 3,
        SerialNumber = 4,
        DeviceKey = 5,
        OnlineCount = 6,
        Online = 7,
        AddressedCorrectly = 8,
        FirmwareVersion = 9,
        IpAddress = 10,
        HoldLastLook = 11,
    };

    enum ActionId
    {
        ChangeDeviceAction = 0,
        BeaconAction = 1,
        ReloadFirmwareAction = 2,
        ConfigureDeviceAction = 3,
        DeleteAction = 4,
    };
    static constexpr int ACTION_COUNT = 5;

    // Set on FirmwareVersion while the devices run firmware other than this software
    // expects for their type.
    static constexpr int FirmwareMismatch = 0x1000;

    // The station app's type code, which has no serial number to show and no firmware of
    // its own to reload or configure.
    static constexpr uint8_t STATION_APP_TYPE = 'q';

    // The dialogs behind "Change device...", "Reload firmware..." and "Configure
    // device..." come from the commissioning part of the application, which binds in what
    // it opens them over; until one is set its action opens nothing.
    using DeviceHelper = std::function<void(int32_t deviceId)>;

    // The controller table tells which devices are online.
    RemoteDevicePropertyModel(const EditingContext& editing, NodeController* nodes, QObject* parent = nullptr);

    QVariant value(int propertyId) const override;
    // What the undo manager's push returned; false for read-only ids and for a number
    // unless exactly one device is selected.
    bool setValue(int propertyId, const QVariant& value) override;
    Flags flags(int propertyId) const override;
    QAction* action(int actionId) const override;
    QList<int> propertyIds() const override;
    void retranslate() override;
    void updateIcons();

    // From the engine's fan-out.
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void onRemoteDevicesChanged();
    void refreshSelection();

    // The engine's beacon toggle for the selected node; none until the engine sets it.
    void setBeaconAction(QAction* action) { m_beacon = action; }
    void setChangeDeviceHelper(DeviceHelper helper) { m_changeDevice = std::move(helper); }
    void setReloadFirmwareHelper(DeviceHelper helper) { m_reloadFirmware = std::move(helper); }
    void setConfigureDeviceHelper(DeviceHelper helper) { m_configureDevice = std::move(helper); }

private:
    void onNodesChanged();
    void updateFromSelection();
    void updateChangeDeviceTexts();
    const bitvector& selectedDevices() const;
    bool singleSelection() const { return m_count == 1; }
    // The one selected device; -1 unless exactly one is selected.
    int32_t singleDevice() const;
    void runHelper(const DeviceHelper& helper);
    void deleteSelected();

    EditingContext m_editing;
    NodeController* m_nodes;
    uint m_count = 0;
    uint m_onlineCount = 0;
    CommonValue<uint> m_number;
    CommonValue<uint8_t> m_type;
    CommonValue<QString> m_serial;
    CommonValue<bool> m_online;
    CommonValue<bool> m_addressedCorrectly;
    CommonValue<SoftwareVersion> m_firmware;
    CommonValue<QHostAddress> m_address;
    CommonValue<bool> m_holdLastLook;
    // Whether the single selected device may be swapped for another on the network.
    bool m_canChangeDevice = false;
    std::array<QAction*, ACTION_COUNT> m_actions{};
    QPointer<QAction> m_beacon;
    DeviceHelper m_changeDevice;
    DeviceHelper m_reloadFirmware;
    DeviceHelper m_configureDevice;
};
