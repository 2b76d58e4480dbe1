#pragma once

#include <cstdint>

#include "output/fixture_model_key.h"
#include "stream/bitvector.h"

// Conversions between the id sets of selections (one bit per object id of an array):
// fixture instances, fixtures, fixture elements, stations and spaces, and the effect order
// by which the look editor spreads effects over fixtures. Stateless; every function reads
// the current project database, and finds the instances of a fixture or of a space
// through the usage tracker's index rather than by walking the placements.
namespace SelectionSets {

// Space sets have one bit per space id 0 to 29.
constexpr size_t SPACE_BITS = 30;
// Per-fixture instance sets built here have one bit per fixture-instance id.
constexpr size_t INSTANCE_BITS = 4000;
constexpr int32_t MAX_EFFECT_ORDER = 2000;

// Whether several objects share one value.
struct CommonValue
{
    enum State : uint8_t
    {
        NoneSeen = 0,
        Mixed = 1,
        Uniform = 2,
    };

    // Folds in one more object's value.
    void gather(int32_t v);

    int32_t value = 0;
    uint8_t state = NoneSeen;
};

void fixturesOfInstances(const bitvector& instances, bitvector& fixtures);
// The fixtures all of whose instances are in the set.
void fixturesFullyCoveredByInstances(const bitvector& instances, bitvector& fixtures);
void elementsOfFixtures(const bitvector& fixtures, bitvector& elements);
// Reads through the calling thread's edit context.
bitvector spacesOfInstances(const bitvector& instances);
bitvector spacesOfStations(const bitvector& stations);

CommonValue commonSpaceOfInstances(const bitvector& instances);
CommonValue commonSpaceOfScenes(const bitvector& scenes);
CommonValue commonSpaceOfStations(const bitvector& stations);
CommonValue commonLocationOfSpaces(const bitvector& spaces);

// -1 when the fixture does not exist or has no effect order.
int32_t fixtureEffectOrder(int32_t fixtureId);
// The effect order of the element's fixture; -1 when the element does not exist.
int32_t effectOrderOfElement(int32_t elementId);
// 1 to 2000: the effect order for a fixture newly placed in the space.
int32_t nextEffectOrderInSpace(int32_t spaceId);

// The key of the fixture's type, copied; a null key when the fixture or its type is
// missing. A copy, so the caller never holds on to a stored object that a later commit
// may replace.
FixtureModelKey fixtureModelKeyOfFixture(int32_t fixtureId);

} // namespace SelectionSets
