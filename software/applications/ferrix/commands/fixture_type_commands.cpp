/*
 * Changes a fixture's type, gathers instances under one fixture and copies instances into a space,
 * each as one undoable command. A command checks its conditions and gathers its facts in
 * prepare(), makes its edits inside the snapshot's run(), and is undone by running the same
 * snapshot with no edit function. The edits collect the timelines to rebuild in m_builds, which
 * afterEdit() queues. The combine and copy commands also adjust the selection around the edit,
 * using instance sets they keep as members.
 */
#include "commands/fixture_type_commands.h"

#include <map>
#include <set>
#include <utility>

#include <QObject>

#include "appengine/plan/geometry_cache.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/operations/fixture_patch_operations.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "groups/group.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "patch/patch_cache.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/default_groups.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/fixture_deletion.h"
#include "ru_dev/operations/group_operations.h"
#include "ru_dev/operations/patch_operations.h"
#include "ru_dev/operations/static_scene_looks.h"
#include "ru_dev/operations/timeline_operations.h"

namespace fixture_type_commands_detail {

// Width shared by the instance sets here. Sets joined with - or &= must be equally wide, so the
// constructors resize the sets callers hand in.
constexpr size_t INSTANCE_BITS = 4000;
constexpr size_t SPACE_BITS = 30;
constexpr int32_t FIXTURE_KIND = Fixture::ARRAY_ID;
constexpr int32_t FIXTURE_TYPE_KIND = FixtureModel::ARRAY_ID;

bitvector spaceSet(int32_t spaceId)
{
    // An id outside 0 to 29 gives an empty set, so a fixture without a space (-1) leads to no
    // refresh.
    bitvector spaces(SPACE_BITS);
    if (spaceId >= 0 && size_t(spaceId) < spaces.size())
        spaces.set(size_t(spaceId));
    return spaces;
}

// The fixture-sampler mappings of the space and the timelines that use it.
void refreshSpace(int32_t spaceId, TimelineBuildMap& builds)
{
    const bitvector spaces = spaceSet(spaceId);
    FixtureSamplerCache::onSpacesAndAncestorsChanged(spaces, builds);
    PellixOperations::addSpacesTimelineBuilds(spaces, builds);
}

// Takes the fixture's key out of its old type's default group, deleting the group when it
// is left empty.
void leaveDefaultGroup(FixtureModelKey key, const FixOrGroupKey& member, TimelineBuildMap& builds)
{
    const int32_t groupId = UsageTracker::groupForFixtureModel(key.value());
    // A type without a default group has nothing to leave.
    if (groupId < 0)
        return;
    auto group = PellixOperations::editExisting<Group>(uint32_t(groupId));
    group->removeKey(member);
    // Emptiness is read while the group is still open. The handle is then released before the
    // calls below work on the same group by its id.
    const bool empty = group->keys.empty();
    group = Archive::ObjectPtr<Group>();
    PellixOperations::rebuildGroupUsersWithAncestors(groupId, builds);
    if (!empty)
        return;
    PellixOperations::GroupRemovals removals;
    PellixOperations::prepareGroupRemovals({groupId}, removals);
    PellixOperations::TimelineUndoEntries timelineUndo;
    PellixOperations::removeGroups(removals, timelineUndo, builds);
}

// A missing type counts as 0 elements, so it adds nothing to the total in
// CopyFixtureInstanceCommand::prepare().
size_t elementCount(Archive::ObjectId typeId)
{
    const auto type = Archive::get<FixtureModel>(typeId);
    return type ? type->elements.size() : 0;
}

} // namespace fixture_type_commands_detail

// --- Change the fixture type -----------------------------------------------------------------

