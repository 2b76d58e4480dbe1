#pragma once

#include <QtCore/QSortFilterProxyModel>

namespace Touch::V1 {

// Sets up a V1 filter model: it follows its source as the source changes, and every
// change of its own rows reaches QML as the model's modelChanged().
template <class Model>
void announceFilterChanges(Model* model)
{
    QObject::connect(model, &QAbstractItemModel::modelReset, model, &Model::modelChanged);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model, &Model::modelChanged);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, &Model::modelChanged);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, model, &Model::modelChanged);
    model->setDynamicSortFilter(true);
}

} // namespace Touch::V1
