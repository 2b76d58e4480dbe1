#include "io_modules/iom_trigger_data.h"

#include "stream/stream_containers.h"

void IoMTriggerData::read(InStream& in)
{
    in >> templateId >> instanceId >> properties;
}

void IoMTriggerData::write(OutStream& out) const
{
    out << templateId << instanceId << properties;
}
