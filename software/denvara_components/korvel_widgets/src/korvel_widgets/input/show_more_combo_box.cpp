/*
 * Runs a combo box popup that filters the combo's own model down to its primary rows until the
 * user asks for the rest. Opening points the proxy at the combo's current model, selects the
 * matching row and positions the popup. The show-all flag lives in the filter model; the popup's
 * button sets it and hiding clears it. A choice travels back as a source index through
 * itemSelected, after the popup has closed.
 */
#include "korvel_widgets/input/show_more_combo_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "korvel_widgets/input/searchable_combo_box.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"

// Rejects a row when no source model is set or the index is invalid. With show-all off and no
// primary filter set, no row passes, so the list stays empty until "More..." is pressed.
bool ShowMoreComboBoxFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex index = sourceModel() ? sourceModel()->index(sourceRow, 0, sourceParent) : QModelIndex();
    if (!index.isValid())
        return false;
    if (m_showAll)
        return true;
    return m_primaryRowFilter && m_primaryRowFilter(index);
}

ShowMoreComboBox::ShowMoreComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_filterModel(new ShowMoreComboBoxFilterModel(this))
{
}

// The filters are plain function pointers, so equality means the same function. While all rows are
// shown the new filter has no visible effect, and refiltering waits until hiding turns show-all
// off.
void ShowMoreComboBox::setPrimaryRowFilter(ShowMoreComboBoxFilterModel::PrimaryRowFilter filter)
{
    if (filter == m_filterModel->primaryRowFilter())
        return;
    m_filterModel->setPrimaryRowFilter(filter);
    if (!m_filterModel->showAll())
        m_filterModel->invalidateFilter();
}

ShowMoreComboBoxPopup* ShowMoreComboBox::createPopup()
{
    return new ShowMoreComboBoxPopup(this);
}

void ShowMoreComboBox::showPopup()
{
    if (count() == 0)
        return;
    // Built on first opening rather than in the constructor, because a virtual call made there
    // would not reach a subclass's createPopup. The signal is thus connected once for the popup's
    // lifetime.
    if (!m_popup) {
        m_popup = createPopup();
        m_popup->setFilterModel(m_filterModel);
        m_popup->list()->setModel(m_filterModel);
        connect(m_popup, &ShowMoreComboBoxPopup::itemSelected, this, &ShowMoreComboBox::onItemSelected);
    }
    // Repeated on each opening, since the combo box may have been given another model in the
    // meantime. It must come before the mapping below, which goes through this source.
    m_filterModel->setSourceModel(model());
    // The result is invalid when the combo has no current row or when that row is not a primary
    // one; the list then opens with neither selection nor current row.
    const QModelIndex current = m_filterModel->mapFromSource(model()->index(currentIndex(), modelColumn(), rootModelIndex()));
    if (current.isValid())
        Korvel::selectPopupRow(m_popup->list(), current, this);
    else
        m_popup->list()->selectionModel()->clear();
    m_popup->place();
    m_popup->show();
}

void ShowMoreComboBox::hidePopup()
{
    if (m_popup)
        m_popup->hide();
    QComboBox::hidePopup();
}

void ShowMoreComboBox::onItemSelected(const QModelIndex& index)
{
    Korvel::chooseComboRow(this, index);
}

ShowMoreComboBoxPopup::ShowMoreComboBoxPopup(QComboBox* comboBox)
    : QFrame(comboBox, Qt::Popup)
    , m_list(new ShrinkWrappedListView(this))
    , m_layout(new QVBoxLayout(this))
    , m_moreButton(new QToolButton(this))
    , m_comboBox(comboBox)
{
    m_list->setFlexibleOrientations(3);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    m_moreButton->setText(tr("More..."));
    m_moreButton->setAutoRaise(true);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_list, 1);
    m_layout->addWidget(m_moreButton, 0, Qt::AlignHCenter);

    QStyleOptionComboBox option;
    option.initFrom(comboBox);
    setFrameStyle(comboBox->style()->styleHint(QStyle::SH_ComboBox_PopupFrameStyle, &option, comboBox));
    setLineWidth(1);

    // Both objects are watched because mouse events arrive at the viewport while key events go to
    // the list itself.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_moreButton, &QToolButton::clicked, this, &ShowMoreComboBoxPopup::showMore);
}

void ShowMoreComboBoxPopup::place()
{
    // Activating first makes the size hint reflect the present rows and whether the button is
    // hidden.
    m_layout->activate();
    QSize size = m_layout->sizeHint();
    size.rheight() += contentsMargins().top() + contentsMargins().bottom() + m_list->contentsMargins().top()
                      + m_list->contentsMargins().bottom();
    QRect rect(m_comboBox->mapToGlobal(QPoint(0, m_comboBox->height())), size);
    if (const QScreen* screen = m_comboBox->screen()) {
        const QRect available = screen->availableGeometry();
        // Too far right moves the popup, too far down shortens it. With an available area ending
        // at 1919 x 1079, a 200 x 300 popup at (1800, 900) moves to x 1720 and shrinks to 180
        // high.
        if (rect.right() > available.right())
            rect.moveRight(available.right());
        if (rect.bottom() > available.bottom())
            rect.setBottom(available.bottom());
    }
    setGeometry(rect);
}

void ShowMoreComboBoxPopup::showMore()
{
    // Hidden before place() runs, so the new size leaves no room for the button.
    m_moreButton->hide();
    if (m_filterModel && !m_filterModel->showAll()) {
        m_filterModel->setShowAll(true);
        m_filterModel->invalidateFilter();
    }
    place();
}

void ShowMoreComboBoxPopup::hideEvent(QHideEvent* event)
{
    // The next opening shows the primary rows again.
    m_moreButton->show();
    if (m_filterModel && m_filterModel->showAll()) {
        m_filterModel->setShowAll(false);
        // Setting the flag just stores it; the proxy rows change when the filter is invalidated.
        m_filterModel->invalidateFilter();
    }
    QFrame::hideEvent(event);
}

void ShowMoreComboBoxPopup::chooseCurrent(bool requireSelectable)
{
    if (!m_filterModel)
        return;
    // Mapped before the popup closes: hiding resets the filter, which can drop this row from the
    // proxy, whereas an index of the source model is untouched by that.
    const QModelIndex source = m_filterModel->mapToSource(m_list->currentIndex());
    if (!source.isValid() || !(source.flags() & Qt::ItemIsEnabled))
        return;
    if (requireSelectable && !(source.flags() & Qt::ItemIsSelectable))
        return;
    m_comboBox->hidePopup();
    emit itemSelected(source);
}

bool ShowMoreComboBoxPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_list && watched != m_list->viewport())
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (watched != m_list->viewport())
            break;
        // The release position is not looked up here; the current row is taken, which mouse moves
        // keep under the pointer. The event is consumed even if the row cannot be chosen, and the
        // popup then stays open.
        chooseCurrent(true);
        return true;
    case QEvent::MouseMove:
        if (watched == m_list->viewport() && isVisible()) {
            const QModelIndex under = m_list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            // Over empty space the last row stays current.
            if (under.isValid())
                m_list->selectionModel()->setCurrentIndex(under, QItemSelectionModel::ClearAndSelect);
        }
        break;
    // Qt sends this event ahead of the key press, so these keys act before the list's own key
    // handling. Return and Enter accept an enabled row even if it is not selectable, unlike the
    // mouse.
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            chooseCurrent(false);
            return true;
        }
        if ((key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) || key->key() == Qt::Key_F4
            || key->matches(QKeySequence::Cancel)) {
            m_comboBox->hidePopup();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}
