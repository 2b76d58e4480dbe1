/*
 * Builds an editor in which a combo box picks one of six kinds of recurrence and a stacked widget
 * shows the fields of that kind. Rows of the combo box, kind numbers and page positions run in
 * step, so a row number also selects its page. A user's change goes from a field's signal to
 * announce(), which has rule() read the current kind's fields and emits the result. setRule() goes
 * the other way, filling the fields of all kinds with the signals blocked. A refused number is
 * shown in a label below the pages, whose hidden state is the only record of the refusal.
 */
#include "widgets/schedule_values/recurrence_edit.h"

#include <map>

#include <QtGui/QPalette>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

#include "appengine/style/zelvo_style.h"
#include "event/scheduling_types.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "widgets/schedule_values/flag_check_boxes.h"
#include "widgets/negative_text.h"
#include "widgets/schedule_values/refusing_spin_box.h"

namespace recurrence_edit_detail {

using Scheduling::RecurrenceType;

// The kinds offered, by their numbers; the two yearly kinds by date and by day are not.
constexpr int OFFERED_KINDS = 6;
// Bit 0 is Monday and bit 6 Sunday, the order in which dayBitOf() shifts.
constexpr uint64_t DAY_FLAGS[] = {1, 2, 4, 8, 16, 32, 64};
// The fifth flag, 16, stands for the days 29 to 31, as weekBitOf() gives it.
constexpr uint64_t WEEK_FLAGS[] = {1, 2, 4, 8, 16};

// Asks for the names at each call, so they are in the language of that moment; retranslateUi()
// replaces them later under the same flags.
std::map<uint64_t, QString> dayNames()
{
    std::map<uint64_t, QString> names;
    for (const uint64_t flag : DAY_FLAGS)
        names.emplace(flag, Scheduling::dayNameOfFlag(Scheduling::DayFlags(flag)));
    return names;
}

std::map<uint64_t, QString> weekNames()
{
    std::map<uint64_t, QString> names;
    for (const uint64_t flag : WEEK_FLAGS)
        names.emplace(flag, Scheduling::weekFlagName(Scheduling::WeekFlags(flag)));
    return names;
}

// The week of the month as the rules count it from the first day: 1-7 First ... 29-31 Last.
uint64_t weekBitOf(const QDate& date)
{
    // The 15th gives 14 / 7 = 2 and so the bit 4, the third week; the 31st gives 30 / 7 = 4 and so
    // 16. An invalid date gives no bit at all.
    return date.isValid() ? uint64_t(1) << std::min((date.day() - 1) / 7, 4) : 0;
}

uint64_t dayBitOf(const QDate& date)
{
    // QDate counts Monday as 1, so a Wednesday, 3, gives 1 << 2 = 4. An invalid date gives 0,
    // which leaves every day box clear.
    return date.isValid() ? uint64_t(1) << (date.dayOfWeek() - 1) : 0;
}

// The layout is installed on the page, which then owns it; the caller only fills it.
QHBoxLayout* row(QWidget* page)
{
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

} // namespace recurrence_edit_detail

RecurrenceEdit::RecurrenceEdit(QWidget* parent)
    : TranslatableWidget(parent), m_typeEdit(new QComboBox(this)), m_pages(new ShrinkWrappedStackedWidget(this))
{
    using namespace recurrence_edit_detail;
    m_typeEdit->setObjectName(QStringLiteral("typeEdit"));
    // The kind's number is stored as the item's data, which rule() and setRule() use. The pages
    // are switched by row instead, so the pages below must be added in the order of these numbers.
    for (int kind = 0; kind < OFFERED_KINDS; ++kind)
        m_typeEdit->addItem(Scheduling::recurrenceTypeName(RecurrenceType(kind)), kind);
    m_pages->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // 0 Once: nothing to set.
    m_pages->addWidget(new QWidget(m_pages));

    // 1 Daily.
    auto* daily = new QWidget(m_pages);
    m_everyLabel = new QLabel(daily);
    // The callback captures this and reads m_daysEdit only when it runs, by which time the member
    // is assigned. It also needs m_refusal, created further down, so nothing may report a refusal
    // before the constructor is through.
    m_daysEdit = new RefusingSpinBox([this](bool refused) { setRefused(m_daysEdit, refused); }, daily);
    m_daysEdit->setObjectName(QStringLiteral("daysEdit"));
    // Raises the value from the spin box's initial 0 to 1. The signals are connected only at the
    // end of the constructor, so this is not announced.
    m_daysEdit->setRange(1, 366);
    m_daysLabel = new QLabel(daily);
    QHBoxLayout* dailyRow = row(daily);
    dailyRow->addWidget(m_everyLabel);
    dailyRow->addWidget(m_daysEdit);
    dailyRow->addWidget(m_daysLabel);
    dailyRow->addStretch(1);
    m_pages->addWidget(daily);

    // 2 Weekly.
    auto* weekly = new QWidget(m_pages);
    m_weeklyLabel = new QLabel(weekly);
    m_weeklyPicker = new FlagCheckBoxes(dayNames(), Qt::Vertical, weekly);
    m_weeklyPicker->setObjectName(QStringLiteral("weeklyPicker"));
    auto* weeklyColumn = new QVBoxLayout(weekly);
    weeklyColumn->setContentsMargins(0, 0, 0, 0);
    weeklyColumn->addWidget(m_weeklyLabel);
    weeklyColumn->addWidget(m_weeklyPicker);
    weeklyColumn->addStretch(1);
    m_pages->addWidget(weekly);

    // 3 Monthly (by day).
    auto* byDay = new QWidget(m_pages);
    m_weeksLabel = new QLabel(byDay);
    m_weekdaysLabel = new QLabel(byDay);
    m_monthlyWeekPicker = new FlagCheckBoxes(weekNames(), Qt::Vertical, byDay);
    m_monthlyWeekPicker->setObjectName(QStringLiteral("monthlyWeekPicker"));
    m_monthlyDayPicker = new FlagCheckBoxes(dayNames(), Qt::Vertical, byDay);
    m_monthlyDayPicker->setObjectName(QStringLiteral("monthlyDayPicker"));
    auto* grid = new QGridLayout(byDay);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_weeksLabel, 0, 0);
    grid->addWidget(m_weekdaysLabel, 0, 1);
    grid->addWidget(m_monthlyWeekPicker, 1, 0);
    grid->addWidget(m_monthlyDayPicker, 1, 1);
    // The empty third column takes the spare width, which keeps the two pickers together at the
    // left.
    grid->setColumnStretch(2, 1);
    m_pages->addWidget(byDay);

