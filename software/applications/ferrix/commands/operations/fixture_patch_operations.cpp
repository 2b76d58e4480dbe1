/*
 * Supplies the patch and fixture steps that undoable commands are built from. The functions keep
 * no state: they read the archive, the usage tracker and the patch cache, and hand results back
 * through their return values or the caller's objects. Patch records are built per element and can
 * be rebuilt for another fixture; other functions find the fixtures that a change leaves without
 * patch or instances. Undoing and redoing a creation work as a pair on the same creation and
 * cleaner objects. The capacity check at the end counts the patch as it would be after a change.
 */
#include "commands/operations/fixture_patch_operations.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <QCoreApplication>

#include "appengine/patch_usage.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "editor/selection_sets.h"
#include "groups/group.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "patch/patch_cache.h"
#include "ru_dev/operations/space_operations.h"
#include "patch/patch_usage_calculator.h"
#include "ru_dev/commands/command_refusal.h"
#include "ru_dev/operations/default_groups.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/timeline_operations.h"

namespace ZelvoOperations {
namespace fixture_patch_detail {

// The eight small values and the two colour temperatures of a new DALI fixture.
constexpr std::array<uint32_t, 8> DALI_DEFAULT_BYTES = {0, 254, 1, 255, 0, 1, 0, 0};
constexpr std::array<uint32_t, 2> DALI_DEFAULT_WORDS = {2500, 7000};

bitvector fixtureSet()
{
    return bitvector(FIXTURE_SET_BITS);
}

} // namespace fixture_patch_detail

// Adds a record for each element that has channels in the patch group, placed at the fixture's
// address plus the element's offset. With first address 10, an element at offset 4 with 3 channels
// starts at 14. If the fixture or its type cannot be found, records stays as it was.
void addFixturePatch(PatchIndex& records, int32_t fixtureId, int32_t patchGroup, int32_t universeId,
                     uint16_t firstAddress)
{
    if (fixtureId < 0)
        return;
    const auto fixture = Archive::getCurrent<Fixture>(Archive::ObjectId(fixtureId));
    const auto type = fixture ? Archive::getCurrent<FixtureModel>(fixture->fixtureType)
                              : Archive::ConstObjectPtr<FixtureModel>();
    if (!type)
        return;
    for (const Archive::ObjectId elementId : fixture->elementIds) {
        const auto element = Archive::getCurrent<FixtureElement>(elementId);
        if (!element)
            continue;
        // Only the low 16 bits are the position in the type's element list; an index past the end
        // of that list is skipped.
        const uint32_t index = element->elementIndex() & 0xFFFFu;
        if (index >= type->elements.size())
            continue;
        const FixtureModelElement& definition = type->elements[index];
        const int count = definition.channelCount(patchGroup, true);
        const int offset = fixture->elementChannelOffset(elementId, patchGroup, type.get());
        // An element without channels in this patch group, or without an offset in it, gets no
        // record.
        if (count <= 0 || offset < 0)
            continue;
        records.insert({fixtureId, int32_t(elementId), -1, universeId, patchGroup, uint16_t(firstAddress + offset),
                        uint16_t(count), uint16_t(definition.channelCount(patchGroup, false)), uint16_t(offset)});
    }
}

// Only records at offset 0 are used, because their first channel is the address of the whole
// fixture. A fixture at 20 with elements at offsets 0 and 5 has records at 20 and 25; the first
// one rebuilds all elements, while the second would place them again from 25.
PatchIndex repatchRecords(const PatchIndex& source, int32_t fixtureId)
{
    PatchIndex result;
    for (const PatchPoint& record : source)
        if (record.elementOffset == 0)
            addFixturePatch(result, fixtureId, record.patchPoint, record.universeId, record.firstChannel);
    return result;
}

// Finds the fixtures that would be left unplaced and with an unpatched element once the given
// records are gone. The cache must still contain those records, as the counts are compared with
// it.
bitvector orphanedFixtures(const PatchIndex& records, const PatchCache& cache)
{
    std::map<int32_t, size_t> perElement;
    for (const PatchPoint& record : records)
        if (record.elementId >= 0)
            ++perElement[record.elementId];
    bitvector result = fixture_patch_detail::fixtureSet();
    const PatchIndex& patch = cache.index();
    // An element is left without patch when the records cover all it has in the cache: 2 of 3
    // leaves it patched, 3 of 3 does not. One such element is enough to enter its fixture.
    for (const auto& [elementId, count] : perElement) {
        const auto range = patch.patchPointsOfElement(elementId);
        if (count < size_t(std::distance(range.first, range.second)))
            continue;
        const auto element = Archive::get<FixtureElement>(Archive::ObjectId(elementId));
        if (element && element->fixtureId() < result.size())
            result.set(element->fixtureId());
    }
    // A fixture that still has instances is in use without its patch, so it is taken out of the
    // result.
    for (size_t id = result.find_first(); id != bitvector::npos; id = result.find_next(id))
        if (UsageTracker::fixtureHasInstances(int32_t(id)))
            result.reset(id);
    return result;
}

// Both output sets are overwritten. On return they have no fixture in common: patched holds those
// with a patch, fixtures the rest.
void splitPatchedFixtures(const bitvector& instances, const PatchCache& cache, bitvector& patched,
                          bitvector& fixtures)
{
    fixtures = fixture_patch_detail::fixtureSet();
    patched = fixture_patch_detail::fixtureSet();
    SelectionSets::fixturesFullyCoveredByInstances(instances, fixtures);
    // Gives the set the same length as patched again, whatever the call above left, before one is
    // subtracted from the other.
    fixtures.resize(FIXTURE_SET_BITS);
    for (size_t id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id))
        if (cache.isPatched(int32_t(id)))
            patched.set(id);
    fixtures -= patched;
}

