// The usage index built when a project is activated, from a stored project of range(0)
// fixtures (each placed once, of 50 fixture types), 500 timelines of 8 elements each and
// 1,000 triggers with a condition and an action each. One iteration is the activation
// step's edit context with the rebuild; the context is dropped, so every iteration starts
// from a project without usage records, as an opened project does.

#include <benchmark/benchmark.h>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "programming/timeline.h"
#include "triggers/trigger.h"
#include "triggers/trigger_action.h"
#include "triggers/trigger_condition.h"

namespace usage_activation_benchmark {

constexpr int32_t MODELS = 50;
constexpr int32_t SPACES = 10;
constexpr int32_t GROUPS = 100;
constexpr int32_t TIMELINES = 500;
constexpr int32_t ELEMENTS_PER_TIMELINE = 8;
constexpr int32_t TRIGGERS = 1000;
// Must cover the largest argument given to the benchmark below, since benchArrays() sizes the
// arrays with it.
constexpr int32_t MAX_FIXTURES = 10000;

// The project's arrays, with room for the benchmark's fixtures and their instances.
Archive::ArrayDescriptorList benchArrays()
{
    // Only arrays 2 and 4 get another capacity; the rest keep the project's own limits, which the
    // other counts above have to fit.
    Archive::ArrayDescriptorList arrays = Archive::projectArrayDescriptors();
    for (Archive::ArrayDescriptor& array : arrays)
        if (array.arrayId == 2 || array.arrayId == 4)
            array.capacity = MAX_FIXTURES;
    return arrays;
}

// Stores a heap copy of the object, so callers can build it on the stack. The id handed out is
// dropped: storeProject() takes the i-th object of a type to have id i and writes its references
// on that basis.
template <class T>
void addObject(const T& object)
{
    auto copy = Archive::ObjectPtr<T>::fromNewObject(new T(object), 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::add(Archive::arrayOf<T>(), id, copy);
}

// Fills the current database in one edit context. The number of fixtures must be above zero, as it
// is used as a divisor.
void storeProject(int32_t fixtures)
{
    Archive::EditContext context;
    for (int32_t i = 0; i < MODELS; ++i) {
        FixtureModel model;
        model.elements.resize(1);
        addObject(model);
    }
    for (int32_t i = 0; i < SPACES; ++i) {
        Space space;
        space.userId.setNumber(i + 1);
        addObject(space);
    }
    // Fixture 123 gets user number 124, type 23 and one instance in space 3.
    for (int32_t i = 0; i < fixtures; ++i) {
        Fixture fixture;
        fixture.userId.setNumber(i + 1);
        fixture.fixtureType = Archive::ObjectId(i % MODELS);
        addObject(fixture);
        FixtureInstance instance;
        instance.fixtureId = Archive::ObjectId(i);
        instance.location.spaceId = Archive::ObjectId(i % SPACES);
        addObject(instance);
    }
    for (int32_t i = 0; i < GROUPS; ++i) {
        Group group;
        group.userId.setNumber(i + 1);
        // Groups take 20 fixtures in a row and start over at the end: with 1,000 fixtures, group 3
        // holds 60 to 79 and group 50 holds 0 to 19 again.
        for (int32_t member = 0; member < 20; ++member)
            group.keys.push_back(FixOrGroupKey::fixture(uint16_t((i * 20 + member) % fixtures)));
        addObject(group);
    }
    for (int32_t i = 0; i < TIMELINES; ++i) {
        Timeline timeline;
        timeline.id.setNumber(i + 1);
        timeline.playbackGroupId = uint32_t(i % 8);
        timeline.setLength(100000);
        TimelineChangeKeys keys;
        // Every element links one fixture and one row of kind 5. With 1,000 fixtures, element 3 of
        // timeline 130 links fixture 1043 % 1000 = 43 and runs from 3000 to 3500. The elements of
        // a timeline never overlap, and the last ends at 7500, within the length set above.
        for (int32_t e = 0; e < ELEMENTS_PER_TIMELINE; ++e) {
            TimelineEl element;
            element.value.setKind(100);
            element.linkedRows = {FixOrGroupKey::fixture(uint16_t((i * ELEMENTS_PER_TIMELINE + e) % fixtures)),
                                  FixOrGroupKey::make(FixOrGroupKey::Kind(5), uint16_t(e % GROUPS))};
            timeline.addElement(element, e * 1000, e * 1000 + 500, 0, 0, -1, -1, keys);
        }
        addObject(timeline);
    }
    // The trigger, its condition and its action name three different timelines: for i = 499 these
    // are 499, 0 and 1.
    for (int32_t i = 0; i < TRIGGERS; ++i) {
        Trigger trigger;
        trigger.id.setNumber(i + 1);
        trigger.setKind(TRIGGER_TIMELINE_END);
        trigger.match.parameters[0] = i % TIMELINES;
        trigger.match.parameters[1] = -1;
        addObject(trigger);
        TriggerCondition condition;
        condition.setKind(CONDITION_TIMELINE_RUNNING);
        condition.data.parameters[0] = (i + 1) % TIMELINES;
        condition.data.parameters[1] = -1;
        addObject(condition);
        TriggerAction action;
        action.setKind(ACTION_START_TIMELINE);
        action.data.parameters[TriggerActionData::TARGET_ID] = (i + 2) % TIMELINES;
        // Every third action names variable 0 as its target, the others none, so only a part of
        // them adds a variable to the index.
        action.data.parameters[TriggerActionData::TARGET_VAR] = i % 3 == 0 ? 0 : NO_TRIGGER_VARIABLE;
        action.data.parameters[TriggerActionData::START_RELEASE_GROUP] = i % 8;
        addObject(action);
    }
    context.commit();
}

// The archive calls work on the current database, so a new one is made current before anything is
// stored.
void BM_UsageActivationRebuild(benchmark::State& state)
{
    const int32_t fixtures = int32_t(state.range(0));
    const Archive::DatabaseId previous = Archive::currentDatabase();
    const Archive::DatabaseId database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), benchArrays());
    Archive::setCurrentDatabase(database);
    storeProject(fixtures);
    for (auto _ : state) {
        // Opening and dropping the context lie inside the loop and are part of the measured time.
        Archive::EditContext context;
        UsageTracker::activateProject();
        // Dropping the context leaves the project without records for the next round.
    }
    state.counters["fixtures"] = fixtures;
    // The previous database is made current again first, so that the current one is never a
    // destroyed database.
    Archive::setCurrentDatabase(previous);
    Archive::destroyDatabase(database);
}
BENCHMARK(BM_UsageActivationRebuild)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

} // namespace usage_activation_benchmark
