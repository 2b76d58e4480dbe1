#include "korvel_widgets/layout/grid_label_alignment.h"

#include <algorithm>

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QWidget>

namespace grid_label_alignment_detail {

// The width the item needs at least; a widget that is hidden for now still counts, so the
// column does not jump when it is shown later.
int minimumWidthOf(QLayoutItem* item)
{
    if (QWidget* widget = item->widget())
        return std::max(widget->minimumWidth(), widget->minimumSizeHint().width());
    return item->minimumSize().width();
}

// The first item in column 0, top to bottom, that stays within that column; -1 for none.
int firstCaptionWidth(const QGridLayout& grid)
{
    int best = -1;
    int bestRow = 0;
    for (int i = 0; i < grid.count(); ++i) {
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        grid.getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        if (column != 0 || columnSpan != 1)
            continue;
        if (best < 0 || row < bestRow) {
            best = i;
            bestRow = row;
        }
    }
    return best < 0 ? -1 : minimumWidthOf(grid.itemAt(best));
}

} // namespace grid_label_alignment_detail

int alignGridLabelColumns(const QList<QGridLayout*>& grids, int minimum)
{
    int width = minimum;
    for (const QGridLayout* grid : grids)
        if (grid)
            width = std::max(width, grid_label_alignment_detail::firstCaptionWidth(*grid));
    for (QGridLayout* grid : grids)
        if (grid)
            grid->setColumnMinimumWidth(0, width);
    return width;
}
