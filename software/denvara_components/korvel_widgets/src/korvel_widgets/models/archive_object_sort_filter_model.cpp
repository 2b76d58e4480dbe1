/*
 * Compares two source rows for a sorting proxy in two stages: first by whether each row stands for
 * an object, then by display text. The ids serve the first stage alone and do not order objects
 * among themselves.
 */
#include "korvel_widgets/models/archive_object_sort_filter_model.h"

#include "core/natural_compare.h"

bool ArchiveObjectSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant leftId = left.model() ? left.data(ObjectIdItemRole) : QVariant();
    const QVariant rightId = right.model() ? right.data(ObjectIdItemRole) : QVariant();
    bool leftOk = false;
    bool rightOk = false;
    const uint leftValue = leftId.toUInt(&leftOk);
    const uint rightValue = rightId.toUInt(&rightOk);
    // An id that does not convert to an unsigned number skips this stage, and two rows without an
    // object fall through to the text as well.
    if (leftOk && rightOk) {
        constexpr uint noObject = 0xFFFFFFFFu;
        // Entries that stand for no object come first.
        if (leftValue == noObject && rightValue != noObject)
            return true;
        if (rightValue == noObject && leftValue != noObject)
            return false;
    }
    const QString leftText = left.model() ? left.data(Qt::DisplayRole).toString() : QString();
    const QString rightText = right.model() ? right.data(Qt::DisplayRole).toString() : QString();
    // Equal texts yield false in both directions, as a strict ordering requires.
    return naturalCompareStrict(leftText, rightText) < 0;
}
