#pragma once

#include <memory>

#include <QtCore/QObject>

#include "v1/enum_list_model.h"
#include "v1/touch_v1_types.h"

namespace Touch::V1 {

// The pick lists of a theme's event editor, one per enumeration that
// "eventEditProperties" shows, with the schedule's own texts, and the largest offset of an
// astronomical time (QML type "EditEventModelsAndConstants"). A list's "value" role is
// what the editor's properties take; for days and weeks it is the bit of their sets.
class QmlEditEventModelsAndConstants : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* astroTypeModel READ astroTypeModel CONSTANT)
    Q_PROPERTY(QObject* eventEndTypeModel READ eventEndTypeModel CONSTANT)
    Q_PROPERTY(QObject* recurrenceTypeModel READ recurrenceTypeModel CONSTANT)
    Q_PROPERTY(QObject* recurrenceEndTypeModel READ recurrenceEndTypeModel CONSTANT)
    Q_PROPERTY(QObject* weeklyDaysTypeModel READ weeklyDaysTypeModel CONSTANT)
    Q_PROPERTY(QObject* monthlyWeeksTypeModel READ monthlyWeeksTypeModel CONSTANT)
    Q_PROPERTY(QObject* timeTypeModel READ timeTypeModel CONSTANT)
    Q_PROPERTY(int maxAstroOffset READ maxAstroOffset CONSTANT)

public:
    // Minutes either side of the astronomical event.
    static constexpr int maximumAstroOffset = 240;

    explicit QmlEditEventModelsAndConstants(QObject* parent = nullptr);
    ~QmlEditEventModelsAndConstants() override;

    QObject* astroTypeModel() const { return m_astroTypes.get(); }
    QObject* eventEndTypeModel() const { return m_eventEndTypes.get(); }
    QObject* recurrenceTypeModel() const { return m_recurrenceTypes.get(); }
    QObject* recurrenceEndTypeModel() const { return m_recurrenceEndTypes.get(); }
    QObject* weeklyDaysTypeModel() const { return m_weekdays.get(); }
    QObject* monthlyWeeksTypeModel() const { return m_weeksOfMonth.get(); }
    QObject* timeTypeModel() const { return m_timeTypes.get(); }
    int maxAstroOffset() const { return maximumAstroOffset; }

private:
    // Built in this order.
    std::unique_ptr<QmlEnumListModel<RecurrenceType>> m_recurrenceTypes;
    std::unique_ptr<QmlEnumListModel<RecurrenceEndType>> m_recurrenceEndTypes;
    std::unique_ptr<QmlEnumListModel<TimeType>> m_timeTypes;
    std::unique_ptr<QmlEnumListModel<AstroType>> m_astroTypes;
    std::unique_ptr<QmlEnumListModel<EventEndType>> m_eventEndTypes;
    std::unique_ptr<QmlEnumListModel<DayFlag>> m_weekdays;
    std::unique_ptr<QmlEnumListModel<WeekFlag>> m_weeksOfMonth;
};

} // namespace Touch::V1
