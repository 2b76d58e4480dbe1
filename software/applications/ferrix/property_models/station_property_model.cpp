/*
 * Shows and edits the placement and simulation settings of the selected stations. Selection,
 * archive and node events lead to refreshAll() or one of its parts, which fold the stations into
 * CommonValue members and announce what changed; value() and flags() answer from those members
 * without reading the archive. Edits go the other way: setValue() and offsetValue() push undo
 * commands and leave the members alone, so a new value shows once the stations have been read
 * again. The simulated orientation joins two sources, the setting stored in the station and the
 * orientation its device reports over the network.
 */
#include "property_models/station_property_model.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaType>
#include <QtCore/QPointF>
#include <QtGui/QAction>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/station_space_commands.h"
#include "comms/node_controller.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "models/space_filter_models.h"
#include "models/space_model.h"
#include "output/layout.h"
#include "output/remote_device.h"
#include "ru_dev/commands/set_property_command.h"
#include "ru_dev/commands/station_commands.h"
#include "stations/touch_station.h"
#include "widgets/action_texts.h"

namespace station_property_model_detail {

// setValue() hands this and the accessors below to SetPropertyCommand in pairs, a getter and a
// setter for one field, so their types must match the command's template arguments.
bool allowsPairingOf(const TouchStation* station)
{
    return station->allowsMobilePairing;
}
void setAllowsPairingOf(TouchStation* station, bool allows)
{
    station->allowsMobilePairing = allows;
}
// The cast turns the stored field into the enumeration the command is typed on; updateValues()
// applies the same cast when it reads the station.
Touch::Orientation simulationOrientationOf(const TouchStation* station)
{
    return Touch::Orientation(station->simulationOrientation);
}
void setSimulationOrientationOf(TouchStation* station, Touch::Orientation orientation)
{
    station->simulationOrientation = orientation;
}
bool followsDeviceOf(const TouchStation* station)
{
    return station->simulationFollowsDevice;
}
void setFollowsDeviceOf(TouchStation* station, bool follows)
{
    station->simulationFollowsDevice = follows;
}

using SetTouchStationFlagCommand = SetPropertyCommand<TouchStation, bool, bool>;
using SetTouchStationOrientationCommand = SetPropertyCommand<TouchStation, Touch::Orientation, Touch::Orientation>;

// Uses the same translation context as the direct translate() calls in updateActions(), so the
// page's texts are looked up in one place.
QString translated(const char* text)
{
    return QCoreApplication::translate("StationPropertyModel", text);
}

// A device reports its own orientation only while it is reachable: heard with an address,
// on the right network and running firmware we accept.
constexpr uint32_t UNREACHABLE_FLAGS = NodeInfo::WrongNetwork | NodeInfo::FirmwareMismatch;

// Size of the set of space ids built in updateActions(). Its bits run from 0 to 29, so an id must
// be checked against this before its bit is set.
constexpr size_t SPACE_BITS = 30;

} // namespace station_property_model_detail

// Reads no station yet: the members stay empty until an event calls one of the refresh methods.
// The pointers in members are kept and used later but not owned, while the actions and the filter
// model are children of this object and go with it.
StationPropertyModel::StationPropertyModel(const EditingContext& editing, const Members& members, QObject* parent)
    : AbstractPropertyModel(parent), m_editing(editing), m(members)
{
    qRegisterMetaType<Touch::Orientation>("Touch::Orientation");
    // The actions must exist before they are connected and before retranslate() writes their
    // texts. They start hidden and disabled, and updateActions() decides both states from the
    // selection.
    for (QAction*& action : m_actions) {
        action = new QAction(this);
        action->setEnabled(false);
        action->setVisible(false);
    }
    connect(m_actions[EditInterfaceAction], &QAction::triggered, this, &StationPropertyModel::editInterface);
    connect(m_actions[PreviewInterfaceAction], &QAction::triggered, this, &StationPropertyModel::previewInterface);
    m_spaces = new SpaceFilterModel(m.geometryCache, this);
    m_spaces->setSourceModel(m.spaces);
    // Without a node controller the page still works, but device state is then worked out again
    // only on selection, station and remote device changes.
    if (NodeController* nodes = m.nodeController) {
        connect(nodes, &NodeController::nodeFound, this, &StationPropertyModel::updateDeviceState);
        connect(nodes, &NodeController::nodeLost, this, &StationPropertyModel::updateDeviceState);
        connect(nodes, &NodeController::nodeConfigChanged, this, &StationPropertyModel::updateDeviceState);
    }
    retranslate();
}

