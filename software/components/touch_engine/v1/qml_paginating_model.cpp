#include "v1/qml_paginating_model.h"

#include "models/paginating_model.h"

namespace Touch::V1 {

QmlPaginatingModel::QmlPaginatingModel(QObject* parent)
    : QIdentityProxyModel(parent), m_paginator(std::make_unique<PaginatingModel>())
{
    QIdentityProxyModel::setSourceModel(m_paginator.get());
    connect(m_paginator.get(), &PaginatingModel::pageSizeChanged, this, &QmlPaginatingModel::pageSizeChanged);
    connect(m_paginator.get(), &PaginatingModel::pageIndexChanged, this, &QmlPaginatingModel::pageIndexChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &QmlPaginatingModel::modelChanged);
}

QmlPaginatingModel::~QmlPaginatingModel()
{
    // Let go of the paginator before it is deleted, so no signal of it reaches a
    // half-destroyed proxy, and tell no one of this last reset.
    blockSignals(true);
    QIdentityProxyModel::setSourceModel(nullptr);
}

int QmlPaginatingModel::pageSize() const { return m_paginator->pageSize(); }
void QmlPaginatingModel::setPageSize(int size) { m_paginator->setPageSize(size); }
int QmlPaginatingModel::pageIndex() const { return m_paginator->pageIndex(); }
void QmlPaginatingModel::setPageIndex(int index) { m_paginator->setPageIndex(index); }
int QmlPaginatingModel::count() const { return rowCount(); }
void QmlPaginatingModel::setSourceModel(QAbstractItemModel* model) { m_paginator->setSourceModel(model); }

} // namespace Touch::V1
