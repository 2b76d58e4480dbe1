/*
 * Fills in the card that the base class then paints or measures. The tag state picks the colours,
 * the array id decides which view states are dropped, and the two optional roles add a subtitle
 * and a left strip.
 */
#include "widgets/style/tagging_delegate.h"

#include <QtCore/QModelIndex>
#include <QtWidgets/QStyle>

TaggingDelegate::TaggingDelegate(QObject* parent) : TaggingItemDelegate(parent) {}

int TaggingDelegate::arrayIdOf(const QModelIndex& index) const
{
    return int(index.data(Tagging::ArrayIdRole).toUInt());
}

void TaggingDelegate::updateCard(CardStyle& card, const QModelIndex& index) const
{
    const int state = index.data(Tagging::TagStateRole).toInt();
    // For a tag set, paintHeader reads this too: a state other than 0 draws the header's line in
    // the background colour chosen below.
    card.checkState = state;
    if (index.data(Tagging::HoverRole).toBool())
        card.outlineColour = ZelvoStyle::colour(ZelvoStyle::Positive);
    const QPalette::ColorGroup group = card.palette.currentColorGroup();
    const QColor highlight = card.palette.color(group, QPalette::Highlight);
    if (state == Qt::Checked) {
        card.borderColour = highlight;
        card.backgroundColour = highlight;
        card.titleColour = card.palette.color(group, QPalette::HighlightedText);
    } else if (state == Qt::PartiallyChecked) {
        card.borderColour = highlight;
        card.backgroundColour = highlight;
        // At alpha 100 of 255 the row behind shows through, so the title keeps its usual colour
        // here.
        card.backgroundColour.setAlpha(100);
    }
    // The view's own selection and hover are not what the cards show.
    const int arrayId = arrayIdOf(index);
    if (arrayId == TAG_SET_ARRAY)
        card.state &= ~int(QStyle::State_Selected | QStyle::State_HasFocus);
    else if (arrayId == TAG_ARRAY)
        card.state &= ~int(QStyle::State_Selected | QStyle::State_MouseOver);
    if (textRole) {
        // The base's sizeHint runs this method as well, so the kind set here also picks the row's
        // height.
        card.kind = CardStyle::TwoLineRow;
        card.flags |= CardStyle::DetailedText;
        card.subtitle = index.data(*textRole).toString();
    }
    if (colourRole) {
        card.flags |= CardStyle::LeftColourTag;
        card.leftBrush = QBrush(index.data(*colourRole).value<QColor>());
    }
    card.elideMode = Qt::ElideMiddle;
}
