#pragma once

#include <cstdint>

#include "korvel_widgets/selection/selection_model_bridge.h"

class ZelvoSelectionManager;

// The selection model of an object list view: keeps the view's selection and the
// application's selection manager in step for one project array. Ids are read from one
// item role of the view's model; a selection of several rows is collected into a set of
// `capacity` bits and handed over at once. Subclasses name the manager's two calls and
// the way from an object to its row.
class ZelvoSelectionModelBridge : public SelectionModelBridge
{
    Q_OBJECT

public:
    using Bits = SelectionManager::Bits;
    using SelectFlags = SelectionManager::SelectFlags;

    ZelvoSelectionModelBridge(ZelvoSelectionManager* manager, QAbstractItemModel* model, Archive::ArrayId array,
                              uint32_t capacity, int idRole, QObject* parent = nullptr);

    Archive::ArrayId array() const { return m_array; }
    uint32_t capacity() const { return m_capacity; }
    // The ids collected from the last view selection.
    const Bits& pending() const { return m_pending; }

protected:
    void selectIndex(const QModelIndex& index, SelectFlags flags) override;
    bool wantsArray(Archive::ArrayId arrayId) override;
    void beginCollect() override;
    bool collectIndex(const QModelIndex& index) override;
    void applyCollected(SelectFlags& flags) override;
    void clearManagerSelection() override;

    // One object, or a set of them, selected or deselected with the manager's flags.
    virtual void selectObject(Archive::ObjectId objectId, SelectFlags flags) = 0;
    virtual void selectObjects(const Bits& objectIds, SelectFlags flags) = 0;

    ZelvoSelectionManager& manager() const { return *m_manager; }

private:
    // The id under the id role, or INVALID_OBJECT for an invalid index.
    Archive::ObjectId idOf(const QModelIndex& index) const;

    ZelvoSelectionManager* m_manager;
    Archive::ArrayId m_array;
    Bits m_pending;
    uint32_t m_capacity;
    int m_idRole;
};
