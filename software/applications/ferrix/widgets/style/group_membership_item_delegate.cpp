/*
 * Lists groups as compact rows with a check box, a colour tag and a name. The check boxes are not
 * drawn while painting: loadIcons has the application style draw each of the three states into a
 * pixmap once, and updateStyleOption puts the matching one into the card as its icon. Toggling is
 * left to CheckedItemDelegate, so both kinds of row follow the same rules.
 */
#include "widgets/style/group_membership_item_delegate.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOption>

#include "widgets/style/card_row.h"
#include "widgets/style/checked_item_delegate.h"

namespace group_membership_detail {

QIcon checkBoxIcon(QStyle::State state)
{
    const QStyle* style = QApplication::style();
    const int side = style->pixelMetric(QStyle::PM_IndicatorWidth);
    QPixmap pixmap(side, side);
    // A new pixmap's contents are undefined, and the style may not cover every pixel of the box.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.rect = pixmap.rect();
    option.state = state | QStyle::State_Enabled;
    option.palette = QApplication::palette();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    // The painter must let go of the pixmap before the icon takes it.
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    return icon;
}

} // namespace group_membership_detail

GroupMembershipItemDelegate::GroupMembershipItemDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent)
{
    card.kind = CardStyle::CompactRow;
    card.flags = CardStyle::Decoration | CardStyle::LeftColourTag;
    loadIcons();
}

// The icons are snapshots of the style and palette of this moment; a later change of either shows
// only after another call.
void GroupMembershipItemDelegate::loadIcons()
{
    using group_membership_detail::checkBoxIcon;
    m_unchecked = checkBoxIcon(QStyle::State_Off);
    m_checked = checkBoxIcon(QStyle::State_On);
    m_partial = checkBoxIcon(QStyle::State_NoChange);
}

void GroupMembershipItemDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    row.title = index.data(Qt::DisplayRole).toString();
    row.titleFont = QApplication::font();
    row.leftBrush = index.data(Qt::UserRole).value<QColor>();
    // A row without a check state gives 0, which is Qt::Unchecked, and so shows an empty box.
    switch (index.data(Qt::CheckStateRole).toInt()) {
    case Qt::Unchecked:
        row.icon = m_unchecked;
        break;
    case Qt::Checked:
        row.icon = m_checked;
        break;
    case Qt::PartiallyChecked:
        row.icon = m_partial;
        break;
    default:
        break;
    }
    // Measured with the style that draws this card, so the box gets that style's indicator size.
    const int side = cardDrawingStyle(row)->pixelMetric(QStyle::PM_IndicatorWidth);
    row.iconSize = QSize(side, side);
}

bool GroupMembershipItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                              const QStyleOptionViewItem& option, const QModelIndex& index)
{
    CheckedItemDelegate::handleCheckClick(event, model, option, index);
    // Every event is reported as handled, also one that toggled nothing.
    return true;
}
