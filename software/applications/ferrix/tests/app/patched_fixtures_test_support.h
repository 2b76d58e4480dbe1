#pragma once

#include <cstdint>
#include <map>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "fixture_library/fixture_library.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/function.h"
#include "output/patch_record.h"
#include "output/universe.h"

// Fixture types of the system library copied into the open project, and fixtures of them
// patched to a universe, as the application's own commands leave them.
namespace patched_fixtures_test {

inline ZelvoApp& application()
{
    return *ZelvoApp::applicationInstance;
}

// The project's Function of the library function's name; one is made when the project has
// none. In the calling thread's edit context.
inline Archive::ObjectId projectFunction(const Function& libraryFunction)
{
    auto it = Archive::iterateCurrent<Function>();
    while (it.advance()) {
        if (it->name == libraryFunction.name)
            return it.current().objectId();
    }
    auto function = Archive::ObjectPtr<Function>::fromNewObject(new Function(libraryFunction.name, libraryFunction.category));
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::add(Function::ARRAY_ID, id, function);
    return id;
}

// A copy of a library type in the project's fixture types, its functions renumbered to the
// project's. In the calling thread's edit context.
inline Archive::ObjectId addFixtureType(const FixtureModel& libraryType)
{
    std::map<uint32_t, uint32_t> functions;
    const auto map = [&functions](uint32_t libraryId) {
        if (!functions.contains(libraryId))
            functions[libraryId] = projectFunction(
                application().engine()->libraryServices().fixtureLibrary()->functions().at(libraryId));
    };
    for (const FixtureModelElement& element : libraryType.elements) {
        for (const auto& [functionId, parameter] : element.parameters)
            map(functionId);
    }
    for (const HueTable& hueTable : libraryType.hueTables)
        map(hueTable.functionId);

    auto type = Archive::create<FixtureModel>();
    *type = libraryType;
    type->mapFunctions(functions);
    return type->objectId();
}

// A fixture of the type whose elements take the universe's channels from `channel` on, one
// patch record per element and patch group. Returns the channels taken.
inline int addPatchedFixture(Archive::ObjectId typeId, Universe& universe, int number, uint16_t channel)
{
    auto fixture = Archive::create<Fixture>();
    fixture->initFromFixtureType(typeId);
    fixture->userId = UserObjectId(number, QString());
    const auto type = Archive::getCurrent<FixtureModel>(typeId);
    int taken = 0;
    for (size_t i = 0; i < fixture->elementIds.size(); ++i) {
        for (const PatchPointData& point : type->elements.at(i).patchPoints) {
            universe.insertPatchRecord(
                PatchRecord(fixture->elementIds[i], uint32_t(point.patchGroup), uint16_t(channel + taken), point.channels));
            taken += point.channels;
        }
    }
    return taken;
}

} // namespace patched_fixtures_test