    // 4 Monthly (by date).
    auto* byDate = new QWidget(m_pages);
    m_dayLabel = new QLabel(byDate);
    m_monthlyDateEdit =
        new RefusingSpinBox([this](bool refused) { setRefused(m_monthlyDateEdit, refused); }, byDate);
    m_monthlyDateEdit->setObjectName(QStringLiteral("monthlyDateEdit"));
    m_monthlyDateEdit->setRange(1, 31);
    m_ofEveryMonthLabel = new QLabel(byDate);
    QHBoxLayout* byDateRow = row(byDate);
    byDateRow->addWidget(m_dayLabel);
    byDateRow->addWidget(m_monthlyDateEdit);
    byDateRow->addWidget(m_ofEveryMonthLabel);
    byDateRow->addStretch(1);
    m_pages->addWidget(byDate);

    // 5 Yearly: nothing to set.
    m_pages->addWidget(new QWidget(m_pages));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_typeEdit, 0, Qt::AlignLeft);
    layout->addWidget(m_pages);
    m_refusal = new QLabel(this);
    m_refusal->setWordWrap(true);
    // Hidden explicitly, so that showing the editor does not show the label with it. isRefused()
    // reads this same state, which holds even while the whole editor is not visible.
    m_refusal->hide();
    useNegativeColour(m_refusal);
    layout->addWidget(m_refusal);
    setFocusProxy(m_typeEdit);

    // QComboBox emits currentIndexChanged before currentTextChanged, so the refusal is gone and
    // the page switched when the new kind is announced. An index of -1, no selection, leaves the
    // page as it is.
    connect(m_typeEdit, &QComboBox::currentIndexChanged, m_pages, [this](int index) {
        takeBackRefusal();
        if (index >= 0)
            m_pages->setCurrentIndex(index);
    });
    connect(m_typeEdit, &QComboBox::currentTextChanged, this, &RecurrenceEdit::announce);
    connect(m_daysEdit, &QSpinBox::valueChanged, this, &RecurrenceEdit::announce);
    connect(m_monthlyDateEdit, &QSpinBox::valueChanged, this, &RecurrenceEdit::announce);
    for (FlagCheckBoxes* picker : {m_weeklyPicker, m_monthlyDayPicker, m_monthlyWeekPicker})
        connect(picker, &FlagCheckBoxes::flagsChanged, this, &RecurrenceEdit::announce);
}

