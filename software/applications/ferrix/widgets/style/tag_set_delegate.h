#pragma once

#include "widgets/style/abstract_zelvo_item_delegate.h"

// Rows that stand for a tag set (the set's object id in tagSetRole): the set's colour as the
// left tag, drawn disabled while the set is switched off. Its owners set the card up.
class TagSetDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit TagSetDelegate(QObject* parent = nullptr);

    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;

    int tagSetRole = -1;
};
