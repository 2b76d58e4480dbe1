/*
 * Sorts a proxy's rows by their display text in natural order, with a switch between strict and
 * loose comparison.
 */
#include "models/natural_order_sort_model.h"

#include "core/natural_compare.h"

namespace {

QString displayTextOf(const QModelIndex& index)
{
    const QAbstractItemModel* model = index.model();
    // An invalid index has no model and counts as empty text.
    return model ? model->data(index, Qt::DisplayRole).toString() : QString();
}

} // namespace

NaturalOrderSortModel::NaturalOrderSortModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

void NaturalOrderSortModel::setCaseSensitivity(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    invalidateFilter();
}

bool NaturalOrderSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QString leftText = displayTextOf(left);
    const QString rightText = displayTextOf(right);
    // Any mode other than CASE_SENSITIVE compares loosely.
    const int order = m_mode == CASE_SENSITIVE ? naturalCompareStrict(leftText, rightText)
                                               : naturalCompareLoose(leftText, rightText);
    // Equal texts give false both ways, as a sort's less-than must.
    return order < 0;
}
