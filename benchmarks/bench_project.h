#pragma once

// What benchmarks over a project need: the project's persistent types, registered once per
// process, and a project database that is the current one while it lives.

#include <vector>

#include "archive/archive_access.h"
#include "archive/project_database.h"
#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "output/fixture.h"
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
    BenchProject() : BenchProject(Archive::projectArrayDescriptors()) {}
    // A project whose arrays are the given ones: a benchmark of a larger plan than a project
    // may hold raises the capacities of the arrays it fills.
    explicit BenchProject(const Archive::ArrayDescriptorList& arrays)
    {
        m_previous = Archive::currentDatabase();
        m_id = Archive::createDatabase(Archive::projectDatabaseDescriptor(), arrays);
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

// Creates `count` fixtures of one type numbered from 1, in the caller's open edit.
inline std::vector<Archive::ObjectId> createNumberedFixtures(Archive::ObjectId type, int count,
                                                             Archive::DatabaseId database)
{
    std::vector<Archive::ObjectId> fixtures;
    fixtures.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto fixture = Archive::create<Fixture>(database);
        fixture->initFromFixtureType(type, database);
        fixture->userId.setNumber(i + 1);
        fixtures.push_back(fixture->objectId());
    }
    return fixtures;
}

} // namespace bench
