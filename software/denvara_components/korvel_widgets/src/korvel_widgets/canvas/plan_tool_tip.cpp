/*
 * Sizes a box to its text and places it against the item's origin. The constructor and both
 * setters end in layout(), so the rectangle, the text and the chosen corner stay in step.
 */
#include "korvel_widgets/canvas/plan_tool_tip.h"

#include <QBrush>
#include <QFont>
#include <QGraphicsSimpleTextItem>

#include "korvel_widgets/painting/painting_utils.h"

PlanToolTip::PlanToolTip(QGraphicsItem* parent)
    : QGraphicsRectItem(parent), m_textItem(new QGraphicsSimpleTextItem(this)),
      m_textOffset(Korvel::dpiScaled(3), Korvel::dpiScaled(3))
{
    QFont font = m_textItem->font();
    font.setWeight(QFont::Bold);
    m_textItem->setFont(font);
    m_textItem->setText(QStringLiteral(" "));
    setFlag(ItemIgnoresTransformations);
    setFlag(ItemIgnoresParentOpacity);
    setBrush(QBrush(QColor(0xA6, 0xBA, 0xCF)));
    layout();
}

void PlanToolTip::setText(const QString& text)
{
    m_textItem->setText(text);
    layout();
}

void PlanToolTip::setCorner(Qt::Corner corner)
{
    m_corner = quint8(corner);
    layout();
}

void PlanToolTip::layout()
{
    QRectF box = m_textItem->boundingRect().adjusted(0, 0, 5, 5);
    // The box starts right of and below the anchor, as BottomRightCorner needs; for TopLeftCorner
    // a 40 by 20 box shifts by (-40, -20).
    if (m_corner == Qt::TopLeftCorner || m_corner == Qt::BottomLeftCorner)
        box.translate(-box.width(), 0);
    if (m_corner == Qt::TopLeftCorner || m_corner == Qt::TopRightCorner)
        box.translate(0, -box.height());
    setRect(box);
    m_textItem->setPos(box.topLeft() + m_textOffset);
}
