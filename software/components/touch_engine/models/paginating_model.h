#pragma once

#include <QtCore/QAbstractProxyModel>

namespace Touch {

// One page of a flat list: at most pageSize consecutive source rows from row
// pageIndex * pageSize. Every structural change of the source is a reset of the page,
// after which the page index is clamped to the pages the source now fills.
class PaginatingModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit PaginatingModel(QObject* parent = nullptr);

    int pageSize() const { return m_pageSize; }
    int pageIndex() const { return m_pageIndex; }
    // A size below 1 is 1. The page index stays, even beyond the last page.
    void setPageSize(int size);
    // Clamped to the pages there are.
    void setPageIndex(int index);

    void setSourceModel(QAbstractItemModel* model) override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

signals:
    void pageSizeChanged(int size);
    void pageIndexChanged(int index);

private:
    int sourceRows() const;
    int lastPageIndex() const;
    bool isSourceIndex(const QModelIndex& index) const;
    int firstSourceRow() const { return m_pageIndex * m_pageSize; }
    void endSourceChange();
    void onSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    void onSourceDestroyed();

    int m_pageSize = 1;
    int m_pageIndex = 0;
};

} // namespace Touch
