/*
 * Shows the members of an ordered subset as draggable cards, with cards for the remaining ids
 * below. The subset holds the state: a card's button and a finished drag both write to it, and its
 * reset and subsetChanged signals lead to rebuild(), which replaces the cards. A card asks the
 * subset whether it is chosen each time its style is filled, so it keeps no flag for that.
 */
#include "widgets/object_id_subset_widget.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_app_theme.h"
#include "korvel_widgets/widgets/drag_box_layout.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "models/ordered_subset_of_object_ids.h"
#include "widgets/style/card_row.h"

// --- ObjectCard ------------------------------------------------------------------------------------

ObjectCard::ObjectCard(OrderedSubsetOfObjectIds& subset, NameLookup& names, QWidget* parent)
    : CardStyledWidget<QFrame>(parent)
    , m_subset(subset)
    , m_names(names)
{
    loadIcons();
}

void ObjectCard::setObjectId(Archive::ObjectId id)
{
    m_objectId = id;
    // The card keeps only the id and looks the name up when its style is filled, so a new id calls
    // for a fresh layout as well as a repaint.
    updateGeometry();
    update();
}

void ObjectCard::loadIcons()
{
    m_dragHandleIcon = ZelvoAppTheme::icon(QStringLiteral("drag_handle"));
    m_addIcon = ZelvoAppTheme::icon(QStringLiteral("add"));
    m_deleteIcon = ZelvoAppTheme::icon(QStringLiteral("delete"));
}

void ObjectCard::triggerCardAction(int)
{
    // The one action flips the membership, so its id is not looked at. The change can run
    // rebuild() before this call returns, which leaves this card hidden and queued for deletion;
    // nothing should follow that counts on it being shown.
    m_subset.setIncluded(m_objectId, !m_subset.contains(m_objectId));
}

QSize ObjectCard::minimumSizeHint() const
{
    CardStyle card = filledCardStyle();
    // Only this local copy loses its title; the card goes on drawing the name.
    card.title.clear();
    // Measured as if hovered, so the hint does not change as the pointer comes and goes.
    if (card.actions.isEmpty())
        card.actions.append({0, m_addIcon, QStyle::State_Enabled});
    return ZelvoStyle::itemRowSize(card);
}

void ObjectCard::fillCardStyle(CardStyle& card) const
{
    const bool chosen = m_subset.contains(m_objectId);
    // The action is there before the base marks the button under the mouse as hovered.
    card.actions.clear();
    if (underMouse())
        card.actions.append({0, chosen ? m_deleteIcon : m_addIcon, QStyle::State_Enabled});
    CardStyledWidget<QFrame>::fillCardStyle(card);
    // Set after the base has had its turn, so these values are the ones that stand.
    card.title = m_names.name(m_objectId);
    if (chosen) {
        // The handle is a square with the side of a list view icon in the style that draws the
        // card.
        const int extent = cardDrawingStyle(card)->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, this);
        card.flags |= CardStyle::Decoration;
        card.icon = m_dragHandleIcon;
        card.iconSize = QSize(extent, extent);
        card.opacity = m_dimmed ? 0.5 : 1.0;
    } else {
        // Remaining objects lie flat on the page: no hover look, but the add button.
        card.backgroundColour = card.palette.color(QPalette::Window);
        card.state &= ~QStyle::State_MouseOver;
    }
}

bool ObjectCard::event(QEvent* event)
{
    if (event->type() == DragBoxLayoutChangeEvent::eventType()) {
        // Any change other than PickedUp ends the dimming, so the ways a drag can finish need not
        // be told apart here.
        m_dimmed = static_cast<DragBoxLayoutChangeEvent*>(event)->change() == DragBoxLayoutChangeEvent::PickedUp;
        update();
        return true;
    }
    return CardStyledWidget<QFrame>::event(event);
}

void ObjectCard::changeEvent(QEvent* event)
{
    // The icons are kept as members, so without this the card would go on drawing those of the
    // earlier theme.
    if (event->type() == QEvent::StyleChange)
        loadIcons();
    CardStyledWidget<QFrame>::changeEvent(event);
}

// --- ObjectIdSubsetWidget ------------------------------------------------------------------------

