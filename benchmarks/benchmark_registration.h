#pragma once

#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "stream/korvel_core_types.h"

// The persistent types of the components the benchmarks build projects of, registered
// once before the first database is made.
inline void registerBenchmarkTypes()
{
    static const bool registered = [] {
        registerKorvelCoreTypes();
        registerLxObjectsTypes();
        registerLxEngineTypes();
        return true;
    }();
    (void)registered;
}
