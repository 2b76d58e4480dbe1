/*
 * Gives QML one flat set of properties for the start, end and recurrence of an event. Choices come
 * as an enumeration with a read-only text beside it, and the text has its own change signal
 * because it is a property of its own. Properties are independent at this level: setting a type
 * does not touch the date, time or offset that goes with it, and any such link is up to the edit
 * model. Some notifiers are not named after their property, so the Q_PROPERTY lines are the place
 * to look up which signal belongs to which value.
 */
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTime>
#include <QtCore/QVariant>

#include "v1/touch_v1_types.h"

namespace Touch {
// A declaration is enough for the pointer held here; the source file includes the full definition.
class EventPropertyModelInterface;
}

namespace Touch::V1 {

// The event being edited as a theme's event editor sees it (context property
// "eventEditProperties"). Holds nothing of its own: reads ask the edit model, writes
// convert and forward, and the edit model's change signals come back as this object's
// signals, an enumeration's or set's text announced after its value.
class QmlEventPropertyModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(Touch::V1::TimeType startTimeType READ startTimeType WRITE setStartTimeType NOTIFY startTimeTypeChanged)
    Q_PROPERTY(QString startTimeTypeString READ startTimeTypeString NOTIFY startTimeTypeStringChanged)
    Q_PROPERTY(QTime startTime READ startTime WRITE setStartTime NOTIFY startTimeChanged)
    Q_PROPERTY(Touch::V1::AstroType startAstro READ startAstro WRITE setStartAstro NOTIFY startAstroTypeChanged)
    Q_PROPERTY(QString startAstroString READ startAstroString NOTIFY startAstroStringChanged)
    Q_PROPERTY(int startOffset READ startOffset WRITE setStartOffset NOTIFY startOffsetChanged)
    Q_PROPERTY(Touch::V1::EventEndType eventEndType READ eventEndType WRITE setEventEndType NOTIFY eventEndTypeChanged)
    Q_PROPERTY(QString eventEndTypeString READ eventEndTypeString NOTIFY eventEndTypeStringChanged)
    Q_PROPERTY(QDateTime endDate READ endDate WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(QTime endTime READ endTime WRITE setEndTime NOTIFY endTimeChanged)
    Q_PROPERTY(Touch::V1::AstroType endAstro READ endAstro WRITE setEndAstro NOTIFY endAstroTypeChanged)
    Q_PROPERTY(QString endAstroString READ endAstroString NOTIFY endAstroStringChanged)
    Q_PROPERTY(int endOffset READ endOffset WRITE setEndOffset NOTIFY endAstroOffsetChanged)
    Q_PROPERTY(QList<int> endDuration READ endDuration WRITE setEndDuration NOTIFY endDurationChanged)
    Q_PROPERTY(QString endDurationString READ endDurationString NOTIFY endDurationStringChanged)
    Q_PROPERTY(Touch::V1::RecurrenceType recurrenceType READ recurrenceType WRITE setRecurrenceType NOTIFY
                   recurrenceTypeChanged)
    Q_PROPERTY(QString recurrenceTypeString READ recurrenceTypeString NOTIFY recurrenceTypeStringChanged)
    Q_PROPERTY(uint recurrenceDailyFrequency READ recurrenceDailyFrequency WRITE setRecurrenceDailyFrequency NOTIFY
                   recurrenceDailyFrequencyChanged)
    Q_PROPERTY(uint recurrenceDayOfMonth READ recurrenceDayOfMonth WRITE setRecurrenceDayOfMonth NOTIFY
                   recurrenceDayOfMonthChanged)
    Q_PROPERTY(QVariant weeklyDays READ weeklyDays WRITE setWeeklyDays NOTIFY weeklyDaysChanged)
    Q_PROPERTY(QString weeklyDaysString READ weeklyDaysString NOTIFY weeklyDaysStringChanged)
    Q_PROPERTY(QVariant monthlyWeeklyDays READ monthlyWeeklyDays WRITE setMonthlyWeeklyDays NOTIFY
                   monthlyWeeklyDaysChanged)
    Q_PROPERTY(QString monthlyWeeklyDaysString READ monthlyWeeklyDaysString NOTIFY monthlyWeeklyDaysStringChanged)
    Q_PROPERTY(QVariant monthlyWeeksStatus READ monthlyWeeksStatus WRITE setMonthlyWeeksStatus NOTIFY
                   monthlyOnWeeksChanged)
    Q_PROPERTY(QString monthlyWeeks READ monthlyWeeks NOTIFY monthlyOnWeeksStringChanged)
    Q_PROPERTY(Touch::V1::RecurrenceEndType recurrenceEndType READ recurrenceEndType WRITE setRecurrenceEndType
                   NOTIFY recurrenceEndTypeChanged)
    Q_PROPERTY(QString recurrenceEndTypeString READ recurrenceEndTypeString NOTIFY recurrenceEndTypeStringChanged)
    Q_PROPERTY(QDateTime recurrenceEndDate READ recurrenceEndDate WRITE setRecurrenceEndDate NOTIFY
                   recurrenceEndDateChanged)
    Q_PROPERTY(uint recurrenceEndCount READ recurrenceEndCount WRITE setRecurrenceEndCount NOTIFY
                   recurrenceEndCountChanged)

public:
    // The edit model is not owned and must outlive the wrapper.
    QmlEventPropertyModel(EventPropertyModelInterface* model, QObject* parent = nullptr);

    // Dates cross as QDateTime, while the edit model announces them as QDate. The conversion is
    // the same for the start, the end and the recurrence end.
    QDateTime startDate() const;
    void setStartDate(const QDateTime& date);
    TimeType startTimeType() const;
    // Like the other setters it returns without emitting; startTimeTypeChanged comes when the edit
    // model reports the change.
    void setStartTimeType(TimeType type);
    // The text comes from the edit model and cannot be set; it follows the type.
    QString startTimeTypeString() const;
    QTime startTime() const;
    void setStartTime(const QTime& time);
    // Announced by startAstroTypeChanged, so a handler in QML is onStartAstroTypeChanged.
    AstroType startAstro() const;
    // An event outside the six a theme can pick is ignored.
    void setStartAstro(AstroType type);
    QString startAstroString() const;
    // Whole minutes, as a plain int in place of std::chrono::minutes.
    int startOffset() const;
    void setStartOffset(int minutes);
    EventEndType eventEndType() const;
    void setEventEndType(EventEndType type);
    QString eventEndTypeString() const;
    QDateTime endDate() const;
    void setEndDate(const QDateTime& date);
    QTime endTime() const;
    void setEndTime(const QTime& time);
    AstroType endAstro() const;
    // Ignores the same types as setStartAstro.
    void setEndAstro(AstroType type);
    QString endAstroString() const;
    int endOffset() const;
    void setEndOffset(int minutes);
    // Three entries: days, hours and minutes. A duration of 1 day, 2 hours and 30 minutes reads as
    // 1, 2, 30, the order that endDurationString() relies on.
    QList<int> endDuration() const;
    // Takes the entries in the order in which endDuration() returns them.
    void setEndDuration(const QList<int>& duration);
    // "%1 days %2 hours %3 mins" in upper case.
    QString endDurationString() const;
    RecurrenceType recurrenceType() const;
    void setRecurrenceType(RecurrenceType type);
    QString recurrenceTypeString() const;
    uint recurrenceDailyFrequency() const;
    void setRecurrenceDailyFrequency(uint frequency);
    uint recurrenceDayOfMonth() const;
    void setRecurrenceDayOfMonth(uint day);
    // A set of weekdays wrapped in a QVariant; the setter takes a QVariant too and converts it
    // back.
    QVariant weeklyDays() const;
    void setWeeklyDays(const QVariant& days);
    QString weeklyDaysString() const;
    // The weekdays of a monthly recurrence, held by the edit model apart from those of
    // weeklyDays().
    QVariant monthlyWeeklyDays() const;
    // Has no refused case of its own, in contrast to setMonthlyWeeksStatus.
    void setMonthlyWeeklyDays(const QVariant& days);
    QString monthlyWeeklyDaysString() const;
    QVariant monthlyWeeksStatus() const;
    // A value that is no set changes nothing.
    void setMonthlyWeeksStatus(const QVariant& weeks);
    // The text for the set in monthlyWeeksStatus(), not the set itself.
    QString monthlyWeeks() const;
    RecurrenceEndType recurrenceEndType() const;
    void setRecurrenceEndType(RecurrenceEndType type);
    QString recurrenceEndTypeString() const;
    QDateTime recurrenceEndDate() const;
    void setRecurrenceEndDate(const QDateTime& date);
    // Read and written independently of recurrenceEndType(), whichever type is set.
    uint recurrenceEndCount() const;
    void setRecurrenceEndCount(uint count);

signals:
    // Arguments of the signals are already in theme form, the same as the matching getter returns.
    void startDateChanged(QDateTime date);
    // The enumeration is written with its full namespace because moc records the type name as it
    // stands here, and it has to match the name used in Q_PROPERTY.
    void startTimeTypeChanged(Touch::V1::TimeType type);
    // Sent right after startTimeTypeChanged, so a handler of that signal runs before bindings on
    // the text are updated.
    void startTimeTypeStringChanged(QString text);
    void startTimeChanged(QTime time);
    void startAstroTypeChanged(Touch::V1::AstroType type);
    void startAstroStringChanged(QString text);
    void startOffsetChanged(int minutes);
    void eventEndTypeChanged(Touch::V1::EventEndType type);
    void eventEndTypeStringChanged(QString text);
    void endDateChanged(QDateTime date);
    void endTimeChanged(QTime time);
    void endAstroTypeChanged(Touch::V1::AstroType type);
    void endAstroStringChanged(QString text);
    // Notifier of endOffset; its counterpart for the start is startOffsetChanged, without "Astro".
    void endAstroOffsetChanged(int minutes);
    // Followed by endDurationStringChanged for the same change, as both forms come from one
    // duration.
    void endDurationChanged(QList<int> duration);
    void endDurationStringChanged(QString text);
    void recurrenceTypeChanged(Touch::V1::RecurrenceType type);
    void recurrenceTypeStringChanged(QString text);
    void recurrenceDailyFrequencyChanged(uint frequency);
    void weeklyDaysChanged(QVariant days);
    void weeklyDaysStringChanged(QString text);
    void recurrenceEndTypeChanged(Touch::V1::RecurrenceEndType type);
    void recurrenceEndTypeStringChanged(QString text);
    void recurrenceEndDateChanged(QDateTime date);
    void recurrenceEndCountChanged(uint count);
    void recurrenceDayOfMonthChanged(uint day);
    void monthlyWeeklyDaysChanged(QVariant days);
    // Notifier of monthlyWeeksStatus, while monthlyOnWeeksStringChanged is the one of
    // monthlyWeeks.
    void monthlyOnWeeksChanged(QVariant weeks);
    void monthlyWeeklyDaysStringChanged(QString text);
    void monthlyOnWeeksStringChanged(QString text);

private:
    // Must not be null: the constructor and the accessors dereference it directly. It is set once
    // and never replaced, so the connections match it for the life of the wrapper.
    EventPropertyModelInterface* m_model;
};

} // namespace Touch::V1
