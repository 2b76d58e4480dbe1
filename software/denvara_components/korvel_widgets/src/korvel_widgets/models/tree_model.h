#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QAbstractItemModel>
#include <QMap>
#include <QVariant>

// A node of a TreeModel. Holds its children and the values it shows by (column, role);
// derived nodes may answer data and flags themselves.
class TreeModelItem
{
public:
    // With a parent, the node appends itself to the parent's children.
    explicit TreeModelItem(TreeModelItem* parent = nullptr);
    virtual ~TreeModelItem();
    TreeModelItem(const TreeModelItem&) = delete;
    TreeModelItem& operator=(const TreeModelItem&) = delete;

    virtual Qt::ItemFlags flags() const { return Qt::ItemIsEnabled; }
    virtual QVariant data(int column, int role) const;

    // Stores a value; nothing is notified.
    bool setData(int column, int role, const QVariant& value);

    // The position in the parent's children, 0 without parent.
    int row() const;
    TreeModelItem* parent() const { return m_parent; }
    int childCount() const { return int(m_children.size()); }
    TreeModelItem* child(int row) const;
    // Deletes every child (and their subtrees); the owning model announces the change.
    void removeChildren() { m_children.clear(); }

private:
    TreeModelItem* m_parent = nullptr;
    std::vector<std::unique_ptr<TreeModelItem>> m_children;
    QMap<std::pair<int, int>, QVariant> m_values;
};

// The framework's generic tree: rows and parents are mapped onto TreeModelItem nodes,
// which answer data and flags themselves. Derived models build the tree under root().
class TreeModel : public QAbstractItemModel
{
public:
    explicit TreeModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    TreeModelItem* root() { return &m_root; }
    const TreeModelItem* itemOf(const QModelIndex& index) const;

private:
    TreeModelItem m_root;
};
