/*
 * Streams the project's test settings as one framed value, with reading and writing mirroring each
 * other.
 */
#include "dali/dali_project_properties.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void DaliProjectProperties::read(InStream& in)
{
    Archive::readFramed(in, testSettings);
}

void DaliProjectProperties::write(OutStream& out) const
{
    Archive::writeFramed(out, testSettings);
}
