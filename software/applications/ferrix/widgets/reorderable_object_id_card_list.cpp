/*
 * Keeps a vector of ids parallel to the cards: addCard() appends to both, and a reported move is
 * repeated on the ids before the new order is announced.
 */
#include "widgets/reorderable_object_id_card_list.h"

#include <algorithm>

ReorderableObjectIdCardList::ReorderableObjectIdCardList(QWidget* parent) : ReorderableWidgetContainer(parent)
{
    setFrameStyle(0);
    connect(this, &ReorderableWidgetContainer::widgetReordered, this, &ReorderableObjectIdCardList::onWidgetReordered);
}

void ReorderableObjectIdCardList::addCard(ReorderableWidget* card, Archive::ObjectId id)
{
    addWidget(card);
    m_ids.push_back(id);
}

void ReorderableObjectIdCardList::onWidgetReordered(int oldIndex, int newIndex)
{
    const int count = int(m_ids.size());
    if (oldIndex == newIndex || oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count)
        return;
    const auto at = m_ids.begin();
    // With ids A B C D, moving 0 to 2 gives B C A D, and moving 2 to 0 gives C A B D.
    if (oldIndex < newIndex)
        std::rotate(at + oldIndex, at + oldIndex + 1, at + newIndex + 1);
    else
        std::rotate(at + newIndex, at + oldIndex, at + oldIndex + 1);
    emit idsChanged(m_ids);
}