ObjectIdSubsetWidget::ObjectIdSubsetWidget(OrderedSubsetOfObjectIds& subset, NameLookup& names, QWidget* parent)
    : QWidget(parent)
    , m_subset(subset)
    , m_names(names)
    , m_chosenLabel(new QLabel)
    , m_chosenBox(new QWidget)
    , m_chosenLayout(new DragBoxLayout(QBoxLayout::TopToBottom, m_chosenBox))
    , m_remainingLabel(new QLabel)
    , m_remainingBox(new QWidget)
    , m_remainingLayout(new QVBoxLayout(m_remainingBox))
    , m_scrollArea(new SemiScrollArea(Qt::Vertical, this))
{
    m_chosenLayout->setContentsMargins(0, 0, 0, 0);
    m_chosenLayout->setSpacing(0);
    m_remainingLayout->setContentsMargins(0, 0, 0, 0);
    m_remainingLayout->setSpacing(0);

    // The labels and boxes were made without a parent; adding them to this layout makes them
    // children of content.
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(m_chosenLabel);
    contentLayout->addWidget(m_chosenBox);
    contentLayout->addWidget(m_remainingLabel);
    contentLayout->addWidget(m_remainingBox);
    // Takes the spare height, so that a few cards stay together at the top.
    contentLayout->addStretch();
    m_scrollArea->setFrameStyle(0);
    m_scrollArea->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);

    connect(&m_subset, &OrderedSubsetOfObjectIds::reset, this, &ObjectIdSubsetWidget::rebuild);
    connect(&m_subset, &OrderedSubsetOfObjectIds::subsetChanged, this, &ObjectIdSubsetWidget::rebuild);
    connect(m_chosenLayout, &DragBoxLayout::itemDropped, this, &ObjectIdSubsetWidget::onItemDropped);
    // The signals tell only of later changes, so the cards for the subset as it stands are made
    // here.
    rebuild();
}

void ObjectIdSubsetWidget::setChosenLabelText(const QString& text)
{
    m_chosenLabel->setText(text);
}

void ObjectIdSubsetWidget::setRemainingLabelText(const QString& text)
{
    m_remainingLabel->setText(text);
}

void ObjectIdSubsetWidget::scrollToTop()
{
    // A span from 0 to 0, so the scroll bar goes right back to its start.
    m_scrollArea->scrollToRange(0, 0);
}

ObjectCard* ObjectIdSubsetWidget::createCard(Archive::ObjectId id)
{
    auto* card = new ObjectCard(m_subset, m_names);
    card->cardStyle().kind = CardStyle::Row;
    card->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // Makes Qt repaint the card when the pointer enters or leaves, so the button that depends on
    // underMouse() comes and goes.
    card->setAttribute(Qt::WA_Hover);
    card->loadIcons();
    card->setObjectId(id);
    return card;
}

void ObjectIdSubsetWidget::rebuild()
{
    // The card whose button changed the subset is still handling its press: cards go once
    // control is back in the event loop.
    for (QLayout* box : {static_cast<QLayout*>(m_chosenLayout), static_cast<QLayout*>(m_remainingLayout)}) {
        // takeAt() returns null once the layout is empty, which ends the loop. It hands over the
        // layout item but does not delete the widget, so the two are disposed of separately.
        while (QLayoutItem* item = box->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                // Until its deletion runs, the old card is still a child of the box and would show
                // among the new ones.
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
    }
    const std::vector<Archive::ObjectId>& chosen = m_subset.subset();
    // Chosen cards follow the subset's order, the remaining ones the order of ids(). With ids 1,
    // 2, 3, 4 and the subset 3, 1, the upper box gets 3, 1 and the lower one 2, 4.
    for (Archive::ObjectId id : chosen)
        m_chosenLayout->addWidget(createCard(id));
    for (Archive::ObjectId id : m_subset.ids()) {
        if (!m_subset.contains(id))
            m_remainingLayout->addWidget(createCard(id));
    }
    // A heading with no cards under it is hidden. With no ids at all both go, as 0 >= 0 holds for
    // the second.
    m_chosenLabel->setHidden(chosen.empty());
    m_remainingLabel->setHidden(chosen.size() >= m_subset.ids().size());
}

namespace {

QList<ObjectCard*> cardsOf(const QLayout& layout)
{
    QList<ObjectCard*> cards;
    // The cast gives null for items without a widget and for widgets of another class, so only
    // cards are collected.
    for (int i = 0; i < layout.count(); ++i)
        if (auto* card = qobject_cast<ObjectCard*>(layout.itemAt(i)->widget()))
            cards.append(card);
    return cards;
}

} // namespace

QList<ObjectCard*> ObjectIdSubsetWidget::chosenCards() const
{
    return cardsOf(*m_chosenLayout);
}

QList<ObjectCard*> ObjectIdSubsetWidget::remainingCards() const
{
    return cardsOf(*m_remainingLayout);
}

void ObjectIdSubsetWidget::onItemDropped(QWidget* widget)
{
    auto* card = qobject_cast<ObjectCard*>(widget);
    if (!card)
        return;
    // The layout has already moved the card and the subset has not, so these are its old and its
    // new place.
    const int from = m_subset.indexOf(card->objectId());
    const int to = m_chosenLayout->indexOf(card);
    if (from == -1 || to == -1)
        return;
    // The target is counted with the card still in its old place, hence the 1 added on the way
    // down. In A, B, C, dragging A to the end gives from 0 and to 2, so move(A, 3); dragging C to
    // the front gives move(C, 0).
    m_subset.move(card->objectId(), from < to ? to + 1 : to);
}
