#pragma once

#include <QtWidgets/QLabel>

#include "korvel_widgets/input/korvel_tool_button.h"
#include "widgets/card_styled_widget.h"

// A tool button drawn as one of the application's cards: a rounded row with the button's
// text, a second text (card flag DetailedText), its icon (flag Decoration) and a chevron
// (flag Arrow). Texts other than the button's own and the flags are set on cardStyle().
class CardButton : public CardStyledWidget<KorvelToolButton>
{
    Q_OBJECT

public:
    explicit CardButton(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CardButton)

protected:
    void fillCardStyle(CardStyle& card) const override;
    // Return and Enter choose the card as Space does; Up and Down move to the card above or
    // below among its sibling cards, the column scrolled to show it.
    void keyPressEvent(QKeyEvent* event) override;
};

// A label drawn as a card; it is never shown hovered.
class CardLabel : public CardStyledWidget<QLabel>
{
    Q_OBJECT

public:
    explicit CardLabel(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CardLabel)

protected:
    void fillCardStyle(CardStyle& card) const override;
};
