#pragma once

#include <vector>

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QStaticText>

namespace Scheduling {

class ViewHeader;

// The background of a calendar view in logical cells: grid lines, shaded areas and
// static labels. Filled by the concrete view, read only by the renderer. Kinds of 100
// and over are the application's own.
struct ViewLayout
{
    // The first label or area kind that the renderer hands to paintCustomLabel or
    // paintCustomArea.
    static constexpr int FirstCustomKind = 100;

    enum LabelKind
    {
        // Painted by paintLabel0: the day numbers and the overflow marks of the views.
        OrdinaryLabel = 0,
        // Painted by paintLabel1; a renderer's labelFont gives it its large font.
        LargeLabel = 1,
    };

    struct Label
    {
        QStaticText text;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
        QPoint position;
        int kind = 0;
    };

    struct Area
    {
        QRect rect;
        int kind = 0;
        // 0 under the grid lines, 1 over them.
        int layer = 0;
    };

    // Painted by paintArea0 to paintArea4, then the header background and paintArea6. No
    // view or page marks an area of kind 1.
    enum AreaKind
    {
        HoveredCellArea = 0,
        // The cells of a month page before the month's first day and after its last.
        EarlierMonthArea = 2,
        LaterMonthArea = 3,
        // Today on a month page, the current date in a grid view.
        CurrentDayArea = 4,
        HeaderArea = 5,
        OverflowArea = 6,
    };

    std::vector<int> majorRows;
    std::vector<int> minorRows;
    std::vector<int> majorColumns;
    std::vector<int> minorColumns;
    std::vector<Label> labels;
    std::vector<Area> areas;

    void clear() { *this = ViewLayout(); }
    // step, 2 x step, ... below count; a step of 0 or less counts as 1.
    void addMajorRows(int count, int step);
    void addMajorColumns(int count, int step);
    // A line at each section of the header: columns for a top header, rows for a left one.
    void addHeaderLines(const ViewHeader& header);
};

// What a calendar page fills for its renderer: grid lines, cell texts and cell
// rectangles, the same lists a view's background has.
using CellPaintList = ViewLayout;

} // namespace Scheduling
