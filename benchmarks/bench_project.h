#pragma once

// What benchmarks over a project need: the project's persistent types, registered once per
// process, and a project database that is the current one while it lives.

#include "archive/archive_access.h"
#include "archive/project_database.h"
#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "stream/korvel_core_types.h"

namespace bench {

inline void registerProjectTypes()
{
    static const bool registered = [] {
        registerKorvelCoreTypes();
        registerLxObjectsTypes();
        registerLxEngineTypes();
        return true;
    }();
    (void)registered;
}

class BenchProject
{
public:
    BenchProject()
    {
        m_previous = Archive::currentDatabase();
        m_id = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        Archive::setCurrentDatabase(m_id);
    }
    ~BenchProject()
    {
        Archive::setCurrentDatabase(m_previous);
        Archive::destroyDatabase(m_id);
    }
    BenchProject(const BenchProject&) = delete;
    BenchProject& operator=(const BenchProject&) = delete;

private:
    Archive::DatabaseId m_id = Archive::NO_DATABASE;
    Archive::DatabaseId m_previous = Archive::NO_DATABASE;
};

} // namespace bench
