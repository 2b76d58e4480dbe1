#include "ru_dev/commands/event_property_commands.h"

#include <vector>

#include <QtCore/QObject>

#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/commands/schedule_commands.h"
#include "ru_dev/operations/schedule_operations.h"
#include "util/astronomical_event_calculator.h"
#include "util/event_series.h"
#include "util/scheduling_event.h"

namespace event_property_commands_detail {

// The property bits that change an extent; the others change the series' recurrence.
constexpr int32_t kExtentProperties = SetEventPropertyCommand::StartDate | SetEventPropertyCommand::StartTime
    | SetEventPropertyCommand::StartAstroTime | SetEventPropertyCommand::EndType | SetEventPropertyCommand::EndDate
    | SetEventPropertyCommand::EndTime | SetEventPropertyCommand::EndAstroTime | SetEventPropertyCommand::Duration;

// Whether a command may run on the event: no event (-1) is refused silently; an event the
// project no longer holds (the editor that built the command outlived it) is refused with
// a message titled as the edit.
bool eventIsThere(int32_t eventId, const QString& title)
{
    if (eventId == -1)
        return false;
    if (Archive::getCurrent<Zelvo::SchedulingEvent>(Archive::ObjectId(eventId)))
        return true;
    return refuseMissingScheduledEvent(title);
}

// The changed occurrences whose series dates fail the test, erased once all are known.
template <class Drop>
void dropChangesWhere(Scheduling::EventSeries& series, Drop&& drop)
{
    std::vector<QDate> dates;
    for (const auto& [date, extent] : series.exceptions)
        if (drop(date))
            dates.push_back(date);
    for (const QDate& date : dates)
        series.exceptions.erase(date);
}

QString recurrenceTitle(Scheduling::RecurrenceType type)
{
    switch (type) {
    case Scheduling::RecurrenceType::Once:
        return QObject::tr("Set Event Not to Recur");
    case Scheduling::RecurrenceType::Daily:
        return QObject::tr("Set Event Daily Recurrence");
    case Scheduling::RecurrenceType::Weekly:
        return QObject::tr("Set Event Weekly Recurrence");
    case Scheduling::RecurrenceType::MonthlyByDay:
    case Scheduling::RecurrenceType::MonthlyByDate:
        return QObject::tr("Set Event Monthly Recurrence");
    case Scheduling::RecurrenceType::Yearly:
        return QObject::tr("Set Event Annual Recurrence");
    case Scheduling::RecurrenceType::YearlyByDate:
    case Scheduling::RecurrenceType::YearlyByDay:
        break;
    }
    return QString();
}

using EventProperty = SetEventPropertyCommand;

// A command as a factory gives it; what the mask does not use stays unset.
std::unique_ptr<SetEventPropertyCommand> makeCommand(const QString& title, int32_t eventId, int32_t mask,
                                                     const QDate& occurrenceDate, const QDate& date = QDate(),
                                                     const QTime& time = QTime(),
                                                     const SetEventPropertyCommand::Value& value = {})
{
    auto command = std::make_unique<SetEventPropertyCommand>();
    command->setText(title);
    command->setEventId(eventId);
    command->setMask(mask);
    command->setOccurrenceDate(occurrenceDate);
    command->setDate(date);
    command->setTime(time);
    command->setValue(value);
    return command;
}

} // namespace event_property_commands_detail

using namespace event_property_commands_detail;

// --- SetEventPropertyCommand ------------------------------------------------------------

SetEventPropertyCommand::SetEventPropertyCommand() : ArchiveCommand(QString())
{
}

int SetEventPropertyCommand::id() const
{
    return CommandIds::mergeIdOf<SetEventPropertyCommand>();
}

bool SetEventPropertyCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const SetEventPropertyCommand*>(other);
    if (!newer || newer->isObsolete())
        return false;
    // The held snapshot puts back the whole event as it was before this command, which
    // undoes the newer change only when that touched the same event; and a change of one
    // occurrence is an edit of its own to the user, apart from the series or another one.
    return newer->m_mask == m_mask && newer->m_eventId == m_eventId && newer->m_occurrenceDate == m_occurrenceDate;
}

