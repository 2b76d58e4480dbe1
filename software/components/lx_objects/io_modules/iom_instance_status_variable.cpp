/*
 * Reads and writes a status variable's fields in one order that does not depend on the stream
 * version.
 */
#include "io_modules/iom_instance_status_variable.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void IoMInstanceStatusVariable::read(InStream& in)
{
    qint8 stored = 0;
    in >> name >> text >> stored;
    value = stored;
}

void IoMInstanceStatusVariable::write(OutStream& out) const
{
    out << name << text << qint8(value);
}
