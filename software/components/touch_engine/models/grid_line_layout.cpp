/*
 * Computes the lines, label texts and label boxes of a 24-hour grid for others to draw. Geometry
 * and time format arrive separately: setGeometry rebuilds the lines, setTimeFormat the texts, and
 * both can change the label column's width.
 */
#include "models/grid_line_layout.h"

#include <QtCore/QTime>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>

namespace Touch {

GridLineLayout::GridLineLayout()
{
    // The texts do not depend on the geometry, so they exist before setGeometry is first called.
    buildTimeLabels();
}

void GridLineLayout::setGeometry(double width, double height, double labelColumnWidth, double rowHeight)
{
    if (width == m_width && height == m_height && labelColumnWidth == m_labelColumnWidth && rowHeight == m_rowHeight)
        return;
    m_width = width;
    m_height = height;
    m_labelColumnWidth = labelColumnWidth;
    m_rowHeight = rowHeight;
    buildLines();
}

void GridLineLayout::buildLines()
{
    m_hourLines.clear();
    m_halfHourLines.clear();
    for (int h = 0; h < 24; ++h)
        m_hourLines.emplace_back(0, h * m_rowHeight, m_width, h * m_rowHeight);
    // A 25th line closes the grid one unit above the bottom edge: at a height of 960 it lies at
    // 959.
    m_hourLines.emplace_back(0, m_height - 1, m_width, m_height - 1);
    // With rows of 40, the line for 9:30 lies at 9.5 * 40 = 380.
    for (int h = 0; h < 24; ++h)
        m_halfHourLines.emplace_back(m_labelColumnWidth, (h + 0.5) * m_rowHeight, m_width, (h + 0.5) * m_rowHeight);
    m_separator = QLineF(m_labelColumnWidth, 0, m_labelColumnWidth, m_height);
}

void GridLineLayout::buildTimeLabels()
{
    const QString format = m_timeFormat.isEmpty() ? QStringLiteral("hh:mm") : m_timeFormat;
    for (int h = 0; h < 24; ++h)
        m_labels[std::size_t(h)] = QTime(h, 0).toString(format);
}

bool GridLineLayout::setTimeFormat(const QString& format)
{
    if (format == m_timeFormat)
        return false;
    m_timeFormat = format;
    buildTimeLabels();
    const QFontMetricsF metrics(QGuiApplication::font());
    double widest = 0;
    for (const QString& label : m_labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // The texts have been rebuilt even though the result is false; only a change of width is
    // reported.
    if (widest <= m_labelColumnWidth)
        return false;
    // The column only ever widens; the half-hour lines follow at the next rebuild.
    m_labelColumnWidth = widest + 12;
    m_separator = QLineF(m_labelColumnWidth, 0, m_labelColumnWidth, m_height);
    return true;
}

QRect GridLineLayout::labelRect(int hour) const
{
    const int labelWidth = int(m_labelColumnWidth - 3);
    const int labelHeight = int(m_rowHeight);
    return QRect(0, hour * labelHeight, labelWidth, labelHeight);
}

} // namespace Touch
