/*
 * Feeds Qt's own state of a button or label into the card style that the shared card base works
 * with, and gives card buttons list-like keys. Both classes let the base fill the style first,
 * then overwrite the fields that Qt's style option knows better. Key handling keeps no list of
 * cards: the column is gathered from the parent's direct children at each arrow press, so cards
 * added, hidden or disabled in between are taken into account.
 */
#include "widgets/util/helper/card_widgets.h"

#include <algorithm>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>
#include <QtWidgets/QStyleOptionToolButton>

#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"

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
    // Without the flag the icon stays as the base class left it, even if the button has one.
    if (card.has(CardStyle::Decoration))
        card.icon = option.icon;
    card.iconSize = option.iconSize;
    card.title = option.text;
}

void CardButton::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad carries the keypad modifier, which must not count as a modifier
    // here. With Shift, Ctrl or the like held, the switch gets 0 and the key goes to the base
    // class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (plain ? event->key() : 0) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Taken even when held, so that it never reaches the helper as Finish as well.
        event->accept();
        // A held key repeats; only the first press clicks.
        if (!event->isAutoRepeat() && isEnabled())
            click();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        QWidget* parent = parentWidget();
        // The cards of the column in the order they are seen, top to bottom.
        std::vector<CardButton*> cards;
        if (parent) {
            for (auto* card : parent->findChildren<CardButton*>(Qt::FindDirectChildrenOnly)) {
                // This card is taken without the checks, so that the search for it below cannot
                // fail and its neighbours can be reached from the result. Others must be able to
                // take the focus by Tab.
                if (card == this ||
                    (card->isVisibleTo(parent) && card->isEnabled() && (card->focusPolicy() & Qt::TabFocus)))
                    cards.push_back(card);
            }
        }
        // A card on its own is no column: the arrows go on through the tab chain as before.
        if (cards.size() < 2) {
            CardStyledWidget<KorvelToolButton>::keyPressEvent(event);
            return;
        }
        // In a column they stay in it, stopping at its ends as a list does.
        event->accept();
        // Children come in the order of creation, not of position. Cards at y 80, 0 and 40 are
        // sorted to 0, 40, 80, so Down from 0 goes to 40; cards at the same height go left to
        // right.
        std::stable_sort(cards.begin(), cards.end(), [](const CardButton* a, const CardButton* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        const auto here = std::find(cards.begin(), cards.end(), this);
        CardButton* target = nullptr;
        if (event->key() == Qt::Key_Up && here != cards.begin())
            target = *(here - 1);
        else if (event->key() == Qt::Key_Down && here + 1 != cards.end())
            target = *(here + 1);
        // At either end the key is already accepted, so the focus stays and no parent acts on the
        // arrow.
        if (!target)
            return;
        target->setFocus(Qt::TabFocusReason);
        // The nearest scroll area of either kind is scrolled, and the walk ends there; areas
        // further out stay as they are.
        for (QWidget* above = parent; above; above = above->parentWidget()) {
            if (auto* area = dynamic_cast<SemiScrollArea*>(above)) {
                area->ensureWidgetVisible(target, 0);
                break;
            }
            if (auto* area = qobject_cast<QScrollArea*>(above)) {
                area->ensureWidgetVisible(target, 0, 0);
                break;
            }
        }
        return;
    }
    default: CardStyledWidget<KorvelToolButton>::keyPressEvent(event); return;
    }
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
    // Dropping the hover bit here keeps the label from lighting up under the mouse like a card
    // that can be clicked.
    card.state = int(option.state & ~QStyle::State_MouseOver);
    card.title = text();
}