QVariant StationPropertyModel::value(int propertyId) const
{
    switch (propertyId) {
    case SelectionCount:
        return m_count;
    case ModelClass:
        return m_modelClass.toVariant();
    case Space:
        return m_space.toVariant();
    case X:
        return m_x.toVariant();
    case Y:
        return m_y.toVariant();
    case CanvasSize:
        return m_canvasSize;
    case AllowsMobilePairing:
        return m_allowsMobilePairing.toVariant();
    case SimulationOrientation: {
        // Stations that disagree about following their device count as not following here, so the
        // stored orientation is used, which is itself empty if it is mixed.
        const bool followsDevice = m_usesDeviceOrientation.isCommon() && m_usesDeviceOrientation.value();
        if (!followsDevice)
            return m_simulationOrientation.toVariant();
        // With some devices online and others not, no single source applies. Two following
        // stations, one online and one offline, therefore give an empty value.
        if (!m_deviceOnline.isCommon())
            return {};
        // An offline device has nothing to report, so the stored orientation stands in for it even
        // though the stations are set to follow.
        return m_deviceOnline.value() ? m_deviceOrientation.toVariant() : m_simulationOrientation.toVariant();
    }
    case UsesDeviceOrientation:
        return m_usesDeviceOrientation.toVariant();
    default:
        return {};
    }
}

// Each case builds one command for the whole selection and returns the result of the push. Nothing
// is announced here; the values follow when the changed stations are read again.
bool StationPropertyModel::setValue(int propertyId, const QVariant& value)
{
    using namespace station_property_model_detail;
    const bitvector& stations = selectedStations();
    UndoManager* undo = m_editing.undoManager();
    switch (propertyId) {
    case Space:
        return undo->push(
            new SetStationSpaceLocationCommand(stations, int32_t(value.toUInt()), m_editing, m.geometryCache));
    // The axis that is not edited is passed as nullopt, not as the shown value, because the
    // selected stations may differ in it and there may be no common number to pass.
    case X:
        return undo->push(new SetStationPositionCommand(stations, value.toDouble(), std::nullopt));
    case Y:
        return undo->push(new SetStationPositionCommand(stations, std::nullopt, value.toDouble()));
    case AllowsMobilePairing: {
        // The command starts from INVALID_OBJECT and so names no station itself; addTargets()
        // supplies the selection and has to come before the push. The two orientation cases below
        // are built the same way.
        auto* command = new SetTouchStationFlagCommand(Archive::INVALID_OBJECT, value.toBool(), &allowsPairingOf,
                                                       &setAllowsPairingOf,
                                                       translated("Set Device Allows Mobile Pairing"),
                                                       &SetTouchStationFlagCommand::classArray, true);
        command->addTargets(stations, value.toBool());
        return undo->push(command);
    }
    case SimulationOrientation: {
        const auto orientation = Touch::Orientation(value.toUInt());
        auto* command = new SetTouchStationOrientationCommand(
            Archive::INVALID_OBJECT, orientation, &simulationOrientationOf, &setSimulationOrientationOf,
            translated("Set Device Simulation Orientation"), &SetTouchStationOrientationCommand::classArray, true);
        command->addTargets(stations, orientation);
        return undo->push(command);
    }
    case UsesDeviceOrientation: {
        auto* command = new SetTouchStationFlagCommand(
            Archive::INVALID_OBJECT, value.toBool(), &followsDeviceOf, &setFollowsDeviceOf,
            translated("Set Simulation Orientation Uses Device Orientation"),
            &SetTouchStationFlagCommand::classArray, true);
        command->addTargets(stations, value.toBool());
        return undo->push(command);
    }
    default:
        return false;
    }
}

// Only positions can be shifted. The other axis gets an offset of 0, so an X offset of 1.5 becomes
// (1.5, 0) and a Y offset of 1.5 becomes (0, 1.5).
bool StationPropertyModel::offsetValue(int propertyId, const QVariant& offset)
{
    if (propertyId != X && propertyId != Y)
        return false;
    const QPointF by = propertyId == X ? QPointF(offset.toDouble(), 0) : QPointF(0, offset.toDouble());
    return m_editing.undoManager()->push(new OffsetStationPositionCommand(selectedStations(), by));
}

AbstractPropertyModel::Flags StationPropertyModel::flags(int propertyId) const
{
    const Flags shown = Flags(Enabled | Visible);
    switch (propertyId) {
    case X:
    case Y:
        // A position means something only within one space.
        return m_space.isCommon() ? shown : Flags(Visible);
    case AllowsMobilePairing:
        // Enabled without Visible hides the setting. A mixed model class hides it as well, since
        // one touch screen among other stations is not a common class.
        return m_modelClass.isCommon() && m_modelClass.value() == StationModel::TouchScreen ? shown : Flags(Enabled);
    case SimulationOrientation: {
        // Past this test the stations all follow their devices, disagree about it or have no such
        // setting. The orientation can then be edited only if every device is offline; a single
        // online one among three makes it read-only.
        if (m_usesDeviceOrientation.isCommon() && !m_usesDeviceOrientation.value())
            return shown;
        // While the devices report their orientation, it is theirs to set.
        return m_deviceOnline.isCommon() && !m_deviceOnline.value() ? shown : Flags(Visible);
    }
    default:
        return shown;
    }
}

