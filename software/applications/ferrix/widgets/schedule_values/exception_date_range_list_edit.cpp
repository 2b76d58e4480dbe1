/*
 * Shows a list of date ranges and lets the user add to it through a form in a popover, or delete
 * the selected rows. The model is the only store: each row carries its range under RANGE_ROLE, and
 * its text is derived from that. New ranges pass through addRange, which skips listed ones, sorts
 * and emits rangeAdded, whether they come from the commit button, the Enter key or a press outside
 * the form. While the form is open, keepInOrder holds the two dates in order and m_formTyped
 * records whether the user has touched them.
 */
#include "widgets/schedule_values/exception_date_range_list_edit.h"

#include <algorithm>

#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "appengine/style/zelvo_app_theme.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "model/view_item.h"
#include "widgets/action_texts.h"
#include "widgets/style/zelvo_item_delegate.h"

namespace exception_date_range_list_edit_detail {

constexpr int RANGE_ROLE = Qt::UserRole;
constexpr int CARD_KIND = 1;

// An index that holds no range gives a default-constructed one, as QVariant does for a value it
// cannot convert.
Scheduling::DateRange rangeOf(const QModelIndex& index)
{
    return index.data(RANGE_ROLE).value<Scheduling::DateRange>();
}

} // namespace exception_date_range_list_edit_detail

ExceptionDateRangeListEdit::ExceptionDateRangeListEdit(QWidget* parent)
    : TranslatableWidget(parent), m_toolBar(new QToolBar(this)), m_title(new QLabel(m_toolBar)),
      m_addAction(new QAction(this)), m_deleteAction(new QAction(this)), m_list(new ShrinkWrappedListView(this)),
      m_model(new QStandardItemModel(this)), m_form(new QWidget(this)), m_formHeader(new QLabel(m_form)),
      m_startLabel(new QLabel(m_form)), m_endLabel(new QLabel(m_form)), m_start(new QDateEdit(m_form)),
      m_end(new QDateEdit(m_form)), m_orderNote(new QLabel(m_form)), m_commit(new QToolButton(m_form))
{
    // The expanding title takes the spare width and pushes the two actions to the far end of the
    // tool bar.
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_toolBar->addWidget(m_title);
    m_toolBar->addAction(m_addAction);
    m_toolBar->addAction(m_deleteAction);
    m_addAction->setObjectName(QStringLiteral("addExceptionAction"));
    m_deleteAction->setObjectName(QStringLiteral("deleteExceptionAction"));
    m_addAction->setToolTip(tr("Add a new exception"));
    m_deleteAction->setEnabled(false);

    m_model->setSortRole(exception_date_range_list_edit_detail::RANGE_ROLE);
    m_list->setModel(m_model);
    // The list takes the height of its rows and never less: a page that holds it scrolls
    // instead, rather than the list cutting its rows behind a scroll bar of its own.
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_list->setFrameStyle(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* delegate = new ZelvoItemDelegate(m_list);
    delegate->card.kind = exception_date_range_list_edit_detail::CARD_KIND;
    m_list->setItemDelegate(delegate);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_list);

    // The form lives with the editor and is shown only inside the popover.
    m_form->hide();
    // In UTC every date has a midnight, so a daylight-saving jump of the local zone cannot disturb
    // a date held here.
    m_start->setTimeSpec(Qt::UTC);
    m_end->setTimeSpec(Qt::UTC);
    const int iconSize = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    m_commit->setIconSize(QSize(iconSize, iconSize));
    auto* grid = new QGridLayout(m_form);
    grid->addWidget(m_formHeader, 0, 0, 1, 3, Qt::AlignLeft);
    grid->addWidget(m_startLabel, 1, 0, Qt::AlignRight);
    grid->addWidget(m_start, 1, 1, Qt::AlignLeft);
    grid->addWidget(m_endLabel, 2, 0, Qt::AlignRight);
    grid->addWidget(m_end, 2, 1, Qt::AlignLeft);
    m_orderNote->setWordWrap(true);
    // The note's room is kept while it is hidden, so that the dates do not move as it comes
    // and goes and the popover neither grows nor moves under the pointer.
    retainSizeWhenHidden(m_orderNote);
    m_orderNote->hide();
    grid->addWidget(m_orderNote, 3, 0, 1, 3);
    grid->addWidget(m_commit, 4, 2, Qt::AlignRight);
    grid->setColumnStretch(2, 1);
    // The key presses go to the date edits and not to this widget, so the filter is what sees
    // Enter and notes that something was typed.
    m_start->installEventFilter(this);
    m_end->installEventFilter(this);

    // The two dates stay in order while the form is open. A date is said by its edit only
    // once it is whole, so the other end moves only for a whole date that passes it.
    connect(m_start, &QDateEdit::dateChanged, this, [this] {
        m_formTyped = true;
        keepInOrder(m_start, m_end);
    });
    connect(m_end, &QDateEdit::dateChanged, this, [this] {
        m_formTyped = true;
        keepInOrder(m_end, m_start);
    });
    connect(m_commit, &QToolButton::clicked, this, &ExceptionDateRangeListEdit::commitRange);
    connect(m_addAction, &QAction::triggered, this, &ExceptionDateRangeListEdit::openForm);
    connect(m_deleteAction, &QAction::triggered, this, &ExceptionDateRangeListEdit::deleteSelected);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) { updateDeleteEnabled(!selected.isEmpty()); });
    updateIcons();
}