// The key and the type id are filled in even when the result is false; the id is then
// INVALID_OBJECT if the key is unknown. Only the part that fits the type's class, DALI or output,
// gets defaults.
bool describeFixtureType(FixtureModelKey key, PellixOperations::FixtureDescription& description)
{
    description.fixtureModelKey = key;
    const int32_t typeId = UsageTracker::fixtureModelIdOfKey(key.value());
    description.fixtureModelId = typeId < 0 ? Archive::INVALID_OBJECT : Archive::ObjectId(typeId);
    const auto type = typeId < 0 ? Archive::ConstObjectPtr<FixtureModel>()
                                 : Archive::get<FixtureModel>(Archive::ObjectId(typeId));
    if (!type)
        return false;
    if (type->spec.modelClass == ModelClassDali) {
        description.dali.bytes = fixture_patch_detail::DALI_DEFAULT_BYTES;
        description.dali.words = fixture_patch_detail::DALI_DEFAULT_WORDS;
    } else {
        description.output.dimmerCurve = type->spec.dimmerCurve;
        description.output.setting = Fixture::FULL_INTENSITY;
        description.output.invertPan = false;
        description.output.invertTilt = false;
        description.output.swapPanTilt = false;
    }
    return true;
}

// Takes the new fixtures out of their group, cleans up their uses and then undoes the creation
// itself. What redo needs is stored in creation and cleaner, so the caller must keep both.
void undoFixtureCreation(PellixOperations::FixtureCreation& creation, PellixOperations::FixtureCleaner& cleaner,
                         PellixOperations::TimelineBuildMap& builds)
{
    const int32_t groupId = creation.group.groupId;
    bitvector fixtures = fixture_patch_detail::fixtureSet();
    if (auto group = groupId < 0 ? Archive::ObjectPtr<Group>() : Archive::edit<Group>(Archive::ObjectId(groupId))) {
        // Each removal shifts the keys behind it: neighbours at 2 and 3 are both recorded at 2.
        // Redo inserts the second at 2, then the first at 2, which pushes the second back to 3.
        for (PellixOperations::CreatedFixture& created : creation.fixtures)
            created.groupPosition = group->removeKey(created.groupKey);
        const bool empty = group->keys.empty();
        // Lets go of the edited group before the calls below work on it by id.
        group = Archive::ObjectPtr<Group>();
        PellixOperations::rebuildGroupUsersWithAncestors(groupId, builds);
        // A group emptied by this undo goes as well, and is kept in creation.group for the redo to
        // restore.
        if (empty)
            creation.group = PellixOperations::removeGroup(groupId, Group::ALL_FIXTURES);
    }
    for (const PellixOperations::CreatedFixture& created : creation.fixtures)
        if (created.fixtureId < fixtures.size())
            fixtures.set(created.fixtureId);
    // The uses are cleaned while the fixtures still exist; the next call takes the fixtures
    // themselves away.
    cleaner.clean(fixtures, builds);
    creation.undo(nullptr);
}

void redoFixtureCreation(PellixOperations::FixtureCreation& creation, PellixOperations::FixtureCleaner& cleaner,
                         PellixOperations::TimelineBuildMap& builds)
{
    creation.redo();
    // Must come before the keys are put back, because the group has to exist to be edited. It is
    // skipped when the undo left the group in place.
    if (creation.group.removedGroup)
        PellixOperations::restoreGroup(creation.group);
    const int32_t groupId = creation.group.groupId;
    if (groupId >= 0) {
        auto group = PellixOperations::editExisting<Group>(uint32_t(groupId));
        // The undo took the keys out first to last, each position counted without the
        // ones before it: putting them back last to first restores the order.
        for (auto it = creation.fixtures.rbegin(); it != creation.fixtures.rend(); ++it)
            group->insertKey(it->groupKey, it->groupPosition);
        group = Archive::ObjectPtr<Group>();
        PellixOperations::rebuildGroupUsersWithAncestors(groupId, builds);
    }
    // The uses return last, when the fixtures and their group are there again. Clearing the
    // cleaner afterwards leaves it empty for the next undo.
    cleaner.restore(builds);
    cleaner.clear();
}

