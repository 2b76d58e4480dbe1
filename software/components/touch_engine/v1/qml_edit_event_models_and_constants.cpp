/*
 * Builds the pick lists of the event editor once, in the constructor, each from a first
 * enumeration value, a count and a function that gives the text of one value. The texts come from
 * Scheduling functions, so a theme value is converted to its Scheduling counterpart before the
 * lookup.
 */
#include "v1/qml_edit_event_models_and_constants.h"

#include "event/scheduling_types.h"
#include "v1/schedule_values.h"
#include "views/scheduling_texts.h"

namespace Touch::V1 {

// The recurrence list derives its count from Yearly; the others state theirs as a number, such as
// 2 time types or 7 weekdays, which has to be kept in step with the enumeration. Astronomical
// types are cast by number, so both AstroType enumerations must agree on these values.
QmlEditEventModelsAndConstants::QmlEditEventModelsAndConstants(QObject* parent)
    : QObject(parent),
      m_recurrenceTypes(std::make_unique<QmlEnumListModel<RecurrenceType>>(
          int(RecurrenceType::None), int(RecurrenceType::Yearly) + 1,
          [](RecurrenceType type) { return Scheduling::recurrenceTypeName(recurrenceTypeFromQml(type)); })),
      m_recurrenceEndTypes(std::make_unique<QmlEnumListModel<RecurrenceEndType>>(
          int(RecurrenceEndType::Date), 3,
          [](RecurrenceEndType type) { return Scheduling::recurrenceEndTypeName(recurrenceEndTypeFromQml(type)); })),
      m_timeTypes(std::make_unique<QmlEnumListModel<TimeType>>(
          int(TimeType::Time), 2, [](TimeType type) { return Scheduling::timeTypeName(timeTypeFromQml(type)); })),
      m_astroTypes(std::make_unique<QmlEnumListModel<AstroType>>(
          int(AstroType::NauticalDawn), 6,
          [](AstroType type) { return Scheduling::astroTypeName(Scheduling::AstroType(int(type))); })),
      m_eventEndTypes(std::make_unique<QmlEnumListModel<EventEndType>>(
          int(EventEndType::Duration), 3,
          [](EventEndType type) { return Scheduling::eventEndTypeName(eventEndTypeFromQml(type)); })),
      m_weekdays(std::make_unique<QmlEnumListModel<DayFlag>>(
          int(DayFlag::Mon), 7, [](DayFlag day) { return Scheduling::dayNameOfFlag(dayFlagFromQml(int(day))); })),
      m_weeksOfMonth(std::make_unique<QmlEnumListModel<WeekFlag>>(
          int(WeekFlag::First), 5,
          [](WeekFlag week) { return Scheduling::weekFlagName(weekFlagFromQml(int(week))); }))
{
}

// Frees the lists in reverse order of declaration, the weeks first.
QmlEditEventModelsAndConstants::~QmlEditEventModelsAndConstants() = default;

} // namespace Touch::V1
