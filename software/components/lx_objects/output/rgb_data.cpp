/*
 * Streams a colour in fixed field order; before version 103 a mask of 1 meant COMPLETE, anything
 * else 0.
 */
#include "output/rgb_data.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void RGBData::read(InStream& in)
{
    in >> red >> green >> blue >> alpha >> level >> componentMask;
    if (in.version() < 103)
        componentMask = componentMask == 1 ? COMPLETE : 0;
}

void RGBData::write(OutStream& out) const
{
    out << red << green << blue << alpha << level << componentMask;
}