ExceptionDateRangeListEdit::~ExceptionDateRangeListEdit()
{
    // The form may still sit in an open popover; take it back before it goes.
    if (m_popover.holdsPointer())
        PopoverWidget::closeForeign(m_popover);
}

// Neither sorts, checks for duplicates nor emits; the callers do what they need of that. The flags
// leave out editing, so a row's text cannot be changed in place and drift from its range.
void ExceptionDateRangeListEdit::appendRow(const Scheduling::DateRange& range)
{
    auto* item = new QStandardItem(Scheduling::dateRangeText(range, QLocale::ShortFormat));
    item->setData(QVariant::fromValue(range), exception_date_range_list_edit_detail::RANGE_ROLE);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    m_model->appendRow(item);
}

// Only an equal range counts as listed; one that merely overlaps a listed range can still be
// added.
bool ExceptionDateRangeListEdit::isListed(const Scheduling::DateRange& range) const
{
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (exception_date_range_list_edit_detail::rangeOf(m_model->index(row, 0)) == range)
            return true;
    return false;
}

// Equal ranges in the input each keep a row, since isListed is asked only in addRange.
void ExceptionDateRangeListEdit::setRanges(const std::vector<Scheduling::DateRange>& ranges)
{
    m_model->clear();
    for (const Scheduling::DateRange& range : ranges)
        appendRow(range);
    sortRows();
}

// The rows stay where they are and the sorted ranges are written over them. Text and range must be
// set together, or a row would show one range and hand out another.
void ExceptionDateRangeListEdit::sortRows()
{
    // By the ranges' own order: the model's sort would compare the stored values as texts.
    std::vector<Scheduling::DateRange> sorted = ranges();
    std::stable_sort(sorted.begin(), sorted.end());
    for (int row = 0; row < int(sorted.size()); ++row) {
        QStandardItem* item = m_model->item(row);
        item->setText(Scheduling::dateRangeText(sorted[size_t(row)], QLocale::ShortFormat));
        item->setData(QVariant::fromValue(sorted[size_t(row)]), exception_date_range_list_edit_detail::RANGE_ROLE);
    }
}

std::vector<Scheduling::DateRange> ExceptionDateRangeListEdit::ranges() const
{
    std::vector<Scheduling::DateRange> result;
    for (int row = 0; row < m_model->rowCount(); ++row)
        result.push_back(exception_date_range_list_edit_detail::rangeOf(m_model->index(row, 0)));
    return result;
}

// Delete is worked out again from the present selection, so rows still selected make it available
// once read-only is lifted. A form already open stays open.
void ExceptionDateRangeListEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_addAction->setEnabled(!readOnly);
    updateDeleteEnabled(m_list->selectionModel()->hasSelection());
}

