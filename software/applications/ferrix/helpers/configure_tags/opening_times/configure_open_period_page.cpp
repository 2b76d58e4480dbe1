/*
 * Edits one weekly open period through weekday and time editors, on a helper page that can also
 * create the period. A change in an editor ends in commands on the undo manager, and the model's
 * itemsChanged signal then loads the stored period back into the editors with their signals
 * blocked, so showing a value pushes nothing. Times that do not fit together are held back: the
 * visible refusal label is itself the state, and the page reports it as its validity. The page's
 * tagSetId and isCreating have to be set before pageEntered(), which hands the set to the widget
 * and picks the texts.
 */
#include "helpers/configure_tags/opening_times/configure_open_period_page.h"

#include <array>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QVBoxLayout>

#include "archive/edit_context.h"
#include "core/calendar.h"
#include "core/calendar_texts.h"
#include "helpers/configure_tags/translated_text.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/opening_times_model.h"
#include "os/failed_check.h"
#include "ru_dev/commands/open_period_commands.h"
#include "ru_dev/operations/open_period_operations.h"
#include "ru_dev/operations/schedule_builder.h"
#include "widgets/negative_text.h"
#include "widgets/util/helper/helper_edit.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"

namespace configure_open_period_page_detail {

constexpr int64_t OPEN_PERIOD_DAY_SECONDS = 86400;
// Monday first, Sunday last.
constexpr std::array<int, 7> DAY_ORDER = {1, 2, 3, 4, 5, 6, 0};

QString widgetText(const char* text)
{
    return ConfigureTagsTexts::translated("ConfigureOpenPeriodWidget", text);
}

QString pageText(const char* text)
{
    return ConfigureTagsTexts::translated("ConfigureOpenPeriodPage", text);
}

QLabel* rightAlignedLabel(QLabel* label)
{
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace configure_open_period_page_detail

using namespace configure_open_period_page_detail;

// --- DaySelect ---------------------------------------------------------------------------------

DaySelect::DaySelect(QWidget* parent) : TranslatableWidget<QComboBox, Ui::NoForm>(parent)
{
    // The items start without text; retranslate() derives each text from the weekday kept as item
    // data, so the order here can change without touching it.
    for (const int day : DAY_ORDER)
        addItem(QString(), day);
}

void DaySelect::retranslate()
{
    for (int i = 0; i < count(); ++i)
        setItemText(i, dayNames(itemData(i).toInt()));
}

void DaySelect::setDay(int day)
{
    setCurrentIndex(findData(day));
}

int DaySelect::day() const
{
    return currentIndex() < 0 ? noWeekday : currentData().toInt();
}

// --- ConfigureOpenPeriodWidget -----------------------------------------------------------------

ConfigureOpenPeriodWidget::ConfigureOpenPeriodWidget(UndoManager& undoManager, OpeningTimesModel& openingTimes,
                                                     QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_undoManager(undoManager), m_openingTimes(openingTimes)
{
    opensLabel = rightAlignedLabel(new QLabel());
    startTimeLabel = new QLabel();
    closesLabel = rightAlignedLabel(new QLabel());
    closesSameDayLabel = rightAlignedLabel(new QLabel());
    endTimeLabel = new QLabel();
    startDay = new DaySelect();
    startTime = new QTimeEdit();
    endDay = new DaySelect();
    sameDay = new QCheckBox();
    endTime = new QTimeEdit();
    refusal = new QLabel();
    refusal->setWordWrap(true);
    // The label's hidden flag is what isRefused() reads. Without this explicit hide() the label
    // would be shown along with its parent and the widget would start out refused.
    refusal->hide();
    useNegativeColour(refusal);

    // Both stacks hold their pages in the same roles, closing on another day first and on the same
    // day second; setSameDayMode() switches them together.
    labelStack = new QStackedWidget();
    labelStack->addWidget(closesLabel);
    labelStack->addWidget(closesSameDayLabel);
    editorStack = new QStackedWidget();
    editorStack->addWidget(endDay);
    editorStack->addWidget(sameDay);

    m_grid = new QGridLayout();
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->addWidget(opensLabel, 0, 0);
    m_grid->addWidget(startDay, 0, 1);
    m_grid->addWidget(startTimeLabel, 0, 2);
    m_grid->addWidget(startTime, 0, 3);
    m_grid->addWidget(labelStack, 1, 0);
    m_grid->addWidget(editorStack, 1, 1);
    m_grid->addWidget(endTimeLabel, 1, 2);
    m_grid->addWidget(endTime, 1, 3);
    m_grid->addWidget(refusal, 2, 0, 1, 5);
    // Column 4 holds no editor of its own, only the end of the refusal's span, so it takes the
    // spare width and the editors stay together on the left.
    m_grid->setColumnStretch(4, 1);
    m_grid->setRowStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_grid);
    layout->addStretch();

    // clicked comes from the user's click and not from setChecked(), whereas the index and time
    // signals below also fire for values set in code; that is why loadEditors() blocks them.
    connect(sameDay, &QCheckBox::clicked, this, &ConfigureOpenPeriodWidget::onSameDayCleared);
    connect(startDay, &QComboBox::currentIndexChanged, this, &ConfigureOpenPeriodWidget::onStartDayChanged);
    connect(startTime, &QTimeEdit::timeChanged, this, &ConfigureOpenPeriodWidget::onStartTimeChanged);
    connect(endDay, &QComboBox::currentIndexChanged, this, &ConfigureOpenPeriodWidget::onEndChanged);
    connect(endTime, &QTimeEdit::timeChanged, this, &ConfigureOpenPeriodWidget::onEndChanged);
    // This also brings in changes made elsewhere, such as an undo or a drag in the week view.
    connect(&openingTimes, &OpeningTimesModel::itemsChanged, this,
            &ConfigureOpenPeriodWidget::onModelChanged);
}

void ConfigureOpenPeriodWidget::retranslate()
{
    opensLabel->setText(widgetText("Opens"));
    startTimeLabel->setText(widgetText("Time"));
    closesLabel->setText(widgetText("Closes"));
    closesSameDayLabel->setText(widgetText("Closes on same day"));
    endTimeLabel->setText(widgetText("Time"));
    // Set even while the label is hidden, because the page hands the same text out as its
    // invalidReason().
    refusal->setText(widgetText("A period that closes on the day it opens closes after it opens: type a later "
                                "closing time, or clear \"Closes on same day\" to close on another day."));
    startDay->retranslate();
    endDay->retranslate();
}

void ConfigureOpenPeriodWidget::setOpenPeriod(Archive::ObjectId eventId)
{
    // For an event the model does not hold, the period shown before stays the current one.
    const auto item = m_openingTimes.findItem(int32_t(eventId));
    if (!item)
        return;
    currentEventInstance = item;
    showPeriod();
}

void ConfigureOpenPeriodWidget::clear()
{
    // With no current period the edit slots push nothing, though the editors keep the values they
    // last showed.
    currentEventInstance.reset();
    tagSetId = Archive::INVALID_OBJECT;
}

bool ConfigureOpenPeriodWidget::isSameDayMode() const
{
    return editorStack->currentWidget() == sameDay;
}

// The mode is chosen only here, when a period is set. Later model changes go through loadEditors()
// alone, so a closing day offered by clearing the box stays on offer after the next command.
void ConfigureOpenPeriodWidget::showPeriod()
{
    KORVEL_ASSERT(currentEventInstance);
    const Scheduling::Instance& period = *currentEventInstance;
    const bool endsAtMidnight = period.end().time() == QTime(0, 0);
    // A period that ends at midnight has its end on the next date but is shown as closing on its
    // opening day if it lasts a day at most. Monday 18:00 to Tuesday 00:00 is 21600 seconds and
    // gets the box; Monday 18:00 to Wednesday 00:00 is 108000 seconds and gets the closing day.
    setSameDayMode(period.extraDays() <= 0 || (period.duration <= OPEN_PERIOD_DAY_SECONDS && endsAtMidnight));
    loadEditors();
}

void ConfigureOpenPeriodWidget::setSameDayMode(bool sameDayMode)
{
    labelStack->setCurrentWidget(sameDayMode ? closesSameDayLabel : closesLabel);
    // The cast gives both branches one pointer type; QCheckBox* and DaySelect* do not convert to
    // each other.
    editorStack->setCurrentWidget(sameDayMode ? static_cast<QWidget*>(sameDay) : endDay);
    const bool wasBlocked = sameDay->blockSignals(true);
    sameDay->setChecked(sameDayMode);
    sameDay->blockSignals(wasBlocked);
}

void ConfigureOpenPeriodWidget::loadEditors()
{
    if (!currentEventInstance)
        return;
    // The model rebuilds its items on every change, so the period is read afresh.
    const auto item = m_openingTimes.findItem(currentEventInstance->eventId);
    if (!item)
        return;
    currentEventInstance = item;
    const QDateTime start = item->start;
    const QDateTime end = item->end();
    // Unblocked, the first setter would run an edit slot while the other editors still hold old
    // values, and push a mixture of both. The earlier blocking states are kept and put back, so a
    // block set by a caller survives.
    const bool b0 = startDay->blockSignals(true);
    const bool b1 = startTime->blockSignals(true);
    const bool b2 = endDay->blockSignals(true);
    const bool b3 = endTime->blockSignals(true);
    startDay->setDay(weekdayOf(start.date()));
    startTime->setTime(start.time());
    endDay->setDay(weekdayOf(end.date()));
    endTime->setTime(end.time());
    startDay->blockSignals(b0);
    startTime->blockSignals(b1);
    endDay->blockSignals(b2);
    endTime->blockSignals(b3);
    // The times stored are shown again: nothing typed is refused any more.
    setRefused(false);
    // Sent on every completed load, even when the day is the same; the page refreshes its title on
    // it.
    emit startDayChanged();
}

void ConfigureOpenPeriodWidget::onModelChanged()
{
    // A period that has gone keeps what the editors last showed; its edits are refused.
    loadEditors();
}

void ConfigureOpenPeriodWidget::onStartDayChanged()
{
    if (!currentEventInstance)
        return;
    const int32_t id = currentEventInstance->eventId;
    // A refused opening time is not taken with the day: the period moves at the time it has.
    const QTime opens = isRefused() ? currentEventInstance->start.time() : startTime->time();
    UndoManager* undo = &m_undoManager;
    // On the same day the whole period is moved, so that its closing goes along to the new day.
    // With a closing day on offer only the start is set.
    if (isSameDayMode())
        undo->push(new MoveOpenPeriodCommand(id, startDay->day(), opens, int32_t(tagSetId)));
    else
        undo->push(new SetOpenPeriodStartCommand(id, startDay->day(), opens, int32_t(tagSetId)));
}

void ConfigureOpenPeriodWidget::onSameDayCleared()
{
    const bool wasBlocked = sameDay->blockSignals(true);
    sameDay->setChecked(false);
    sameDay->blockSignals(wasBlocked);
    // A closing time refused for closing before the opening now closes on the next day, as
    // the refusal offered; any other keeps the day the period closes on.
    const bool closesNextDay = isRefused();
    setSameDayMode(false);
    // Example: a period opens Monday at 18:00 and a closing time of 02:00 was refused. Clearing
    // the box selects Tuesday here, and takeShownTimes() then pushes Tuesday 02:00 as the new end.
    // The selector is blocked so that this goes out once, from the call below.
    if (closesNextDay) {
        const bool endDayBlocked = endDay->blockSignals(true);
        endDay->setDay(addDaysToWeekday(startDay->day(), 1));
        endDay->blockSignals(endDayBlocked);
    }
    takeShownTimes();
}

bool ConfigureOpenPeriodWidget::isRefused() const
{
    // isHidden() and not isVisible(): the latter is also false while the page itself is not on
    // screen, which would lose a refusal.
    return !refusal->isHidden();
}

void ConfigureOpenPeriodWidget::setRefused(bool refused)
{
    // Stops here when nothing changes, so that refusalChanged, and with it the page's
    // validityChanged, is sent for real changes only.
    if (refused == isRefused())
        return;
    refusal->setVisible(refused);
    emit refusalChanged();
}

bool ConfigureOpenPeriodWidget::refuseTimes()
{
    // Closing at midnight is the end of the opening day; any other closing time of a
    // same-day period at or before the opening would stand for a period of almost a week.
    const bool refused =
        isSameDayMode() && endTime->time() != QTime(0, 0) && endTime->time() <= startTime->time();
    setRefused(refused);
    return refused;
}

void ConfigureOpenPeriodWidget::onStartTimeChanged()
{
    takeShownTimes();
}

void ConfigureOpenPeriodWidget::takeShownTimes()
{
    // Judged again on every change of a field the refusal speaks of: a time typed while the
    // other was refused is taken together with it once both fit.
    if (!currentEventInstance || refuseTimes())
        return;
    const int32_t id = currentEventInstance->eventId;
    // Copies, because the first push can replace currentEventInstance through onModelChanged(),
    // and the end is still to be compared with its value from before that push.
    const QDateTime storedStart = currentEventInstance->start;
    const QDateTime storedEnd = currentEventInstance->end();
    // Read before anything is pushed: each push shows the stored period again.
    const int openDay = startDay->day();
    const QTime opens = startTime->time();
    const int closeDay = closingDay();
    const QTime closes = endTime->time();
    // Start and end are separate commands, start first. Changing 09:00-17:00 to 18:00-22:00 by the
    // opening time first is refused at 18:00, as 17:00 is earlier; entering 22:00 then pushes
    // both. Only weekdays and times are compared, since a period carries no date of its own here.
    if (weekdayOf(storedStart.date()) != openDay || storedStart.time() != opens)
        m_undoManager.push(new SetOpenPeriodStartCommand(id, openDay, opens, int32_t(tagSetId)));
    if (weekdayOf(storedEnd.date()) != closeDay || storedEnd.time() != closes)
        m_undoManager.push(new SetOpenPeriodEndCommand(id, closeDay, closes, int32_t(tagSetId)));
}

int ConfigureOpenPeriodWidget::closingDay() const
{
    if (!isSameDayMode())
        return endDay->day();
    // A period that closes on its opening day ends on that day, whatever day the hidden
    // selector was loaded with; closing at midnight is the end of that day.
    const int opening = startDay->day();
    // Opening on Friday (5), a closing time of 17:00 gives 5 and a closing time of 00:00 gives
    // Saturday (6).
    return endTime->time() == QTime(0, 0) ? addDaysToWeekday(opening, 1) : opening;
}

// Serves the closing day and the closing time alike; either one is judged together with the
// opening.
void ConfigureOpenPeriodWidget::onEndChanged()
{
    takeShownTimes();
}

// --- ConfigureOpenPeriodPage -------------------------------------------------------------------

ConfigureOpenPeriodPage::ConfigureOpenPeriodPage(HelperWidget* parent, UndoManager& undoManager,
                                                 OpeningTimesModel& openingTimes)
    : HelperPage(std::make_unique<HelperUndoManager>(undoManager), parent)
{
    m_title = new ZelvoTitleLabel();
    // The widget pushes to the plain undo manager. The base page owns the HelperUndoManager built
    // over that same manager, and pageLeft() asks it whether there is something to undo.
    m_widget = new ConfigureOpenPeriodWidget(undoManager, openingTimes);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_widget, 1);
    connect(m_widget, &ConfigureOpenPeriodWidget::startDayChanged, this, &ConfigureOpenPeriodPage::updateTitle);
    connect(m_widget, &ConfigureOpenPeriodWidget::refusalChanged, this, &HelperPage::validityChanged);
}

bool ConfigureOpenPeriodPage::isValid() const
{
    return !m_widget->isRefused();
}

QString ConfigureOpenPeriodPage::invalidReason() const
{
    return m_widget->isRefused() ? m_widget->refusal->text() : QString();
}

ConfigureOpenPeriodPage::~ConfigureOpenPeriodPage()
{
    // The widget is a child and is deleted after this body, so it can still be used here. Only its
    // connections to this page are cut; it goes on following the model.
    if (m_widget)
        m_widget->disconnect(this);
}

void ConfigureOpenPeriodPage::pageEntered()
{
    // The widget puts its own copy of the set into each command, so it has to be current before
    // the first edit.
    m_widget->tagSetId = tagSetId;
    retranslate();
}

void ConfigureOpenPeriodPage::retranslate()
{
    setFinishButtonText(isCreating ? pageText("Create") : pageText("Commit"));
    updateTitle();
}

void ConfigureOpenPeriodPage::updateTitle()
{
    // Without a period the title and the undo text stay as they were.
    if (!m_widget->hasPeriod())
        return;
    const QString title = isCreating ? pageText("Create open period") : pageText("Edit open period");
    m_title->setText(title);
    if (undoManager())
        undoManager()->text = title;
}

bool ConfigureOpenPeriodPage::pageLeft(HelperLeaveReason reason)
{
    // The question comes last in the condition, so it is asked only on a cancel with something to
    // undo. If the user declines, the page keeps its period and set; in every other case both are
    // forgotten.
    if (reason == HelperLeaveReason::Cancel && undoManager() && undoManager()->canUndo() && !confirmDiscardChanges())
        return false;
    m_widget->clear();
    tagSetId = Archive::INVALID_OBJECT;
    return true;
}

void ConfigureOpenPeriodPage::setOpenPeriod(Archive::ObjectId eventId)
{
    m_widget->setOpenPeriod(eventId);
}

Archive::ObjectId ConfigureOpenPeriodPage::createOpenPeriod(const TimeRangeInWeek& range)
{
    // Stays INVALID_OBJECT unless the edit below runs to its end and finds a new event.
    Archive::ObjectId created = Archive::INVALID_OBJECT;
    runHelperEdit(QStringLiteral("Create open period helper page"), [&] {
        Archive::EditContext context(Archive::CURRENT_DATABASE);
        ZelvoOperations::addOpenPeriod(uint8_t(range.startDay), range.startTime, uint8_t(range.endDay), range.endTime,
                                       int32_t(tagSetId));
        // The rebuild comes after the period is added, since the event is made from it, and before
        // the commit, so that both are stored together.
        ScheduleBuilder builder(Archive::CURRENT_DATABASE);
        builder.rebuildTagSetSchedule(tagSetId);
        context.commit();
        // The bits are event ids; the lowest one set is returned, and npos means that the rebuild
        // made no event.
        const size_t first = builder.createdEvents().find_first();
        if (first != bitvector::npos)
            created = Archive::ObjectId(first);
    });
    return created;
}
