#pragma once

#include <QtGui/QFont>

// The layout metrics that every schedule view, its renderer and its header share, in
// logical pixels (scaled for the screen where they are used) and points.
struct ScheduleItemStyle
{
    int horizontalHeaderTopMargin = 4;
    int verticalHeaderTopMargin = 4;
    int leftMargin = 4;
    int bottomMargin = 2;
    int innerMargin = 2;
    int rightMargin = 2;
    double largePointSize = 15.0;
    double mediumPointSize = 9.0;
    double smallPointSize = 8.0;
    int labelSpacing = 2;
    int itemPadding = 2;
    int iconSize = 16;
    int iconMargin = 3;

    QFont itemFont() const
    {
        QFont font;
        font.setPointSizeF(smallPointSize);
        return font;
    }
    QFont boldItemFont() const
    {
        QFont font = itemFont();
        font.setWeight(QFont::Bold);
        return font;
    }
};
