#pragma once

#include <QtGui/QColor>
#include <QtQuick/QQuickPaintedItem>

#include "models/grid_line_layout.h"

namespace Touch::V1 {

// The painted hour grid behind the schedule's day columns ("GridLineCanvas"). QML sets
// the colours, the row height and the time format, then calls initialiseGridLineCanvas
// to lay the grid out again; size changes do that by themselves.
class QmlGridLineCanvas : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QColor lineColour READ lineColour WRITE setLineColour NOTIFY lineColourChanged)
    Q_PROPERTY(QColor timeLabelColour READ timeLabelColour WRITE setTimeLabelColour NOTIFY timeLabelColourChanged)
    Q_PROPERTY(double columnWidth READ columnWidth NOTIFY columnWidthChanged)
    Q_PROPERTY(double rowHeight READ rowHeight WRITE setRowHeight NOTIFY rowHeightChanged)
    Q_PROPERTY(QString timeFormat READ timeFormat WRITE setTimeFormat)

public:
    explicit QmlGridLineCanvas(QQuickItem* parent = nullptr);
    ~QmlGridLineCanvas() override;

    QColor lineColour() const { return m_lineColour; }
    void setLineColour(const QColor& colour);
    QColor timeLabelColour() const { return m_timeLabelColour; }
    void setTimeLabelColour(const QColor& colour);
    double columnWidth() const { return m_layout.labelColumnWidth(); }
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    QString timeFormat() const { return m_layout.timeFormat(); }
    void setTimeFormat(const QString& format);

    Q_INVOKABLE void initialiseGridLineCanvas();

    const GridLineLayout& layout() const { return m_layout; }

    void paint(QPainter* painter) override;
    void componentComplete() override;

signals:
    void lineColourChanged(QColor colour);
    void timeLabelColourChanged(QColor colour);
    void columnWidthChanged(double width);
    void rowHeightChanged(double height);

private:
    GridLineLayout m_layout;
    QColor m_lineColour;
    QColor m_timeLabelColour;
    double m_rowHeight = 0;
};

} // namespace Touch::V1
