/*
 * Shows a row's check state as a tick in the card's icon slot and turns clicks and key presses
 * into changes of that state. The two halves meet only in the model: the mark is picked from
 * card.checkState, which has to be filled in before updateStyleOption runs, while a toggle reads
 * and writes Qt::CheckStateRole. The icons are loaded once and copied into the cards.
 */
#include "widgets/style/checked_item_delegate.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

#include "appengine/style/zelvo_app_theme.h"

CheckedItemDelegate::CheckedItemDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent)
{
    loadIcons();
}

void CheckedItemDelegate::loadIcons()
{
    m_checkMark = ZelvoAppTheme::icon(QStringLiteral("checkmark"), {{QIcon::Normal, QIcon::Off},
                                                                     {QIcon::Disabled, QIcon::Off},
                                                                     {QIcon::Normal, QIcon::On},
                                                                     {QIcon::Disabled, QIcon::On}});
    m_partialMark = ZelvoAppTheme::icon(QStringLiteral("checkmark_partial_active"), {{QIcon::Normal, QIcon::Off}});
}

void CheckedItemDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    // Set before the test below, so a row that cannot be checked still has its icon slot and keeps
    // the icon the card came with.
    card.flags |= CardStyle::Decoration;
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return;
    switch (card.checkState) {
    case Qt::Unchecked:
        // No mark at all: any drawing of the tick reads as ticked. The room for it stays, so
        // that the titles of checked and unchecked rows line up.
        card.icon = QIcon();
        break;
    case Qt::PartiallyChecked:
        // m_partialMark is loaded for Normal and Off alone; the row counts as enabled here even
        // when its item is not.
        card.state |= QStyle::State_Enabled | QStyle::State_NoChange;
        card.icon = m_partialMark;
        break;
    case Qt::Checked:
        // Drawn On, that is the "_active" drawing of the mark.
        card.state |= QStyle::State_On;
        card.icon = m_checkMark;
        break;
    default:
        break;
    }
}

void CheckedItemDelegate::handleCheckClick(QEvent* event, QAbstractItemModel* model,
                                           const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const Qt::ItemFlags flags = index.flags();
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled))
        return;
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a quick pair as a double click, so it has to toggle too, or two
    // fast clicks would count as one.
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The whole row is the target, not just the mark.
        toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        break;
    }
    if (!toggle)
        return;
    // A partially checked row is not equal to Checked and so becomes checked.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model->setData(index, int(checked ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole);
}

bool CheckedItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    handleCheckClick(event, model, option, index);
    return false;
}
