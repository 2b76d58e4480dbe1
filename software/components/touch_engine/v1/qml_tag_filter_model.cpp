/*
 * Narrows the tag and tag set lists for QML by reading numbered roles of the source rows. The tag
 * filter also sorts and refilters when its tag set id changes; the tag set filter keeps the source
 * order because it never calls sort().
 */
#include "v1/qml_tag_filter_model.h"

#include "v1/filter_model_changes.h"

namespace Touch::V1 {

namespace {

constexpr int TAG_SET_OF_TAG_ROLE = 258;
constexpr int TAG_ORDER_ROLE = 259;
constexpr int LISTED_ROLE = 261;
constexpr int NOT_HIDDEN_ROLE = 262;

} // namespace

QmlTagFilterModel::QmlTagFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    announceFilterChanges(this);
    // One call is enough: dynamic sorting is on by default in QSortFilterProxyModel, so later rows
    // are placed by lessThan() too.
    sort(0, Qt::AscendingOrder);
}

void QmlTagFilterModel::setTagSetId(int tagSetId)
{
    if (tagSetId == m_tagSetId)
        return;
    m_tagSetId = tagSetId;
    invalidateFilter();
}

bool QmlTagFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Checked before the row is read, so that a row whose own id is -1 does not match "none
    // chosen".
    if (m_tagSetId == -1)
        return false;
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    return row.data(TAG_SET_OF_TAG_ROLE).toInt() == m_tagSetId;
}

bool QmlTagFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return left.data(TAG_ORDER_ROLE).toUInt() < right.data(TAG_ORDER_ROLE).toUInt();
}

QmlTagSetFilterModel::QmlTagSetFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    announceFilterChanges(this);
}

bool QmlTagSetFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    return row.data(LISTED_ROLE).toBool() && row.data(NOT_HIDDEN_ROLE).toBool();
}

} // namespace Touch::V1
