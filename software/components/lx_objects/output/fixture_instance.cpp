/*
 * Streams one placement of a fixture. Writing uses the current layout only; reading also accepts
 * streams before version 300, which held the location unframed and lengths in a coarser unit.
 */
#include "output/fixture_instance.h"

#include <QtCore/QPoint>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void FixtureInstance::write(OutStream& out) const
{
    out << quint32(fixtureId);
    Archive::writeFramed(out, location);
    out << quint16(angle) << quint16(width) << quint16(height) << quint8(shape) << instanceFlag << quint32(instanceRef)
        << instanceText;
}

void FixtureInstance::read(InStream& in)
{
    const uint16_t version = in.version();
    quint32 fixture = 0;
    in >> fixture;
    fixtureId = fixture;

    if (version >= 300) {
        Archive::readFramed(in, location);
    } else {
        // Whole millimetres then, tenths now.
        quint32 space = 0;
        QPoint point;
        in >> space >> point;
        // A stored point (12, 5) becomes (120, 50).
        location = SpaceLocation(space, QPointF(10.0 * point.x(), 10.0 * point.y()));
    }

    quint16 angleValue = 0;
    quint16 widthValue = 0;
    quint16 heightValue = 0;
    in >> angleValue >> widthValue >> heightValue;
    // The sizes changed unit together with the location, so a stored width of 25 becomes 250. The
    // angle is taken as it is.
    if (version < 300) {
        widthValue = quint16(widthValue * 10);
        heightValue = quint16(heightValue * 10);
    }
    angle = angleValue;
    width = widthValue;
    height = heightValue;

    quint32 ref = 0;
    in >> shape >> instanceFlag >> ref >> instanceText;
    instanceRef = ref;
}
