/*
 * Lets an event editor read and change one event's properties without knowing the class that holds
 * them. A new value goes in through a setter and a change comes out through the matching signal of
 * propertySignals, so an editor can follow the signals rather than its own calls. The signals sit
 * in a QObject of their own because the interface itself is not one: an implementing class may
 * then derive from another QObject class without inheriting QObject twice.
 */
#pragma once

#include <chrono>

#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTime>

#include "event/recurrence_rule.h"
#include "event/scheduling_types.h"

namespace Touch {

// The change signals of an event being edited; each carries the value now held
// (offsets and durations in minutes).
class EventPropertyModelSignals : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void startDateChanged(QDate date);
    // The Scheduling types carry their namespace because moc records parameter types as text, and
    // a string-based connect compares that text.
    void startTimeTypeChanged(Scheduling::TimeType type);
    void startTimeChanged(QTime time);
    void startAstroTypeChanged(Scheduling::AstroType type);
    void startAstroOffsetChanged(std::chrono::minutes offset);
    void eventEndTypeChanged(Scheduling::EventEndType type);
    void endDateChanged(QDate date);
    void endTimeChanged(QTime time);
    void endAstroTypeChanged(Scheduling::AstroType type);
    void endAstroOffsetChanged(std::chrono::minutes offset);
    void endDurationChanged(std::chrono::minutes duration);
    void recurrenceTypeChanged(Scheduling::RecurrenceType type);
    void recurrenceDailyFrequencyChanged(uint frequency);
    void recurrenceDayOfMonthChanged(uint day);
    void recurrenceWeeklyDaysChanged(Scheduling::DayFlags days);
    void recurrenceMonthlyOnWeekDaysChanged(Scheduling::DayFlags days);
    void recurrenceMonthlyOnWeeksChanged(Scheduling::WeekFlags weeks);
    void recurrenceEndTypeChanged(Scheduling::RecurrenceEndType type);
    void recurrenceEndDateChanged(QDate date);
    void recurrenceEndCountChanged(uint count);
};

// Every property of the event being edited, as the event editor of a theme reads and
// changes it. Getters read the working copy whatever the edit state; setters outside an
// edit change nothing.
class EventPropertyModelInterface
{
public:
    // Has no body here, so one source file must define it; being virtual, it lets an
    // implementation be deleted through this interface.
    virtual ~EventPropertyModelInterface();

    virtual QDate startDate() const = 0;
    virtual void setStartDate(const QDate& date) = 0;
    virtual QTime startTime() const = 0;
    virtual void setStartTime(const QTime& time) = 0;
    virtual Scheduling::TimeType startTimeType() const = 0;
    virtual void setStartTimeType(Scheduling::TimeType type) = 0;
    // The text has no change signal of its own; whoever shows it reads it again on
    // startTimeTypeChanged. The other String getters go with their type, day or week signals in
    // the same way.
    virtual QString startTimeTypeString() const = 0;
    virtual Scheduling::AstroType startAstroType() const = 0;
    virtual void setStartAstroType(Scheduling::AstroType type) = 0;
    virtual QString startAstroTypeString() const = 0;
    virtual std::chrono::minutes startAstroOffset() const = 0;
    // Whole minutes only: an hour and a half is passed as 90, and a value in seconds does not
    // convert without an explicit cast.
    virtual void setStartAstroOffset(std::chrono::minutes offset) = 0;
    virtual Scheduling::EventEndType eventEndType() const = 0;
    virtual void setEventEndType(Scheduling::EventEndType type) = 0;
    virtual QString eventEndTypeString() const = 0;
    virtual QDate endDate() const = 0;
    virtual void setEndDate(const QDate& date) = 0;
    virtual QTime endTime() const = 0;
    virtual void setEndTime(const QTime& time) = 0;
    virtual Scheduling::AstroType endAstroType() const = 0;
    virtual void setEndAstroType(Scheduling::AstroType type) = 0;
    virtual QString endAstroTypeString() const = 0;
    virtual std::chrono::minutes endAstroOffset() const = 0;
    virtual void setEndAstroOffset(std::chrono::minutes offset) = 0;
    virtual std::chrono::minutes endDuration() const = 0;
    virtual void setEndDuration(std::chrono::minutes duration) = 0;
    virtual Scheduling::RecurrenceType recurrenceType() const = 0;
    virtual void setRecurrenceType(Scheduling::RecurrenceType type) = 0;
    virtual QString recurrenceTypeString() const = 0;
    virtual uint recurrenceDailyFrequency() const = 0;
    virtual void setRecurrenceDailyFrequency(uint frequency) = 0;
    virtual uint recurrenceDayOfMonth() const = 0;
    virtual void setRecurrenceDayOfMonth(uint day) = 0;
    virtual Scheduling::DayFlags recurrenceWeeklyDays() const = 0;
    // Replaces the whole set of days. To add one day, read recurrenceWeeklyDays() first and pass
    // the old days together with the new one.
    virtual void setRecurrenceWeeklyDays(Scheduling::DayFlags days) = 0;
    virtual QString recurrenceWeeklyDaysString() const = 0;
    virtual Scheduling::DayFlags recurrenceMonthlyOnWeekDays() const = 0;
    virtual void setRecurrenceMonthlyOnWeekDays(Scheduling::DayFlags days) = 0;
    virtual QString recurrenceMonthlyOnWeekDaysString() const = 0;
    virtual Scheduling::WeekFlags recurrenceMonthlyOnWeeks() const = 0;
    // Weeks and weekdays are set by separate calls with separate signals, so a listener may see
    // the new weeks with the old weekdays in between.
    virtual void setRecurrenceMonthlyOnWeeks(Scheduling::WeekFlags weeks) = 0;
    virtual QString recurrenceMonthlyOnWeeksString() const = 0;
    virtual Scheduling::RecurrenceEndType recurrenceEndType() const = 0;
    virtual void setRecurrenceEndType(Scheduling::RecurrenceEndType type) = 0;
    virtual QString recurrenceEndTypeString() const = 0;
    virtual QDate recurrenceEndDate() const = 0;
    virtual void setRecurrenceEndDate(const QDate& date) = 0;
    virtual uint recurrenceEndCount() const = 0;
    // The type is unsigned, so a caller that passes -1 hands over 4294967295 with a 32-bit uint.
    virtual void setRecurrenceEndCount(uint count) = 0;

    // The QML wrapper relays these.
    EventPropertyModelSignals propertySignals;
};

} // namespace Touch
