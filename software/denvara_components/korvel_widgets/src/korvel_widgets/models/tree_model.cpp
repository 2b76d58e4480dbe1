/*
 * Maps Qt model indexes onto a tree of nodes, each owned by its parent, with the root held by the
 * model itself. An index carries its node as internal pointer, and an invalid index stands for the
 * root, so lookups start at itemOf(). Nodes must therefore outlive the indexes that point at them.
 * Nothing here emits change signals.
 */
#include "korvel_widgets/models/tree_model.h"

TreeModelItem::TreeModelItem(TreeModelItem* parent) : m_parent(parent)
{
    // The parent takes ownership through a unique_ptr, so a node with a parent must be created
    // with new and not be deleted elsewhere.
    if (parent)
        parent->m_children.emplace_back(this);
}

TreeModelItem::~TreeModelItem() = default;

QVariant TreeModelItem::data(int column, int role) const
{
    return m_values.value(std::make_pair(column, role));
}

bool TreeModelItem::setData(int column, int role, const QVariant& value)
{
    m_values.insert(std::make_pair(column, role), value);
    return true;
}

int TreeModelItem::row() const
{
    if (!m_parent)
        return 0;
    const auto& siblings = m_parent->m_children;
    // The position is searched, not stored, so it stays right when siblings change, at a cost that
    // grows with their number.
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this)
            return int(i);
    }
    return 0;
}

TreeModelItem* TreeModelItem::child(int row) const
{
    return row >= 0 && row < childCount() ? m_children[size_t(row)].get() : nullptr;
}

TreeModel::TreeModel(QObject* parent) : QAbstractItemModel(parent) {}

const TreeModelItem* TreeModel::itemOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<const TreeModelItem*>(index.internalPointer()) : &m_root;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex() checks against rowCount() and columnCount(), so a parent without children gives
    // an invalid index.
    if (!hasIndex(row, column, parent))
        return {};
    TreeModelItem* child = itemOf(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    TreeModelItem* parentItem = itemOf(index)->parent();
    // Top-level nodes report no parent, because the root itself has no index.
    if (!parentItem || parentItem == &m_root)
        return {};
    return createIndex(parentItem->row(), 0, parentItem);
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 carries children, which matches the column that parent() puts into its
    // indexes.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return itemOf(parent)->childCount();
}

int TreeModel::columnCount(const QModelIndex& parent) const
{
    return rowCount(parent) > 0 ? 1 : 0;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    return itemOf(index)->data(index.column(), role);
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return itemOf(index)->flags();
}