// Only the fields of the selected kind enter the rule; what the other pages hold is left out. Once
// and Yearly have no fields and take the default branch.
Scheduling::RecurrenceRule RecurrenceEdit::rule() const
{
    using Scheduling::RecurrenceType;
    Scheduling::RecurrenceRule rule;
    const int index = m_typeEdit->currentIndex();
    // Nothing is selected after setRule() was given a kind that is not offered; the result is then
    // a default-constructed rule, not the one that was set.
    if (index < 0)
        return rule;
    const auto kind = RecurrenceType(m_typeEdit->itemData(index).toInt());
    rule.setType(kind);
    switch (kind) {
    case RecurrenceType::Daily:
        rule.setFrequency(uint16_t(m_daysEdit->value()));
        break;
    case RecurrenceType::Weekly:
        // The day flags add up to at most 127 and the week flags to 31, so the mask to one byte
        // drops none of them.
        rule.setWeeklyDays(Scheduling::DayFlags(m_weeklyPicker->flags() & 0xFF));
        break;
    case RecurrenceType::MonthlyByDay:
        rule.setMonthlyByDay(Scheduling::DayFlags(m_monthlyDayPicker->flags() & 0xFF),
                             Scheduling::WeekFlags(m_monthlyWeekPicker->flags() & 0xFF));
        break;
    case RecurrenceType::MonthlyByDate:
        rule.setDayOfMonth(unsigned(m_monthlyDateEdit->value()));
        break;
    default:
        break;
    }
    return rule;
}

// Takes no argument, so that signals carrying a text, a number or a flag word can all be connected
// to it; the rule is read afresh from the fields instead.
void RecurrenceEdit::announce()
{
    emit editingFinished(rule());
}

// The field matters only for a refusal, where it picks the message; taking back passes null.
void RecurrenceEdit::setRefused(const QSpinBox* field, bool refused)
{
    // Each edit in a number field reports false, so without this check ordinary typing would emit
    // refusalChanged() at every key. A repeated refusal does go on, since it may come from the
    // other field and need the other message.
    if (!refused && !isRefused())
        return;
    if (refused) {
        m_refusal->setText(field == m_daysEdit
                               ? tr("The event can recur every 1 to 366 days: type a number of days in that range.")
                               : tr("The event can recur on day 1 to 31 of the month: type a day in that range."));
    }
    // Set before the signal, so that a listener asking isRefused() gets the new state.
    m_refusal->setHidden(!refused);
    emit refusalChanged();
}

void RecurrenceEdit::takeBackRefusal()
{
    setRefused(nullptr, false);
}

