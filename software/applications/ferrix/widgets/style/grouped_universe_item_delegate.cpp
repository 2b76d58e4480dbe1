#include "widgets/style/grouped_universe_item_delegate.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionViewItem>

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
    if (row.state & QStyle::State_Sibling)
        row.rect.setLeft(row.rect.left() + 10);
}

void GroupedUniverseItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    AbstractZelvoItemDelegate::paint(painter, option, index);
    if (option.state & QStyle::State_Sibling) {
        const QRect& r = option.rect;
        painter->fillRect(QRect(r.left() + 4, r.top(), 4, r.height()), option.palette.brush(QPalette::AlternateBase));
    }
}
