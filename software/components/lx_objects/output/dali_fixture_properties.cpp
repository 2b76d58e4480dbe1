/*
 * Streams the settings in one current layout and reads older ones by consuming the fields they
 * held in front of the levels.
 */
#include "output/dali_fixture_properties.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

// Starting from the defaults leaves the colour temperatures at 2500 and 7000 for streams before
// version 681.
void DaliFixtureProperties::read(InStream& in)
{
    *this = DaliFixtureProperties();
    const uint16_t version = in.version();
    // These bytes precede minLevel, so they must be consumed for the levels to line up: a word,
    // then a counted list from 166 on or a single byte before that.
    if (version < 364) {
        quint32 dropped = 0;
        in >> dropped;
        if (version >= 166) {
            // 4 + 1 is the bytes one entry takes, the word and the byte read below.
            quint8 count = in.readCount<quint8>(4 + 1);
            for (quint8 i = 0; i < count; ++i) {
                quint32 droppedWord = 0;
                quint8 droppedByte = 0;
                in >> droppedWord >> droppedByte;
            }
        } else {
            quint8 droppedByte = 0;
            in >> droppedByte;
        }
    }
    in >> minLevel >> maxLevel >> powerOnLevel >> failureLevel >> fadeTime >> fadeRate >> prolongTime
        >> prolongEnabled;
    if (version >= 681) {
        quint32 minimum = 0;
        quint32 maximum = 0;
        in >> minimum >> maximum;
        minColourTemperature = minimum;
        maxColourTemperature = maximum;
    }
}

void DaliFixtureProperties::write(OutStream& out) const
{
    out << quint8(minLevel) << quint8(maxLevel) << quint8(powerOnLevel) << quint8(failureLevel) << quint8(fadeTime)
        << quint8(fadeRate) << quint8(prolongTime) << prolongEnabled;
    out << quint32(minColourTemperature) << quint32(maxColourTemperature);
}
