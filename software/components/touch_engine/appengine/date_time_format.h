#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

namespace Touch {

struct ProjectData;

// The loaded project's clock settings, by which the schedule and event views format
// times and dates. Kept after an unload until the next load.
class DateTimeFormat : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The twelve-hour flag and the date format of the project data; emits nothing.
    void load(const ProjectData& data);

    bool twelveHourClock() const { return m_twelveHourClock; }
    // The project's date format, or the default one when it sets none.
    QString dateFormat() const;
    QString timeFormat() const;
    // The time, a space and the date.
    QString dateTimeFormat() const;

    bool systemClockVisible() const { return m_systemClockVisible; }
    void setSystemClockVisible(bool visible);

signals:
    void systemClockVisibilityChanged(bool visible);

private:
    bool m_twelveHourClock = false;
    QString m_dateFormat;
    bool m_systemClockVisible = true;
};

} // namespace Touch
