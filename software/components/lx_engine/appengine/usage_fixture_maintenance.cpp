/*
 * Keeps the usage records in step as fixtures, fixture instances, fixture models, model groups and
 * sampler sources come and go. The paired functions for fixtures and instances must receive the
 * same object state, because both sides derive their keys from the object passed in. An instance
 * change goes through two records: first the indexes by fixture and by layout, then the space
 * members and the fixture's space entry. That order matters on removal, since the choice of a new
 * space for the fixture reads the index by fixture.
 */
#include <optional>

#include "appengine/usage_space_members.h"
#include "appengine/usage_common.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"

namespace UsageTracker {
namespace usage_fixture_maintenance {

constexpr int32_t FIXTURE_KIND = 2;
constexpr int32_t FIXTURE_MODEL_KIND = 34;
constexpr int32_t DALI_FEATURE = 5;
constexpr int32_t PARAMETER_FEATURE = 38;
// Starting size of a new layout's bit set, not a limit on ids: updateFixtureInstance sets its bits
// through setGrowing.
constexpr size_t LAYOUT_BITS = 4000;
constexpr int32_t MODEL_CLASS_9 = 9;

using usage_common::idOf;

int32_t spaceOf(const FixtureInstance& instance)
{
    return int32_t(instance.location.spaceId);
}

bool isDali(const Fixture& fixture)
{
    return fixture.daliColourType != Fixture::NOT_DALI;
}

// The space whose instance set holds the instance (-1 for instances placed in no space);
// nothing when no set holds it.
std::optional<int32_t> spaceHoldingInstance(const SpaceUsage& spaces, uint32_t instanceId)
{
    for (const auto& [spaceId, kinds] : *spaces.membersByKind) {
        const auto it = kinds.find(UsageSpaceMembers::INSTANCE_KIND);
        if (it != kinds.end() && UsageBits::testInside(it->second, instanceId))
            return int32_t(spaceId);
    }
    // An empty result is kept apart from -1, because -1 is a real key here and means that the
    // instance is filed as lying in no space.
    return std::nullopt;
}

// After an instance left the space of its fixture's entry: when no other instance of the
// fixture lies there any more, the entry moves to the space of the lowest instance left.
void followRemainingInstances(SpaceUsage& spaces, int32_t fixtureId, int32_t removedInstance)
{
    const auto entry = spaces.fixtureSpaces->find(fixtureId);
    if (!entry)
        return;
    const auto instances = currentRecord<FixtureInstanceUsage>();
    if (!instances)
        return;
    const auto byFixture = instances->instancesByFixture->find(uint32_t(fixtureId));
    if (byFixture == instances->instancesByFixture->end())
        return;
    const bitvector* inEntrySpace = UsageSpaceMembers::members(spaces, entry->spaceId, UsageSpaceMembers::INSTANCE_KIND);
    // The removed instance is skipped by id, since removeFixtureInstanceFromSpace can also be
    // called on its own, while the index by fixture still lists the instance.
    for (const uint32_t instance : byFixture->second)
        if (int32_t(instance) != removedInstance && inEntrySpace && UsageBits::testInside(*inEntrySpace, instance))
            return;
    // Example: fixture 12 has instances 3, 5 and 8, its entry names space 4, and 3 leaves space 4
    // while 5 and 8 lie in space 9. The loop above finds nobody left in 4; this one skips 3, finds
    // 5 in space 9 and moves the entry there. An instance found in no set is passed over for the
    // next one.
    for (const uint32_t instance : byFixture->second) {
        if (int32_t(instance) == removedInstance)
            continue;
        const std::optional<int32_t> space = spaceHoldingInstance(spaces, instance);
        if (space) {
            spaces.fixtureSpaces.write().setSpace(fixtureId, *space);
            return;
        }
    }
}

} // namespace usage_fixture_maintenance

void claimFixtureNumber(const Fixture& fixture)
{
    using namespace usage_fixture_maintenance;
    const int32_t fixtureId = idOf(fixture);
    // Fixtures have a single pool, so the last argument does not choose a pool; claimNumber
    // records it as the owner of the number.
    claimNumber(FIXTURE_KIND, uint32_t(fixture.userId.number()), true, fixtureId);
    if (!fixture.rdmUids.empty()) {
        auto record = editRecord<FixtureUsage>();
        auto& uids = record->uidMap.write();
        for (const uint64_t uid : fixture.rdmUids)
            uids[uid] = fixtureId;
    }
    if (fixture.fixtureType != Archive::INVALID_OBJECT)
        addUsage(FIXTURE_MODEL_KIND, int32_t(fixture.fixtureType), FIXTURE_KIND, fixtureId);
    if (isDali(fixture))
        addGuiFeatureUse(DALI_FEATURE);
}

// Undoes claimFixtureNumber from the fixture's own number, uids, type and colour type. Pass the
// state that was claimed: with an already changed fixture the old number and uids would stay
// taken.
void unclaimFixtureNumber(const Fixture& fixture)
{
    using namespace usage_fixture_maintenance;
    const int32_t fixtureId = idOf(fixture);
    releaseNumber(FIXTURE_KIND, uint32_t(fixture.userId.number()), fixtureId);
    if (!fixture.rdmUids.empty()) {
        auto record = editRecord<FixtureUsage>();
        auto& uids = record->uidMap.write();
        for (const uint64_t uid : fixture.rdmUids)
            uids.erase(uid);
    }
    if (fixture.fixtureType != Archive::INVALID_OBJECT)
        removeUsage(FIXTURE_MODEL_KIND, int32_t(fixture.fixtureType), FIXTURE_KIND, fixtureId);
    if (isDali(fixture))
        releaseGuiFeatureUse(DALI_FEATURE);
}

void updateFixture(uint64_t uid, int32_t fixtureId)
{
    editRecord<FixtureUsage>()->uidMap.write()[uid] = fixtureId;
}

void removeFixtureRdmUid(uint64_t uid)
{
    auto record = editRecord<FixtureUsage>();
    if (record->uidMap->contains(uid))
        record->uidMap.write().erase(uid);
}

void updateFixtureInstance(const FixtureInstance& instance)
{
    using namespace usage_fixture_maintenance;
    const int32_t instanceId = idOf(instance);
    // An instance without an id must not reach the sets: as an unsigned bit index -1 would be
    // 4294967295.
    if (instanceId == -1)
        return;
    {
        auto record = editRecord<FixtureInstanceUsage>();
        record->instancesByFixture.write()[instance.fixtureId].insert(uint32_t(instanceId));
        const int32_t layout = layoutOfRootSpace(spaceOf(instance));
        auto& byLayout = record->instancesByLayout.write();
        auto it = byLayout.find(layout);
        if (it == byLayout.end())
            it = byLayout.emplace(layout, bitvector(LAYOUT_BITS)).first;
        UsageBits::setGrowing(it->second, size_t(uint32_t(instanceId)));
    }
    addFixtureInstanceToSpace(instance);
}

void removeFixtureInstance(const FixtureInstance& instance)
{
    using namespace usage_fixture_maintenance;
    const uint32_t instanceId = uint32_t(idOf(instance));
    {
        auto record = editRecord<FixtureInstanceUsage>();
        const auto& byFixture = *record->instancesByFixture;
        const auto it = byFixture.find(instance.fixtureId);
        // Lookups use the read-only view, and write() is called once the instance is known to be
        // listed, so removing an unknown instance leaves both indexes as they are.
        if (it != byFixture.end() && it->second.contains(instanceId)) {
            auto& writable = record->instancesByFixture.write();
            auto& set = writable[instance.fixtureId];
            set.erase(instanceId);
            if (set.empty())
                writable.erase(instance.fixtureId);
        }
        const int32_t layout = layoutOfRootSpace(spaceOf(instance));
        const auto inLayout = record->instancesByLayout->find(layout);
        if (inLayout != record->instancesByLayout->end() && UsageBits::testInside(inLayout->second, instanceId)) {
            auto& byLayout = record->instancesByLayout.write();
            bitvector& bits = byLayout.at(layout);
            bits.reset(instanceId);
            if (bits.none())
                byLayout.erase(layout);
        }
    }
    // Runs last: followRemainingInstances reads the index by fixture, which no longer lists this
    // instance. After the last instance it finds no set there and moves nothing.
    removeFixtureInstanceFromSpace(instance);
}

void addFixtureInstanceToSpace(const FixtureInstance& instance)
{
    using namespace usage_fixture_maintenance;
    auto record = editRecord<SpaceUsage>();
    UsageSpaceMembers::addMember(*record, spaceOf(instance), UsageSpaceMembers::INSTANCE_KIND, idOf(instance));
    record->fixtureSpaces.write().addInstance(int32_t(instance.fixtureId), spaceOf(instance));
}

void removeFixtureInstanceFromSpace(const FixtureInstance& instance)
{
    using namespace usage_fixture_maintenance;
    auto record = editRecord<SpaceUsage>();
    const int32_t spaceId = spaceOf(instance);
    UsageSpaceMembers::removeMember(*record, spaceId, UsageSpaceMembers::INSTANCE_KIND, idOf(instance));
    const int32_t fixtureId = int32_t(instance.fixtureId);
    const auto entry = record->fixtureSpaces->find(fixtureId);
    if (!entry)
        return;
    record->fixtureSpaces.write().removeInstance(fixtureId);
    // An instance leaving some other space does not move the entry. With the entry on space 4,
    // removing an instance from space 9 ends here.
    if (entry->spaceId == spaceId)
        followRemainingInstances(*record, fixtureId, idOf(instance));
}

bool fixtureHasInstances(int32_t fixtureId)
{
    const auto record = currentRecord<FixtureInstanceUsage>();
    if (!record)
        return false;
    const auto it = record->instancesByFixture->find(uint32_t(fixtureId));
    return it != record->instancesByFixture->end() && !it->second.empty();
}

void updateFixtureModel(const FixtureModel& fixtureModel)
{
    using namespace usage_fixture_maintenance;
    // The named parameters of a type are its hue tables (function id and name); the
    // elements that mix colour through them flag the parameters they use.
    FixtureModelRecord model;
    model.modelKey = fixtureModel.spec.key.value();
    model.uuid = fixtureModel.spec.uuid;
    model.objectId = idOf(fixtureModel);
    for (const FixtureModelElement& element : fixtureModel.elements) {
        if (!(element.flags & FixtureModelElement::HueTableMixing))
            continue;
        for (const auto& [functionId, parameter] : element.parameters)
            if (fixtureModel.hasHueTable(functionId))
                model.flaggedParameters[fixtureModel.hueTableName(functionId)] = int32_t(functionId);
    }
    // Set by the presence of hue tables, not by the flagged ones: a type whose elements do not mix
    // through its tables still counts for the feature.
    model.hasParameters = !fixtureModel.hueTables.empty();
    bool entered = false;
    {
        auto record = editRecord<FixtureModelUsage>();
        // A type whose object id is indexed already is left as it is, and entered stays false. The
        // feature is thus added once per indexed type, however often the type is updated.
        if (!record->modelIndex->findObject(model.objectId))
            entered = record->modelIndex.write().insert(model);
    }
    if (entered && model.hasParameters)
        addGuiFeatureUse(PARAMETER_FEATURE);
}

void removeFixtureModel(const FixtureModel& fixtureModel)
{
    using namespace usage_fixture_maintenance;
    bool countedFeature = false;
    {
        auto record = editRecord<FixtureModelUsage>();
        const FixtureModelRecord* model = record->modelIndex->findKey(fixtureModel.spec.key.value());
        if (!model)
            return;
        // Both values are copied out before the erase, because model points into the index being
        // changed. The stored flag, not the type passed in, decides the release, so it matches
        // what updateFixtureModel added.
        countedFeature = model->hasParameters;
        const int32_t objectId = model->objectId;
        record->modelIndex.write().eraseObject(objectId);
    }
    if (countedFeature)
        releaseGuiFeatureUse(PARAMETER_FEATURE);
}

void updateModelGroup(uint32_t fixtureModelKey, int32_t groupId)
{
    using namespace usage_fixture_maintenance;
    // Stays 0 when the key is not indexed or the type cannot be loaded. The path is key to model
    // record, record to object id, object id to the type that holds the class.
    int32_t modelClass = 0;
    if (const auto models = currentRecord<FixtureModelUsage>())
        if (const FixtureModelRecord* model = models->modelIndex->findKey(fixtureModelKey))
            if (const auto type = Archive::getCurrent<FixtureModel>(Archive::ObjectId(model->objectId)))
                modelClass = type->spec.modelClass;
    auto record = editRecord<GroupUsage>();
    if (!record->modelGroups->contains(fixtureModelKey))
        record->modelGroups.write().emplace(fixtureModelKey, ModelGroup{groupId, modelClass});
    if (modelClass == MODEL_CLASS_9)
        ++record->class9ModelGroupCount;
    else
        ++record->modelGroupCount;
}

void removeModelGroup(uint32_t fixtureModelKey)
{
    using namespace usage_fixture_maintenance;
    auto record = editRecord<GroupUsage>();
    const auto it = record->modelGroups->find(fixtureModelKey);
    if (it == record->modelGroups->end())
        return;
    // The class stored with the group picks the counter, so the fixture model need not exist any
    // more. It is read before the entry is erased.
    if (it->second.modelClass == MODEL_CLASS_9)
        --record->class9ModelGroupCount;
    else
        --record->modelGroupCount;
    record->modelGroups.write().erase(fixtureModelKey);
}

void setSamplerSource(int32_t samplerId, SamplerSource source)
{
    if (samplerId == -1)
        return;
    editRecord<FixtureSamplerUsage>()->samplerSources.write()[samplerId] = source;
}

} // namespace UsageTracker