void ExceptionDateRangeListEdit::updateDeleteEnabled(bool selected)
{
    m_deleteAction->setEnabled(!m_readOnly && selected);
}

void ExceptionDateRangeListEdit::setTitle(const QString& title)
{
    m_title->setText(title);
}

void ExceptionDateRangeListEdit::setAddToolTip(const QString& toolTip)
{
    m_addAction->setToolTip(toolTip);
    m_customAddToolTip = true;
}

void ExceptionDateRangeListEdit::resetAddToolTip()
{
    m_addAction->setToolTip(tr("Add a new exception"));
    m_customAddToolTip = false;
}

void ExceptionDateRangeListEdit::openForm()
{
    // Triggering the action again while the form is open must not reset the dates being typed.
    if (m_readOnly || m_form->isVisible())
        return;
    const QDate today = QDate::currentDate();
    // These calls run the dateChanged handlers when the dates differ from the last use. With 10 to
    // 12 June left over and today the 20th, setting the start moves the end and shows the note.
    // That is why m_formTyped is cleared and the note hidden only afterwards.
    m_start->setDate(today);
    m_end->setDate(today);
    m_formTyped = false;
    // Comes after the dates are set, because the note is measured with the text of the end edit.
    reserveNoteRoom();
    m_orderNote->hide();
    QWidget* anchor = m_toolBar->widgetForAction(m_addAction);
    if (!anchor)
        return;
    m_popover = PopoverWidget::popup(m_form, anchor, anchor->rect(), Qt::BottomEdge);
    if (PopoverWidget* shown = m_popover.popover())
        shown->setOutsideClickHandler([edit = QPointer<ExceptionDateRangeListEdit>(this)] {
            // The popover holds this handler, and the guarded pointer reads null if the editor is
            // gone by the time it runs.
            if (edit)
                edit->takeTypedRange();
        });
    m_start->setFocus();
}

QString ExceptionDateRangeListEdit::orderNoteText(bool endMoved, const QString& date)
{
    return endMoved ? tr("End moved to %1: an exception cannot end before it starts.").arg(date)
                    : tr("Start moved to %1: an exception cannot start after it ends.").arg(date);
}

void ExceptionDateRangeListEdit::reserveNoteRoom()
{
    // As large as the larger of the two notes with a date as the edits write it: the note
    // then takes the same room whichever it says.
    m_orderNote->setMinimumSize(0, 0);
    // The fixed size of the last opening is lifted first. A label's size hint never goes below its
    // minimum, so the old size would otherwise be a floor and the note could not shrink for
    // shorter texts.
    m_orderNote->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QString date = m_end->text();
    int width = 0;
    for (const bool endMoved : {true, false}) {
        m_orderNote->setText(orderNoteText(endMoved, date));
        width = std::max(width, m_orderNote->sizeHint().width());
    }
    // Height is measured in a second pass because wrapping depends on the final width. If the
    // notes ask for widths of 300 and 320, both heights are taken at 320 and the greater one is
    // kept.
    int height = 0;
    for (const bool endMoved : {true, false}) {
        m_orderNote->setText(orderNoteText(endMoved, date));
        height = std::max(height, m_orderNote->heightForWidth(width));
    }
    m_orderNote->setFixedSize(width, height);
}

void ExceptionDateRangeListEdit::takeTypedRange()
{
    // A press outside the form closes it. Dates the user typed whole are a range as Commit
    // would take it, and are not dropped without a word; a date left half typed, or a form
    // opened and left untouched, adds nothing.
    if (!m_formTyped || !m_form->isVisible() || !m_start->hasAcceptableInput() || !m_end->hasAcceptableInput())
        return;
    // Unlike commitRange, this is reached only when both edits hold acceptable input, and it
    // leaves closing the popover to others.
    addRange();
}

