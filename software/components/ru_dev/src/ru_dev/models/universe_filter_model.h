#pragma once

#include <cstdint>

#include "korvel_widgets/models/archive_object_sort_filter_model.h"

// The universes of one output protocol, as the output wizards list them over a
// UniverseModel. Sorted by the sort role: the number (role 258) as an unsigned value, the
// UniverseSortElement (role 265) by its own order, anything else as archive lists sort.
class UniverseFilterModel : public ArchiveObjectSortFilterModel
{
    Q_OBJECT

public:
    static constexpr int32_t NO_UNIVERSES = 0;
    static constexpr int32_t ALL_UNIVERSES = -1;

    using ArchiveObjectSortFilterModel::ArchiveObjectSortFilterModel;

    // An address kind, or NO_UNIVERSES (the initial filter) or ALL_UNIVERSES.
    void setOutputType(int32_t outputType);
    int32_t outputType() const { return m_outputType; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    int32_t m_outputType = NO_UNIVERSES;
};
