/*
 * Streams a group as its name followed by its member bits.
 */
#include "dali/dali_group.h"

#include "stream/stream_containers.h"

void DaliGroup::read(InStream& in)
{
    in >> name >> members;
}

void DaliGroup::write(OutStream& out) const
{
    out << name << members;
}
