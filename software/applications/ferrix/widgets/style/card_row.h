#pragma once

#include <QtCore/QSize>

#include "widgets/style/card_style.h"

class QModelIndex;
class QStyle;
class QStyleOptionViewItem;
class QWidget;

// The measures of a card row that painting, sizing, hit testing and the title editor must
// agree on. Every length is in logical pixels, scaled for the screen.

// The card's own style, else the application style.
const QStyle* cardDrawingStyle(const CardStyle& card);
// The application style when it is a ZelvoStyle; a widget wrapped by a style sheet, or
// drawn without a widget, still gets the application's look this way.
const ZelvoStyle* zelvoStyleOf(const QWidget* widget);

// Where the title starts, measured from the card's left edge.
double rowTextLeft(const CardStyle& card);
// What the texts leave free at the card's right end for the arrow, hotspot and actions.
double rowTextRight(const CardStyle& card);
// How far the texts of a tall card sit below its top; unscaled, like the tall card's
// 70-pixel text block.
double rowTextTop(const CardStyle& card);

struct RowActionLayout
{
    QSize buttonSize;
    int spacing = 0;
    int totalWidth = 0;
};
// The action buttons are tool buttons around a tool-bar icon, spaced like a tool bar.
RowActionLayout rowActionLayout(const CardStyle& card);

// The card for one model row: the base card with the option's geometry, palette and state
// and the row's icon, title and subtitle.
CardStyle makeRowCard(const QStyleOptionViewItem& option, const QModelIndex& index, const CardStyle& base,
                      int textRole, int secondTextRole);