void ExceptionDateRangeListEdit::keepInOrder(QDateEdit* taken, QDateEdit* other)
{
    // Equal dates do not pass each other, so a range of one day is allowed. With the end on 12
    // May, taking 15 May as the start moves the end to the 15th; taking 10 May as the end then
    // moves the start to the 10th.
    const bool passes = taken == m_start ? taken->date() > other->date() : taken->date() < other->date();
    if (!passes) {
        m_orderNote->hide();
        return;
    }
    {
        // Without the block, the moved edit would run its own dateChanged handler and call
        // keepInOrder again with the roles swapped.
        const QSignalBlocker quiet(other);
        other->setDate(taken->date());
    }
    m_orderNote->setText(orderNoteText(taken == m_start, other->text()));
    m_orderNote->show();
}

void ExceptionDateRangeListEdit::commitRange()
{
    // The range is read before the form closes. The form closes even if the range was already
    // listed and nothing was added.
    addRange();
    PopoverWidget::closePopovers(m_form);
}

void ExceptionDateRangeListEdit::addRange()
{
    // A date still being typed by Qt's own typing is what the commit takes.
    m_start->interpretText();
    // Both edits are interpreted before the range is built, since either call may change a date
    // and so make keepInOrder move the other.
    m_end->interpretText();
    const Scheduling::DateRange range(m_start->date(), m_end->date());
    if (!isListed(range)) {
        appendRow(range);
        sortRows();
        // Sent after the row is in place and sorted, so a slot that calls ranges finds the new one
        // there.
        emit rangeAdded(range);
    }
}

void ExceptionDateRangeListEdit::deleteSelected()
{
    if (!m_deleteAction->isEnabled())
        return;
    // The ranges are copied out first because removing a row shifts those below it and makes the
    // collected indexes stale. With rows A, B and C and both A and C selected, removing A puts C
    // in row 1, where the search by value still finds it.
    std::vector<Scheduling::DateRange> removed;
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes())
        removed.push_back(exception_date_range_list_edit_detail::rangeOf(index));
    for (const Scheduling::DateRange& range : removed)
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (exception_date_range_list_edit_detail::rangeOf(m_model->index(row, 0)) == range) {
                m_model->removeRow(row);
                // One row goes for each selected one, so an equal range in another row that was
                // not selected keeps its place in the list.
                break;
            }
    emit rangesRemoved(removed);
}

void ExceptionDateRangeListEdit::updateIcons()
{
    m_addAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("add")));
    m_deleteAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
    m_commit->setIcon(ZelvoAppTheme::icon(QStringLiteral("commit")));
}

void ExceptionDateRangeListEdit::retranslateUi()
{
    m_formHeader->setText(tr("Range of dates on which this event shall not begin:"));
    m_startLabel->setText(tr("Start"));
    m_endLabel->setText(tr("End"));
    // The call would overwrite the tool tip set through setAddToolTip, so it is left out until
    // resetAddToolTip clears the flag.
    if (!m_customAddToolTip)
        setActionTextAndToolTip(m_addAction, tr("Add a new exception"), QString());
    setActionTextAndToolTip(m_deleteAction, tr("Delete"), tr("Remove the selected exception"));
    m_commit->setToolTip(formatToolTipTable(tr("Commit"), QKeySequence(), QString()));
    // The dates follow the new locale.
    setRanges(ranges());
}

bool ExceptionDateRangeListEdit::event(QEvent* event)
{
    // Accepting the override makes Qt deliver Delete as an ordinary key press, which keyPressEvent
    // handles, instead of firing a shortcut bound to the same key.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::StyleChange)
        updateIcons();
    return TranslatableWidget::event(event);
}

bool ExceptionDateRangeListEdit::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_start || watched == m_end) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Typing the same date again changes nothing and emits no dateChanged, so the key itself
        // has to count. Arrow keys carry no text, and the text of Enter is trimmed away.
        if (!static_cast<QKeyEvent*>(event)->text().trimmed().isEmpty())
            m_formTyped = true;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commitRange();
            // Enter is consumed here, so the date edit does not handle it as well after the
            // commit.
            return true;
        }
    }
    return TranslatableWidget::eventFilter(watched, event);
}

void ExceptionDateRangeListEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        // Triggering a disabled action does nothing, so in read-only mode Delete is swallowed
        // without effect.
        m_deleteAction->trigger();
        return;
    }
    TranslatableWidget::keyPressEvent(event);
}
