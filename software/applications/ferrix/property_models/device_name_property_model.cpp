/*
 * Shows and edits one name for the selected remote devices and stations. refresh() walks both
 * selections, folds each display name and its generated flag into two local CommonValue entries,
 * then stores them in m_name and m_defaultName, from which value() and flags() answer. setValue()
 * changes neither entry: it pushes a command, and the new name arrives when a commit of either
 * array reaches onRemoteDevicesChanged() or onStationsChanged().
 */
#include "property_models/device_name_property_model.h"

#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "naming/object_names.h"
#include "output/remote_device.h"
#include "ru_dev/commands/device_identity_commands.h"
#include "stations/station.h"

namespace device_name_property_model_detail {

// The naming tables' brand of device names.
constexpr uint8_t DEVICE_NAME_BRAND = 0;

} // namespace device_name_property_model_detail

DeviceNamePropertyModel::DeviceNamePropertyModel(const EditingContext& editing, QObject* parent)
    : AbstractPropertyModel(parent), m_editing(editing)
{
}

QVariant DeviceNamePropertyModel::value(int propertyId) const
{
    return propertyId == Name ? m_name.toVariant() : QVariant();
}

bool DeviceNamePropertyModel::setValue(int propertyId, const QVariant& value)
{
    if (propertyId != Name)
        return false;
    const QString name = value.toString();
    // Clearing names that differ would be a guess the user did not make.
    if (name.isEmpty() && !m_name.isCommon())
        return false;
    return m_editing.undoManager()->push(new SetDeviceNameCommand(selectedDevices(), selectedStations(), name));
}

AbstractPropertyModel::Flags DeviceNamePropertyModel::flags(int propertyId) const
{
    if (propertyId != Name)
        return AbstractPropertyModel::flags(propertyId);
    const Flags shown = Flags(Enabled | Visible);
    // The placeholder flag needs every gathered name to be generated. One generated name beside
    // one typed name makes m_defaultName mixed, and the flag stays off.
    return m_defaultName.isCommon() && m_defaultName.value() ? Flags(shown | Placeholder) : shown;
}

void DeviceNamePropertyModel::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    for (const Archive::ArrayId array : {RemoteDevice::ARRAY_ID, Station::ARRAY_ID}) {
        // One refresh() covers both arrays, so the first hit ends the loop.
        if (deselected.contains(array) || selected.contains(array)) {
            refresh();
            return;
        }
    }
}

void DeviceNamePropertyModel::onRemoteDevicesChanged()
{
    // A commit that cannot touch the shown name is dropped here, before the names are built again.
    if (selectedDevices().any())
        refresh();
}

void DeviceNamePropertyModel::onStationsChanged()
{
    if (selectedStations().any())
        refresh();
}

const bitvector& DeviceNamePropertyModel::selectedDevices() const
{
    return m_editing.selectionManager()->selection(RemoteDevice::ARRAY_ID);
}

const bitvector& DeviceNamePropertyModel::selectedStations() const
{
    return m_editing.selectionManager()->selection(Station::ARRAY_ID);
}

void DeviceNamePropertyModel::refresh()
{
    using namespace device_name_property_model_detail;
    CommonValue<QString> name;
    CommonValue<bool> defaultName;
    const bitvector& devices = selectedDevices();
    for (size_t id = devices.find_first(); id != bitvector::npos; id = devices.find_next(id)) {
        const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(id));
        // A station link that shows a station is named by that station.
        if (!device || device->primaryValue() != RemoteDevice::NONE)
            continue;
        bool generated = false;
        name.add(ObjectNames::remoteDeviceName(Archive::ObjectId(id), DEVICE_NAME_BRAND, false, false, &generated));
        defaultName.add(generated);
    }
    const bitvector& stations = selectedStations();
    for (size_t id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        // A selected id whose station cannot be read adds neither a name nor a flag, so it cannot
        // make the entries mixed.
        if (!Archive::get<Station>(Archive::ObjectId(id)))
            continue;
        bool generated = false;
        name.add(Station::displayName(int32_t(id), false, &generated));
        defaultName.add(generated);
    }
    // Both assignments run before the test. Joined by || in one condition, the second would be
    // skipped once the first reported a change, and m_defaultName would keep its old state.
    const bool nameChanged = m_name.assign(name);
    const bool defaultChanged = m_defaultName.assign(defaultName);
    if (nameChanged || defaultChanged)
        notifyValueChanged(Name);
}
