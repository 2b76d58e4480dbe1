/*
 * Translates between the properties a theme edits and an edit model that works with Scheduling
 * types, QDate and std::chrono::minutes. A write is converted and handed to the model, and no
 * setter emits. The announcement starts at the model's propertySignals and comes back through the
 * connections of the constructor, which give the value its theme form. A read goes to the model
 * afresh, so no value here can go stale. The conversions of astronomical types and week sets can
 * refuse a value, and their setters then leave the model alone.
 */
#include "v1/qml_event_property_model.h"

#include "models/event_property_model_interface.h"
#include "v1/schedule_values.h"

namespace Touch::V1 {

// The model must not be null, since its signals are used at once. Nothing is emitted for the
// values it already holds; a binding gets those through the getters.
QmlEventPropertyModel::QmlEventPropertyModel(EventPropertyModelInterface* model, QObject* parent)
    : QObject(parent), m_model(model)
{
    // The change signals belong to this separate object and not to the model itself, so it is the
    // sender in each connection below.
    const EventPropertyModelSignals* source = &m_model->propertySignals;
    // Naming this as the context object ends the connection when the wrapper is destroyed, so the
    // lambda cannot run with a dangling this.
    connect(source, &EventPropertyModelSignals::startDateChanged, this,
            [this](QDate date) { emit startDateChanged(dateToQml(date)); });
    // The text is read back from the model, not derived from the argument. The model therefore has
    // to store the new type before it emits, or the old text would go out with the new value.
    connect(source, &EventPropertyModelSignals::startTimeTypeChanged, this, [this](Scheduling::TimeType type) {
        emit startTimeTypeChanged(timeTypeToQml(type));
        emit startTimeTypeStringChanged(startTimeTypeString());
    });
    // A QTime has the same form on both sides, so one signal is joined to the other without a
    // conversion.
    connect(source, &EventPropertyModelSignals::startTimeChanged, this, &QmlEventPropertyModel::startTimeChanged);
    connect(source, &EventPropertyModelSignals::startAstroTypeChanged, this, [this](Scheduling::AstroType type) {
        emit startAstroTypeChanged(astroTypeToQml(type));
        emit startAstroStringChanged(startAstroString());
    });
    // The count is in whole minutes: an offset of one and a half hours is announced as 90.
    connect(source, &EventPropertyModelSignals::startAstroOffsetChanged, this,
            [this](std::chrono::minutes offset) { emit startOffsetChanged(int(offset.count())); });
    connect(source, &EventPropertyModelSignals::eventEndTypeChanged, this, [this](Scheduling::EventEndType type) {
        emit eventEndTypeChanged(eventEndTypeToQml(type));
        emit eventEndTypeStringChanged(eventEndTypeString());
    });
    connect(source, &EventPropertyModelSignals::endDateChanged, this,
            [this](QDate date) { emit endDateChanged(dateToQml(date)); });
    connect(source, &EventPropertyModelSignals::endTimeChanged, this, &QmlEventPropertyModel::endTimeChanged);
    connect(source, &EventPropertyModelSignals::endAstroTypeChanged, this, [this](Scheduling::AstroType type) {
        emit endAstroTypeChanged(astroTypeToQml(type));
        emit endAstroStringChanged(endAstroString());
    });
    connect(source, &EventPropertyModelSignals::endAstroOffsetChanged, this,
            [this](std::chrono::minutes offset) { emit endAstroOffsetChanged(int(offset.count())); });
    // The argument is left unused. Both signals take the duration from the model through the
    // getters, so the list and the text describe the same state.
    connect(source, &EventPropertyModelSignals::endDurationChanged, this, [this](std::chrono::minutes) {
        emit endDurationChanged(endDuration());
        emit endDurationStringChanged(endDurationString());
    });
    connect(source, &EventPropertyModelSignals::recurrenceTypeChanged, this,
            [this](Scheduling::RecurrenceType type) {
                emit recurrenceTypeChanged(recurrenceTypeToQml(type));
                emit recurrenceTypeStringChanged(recurrenceTypeString());
            });
    // Plain counts and day numbers are unsigned on both sides and need no conversion.
    connect(source, &EventPropertyModelSignals::recurrenceDailyFrequencyChanged, this,
            &QmlEventPropertyModel::recurrenceDailyFrequencyChanged);
    connect(source, &EventPropertyModelSignals::recurrenceDayOfMonthChanged, this,
            &QmlEventPropertyModel::recurrenceDayOfMonthChanged);
    // The sets announce their new value too, so that a binding on a set follows it.
    connect(source, &EventPropertyModelSignals::recurrenceWeeklyDaysChanged, this,
            [this](Scheduling::DayFlags days) {
                // Wrapped in a QVariant like the result of weeklyDays(), so a signal handler
                // receives the same form that a read of the property gives.
                emit weeklyDaysChanged(QVariant::fromValue(daySetToQml(days)));
                emit weeklyDaysStringChanged(weeklyDaysString());
            });
    connect(source, &EventPropertyModelSignals::recurrenceMonthlyOnWeekDaysChanged, this,
            [this](Scheduling::DayFlags days) {
                emit monthlyWeeklyDaysChanged(QVariant::fromValue(daySetToQml(days)));
                emit monthlyWeeklyDaysStringChanged(monthlyWeeklyDaysString());
            });
    connect(source, &EventPropertyModelSignals::recurrenceMonthlyOnWeeksChanged, this,
            [this](Scheduling::WeekFlags weeks) {
                emit monthlyOnWeeksChanged(QVariant::fromValue(weekSetToQml(weeks)));
                // The text of the weeks is the property monthlyWeeks; the set itself is
                // monthlyWeeksStatus.
                emit monthlyOnWeeksStringChanged(monthlyWeeks());
            });
    connect(source, &EventPropertyModelSignals::recurrenceEndTypeChanged, this,
            [this](Scheduling::RecurrenceEndType type) {
                emit recurrenceEndTypeChanged(recurrenceEndTypeToQml(type));
                emit recurrenceEndTypeStringChanged(recurrenceEndTypeString());
            });
    connect(source, &EventPropertyModelSignals::recurrenceEndDateChanged, this,
            [this](QDate date) { emit recurrenceEndDateChanged(dateToQml(date)); });
    connect(source, &EventPropertyModelSignals::recurrenceEndCountChanged, this,
            &QmlEventPropertyModel::recurrenceEndCountChanged);
}

QDateTime QmlEventPropertyModel::startDate() const { return dateToQml(m_model->startDate()); }
void QmlEventPropertyModel::setStartDate(const QDateTime& date) { m_model->setStartDate(dateFromQml(date)); }
TimeType QmlEventPropertyModel::startTimeType() const { return timeTypeToQml(m_model->startTimeType()); }
void QmlEventPropertyModel::setStartTimeType(TimeType type) { m_model->setStartTimeType(timeTypeFromQml(type)); }
QString QmlEventPropertyModel::startTimeTypeString() const { return m_model->startTimeTypeString(); }
QTime QmlEventPropertyModel::startTime() const { return m_model->startTime(); }
void QmlEventPropertyModel::setStartTime(const QTime& time) { m_model->setStartTime(time); }
AstroType QmlEventPropertyModel::startAstro() const { return astroTypeToQml(m_model->startAstroType()); }

void QmlEventPropertyModel::setStartAstro(AstroType type)
{
    // The result is empty for a type that has no counterpart. It may be dereferenced only after
    // this check; when it fails, the model keeps its previous type and no signal follows.
    if (const auto astro = astroTypeFromQml(type))
        m_model->setStartAstroType(*astro);
}

QString QmlEventPropertyModel::startAstroString() const { return m_model->startAstroTypeString(); }
int QmlEventPropertyModel::startOffset() const { return int(m_model->startAstroOffset().count()); }
// Negative offsets pass through as well: -30 becomes std::chrono::minutes(-30).
void QmlEventPropertyModel::setStartOffset(int minutes) { m_model->setStartAstroOffset(std::chrono::minutes(minutes)); }
EventEndType QmlEventPropertyModel::eventEndType() const { return eventEndTypeToQml(m_model->eventEndType()); }
// The converted type is handed on without a check, unlike an astronomical type, so
// eventEndTypeFromQml has to return a usable value for whatever a theme writes.
void QmlEventPropertyModel::setEventEndType(EventEndType type) { m_model->setEventEndType(eventEndTypeFromQml(type)); }
QString QmlEventPropertyModel::eventEndTypeString() const { return m_model->eventEndTypeString(); }
QDateTime QmlEventPropertyModel::endDate() const { return dateToQml(m_model->endDate()); }
void QmlEventPropertyModel::setEndDate(const QDateTime& date) { m_model->setEndDate(dateFromQml(date)); }
QTime QmlEventPropertyModel::endTime() const { return m_model->endTime(); }
void QmlEventPropertyModel::setEndTime(const QTime& time) { m_model->setEndTime(time); }
AstroType QmlEventPropertyModel::endAstro() const { return astroTypeToQml(m_model->endAstroType()); }

void QmlEventPropertyModel::setEndAstro(AstroType type)
{
    // Follows the same rule as the start: a refused type leaves the end as it was.
    if (const auto astro = astroTypeFromQml(type))
        m_model->setEndAstroType(*astro);
}

QString QmlEventPropertyModel::endAstroString() const { return m_model->endAstroTypeString(); }
int QmlEventPropertyModel::endOffset() const { return int(m_model->endAstroOffset().count()); }
void QmlEventPropertyModel::setEndOffset(int minutes) { m_model->setEndAstroOffset(std::chrono::minutes(minutes)); }
QList<int> QmlEventPropertyModel::endDuration() const { return durationToQml(m_model->endDuration()); }
void QmlEventPropertyModel::setEndDuration(const QList<int>& duration) { m_model->setEndDuration(durationFromQml(duration)); }

QString QmlEventPropertyModel::endDurationString() const
{
    // Kept in a local so that the three parts come from a single read of the model. They are days,
    // hours and minutes in that order, and all three must be present, as indexing a QList past its
    // end is not allowed.
    const QList<int> parts = endDuration();
    // Each arg() fills the lowest marker left, so 1, 2 and 30 give "1 days 2 hours 30 mins" and
    // then "1 DAYS 2 HOURS 30 MINS". The numbered markers let a translation change the order, and
    // converting to upper case last covers the translated words too.
    return tr("%1 days %2 hours %3 mins").arg(parts[0]).arg(parts[1]).arg(parts[2]).toUpper();
}

RecurrenceType QmlEventPropertyModel::recurrenceType() const { return recurrenceTypeToQml(m_model->recurrenceType()); }

void QmlEventPropertyModel::setRecurrenceType(RecurrenceType type)
{
    m_model->setRecurrenceType(recurrenceTypeFromQml(type));
}

QString QmlEventPropertyModel::recurrenceTypeString() const { return m_model->recurrenceTypeString(); }
uint QmlEventPropertyModel::recurrenceDailyFrequency() const { return m_model->recurrenceDailyFrequency(); }
// No range is applied at this point; a 0 reaches the model as 0.
void QmlEventPropertyModel::setRecurrenceDailyFrequency(uint frequency) { m_model->setRecurrenceDailyFrequency(frequency); }
uint QmlEventPropertyModel::recurrenceDayOfMonth() const { return m_model->recurrenceDayOfMonth(); }
void QmlEventPropertyModel::setRecurrenceDayOfMonth(uint day) { m_model->setRecurrenceDayOfMonth(day); }
QVariant QmlEventPropertyModel::weeklyDays() const { return QVariant::fromValue(daySetToQml(m_model->recurrenceWeeklyDays())); }
// Whatever daySetFromQml returns is stored; there is no refused case here as there is for weeks.
void QmlEventPropertyModel::setWeeklyDays(const QVariant& days) { m_model->setRecurrenceWeeklyDays(daySetFromQml(days)); }
QString QmlEventPropertyModel::weeklyDaysString() const { return m_model->recurrenceWeeklyDaysString(); }

QVariant QmlEventPropertyModel::monthlyWeeklyDays() const
{
    // The model has separate accessors for the weekdays of a monthly recurrence and for those of a
    // weekly one, which weeklyDays() reads. The two must not be mixed up, as both have the same
    // type.
    return QVariant::fromValue(daySetToQml(m_model->recurrenceMonthlyOnWeekDays()));
}

void QmlEventPropertyModel::setMonthlyWeeklyDays(const QVariant& days)
{
    m_model->setRecurrenceMonthlyOnWeekDays(daySetFromQml(days));
}

QString QmlEventPropertyModel::monthlyWeeklyDaysString() const { return m_model->recurrenceMonthlyOnWeekDaysString(); }

QVariant QmlEventPropertyModel::monthlyWeeksStatus() const
{
    return QVariant::fromValue(weekSetToQml(m_model->recurrenceMonthlyOnWeeks()));
}

void QmlEventPropertyModel::setMonthlyWeeksStatus(const QVariant& weeks)
{
    // The check asks whether the value could be read as a set, not whether the set has any weeks
    // in it.
    if (const auto flags = weekSetFromQml(weeks))
        m_model->setRecurrenceMonthlyOnWeeks(*flags);
}

QString QmlEventPropertyModel::monthlyWeeks() const { return m_model->recurrenceMonthlyOnWeeksString(); }

RecurrenceEndType QmlEventPropertyModel::recurrenceEndType() const
{
    return recurrenceEndTypeToQml(m_model->recurrenceEndType());
}

void QmlEventPropertyModel::setRecurrenceEndType(RecurrenceEndType type)
{
    m_model->setRecurrenceEndType(recurrenceEndTypeFromQml(type));
}

QString QmlEventPropertyModel::recurrenceEndTypeString() const { return m_model->recurrenceEndTypeString(); }
QDateTime QmlEventPropertyModel::recurrenceEndDate() const { return dateToQml(m_model->recurrenceEndDate()); }
// The model announces this date as a QDate, so a time of day in the argument is not part of what
// comes back.
void QmlEventPropertyModel::setRecurrenceEndDate(const QDateTime& date) { m_model->setRecurrenceEndDate(dateFromQml(date)); }
uint QmlEventPropertyModel::recurrenceEndCount() const { return m_model->recurrenceEndCount(); }
// Forwarded whatever the current recurrence end type is; this class does not tie the two together.
void QmlEventPropertyModel::setRecurrenceEndCount(uint count) { m_model->setRecurrenceEndCount(count); }

} // namespace Touch::V1
