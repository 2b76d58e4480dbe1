#include "lx_engine_registration.h"

#include "schedule/schedule_engine.h"

void registerLxEngineTypes()
{
    PlaybackAPI::ScheduleSuppressedChangeEvent::eventType();
}
