#include "models/fixture_filter_model.h"

#include "korvel_widgets/models/archive_object_model.h"

FixtureFilterModel::FixtureFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void FixtureFilterModel::setFixtureFilter(const bitvector& fixtureIds)
{
    m_filter = fixtureIds;
    invalidateFilter();
}

bool FixtureFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_filter.size() == 0)
        return true;
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const uint id = source->index(sourceRow, 0, sourceParent).data(ObjectIdRole).toUInt();
    // An id past the set is not in it.
    return id < m_filter.size() && m_filter.test(id);
}
