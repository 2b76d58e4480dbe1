#pragma once

// The default order of filter models over archive-object lists: rows that stand for
// no object first, then by display text in natural order.

#include <QSortFilterProxyModel>

#include "korvel_widgets/models/archive_object_model.h"

class ArchiveObjectSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // The item role that carries a row's object id in archive-object list models.
    static constexpr int ObjectIdItemRole = ObjectIdRole;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
