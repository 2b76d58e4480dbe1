#include "comms/node_beacon.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QIcon>

#include "archive/typed_access.h"
#include "comms/node_controller.h"
#include "comms/node_watcher.h"
#include "project/edition_constants.h"
#include "korvel_widgets/selection/selection_manager.h"
#include "output/controller.h"
#include "output/remote_device.h"
#include "widgets/action_texts.h"

namespace node_beacon_detail {

// The remote devices that carry a beacon.
bool hasBeacon(uint8_t typeCode)
{
    return typeCode == 'o' || typeCode == 'p' || typeCode == 'r' || typeCode == 's';
}

} // namespace node_beacon_detail

NodeBeacon::NodeBeacon(NodeController* controller, QObject* parent) : QObject(parent), m_controller(controller) {}

bool NodeBeacon::isBeaconOn(const NodeKey& key) const
{
    return key == m_controller->beaconNode();
}

void NodeBeacon::setBeacon(const NodeKey& key, bool on)
{
    if (key == m_controller->selectedNode()) {
        if (on == (m_controller->beaconNode() == key))
            return;
        if (on && key.isNull())
            return;
        m_controller->setBeacon(on);
        emit nodeBeaconChanged(key, on);
        return;
    }
    const NodeKey previous = m_controller->beaconNode();
    if (!previous.isNull() && previous == m_controller->selectedNode()) {
        m_controller->setBeacon(false);
        emit nodeBeaconChanged(previous, false);
    }
    m_controller->setSelectedNode(key);
    if (on && !key.isNull()) {
        m_controller->setBeacon(true);
        emit nodeBeaconChanged(key, true);
    }
}

void NodeBeacon::turnOff()
{
    const NodeKey key = m_controller->beaconNode();
    if (key.isNull())
        return;
    m_controller->setBeacon(false);
    emit nodeBeaconChanged(key, false);
}

SelectedNodeBeacon::SelectedNodeBeacon(NodeBeacon* nodeBeacon, NodeController* controller, SelectionManager* selection,
                                       QObject* parent)
    : QObject(parent), m_nodeBeacon(nodeBeacon), m_controller(controller), m_selection(selection),
      m_watcher(new NodeWatcher(controller, this)), m_action(new QAction(this))
{
    m_action->setCheckable(true);
    connect(m_action, &QAction::toggled, this, [this](bool on) { m_nodeBeacon->setBeacon(m_watcher->nodeKey(), on); });
    connect(m_nodeBeacon, &NodeBeacon::nodeBeaconChanged, this, &SelectedNodeBeacon::onNodeBeaconChanged);
    connect(m_watcher, &NodeWatcher::nodeKeyChanged, this, [this] { m_action->setChecked(false); });
    connect(m_watcher, &NodeWatcher::nodeChanged, this, &SelectedNodeBeacon::onNodeChanged);
    for (auto signal : {&NodeController::nodeFound, &NodeController::nodeLost, &NodeController::nodeConfigChanged})
        connect(m_controller, signal, this, &SelectedNodeBeacon::onRemoteDevicesChanged);
    retranslate();
    onNodeChanged();
}

SelectedNodeBeacon::~SelectedNodeBeacon() = default;

const NodeKey& SelectedNodeBeacon::watchedKey() const
{
    return m_watcher->nodeKey();
}

NodeKey SelectedNodeBeacon::selectedNodeKey() const
{
    if (m_arrayId == Archive::arrayOf<Controller>()) {
        if (const auto controller = Archive::get<Controller>(m_objectId))
            return NodeKey::ownModel(controller->kind(), controller->indexedName(0));
        return NodeKey();
    }
    if (m_arrayId != Archive::arrayOf<RemoteDevice>())
        return NodeKey();
    const auto device = Archive::get<RemoteDevice>(m_objectId);
    if (!device)
        return NodeKey();
    if (device->hasValidSetting()) {
        // No serial number: no unit is assigned to the device yet.
        const QString serial = device->serialNumber(0);
        return serial.isEmpty() ? NodeKey() : NodeKey::ownModel(device->typeCode(), serial);
    }
    // Found by its number: the unit is known only when exactly one of its type is there.
    const auto found = m_controller->nodes(device->typeCode(), device->number());
    if (found.size() == 1)
        return NodeKey::ownModel(device->typeCode(), found.first().first);
    return NodeKey();
}

