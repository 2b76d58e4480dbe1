/*
 * Streams a directory's two maps, with read unpacking the number map by hand so that each key is
 * checked before insertion.
 */
#include "archive/directory_base.h"

#include <cmath>

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"
#include "stream/stream_errors.h"
#include "stream/stream_tags.h"

DirectoryBase::~DirectoryBase() = default;

void DirectoryBase::read(InStream& in)
{
    in.openTag(StreamTag::Map);
    // Old entries must go first, since the loop only adds or overwrites.
    numberMap.clear();
    quint32 count = in.readCount(sizeof(double) + sizeof(Archive::ObjectId));
    for (quint32 i = 0; i < count; ++i) {
        decimal number = 0;
        in >> number;
        // A NaN key would break the map's ordering.
        if (std::isnan(number))
            StreamError::raise(StreamError::ReadingFromFile);
        quint32 objectId = 0;
        in >> objectId;
        numberMap[number] = objectId;
    }
    in.closeTag(StreamTag::Map);

    in >> objectMap;
}

void DirectoryBase::write(OutStream& out) const
{
    // The layout must stay what read unpacks: Map tag, count, then pairs of number and ObjectId.
    out << numberMap;
    out << objectMap;
}
