/*
 * Decides row by row which spaces to list, by finding the row's QmlSpace in the source model and
 * searching the child ids below the chosen parent. The page template rule is applied first, then
 * the parent itself, then descent from it. The setters store a changed value and run the filter
 * again, while the order comes from lessThan().
 */
#include "v1/qml_space_sort_filter_model.h"

#include <algorithm>

#include "v1/filter_model_changes.h"
#include "v1/qml_space.h"
#include "v1/qml_space_object_model.h"

namespace Touch::V1 {

namespace {

// Both numbers must match the source model's roles, where the id is 257 and the sort number 259.
constexpr int SPACE_ID_ROLE = 257;
constexpr int SORT_NUMBER_ROLE = 259;

} // namespace

QmlSpaceSortFilterModel::QmlSpaceSortFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    announceFilterChanges(this);
    // A QSortFilterProxyModel keeps the source order until sort() is called; after this it also
    // sorts rows that arrive later.
    sort(0, Qt::AscendingOrder);
}

void QmlSpaceSortFilterModel::setParentSpaceId(uint spaceId)
{
    if (spaceId == m_parentSpaceId)
        return;
    m_parentSpaceId = spaceId;
    // Runs filterAcceptsRow again over the source rows. The sort order does not depend on this
    // value.
    invalidateFilter();
}

void QmlSpaceSortFilterModel::setIncludeParent(bool include)
{
    if (include == m_includeParent)
        return;
    m_includeParent = include;
    invalidateFilter();
}

void QmlSpaceSortFilterModel::setIncludeAllDescendants(bool include)
{
    if (include == m_includeAllDescendants)
        return;
    m_includeAllDescendants = include;
    invalidateFilter();
}

void QmlSpaceSortFilterModel::setTemplatelessPageFilterMode(TemplatelessPageFilter mode)
{
    if (mode == m_templatelessPageFilterMode)
        return;
    m_templatelessPageFilterMode = mode;
    invalidateFilter();
}

void QmlSpaceSortFilterModel::setSpaceIdsWithGroupTemplatePage(const QList<int>& spaceIds)
{
    if (spaceIds == m_spaceIdsWithGroupTemplatePage)
        return;
    m_spaceIdsWithGroupTemplatePage = spaceIds;
    invalidateFilter();
}

bool QmlSpaceSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_parentSpaceId == NO_ID)
        return false;
    // Any other source is a theme's mistake: it lists nothing.
    const auto* spaces = qobject_cast<const QmlSpaceObjectModel*>(sourceModel());
    if (!spaces)
        return false;
    const uint spaceId = spaces->index(sourceRow, 0, sourceParent).data(SPACE_ID_ROLE).toUInt();
    const QmlSpace* space = spaces->space(spaceId);
    if (!space)
        return false;
    // Comes before the parent test, so the mode can hide the parent space too, even with
    // includeParent set.
    if (!space->hasAnyPageTemplate()) {
        switch (m_templatelessPageFilterMode) {
        case HideTemplatelessSpaces:
            return false;
        case ShowTemplatelessParentsOfChildrenWithTemplatePage:
            // Either reason keeps the space. Space 4 without pages stays if a space below it has
            // one, or if QML has put 4 in the list.
            if (!hasDescendantWithPageTemplate(*spaces, *space, spaces->rowCount()) &&
                !m_spaceIdsWithGroupTemplatePage.contains(int(spaceId)))
                return false;
            break;
        case ShowTemplatelessSpaces:
        default:
            break;
        }
    }
    // The searches below start at the parent's children and would not find the parent itself.
    if (m_includeParent && spaceId == m_parentSpaceId)
        return true;
    const QmlSpace* parent = spaces->space(m_parentSpaceId);
    if (!parent)
        return false;
    if (m_includeAllDescendants)
        return isDescendant(*spaces, *parent, spaceId, spaces->rowCount());
    // Direct children only. If space 1 has children 2 and 3, and 2 has child 5, this accepts 2 and
    // 3; 5 needs includeAllDescendants.
    const std::vector<int> children = parent->childSpaces();
    return std::find(children.begin(), children.end(), int(spaceId)) != children.end();
}

bool QmlSpaceSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Compared as numbers, so 9 comes before 10. A missing value converts to 0 and sorts first.
    return left.data(SORT_NUMBER_ROLE).toUInt() < right.data(SORT_NUMBER_ROLE).toUInt();
}

// No tree of n spaces is deeper than n: the depth bound stops a walk that damaged data
// would lead round a cycle.
bool QmlSpaceSortFilterModel::hasDescendantWithPageTemplate(const QmlSpaceObjectModel& spaces, const QmlSpace& space,
                                                            int depth) const
{
    if (depth <= 0)
        return false;
    for (const int childId : space.childSpaces()) {
        const QmlSpace* child = spaces.space(uint(childId));
        // A child's own template is tested before going deeper, so the search stops at the first
        // hit. Child ids without a wrapper are skipped.
        if (child && (child->hasAnyPageTemplate() || hasDescendantWithPageTemplate(spaces, *child, depth - 1)))
            return true;
    }
    return false;
}

// Searches downwards from space, which does not count as its own descendant. Called with 3 rows,
// it looks at most three levels down, even if 2 and 3 name each other as children.
bool QmlSpaceSortFilterModel::isDescendant(const QmlSpaceObjectModel& spaces, const QmlSpace& space, uint spaceId,
                                           int depth) const
{
    if (depth <= 0)
        return false;
    for (const int childId : space.childSpaces()) {
        const QmlSpace* child = spaces.space(uint(childId));
        if (child && (child->spaceId() == spaceId || isDescendant(spaces, *child, spaceId, depth - 1)))
            return true;
    }
    return false;
}

} // namespace Touch::V1
