#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "archive/object_ptr.h"
#include "stream/bitvector.h"

class FixtureLibrary;
class FixtureModel;

// The project's own copies of the fixture types its fixtures use (array 34), with the
// Function objects (array 1) their parameters map to and, for custom types, their
// definition file as a project resource. Inside the calling command's edit context.
namespace PellixOperations {

// The types an operation took out, first to last, kept to be put back.
using RemovedFixtureModels = std::vector<Archive::ConstObjectPtr<FixtureModel>>;

// Adds a copy of the library's definition to the project, mapped to the project's
// functions; returns its id.
int32_t createFixtureModel(const FixtureLibrary& library, const FixtureModel& definition);
// Maps every library function the type uses that the project has no function for yet: to
// a Function of the same name, or to a new one. False when the function ids ran out.
bool mapFixtureModelFunctions(const FixtureLibrary& library, const FixtureModel& type);
// The id of the project's function of that name (exact, case-sensitive), the first by
// id, as the calling thread sees it; -1 when there is none.
int32_t functionNamed(const QString& name, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
// Library function indices: those the type uses, and those of them not mapped yet. The
// set has 64 bits, or the smallest power of two above its highest index.
bitvector functionIndicesOfModel(const FixtureModel& type);
bitvector unmappedFunctionIndices(const FixtureModel& type);

void removeFixtureModel(RemovedFixtureModels& removed, Archive::ObjectId fixtureModelId);
// Ascending.
void removeFixtureModels(const bitvector& fixtureModelIds, RemovedFixtureModels& removed);
// First to last; empties the list.
void restoreFixtureModels(RemovedFixtureModels& removed);

// Whether n more types fit, or n more function ids are free; otherwise the user is told in
// a message box and the answer is false.
bool hasCapacityForFixtureModels(uint64_t count);
bool hasFunctionIdCapacity(uint64_t count);

} // namespace PellixOperations
