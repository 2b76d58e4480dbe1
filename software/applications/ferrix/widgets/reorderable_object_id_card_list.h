#pragma once

#include <vector>

#include "archive/archive_ids.h"
#include "korvel_widgets/widgets/reorderable_widget_container.h"

// A list of reorderable cards, one per object, that keeps the objects' ids in the order
// the user drags the cards into.
class ReorderableObjectIdCardList : public ReorderableWidgetContainer
{
    Q_OBJECT

public:
    explicit ReorderableObjectIdCardList(QWidget* parent = nullptr);

    // Appends the object's card after the others.
    void addCard(ReorderableWidget* card, Archive::ObjectId id);
    const std::vector<Archive::ObjectId>& ids() const { return m_ids; }

signals:
    void idsChanged(std::vector<Archive::ObjectId> ids);

private:
    void onWidgetReordered(int oldIndex, int newIndex);

    std::vector<Archive::ObjectId> m_ids;
};
