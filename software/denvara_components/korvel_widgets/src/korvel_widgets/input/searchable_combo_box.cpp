/*
 * Opens a filterable list in place of the usual combo box popup and reports the chosen row back to
 * the box. Typed text goes from the search field into a proxy model, so the list works in filtered
 * rows while the combo box works in source rows. Indexes are mapped to the proxy when the popup
 * opens and back to the source when a row is chosen. The popup watches its children's events,
 * which lets keys typed into the search field steer the list.
 */
#include "korvel_widgets/input/searchable_combo_box.h"

#include <QKeyEvent>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include "korvel_widgets/input/search_field.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"

namespace Korvel {

void selectPopupRow(QAbstractItemView* list, const QModelIndex& index, const QComboBox* comboBox)
{
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    QStyleOptionComboBox option;
    option.initFrom(comboBox);
    const bool centred = comboBox->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, comboBox) != 0;
    list->scrollTo(index, centred ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
}

// The current row changes before activated is emitted, so a listener already reads the new one.
// Choosing the row that is current already still emits activated. An invalid index has row -1: it
// leaves the box with no current row and emits nothing.
void chooseComboRow(QComboBox* comboBox, const QModelIndex& index)
{
    const int row = index.row();
    if (row != comboBox->currentIndex())
        comboBox->setCurrentIndex(row);
    if (index.isValid())
        emit comboBox->activated(row);
}

} // namespace Korvel

SearchableComboBox::SearchableComboBox(QWidget* parent)
    : QComboBox(parent)
{
}

void SearchableComboBox::showPopup()
{
    const bool first = !m_popup;
    if (first) {
        m_popup = new SearchableComboBoxPopup(this);
        m_popup->list()->setFlexibleOrientations(m_popupListFitsRows ? 2 : 0);
        m_popup->list()->setSpacing(m_popupItemSpacing);
        connect(m_popup, &SearchableComboBoxPopup::itemSelected, this, &SearchableComboBox::itemSelected);
    }
    // Set again at each opening, since the combo box may have been given another model meanwhile.
    m_popup->filterModel()->setSourceModel(model());
    const QModelIndex current = m_popup->filterModel()->mapFromSource(model()->index(currentIndex(), modelColumn(), rootModelIndex()));
    Korvel::selectPopupRow(m_popup->list(), current, this);

    m_popup->adjustSize();
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const QScreen* screen = this->screen();
    const int available = screen ? screen->availableGeometry().bottom() - topLeft.y() : m_popup->height();
    // The popup covers the combo box from its top left corner, at least as wide as the box and cut
    // off at the screen's lower edge: with that edge at 1079 and the box at 900, it is at most 179
    // high.
    m_popup->setGeometry(topLeft.x(), topLeft.y(), std::max(m_popup->width(), width()), std::min(m_popup->height(), available));
    m_popup->show();
    if (first) {
        // The first opening is sized like the later ones.
        m_popup->hide();
        // m_popup is set by now, so this second pass skips the creation and the recursion ends one
        // level deep.
        showPopup();
    }
}

// The popup closes itself through this override too, by way of its QComboBox pointer.
void SearchableComboBox::hidePopup()
{
    if (m_popup)
        m_popup->hide();
    QComboBox::hidePopup();
}

void SearchableComboBox::itemSelected(QModelIndex index)
{
    Korvel::chooseComboRow(this, index);
}

SearchableComboBoxPopup::SearchableComboBoxPopup(QComboBox* comboBox)
    : QWidget(comboBox, Qt::Popup)
    , m_searchField(new SearchField(this))
    , m_list(new ShrinkWrappedListView(this))
    , m_filterModel(new QSortFilterProxyModel(this))
    , m_comboBox(comboBox)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_searchField);
    layout->addWidget(m_list);
    m_filterModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_list->setModel(m_filterModel);
    // Focus given to the list lands in the search field, so typing goes on filtering.
    m_list->setFocusProxy(m_searchField);
    m_list->setIconSize(comboBox->iconSize());
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    m_searchField->installEventFilter(this);
    connect(m_searchField, &QLineEdit::textChanged, this, &SearchableComboBoxPopup::setFilterText);
}

void SearchableComboBoxPopup::setFilterText(QString text)
{
    m_filterModel->setFilterFixedString(text);
}

void SearchableComboBoxPopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_searchField->setFocus(Qt::OtherFocusReason);
}

// Clearing the field resets the filter through textChanged, so the next opening starts with all
// rows and can find the current one among them.
void SearchableComboBoxPopup::hideEvent(QHideEvent* event)
{
    m_searchField->clear();
    QWidget::hideEvent(event);
}

void SearchableComboBoxPopup::moveToRow(int row)
{
    m_list->selectionModel()->setCurrentIndex(m_filterModel->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

void SearchableComboBoxPopup::chooseCurrent(bool requireSelectable)
{
    // Mapped before the popup hides: hiding clears the filter, which changes the proxy's rows,
    // while a source index stays good.
    const QModelIndex source = m_filterModel->mapToSource(m_list->currentIndex());
    if (!source.isValid())
        return;
    const Qt::ItemFlags flags = source.flags();
    // Return takes an enabled row even if it is not selectable; a mouse click needs both flags. A
    // refused row leaves the popup open.
    if (!(flags & Qt::ItemIsEnabled) || (requireSelectable && !(flags & Qt::ItemIsSelectable)))
        return;
    m_comboBox->hidePopup();
    emit itemSelected(source);
}

// Runs ahead of the search field's own key handling, so Escape closes the popup even with text
// typed. False hands the key on to the field.
bool SearchableComboBoxPopup::handleSearchKey(QKeyEvent* event)
{
    const int rows = m_filterModel->rowCount();
    const int current = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
    switch (event->key()) {
    case Qt::Key_Escape:
        m_comboBox->hidePopup();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        chooseCurrent(false);
        return true;
    case Qt::Key_Up:
        if (rows == 0 || current == 0)
            return false;
        // With no current row, Up starts at the last row and Down at the first: of 5 rows, 4 and
        // 0. Neither wraps round at the ends.
        moveToRow(current < 0 ? rows - 1 : current - 1);
        return true;
    case Qt::Key_Down:
        if (rows == 0 || current == rows - 1)
            return false;
        moveToRow(current < 0 ? 0 : current + 1);
        return true;
    default:
        return false;
    }
}

bool SearchableComboBoxPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchField && event->type() == QEvent::KeyPress)
        return handleSearchKey(static_cast<QKeyEvent*>(event));
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        chooseCurrent(true);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
