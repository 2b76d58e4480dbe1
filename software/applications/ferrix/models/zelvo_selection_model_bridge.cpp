#include "models/zelvo_selection_model_bridge.h"

#include "appengine/zelvo_selection_manager.h"

ZelvoSelectionModelBridge::ZelvoSelectionModelBridge(ZelvoSelectionManager* manager, QAbstractItemModel* model,
                                                     Archive::ArrayId array, uint32_t capacity, int idRole,
                                                     QObject* parent)
    : SelectionModelBridge(model, parent)
    , m_manager(manager)
    , m_array(array)
    , m_pending(capacity)
    , m_capacity(capacity)
    , m_idRole(idRole)
{
    connect(m_manager, &SelectionManager::selectionChanged, this, &SelectionModelBridge::onSelectionChanged);
}

Archive::ObjectId ZelvoSelectionModelBridge::idOf(const QModelIndex& index) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return Archive::INVALID_OBJECT;
    bool ok = false;
    const uint id = index.data(m_idRole).toUInt(&ok);
    return ok ? Archive::ObjectId(id) : Archive::INVALID_OBJECT;
}

void ZelvoSelectionModelBridge::selectIndex(const QModelIndex& index, SelectFlags flags)
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return;
    // The manager ignores an id past its set but still clears first when asked.
    selectObject(idOf(index), flags);
}

bool ZelvoSelectionModelBridge::wantsArray(Archive::ArrayId arrayId)
{
    return arrayId == m_array;
}

void ZelvoSelectionModelBridge::beginCollect()
{
    m_pending.reset();
}

bool ZelvoSelectionModelBridge::collectIndex(const QModelIndex& index)
{
    const Archive::ObjectId id = idOf(index);
    // An id the set cannot hold is not taken: it has no bit to set, and a row the view
    // showed selected would reach the manager unselected.
    if (id == Archive::INVALID_OBJECT || id >= m_pending.size())
        return false;
    m_pending.set(id);
    return true;
}

void ZelvoSelectionModelBridge::applyCollected(SelectFlags& flags)
{
    selectObjects(m_pending, flags);
}

void ZelvoSelectionModelBridge::clearManagerSelection()
{
    m_manager->clearSelection(m_array);
}
