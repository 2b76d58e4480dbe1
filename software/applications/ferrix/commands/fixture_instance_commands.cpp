#include "commands/fixture_instance_commands.h"

#include <QCoreApplication>
#include <QObject>

#include "appengine/plan/geometry_cache.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/operations/fixture_patch_operations.h"
#include "commands/operations/scene_operations.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "groups/group.h"
#include "naming/object_names.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "patch/patch_cache.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/default_groups.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/space_operations.h"
#include "spaces/space_contents.h"

namespace fixture_instance_detail {

constexpr size_t INSTANCE_BITS = 4000;
constexpr size_t SPACE_BITS = 30;
constexpr int32_t FIXTURE_KIND = Fixture::ARRAY_ID;

void setBit(bitvector& set, int64_t id)
{
    if (id >= 0 && uint64_t(id) < set.size())
        set.set(size_t(id));
}

// The samplers of the spaces and their ancestors, and the timelines that use the spaces.
void refreshSpaces(const bitvector& spaces, TimelineBuildMap& builds)
{
    FixtureSamplerCache::onSpacesAndAncestorsChanged(spaces, builds);
    PellixOperations::addSpacesTimelineBuilds(spaces, builds);
}

size_t elementCountOfType(Archive::ObjectId typeId)
{
    const auto type = Archive::get<FixtureModel>(typeId);
    return type ? type->elements.size() : 0;
}

// "Move Fixture", and what the move took the fixtures out of: the groups by name (by count
// beyond two) and the number of scenes.
QString moveText(const QStringList& groups, int scenes)
{
    QStringList parts;
    if (groups.size() > 2)
        parts << QObject::tr("%1 groups").arg(groups.size());
    else if (!groups.isEmpty())
        parts << groups.join(QObject::tr(" and "));
    if (scenes == 1)
        parts << QObject::tr("1 scene");
    else if (scenes > 1)
        parts << QObject::tr("%1 scenes").arg(scenes);
    if (parts.isEmpty())
        return QObject::tr("Move Fixture");
    return QObject::tr("Move Fixture (taken out of %1)").arg(parts.join(QObject::tr(" and ")));
}

} // namespace fixture_instance_detail

// --- Delete instances ----------------------------------------------------------------------

DeleteFixtureInstanceCommand::DeleteFixtureInstanceCommand(const bitvector& instances, const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Delete Fixture"), editing),
      m_instances(instances),
      m_spaces(fixture_instance_detail::SPACE_BITS)
{
    m_instances.resize(fixture_instance_detail::INSTANCE_BITS);
    ZelvoOperations::splitPatchedFixtures(m_instances, *PatchCache::instance(), m_fixturesToKeep,
                                          m_fixturesToDelete);
}

bool DeleteFixtureInstanceCommand::prepare()
{
    if (m_instances.none())
        return false;
    m_spaces = spacesOfFixtureInstances(m_instances);
    return true;
}

void DeleteFixtureInstanceCommand::refreshSpaces()
{
    fixture_instance_detail::refreshSpaces(m_spaces, m_builds);
}

void DeleteFixtureInstanceCommand::apply()
{
    PellixOperations::deleteFixturesAndInstances(m_deletion, m_fixturesToDelete, m_instances, nullptr, m_builds);
    m_cleaner.clean(m_fixturesToKeep, m_builds);
    m_cleaner.removeFromSpaceGroups(m_fixturesToKeep, m_builds);
    m_orderPositions = PellixOperations::clearFixtureOrder(m_fixturesToKeep);
    refreshSpaces();
}

void DeleteFixtureInstanceCommand::revert()
{
    PellixOperations::restoreFixtureOrder(m_orderPositions);
    m_orderPositions.clear();
    m_cleaner.restore(m_builds);
    m_cleaner.restoreSpaceGroups(m_builds);
    m_cleaner.clear();
    m_deletion.restore(m_builds);
    m_deletion.clear();
    refreshSpaces();
}

void DeleteFixtureInstanceCommand::beforeEdit()
{
    ZelvoSelectionManager* selection = editing().selectionManager();
    if (!redoFollows() || !selection)
        return;
    selection->lock();
    if (m_fixturesToDelete.any())
        selection->selectFixtures(m_fixturesToDelete, SelectionManager::Deselect);
    selection->selectFixtureInstances(m_instances, SelectionManager::Deselect);
    selection->unlock();
}

void DeleteFixtureInstanceCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
}

