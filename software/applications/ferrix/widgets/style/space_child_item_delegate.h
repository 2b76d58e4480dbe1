#pragma once

#include "widgets/style/abstract_zelvo_item_delegate.h"

// Rows of a space's children: indented by their depth, with the colours of the groups they
// belong to as thin bars at the left, a colour tag and an outline for the current one.
// Each role is optional; -1 leaves it unused.
class SpaceChildItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit SpaceChildItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;

    int depthRole = -1;
    int colourBarsRole = -1;
    int stripeColourRole = -1;
    int outlineRole = -1;
};
