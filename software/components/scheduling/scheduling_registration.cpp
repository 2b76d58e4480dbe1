#include "scheduling_registration.h"

#include <mutex>

#include <QtCore/QMetaType>

#include "archive/persistent_class.h"
#include "event/extent.h"
#include "event/recurrence_rule.h"
#include "event/scheduling_types.h"

std::vector<Archive::TypeRegistration> schedulingTypeRegistrations()
{
    return {
        // The recurrence block of old event streams is only read; it builds a rule.
        Archive::TypeRegistration{364, QStringLiteral("Scheduling"),
                                  &Archive::makeObject<Archive::ValueObject<Scheduling::RecurrenceRule>>},
        Archive::valueTypeRegistration<Scheduling::Extent>(),
        Archive::valueTypeRegistration<Scheduling::DateRange>(),
        Archive::valueTypeRegistration<Scheduling::RecurrenceRule>(),
    };
}

void registerSchedulingTypes()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        // The event class of the project objects (354) shares the name "Scheduling" and
        // owns it as the lowest number, whichever layer registers first.
        for (const Archive::TypeRegistration& registration : schedulingTypeRegistrations())
            Archive::TypeRegistry::registerType(registration);
        Scheduling::registerSchedulingMetaTypes();
    });
}
