/*
 * Paints the hour lines, half-hour lines and time labels of a day grid. The positions come from
 * m_layout, which is recomputed from the implicit size, and paint() only draws what it holds.
 */
#include "v1/qml_grid_line_canvas.h"

#include <cmath>

#include <QtGui/QPainter>

namespace Touch::V1 {

QmlGridLineCanvas::QmlGridLineCanvas(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    connect(this, &QQuickItem::implicitWidthChanged, this, &QmlGridLineCanvas::initialiseGridLineCanvas);
    connect(this, &QQuickItem::implicitHeightChanged, this, &QmlGridLineCanvas::initialiseGridLineCanvas);
}

QmlGridLineCanvas::~QmlGridLineCanvas() = default;

void QmlGridLineCanvas::componentComplete()
{
    // The base class completes first; the layout is then set up even if the implicit size never
    // changed.
    QQuickPaintedItem::componentComplete();
    initialiseGridLineCanvas();
}

void QmlGridLineCanvas::initialiseGridLineCanvas()
{
    // The label column width is read back from the layout, so a new size leaves it as the time
    // format set it.
    m_layout.setGeometry(implicitWidth(), implicitHeight(), m_layout.labelColumnWidth(), m_rowHeight);
    update();
}

void QmlGridLineCanvas::setLineColour(const QColor& colour)
{
    if (colour == m_lineColour)
        return;
    m_lineColour = colour;
    emit lineColourChanged(colour);
}

void QmlGridLineCanvas::setTimeLabelColour(const QColor& colour)
{
    if (colour == m_timeLabelColour)
        return;
    m_timeLabelColour = colour;
    emit timeLabelColourChanged(colour);
}

void QmlGridLineCanvas::setRowHeight(double height)
{
    // A NaN never equals the stored value, so it is always taken.
    if (height == m_rowHeight)
        return;
    // Reaches the layout with the next initialiseGridLineCanvas().
    m_rowHeight = height;
    emit rowHeightChanged(height);
}

void QmlGridLineCanvas::setTimeFormat(const QString& format)
{
    // The width is announced only when it changed, but the labels may differ at equal width, so
    // the repaint is unconditional.
    if (m_layout.setTimeFormat(format))
        emit columnWidthChanged(m_layout.labelColumnWidth());
    update();
}

void QmlGridLineCanvas::paint(QPainter* painter)
{
    QPen pen(m_lineColour);
    painter->setPen(pen);
    painter->drawLines(m_layout.hourLines().data(), int(m_layout.hourLines().size()));
    painter->drawLine(m_layout.separator());
    pen.setStyle(Qt::DashLine);
    // The painter holds a copy of the pen, so each change needs another setPen().
    painter->setPen(pen);
    painter->drawLines(m_layout.halfHourLines().data(), int(m_layout.halfHourLines().size()));
    pen.setColor(m_timeLabelColour);
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
    // Needs 24 labels, for hours 0 to 23.
    for (int hour = 0; hour < 24; ++hour)
        painter->drawText(m_layout.labelRect(hour), Qt::AlignRight | Qt::AlignVCenter,
                          m_layout.timeLabels()[std::size_t(hour)]);
}

} // namespace Touch::V1
