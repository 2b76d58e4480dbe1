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
        // The event class of a higher layer shares the name "Scheduling" and registers
        // first when that layer is in use; what it already holds is not registered again.
        for (const Archive::TypeRegistration& registration : schedulingTypeRegistrations()) {
            if (!Archive::TypeRegistry::isRegistered(registration.typeNumber))
                Archive::TypeRegistry::registerType(registration);
        }
        Scheduling::registerSchedulingMetaTypes();
    });
}