ChangeFixtureTypeCommand::ChangeFixtureTypeCommand(int32_t fixtureId, FixtureModelKey fixtureModelKey,
                                                   const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Change Fixture Type"), editing), m_fixtureId(fixtureId), m_newKey(fixtureModelKey)
{
}

// Refuses the change unless the fixture and both types exist and are compatible. It also records
// the old type's key and channel counts, because changeType() needs them after the fixture has
// already switched.
bool ChangeFixtureTypeCommand::prepare()
{
    const auto fixture = Archive::get<Fixture>(Archive::ObjectId(m_fixtureId));
    if (!fixture)
        return false;
    m_newTypeId = UsageTracker::fixtureModelIdOfKey(m_newKey.value());
    m_oldTypeId = int32_t(fixture->fixtureType);
    // Choosing the type the fixture already has is no change, so no undo step is needed.
    if (m_newTypeId == m_oldTypeId)
        return false;
    const auto oldType = Archive::get<FixtureModel>(Archive::ObjectId(m_oldTypeId));
    const auto newType = Archive::get<FixtureModel>(Archive::ObjectId(m_newTypeId));
    // The types must have equally many elements: 4 to 4 passes, 4 to 5 is refused. A key the
    // project does not hold ends here too, as no type is found for it.
    if (!oldType || !newType || oldType->elements.size() != newType->elements.size())
        return false;
    // A DALI type can only be exchanged for another DALI type, and a non-DALI type for another
    // non-DALI one.
    if ((oldType->spec.modelClass == ModelClassDali) != (newType->spec.modelClass == ModelClassDali))
        return false;
    // When this fixture is the old type's only user, its leaving is expected to empty the old
    // default group, whose deletion makes room for a new one. With three users the old group
    // stays, so a new type without a group needs one more.
    const bool onlyUser =
        UsageTracker::usersOf(fixture_type_commands_detail::FIXTURE_TYPE_KIND, m_oldTypeId,
                              fixture_type_commands_detail::FIXTURE_KIND)
            .size()
        == 1;
    if (UsageTracker::groupForFixtureModel(m_newKey.value()) == -1 && !onlyUser
        && !PellixOperations::checkGroupCapacity(1, true))
        return false;
    m_oldKey = oldType->spec.key;
    m_oldChannelCount = oldType->channelCount(-1, true);
    m_newChannelCount = newType->channelCount(-1, true);
    return true;
}

// The type is switched first, so that the later steps, such as joining the default group, see the
// new type. Leaving the old group comes before joining the new one, which lets a deleted group
// free its place, as prepare() assumes.
void ChangeFixtureTypeCommand::changeType()
{
    using namespace fixture_type_commands_detail;
    PellixOperations::editExisting<Fixture>(uint32_t(m_fixtureId))->changeFixtureType(Archive::ObjectId(m_newTypeId));
    if (m_oldChannelCount != m_newChannelCount) {
        // The patch is read before it is removed, because repatching works from these records.
        // Going from 10 channels to 6 patches the fixture again, going from 6 to 10 leaves it
        // unpatched, and an equal count does not touch the patch.
        const PatchIndex old = PatchCache::instance()->index().selectFixture(m_fixtureId);
        PellixOperations::removePatch(old, m_builds);
        // Fewer channels fit where the old ones were; more would run into what follows.
        if (m_newChannelCount < m_oldChannelCount)
            PellixOperations::applyPatch(ZelvoOperations::repatchRecords(old, m_fixtureId), m_builds);
    }
    const auto fixture = PellixOperations::currentExisting<Fixture>(uint32_t(m_fixtureId));
    leaveDefaultGroup(m_oldKey, fixture->makeKey(), m_builds);
    PellixOperations::addFixtureToDefaultGroup(*fixture, m_builds);
    // Moves the usage record along with the fixture; prepare() counts such records to find out
    // whether a type has a single user.
    UsageTracker::removeUsage(FIXTURE_TYPE_KIND, m_oldTypeId, FIXTURE_KIND, m_fixtureId);
    UsageTracker::addUsage(FIXTURE_TYPE_KIND, m_newTypeId, FIXTURE_KIND, m_fixtureId);

    const auto type = PellixOperations::currentExisting<FixtureModel>(uint32_t(m_newTypeId));
    bitvector instances(INSTANCE_BITS);
    UsageTracker::addInstancesOfFixture(m_fixtureId, instances);
    for (size_t id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
        const auto instance = Archive::getCurrent<FixtureInstance>(Archive::ObjectId(id));
        const auto shape = uint8_t(type->spec.shape);
        // Instances that already have the new size and shape are skipped, so they are not opened
        // for writing needlessly.
        if (!instance
            || (instance->width == type->spec.elementWidth && instance->height == type->spec.elementHeight
                && instance->shape == shape))
            continue;
        auto writable = PellixOperations::editExisting<FixtureInstance>(uint32_t(id));
        writable->width = type->spec.elementWidth;
        writable->height = type->spec.elementHeight;
        writable->shape = shape;
    }
    // The former looks are in the held snapshot.
    PellixOperations::refreshStaticSceneLooks(m_builds);
    const int32_t spaceId = UsageTracker::spaceOfFixture(m_fixtureId);
    // An unplaced fixture has no space whose mappings or timelines could be affected.
    if (spaceId >= 0)
        refreshSpace(spaceId, m_builds);
}

void ChangeFixtureTypeCommand::apply()
{
    m_snapshot.run(*this, [this] { changeType(); });
}

void ChangeFixtureTypeCommand::revert()
{
    // The empty function means there is no edit to make: the snapshot alone brings the former
    // state back.
    m_snapshot.run(*this, {});
}

void ChangeFixtureTypeCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
}

