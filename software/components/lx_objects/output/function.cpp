/*
 * Streams a function's name and category, replacing the category for certain ObjectIds in old
 * streams.
 */
#include "output/function.h"

#include "output/stream_context.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

void Function::read(InStream& in)
{
    quint8 stored = 0;
    in >> name >> stored;
    const uint16_t version = in.version();
    if (version >= 185) {
        category = stored;
        return;
    }
    // ObjectId 5 becomes 128 at version 178 but keeps its stored byte at 179, while ObjectId 0 is
    // overridden up to 184.
    const Archive::ObjectId id = objectIdBeingRead(in);
    // Intensity is "i"; Amber and White are "a".
    if (id == 0 && version >= 6)
        category = 1;
    else if ((id == 5 || id == 6) && version < 179)
        category = 128;
    else
        category = stored;
}

void Function::write(OutStream& out) const
{
    out << name << quint8(category);
}
