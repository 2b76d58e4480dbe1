/*
 * Streams the three bytes of a GPIO input in one order, values unchecked.
 */
#include "output/device_settings.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void GpioInputConfig::read(InStream& in)
{
    in >> type >> lowThreshold >> highThreshold;
}

void GpioInputConfig::write(OutStream& out) const
{
    out << type << lowThreshold << highThreshold;
}