// Fields that the rule does not cover are proposed from the start date. For a daily rule starting
// on Wednesday the 15th, the weekly page gets the flag 4, the monthly pages the week flag 4, the
// day flag 4 and the day 15.
void RecurrenceEdit::setRule(const Scheduling::RecurrenceRule& rule, const QDate& startDate)
{
    using namespace recurrence_edit_detail;
    // Without a valid date the proposals are day 1 and no weekday or week.
    const int startDay = startDate.isValid() ? startDate.day() : 1;
    const uint64_t startDayBit = dayBitOf(startDate);
    const uint64_t startWeekBit = weekBitOf(startDate);

    QObject* blocked[] = {m_typeEdit, m_daysEdit, m_weeklyPicker, m_monthlyDayPicker, m_monthlyWeekPicker,
                          m_monthlyDateEdit};
    bool wasBlocked[std::size(blocked)];
    // blockSignals() returns the previous state, which is kept so that a caller's own blocking
    // outlasts this method.
    for (size_t i = 0; i < std::size(blocked); ++i)
        wasBlocked[i] = blocked[i]->blockSignals(true);

    // A kind that is not offered gives -1: the combo box then shows no selection and the page
    // stays.
    const int index = m_typeEdit->findData(int(rule.type()));
    m_typeEdit->setCurrentIndex(index);
    // The page is switched by hand, because the connection that does it hangs on a signal blocked
    // here.
    if (index >= 0)
        m_pages->setCurrentIndex(index);
    const RecurrenceType kind = rule.type();
    m_daysEdit->setValue(kind == RecurrenceType::Daily ? int(rule.frequency()) : 1);
    // A rule by weekdays of the month leaves the weekly boxes empty; the remaining kinds propose
    // the weekday of the start date.
    if (kind == RecurrenceType::Weekly)
        m_weeklyPicker->setFlags(rule.weeklyDays());
    else
        m_weeklyPicker->setFlags(kind == RecurrenceType::MonthlyByDay ? 0 : startDayBit);
    if (kind == RecurrenceType::MonthlyByDay) {
        m_monthlyDayPicker->setFlags(rule.monthlyByDay().days);
        m_monthlyWeekPicker->setFlags(rule.monthlyByDay().weeks);
        m_monthlyDateEdit->setValue(startDay);
    } else {
        m_monthlyDayPicker->setFlags(startDayBit);
        m_monthlyWeekPicker->setFlags(startWeekBit);
        m_monthlyDateEdit->setValue(kind == RecurrenceType::MonthlyByDate ? int(rule.dayOfMonth()) : startDay);
    }

    for (size_t i = 0; i < std::size(blocked); ++i)
        blocked[i]->blockSignals(wasBlocked[i]);
}

// Hides only the choice of the kind; the selected kind still decides the page and what rule()
// returns.
void RecurrenceEdit::setTypeHidden(bool hidden)
{
    m_typeEdit->setHidden(hidden);
}

void RecurrenceEdit::retranslateUi()
{
    using namespace recurrence_edit_detail;
    for (const uint64_t flag : DAY_FLAGS) {
        const QString name = Scheduling::dayNameOfFlag(Scheduling::DayFlags(flag));
        m_weeklyPicker->setFlagText(flag, name);
        m_monthlyDayPicker->setFlagText(flag, name);
    }
    for (const uint64_t flag : WEEK_FLAGS)
        m_monthlyWeekPicker->setFlagText(flag, Scheduling::weekFlagName(Scheduling::WeekFlags(flag)));
    // The kind comes from the item's data, so the selection and the numbers stay while the texts
    // change.
    for (int row = 0; row < m_typeEdit->count(); ++row)
        m_typeEdit->setItemText(row, Scheduling::recurrenceTypeName(RecurrenceType(m_typeEdit->itemData(row).toInt())));
    // The second argument is a hint for translators: "Every" and "days" stand on either side of
    // the number field and form one sentence with it.
    m_everyLabel->setText(tr("Every", "Every %1 days"));
    m_daysLabel->setText(tr("days", "Every %1 days"));
    m_weeklyLabel->setText(tr("Every week on:"));
    m_weeksLabel->setText(tr("Weeks"));
    m_weekdaysLabel->setText(tr("Days"));
    m_dayLabel->setText(tr("Day", "Day %1 of every month"));
    m_ofEveryMonthLabel->setText(tr("of every month", "Day %1 of every month"));
}
