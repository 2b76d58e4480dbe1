/*
 * Walks the set bits of an id set, looks up each object and either sets bits in another set or
 * folds one property into a `CommonValue`. Ids without an object are skipped, so a stale bit does
 * no harm to the result. The functions that fill a caller's set clear it before reading the input,
 * so input and output must be different objects. Effect orders and type keys are found by
 * following ids from element to fixture to type, with -1 or a null key when a link is missing.
 */
#include "editor/selection_sets.h"

#include <algorithm>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "scenes/scene.h"
#include "stations/station.h"

namespace SelectionSets {

namespace {

template <class F>
void forEachBit(const bitvector& bits, F&& f)
{
    // Visits ids in ascending order. `f` must not change the set being walked, as the next
    // position is searched for in it.
    for (size_t i = bits.find_first(); i != bitvector::npos; i = bits.find_next(i))
        f(i);
}

void setBit(bitvector& bits, size_t i)
{
    // Grows the set to fit, so the caller's output may start empty; its size afterwards need not
    // match the number of ids in the array.
    if (i >= bits.size())
        bits.resize(i + 1);
    bits.set(i);
}

void setSpaceBit(bitvector& spaces, Archive::ObjectId spaceId)
{
    // Space ids beyond the 30 a project has are not recorded.
    if (spaceId < SPACE_BITS)
        spaces.set(spaceId);
}

} // namespace

void CommonValue::gather(int32_t v)
{
    // The first value is kept even after the state turns to mixed, and mixed is final: 5, 5, 7
    // ends as `Mixed` with `value` still 5. Read `value` only when the state is `Uniform`.
    if (state == NoneSeen) {
        value = v;
        state = Uniform;
    } else if (state == Uniform && v != value) {
        state = Mixed;
    }
}

void fixturesOfInstances(const bitvector& instances, bitvector& fixtures)
{
    fixtures.reset();
    forEachBit(instances, [&](size_t id) {
        const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id));
        if (instance && instance->fixtureId != Archive::INVALID_OBJECT)
            setBit(fixtures, instance->fixtureId);
    });
}

void fixturesFullyCoveredByInstances(const bitvector& instances, bitvector& fixtures)
{
    fixturesOfInstances(instances, fixtures);
    // Walks a copy, because the callback clears bits in `fixtures` itself.
    forEachBit(bitvector(fixtures), [&](size_t fixtureId) {
        bitvector all(INSTANCE_BITS);
        UsageTracker::addInstancesOfFixture(int32_t(fixtureId), all);
        // An instance of the fixture that the input lacks keeps the fixture alive.
        for (size_t i = all.find_first(); i != bitvector::npos; i = all.find_next(i)) {
            // An id past the end of the input set counts as not selected; testing the size first
            // also keeps `test` within range. With instances 3 and 9 of one fixture and only 3 in
            // the set, the fixture is dropped.
            if (i >= instances.size() || !instances.test(i)) {
                fixtures.reset(fixtureId);
                break;
            }
        }
    });
}

void elementsOfFixtures(const bitvector& fixtures, bitvector& elements)
{
    elements.reset();
    forEachBit(fixtures, [&](size_t id) {
        const auto fixture = Archive::get<Fixture>(Archive::ObjectId(id));
        if (!fixture)
            return;
        for (const Archive::ObjectId elementId : fixture->elementIds) {
            // Unused slots in the fixture's element list hold the invalid id; setting a bit for
            // one would resize the set to that id.
            if (elementId != Archive::INVALID_OBJECT)
                setBit(elements, elementId);
        }
    });
}

bitvector spacesOfInstances(const bitvector& instances)
{
    bitvector spaces(SPACE_BITS);
    forEachBit(instances, [&](size_t id) {
        const auto instance = Archive::getCurrent<FixtureInstance>(Archive::ObjectId(id));
        if (instance)
            setSpaceBit(spaces, instance->location.spaceId);
    });
    return spaces;
}

bitvector spacesOfStations(const bitvector& stations)
{
    bitvector spaces(SPACE_BITS);
    forEachBit(stations, [&](size_t id) {
        const auto station = Archive::get<Station>(Archive::ObjectId(id));
        if (station)
            setSpaceBit(spaces, station->location.spaceId);
    });
    return spaces;
}

CommonValue commonSpaceOfInstances(const bitvector& instances)
{
    CommonValue common;
    forEachBit(instances, [&](size_t id) {
        // Reads the stored instance, whereas `spacesOfInstances` reads the edit context's, so a
        // move not yet committed shows there but not here. Space ids of 30 and above also take
        // part here, as no bit has to hold them.
        if (const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id)))
            common.gather(int32_t(instance->location.spaceId));
    });
    return common;
}

CommonValue commonSpaceOfScenes(const bitvector& scenes)
{
    CommonValue common;
    forEachBit(scenes, [&](size_t id) {
        if (const auto scene = Archive::get<Scene>(Archive::ObjectId(id)))
            common.gather(int32_t(scene->location.spaceId));
    });
    return common;
}

CommonValue commonSpaceOfStations(const bitvector& stations)
{
    CommonValue common;
    forEachBit(stations, [&](size_t id) {
        if (const auto station = Archive::get<Station>(Archive::ObjectId(id)))
            common.gather(int32_t(station->location.spaceId));
    });
    return common;
}

CommonValue commonLocationOfSpaces(const bitvector& spaces)
{
    CommonValue common;
    forEachBit(spaces, [&](size_t id) {
        // Here the common value is the space each space is itself located in, not its own id.
        if (const auto space = Archive::get<Space>(Archive::ObjectId(id)))
            common.gather(int32_t(space->location.spaceId));
    });
    return common;
}

int32_t fixtureEffectOrder(int32_t fixtureId)
{
    // Negative ids stand for no fixture and must be caught before the cast to the unsigned object
    // id.
    if (fixtureId < 0)
        return -1;
    const auto fixture = Archive::get<Fixture>(Archive::ObjectId(fixtureId));
    return fixture ? fixture->effectOrder : -1;
}

int32_t effectOrderOfElement(int32_t elementId)
{
    if (elementId < 0)
        return -1;
    const auto element = Archive::get<FixtureElement>(Archive::ObjectId(elementId));
    return element ? fixtureEffectOrder(int32_t(element->fixtureId())) : -1;
}

int32_t nextEffectOrderInSpace(int32_t spaceId)
{
    // Starts at -1, the result for a missing fixture, so such instances never raise the maximum.
    int32_t largest = -1;
    const bitvector instances = UsageTracker::fixtureInstancesInSpace(spaceId);
    forEachBit(instances, [&](size_t id) {
        const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id));
        if (!instance)
            return;
        largest = std::max(largest, fixtureEffectOrder(int32_t(instance->fixtureId)));
    });
    // An empty space, or one where no fixture has an order above 0, starts at 1.
    if (largest <= 0)
        return 1;
    // Orders 3 and 7 give 8; gaps are not filled. Once 2000 is taken the result stays 2000, so
    // orders are not guaranteed to be unique.
    return std::min(largest + 1, MAX_EFFECT_ORDER);
}

FixtureModelKey fixtureModelKeyOfFixture(int32_t fixtureId)
{
    if (fixtureId < 0)
        return FixtureModelKey();
    const auto fixture = Archive::get<Fixture>(Archive::ObjectId(fixtureId));
    if (!fixture)
        return FixtureModelKey();
    const auto model = Archive::get<FixtureModel>(fixture->fixtureType);
    return model ? model->spec.key : FixtureModelKey();
}

} // namespace SelectionSets
