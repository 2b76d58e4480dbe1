#pragma once

// What benchmarks over a project need: the project's persistent types, registered once per
// process, and a project database that is the current one while it lives.

#include <cstdint>
#include <vector>

#include "archive/archive_access.h"
#include "archive/project_database.h"
#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/parameter.h"
#include "programming/lkel.h"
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

// A 16-bit parameter shown in percent, at the offset of its element's patch.
inline Parameter sixteenBitParameter(uint16_t offset)
{
    Parameter parameter;
    parameter.type = Ltp16Bit;
    parameter.patchOffset = offset;
    parameter.ranges.push_back(ParamRange(0, 0xFFFF, "%", ParamRange::Proportional));
    return parameter;
}

// The element of the large projects' fixture type: four 16-bit parameters (intensity, cyan,
// magenta and yellow) on eight channels.
inline FixtureModelElement fourSixteenBitParameters()
{
    FixtureModelElement definition;
    for (uint8_t p = 0; p < 4; ++p)
        definition.parameters[p] = sixteenBitParameter(static_cast<uint16_t>(p * 2));
    definition.patchPoints = {PatchPointData(0, 8)};
    return definition;
}

// A level of a look: one parameter of one element at the value, ordered by the parameter.
inline Lkel level(uint32_t fixel, uint8_t parameter, uint16_t value)
{
    Lkel lkel;
    lkel.setFixelId(static_cast<uint16_t>(fixel));
    lkel.setFuncId(parameter);
    lkel.setType(Lkel::LKEL_VALUE);
    lkel.setValueOrId(value);
    lkel.setOrderKey(static_cast<uint16_t>(parameter + 1));
    return lkel;
}

} // namespace bench
