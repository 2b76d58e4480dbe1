#pragma once

#include <map>

#include <QItemSelectionModel>

#include "korvel_widgets/selection/selection_manager.h"

// Keeps a view's item selection and the SelectionManager in step both ways. The derived
// class maps rows to objects; the `updating` guard stops each direction echoing back.
class SelectionModelBridge : public QItemSelectionModel
{
    Q_OBJECT

public:
    explicit SelectionModelBridge(QAbstractItemModel* model = nullptr, QObject* parent = nullptr);

    // Manager to view; the application calls it for every selectionChanged.
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);

    bool isUpdating() const { return m_updating; }

    // The row of an object in the view's model; invalid for an object the view does not list.
    virtual QModelIndex indexForObject(Archive::ArrayId arrayId, Archive::ObjectId objectId) = 0;

public slots:
    void clear() override;
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;

protected:
    virtual void selectIndex(const QModelIndex& index, SelectionManager::SelectFlags flags) = 0;
    virtual bool wantsArray(Archive::ArrayId arrayId) = 0;
    virtual void beginCollect() = 0;
    virtual bool collectIndex(const QModelIndex& index) = 0;
    // May add ClearFirst to the flags, which then also clears the view before the
    // collected rows are selected.
    virtual void applyCollected(SelectionManager::SelectFlags& flags) = 0;
    virtual void clearManagerSelection() = 0;

private:
    // Gathers the rows of the objects of one change set, by parent.
    class SelectionVisitor : public IdChangeSet::Visitor
    {
    public:
        explicit SelectionVisitor(SelectionModelBridge* bridge) : m_bridge(bridge) {}
        void visit(Archive::ArrayId arrayId, Archive::ObjectId objectId) override;
        bool wantsArray(Archive::ArrayId arrayId) override;

        std::map<QModelIndex, boost::dynamic_bitset<>> rows;

    private:
        SelectionModelBridge* m_bridge;
    };

    static SelectionManager::SelectFlags flagsOf(QItemSelectionModel::SelectionFlags command);
    void buildItemSelection(const QModelIndex& parent, const boost::dynamic_bitset<>& rows,
                            QItemSelection& selection) const;
    void applyVisited(const IdChangeSet& changes, QItemSelectionModel::SelectionFlags command);

    bool m_updating = false;
};