// --- Combine instances -----------------------------------------------------------------------

CombineFixtureInstancesCommand::CombineFixtureInstancesCommand(const bitvector& instances, int32_t targetFixtureId,
                                                               const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Combine Fixture Instances"), editing),
      m_instances(instances),
      m_keptSelection(fixture_type_commands_detail::INSTANCE_BITS),
      m_targetFixtureId(targetFixtureId),
      m_targetSpaceId(UsageTracker::spaceOfFixture(targetFixtureId)),
      m_unpatched(ZelvoOperations::FIXTURE_SET_BITS),
      m_patched(ZelvoOperations::FIXTURE_SET_BITS)
{
    m_instances.resize(fixture_type_commands_detail::INSTANCE_BITS);
}

// Sorts the fixtures that lose all their instances into unpatched ones, which combine() deletes,
// and patched ones, which it keeps but strips. The target must exist, and a fixture with instances
// left elsewhere lands in neither set.
bool CombineFixtureInstancesCommand::prepare()
{
    using namespace fixture_type_commands_detail;
    if (!Archive::get<Fixture>(Archive::ObjectId(m_targetFixtureId)))
        return false;
    const PatchCache& patch = *PatchCache::instance();
    for (size_t id = m_instances.find_first(); id != bitvector::npos; id = m_instances.find_next(id)) {
        const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id));
        if (!instance)
            continue;
        // A single instance in another space refuses the whole command, since combining does not
        // move anything between spaces.
        if (int32_t(instance->location.spaceId) != m_targetSpaceId)
            return false;
        const auto fixtureId = int32_t(instance->fixtureId);
        // The target is never put in either set, so it cannot be deleted or stripped. The cast
        // turns a negative id into a huge one, which the range check rejects, and fixtures already
        // sorted are not examined twice.
        if (fixtureId == m_targetFixtureId || size_t(fixtureId) >= m_unpatched.size()
            || m_unpatched.test(size_t(fixtureId)) || m_patched.test(size_t(fixtureId)))
            continue;
        bitvector all(INSTANCE_BITS);
        // If a fixture has instances 5 and 6, selecting only 5 leaves 6 in the difference below
        // and the fixture stays as it is. Selecting both leaves nothing, so the fixture is sorted
        // by its patch.
        UsageTracker::addInstancesOfFixture(fixtureId, all);
        // A fixture with an instance outside the selection keeps it and stays as it is.
        if ((all - m_instances).any())
            continue;
        (patch.isPatched(fixtureId) ? m_patched : m_unpatched).set(size_t(fixtureId));
    }
    return true;
}

// Runs after the snapshot in both directions, so that the sampler mappings follow the instances as
// they stand after the edit or the undo.
void CombineFixtureInstancesCommand::refreshTargetSpace()
{
    FixtureSamplerCache::onSpacesAndAncestorsChanged(fixture_type_commands_detail::spaceSet(m_targetSpaceId),
                                                     m_builds);
}

void CombineFixtureInstancesCommand::combine()
{
    // Instances move to the target before any fixture is deleted; otherwise they would still
    // belong to the fixtures being removed.
    for (size_t id = m_instances.find_first(); id != bitvector::npos; id = m_instances.find_next(id))
        if (Archive::getCurrent<FixtureInstance>(Archive::ObjectId(id)))
            ZelvoOperations::reassignFixtureInstance(m_targetFixtureId, int32_t(id));
    PellixOperations::addSpacesTimelineBuilds(fixture_type_commands_detail::spaceSet(m_targetSpaceId), m_builds);
    if (m_unpatched.any()) {
        // The held snapshot undoes it; the record is not kept.
        PellixOperations::FixtureDeletion deletion;
        // The instance set passed here is empty because the instances now belong to the target and
        // must survive.
        PellixOperations::deleteFixturesAndInstances(
            deletion, m_unpatched, bitvector(fixture_type_commands_detail::INSTANCE_BITS), nullptr, m_builds);
    }
    if (m_patched.any()) {
        PellixOperations::FixtureCleaner cleaner;
        cleaner.clean(m_patched, m_builds);
        // These fixtures no longer have an instance in the space, so they leave the space groups
        // as well. They themselves remain because of their patch.
        cleaner.removeFromSpaceGroups(m_patched, m_builds);
    }
}

