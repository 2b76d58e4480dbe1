/*
 * Draws the children of a space, indented by depth, with group colours as bars in the room the
 * indent leaves. updateStyleOption shapes the card before it is drawn, and paint adds the bars on
 * top afterwards.
 */
#include "widgets/style/space_child_item_delegate.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionViewItem>

SpaceChildItemDelegate::SpaceChildItemDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent)
{
    card.kind = CardStyle::Row;
    card.flags = CardStyle::LeftColourTag;
}

void SpaceChildItemDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    // Uses the application palette's brush in place of the one the view's palette brought along.
    row.palette.setBrush(QPalette::All, QPalette::AlternateBase, QPalette().brush(QPalette::AlternateBase));
    if (depthRole != -1) {
        const QVariant depth = index.data(depthRole);
        // Depth 1 and less stay at the edge; depth 3 moves in by 20 pixels.
        if (depth.isValid() && depth.toInt() >= 2)
            row.rect.setLeft(row.rect.left() + 10 * (depth.toInt() - 1));
    }
    if (stripeColourRole != -1) {
        const QColor colour = index.data(stripeColourRole).value<QColor>();
        if (colour.isValid())
            row.leftBrush = colour;
    }
    if (outlineRole != -1 && index.data(outlineRole).toBool())
        row.outlineColour = ZelvoStyle::colour(ZelvoStyle::Positive);
}

void SpaceChildItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    AbstractZelvoItemDelegate::paint(painter, option, index);
    if (depthRole == -1 || colourBarsRole == -1)
        return;
    const QVariant bars = index.data(colourBarsRole);
    if (!bars.isValid())
        return;
    QList<QColor> colours;
    // The model may give a typed colour list or a plain list of variants; anything else becomes an
    // empty list and draws nothing.
    if (bars.metaType() == QMetaType::fromType<QList<QColor>>()) {
        colours = bars.value<QList<QColor>>();
    } else {
        for (const QVariant& colour : bars.toList())
            colours.append(colour.value<QColor>());
    }
    const QRect& r = option.rect;
    // Bars start at 4, 14, 24 and so on, one per 10-pixel step of indent: depth 3 has room for
    // two. They are placed from the option's edge, not the indented card's.
    for (int i = 0; i < colours.size(); ++i)
        painter->fillRect(QRect(r.left() + 4 + 10 * i, r.top(), 4, r.height()), colours[i]);
}