QAction* StationPropertyModel::action(int actionId) const
{
    // Ids outside 0 to ACTION_COUNT - 1 give null. The range test comes first because a negative
    // id cast to size_t would index far past the array.
    return actionId >= 0 && actionId < ACTION_COUNT ? m_actions[size_t(actionId)] : nullptr;
}

QList<int> StationPropertyModel::propertyIds() const
{
    return {SelectionCount, Space, X, Y, AllowsMobilePairing, SimulationOrientation, UsesDeviceOrientation};
}

void StationPropertyModel::retranslate()
{
    using namespace station_property_model_detail;
    setActionTextAndToolTip(m_actions[EditInterfaceAction], translated("Edit interface..."),
                            translated("Configure the selected device"));
    setActionTextAndToolTip(m_actions[PreviewInterfaceAction], translated("Preview interface"),
                            translated("Open a preview of the device's interface in a new window"));
}

void StationPropertyModel::updateIcons()
{
    m_actions[EditInterfaceAction]->setIcon(ZelvoAppTheme::icon(QStringLiteral("edit")));
    m_actions[PreviewInterfaceAction]->setIcon(ZelvoAppTheme::icon(QStringLiteral("media_play")));
}

// A change of stations affects everything shown. A change of remote devices alone matters only to
// the actions, whose visibility compares the number of selected devices with the number of
// selected stations.
void StationPropertyModel::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    if (deselected.contains(Station::ARRAY_ID) || selected.contains(Station::ARRAY_ID))
        refreshAll();
    else if (deselected.contains(RemoteDevice::ARRAY_ID) || selected.contains(RemoteDevice::ARRAY_ID))
        updateActions();
}

// With no station selected a commit cannot change what is shown, so the reading is skipped.
// Emptying the selection is handled by onSelectionChanged().
void StationPropertyModel::onStationsChanged()
{
    if (selectedStations().any())
        refreshAll();
}

// An edited remote device may now match another node or none, which affects the online state and
// reported orientation but none of the values stored in the stations.
void StationPropertyModel::onRemoteDevicesChanged()
{
    updateDeviceState();
}

void StationPropertyModel::updateCanvasSize()
{
    const auto layout = Archive::get<Layout>(0);
    // Without a layout this is a default QSize, which equals the initial m_canvasSize, so a
    // project that never had one announces nothing.
    const QSize size = layout ? layout->properties().size : QSize();
    if (size == m_canvasSize)
        return;
    m_canvasSize = size;
    notifyValueChanged(CanvasSize);
}

const bitvector& StationPropertyModel::selectedStations() const
{
    return m_editing.selectionManager()->selection(Station::ARRAY_ID);
}

// The space filter gets the new selection first, so that listeners told about a new Space value by
// updateValues() already find the list of spaces that fits it.
void StationPropertyModel::refreshAll()
{
    m_spaces->setObjects(Station::ARRAY_ID, selectedStations());
    updateValues();
    updateDeviceState();
    updateActions();
}

// Folds the selection into local values and then assigns them to the members, announcing a
// property only where assign() reports a change. Stations at x 2 and 2 give a common 2; stations
// at 2 and 5 give no common value.
void StationPropertyModel::updateValues()
{
    uint count = 0;
    CommonValue<uint> modelClass;
    CommonValue<uint> space;
    CommonValue<double> x;
    CommonValue<double> y;
    CommonValue<bool> pairing;
    CommonValue<Touch::Orientation> orientation;
    CommonValue<bool> followsDevice;
    const bitvector& stations = selectedStations();
    for (size_t id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        const auto station = Archive::get<Station>(Archive::ObjectId(id));
        // A selected id may have no station behind it in the archive. It is left out of the count
        // too, so SelectionCount can be lower than the number of selected bits.
        if (!station)
            continue;
        ++count;
        modelClass.add(station->model.modelClass);
        space.add(uint(station->location.spaceId));
        x.add(station->location.position.x());
        y.add(station->location.position.y());
        // The cast yields null for other kinds of station, so the three touch settings are common
        // or mixed among the touch stations alone and stay empty when there are none.
        if (const auto touch = Archive::ConstObjectPtr<TouchStation>::castFrom(station)) {
            pairing.add(touch->allowsMobilePairing);
            orientation.add(Touch::Orientation(touch->simulationOrientation));
            followsDevice.add(touch->simulationFollowsDevice);
        }
    }
    if (count != m_count) {
        m_count = count;
        notifyValueChanged(SelectionCount);
    }
    // flags() derives the visibility of mobile pairing from the model class, so the flags must be
    // announced along with the class. Space does the same for X and Y below.
    if (m_modelClass.assign(modelClass)) {
        notifyValueChanged(ModelClass);
        notifyFlagsChanged(AllowsMobilePairing);
    }
    if (m_space.assign(space)) {
        notifyValueChanged(Space);
        notifyFlagsChanged(X);
        notifyFlagsChanged(Y);
    }
    if (m_x.assign(x))
        notifyValueChanged(X);
    if (m_y.assign(y))
        notifyValueChanged(Y);
    if (m_allowsMobilePairing.assign(pairing))
        notifyValueChanged(AllowsMobilePairing);
    if (m_simulationOrientation.assign(orientation))
        notifyValueChanged(SimulationOrientation);
    // This setting chooses the source of the simulated orientation and whether it can be edited,
    // so both are announced even if the stored orientation stayed the same.
    if (m_usesDeviceOrientation.assign(followsDevice)) {
        notifyValueChanged(UsesDeviceOrientation);
        notifyValueChanged(SimulationOrientation);
        notifyFlagsChanged(SimulationOrientation);
    }
}