void CombineFixtureInstancesCommand::apply()
{
    m_snapshot.run(*this, [this] { combine(); });
    refreshTargetSpace();
}

void CombineFixtureInstancesCommand::revert()
{
    m_snapshot.run(*this, {});
    refreshTargetSpace();
}

void CombineFixtureInstancesCommand::beforeEdit()
{
    ZelvoSelectionManager* selection = editing().selectionManager();
    if (!selection)
        return;
    selection->lock();
    // The selection is noted before the deselection wipes it. Only the part that concerns these
    // instances is kept, for afterEdit() to select again.
    m_keptSelection = selection->selection(FixtureInstance::ARRAY_ID);
    m_keptSelection.resize(m_instances.size());
    m_keptSelection &= m_instances;
    selection->selectFixtureInstances(m_instances, SelectionManager::Deselect);
    // Needed only when the edit is about to delete these fixtures. Before an undo they do not
    // exist, so there is nothing to deselect.
    if (!undoFollows() && m_unpatched.any())
        selection->selectFixtures(m_unpatched, SelectionManager::Deselect);
    selection->unlock();
}

void CombineFixtureInstancesCommand::afterEdit()
{
    // Selects only what was selected before: if 3, 4 and 5 are combined and 4 was selected, 4 is
    // passed on.
    if (ZelvoSelectionManager* selection = editing().selectionManager())
        selection->selectFixtureInstances(m_keptSelection, SelectionManager::SelectExclusive);
    queueTimelineBuilds(m_builds);
}

// --- Copy instances --------------------------------------------------------------------------

CopyFixtureInstanceCommand::CopyFixtureInstanceCommand(const bitvector& instances, int32_t targetSpaceId,
                                                       const QPointF& offset, const EditingContext& editing,
                                                       GeometryCache* geometryCache)
    : ZelvoUndoCommand(QObject::tr("Copy Fixtures"), editing),
      m_geometryCache(geometryCache),
      m_instances(instances),
      m_targetSpaceId(targetSpaceId),
      m_offset(offset)
{
    m_instances.resize(fixture_type_commands_detail::INSTANCE_BITS);
}

// Checks that all copies will fit before anything is created. Instances that are missing, or whose
// fixture is missing, are not counted, and with none left there is nothing to do.
bool CopyFixtureInstanceCommand::prepare()
{
    using namespace fixture_type_commands_detail;
    uint64_t instanceCount = 0;
    std::set<uint32_t> fixtures;
    for (size_t id = m_instances.find_first(); id != bitvector::npos; id = m_instances.find_next(id)) {
        const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id));
        if (!instance || !Archive::get<Fixture>(instance->fixtureId))
            continue;
        ++instanceCount;
        // The set counts a fixture once however many instances it has: two instances of fixture 7
        // and one of fixture 8 need room for 3 instances but only 2 fixtures.
        fixtures.insert(instance->fixtureId);
    }
    if (instanceCount == 0)
        return false;
    uint64_t elements = 0;
    for (const uint32_t fixtureId : fixtures)
        elements += elementCount(Archive::get<Fixture>(fixtureId)->fixtureType);
    if (!PellixOperations::hasCapacityForFixtureInstances(instanceCount)
        || !PellixOperations::hasCapacityForFixtures(fixtures.size())
        || !PellixOperations::hasCapacityForFixtureElements(elements))
        return false;
    // Every copied fixture takes a free number; without enough of them some instances would
    // be left with no copy of their fixture to belong to, so nothing is copied.
    const UsageTracker::PoolView pool = UsageTracker::findNumberPool(FIXTURE_KIND, -1);
    // Without a pool there are no free numbers, so the copy is refused below.
    const uint64_t freeNumbers = pool ? pool->freeBits().count() : 0;
    if (freeNumbers < fixtures.size()) {
        PellixOperations::showCapacityRefusal(Fixture::ARRAY_ID, freeNumbers, fixtures.size());
        return false;
    }
    return true;
}

