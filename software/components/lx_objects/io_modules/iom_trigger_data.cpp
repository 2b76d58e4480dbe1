/*
 * Streams a handler binding and gives access to it through a holder that may be empty. The
 * holder's methods call get() once per holder and work on that reference, so a set() or reset() on
 * another thread cannot free the record between the null check and its use.
 */
#include "io_modules/iom_trigger_data.h"

#include "stream/stream_containers.h"

void IoMTriggerData::read(InStream& in)
{
    quint32 instance = 0;
    in >> typeId >> instance >> properties;
    instanceId = int32_t(instance);
}

void IoMTriggerData::write(OutStream& out) const
{
    out << typeId << quint32(instanceId) << properties;
}

uint16_t IoMTriggerDataPtr::typeId() const
{
    const std::shared_ptr<IoMTriggerData> data = get();
    return data ? data->typeId : IoMTriggerData::NO_TYPE;
}

int32_t IoMTriggerDataPtr::instanceId() const
{
    const std::shared_ptr<IoMTriggerData> data = get();
    return data ? data->instanceId : IoMTriggerData::NO_INSTANCE;
}

bool IoMTriggerDataPtr::operator==(const IoMTriggerDataPtr& other) const
{
    const std::shared_ptr<IoMTriggerData> mine = get();
    const std::shared_ptr<IoMTriggerData> theirs = other.get();
    if (!mine || !theirs)
        return !mine && !theirs;
    return *mine == *theirs;
}
