#pragma once

// A text box shown at a fixed size on screen next to a point of a plan; the item's
// position is the anchor point and the box extends towards the chosen corner.

#include <QGraphicsRectItem>

class QGraphicsSimpleTextItem;

class PlanToolTip : public QGraphicsRectItem
{
public:
    explicit PlanToolTip(QGraphicsItem* parent = nullptr);

    void setText(const QString& text);
    void setCorner(Qt::Corner corner);
    Qt::Corner corner() const { return Qt::Corner(m_corner); }
    QGraphicsSimpleTextItem* textItem() const { return m_textItem; }

private:
    void layout();

    QGraphicsSimpleTextItem* m_textItem;
    quint8 m_corner = Qt::BottomRightCorner;
    QPointF m_textOffset;
};
