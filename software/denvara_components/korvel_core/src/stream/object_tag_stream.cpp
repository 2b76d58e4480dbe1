/*
 * Reads and writes the three fields of an ObjectTag without a frame; both operators must keep the
 * same order.
 */
#include "stream/object_tag_stream.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

InStream& operator>>(InStream& in, ObjectTag& tag)
{
    return in >> tag.arrayId >> tag.objectId >> tag.databaseId;
}

OutStream& operator<<(OutStream& out, const ObjectTag& tag)
{
    return out << tag.arrayId << tag.objectId << tag.databaseId;
}
