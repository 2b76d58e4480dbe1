#pragma once

#include <utility>

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QStyle>

#include "widgets/style/card_row.h"
#include "widgets/style/card_style.h"

class QSpacerItem;

// A widget that runs the action buttons of its card. The first operation runs an action by
// id; it is called for a left-button press or double click on an enabled action. The other
// two let a widget refuse the press or the double click; both accept by default.
template <class Id = int>
class CardActionEventHandler
{
public:
    virtual ~CardActionEventHandler() = default;
    virtual void triggerCardAction(Id id) = 0;
    virtual bool acceptsCardActionPress(Id) { return true; }
    virtual bool acceptsCardActionDoubleClick(Id) { return true; }
};

// Hit-tests the card's actions for a mouse event and runs the enabled one under it. True
// when an action ran.
template <class Id>
bool dispatchCardAction(CardActionEventHandler<Id>& handler, const CardStyle& card, const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return false;
    const bool doubleClick = event.type() == QEvent::MouseButtonDblClick;
    if (!doubleClick && event.type() != QEvent::MouseButtonPress)
        return false;
    const int id = ZelvoStyle::hitTestRowAction(card, event.position().toPoint()).first;
    if (id == -1)
        return false;
    for (const CardStyle::Action& action : card.actions) {
        if (action.id != id)
            continue;
        if (!(action.state & QStyle::State_Enabled))
            return false;
        const Id typed = Id(id);
        if (doubleClick ? !handler.acceptsCardActionDoubleClick(typed) : !handler.acceptsCardActionPress(typed))
            return false;
        handler.triggerCardAction(typed);
        return true;
    }
    return false;
}

// Gives a widget the application's card look: it paints its card style as a list row, after
// the widget filled the copy it paints from (fillCardStyle), and sizes itself by it. When
// the widget is also a CardActionEventHandler<>, presses on the card's action buttons run
// them, and the button under the mouse is drawn hovered.
template <class Base = QFrame>
class CardStyledWidget : public Base
{
public:
    template <class... Args>
    explicit CardStyledWidget(Args&&... args) : Base(std::forward<Args>(args)...)
    {
        // The action button under the mouse is drawn hovered.
        this->setMouseTracking(true);
    }

    CardStyle& cardStyle() { return m_cardStyle; }
    const CardStyle& cardStyle() const { return m_cardStyle; }

    QSize minimumSizeHint() const override { return ZelvoStyle::itemRowSize(filledCardStyle()); }
    QSize sizeHint() const override { return minimumSizeHint(); }

    // The copy that is painted and measured.
    CardStyle filledCardStyle() const
    {
        CardStyle card = m_cardStyle;
        fillCardStyle(card);
        return card;
    }

protected:
    // Fills in the widget's geometry, palette and state; subclasses add their content.
    virtual void fillCardStyle(CardStyle& card) const
    {
        card.rect = QRectF(this->rect());
        card.devicePixelRatio = this->devicePixelRatioF();
        card.style = zelvoStyleOf(this);
        card.palette = this->palette();
        int state = card.state;
        if (this->isEnabled())
            state |= QStyle::State_Enabled;
        if (this->hasFocus())
            state |= QStyle::State_HasFocus;
        if (this->underMouse())
            state |= QStyle::State_MouseOver;
        card.state = state;
        for (CardStyle::Action& action : card.actions) {
            if (action.id == m_hoveredAction)
                action.state |= QStyle::State_MouseOver;
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        ZelvoStyle::drawItemRow(&painter, filledCardStyle());
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (runAction(*event))
            return;
        Base::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (runAction(*event))
            return;
        Base::mouseDoubleClickEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        setHoveredAction(ZelvoStyle::hitTestRowAction(filledCardStyle(), event->position().toPoint()).first);
        Base::mouseMoveEvent(event);
    }

    void leaveEvent(QEvent* event) override
    {
        setHoveredAction(-1);
        Base::leaveEvent(event);
    }

private:
    bool runAction(const QMouseEvent& event)
    {
        auto* handler = dynamic_cast<CardActionEventHandler<>*>(this);
        if (!handler || !dispatchCardAction(*handler, filledCardStyle(), event))
            return false;
        this->update();
        return true;
    }

    void setHoveredAction(int id)
    {
        if (id == m_hoveredAction)
            return;
        m_hoveredAction = id;
        this->update();
    }

    CardStyle m_cardStyle;
    int m_hoveredAction = -1;
};

// The gap between the cards of a page: 10 pixels high, fixed, of no width.
QSpacerItem* createVerticalSpacer();
