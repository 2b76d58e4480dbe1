#include "lx_objects_trigger_registration.h"

#include "archive/persistent_class.h"
#include "triggers/trigger.h"
#include "triggers/trigger_action.h"
#include "triggers/trigger_condition.h"
#include "triggers/trigger_script.h"
#include "triggers/trigger_value_records.h"

void appendTriggerAndIoModuleRegistrations(std::vector<Archive::TypeRegistration>& registrations)
{
    using namespace Archive;
    const TypeRegistration rows[] = {
        persistentClassRegistration<Trigger>(),
        persistentClassRegistration<TriggerCondition>(),
        persistentClassRegistration<TriggerAction>(),
        persistentClassRegistration<TriggerScript>(),
        valueTypeRegistration<DateTimeMask>(),
        valueTypeRegistration<SerialString>(),
        valueTypeRegistration<TriggerWildcard>(),
    };
    registrations.insert(registrations.end(), std::begin(rows), std::end(rows));
}
