#include "lx_objects_registration.h"

#include <algorithm>
#include <mutex>

#include "archive/persistent_class.h"
#include "output/fix_or_group_key.h"
#include "output/fixture_model_key.h"
#include "output/param_range.h"
#include "output/parameter.h"
#include "output/user_object_id.h"

std::vector<Archive::TypeRegistration> lxObjectsTypeRegistrations()
{
    using namespace Archive;
    std::vector<TypeRegistration> registrations = {
        valueTypeRegistration<RangeMode>(),
        valueTypeRegistration<ParamRange>(),
        valueTypeRegistration<Parameter>(),
        valueTypeRegistration<FixOrGroupKey>(),
        valueTypeRegistration<FixtureModelKey>(),
        valueTypeRegistration<UserObjectId>(),
    };
    std::stable_sort(registrations.begin(), registrations.end(),
                     [](const TypeRegistration& a, const TypeRegistration& b) { return a.typeNumber < b.typeNumber; });
    return registrations;
}

void registerLxObjectsTypes()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        for (const Archive::TypeRegistration& registration : lxObjectsTypeRegistrations())
            Archive::TypeRegistry::registerType(registration);
    });
}
