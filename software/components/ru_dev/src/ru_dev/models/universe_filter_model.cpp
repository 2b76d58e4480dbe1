/*
 * Keeps the source rows whose address kind equals the chosen one, and orders them by the current
 * sort role; both read their values through the roles of UniverseModel.
 */
#include "ru_dev/models/universe_filter_model.h"

#include "ru_dev/models/universe_model.h"
#include "ru_dev/models/universe_sort_element.h"

void UniverseFilterModel::setOutputType(int32_t outputType)
{
    // Choosing the same kind again returns early and spares the filter a new run over the rows.
    if (outputType == m_outputType)
        return;
    m_outputType = outputType;
    invalidateFilter();
}

bool UniverseFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // The two special values are settled before the source is read, so neither is ever compared
    // with a row's kind.
    if (m_outputType == ALL_UNIVERSES)
        return true;
    if (m_outputType == NO_UNIVERSES)
        return false;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return index.data(UniverseModel::KindRole).toInt() == m_outputType;
}

bool UniverseFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    switch (sortRole()) {
    case UniverseModel::NumberRole:
        return left.data(UniverseModel::NumberRole).toUInt() < right.data(UniverseModel::NumberRole).toUInt();
    case UniverseModel::SortElementRole:
        return left.data(UniverseModel::SortElementRole).value<UniverseSortElement>()
               < right.data(UniverseModel::SortElementRole).value<UniverseSortElement>();
    default:
        return ArchiveObjectSortFilterModel::lessThan(left, right);
    }
}
