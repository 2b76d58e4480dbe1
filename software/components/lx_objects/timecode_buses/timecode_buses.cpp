/*
 * Keeps the claim flags of the timecode buses and streams them with their two values. The
 * constructor and read both leave at least BUS_COUNT entries, which acquire and release then
 * index.
 */
#include "timecode_buses/timecode_buses.h"

#include "os/failed_check.h"
#include "stream/stream_containers.h"

void TimecodeBuses::Bus::read(InStream& in)
{
    in >> isUsed >> valueA >> valueB;
}

void TimecodeBuses::Bus::write(OutStream& out) const
{
    out << isUsed << quint16(valueA) << quint16(valueB);
}

TimecodeBuses::TimecodeBuses() : settings(BUS_COUNT) {}

void TimecodeBuses::read(InStream& in)
{
    in >> settings;
    if (settings.size() < BUS_COUNT)
        settings.resize(BUS_COUNT);
}

void TimecodeBuses::write(OutStream& out) const
{
    out << settings;
}

void TimecodeBuses::acquire(unsigned index)
{
    // The second test matters because settings is public and may have been shortened. Bus number
    // 105 arrives here as index 5.
    if (index >= BUS_COUNT || index >= settings.size())
        return;
    // The report does not return from the method, so the flag ends up set in either case.
    if (settings[index].isUsed)
        reportError("Logic error: 'settings[index].isUsed' is TRUE", __LINE__, __FILE__);
    settings[index].isUsed = true;
}

void TimecodeBuses::release(unsigned index)
{
    if (index >= BUS_COUNT || index >= settings.size())
        return;
    if (!settings[index].isUsed)
        reportError("Logic error: 'settings[index].isUsed' is FALSE", __LINE__, __FILE__);
    settings[index].isUsed = false;
}
