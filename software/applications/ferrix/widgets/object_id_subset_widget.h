#pragma once

#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

#include "archive/archive_ids.h"
#include "widgets/card_styled_widget.h"

class DragBoxLayout;
class NameLookup;
class OrderedSubsetOfObjectIds;
class QLabel;
class QVBoxLayout;
class SemiScrollArea;

// One object of an ordered subset, drawn as a list row with the object's name. A chosen
// object's card shows a drag handle; hovering a card offers the one action that moves the
// object out of the subset (chosen) or to its end (not chosen). While the card is dragged
// it is drawn half transparent.
class ObjectCard : public CardStyledWidget<QFrame>, public CardActionEventHandler<>
{
    Q_OBJECT
    // The base's forwarding constructor would otherwise pass for a move constructor.
    Q_DISABLE_COPY_MOVE(ObjectCard)

public:
    // Neither the subset nor the lookup is owned; both outlive the card.
    ObjectCard(OrderedSubsetOfObjectIds& subset, NameLookup& names, QWidget* parent = nullptr);

    Archive::ObjectId objectId() const { return m_objectId; }
    void setObjectId(Archive::ObjectId id);
    bool isDimmed() const { return m_dimmed; }
    // Loads the drag handle, add and delete icons of the theme in force.
    void loadIcons();

    void triggerCardAction(int id) override;
    // Room for the handle and the button, not for the whole name: a long name is elided
    // rather than widening the page.
    QSize minimumSizeHint() const override;

protected:
    void fillCardStyle(CardStyle& card) const override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    OrderedSubsetOfObjectIds& m_subset;
    NameLookup& m_names;
    Archive::ObjectId m_objectId = Archive::ObjectId(-1);
    bool m_dimmed = false;
    QIcon m_dragHandleIcon;
    QIcon m_addIcon;
    QIcon m_deleteIcon;
};

// Chooses an ordered subset of object ids (the scenes or tags an interaction steps
// through): the chosen objects as cards that can be dragged into order, and below them the
// remaining candidates. Every change of the subset's membership rebuilds the cards; a drag
// only changes the subset's order.
class ObjectIdSubsetWidget : public QWidget
{
    Q_OBJECT

public:
    // Neither the subset nor the lookup is owned; both outlive the widget.
    ObjectIdSubsetWidget(OrderedSubsetOfObjectIds& subset, NameLookup& names, QWidget* parent = nullptr);

    void setChosenLabelText(const QString& text);
    void setRemainingLabelText(const QString& text);
    void scrollToTop();

    // Creates every card afresh from the subset.
    void rebuild();

    QLabel* chosenLabel() const { return m_chosenLabel; }
    QLabel* remainingLabel() const { return m_remainingLabel; }
    DragBoxLayout* chosenLayout() const { return m_chosenLayout; }
    QVBoxLayout* remainingLayout() const { return m_remainingLayout; }
    SemiScrollArea* scrollArea() const { return m_scrollArea; }
    // The cards of the chosen and of the remaining objects, in layout order.
    QList<ObjectCard*> chosenCards() const;
    QList<ObjectCard*> remainingCards() const;

private:
    ObjectCard* createCard(Archive::ObjectId id);
    void onItemDropped(QWidget* widget);

    OrderedSubsetOfObjectIds& m_subset;
    NameLookup& m_names;
    QLabel* m_chosenLabel;
    QWidget* m_chosenBox;
    DragBoxLayout* m_chosenLayout;
    QLabel* m_remainingLabel;
    QWidget* m_remainingBox;
    QVBoxLayout* m_remainingLayout;
    SemiScrollArea* m_scrollArea;
};
