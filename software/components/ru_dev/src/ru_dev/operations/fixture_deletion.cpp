#include "ru_dev/operations/fixture_deletion.h"

#include <utility>

#include "appengine/usage_tracker.h"
#include "appengine/usage_bits.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/removed_objects.h"

namespace PellixOperations {
namespace fixture_deletion_detail {

constexpr uint32_t DELETED_FIXTURE_KIND = 2;
// The key of one patch group of a DALI fixture, which groups may hold as a member.
constexpr uint8_t PATCH_GROUP_KEY_KIND = 20;

void removeElementKeys(FixtureDeletion& deletion, const Fixture& fixture, TimelineBuildMap& builds)
{
    const uint16_t fixtureId = uint16_t(fixture.objectId());
    for (const Archive::ObjectId elementId : fixture.elementIds) {
        const auto element = Archive::getCurrent<FixtureElement>(elementId);
        if (!element)
            continue;
        Archive::remove(FixtureElement::ARRAY_ID, element);
        deletion.removedElements.push_back(element);
        const FixOrGroupKey key = FixOrGroupKey::fixtureElement(fixtureId, uint16_t(elementId));
        removeKeyFromTimelines(key, deletion.timelineUndo, builds);
        removeKeyFromGroups(key, deletion.groupMemberships, builds);
    }
}

} // namespace fixture_deletion_detail

void deleteFixturesAndInstances(FixtureDeletion& deletion, const bitvector& fixtures, const bitvector& instances,
                                FixtureDeletionCallback callback, TimelineBuildMap& builds)
{
    if (fixtures.none() && instances.none()) {
        callback = nullptr;
        return;
    }
    deletion.cleaner.clean(fixtures, builds);
    deleteFixtureInstances(deletion, instances);
    UsageBits::forEachBit(fixtures, [&](uint32_t fixtureId) { deleteFixture(deletion, fixtureId, callback, builds); });
    callback = nullptr;
    removeEmptyDefaultGroups(deletion, builds);
}

void deleteFixtureInstances(FixtureDeletion& deletion, const bitvector& instances)
{
    UsageBits::forEachBit(instances, [&](uint32_t instanceId) {
        if (auto removed = removeFixtureInstanceObject(instanceId))
            deletion.removedInstances.push_back(std::move(removed));
    });
}

Archive::ConstObjectPtr<FixtureInstance> removeFixtureInstanceObject(uint32_t instanceId)
{
    const auto instance = Archive::getCurrent<FixtureInstance>(Archive::ObjectId(instanceId));
    if (!instance)
        return instance;
    Archive::remove(FixtureInstance::ARRAY_ID, instance);
    UsageTracker::removeFixtureInstance(*instance);
    return instance;
}

Archive::ConstObjectPtr<Fixture> removeFixtureObject(uint32_t fixtureId, FixtureDeletionCallback& callback)
{
    const auto fixture = Archive::getCurrent<Fixture>(Archive::ObjectId(fixtureId));
    if (!fixture)
        return fixture;
    Archive::remove(Fixture::ARRAY_ID, fixture);
    UsageTracker::unclaimFixtureNumber(*fixture);
    if (callback)
        callback(fixtureId);
    callback = nullptr;
    return fixture;
}

void deleteFixture(FixtureDeletion& deletion, uint32_t fixtureId, FixtureDeletionCallback callback,
                   TimelineBuildMap& builds)
{
    const auto fixture = removeFixtureObject(fixtureId, callback);
    if (!fixture)
        return;
    deletion.removedFixtures.push_back(fixture);

    if (fixture->daliColourType != Fixture::NOT_DALI) {
        for (const int32_t patchGroup : fixture->patchGroupIds()) {
            const auto key = FixOrGroupKey::make(FixOrGroupKey::Kind(fixture_deletion_detail::PATCH_GROUP_KEY_KIND), uint16_t(fixtureId),
                                                 uint16_t(uint16_t(patchGroup & 0xFF) << 8));
            removeKeyFromGroups(key, deletion.groupMemberships, builds);
        }
    }

    if (const auto type = Archive::get<FixtureModel>(fixture->fixtureType)) {
        deletion.fixtureModelKeys.insert(type->spec.key);
        if (fixture->fixtureType < deletion.fixtureModelIds.size())
            deletion.fixtureModelIds.set(fixture->fixtureType);
    }

    const FixOrGroupKey key = fixture->makeKey();
    removeKeyFromTimelines(key, deletion.timelineUndo, builds);
    removeKeyFromGroups(key, deletion.groupMemberships, builds);
    fixture_deletion_detail::removeElementKeys(deletion, *fixture, builds);

    if (auto properties = Archive::edit<CustomProperties>(CustomProperties::OBJECT_ID)) {
        CustomProperties::NamedValues values = properties->takeValuesForObject(fixture_deletion_detail::DELETED_FIXTURE_KIND, fixtureId);
        deletion.customProperties.try_emplace(fixtureId, std::move(values));
    }
}

void removeEmptyDefaultGroups(FixtureDeletion& deletion, TimelineBuildMap& builds)
{
    if (deletion.fixtureModelKeys.empty())
        return;
    std::set<int32_t> empty;
    for (const FixtureModelKey& key : deletion.fixtureModelKeys) {
        const int32_t groupId = UsageTracker::groupForFixtureModel(key.value());
        if (groupId < 0)
            continue;
        const auto group = Archive::getCurrent<Group>(Archive::ObjectId(groupId));
        if (group && group->keys.empty())
            empty.insert(groupId);
    }
    if (empty.empty())
        return;
    GroupRemovals removals;
    prepareGroupRemovals(empty, removals);
    removeGroups(removals, deletion.timelineUndo, builds);
    for (GroupRemoval& removal : removals)
        deletion.groupRemovals.push_back(std::move(removal));
}

void restoreFixtureObject(const Archive::ConstObjectPtr<Fixture>& fixture)
{
    restoreRemoved(fixture);
    UsageTracker::claimFixtureNumber(*fixture);
}

void FixtureDeletion::restore(TimelineBuildMap& builds)
{
    restoreFixtureModels(removedFixtureModels);
    restoreGroups(groupRemovals, nullptr, builds);
    for (const auto& fixture : removedFixtures)
        restoreFixtureObject(fixture);
    for (const auto& element : removedElements)
        restoreRemoved(element);
    for (const auto& instance : removedInstances) {
        restoreRemoved(instance);
        UsageTracker::updateFixtureInstance(*instance);
    }
    restoreTimelines(timelineUndo, builds);
    restoreGroupMembership(groupMemberships, builds);
    cleaner.restore(builds);
    if (customProperties.empty())
        return;
    if (auto properties = Archive::edit<CustomProperties>(CustomProperties::OBJECT_ID))
        for (const auto& [fixtureId, values] : customProperties)
            properties->setProperty(fixture_deletion_detail::DELETED_FIXTURE_KIND, fixtureId, values);
}

void FixtureDeletion::clear()
{
    cleaner.clear();
    removedFixtures.clear();
    removedElements.clear();
    removedInstances.clear();
    customProperties.clear();
    fixtureModelKeys.clear();
    removedFixtureModels.clear();
    groupMemberships.clear();
    groupRemovals.clear();
    timelineUndo.clear();
    fixtureModelIds.reset();
}

std::map<uint32_t, int32_t> clearFixtureOrder(const bitvector& fixtures)
{
    std::map<uint32_t, int32_t> positions;
    UsageBits::forEachBit(fixtures, [&](uint32_t fixtureId) {
        auto fixture = editExisting<Fixture>(fixtureId);
        positions[fixtureId] = fixture->effectOrder;
        fixture->effectOrder = Fixture::NO_EFFECT_ORDER;
    });
    return positions;
}

void restoreFixtureOrder(const std::map<uint32_t, int32_t>& positions)
{
    for (const auto& [fixtureId, position] : positions)
        editExisting<Fixture>(fixtureId)->effectOrder = position;
}

} // namespace PellixOperations
