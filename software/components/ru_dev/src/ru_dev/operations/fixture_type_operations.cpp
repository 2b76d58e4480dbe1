/*
 * Keeps the project's copies of fixture types in step with three other things: the Function
 * objects they map to, the usage tracker and the resource table that holds custom definition
 * files. Creating a type adds the copy, finds or creates its functions, maps the copy through the
 * tracker's index-to-function table and then registers it. Removal unregisters the type and keeps
 * its handle in a list from which the restore puts it back. Functions created on the way are not
 * taken out again when a type is removed.
 */
#include "ru_dev/operations/fixture_type_operations.h"

#include <map>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "fixture_library/fixture_library.h"
#include "io/resource_manager.h"
#include "output/fixture_model.h"
#include "output/function.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/removed_objects.h"
#include "ru_dev/operations/resource_table.h"

namespace PellixOperations {
namespace fixture_type_operations_detail {

// Has to be above zero, because markIndex grows a set by doubling its size.
constexpr size_t FIRST_INDEX_SET_SIZE = 64;
constexpr int FUNCTION_KIND_IN_MESSAGES = 8;

// Sets the bit, growing the set first when the index lies beyond its end. Index 130 in a set of 64
// bits doubles it to 128, which is still too small, and then to 256.
void markIndex(bitvector& indices, uint32_t index)
{
    if (index >= indices.size()) {
        size_t size = indices.size();
        while (size <= index)
            size *= 2;
        indices.resize(size);
    }
    indices.set(index);
}

void setDefinitionUse(const QUuid& uuid, bool used)
{
    if (uuid.isNull())
        return;
    // Declared outside the condition so that it is still in scope while the raw pointer is used.
    Archive::ObjectPtr<Archive::ObjectBase> holder;
    if (ResourceManager* resources = editResourceTable(holder))
        resources->setResourceUse(uuid, ResourceUsage::FixtureTypes, used);
}

std::map<uint32_t, uint32_t> projectFunctionMap()
{
    std::map<uint32_t, uint32_t> result;
    // The casts turn a negative index into a very large one, and emplace keeps the first entry if
    // two indices meet.
    for (const auto& [index, functionId] : UsageTracker::functionUses())
        result.emplace(uint32_t(index), uint32_t(functionId));
    return result;
}

} // namespace fixture_type_operations_detail

int32_t createFixtureModel(const FixtureLibrary& library, const FixtureModel& definition)
{
    using namespace fixture_type_operations_detail;
    // Works on a copy, so the mapping and the resource fields set below leave the caller's
    // definition untouched.
    auto type = Archive::ObjectPtr<FixtureModel>::fromNewObject(new FixtureModel(definition), 0, 0);
    Archive::ObjectId typeId = Archive::INVALID_OBJECT;
    Archive::add(FixtureModel::ARRAY_ID, typeId, type);
    // Types whose functions ran out are still added, with those functions unmapped.
    mapFixtureModelFunctions(library, *type);
    // Has to follow the call above, which enters the newly found or created functions in the table
    // read here.
    type->mapFunctions(projectFunctionMap());
    UsageTracker::updateFixtureModel(*type);

    const FixtureModelKey key = type->spec.key;
    // Only custom types carry their definition file into the project. With an empty path or no
    // resource table the type is still created, just without an imported file.
    if (library.sourceOf(key) == LibrarySource::CustomFixture) {
        const QString path = library.filePath(key);
        Archive::ObjectPtr<Archive::ObjectBase> holder;
        ResourceManager* resources = path.isEmpty() ? nullptr : editResourceTable(holder);
        if (resources) {
            const QUuid uuid = resources->importFile(path);
            resources->setResourceUse(uuid, ResourceUsage::FixtureTypes, true);
            type->definitionResource = uuid;
            type->definitionFile = path;
        }
    }
    return int32_t(typeId);
}

int32_t functionNamed(const QString& name, Archive::DatabaseId databaseId)
{
    for (auto it = Archive::iterateCurrent<Function>(databaseId); it.advance();)
        if (it->name == name)
            return int32_t(it->objectId());
    return -1;
}

bitvector functionIndicesOfModel(const FixtureModel& type)
{
    using namespace fixture_type_operations_detail;
    bitvector indices(FIRST_INDEX_SET_SIZE);
    for (const FixtureModelElement& element : type.elements)
        for (const auto& [functionIndex, parameter] : element.parameters)
            markIndex(indices, functionIndex);
    for (const HueTable& table : type.hueTables)
        markIndex(indices, table.functionId);
    return indices;
}

bitvector unmappedFunctionIndices(const FixtureModel& type)
{
    bitvector indices = functionIndicesOfModel(type);
    // The table covers the whole project, so it can hold indices beyond this type's set. If the
    // type uses 3 and 70, the set has 128 bits; table entries 3 and 200 clear bit 3, skip 200 and
    // leave 70 as unmapped.
    for (const auto& [index, functionId] : UsageTracker::functionUses())
        if (index >= 0 && size_t(index) < indices.size())
            indices.reset(size_t(index));
    return indices;
}

bool mapFixtureModelFunctions(const FixtureLibrary& library, const FixtureModel& type)
{
    using namespace fixture_type_operations_detail;
    // Taken once before the loop; the entries made below do not change it.
    const bitvector unmapped = unmappedFunctionIndices(type);
    const std::vector<Function>& definitions = library.functions();
    for (size_t index = unmapped.find_first(); index != bitvector::npos; index = unmapped.find_next(index)) {
        // An index the library has no definition for cannot be named; it stays unmapped.
        if (index >= definitions.size())
            continue;
        const Function& definition = definitions[index];
        // Searched afresh for each index, and a function that already has the name is reused
        // before a number is spent on a new one.
        int32_t functionId = functionNamed(definition.name);
        if (functionId == -1) {
            functionId = UsageTracker::allocateFunctionNumber();
            // Indices handled before this point stay mapped, while this one and those after it
            // stay unmapped.
            if (functionId == -1)
                return false;
            auto function = Archive::ObjectPtr<Function>::fromNewObject(
                new Function(definition.name, definition.category), 0, 0);
            // The allocated function number doubles as the object id, so functionNamed and the
            // allocator answer values of the same kind.
            Archive::ObjectId id = Archive::ObjectId(functionId);
            Archive::add(Function::ARRAY_ID, id, function);
        }
        UsageTracker::setFunctionUse(int32_t(index), functionId);
    }
    return true;
}

// An id without a type is skipped silently and adds nothing to the list, so the list can be
// shorter than the set of ids asked for.
void removeFixtureModel(RemovedFixtureModels& removed, Archive::ObjectId fixtureModelId)
{
    using namespace fixture_type_operations_detail;
    const auto type = Archive::getCurrent<FixtureModel>(fixtureModelId);
    if (!type)
        return;
    UsageTracker::removeFixtureModel(*type);
    Archive::remove(FixtureModel::ARRAY_ID, type);
    // The handle still gives access to the type's fields after the removal.
    setDefinitionUse(type->definitionResource, false);
    removed.push_back(type);
}

void removeFixtureModels(const bitvector& fixtureModelIds, RemovedFixtureModels& removed)
{
    for (size_t id = fixtureModelIds.find_first(); id != bitvector::npos; id = fixtureModelIds.find_next(id))
        removeFixtureModel(removed, Archive::ObjectId(id));
}

void restoreFixtureModels(RemovedFixtureModels& removed)
{
    using namespace fixture_type_operations_detail;
    for (const auto& type : removed) {
        // The object comes back first, then its registration and the use mark of its definition
        // file.
        restoreRemoved(type);
        UsageTracker::updateFixtureModel(*type);
        setDefinitionUse(type->definitionResource, true);
    }
    // Emptied so that a second call does not restore the same types again.
    removed.clear();
}

bool hasCapacityForFixtureModels(uint64_t count)
{
    return checkArrayCapacity(FixtureModel::ARRAY_ID, count);
}

bool hasFunctionIdCapacity(uint64_t count)
{
    using namespace fixture_type_operations_detail;
    // A negative count is taken as zero; cast directly, -1 would become a huge number and every
    // request would seem to fit.
    const uint64_t free = uint64_t(std::max(UsageTracker::freeFunctionNumberCount(), 0));
    if (free >= count)
        return true;
    showCapacityRefusal(FUNCTION_KIND_IN_MESSAGES, free, count);
    return false;
}

} // namespace PellixOperations