// Works in two passes: first one copy per distinct fixture, then one new instance per original.
// Instances that shared a fixture therefore share its copy.
void CopyFixtureInstanceCommand::copy()
{
    using namespace fixture_type_commands_detail;
    // Maps each original fixture to its copy. The invalid id marks a fixture not copied yet, and
    // emplace() ignores further instances of a fixture already listed.
    std::map<uint32_t, Archive::ObjectId> copies;
    for (size_t id = m_instances.find_first(); id != bitvector::npos; id = m_instances.find_next(id))
        if (const auto instance = Archive::getCurrent<FixtureInstance>(Archive::ObjectId(id)))
            copies.emplace(instance->fixtureId, Archive::INVALID_OBJECT);
    uint32_t previous = 0;
    for (auto& [fixtureId, copyId] : copies) {
        const auto fixture = Archive::getCurrent<Fixture>(fixtureId);
        if (!fixture)
            continue;
        PellixOperations::FixtureDescription description;
        PellixOperations::describeFixture(description, *fixture);
        // Numbering starts from the first original's number and then continues from the latest
        // copy. With originals 12 and 20 and the next free numbers 13 and 14, the copies get 13
        // and 14, not one near 20.
        if (previous == 0)
            previous = description.userNumber;
        description.userNumber = UsageTracker::nextFreeNumber(FIXTURE_KIND, previous, true, -1);
        // Checked when the command was prepared; should the pool still run dry, the
        // instances of the fixtures left over are not copied.
        if (description.userNumber == 0)
            break;
        previous = description.userNumber;
        // The copy is created before the next number is looked up, so that search finds this one
        // taken.
        copyId = PellixOperations::createFixtureFromDescription(description);
        PellixOperations::addFixtureToDefaultGroup(*PellixOperations::currentExisting<Fixture>(copyId), m_builds);
    }

    // From here on m_instances names the copies instead of the originals. The selection steps
    // before an undo and after the first run rely on that.
    const bitvector originals = std::exchange(m_instances, bitvector(INSTANCE_BITS));
    GeometryCache* geometry = m_geometryCache;
    for (size_t id = originals.find_first(); id != bitvector::npos; id = originals.find_next(id)) {
        const auto instance = Archive::getCurrent<FixtureInstance>(Archive::ObjectId(id));
        if (!instance)
            continue;
        const auto copy = copies.find(instance->fixtureId);
        // Skips instances whose fixture was missing or got no number.
        if (copy == copies.end() || copy->second == Archive::INVALID_OBJECT)
            continue;
        PellixOperations::InstancePlacement placement;
        PellixOperations::describeInstancePlacement(placement, *instance);
        placement.spaceId = m_targetSpaceId;
        // The offset applies on the plan, not inside a space. For spaces differing only in origin,
        // (2, 3) in a space at (10, 0) is (12, 3) on the plan; an offset of (1, 0) makes it (13,
        // 3), which is (8, 3) in a target space at (5, 0). Without a geometry cache the offset is
        // simply added to the stored position.
        const QPointF onPlan = geometry ? geometry->toPlan(instance->location) : instance->location.position;
        const QPointF position = geometry ? geometry->locate(onPlan + m_offset, m_targetSpaceId).position
                                          : onPlan + m_offset;
        const Archive::ObjectId created = PellixOperations::createFixtureInstance(copy->second, position, placement);
        // An id beyond the set's width has no bit and is not recorded.
        if (created < m_instances.size())
            m_instances.set(created);
    }
    // Only the target space is refreshed, since the originals stay where they are.
    refreshSpace(m_targetSpaceId, m_builds);
}

void CopyFixtureInstanceCommand::apply()
{
    m_snapshot.run(*this, [this] { copy(); });
}

void CopyFixtureInstanceCommand::revert()
{
    m_snapshot.run(*this, {});
}

void CopyFixtureInstanceCommand::beforeEdit()
{
    ZelvoSelectionManager* selection = editing().selectionManager();
    // An undo removes the copies, so they are deselected while they still exist. Before an apply
    // there is nothing to deselect.
    if (selection && undoFollows())
        selection->selectFixtureInstances(m_instances, SelectionManager::Deselect);
}

void CopyFixtureInstanceCommand::afterEdit()
{
    // The copies are selected and announced only on the first run; a redo leaves the selection
    // alone.
    if (isFirstRun()) {
        if (ZelvoSelectionManager* selection = editing().selectionManager())
            selection->selectFixtureInstances(m_instances, SelectionManager::SelectExclusive);
        announceCreated(FixtureInstance::ARRAY_ID, m_instances);
    }
    queueTimelineBuilds(m_builds);
}
