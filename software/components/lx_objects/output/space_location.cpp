/*
 * Streams the space id as 32 bits, then the position; both methods share that order.
 */
#include "output/space_location.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void SpaceLocation::read(InStream& in)
{
    quint32 space = 0;
    in >> space >> position;
    spaceId = space;
}

void SpaceLocation::write(OutStream& out) const
{
    out << quint32(spaceId) << position;
}
