/*
 * Reports schedule switches as changes to interactions and carries out the switches they ask for
 * through the engine, which holds the state.
 */
#include "schedule/suppress_schedule.h"

#include "schedule/schedule_engine.h"

void SuppressScheduleSource::setValue(bool off)
{
    // The first call counts as a change even for false, since nothing was present before.
    if (present && value == off)
        return;
    value = off;
    present = true;
    changed = true;
}

QString SuppressScheduleSource::describeChange() const
{
    return value ? QStringLiteral("Schedule was turned off") : QStringLiteral("Schedule was turned on");
}

QString SuppressScheduleSink::describeState() const
{
    return m_engine.isSuppressed() ? QStringLiteral("Schedule is off") : QStringLiteral("Schedule is on");
}

QString SuppressScheduleSink::receive(const QVariant& value, int64_t engineTime)
{
    // Checked first because toBool would also convert numbers and strings.
    if (value.metaType().id() != QMetaType::Bool)
        return QStringLiteral("Unexpected value type for Suppress Schedule.");
    const bool off = value.toBool();
    m_engine.setSuppressed(off, engineTime);
    return off ? QStringLiteral("Turning schedule off") : QStringLiteral("Turning schedule on");
}