bool SetEventPropertyCommand::prepare()
{
    return m_mask != 0 && eventIsThere(m_eventId, text());
}

void SetEventPropertyCommand::apply()
{
    m_snapshot.run(*this, [this] { change(*ZelvoOperations::editSchedulingEvent(m_eventId)); });
}

void SetEventPropertyCommand::change(Scheduling::EventSeries& event) const
{
    using Scheduling::AstroTime;
    if (m_mask & kExtentProperties) {
        // A per-date change, when one is named, is made from the series extent on first
        // use, whether or not the event recurs.
        Scheduling::Extent& extent =
            m_occurrenceDate.isValid() ? event.exceptionFor(m_occurrenceDate) : event.baseExtent;
        if (m_mask & StartDate)
            extent.setStartDateOnly(m_date);
        if (m_mask & StartTime)
            extent.setStartTime(m_time);
        if (m_mask & StartAstroTime)
            extent.setStartAstroTime(std::get<AstroTime>(m_value));
        if (m_mask & EndType)
            extent.setEndTypeOnly(std::get<Scheduling::EventEndType>(m_value));
        if (m_mask & EndDate)
            extent.setEndDate(m_date);
        if (m_mask & EndTime)
            extent.setEndTime(m_time);
        if (m_mask & EndAstroTime)
            extent.setEndAstroTime(std::get<AstroTime>(m_value));
        if (m_mask & Duration)
            extent.setDuration(std::get<int64_t>(m_value));
    }
    // How the series recurs is no property of one occurrence.
    if (!m_occurrenceDate.isValid())
        changeRecurrence(event);
}

void SetEventPropertyCommand::changeRecurrence(Scheduling::EventSeries& event) const
{
    if (m_mask & StartDate)
        event.removeExceptionsBefore(m_date);
    if (m_mask & RecurrenceEndType)
        event.recurrenceEnd.setType(std::get<Scheduling::RecurrenceEndType>(m_value));
    if (m_mask & RecurrenceEndDate) {
        event.recurrenceEnd.setDate(m_date);
        event.removeExceptionsAfter(m_date);
    }
    if (m_mask & OccurrenceCount) {
        event.recurrenceEnd.setCount(std::get<int32_t>(m_value));
        AstronomicalEventCalculator calculator;
        calculator.setLocationFromProject();
        const std::vector<QDate> dates = event.occurrences(calculator);
        if (!dates.empty())
            event.removeExceptionsAfter(dates.back());
    }
    if (m_mask & RecurAnnually)
        event.recurAnnually = std::get<bool>(m_value);
}

// --- SetEventRecurrenceCommand ----------------------------------------------------------

SetEventRecurrenceCommand::SetEventRecurrenceCommand(int32_t eventId, const Scheduling::RecurrenceRule& rule,
                                                     QUndoCommand* parent)
    : ArchiveCommand(recurrenceTitle(rule.type()), parent), m_eventId(eventId), m_rule(rule)
{
}

bool SetEventRecurrenceCommand::prepare()
{
    return eventIsThere(m_eventId, text());
}

void SetEventRecurrenceCommand::apply()
{
    m_snapshot.run(*this, [this] {
        auto event = ZelvoOperations::editSchedulingEvent(m_eventId);
        dropChangesForRule(*event, m_rule);
        event->rule = m_rule;
    });
}

