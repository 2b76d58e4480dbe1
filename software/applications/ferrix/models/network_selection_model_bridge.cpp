#include "models/network_selection_model_bridge.h"

#include <QtCore/QAbstractProxyModel>

#include "appengine/zelvo_selection_manager.h"
#include "models/network_model.h"
#include "stations/station.h"

namespace network_selection_model_bridge_detail {

struct RowObject
{
    Archive::ArrayId arrayId = -1;
    Archive::ObjectId objectId = Archive::INVALID_OBJECT;
};

// What a row of the view's model stands for; no array for an invalid index.
RowObject objectOf(const QModelIndex& index)
{
    if (!index.isValid())
        return {};
    bool arrayOk = false;
    bool idOk = false;
    const int arrayId = index.data(NetworkModel::ArrayRole).toInt(&arrayOk);
    const uint objectId = index.data(NetworkModel::ObjectRole).toUInt(&idOk);
    if (!arrayOk || !idOk)
        return {};
    return {Archive::ArrayId(arrayId), Archive::ObjectId(objectId)};
}

} // namespace network_selection_model_bridge_detail

NetworkSelectionModelBridge::NetworkSelectionModelBridge(NetworkModel& network, ZelvoSelectionManager& selection,
                                                         QAbstractItemModel* model, QObject* parent)
    : SelectionModelBridge(model, parent)
    , m_network(&network)
    , m_manager(&selection)
    , m_pendingControllers(ID_BITS)
    , m_pendingRemoteDevices(ID_BITS)
{
    connect(m_manager, &SelectionManager::selectionChanged, this, &SelectionModelBridge::onSelectionChanged);
}

void NetworkSelectionModelBridge::selectIndex(const QModelIndex& index, SelectFlags flags)
{
    const auto row = network_selection_model_bridge_detail::objectOf(index);
    if (row.arrayId == NetworkModel::CONTROLLER_ARRAY)
        m_manager->selectController(row.objectId, flags);
    else if (row.arrayId == NetworkModel::REMOTE_DEVICE_ARRAY)
        m_manager->selectRemoteDevice(row.objectId, flags);
}

bool NetworkSelectionModelBridge::wantsArray(Archive::ArrayId arrayId)
{
    return arrayId == NetworkModel::CONTROLLER_ARRAY || arrayId == NetworkModel::REMOTE_DEVICE_ARRAY;
}

QModelIndex NetworkSelectionModelBridge::indexForObject(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    if (!m_network)
        return {};
    const int row = m_network->rowOfObject(arrayId, objectId);
    if (row < 0)
        return {};
    const QModelIndex source = m_network->index(row, 0);
    if (model() == m_network)
        return source;
    // One proxy in front of the network list; a proxy of anything else has no such row.
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model());
    if (proxy && proxy->sourceModel() == m_network)
        return proxy->mapFromSource(source);
    return {};
}

void NetworkSelectionModelBridge::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    m_droppedOtherKind = false;
    SelectionModelBridge::select(selection, command);
    if (!m_droppedOtherKind)
        return;
    m_droppedOtherKind = false;
    const Archive::ArrayId dropped =
        m_pendingControllers.any() ? NetworkModel::REMOTE_DEVICE_ARRAY : NetworkModel::CONTROLLER_ARRAY;
    QItemSelection stale;
    for (const QModelIndex& index : selectedIndexes()) {
        if (network_selection_model_bridge_detail::objectOf(index).arrayId == dropped)
            stale.select(index, index);
    }
    // Past the bridge: the manager holds none of these rows already.
    if (!stale.isEmpty())
        QItemSelectionModel::select(stale, QItemSelectionModel::Deselect);
}

void NetworkSelectionModelBridge::beginCollect()
{
    m_pendingControllers.reset();
    m_pendingRemoteDevices.reset();
}

bool NetworkSelectionModelBridge::collectIndex(const QModelIndex& index)
{
    const auto row = network_selection_model_bridge_detail::objectOf(index);
    // An id the sets cannot hold has no bit; the row is not taken.
    if (row.objectId >= ID_BITS)
        return false;
    if (row.arrayId == NetworkModel::CONTROLLER_ARRAY) {
        m_pendingControllers.set(row.objectId);
        m_droppedOtherKind = m_droppedOtherKind || m_pendingRemoteDevices.any();
        m_pendingRemoteDevices.reset();
        return true;
    }
    if (row.arrayId == NetworkModel::REMOTE_DEVICE_ARRAY) {
        m_pendingRemoteDevices.set(row.objectId);
        m_droppedOtherKind = m_droppedOtherKind || m_pendingControllers.any();
        m_pendingControllers.reset();
        return true;
    }
    return false;
}

void NetworkSelectionModelBridge::applyCollected(SelectFlags& flags)
{
    // The manager keeps the controller and the devices apart; when a call clears the other
    // kind, the view is cleared too, as the manager's announcement does not reach this
    // bridge while it selects.
    if (m_pendingControllers.any()) {
        if (m_manager->isSelected(NetworkModel::REMOTE_DEVICE_ARRAY, Archive::INVALID_OBJECT))
            flags |= SelectionManager::ClearFirst;
        m_manager->selectController(Archive::ObjectId(m_pendingControllers.find_first()), flags);
        return;
    }
    if (m_pendingRemoteDevices.any()) {
        const bool stationsBefore = m_manager->isSelected(Station::ARRAY_ID, Archive::INVALID_OBJECT);
        if (m_manager->isSelected(NetworkModel::CONTROLLER_ARRAY, Archive::INVALID_OBJECT))
            flags |= SelectionManager::ClearFirst;
        m_manager->selectRemoteDevices(m_pendingRemoteDevices, flags);
        // Devices with and without a station are not selected together either.
        if (m_manager->isSelected(Station::ARRAY_ID, Archive::INVALID_OBJECT) != stationsBefore)
            flags |= SelectionManager::ClearFirst;
        return;
    }
    clearManagerSelection();
}

void NetworkSelectionModelBridge::clearManagerSelection()
{
    m_manager->lock();
    m_manager->clearSelection(NetworkModel::CONTROLLER_ARRAY);
    m_manager->clearSelection(NetworkModel::REMOTE_DEVICE_ARRAY);
    m_manager->unlock();
}
