/*
 * Draws universe names as compact rows, set in when they belong to a group, and offers the whole
 * name in a tool tip when it is cut short. The inset hangs on State_Sibling: updateStyleOption
 * narrows the card by it, paint adds the bar in the room this frees, and fullWidth counts it in
 * when measuring. A change to the inset therefore has to suit all three.
 */
#include "widgets/style/grouped_universe_item_delegate.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QToolTip>

#include "appengine/style/zelvo_style.h"
#include "widgets/grouping_list_view.h"

GroupedUniverseItemDelegate::GroupedUniverseItemDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent)
{
    card.kind = CardStyle::CompactRow;
}

int GroupedUniverseItemDelegate::defaultWidth(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return 50;
}

void GroupedUniverseItemDelegate::updateStyleOption(CardStyle& row, const QModelIndex&) const
{
    row.titleFont = QApplication::font();
    row.elideMode = Qt::ElideMiddle;
    // Only the left edge moves, so the name has 10 pixels less to fit in.
    if (row.state & QStyle::State_Sibling)
        row.rect.setLeft(row.rect.left() + 10);
}

void GroupedUniverseItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    AbstractZelvoItemDelegate::paint(painter, option, index);
    if (option.state & QStyle::State_Sibling) {
        const QRect& r = option.rect;
        // Drawn after the row, from 4 to 8 pixels in, which lies inside the 10 pixels the card was
        // moved by.
        painter->fillRect(QRect(r.left() + 4, r.top(), 4, r.height()), option.palette.brush(QPalette::AlternateBase));
    }
}

int GroupedUniverseItemDelegate::fullWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // In a group, an option 200 wide gives a card 190 wide and an inset of 10. A name whose row
    // needs 195 then makes 205, too wide for the 200 there are, although 195 alone would seem to
    // fit.
    const CardStyle row = rowOptions(option, index);
    // The row's own inset (a row inside a group) comes off the width the name has.
    return ZelvoStyle::itemRowSize(row).width() + (option.rect.width() - int(row.rect.width()));
}

bool GroupedUniverseItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                            const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid() && view) {
        // The view paints the rows of a grouped list moved in; the option it hands here
        // does not say so.
        QStyleOptionViewItem painted = option;
        // Other views keep the state the option came with.
        if (const auto* grouping = dynamic_cast<const GroupingListView*>(view))
            painted.state.setFlag(QStyle::State_Sibling, grouping->isGrouped());
        if (fullWidth(painted, index) > option.rect.width()) {
            // The rectangle ties the tip to this row: it goes away once the mouse leaves it.
            QToolTip::showText(event->globalPos(), index.data(textRole).toString(), view->viewport(), option.rect);
            return true;
        }
    }
    return AbstractZelvoItemDelegate::helpEvent(event, view, option, index);
}
