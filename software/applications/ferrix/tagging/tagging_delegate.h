#pragma once

#include <optional>

#include "widgets/style/tagging_item_delegate.h"

namespace Tagging {

// The roles the tagging proxy model adds to its source model's, read by the delegate.
enum ProxyRole
{
    // The item's array id as an unsigned number: 46 a tag set, 47 a tag, else an object.
    ArrayIdRole = 512,
    // A tag: it is the hovered tag; an object: it carries the hovered tag.
    HoverRole = 513,
    // A Qt::CheckState: none, some or all of the selected objects carry the tag or set.
    TagStateRole = 514,
    // An object's tag names, joined with ", ".
    TagNamesRole = 515,
};

} // namespace Tagging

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
