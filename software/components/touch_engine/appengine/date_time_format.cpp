/*
 * Builds the format strings on request from the two stored project settings and the panel's
 * constants, so they follow the latest load. The system clock flag is apart from these: load()
 * leaves it as it was.
 */
#include "appengine/date_time_format.h"

#include "simulation/touch_project_data.h"
#include "touch/touch_panel_constants.h"

namespace Touch {

void DateTimeFormat::load(const ProjectData& data)
{
    m_twelveHourClock = data.twelveHourClock;
    m_dateFormat = data.dateFormat;
}

QString DateTimeFormat::dateFormat() const
{
    return m_dateFormat.isEmpty() ? QString::fromLatin1(TouchPanelConstants::touchDefaultDateFormat) : m_dateFormat;
}

QString DateTimeFormat::timeFormat() const
{
    return QString::fromLatin1(m_twelveHourClock ? TouchPanelConstants::touch12HourTimeFormat
                                                 : TouchPanelConstants::touch24HourTimeFormat);
}

QString DateTimeFormat::dateTimeFormat() const
{
    // Uses the getters rather than the fields, so the default date format applies here too.
    return timeFormat() + QLatin1String(TouchPanelConstants::touchDateTimeSeparator) + dateFormat();
}

void DateTimeFormat::setSystemClockVisible(bool visible)
{
    // Keeps the signal to real changes.
    if (visible == m_systemClockVisible)
        return;
    m_systemClockVisible = visible;
    emit systemClockVisibilityChanged(visible);
}

} // namespace Touch
