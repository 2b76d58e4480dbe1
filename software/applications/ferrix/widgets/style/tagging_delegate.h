#pragma once

#include <optional>

#include "tagging/tagging_proxy_model.h"
#include "widgets/style/tagging_item_delegate.h"


// Paints both sides of the tagging panel as cards: the tag sets as headers, the tags as
// chips, filled in the highlight colour when every selected object carries them and
// tinted with it when only some do; the tag under the mouse, and the objects carrying it,
// are outlined.
class TaggingDelegate : public TaggingItemDelegate
{
    Q_OBJECT

public:
    explicit TaggingDelegate(QObject* parent = nullptr);

    int arrayIdOf(const QModelIndex& index) const override;
    void updateCard(CardStyle& card, const QModelIndex& index) const override;

    // The role whose text becomes the card's subtitle; none at first.
    std::optional<int> textRole;
    // The role whose QColor paints the card's left strip; none at first.
    std::optional<int> colourRole;
};
