/*
 * Clears the HasMenu bit in the style option before drawing, so the style paints a plain tool
 * button while the menu stays attached.
 */
#include "korvel_widgets/state/tool_button_without_menu_arrow.h"

#include <QPainter>
#include <QStyleOptionToolButton>

void ToolButtonWithoutMenuArrow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.features &= ~QStyleOptionToolButton::HasMenu;
    style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
}
