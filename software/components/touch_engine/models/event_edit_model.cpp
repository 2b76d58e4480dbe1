/*
 * Applies property changes to an extent, a recurrence rule and a recurrence end, and packs these
 * working values into request records. Most setters take the same path: return if no edit runs or
 * the value is unchanged, remember the value if it belongs to a switchable alternative, write it
 * to the working values, note an edit flag, and emit the signal with the value read back. The type
 * setters apply the remembered values of the chosen alternative again. Getters read the working
 * values, not the remembered ones.
 */
#include "models/event_edit_model.h"

#include "models/event_details.h"
#include "views/event_edit_flags.h"
#include "views/scheduling_texts.h"

namespace Touch {

using std::chrono::minutes;
using Scheduling::AstroTime;
using Scheduling::AstroType;
using Flag = EventEditFlags::Flag;

// The interface's destructor has its single definition here; a second one in another source file
// would break the link.
EventPropertyModelInterface::~EventPropertyModelInterface() = default;

namespace {

// Integer division drops the odd seconds toward zero: 90 becomes 1 and -90 becomes -1. The setters
// compare in these whole minutes, so a stored 90 seconds counts as equal to 1 minute.
minutes toMinutes(int64_t seconds)
{
    return minutes(seconds / 60);
}

// The name of the lowest set bit, and " + more" once when another bit is set.
template <typename NameOf>
QString flagText(uint8_t bits, NameOf nameOf)
{
    // Without this return an empty set would reach nameOf with 0, which is not a single flag.
    if (bits == 0)
        return {};
    // A number ANDed with its negative keeps only the lowest set bit. For 0x06 this gives 0x02, so
    // the text is the name of 0x02, and since 0x06 differs from 0x02 the suffix follows. For 0x04
    // the two are equal and the name stands alone.
    const uint8_t lowest = uint8_t(bits & -bits);
    QString text = nameOf(lowest);
    // A free function has no tr of its own, so the text is translated in the context of
    // EventEditModel.
    if (bits != lowest)
        text += EventEditModel::tr(" + more");
    return text;
}

} // namespace

EventEditModel::EventEditModel(QObject* parent) : QObject(parent) {}

EventEditModel::~EventEditModel() = default;

void EventEditModel::note(uint32_t flag)
{
    // The setters only add flags; putting an old value back does not take its flag away. Flags go
    // together, in reset.
    EventEditFlags::set(m_flags, Flag(flag));
}

void EventEditModel::startNew()
{
    // An edit still open is dropped first, so its rule, end, details and flags do not leak into
    // the new event. In mode None there is nothing to drop, because the setters leave the working
    // values alone then.
    if (m_mode != EditMode::None)
        reset();
    m_mode = EditMode::NewEvent;
    // Written straight to the extent, so today's date is a starting value and not a user change:
    // it sets no flag and sends no signal.
    m_extent.setStartDateOnly(QDate::currentDate());
}

// Ends the edit without sending a request. From here the setters do nothing and the three request
// methods return default records, until startNew or beginEdit sets a mode again.
void EventEditModel::reset()
{
    m_details.reset();
    m_extent = Scheduling::Extent();
    m_rule = Scheduling::RecurrenceRule();
    m_end = Scheduling::RecurrenceEnd();
    m_exceptions.clear();
    EventEditFlags::clear(m_flags);
    m_mode = EditMode::None;
}

bool EventEditModel::isEditingInstance() const
{
    // beginEdit accepts null details, so the mode alone does not prove that m_details can be read.
    // The request methods rely on this check before they dereference it.
    return m_mode == EditMode::ExistingEvent && m_details && m_details->hasInstance();
}

bool EventEditModel::isEditingSeries() const
{
    // The opposite of isEditingInstance only while details are present. With null details both are
    // false and neither edit request is filled.
    return m_mode == EditMode::ExistingEvent && m_details && !m_details->hasInstance();
}

// Loads the working values first, then a remembered value for every alternative, and sends signals
// last. The details object is only read; changes stay in this model until a request is taken from
// it.
void EventEditModel::beginEdit(const std::shared_ptr<EventDetails>& details)
{
    m_mode = EditMode::ExistingEvent;
    m_details = details;
    m_extent = details ? details->extent() : Scheduling::Extent();
    m_rule = details ? details->recurrenceRule() : Scheduling::RecurrenceRule();
    m_end = details ? details->recurrenceEnd() : Scheduling::RecurrenceEnd();
    m_exceptions = details ? details->exceptionDates() : std::set<QDate>();

    // An extent starts either at a clock time or at an astronomical event, so the other form gets
    // a default to switch to. An event starting at 08:15 remembers 08:15 and sunrise with offset
    // 0; one starting at sunset remembers sunset and 12:00.
    if (m_extent.startIsAstro()) {
        m_startAstro = m_extent.getStartAstroTime();
        m_startTime = QTime(12, 0);
    } else {
        m_startTime = m_extent.getStartTime();
        m_startAstro = AstroTime{AstroType::Sunrise, 0};
    }

    // Defaults for all end forms come first, and the switch then overwrites those that the event
    // really has. With a duration of 5400 seconds, m_duration becomes 90 minutes, while the start
    // date, 13:00 and sunset remain for the other end types.
    m_endDate = m_extent.getStartDate();
    m_endTime = QTime(13, 0);
    m_endAstro = AstroTime{AstroType::Sunset, 0};
    m_duration = minutes(60);
    switch (m_extent.getEndType()) {
    case Scheduling::EventEndType::Duration: m_duration = toMinutes(m_extent.getDuration()); break;
    case Scheduling::EventEndType::DateAndTime:
        m_endDate = m_extent.getEndDate();
        m_endTime = m_extent.getEndTime();
        break;
    case Scheduling::EventEndType::AstronomicalEvent:
        m_endDate = m_extent.getEndDate();
        m_endAstro = m_extent.getEndAstroTime();
        break;
    default: break;
    }

    // Same pattern for recurrence: each pattern gets a usable default, and the rule's own type
    // replaces its one. A weekly rule keeps its days and still has frequency 1 ready for a switch
    // to daily.
    m_dailyFrequency = 1;
    m_weeklyDays = Scheduling::Monday;
    m_monthlyByDay = uint16_t(Scheduling::Monday | (Scheduling::FirstWeek << 8));
    switch (m_rule.type()) {
    case Scheduling::RecurrenceType::Daily: m_dailyFrequency = m_rule.frequency(); break;
    case Scheduling::RecurrenceType::Weekly: m_weeklyDays = m_rule.weeklyDays(); break;
    case Scheduling::RecurrenceType::MonthlyByDay: {
        const auto byDay = m_rule.monthlyByDay();
        // Days 0x02 and weeks 0x01 are packed as 0x0102, the layout that applyMonthlyByDay takes
        // apart again.
        m_monthlyByDay = uint16_t(byDay.days | (byDay.weeks << 8));
        break;
    }
    default: break;
    }

    // The start date and a count of 2 are offered when the event has no recurrence end of that
    // kind.
    m_recurrenceEndDate = m_extent.getStartDate();
    m_recurrenceEndCount = 2;
    if (m_end.type() == Scheduling::RecurrenceEndType::Date)
        m_recurrenceEndDate = m_end.date();
    else if (m_end.type() == Scheduling::RecurrenceEndType::NumberOfTimes)
        m_recurrenceEndCount = m_end.count();

    // The signals wait until everything is loaded, so a slot that reads another property already
    // finds the new event's value. They are sent without comparing with the values before, and no
    // edit flag is noted, since loading is not a change by the user.
    EventPropertyModelSignals& s = propertySignals;
    emit s.startDateChanged(startDate());
    emit s.startTimeChanged(startTime());
    emit s.startAstroTypeChanged(startAstroType());
    emit s.startAstroOffsetChanged(startAstroOffset());
    emit s.startTimeTypeChanged(startTimeType());
    emit s.eventEndTypeChanged(eventEndType());
    emit s.endDateChanged(endDate());
    emit s.endTimeChanged(endTime());
    emit s.endAstroTypeChanged(endAstroType());
    emit s.endAstroOffsetChanged(endAstroOffset());
    emit s.endDurationChanged(endDuration());
    emit s.recurrenceTypeChanged(recurrenceType());
    emit s.recurrenceDailyFrequencyChanged(recurrenceDailyFrequency());
    emit s.recurrenceEndTypeChanged(recurrenceEndType());
    emit s.recurrenceEndDateChanged(recurrenceEndDate());
    emit s.recurrenceDayOfMonthChanged(recurrenceDayOfMonth());
    emit s.recurrenceWeeklyDaysChanged(recurrenceWeeklyDays());
    emit s.recurrenceMonthlyOnWeekDaysChanged(recurrenceMonthlyOnWeekDays());
    emit s.recurrenceMonthlyOnWeeksChanged(recurrenceMonthlyOnWeeks());
}

NewEventRequest EventEditModel::newEventRequest() const
{
    NewEventRequest request;
    // In any other mode the record stays at its defaults. Edit flags are not part of what is
    // filled in here, as there is no earlier event to compare with.
    if (isAddingNew()) {
        request.extent = m_extent;
        // The rule and end chosen for the new event travel with it; without them every
        // new event would be a single occurrence.
        request.recurrenceRule = m_rule;
        request.recurrenceEnd = m_end;
    }
    return request;
}

EventSeriesEditRequest EventEditModel::seriesEditRequest() const
{
    EventSeriesEditRequest request;
    // A true result also guarantees that m_details is not null. The record carries the complete
    // working values together with the flags, not just the values that changed.
    if (isEditingSeries()) {
        request.eventId = m_details->eventId();
        request.editFlags = m_flags;
        request.extent = m_extent;
        request.recurrenceRule = m_rule;
        // A changed recurrence end is part of the series edit, never replaced by a default.
        request.recurrenceEnd = m_end;
    }
    return request;
}

EventInstanceEditRequest EventEditModel::instanceEditRequest() const
{
    EventInstanceEditRequest request;
    // An instance is identified by the event id together with its date. Only the extent is copied:
    // the rule and its end belong to the series and are left at their defaults.
    if (isEditingInstance()) {
        request.eventId = m_details->eventId();
        request.date = m_details->instanceDate();
        request.editFlags = m_flags;
        request.extent = m_extent;
    }
    return request;
}

// Start.

QDate EventEditModel::startDate() const
{
    return m_extent.getStartDate();
}

void EventEditModel::setStartDate(const QDate& date)
{
    // Comparing with the current value keeps a view that writes back what it was just told from
    // raising a flag or starting a signal loop.
    if (!editing() || date == startDate())
        return;
    m_extent.setStartDateOnly(date);
    note(Flag::StartDate);
    // The value is read back from the extent, so listeners get what is stored and not what was
    // asked for.
    emit propertySignals.startDateChanged(startDate());
}

QTime EventEditModel::startTime() const
{
    return m_extent.getStartTime();
}

void EventEditModel::setStartTime(const QTime& time)
{
    if (!editing() || time == startTime())
        return;
    // Remembered as well, so that a switch to an astronomical start and back brings this time
    // again.
    m_startTime = time;
    m_extent.setStartTime(time);
    note(Flag::StartTime);
    emit propertySignals.startTimeChanged(startTime());
}

Scheduling::TimeType EventEditModel::startTimeType() const
{
    return m_extent.getStartType();
}

// Type and offset are stored as one value in the extent, so both are announced even if only one of
// them changed.
void EventEditModel::emitStartAstro()
{
    emit propertySignals.startAstroTypeChanged(startAstroType());
    emit propertySignals.startAstroOffsetChanged(startAstroOffset());
}

void EventEditModel::setStartTimeType(Scheduling::TimeType type)
{
    if (!editing() || type == startTimeType())
        return;
    // The extent is switched by writing a value of the wanted form. With 08:15 remembered,
    // choosing Astronomical writes m_startAstro, and choosing TimeOfDay later writes 08:15 again.
    if (type == Scheduling::TimeType::TimeOfDay) {
        m_extent.setStartTime(m_startTime);
        note(Flag::StartTime);
        emit propertySignals.startTimeChanged(startTime());
    } else if (type == Scheduling::TimeType::Astronomical) {
        m_extent.setStartAstroTime(m_startAstro);
        note(Flag::StartAstro);
        emitStartAstro();
    } else {
        // Another type has no value to write, so it is refused before any flag or signal.
        return;
    }
    // Sent last, when the extent already holds the new form and its value has been announced.
    emit propertySignals.startTimeTypeChanged(startTimeType());
}

QString EventEditModel::startTimeTypeString() const
{
    return Scheduling::timeTypeName(startTimeType());
}

AstroType EventEditModel::startAstroType() const
{
    return m_extent.getStartAstroTime().type;
}

void EventEditModel::setStartAstroType(AstroType type)
{
    if (!editing() || type == startAstroType())
        return;
    m_startAstro.type = type;
    // Only the type is replaced; the offset is carried over from the extent.
    m_extent.setStartAstroTime(AstroTime{type, m_extent.getStartAstroTime().offset});
    note(Flag::StartAstro);
    emitStartAstro();
}

QString EventEditModel::startAstroTypeString() const
{
    return Scheduling::astroTypeName(startAstroType());
}

minutes EventEditModel::startAstroOffset() const
{
    return toMinutes(m_extent.getStartAstroTime().offset);
}

void EventEditModel::setStartAstroOffset(minutes offset)
{
    if (!editing() || offset == startAstroOffset())
        return;
    // The extent counts astronomical offsets in seconds, and a negative offset keeps its sign: -30
    // minutes is stored as -1800 and read back as -30.
    const int64_t seconds = int64_t(offset.count()) * 60;
    m_startAstro.offset = seconds;
    m_extent.setStartAstroTime(AstroTime{m_extent.getStartAstroTime().type, seconds});
    note(Flag::StartAstro);
    emitStartAstro();
}

// End.

Scheduling::EventEndType EventEditModel::eventEndType() const
{
    return m_extent.getEndType();
}

// Takes its value from m_endDate, so a setter must store the new date there before calling. The
// other apply methods work the same way with their own remembered members.
void EventEditModel::applyEndDate()
{
    m_extent.setEndDate(m_endDate);
    note(Flag::EndDate);
    emit propertySignals.endDateChanged(endDate());
}

void EventEditModel::applyEndTime()
{
    m_extent.setEndTime(m_endTime);
    note(Flag::EndTime);
    emit propertySignals.endTimeChanged(endTime());
}

void EventEditModel::emitEndAstro()
{
    emit propertySignals.endAstroTypeChanged(endAstroType());
    emit propertySignals.endAstroOffsetChanged(endAstroOffset());
}

void EventEditModel::applyEndAstro()
{
    m_extent.setEndAstroTime(m_endAstro);
    note(Flag::EndAstro);
    emitEndAstro();
}

void EventEditModel::applyDuration()
{
    // Minutes become seconds here, 90 to 5400; the widening comes first so that the product is
    // formed in 64 bits.
    m_extent.setDuration(int64_t(m_duration.count()) * 60);
    note(Flag::EndDuration);
    emit propertySignals.endDurationChanged(endDuration());
}

void EventEditModel::setEventEndType(Scheduling::EventEndType type)
{
    if (!editing() || type == eventEndType())
        return;
    // The type changes before the values are applied, so a slot called for one of the value
    // signals already reads the new end type.
    m_extent.setEndTypeOnly(type);
    note(Flag::EndType);
    emit propertySignals.eventEndTypeChanged(eventEndType());
    // Each end type needs its own set of values. Choosing AstronomicalEvent applies the remembered
    // date and astronomical time again, so EndDate and EndAstro are flagged in addition to
    // EndType. A type outside these cases has no remembered value and changes the type alone.
    switch (type) {
    case Scheduling::EventEndType::DateAndTime:
        applyEndDate();
        applyEndTime();
        break;
    case Scheduling::EventEndType::AstronomicalEvent:
        applyEndDate();
        applyEndAstro();
        break;
    case Scheduling::EventEndType::Duration: applyDuration(); break;
    default: break;
    }
}

QString EventEditModel::eventEndTypeString() const
{
    return Scheduling::eventEndTypeName(eventEndType());
}

QDate EventEditModel::endDate() const
{
    return m_extent.getEndDate();
}

void EventEditModel::setEndDate(const QDate& date)
{
    if (!editing() || date == endDate())
        return;
    // Stored first, because applyEndDate reads the member and not a parameter.
    m_endDate = date;
    applyEndDate();
}

QTime EventEditModel::endTime() const
{
    return m_extent.getEndTime();
}

void EventEditModel::setEndTime(const QTime& time)
{
    if (!editing() || time == endTime())
        return;
    m_endTime = time;
    applyEndTime();
}

AstroType EventEditModel::endAstroType() const
{
    return m_extent.getEndAstroTime().type;
}

void EventEditModel::setEndAstroType(AstroType type)
{
    if (!editing() || type == endAstroType())
        return;
    m_endAstro.type = type;
    m_extent.setEndAstroTime(AstroTime{type, m_extent.getEndAstroTime().offset});
    note(Flag::EndAstro);
    emitEndAstro();
}

QString EventEditModel::endAstroTypeString() const
{
    return Scheduling::astroTypeName(endAstroType());
}

minutes EventEditModel::endAstroOffset() const
{
    return toMinutes(m_extent.getEndAstroTime().offset);
}

void EventEditModel::setEndAstroOffset(minutes offset)
{
    if (!editing() || offset == endAstroOffset())
        return;
    // Same conversion as for the start: the extent holds seconds, while the interface speaks in
    // whole minutes.
    const int64_t seconds = int64_t(offset.count()) * 60;
    m_endAstro.offset = seconds;
    m_extent.setEndAstroTime(AstroTime{m_extent.getEndAstroTime().type, seconds});
    note(Flag::EndAstro);
    emitEndAstro();
}

minutes EventEditModel::endDuration() const
{
    return toMinutes(m_extent.getDuration());
}

void EventEditModel::setEndDuration(minutes duration)
{
    if (!editing() || duration == endDuration())
        return;
    // Kept in minutes; applyDuration converts it when writing the extent.
    m_duration = duration;
    applyDuration();
}

// Recurrence.

Scheduling::RecurrenceType EventEditModel::recurrenceType() const
{
    return m_rule.type();
}

void EventEditModel::applyDailyFrequency()
{
    m_rule.setType(Scheduling::RecurrenceType::Daily);
    m_rule.setFrequency(uint16_t(m_dailyFrequency));
    note(Flag::RecurrenceDailyFrequency);
    emit propertySignals.recurrenceDailyFrequencyChanged(recurrenceDailyFrequency());
}

void EventEditModel::applyWeeklyDays()
{
    m_rule.setWeeklyDays(m_weeklyDays);
    note(Flag::RecurrenceWeeklyDays);
    emit propertySignals.recurrenceWeeklyDaysChanged(recurrenceWeeklyDays());
}

void EventEditModel::applyMonthlyByDay()
{
    // The low byte gives the days and the high byte the weeks: 0x0102 is split into days 0x02 and
    // weeks 0x01. The rule takes both at once, which is why they are remembered as one value.
    m_rule.setMonthlyByDay(Scheduling::DayFlags(m_monthlyByDay & 0xff), Scheduling::WeekFlags(m_monthlyByDay >> 8));
    note(Flag::RecurrenceMonthlyByDay);
    emit propertySignals.recurrenceMonthlyOnWeekDaysChanged(recurrenceMonthlyOnWeekDays());
    emit propertySignals.recurrenceMonthlyOnWeeksChanged(recurrenceMonthlyOnWeeks());
}

void EventEditModel::setRecurrenceType(Scheduling::RecurrenceType type)
{
    if (!editing() || type == recurrenceType())
        return;
    // The remembered values go into the rule before the type does. The closing setType thus
    // decides the type, whatever the value setters do to it. Types without a case here have no
    // remembered value to bring back.
    switch (type) {
    case Scheduling::RecurrenceType::Daily: applyDailyFrequency(); break;
    case Scheduling::RecurrenceType::Weekly: applyWeeklyDays(); break;
    case Scheduling::RecurrenceType::MonthlyByDay: applyMonthlyByDay(); break;
    default: break;
    }
    m_rule.setType(type);
    note(Flag::RecurrenceType);
    emit propertySignals.recurrenceTypeChanged(recurrenceType());
}

QString EventEditModel::recurrenceTypeString() const
{
    return Scheduling::recurrenceTypeName(recurrenceType());
}

uint EventEditModel::recurrenceDailyFrequency() const
{
    return m_rule.frequency();
}

void EventEditModel::setRecurrenceDailyFrequency(uint frequency)
{
    if (!editing() || frequency == recurrenceDailyFrequency())
        return;
    m_dailyFrequency = frequency;
    applyDailyFrequency();
}

uint EventEditModel::recurrenceDayOfMonth() const
{
    return m_rule.dayOfMonth();
}

void EventEditModel::setRecurrenceDayOfMonth(uint day)
{
    if (!editing() || day == recurrenceDayOfMonth())
        return;
    // The day of the month has no remembered member; it lives only in the rule, and
    // setRecurrenceType does not apply it again.
    m_rule.setDayOfMonth(day);
    note(Flag::RecurrenceDayOfMonth);
    emit propertySignals.recurrenceDayOfMonthChanged(recurrenceDayOfMonth());
}

Scheduling::DayFlags EventEditModel::recurrenceWeeklyDays() const
{
    return m_rule.weeklyDays();
}

void EventEditModel::setRecurrenceWeeklyDays(Scheduling::DayFlags days)
{
    if (!editing() || days == recurrenceWeeklyDays())
        return;
    m_weeklyDays = days;
    applyWeeklyDays();
}

QString EventEditModel::recurrenceWeeklyDaysString() const
{
    return flagText(recurrenceWeeklyDays(), Scheduling::dayNameOfFlag);
}

Scheduling::DayFlags EventEditModel::recurrenceMonthlyOnWeekDays() const
{
    return m_rule.monthlyByDay().days;
}

void EventEditModel::setRecurrenceMonthlyOnWeekDays(Scheduling::DayFlags days)
{
    if (!editing() || days == recurrenceMonthlyOnWeekDays())
        return;
    // Replaces the low byte and keeps the weeks: 0x0102 with days 0x04 becomes 0x0104.
    // applyMonthlyByDay then announces days and weeks together.
    m_monthlyByDay = uint16_t((m_monthlyByDay & 0xff00) | days);
    applyMonthlyByDay();
}

QString EventEditModel::recurrenceMonthlyOnWeekDaysString() const
{
    return flagText(recurrenceMonthlyOnWeekDays(), Scheduling::dayNameOfFlag);
}

Scheduling::WeekFlags EventEditModel::recurrenceMonthlyOnWeeks() const
{
    return m_rule.monthlyByDay().weeks;
}

void EventEditModel::setRecurrenceMonthlyOnWeeks(Scheduling::WeekFlags weeks)
{
    if (!editing() || weeks == recurrenceMonthlyOnWeeks())
        return;
    // The mirror case, where the days stay: 0x0102 with weeks 0x02 becomes 0x0204.
    m_monthlyByDay = uint16_t((m_monthlyByDay & 0x00ff) | (weeks << 8));
    applyMonthlyByDay();
}

QString EventEditModel::recurrenceMonthlyOnWeeksString() const
{
    return flagText(recurrenceMonthlyOnWeeks(), Scheduling::weekFlagName);
}

// Recurrence end.

Scheduling::RecurrenceEndType EventEditModel::recurrenceEndType() const
{
    return m_end.type();
}

void EventEditModel::applyRecurrenceEndDate()
{
    // Reads m_recurrenceEndDate, which is either the user's last choice or the value that
    // beginEdit prepared.
    m_end.setDate(m_recurrenceEndDate);
    note(Flag::RecurrenceEndDate);
    emit propertySignals.recurrenceEndDateChanged(recurrenceEndDate());
}

void EventEditModel::applyRecurrenceEndCount()
{
    m_end.setCount(m_recurrenceEndCount);
    note(Flag::RecurrenceEndCount);
    emit propertySignals.recurrenceEndCountChanged(recurrenceEndCount());
}

void EventEditModel::setRecurrenceEndType(Scheduling::RecurrenceEndType type)
{
    if (!editing() || type == recurrenceEndType())
        return;
    // As in setRecurrenceType, the remembered date or count is written first and the type last, so
    // the requested type is the one that stands. A type with neither value only changes the type.
    if (type == Scheduling::RecurrenceEndType::Date)
        applyRecurrenceEndDate();
    else if (type == Scheduling::RecurrenceEndType::NumberOfTimes)
        applyRecurrenceEndCount();
    m_end.setType(type);
    note(Flag::RecurrenceEndType);
    emit propertySignals.recurrenceEndTypeChanged(recurrenceEndType());
}

QString EventEditModel::recurrenceEndTypeString() const
{
    return Scheduling::recurrenceEndTypeName(recurrenceEndType());
}

QDate EventEditModel::recurrenceEndDate() const
{
    const QDate date = m_end.date();
    // An end without a valid date shows the event's start date, so a date field always has
    // something to start from if the event has one.
    return date.isValid() ? date : m_extent.getStartDate();
}

void EventEditModel::setRecurrenceEndDate(const QDate& date)
{
    if (!editing() || date == recurrenceEndDate())
        return;
    m_recurrenceEndDate = date;
    applyRecurrenceEndDate();
}

uint EventEditModel::recurrenceEndCount() const
{
    // The count is read only when the end is of that type. Otherwise the answer is 2, the same
    // number that m_recurrenceEndCount starts with.
    return m_end.type() == Scheduling::RecurrenceEndType::NumberOfTimes ? uint(m_end.count()) : 2u;
}

void EventEditModel::setRecurrenceEndCount(uint count)
{
    if (!editing() || count == recurrenceEndCount())
        return;
    // The interface uses an unsigned count, while the remembered value and the recurrence end are
    // signed.
    m_recurrenceEndCount = int32_t(count);
    applyRecurrenceEndCount();
}

} // namespace Touch
