#pragma once

#include "stream/in_stream.h"
#include "stream/out_stream.h"

// One field through either stream direction, so that a class whose reader and writer
// walk the same sequence states that sequence once.
template <typename T>
void streamField(InStream& in, T& value)
{
    in >> value;
}

template <typename T>
void streamField(OutStream& out, const T& value)
{
    out << value;
}
