#include "scheduling_registration.h"

#include <mutex>

#include <QtCore/QMetaType>

#include "archive/persistent_class.h"
#include "event/recurrence_rule.h"

std::vector<Archive::TypeRegistration> schedulingTypeRegistrations()
{
    return {
        Archive::valueTypeRegistration<Scheduling::RecurrenceRule>(),
    };
}

void registerSchedulingTypes()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        for (const Archive::TypeRegistration& registration : schedulingTypeRegistrations())
            Archive::TypeRegistry::registerType(registration);
        qRegisterMetaType<Scheduling::RecurrenceRule>();
    });
}