void SetEventRecurrenceCommand::dropChangesForRule(Scheduling::EventSeries& series,
                                                   const Scheduling::RecurrenceRule& rule)
{
    const Scheduling::RecurrenceRule& current = series.rule;
    const QDate first = series.firstDate();
    if (rule.type() != current.type()) {
        series.exceptions.clear();
        return;
    }
    switch (rule.type()) {
    case Scheduling::RecurrenceType::Daily:
        dropChangesWhere(series,
                         [&](const QDate& date) { return !Scheduling::isEveryNthDay(date, first, rule.frequency()); });
        break;
    case Scheduling::RecurrenceType::Weekly: {
        // Only the weekdays the rule gives up; a new frequency alone keeps every change.
        const Scheduling::DayFlags removed = current.weeklyDays() & ~rule.weeklyDays();
        dropChangesWhere(series, [&](const QDate& date) { return Scheduling::dayMatches(date, removed); });
        break;
    }
    case Scheduling::RecurrenceType::MonthlyByDay: {
        const auto byDay = rule.monthlyByDay();
        dropChangesWhere(series, [&](const QDate& date) {
            return date != first && !Scheduling::monthlyByDayMatches(date, byDay.days, byDay.weeks);
        });
        break;
    }
    case Scheduling::RecurrenceType::Once:
    case Scheduling::RecurrenceType::MonthlyByDate:
    case Scheduling::RecurrenceType::Yearly:
        series.removeExceptionsAfter(first);
        break;
    case Scheduling::RecurrenceType::YearlyByDate:
    case Scheduling::RecurrenceType::YearlyByDay:
        break;
    }
}

// --- Factories --------------------------------------------------------------------------

std::unique_ptr<EventProperty> createSetEventStartDateCommand(int32_t eventId, const QDate& startDate)
{
    return createSetEventStartDateCommand(eventId, QDate(), startDate);
}

std::unique_ptr<EventProperty> createSetEventStartDateCommand(int32_t eventId, const QDate& occurrenceDate,
                                                              const QDate& startDate)
{
    return makeCommand(QObject::tr("Set Event Start Date"), eventId, EventProperty::StartDate, occurrenceDate,
                       startDate);
}

std::unique_ptr<EventProperty> createSetEventStartTimeCommand(int32_t eventId, const QTime& startTime)
{
    return createSetEventStartTimeCommand(eventId, QDate(), startTime);
}

std::unique_ptr<EventProperty> createSetEventStartTimeCommand(int32_t eventId, const QDate& occurrenceDate,
                                                              const QTime& startTime)
{
    return makeCommand(QObject::tr("Set Event Start Time"), eventId, EventProperty::StartTime, occurrenceDate, {},
                       startTime);
}

std::unique_ptr<EventProperty> createSetEventStartAstronomicalTimeCommand(int32_t eventId,
                                                                          const Scheduling::AstroTime& startTime)
{
    return createSetEventStartAstronomicalTimeCommand(eventId, QDate(), startTime);
}

std::unique_ptr<EventProperty> createSetEventStartAstronomicalTimeCommand(int32_t eventId, const QDate& occurrenceDate,
                                                                          const Scheduling::AstroTime& startTime)
{
    return makeCommand(QObject::tr("Set Event Start Astronomical Time"), eventId, EventProperty::StartAstroTime,
                       occurrenceDate, {}, {}, startTime);
}

std::unique_ptr<EventProperty> createSetEventEndTypeAutoCommand(int32_t eventId)
{
    return createSetEventEndTypeAutoCommand(eventId, QDate());
}

std::unique_ptr<EventProperty> createSetEventEndTypeAutoCommand(int32_t eventId, const QDate& occurrenceDate)
{
    return makeCommand(QObject::tr("Set Event End Type to Auto"), eventId, EventProperty::EndType, occurrenceDate, {},
                       {}, Scheduling::EventEndType::Auto);
}

std::unique_ptr<EventProperty> createSetEventEndDateCommand(int32_t eventId, const QDate& endDate)
{
    return createSetEventEndDateCommand(eventId, QDate(), endDate);
}

std::unique_ptr<EventProperty> createSetEventEndDateCommand(int32_t eventId, const QDate& occurrenceDate,
                                                            const QDate& endDate)
{
    return makeCommand(QObject::tr("Set Event End Date"), eventId, EventProperty::EndDate, occurrenceDate, endDate);
}

std::unique_ptr<EventProperty> createSetEventEndTimeCommand(int32_t eventId, const QTime& endTime)
{
    return createSetEventEndTimeCommand(eventId, QDate(), endTime);
}

