/*
 * A context value that does not convert to an unsigned number yields INVALID_OBJECT, so a failed
 * conversion never passes for id 0.
 */
#include "output/stream_context.h"

#include <QtCore/QVariant>

#include "stream/in_stream.h"

Archive::ObjectId objectIdBeingRead(const InStream& in)
{
    const QVariant value = in.contextValue(0);
    bool ok = false;
    const uint id = value.toUInt(&ok);
    return ok ? Archive::ObjectId(id) : Archive::INVALID_OBJECT;
}
