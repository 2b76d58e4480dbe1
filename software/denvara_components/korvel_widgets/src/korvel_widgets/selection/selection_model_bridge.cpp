/*
 * Mirrors edits between a view's item selection and the manager, through hooks the derived class
 * supplies. A view edit raises m_updating, passes the affected objects to the hooks and has the
 * base class update the view; a manager change raises the same flag and is replayed as row
 * selections on the base. While the flag is up, select calls go directly to the base and
 * onSelectionChanged returns at once, so a change does not echo back.
 */
#include "korvel_widgets/selection/selection_model_bridge.h"

namespace {

// Restores the guard on every way out.
class UpdatingGuard
{
public:
    // The destructor writes false whatever the flag held before, so a nested guard would lift the
    // outer one early; the methods here test m_updating before making one.
    explicit UpdatingGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~UpdatingGuard() { m_flag = false; }
    UpdatingGuard(const UpdatingGuard&) = delete;
    UpdatingGuard& operator=(const UpdatingGuard&) = delete;

private:
    bool& m_flag;
};

} // namespace

SelectionModelBridge::SelectionModelBridge(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent)
{
}

SelectionManager::SelectFlags SelectionModelBridge::flagsOf(QItemSelectionModel::SelectionFlags command)
{
    // A command without Select, even a bare Clear, becomes a deselect: ClearAndSelect gives 1 | 4
    // = 5, Clear alone 2 | 4 = 6.
    SelectionManager::SelectFlags flags = (command & Select) ? SelectionManager::Select : SelectionManager::Deselect;
    if (command & Clear)
        flags |= SelectionManager::ClearFirst;
    return flags;
}

void SelectionModelBridge::clear()
{
    if (!m_updating) {
        UpdatingGuard guard(m_updating);
        clearManagerSelection();
    }
    QItemSelectionModel::clear();
}

void SelectionModelBridge::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    if (command != NoUpdate && !m_updating) {
        UpdatingGuard guard(m_updating);
        SelectionManager::SelectFlags flags;
        // A toggle is resolved here, before the base call below changes what isSelected reports.
        if (command & Select)
            flags = SelectionManager::Select;
        else if (command & Toggle)
            flags = isSelected(index) ? SelectionManager::Deselect : SelectionManager::Select;
        else
            flags = SelectionManager::Deselect;
        if (command & Clear)
            flags |= SelectionManager::ClearFirst;
        selectIndex(index, flags);
        // The base turns the index into a one-range selection through the virtual
        // overload; the guard keeps that from reaching the manager a second time.
        QItemSelectionModel::select(index, command);
        return;
    }
    QItemSelectionModel::select(index, command);
}

void SelectionModelBridge::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    if (command == NoUpdate || m_updating || !model()) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    QItemSelection mirrored;
    SelectionManager::SelectFlags flags = 0;
    {
        UpdatingGuard guard(m_updating);
        // A toggle of a whole selection applies one set of flags to every object; it
        // selects, as a toggle of rows that are not selected would.
        flags = flagsOf(command);
        if (command & Toggle && !(command & (Select | Deselect)))
            flags = (flags & SelectionManager::ClearFirst) | SelectionManager::Select;
        boost::dynamic_bitset<> rows(size_t(std::max(0, model()->rowCount(QModelIndex()))));
        beginCollect();
        QModelIndex fixedParent;
        bool stopped = false;
        for (const QModelIndex& index : selection.indexes()) {
            if (index.parent().isValid() && !fixedParent.isValid()) {
                fixedParent = index.parent();
            } else if (fixedParent.isValid() && index.parent() != fixedParent) {
                // Rows under several parents are not mirrored.
                rows.reset();
                stopped = true;
                break;
            }
            // A row selected over three columns brings three indexes, hence three collectIndex
            // calls but one bit. A row with no accepted index is left out of the view's selection
            // too.
            if (collectIndex(index)) {
                if (size_t(index.row()) >= rows.size())
                    rows.resize(size_t(index.row()) + 1);
                rows.set(size_t(index.row()));
            }
        }
        Q_UNUSED(stopped);
        buildItemSelection(fixedParent, rows, mirrored);
        applyCollected(flags);
    }
    QItemSelectionModel::SelectionFlags viewCommand = command;
    if (flags & SelectionManager::ClearFirst)
        viewCommand |= Clear;
    // The qualified call goes to the base directly, so releasing the guard first does not send
    // these rows to the manager again.
    QItemSelectionModel::select(mirrored, viewCommand);
}

// Joins neighbouring rows into ranges in column 0: rows 1, 2, 3 and 7 become the ranges 1 to 3 and
// 7 to 7.
void SelectionModelBridge::buildItemSelection(const QModelIndex& parent, const boost::dynamic_bitset<>& rows,
                                              QItemSelection& selection) const
{
    size_t first = rows.find_first();
    while (first != boost::dynamic_bitset<>::npos) {
        size_t last = first;
        while (last + 1 < rows.size() && rows.test(last + 1))
            ++last;
        selection.select(model()->index(int(first), 0, parent), model()->index(int(last), 0, parent));
        first = rows.find_next(last);
    }
}

void SelectionModelBridge::SelectionVisitor::visit(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    const QModelIndex index = m_bridge->indexForObject(arrayId, objectId);
    if (!index.isValid())
        return;
    // Row numbers repeat under different parents, so each parent needs its own bit set; top-level
    // rows gather under the invalid index.
    boost::dynamic_bitset<>& bits = rows[index.parent()];
    if (bits.size() <= size_t(index.row()))
        bits.resize(size_t(index.row()) + 1);
    bits.set(size_t(index.row()));
}

bool SelectionModelBridge::SelectionVisitor::wantsArray(Archive::ArrayId arrayId)
{
    return m_bridge->wantsArray(arrayId);
}

void SelectionModelBridge::applyVisited(const IdChangeSet& changes, QItemSelectionModel::SelectionFlags command)
{
    SelectionVisitor visitor(this);
    changes.visit(visitor);
    QItemSelection selection;
    for (const auto& [parent, rows] : visitor.rows)
        buildItemSelection(parent, rows, selection);
    // onSelectionChanged holds the guard here, so this virtual overload falls through to the base;
    // without it the rows would be written back to the manager.
    select(selection, command);
}

void SelectionModelBridge::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    if (m_updating || !model())
        return;
    UpdatingGuard guard(m_updating);
    // Deselection goes first, so a row shared by a leaving and an arriving object ends up
    // selected.
    applyVisited(deselected, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    applyVisited(selected, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