// --- Move instances --------------------------------------------------------------------------

SetFixtureInstanceLocationCommand::SetFixtureInstanceLocationCommand(const bitvector& instances,
                                                                     const QPointF& offset,
                                                                     const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Move Fixture"), editing), m_spaces(fixture_instance_detail::SPACE_BITS)
{
    if (offset.isNull())
        return;
    for (size_t id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
        const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id));
        if (!instance)
            continue;
        const QPointF target = instance->location.position + offset;
        m_moves.push_back({int32_t(id), int32_t(instance->location.spaceId), target.x(), target.y(), false});
    }
}

SetFixtureInstanceLocationCommand::SetFixtureInstanceLocationCommand(const bitvector& instances,
                                                                     int32_t targetSpaceId, const QPointF& offset,
                                                                     const EditingContext& editing,
                                                                     GeometryCache* geometryCache)
    : ZelvoUndoCommand(QObject::tr("Move Fixture"), editing), m_spaces(fixture_instance_detail::SPACE_BITS)
{
    GeometryCache* cache = geometryCache;
    for (size_t id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
        const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id));
        if (!instance)
            continue;
        const int32_t spaceId = int32_t(instance->location.spaceId);
        if (offset.isNull() && spaceId == targetSpaceId)
            continue;
        const QPointF onPlan = cache ? cache->toPlan(instance->location) : instance->location.position;
        const SpaceLocation target =
            cache ? cache->locate(onPlan + offset, targetSpaceId)
                  : SpaceLocation(Archive::ObjectId(targetSpaceId), onPlan + offset);
        m_moves.push_back({int32_t(id), targetSpaceId, target.position.x(), target.position.y(),
                           targetSpaceId != spaceId});
    }
    m_moves.shrink_to_fit();
}

void SetFixtureInstanceLocationCommand::move()
{
    struct Change
    {
        int32_t oldSpace;
        int32_t newSpace;
    };
    std::map<uint32_t, Change> changedFixtures;
    for (const Move& entry : m_moves) {
        if (!entry.spaceChanged)
            continue;
        const auto instance = PellixOperations::currentExisting<FixtureInstance>(uint32_t(entry.instanceId));
        UsageTracker::removeFixtureInstanceFromSpace(*instance);
        changedFixtures.try_emplace(instance->fixtureId, Change{int32_t(instance->location.spaceId), entry.spaceId});
    }
    bitvector moved(ZelvoOperations::FIXTURE_SET_BITS);
    for (const Move& entry : m_moves) {
        auto instance = PellixOperations::editExisting<FixtureInstance>(uint32_t(entry.instanceId));
        fixture_instance_detail::setBit(m_spaces, int32_t(instance->location.spaceId));
        instance->location = SpaceLocation(Archive::ObjectId(entry.spaceId), QPointF(entry.x, entry.y));
        if (!entry.spaceChanged)
            continue;
        UsageTracker::addFixtureInstanceToSpace(*instance);
        fixture_instance_detail::setBit(m_spaces, entry.spaceId);
        fixture_instance_detail::setBit(moved, instance->fixtureId);
    }
    int scenesLeft = 0;
    for (const auto& [fixtureId, change] : changedFixtures) {
        bitvector left = ZelvoOperations::staticScenesOfSpaceChain(change.oldSpace);
        left -= ZelvoOperations::staticScenesOfSpaceChain(change.newSpace);
        if (left.any())
            scenesLeft += ZelvoOperations::removeFixtureFromStaticScenes(int32_t(fixtureId), left);
    }
    QStringList groupsLeft;
    if (moved.any()) {
        PellixOperations::FixtureCleaner cleaner;
        cleaner.removeFromSpaceGroups(moved, m_builds);
        for (const auto& [groupId, members] : cleaner.spaceGroups) {
            if (!members.empty())
                groupsLeft << ObjectNames::groupName(Archive::ObjectId(groupId), true);
        }
        PellixOperations::addSpacesTimelineBuilds(m_spaces, m_builds);
    }
    // A group or scene of the old space does not reach into the new one; the move says so
    // where the user reads what it did (Edit > Undo), rather than dropping them unseen.
    setText(fixture_instance_detail::moveText(groupsLeft, scenesLeft));
}

