/*
 * Shows a window on the source by adding or subtracting firstSourceRow(); no row data is kept, so
 * the page size and page index are the only state of its own. Source signals drive the resets: an
 * about-to-change signal opens one, and the matching finished signal runs endSourceChange(), which
 * corrects the page index and closes it. Plain data changes are translated to page rows and passed
 * on without a reset.
 */
#include "models/paginating_model.h"

#include <algorithm>

namespace Touch {

PaginatingModel::PaginatingModel(QObject* parent)
    : QAbstractProxyModel(parent)
{
}

void PaginatingModel::setPageSize(int size)
{
    // Must stay at least 1, because lastPageIndex() divides by it.
    size = std::max(size, 1);
    if (size == m_pageSize)
        return;
    beginResetModel();
    m_pageSize = size;
    endResetModel();
    emit pageSizeChanged(m_pageSize);
}

void PaginatingModel::setPageIndex(int index)
{
    index = std::clamp(index, 0, lastPageIndex());
    if (index == m_pageIndex)
        return;
    beginResetModel();
    m_pageIndex = index;
    endResetModel();
    emit pageIndexChanged(m_pageIndex);
}

void PaginatingModel::setSourceModel(QAbstractItemModel* model)
{
    beginResetModel();
    // The former source has to be cut off first, or its signals would go on opening and closing
    // resets here.
    if (QAbstractItemModel* old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(model);
    if (m_pageIndex != 0) {
        m_pageIndex = 0;
        emit pageIndexChanged(0);
    }
    if (model) {
        // Each reset opened by one of these signals is closed by its finished counterpart below,
        // so the two groups must stay in step. One half alone would leave a reset open or end one
        // that never began.
        for (auto aboutToChange : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved})
            connect(model, aboutToChange, this, [this] { beginResetModel(); });
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, changed, this, [this] { endSourceChange(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { endSourceChange(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { endSourceChange(); });
        connect(model, &QAbstractItemModel::dataChanged, this, &PaginatingModel::onSourceDataChanged);
        connect(model, &QObject::destroyed, this, &PaginatingModel::onSourceDestroyed);
    }
    endResetModel();
}

int PaginatingModel::sourceRows() const
{
    return sourceModel() ? sourceModel()->rowCount() : 0;
}

bool PaginatingModel::isSourceIndex(const QModelIndex& index) const
{
    return sourceModel() && index.isValid() && index.model() == sourceModel();
}

int PaginatingModel::lastPageIndex() const
{
    // Rounds up so that a partly filled page counts: 10 rows at size 4 give 13 / 4 - 1 = 2. An
    // empty source gives 3 / 4 - 1 = -1, which is raised to 0.
    return std::max(0, (sourceRows() + m_pageSize - 1) / m_pageSize - 1);
}

void PaginatingModel::endSourceChange()
{
    // The index is corrected while the reset is still open, so views that reread the model
    // afterwards find a page that exists. With size 4 on page 2, shrinking from 9 rows to 8 moves
    // the page to 1.
    const int clamped = std::clamp(m_pageIndex, 0, lastPageIndex());
    const bool moved = clamped != m_pageIndex;
    m_pageIndex = clamped;
    endResetModel();
    if (moved)
        emit pageIndexChanged(m_pageIndex);
}

void PaginatingModel::onSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                          const QList<int>& roles)
{
    if (!isSourceIndex(topLeft) || !isSourceIndex(bottomRight))
        return;
    // Page rows, possibly outside the page. With size 4 on page 2 the first source row is 8, so a
    // change of source rows 6 to 9 gives -2 to 1 and is announced as page rows 0 to 1.
    const int top = topLeft.row() - firstSourceRow();
    const int bottom = bottomRight.row() - firstSourceRow();
    if (top >= m_pageSize || bottom < 0)
        return;
    emit dataChanged(index(std::clamp(top, 0, m_pageSize - 1), topLeft.column()),
                     index(std::min(bottom, m_pageSize - 1), bottomRight.column()), roles);
}

void PaginatingModel::onSourceDestroyed()
{
    if (m_pageIndex == 0)
        return;
    beginResetModel();
    m_pageIndex = 0;
    endResetModel();
    emit pageIndexChanged(0);
}

int PaginatingModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: its rows have no children.
    if (parent.isValid())
        return 0;
    // The last page may be short: 10 rows at size 4 leave 10 - 8 = 2 on page 2. A page beyond the
    // end, possible after setPageSize(), makes the difference negative and counts as empty.
    return std::max(0, std::min(m_pageSize, sourceRows() - firstSourceRow()));
}

int PaginatingModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

QModelIndex PaginatingModel::index(int row, int column, const QModelIndex&) const
{
    if (!sourceModel())
        return {};
    return createIndex(row, column);
}

QModelIndex PaginatingModel::parent(const QModelIndex&) const
{
    return {};
}

QModelIndex PaginatingModel::mapToSource(const QModelIndex& proxyIndex) const
{
    // index() accepts any row and column, so the bounds are checked here before a source row is
    // computed.
    if (!sourceModel() || !proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() < 0
        || proxyIndex.row() >= rowCount() || proxyIndex.column() < 0 || proxyIndex.column() >= columnCount())
        return {};
    return sourceModel()->index(firstSourceRow() + proxyIndex.row(), proxyIndex.column());
}

QModelIndex PaginatingModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!isSourceIndex(sourceIndex))
        return {};
    const int row = sourceIndex.row() - firstSourceRow();
    if (row < 0 || row >= m_pageSize)
        return {};
    return createIndex(row, sourceIndex.column());
}

} // namespace Touch
