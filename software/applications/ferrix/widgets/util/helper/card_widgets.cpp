#include "widgets/util/helper/card_widgets.h"

#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>
#include <QtWidgets/QStyleOptionToolButton>

#include "appengine/style/zelvo_style.h"

CardButton::CardButton(QWidget* parent) : CardStyledWidget<KorvelToolButton>(parent)
{
    const int extent = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    setIconSize(QSize(extent, extent));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

void CardButton::fillCardStyle(CardStyle& card) const
{
    CardStyledWidget<KorvelToolButton>::fillCardStyle(card);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    card.rect = QRectF(option.rect);
    card.palette = option.palette;
    card.state = int(option.state);
    if (card.has(CardStyle::Decoration))
        card.icon = option.icon;
    card.iconSize = option.iconSize;
    card.title = option.text;
}

CardLabel::CardLabel(QWidget* parent) : CardStyledWidget<QLabel>(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

void CardLabel::fillCardStyle(CardStyle& card) const
{
    CardStyledWidget<QLabel>::fillCardStyle(card);
    QStyleOptionFrame option;
    initStyleOption(&option);
    card.rect = QRectF(option.rect);
    card.palette = option.palette;
    card.backgroundColour = option.palette.color(QPalette::Window);
    card.state = int(option.state & ~QStyle::State_MouseOver);
    card.title = text();
}
