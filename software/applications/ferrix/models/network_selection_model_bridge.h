#pragma once

#include "korvel_widgets/selection/selection_model_bridge.h"

class NetworkModel;
class ZelvoSelectionManager;

// The selection model of the network pane's list: a row selects the controller (array 19)
// or a remote device (array 20) in the application's selection, and what is selected
// elsewhere selects the rows. The two kinds are never selected together; of a view
// selection that holds both, the kind collected last is taken. The view's model is the
// application's NetworkModel or one proxy in front of it; the view becomes the parent.
class NetworkSelectionModelBridge : public SelectionModelBridge
{
    Q_OBJECT

public:
    using Bits = SelectionManager::Bits;
    using SelectFlags = SelectionManager::SelectFlags;

    // The capacity of both arrays.
    static constexpr size_t ID_BITS = 40;

    NetworkSelectionModelBridge(NetworkModel& network, ZelvoSelectionManager& selection, QAbstractItemModel* model,
                                QObject* parent = nullptr);

    const Bits& pendingControllers() const { return m_pendingControllers; }
    const Bits& pendingRemoteDevices() const { return m_pendingRemoteDevices; }

    using SelectionModelBridge::select;
    // After a view selection of both kinds, the rows of the kind that was dropped are
    // deselected again: the framework keeps every row it offered and that was taken.
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;

protected:
    void selectIndex(const QModelIndex& index, SelectFlags flags) override;
    bool wantsArray(Archive::ArrayId arrayId) override;
    QModelIndex indexForObject(Archive::ArrayId arrayId, Archive::ObjectId objectId) override;
    void beginCollect() override;
    bool collectIndex(const QModelIndex& index) override;
    void applyCollected(SelectFlags& flags) override;
    void clearManagerSelection() override;

private:
    NetworkModel* m_network;
    ZelvoSelectionManager* m_manager;
    Bits m_pendingControllers;
    Bits m_pendingRemoteDevices;
    // A collection dropped ids of the other kind.
    bool m_droppedOtherKind = false;
};
