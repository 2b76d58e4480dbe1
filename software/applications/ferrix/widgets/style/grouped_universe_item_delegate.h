#pragma once

#include "widgets/style/abstract_zelvo_item_delegate.h"

// Compact rows of universes in their groups: a row inside a group (State_Sibling) is moved
// in and marked by a bar at its left, and long names keep both ends (and show whole in a
// tool tip).
class GroupedUniverseItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit GroupedUniverseItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    int defaultWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A name cut short in its row is shown whole in a tool tip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // The width a row needs to show its name whole.
    int fullWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};