// Looks up the node behind each selected station and folds its online state and reported
// orientation. It is also the slot for node signals, so it may run without any change of selection
// and must stay quiet when nothing differs.
void StationPropertyModel::updateDeviceState()
{
    using namespace station_property_model_detail;
    CommonValue<bool> online;
    CommonValue<Touch::Orientation> orientation;
    NodeController* nodes = m.nodeController;
    const bitvector& stations = selectedStations();
    for (size_t id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        // A negative id means that no remote device belongs to the station. The device then stays
        // null and info keeps its default contents.
        const int32_t deviceId = UsageTracker::remoteDeviceOfStation(int32_t(id));
        Archive::ConstObjectPtr<RemoteDevice> device;
        if (deviceId >= 0)
            device = Archive::get<RemoteDevice>(Archive::ObjectId(deviceId));
        NodeInfo info;
        if (device && nodes)
            info = nodes->nodeInfo(NodeKey::ownModel(device->typeCode(), device->serialNumber()));
        const bool isOnline = !info.senderAddress.ip().isNull() && (info.flags & UNREACHABLE_FLAGS) == 0;
        online.add(isOnline);
        // An offline station adds Unspecified instead of being skipped, so an online and an
        // offline station do not pass for a common reported orientation unless the online one
        // reports Unspecified too.
        orientation.add(isOnline ? Touch::Orientation(info.deviceSettings.orientation) : Touch::Unspecified);
    }
    const bool onlineChanged = m_deviceOnline.assign(online);
    const bool orientationChanged = m_deviceOrientation.assign(orientation);
    if (onlineChanged || orientationChanged) {
        notifyValueChanged(SimulationOrientation);
        notifyFlagsChanged(SimulationOrientation);
    }
}

// Depends on the selected stations, their spaces and the number of selected remote devices, not on
// whether the devices are online, so updateDeviceState() has no need to call it.
void StationPropertyModel::updateActions()
{
    using namespace station_property_model_detail;
    const bitvector& stations = selectedStations();
    const size_t n = stations.count();
    const size_t d = m_editing.selectionManager()->selection(RemoteDevice::ARRAY_ID).count();
    bitvector spaces(SPACE_BITS);
    for (size_t id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        const auto station = Archive::get<Station>(Archive::ObjectId(id));
        if (station && station->location.spaceId < SPACE_BITS)
            spaces.set(station->location.spaceId);
    }
    // Needs exactly one distinct space. Stations in spaces 3, 3 and 3 set one bit and enable the
    // action; stations in 3 and 7 set two and disable it.
    setEnabledOrSayWhy(m_actions[EditInterfaceAction], n > 0 && spaces.count() == 1,
                       QCoreApplication::translate("StationPropertyModel",
                                                   "Select stations placed in one space to edit their interface."));
    // Shown when as many remote devices as stations are selected: two of each shows the action,
    // two stations with one device hides it. With nothing selected 0 equals 0, so it is shown but
    // disabled.
    m_actions[EditInterfaceAction]->setVisible(d == n);
    setEnabledOrSayWhy(m_actions[PreviewInterfaceAction], n == 1,
                       QCoreApplication::translate("StationPropertyModel", "Select one station to preview."));
    m_actions[PreviewInterfaceAction]->setVisible(d == n);
}

void StationPropertyModel::editInterface()
{
    if (m_editor && selectedStations().any())
        m_editor(selectedStations());
}

void StationPropertyModel::previewInterface()
{
    if (!m_preview)
        return;
    // A copy, unlike the reference used elsewhere, so the walk keeps its own set of ids even if
    // opening a preview changes the selection.
    const bitvector stations = selectedStations();
    for (size_t id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id))
        m_preview(int32_t(id));
}