std::unique_ptr<EventProperty> createSetEventEndTimeCommand(int32_t eventId, const QDate& occurrenceDate,
                                                            const QTime& endTime)
{
    return makeCommand(QObject::tr("Set Event End Time"), eventId, EventProperty::EndTime, occurrenceDate, {}, endTime);
}

std::unique_ptr<EventProperty> createSetEventEndDateAndTimeCommand(int32_t eventId, const QDate& endDate,
                                                                   const QTime& endTime)
{
    return createSetEventEndDateAndTimeCommand(eventId, QDate(), endDate, endTime);
}

std::unique_ptr<EventProperty> createSetEventEndDateAndTimeCommand(int32_t eventId, const QDate& occurrenceDate,
                                                                   const QDate& endDate, const QTime& endTime)
{
    return makeCommand(QObject::tr("Set Event End Date and Time"), eventId,
                       EventProperty::EndDate | EventProperty::EndTime, occurrenceDate, endDate, endTime);
}

std::unique_ptr<EventProperty> createSetEventEndAstronomicalTimeCommand(int32_t eventId,
                                                                        const Scheduling::AstroTime& endTime)
{
    return createSetEventEndAstronomicalTimeCommand(eventId, QDate(), endTime);
}

std::unique_ptr<EventProperty> createSetEventEndAstronomicalTimeCommand(int32_t eventId, const QDate& occurrenceDate,
                                                                        const Scheduling::AstroTime& endTime)
{
    return makeCommand(QObject::tr("Set Event End Astronomical Time"), eventId, EventProperty::EndAstroTime,
                       occurrenceDate, {}, {}, endTime);
}

std::unique_ptr<EventProperty> createSetEventEndDateAndAstronomicalTimeCommand(int32_t eventId, const QDate& endDate,
                                                                               const Scheduling::AstroTime& endTime)
{
    return createSetEventEndDateAndAstronomicalTimeCommand(eventId, QDate(), endDate, endTime);
}

std::unique_ptr<EventProperty> createSetEventEndDateAndAstronomicalTimeCommand(int32_t eventId,
                                                                               const QDate& occurrenceDate,
                                                                               const QDate& endDate,
                                                                               const Scheduling::AstroTime& endTime)
{
    return makeCommand(QObject::tr("Set Event End Date and Astronomical Time"), eventId,
                       EventProperty::EndDate | EventProperty::EndAstroTime, occurrenceDate, endDate, {}, endTime);
}

std::unique_ptr<EventProperty> createSetEventDurationCommand(int32_t eventId, int64_t seconds)
{
    return createSetEventDurationCommand(eventId, QDate(), seconds);
}

std::unique_ptr<EventProperty> createSetEventDurationCommand(int32_t eventId, const QDate& occurrenceDate,
                                                             int64_t seconds)
{
    return makeCommand(QObject::tr("Set Event Duration"), eventId, EventProperty::Duration, occurrenceDate, {}, {},
                       seconds);
}

std::unique_ptr<EventProperty> createSetEventRecurrenceForeverCommand(int32_t eventId)
{
    return makeCommand(QObject::tr("Set Event Recurrence End Type to Forever"), eventId,
                       EventProperty::RecurrenceEndType, {}, {}, {}, Scheduling::RecurrenceEndType::RecurForever);
}

std::unique_ptr<EventProperty> createSetEventRecurrenceEndDateCommand(int32_t eventId, const QDate& endDate)
{
    return makeCommand(QObject::tr("Set Event Recurrence End Date"), eventId, EventProperty::RecurrenceEndDate, {},
                       endDate);
}

std::unique_ptr<EventProperty> createSetEventOccurrencesCommand(int32_t eventId, int32_t count)
{
    return makeCommand(QObject::tr("Set Event Number of Occurrences"), eventId, EventProperty::OccurrenceCount, {}, {},
                       {}, count);
}

std::unique_ptr<EventProperty> createSetEventRecurAnnuallyCommand(int32_t eventId, bool recurAnnually)
{
    return makeCommand(QObject::tr("Set Event Recur Annually"), eventId, EventProperty::RecurAnnually, {}, {}, {},
                       recurAnnually);
}