void SetFixtureInstanceLocationCommand::refreshSpaces()
{
    FixtureSamplerCache::onSpacesAndAncestorsChanged(m_spaces, m_builds);
}

void SetFixtureInstanceLocationCommand::apply()
{
    m_snapshot.run(*this, [this] { move(); });
    refreshSpaces();
}

void SetFixtureInstanceLocationCommand::revert()
{
    m_snapshot.run(*this, {});
    refreshSpaces();
}

void SetFixtureInstanceLocationCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
}

// --- Reassign an instance --------------------------------------------------------------------

ReassignFixtureInstanceCommand::ReassignFixtureInstanceCommand(int32_t instanceId, FixtureModelKey fixtureModelKey,
                                                               const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Reassign Fixture Instance"), editing),
      m_instanceId(instanceId),
      m_description(std::make_unique<PellixOperations::FixtureDescription>())
{
    if (const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(instanceId)))
        m_instanceSpaceId = int32_t(instance->location.spaceId);
    ZelvoOperations::describeFixtureType(fixtureModelKey, *m_description);
    m_description->userNumber = 0;
    m_description->orderPosition = nextOrderPosition(m_instanceSpaceId);
}

ReassignFixtureInstanceCommand::ReassignFixtureInstanceCommand(int32_t instanceId, int32_t targetFixtureId,
                                                               const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Reassign Fixture Instance"), editing),
      m_instanceId(instanceId),
      m_targetFixtureId(targetFixtureId)
{
    if (const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(instanceId)))
        m_instanceSpaceId = int32_t(instance->location.spaceId);
}

bool ReassignFixtureInstanceCommand::prepare()
{
    const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(m_instanceId));
    if (!instance)
        return false;
    const auto oldFixtureId = int32_t(instance->fixtureId);
    if (!m_description && oldFixtureId == m_targetFixtureId)
        return false;
    if (UsageTracker::instanceCountOfFixture(oldFixtureId) == 1) {
        if (PatchCache::instance()->isPatched(oldFixtureId))
            m_fixtureToStrip = oldFixtureId;
        else
            m_fixtureToDelete = oldFixtureId;
    }
    if (m_description) {
        const FixtureModelKey key = m_description->fixtureModelKey;
        if (!ZelvoOperations::describeFixtureType(key, *m_description))
            return false;
        if (m_fixtureToDelete == -1 && !PellixOperations::hasCapacityForFixtures(1))
            return false;
        const auto type = Archive::get<FixtureModel>(m_description->fixtureModelId);
        const auto oldFixture = Archive::get<Fixture>(Archive::ObjectId(oldFixtureId));
        const size_t oldElements =
            m_fixtureToDelete != -1 && oldFixture ? fixture_instance_detail::elementCountOfType(oldFixture->fixtureType) : 0;
        if (type->elements.size() > oldElements
            && !PellixOperations::hasCapacityForFixtureElements(type->elements.size() - oldElements))
            return false;
        if (UsageTracker::groupForFixtureModel(key.value()) == -1 && !PellixOperations::checkGroupCapacity(1, true))
            return false;
        return true;
    }
    if (!Archive::get<Fixture>(Archive::ObjectId(m_targetFixtureId)))
        return false;
    m_targetSpaceId = UsageTracker::spaceOfFixture(m_targetFixtureId);
    return m_targetSpaceId == -1 || m_targetSpaceId == m_instanceSpaceId;
}