void reassignFixtureInstance(int32_t fixtureId, int32_t instanceId)
{
    // An instance that already belongs to the fixture is not opened for editing at all.
    const auto stored = Archive::get<FixtureInstance>(Archive::ObjectId(instanceId));
    if (stored && stored->fixtureId == Archive::ObjectId(fixtureId))
        return;
    auto instance = PellixOperations::editExisting<FixtureInstance>(uint32_t(instanceId));
    // The tracker must drop the instance while it still carries the old fixture id, and take it up
    // again only after the id and shape are final. Otherwise the use would be removed from the
    // wrong fixture.
    UsageTracker::removeFixtureInstance(*instance);
    const Archive::ObjectId oldFixtureId = instance->fixtureId;
    instance->fixtureId = Archive::ObjectId(fixtureId);
    const auto oldFixture = Archive::get<Fixture>(oldFixtureId);
    const auto newFixture = Archive::getCurrent<Fixture>(Archive::ObjectId(fixtureId));
    // The shape is replaced only if the two types differ in model class; between types of one
    // class the instance keeps the shape it has.
    if (oldFixture && newFixture && oldFixture->fixtureType != newFixture->fixtureType) {
        const auto oldType = Archive::get<FixtureModel>(oldFixture->fixtureType);
        const auto newType = Archive::getCurrent<FixtureModel>(newFixture->fixtureType);
        if (oldType && newType && oldType->spec.modelClass != newType->spec.modelClass)
            instance->shape = ElementShape(newType->spec.shape);
    }
    UsageTracker::updateFixtureInstance(*instance);
}

} // namespace ZelvoOperations

namespace fixture_patch_capacity_detail {

// The project's patch as the patch cache holds it, less the records about to go.
PatchUsageSources sourcesWithout(const PatchIndex& replaced)
{
    PatchUsageSources sources;
    sources.universesOf = [](int32_t controllerId) {
        std::set<int32_t> result;
        for (const uint32_t universe : UsageTracker::universesOf(controllerId))
            result.insert(int32_t(universe));
        return result;
    };
    // The lambda refers to replaced without copying it, so that index must outlive the returned
    // sources.
    sources.patchPointsOf = [&replaced](int32_t universeId) {
        std::vector<PatchUsageRecord> records;
        const PatchIndex& patch = PatchCache::instance()->index();
        const auto range = patch.patchPointsOf(universeId);
        for (auto it = range.first; it != range.second; ++it) {
            // Records without an element do not count towards the usage, nor do those the change
            // is about to replace.
            if (it->elementId < 0 || replaced.contains(*it))
                continue;
            PatchUsageRecord record;
            record.fixture = it->sourceId;
            record.elementId = it->elementId;
            record.universeId = universeId;
            record.channelCount = int16_t(it->channelCount);
            record.channelCountWithoutVirtual = int16_t(it->controlledChannels);
            records.push_back(record);
        }
        return records;
    };
    return sources;
}

} // namespace fixture_patch_capacity_detail

// Leaving out the replaced records before the changes are added keeps a repatched fixture from
// being counted twice. An empty addChanges gives the total after a plain removal.
int64_t patchUsageTotal(const PatchIndex& replaced, const std::function<void(PatchUsageCalculator&)>& addChanges)
{
    PatchUsageCalculator calculator(0, fixture_patch_capacity_detail::sourcesWithout(replaced), nullptr);
    if (addChanges)
        addChanges(calculator);
    return calculator.total();
}

bool checkPatchCapacity(const PatchIndex& replaced, const std::function<void(PatchUsageCalculator&)>& addChanges)
{
    // The capacity the controller page and the Patch header show.
    const uint32_t capacity = projectPatchCapacity();
    // A capacity of 0 switches the check off.
    if (capacity == 0)
        return true;
    // The limit itself is allowed: with a capacity of 512, a total of 512 passes and 513 is
    // refused. The 64-bit comparison can hold every 32-bit capacity.
    if (int64_t(capacity) >= patchUsageTotal(replaced, addChanges))
        return true;
    return refuseWithMessage(
        QCoreApplication::translate("ZelvoOperations", "There is insufficient capacity to add this patch."),
        QCoreApplication::translate("ZelvoOperations",
                                    "Adding this patch will exceed the maximum of %1 patched channels.")
            .arg(capacity));
}
