/*
 * Replaces three drawing steps of the base button; hover and focus are read from the style
 * option's state.
 */
#include "widgets/zelvo_progressive_disclosure_button.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOption>

void ZelvoProgressiveDisclosureButton::drawBackground(QPainter* painter, const QStyleOptionButton& option)
{
    if (option.state & QStyle::State_MouseOver)
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, painter, this);
}

void ZelvoProgressiveDisclosureButton::drawLabel(QPainter* painter, const QStyleOptionButton& option)
{
    // In other states the label uses the pen the painter arrives with.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Enabled))
        painter->setPen(option.palette.color(QPalette::Link));
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter, text());
}

// Empty so that no focus frame is added.
void ZelvoProgressiveDisclosureButton::drawFocus(QPainter*) {}