void ReassignFixtureInstanceCommand::reassign()
{
    if (m_description) {
        m_description->userNumber = UsageTracker::nextFreeNumber(fixture_instance_detail::FIXTURE_KIND, 0, true, -1);
        const Archive::ObjectId created = PellixOperations::createFixtureFromDescription(*m_description);
        PellixOperations::addFixtureToDefaultGroup(*PellixOperations::currentExisting<Fixture>(created), m_builds);
        m_targetFixtureId = int32_t(created);
    }
    ZelvoOperations::reassignFixtureInstance(m_targetFixtureId, m_instanceId);
    bitvector spaces(fixture_instance_detail::SPACE_BITS);
    fixture_instance_detail::setBit(spaces, m_instanceSpaceId);
    fixture_instance_detail::refreshSpaces(spaces, m_builds);
    bitvector old(ZelvoOperations::FIXTURE_SET_BITS);
    if (m_fixtureToDelete != -1) {
        fixture_instance_detail::setBit(old, m_fixtureToDelete);
        // The held snapshot undoes it; the record is not kept.
        PellixOperations::FixtureDeletion deletion;
        PellixOperations::deleteFixturesAndInstances(deletion, old, bitvector(fixture_instance_detail::INSTANCE_BITS), nullptr, m_builds);
    } else if (m_fixtureToStrip != -1) {
        fixture_instance_detail::setBit(old, m_fixtureToStrip);
        PellixOperations::FixtureCleaner cleaner;
        cleaner.clean(old, m_builds);
        cleaner.removeFromSpaceGroups(old, m_builds);
    }
}

void ReassignFixtureInstanceCommand::apply()
{
    m_snapshot.run(*this, [this] { reassign(); });
}

void ReassignFixtureInstanceCommand::revert()
{
    m_snapshot.run(*this, {});
}

void ReassignFixtureInstanceCommand::beforeEdit()
{
    ZelvoSelectionManager* selection = editing().selectionManager();
    if (!selection)
        return;
    m_wasSelected = selection->isSelected(FixtureInstance::ARRAY_ID, Archive::ObjectId(m_instanceId));
    selection->selectFixtureInstance(Archive::ObjectId(m_instanceId), SelectionManager::Deselect);
}

void ReassignFixtureInstanceCommand::afterEdit()
{
    ZelvoSelectionManager* selection = editing().selectionManager();
    if (selection && (m_wasSelected || isFirstRun()))
        selection->selectFixtureInstance(Archive::ObjectId(m_instanceId),
                                         isFirstRun() ? SelectionManager::SelectExclusive : SelectionManager::Select);
    queueTimelineBuilds(m_builds);
}

// --- Remove fixtures from space groups -------------------------------------------------------

RemoveFixturesFromGroupsCommand::RemoveFixturesFromGroupsCommand(const bitvector& fixtures,
                                                                 const EditingContext& editing)
    : ZelvoUndoCommand(QCoreApplication::translate("RemoveFixturesFromGroupsCommand", "Remove Fixtures from Groups"),
                       editing)
{
    std::vector<FixOrGroupKey> keys;
    for (size_t id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id))
        if (const auto fixture = Archive::get<Fixture>(Archive::ObjectId(id)))
            keys.push_back(fixture->makeKey());
    for (auto it = Archive::iterate<Group>(); it.advance();) {
        if (!it->isSpaceGroup())
            continue;
        for (const FixOrGroupKey& key : keys)
            if (it->containsKey(key))
                m_removals[int32_t(it.current().objectId())].push_back(key);
    }
}

void RemoveFixturesFromGroupsCommand::apply()
{
    m_snapshot.run(*this, [this] {
        for (const auto& [groupId, keys] : m_removals) {
            auto group = PellixOperations::editExisting<Group>(uint32_t(groupId));
            for (const FixOrGroupKey& key : keys)
                group->removeKey(key);
            group = Archive::ObjectPtr<Group>();
            PellixOperations::rebuildGroupUsersWithAncestors(groupId, m_builds);
        }
    });
}

void RemoveFixturesFromGroupsCommand::revert()
{
    m_snapshot.run(*this, {});
}

void RemoveFixturesFromGroupsCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
}