void SelectedNodeBeacon::follow(const NodeKey& key)
{
    if (key.isNull())
        m_action->setChecked(false);
    m_watcher->setNodeKey(key);
    // Why the toggle is off depends on what is selected, not only on the unit watched.
    onNodeChanged();
}

void SelectedNodeBeacon::onSelectionChanged()
{
    const Archive::ArrayId controllers = Archive::arrayOf<Controller>();
    const Archive::ArrayId devices = Archive::arrayOf<RemoteDevice>();
    const auto& selectedControllers = m_selection->selection(controllers);
    const auto& selectedDevices = m_selection->selection(devices);
    m_arrayId = -1;
    m_objectId = Archive::INVALID_OBJECT;
    if (selectedControllers.count() == 1) {
        m_arrayId = controllers;
        m_objectId = Archive::ObjectId(selectedControllers.find_first());
    } else if (selectedDevices.count() == 1) {
        const auto objectId = Archive::ObjectId(selectedDevices.find_first());
        const auto device = Archive::get<RemoteDevice>(objectId);
        if (device && node_beacon_detail::hasBeacon(device->typeCode())) {
            m_arrayId = devices;
            m_objectId = objectId;
        }
    }
    follow(selectedNodeKey());
}

void SelectedNodeBeacon::onControllerChanged()
{
    if (m_arrayId == Archive::arrayOf<Controller>())
        follow(selectedNodeKey());
}

void SelectedNodeBeacon::onRemoteDevicesChanged()
{
    if (m_arrayId == Archive::arrayOf<RemoteDevice>())
        follow(selectedNodeKey());
}

void SelectedNodeBeacon::onNodeBeaconChanged(const NodeKey& key, bool on)
{
    if (key != m_watcher->nodeKey()) {
        m_action->setChecked(false);
        return;
    }
    // The mirror must not send the request back.
    const QSignalBlocker blocker(m_action);
    m_action->setChecked(on);
}

void SelectedNodeBeacon::onNodeChanged()
{
    const auto translated = [](const char* text) { return QCoreApplication::translate("SelectedNodeBeacon", text); };
    if (m_watcher->isFound()) {
        setEnabledOrSayWhy(m_action, m_watcher->isOnLocalNetwork(),
                           translated("The device is not on this computer's network."));
        return;
    }
    m_action->setChecked(false);
    QString whyNot;
    if (m_arrayId == -1)
        whyNot = translated("Select one controller or device.");
    else if (m_watcher->nodeKey().isNull())
        whyNot = translated("Assign a device first: Beacon flashes the status LEDs of the assigned device.");
    else if (m_watcher->nodeKey().identifier().isEmpty())
        // The project's controller with no unit assigned: nothing to look for on the network.
        whyNot = translated("No %1 is assigned to the project.").arg(QString(EditionConstants::controllerProductName));
    else
        whyNot = translated("The assigned device is not online.");
    setEnabledOrSayWhy(m_action, false, whyNot);
}

void SelectedNodeBeacon::retranslate()
{
    setActionTextAndToolTip(m_action, QCoreApplication::translate("SelectedNodeBeacon", "Beacon"),
                            QCoreApplication::translate("SelectedNodeBeacon",
                                                        "Identify associated device by flashing the status LEDs"));
    // The reason it is off, in the new language.
    if (!m_action->isEnabled())
        onNodeChanged();
}

void SelectedNodeBeacon::updateIcon(const ThemeIconLookup& themeIcon)
{
    m_action->setIcon(themeIcon(QStringLiteral("beacon")));
}
