#pragma once

#include <memory>

#include <QtCore/QIdentityProxyModel>

namespace Touch {
class PaginatingModel;
}

namespace Touch::V1 {

// One page of a long list for a theme (QML type "PaginatingModel"). The list set as its
// source model is paged by an inner paginator, which stays this model's own source, so
// reading sourceModel gives the paginator.
class QmlPaginatingModel : public QIdentityProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int pageSize READ pageSize WRITE setPageSize NOTIFY pageSizeChanged)
    Q_PROPERTY(int pageIndex READ pageIndex WRITE setPageIndex NOTIFY pageIndexChanged)
    Q_PROPERTY(int count READ count NOTIFY modelChanged)

public:
    explicit QmlPaginatingModel(QObject* parent = nullptr);
    ~QmlPaginatingModel() override;

    int pageSize() const;
    void setPageSize(int size);
    int pageIndex() const;
    void setPageIndex(int index);
    // Rows on the current page.
    int count() const;

    // Pages the model instead of becoming this proxy's source.
    void setSourceModel(QAbstractItemModel* model) override;

signals:
    void pageSizeChanged(int size);
    void pageIndexChanged(int index);
    void modelChanged();

private:
    std::unique_ptr<PaginatingModel> m_paginator;
};

} // namespace Touch::V1
