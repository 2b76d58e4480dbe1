/*
 * Keeps a fixed table of buses, each a claimed flag and a value, and streams it in index order. A
 * claim leaves the value alone; a release zeroes it, so the next claimant starts from 0.
 */
#include "audio_buses/audio_buses.h"

#include "os/failed_check.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

void AudioBuses::read(InStream& in)
{
    // The count is there for the writer's sake only: there are always four buses.
    quint8 count = 0;
    in >> count;
    // Fills the whole table whatever count was read, so the entries written must match it in
    // number and field order.
    for (Bus& bus : settings)
        in >> bus.isUsed >> bus.value;
}

void AudioBuses::write(OutStream& out) const
{
    out << quint8(BUS_COUNT);
    for (const Bus& bus : settings)
        out << bus.isUsed << quint8(bus.value);
}

uint8_t AudioBuses::value(unsigned index) const
{
    // The index is unsigned: bus 199 minus 200 wraps to a huge number and fails this test too.
    return index < BUS_COUNT ? settings[index].value : 0;
}

void AudioBuses::setValue(unsigned index, uint8_t value)
{
    if (index < BUS_COUNT)
        settings[index].value = value;
}

void AudioBuses::acquire(unsigned index)
{
    if (index >= BUS_COUNT)
        return;
    if (settings[index].isUsed)
        reportError("Logic error: 'settings[index].isUsed' is TRUE", __LINE__, __FILE__);
    settings[index].isUsed = true;
}

void AudioBuses::release(unsigned index)
{
    if (index >= BUS_COUNT)
        return;
    if (!settings[index].isUsed)
        reportError("Logic error: 'settings[index].isUsed' is FALSE", __LINE__, __FILE__);
    settings[index].isUsed = false;
    settings[index].value = 0;
}
