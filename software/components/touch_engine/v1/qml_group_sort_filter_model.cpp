#include "v1/qml_group_sort_filter_model.h"

#include "v1/filter_model_changes.h"
#include "v1/qml_group.h"
#include "v1/qml_group_object_model.h"

namespace Touch::V1 {

namespace {

constexpr int GROUP_ID_ROLE = 257;
constexpr int GROUP_USER_NUMBER_ROLE = 258;

} // namespace

QmlGroupSortFilterModel::QmlGroupSortFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setUp();
}

QmlGroupSortFilterModel::QmlGroupSortFilterModel(QmlGroupObjectModel* source, SpaceId parentSpaceId, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_parentSpaceId(parentSpaceId)
{
    setSourceModel(source);
    setUp();
}

void QmlGroupSortFilterModel::setUp()
{
    announceFilterChanges(this);
    sort(0, Qt::AscendingOrder);
}

void QmlGroupSortFilterModel::setParentSpaceId(uint spaceId)
{
    if (spaceId == m_parentSpaceId)
        return;
    m_parentSpaceId = spaceId;
    invalidateFilter();
}

void QmlGroupSortFilterModel::setTemplatelessPagesVisible(bool visible)
{
    if (visible == m_templatelessPagesVisible)
        return;
    m_templatelessPagesVisible = visible;
    invalidateFilter();
}

bool QmlGroupSortFilterModel::accepts(const QmlGroup* group, SpaceId parentSpaceId, bool templatelessPagesVisible)
{
    if (!group || group->parentSpace() != parentSpaceId)
        return false;
    return templatelessPagesVisible || group->hasAnyPageTemplate();
}

bool QmlGroupSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Any other source is a theme's mistake: it lists nothing.
    const auto* groups = qobject_cast<const QmlGroupObjectModel*>(sourceModel());
    if (!groups)
        return false;
    const uint id = groups->index(sourceRow, 0, sourceParent).data(GROUP_ID_ROLE).toUInt();
    return accepts(groups->group(id), m_parentSpaceId, m_templatelessPagesVisible);
}

bool QmlGroupSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return left.data(GROUP_USER_NUMBER_ROLE).toUInt() < right.data(GROUP_USER_NUMBER_ROLE).toUInt();
}

} // namespace Touch::V1
