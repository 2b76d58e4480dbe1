/*
 * Orders rows by a chain of numeric roles and narrows a space list in two ways: to one space with
 * its descendants, or to a set of admitted spaces. The descendant filter sits on top of its own
 * sorting proxy, so its rows arrive already in order. The admitted set is worked out by the
 * geometry cache from objects or points, and goes through admit(), which leaves the rows alone
 * when the set is the same.
 */
#include "models/space_filter_models.h"

#include "appengine/plan/geometry_cache.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "models/space_model.h"
#include "spaces/space_geometry.h"

namespace space_filter_models_detail {

constexpr Archive::ArrayId FIXTURE_INSTANCES = 4;
constexpr Archive::ArrayId STATIONS = 50;

} // namespace space_filter_models_detail

// --- Sorting by roles ---------------------------------------------------------------------

void SpaceChildSortModel::setRole(int& stored, int role)
{
    if (stored == role)
        return;
    stored = role;
    // The roles decide the order, so refreshing the filter alone would leave the rows in their old
    // places.
    invalidate();
}

void SpaceChildSortModel::setFirstRole(int role)
{
    setRole(m_first, role);
}

void SpaceChildSortModel::setSecondRole(int role)
{
    setRole(m_second, role);
}

void SpaceChildSortModel::setThirdRole(int role)
{
    setRole(m_third, role);
}

bool SpaceChildSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // A row without a first value sorts first.
    const auto first = [this](const QModelIndex& index) {
        // A missing value becomes -1 to stay apart from a real 0. The later roles make no such
        // difference: there a missing value reads as 0 and ties with it.
        const QVariant value = index.data(m_first);
        return value.isValid() ? int(value.toUInt()) : -1;
    };
    const int leftFirst = first(left);
    const int rightFirst = first(right);
    if (leftFirst != rightFirst)
        return leftFirst < rightFirst;
    // Rows with the values (2, 5, 9) and (2, 5, 7) tie on the first two roles, and the third puts
    // the row with 7 first. With the second role unused, the comparison goes straight from the
    // first to the third.
    if (m_second != -1) {
        const uint leftSecond = left.data(m_second).toUInt();
        const uint rightSecond = right.data(m_second).toUInt();
        if (leftSecond != rightSecond)
            return leftSecond < rightSecond;
    }
    const uint leftThird = left.data(m_third).toUInt();
    const uint rightThird = right.data(m_third).toUInt();
    if (leftThird != rightThird)
        return leftThird < rightThird;
    return QSortFilterProxyModel::lessThan(left, right);
}

// --- One space and the spaces inside it ---------------------------------------------------

ChildSpaceFilterModel::ChildSpaceFilterModel(SpaceModel* spaces, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_sort(new SpaceChildSortModel(this))
{
    // The second role stays unused: spaces go by their order value, and by number where that ties.
    m_sort->setFirstRole(SpaceModel::OrderRole);
    m_sort->setThirdRole(SpaceModel::NumberRole);
    m_sort->setDynamicSortFilter(true);
    m_sort->setSourceModel(spaces);
    // QSortFilterProxyModel keeps the source order until sort() names a column, so without this
    // call lessThan would have no effect on the rows.
    m_sort->sort(0, Qt::AscendingOrder);
    setSourceModel(m_sort);
}

void ChildSpaceFilterModel::setParentSpace(int32_t spaceId)
{
    if (spaceId == m_parentSpace)
        return;
    m_parentSpace = spaceId;
    invalidate();
}

bool ChildSpaceFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_parentSpace == -1 || !sourceModel())
        return false;
    // sourceRow counts rows of the sorting proxy, not of the space list, so the id has to be read
    // through sourceModel().
    const int32_t spaceId = sourceModel()->index(sourceRow, 0, sourceParent).data(ObjectIdRole).toInt();
    return isSpaceWithin(m_parentSpace, spaceId, 0);
}

// --- Spaces holding objects or points -----------------------------------------------------

SpaceFilterModel::SpaceFilterModel(GeometryCache* geometry, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_geometry(geometry)
    , m_admitted(SPACE_BITS)
{
}

void SpaceFilterModel::admit(const bitvector& spaces)
{
    // Equal sets of equal size keep the rows as they are.
    if (spaces == m_admitted)
        return;
    m_admitted = spaces;
    invalidateFilter();
}

void SpaceFilterModel::setObjects(Archive::ArrayId arrayId, const bitvector& objectIds)
{
    // Without a geometry cache the spaces admitted before stay admitted; the set is not emptied.
    if (!m_geometry)
        return;
    admit(m_geometry->spacesContainingObjects(arrayId, objectIds));
}

void SpaceFilterModel::setFixtureInstances(const bitvector& instanceIds)
{
    setObjects(space_filter_models_detail::FIXTURE_INSTANCES, instanceIds);
}

void SpaceFilterModel::setStations(const bitvector& stationIds)
{
    setObjects(space_filter_models_detail::STATIONS, stationIds);
}

void SpaceFilterModel::setPoints(const std::vector<QPointF>& planPoints, int32_t spaceId)
{
    if (!m_geometry)
        return;
    // The given space is added to this local copy first, so that admit() compares the complete set
    // once.
    bitvector spaces = m_geometry->spacesContainingAnyPoint(planPoints);
    // The set never grows for a space past its bits.
    if (spaceId >= 0 && size_t(spaceId) < spaces.size())
        spaces.set(size_t(spaceId));
    admit(spaces);
}

bool SpaceFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!sourceModel())
        return false;
    const uint spaceId = sourceModel()->index(sourceRow, 0, sourceParent).data(ObjectIdRole).toUInt();
    // The admitted set takes whatever size the geometry cache returned, so the id is checked
    // against that size and not against SPACE_BITS; test() must not be called past the end.
    return spaceId < m_admitted.size() && m_admitted.test(spaceId);
}
