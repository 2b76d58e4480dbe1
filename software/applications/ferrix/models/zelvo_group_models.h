#pragma once

#include <QtCore/QSortFilterProxyModel>

#include "models/zelvo_object_list_model.h"

class Group;

namespace ZelvoItemModels {

// Every group (array 5), shown by its name without number. Space groups (kind 3) also tell
// the facts of their space, so that they can sit one level below it in the browser's tree
// of spaces; for other groups those roles are invalid.
class Groups : public ZelvoObjectListModel
{
    Q_OBJECT

public:
    enum Role
    {
        ColourRole = Qt::UserRole + 2,
        NumberRole = Qt::UserRole + 3,
        DepthRole = Qt::UserRole + 4,
        OutlineRole = Qt::UserRole + 5,
        OrderRole = Qt::UserRole + 6,
        HoveredRole = Qt::UserRole + 7,
    };

    explicit Groups(const ObjectListServices& services);

    void populate();
    void onGroupArrayChanged(const Archive::ArrayChange<Group>& change);

    static QString displayText(Archive::ObjectId groupId);

protected:
    QVariant objectData(const ObjectEntry& entry, int role) const override;
    QString storedName(const ObjectEntry& entry) const override;
    StackableCommand* renameCommand(Archive::ObjectId objectId, const QString& name) const override;
    // Only the order of spaces is refreshed over the column.
    int spaceColourRefreshRole() const override { return 0; }
    int spaceOrderRefreshRole() const override { return OrderRole; }
};

} // namespace ZelvoItemModels

// Keeps the space groups of the groups list: rows whose stored group is of kind 3. A group
// no longer stored is not kept.
class SpaceGroupFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
