#pragma once

#include "widgets/style/abstract_zelvo_item_delegate.h"

// The plain card delegate: every row is the base card with the row's texts, nothing
// adjusted per row but the enabled look of rows that are not enabled.
class ZelvoItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    using AbstractZelvoItemDelegate::AbstractZelvoItemDelegate;
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
};
