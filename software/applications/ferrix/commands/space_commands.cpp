#include "commands/space_commands.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "appengine/plan/space_editing_hooks.h"
#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/operations/scene_operations.h"
#include "commands/scene_commands.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "groups/group.h"
#include "groups/space.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "output/fix_or_group_key.h"
#include "output/fixture_instance.h"
#include "patch/patch_cache.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/fixture_cleanup.h"
#include "ru_dev/operations/fixture_deletion.h"
#include "ru_dev/operations/space_colours.h"
#include "ru_dev/operations/space_operations.h"
#include "ru_dev/operations/station_operations.h"
#include "ru_dev/operations/timeline_operations.h"
#include "spaces/space_geometry.h"
#include "spaces/space_tree.h"
#include "stations/station.h"

namespace space_commands_detail {

constexpr size_t SPACE_BITS = 30;
constexpr size_t INSTANCE_BITS = 4000;
constexpr size_t GROUP_BITS = 1867;
constexpr size_t SCENE_BITS = 500;
constexpr size_t PIXEL_MATRIX_BITS = 1830;
constexpr int32_t GROUP_KIND = 5;

// Parent steps from the space to the top space (0 for the top space).
int depthOf(int32_t spaceId)
{
    return spaceDepth(spaceId) - 1;
}

void refuseDepth()
{
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Warning);
    box.setText(QCoreApplication::translate("CreateSpaceCommand", "A space cannot be created here."));
    box.setInformativeText(QCoreApplication::translate("CreateSpaceCommand",
                                                       "The maximum allowed depth of the space hierarchy is %1.")
                               .arg(CreateSpaceCommand::MAX_DEPTH));
    box.setStandardButtons(QMessageBox::Ok);
    Korvel::execMessageBox(box);
}

void setWithin(bitvector& set, int64_t id)
{
    if (id >= 0 && size_t(id) < set.size())
        set.set(size_t(id));
}

bitvector spaceBit(int32_t spaceId)
{
    bitvector set(SPACE_BITS);
    setWithin(set, spaceId);
    return set;
}

} // namespace space_commands_detail

using namespace space_commands_detail;

// --- Creation ----------------------------------------------------------------------------

CreateSpaceCommand::CreateSpaceCommand(int32_t parentId, const QPointF& position, const QPolygonF& outline,
                                       const EditingContext& editing, uint32_t& nextSpaceColour,
                                       const ZelvoPreferences* preferences)
    : ZelvoUndoCommand(QObject::tr("Create Space"), editing),
      m_nextSpaceColour(&nextSpaceColour),
      m_preferences(preferences),
      m_parentId(parentId),
      m_position(position),
      m_outline(outline),
      m_enclosedSpaces(SPACE_BITS)
{
}

bool CreateSpaceCommand::prepare()
{
    if (!PellixOperations::hasCapacityForSpaces(1) || !PellixOperations::checkPixelMatrixCapacity(1))
        return false;
    if (depthOf(m_parentId) >= MAX_DEPTH) {
        refuseDepth();
        return false;
    }
    m_enclosedSpaces = PellixOperations::childSpacesWithin(m_parentId, m_outline.translated(m_position));
    bitvector moving = m_enclosedSpaces;
    UsageBits::unite(moving, UsageTracker::descendantsOfSpaces(m_enclosedSpaces));
    bool tooDeep = false;
    UsageBits::forEachBit(moving, [&](uint32_t spaceId) { tooDeep |= depthOf(int32_t(spaceId)) > MAX_DEPTH - 1; });
    if (tooDeep) {
        refuseDepth();
        return false;
    }
    return true;
}

void CreateSpaceCommand::apply()
{
    m_snapshot.run(*this, [this] { create(); });
}

void CreateSpaceCommand::create()
{
    m_spaceId = PellixOperations::createSpace(m_position, m_outline, m_parentId);
    QPolygonF placed;
    {
        auto space = PellixOperations::editExisting<Space>(uint32_t(m_spaceId));
        space->colour = PellixOperations::nextSpaceColour(*m_nextSpaceColour, m_parentId);
        placed = PellixOperations::translatedPolygon(*space);
    }

    PellixOperations::SpacePlacementList placements;
    UsageBits::forEachBit(m_enclosedSpaces, [&](uint32_t childId) {
        const QPointF position = PellixOperations::currentExisting<Space>(childId)->location.position;
        placements.push_back({childId, m_spaceId, position - m_position});
    });
    PellixOperations::swapSpacePlacements(placements);

    adoptFixtureInstances(placed);
    adoptStations(placed);
    ZelvoOperations::createSpaceScene(m_spaceId, defaultSceneFadeTime(m_preferences) / 10);
}

void CreateSpaceCommand::adoptFixtureInstances(const QPolygonF& placed)
{
    bitvector inside(INSTANCE_BITS);
    bitvector fixtures(PellixOperations::FIXTURE_SET_BITS);
    UsageBits::forEachBit(UsageTracker::fixtureInstancesInSpace(m_parentId), [&](uint32_t instanceId) {
        const auto instance = PellixOperations::currentExisting<FixtureInstance>(instanceId);
        if (!placed.containsPoint(instance->location.position, Qt::OddEvenFill))
            return;
        inside.set(instanceId);
        setWithin(fixtures, instance->fixtureId);
    });
    // A fixture moves only with all of its instances.
    UsageBits::forEachBit(bitvector(fixtures), [&](uint32_t fixtureId) {
        bitvector all(INSTANCE_BITS);
        UsageTracker::addInstancesOfFixture(int32_t(fixtureId), all);
        if (all.is_subset_of(inside))
            return;
        inside -= all;
        fixtures.reset(fixtureId);
    });
    if (inside.none())
        return;
    PellixOperations::InstanceLocationList locations;
    UsageBits::forEachBit(inside, [&](uint32_t instanceId) {
        const QPointF position = PellixOperations::currentExisting<FixtureInstance>(instanceId)->location.position;
        locations.push_back({instanceId, m_spaceId, position - m_position});
    });
    PellixOperations::swapFixtureInstanceLocations(locations);
    PellixOperations::FixtureCleaner().removeFromSpaceGroups(fixtures, m_builds);
    for (const int32_t spaceId : {m_parentId, m_spaceId}) {
        FixtureSamplerCache::onSpaceSamplersChanged(spaceId, m_builds);
        PellixOperations::addSpaceTimelineBuilds(spaceId, m_builds);
    }
}

void CreateSpaceCommand::adoptStations(const QPolygonF& placed)
{
    PellixOperations::StationMoveList moves;
    UsageBits::forEachBit(UsageTracker::stationsInSpace(m_parentId), [&](uint32_t stationId) {
        const QPointF position = PellixOperations::currentExisting<Station>(stationId)->location.position;
        if (placed.containsPoint(position, Qt::OddEvenFill))
            moves.push_back({stationId, m_spaceId, position - m_position});
    });
    PellixOperations::moveStations(moves);
}

void CreateSpaceCommand::revert()
{
    if (const auto space = Archive::get<Space>(Archive::ObjectId(m_spaceId));
        space && space->pixelMatrixId != Space::NO_PIXEL_MATRIX)
        FixtureSamplerCache::invalidate(int32_t(space->pixelMatrixId));
    m_snapshot.run(*this, {});
}

void CreateSpaceCommand::beforeEdit()
{
    ZelvoSelectionManager* selection = editing().selectionManager();
    if (!undoFollows() || !selection || m_spaceId < 0)
        return;
    selection->lock();
    if (selection->activeSpace() == Archive::ObjectId(m_spaceId))
        selection->setActiveSpace(Archive::ObjectId(m_parentId));
    selection->selectSpace(Archive::ObjectId(m_spaceId), SelectionManager::Deselect);
    selection->unlock();
}

void CreateSpaceCommand::afterEdit()
{
    if (isFirstRun() && m_spaceId >= 0) {
        if (ZelvoSelectionManager* selection = editing().selectionManager())
            selection->selectSpace(Archive::ObjectId(m_spaceId), SelectionManager::SelectExclusive);
        announceCreated(Space::ARRAY_ID, Archive::ObjectId(m_spaceId));
    }
    queueTimelineBuilds(m_builds);
}

// --- Deletion ----------------------------------------------------------------------------

DeleteSpacesCommand::DeleteSpacesCommand(const bitvector& spaces, const EditingContext& editing,
                                         SpaceEditingHooks* spaceEditor)
    : ZelvoUndoCommand(QObject::tr("Delete Spaces"), editing),
      m_spaceEditor(spaceEditor),
      m_spaces(SPACE_BITS),
      m_survivingAncestors(SPACE_BITS),
      m_instances(INSTANCE_BITS),
      m_fixturesToDelete(PellixOperations::FIXTURE_SET_BITS),
      m_patchedFixtures(PellixOperations::FIXTURE_SET_BITS),
      m_groups(GROUP_BITS),
      m_scenes(SCENE_BITS),
      m_stations(PellixOperations::STATION_SLOTS)
{
    UsageBits::forEachBit(spaces, [&](uint32_t spaceId) { setWithin(m_spaces, spaceId); });
    // The top space of the project is never deleted.
    m_spaces.reset(0);
    UsageBits::unite(m_spaces, UsageTracker::descendantsOfSpaces(m_spaces));

    UsageBits::forEachBit(m_spaces, [&](uint32_t spaceId) {
        UsageBits::unite(m_instances, UsageTracker::fixtureInstancesInSpace(int32_t(spaceId)));
        UsageBits::unite(m_scenes, UsageTracker::scenesInSpace(int32_t(spaceId)));
        UsageBits::unite(m_stations, UsageTracker::stationsInSpace(int32_t(spaceId)));
    });
    UsageBits::unite(m_groups, FixtureSamplerCache::spaceGroupsOfSpaces(m_spaces));

    // Fixtures whose every instance goes; patched ones stay without instances.
    UsageBits::forEachBit(m_instances, [&](uint32_t instanceId) {
        const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(instanceId));
        if (!instance || instance->fixtureId >= PellixOperations::FIXTURE_SET_BITS)
            return;
        const uint32_t fixtureId = instance->fixtureId;
        if (m_fixturesToDelete.test(fixtureId) || m_patchedFixtures.test(fixtureId))
            return;
        bitvector all(INSTANCE_BITS);
        UsageTracker::addInstancesOfFixture(int32_t(fixtureId), all);
        if (!all.is_subset_of(m_instances))
            return;
        const PatchCache* patch = PatchCache::instance();
        (patch && patch->isPatched(int32_t(fixtureId)) ? m_patchedFixtures : m_fixturesToDelete).set(fixtureId);
    });

    m_spaceToActivate = PellixOperations::commonAncestorSpace(m_spaces);
    if (m_spaceToActivate >= 0 && UsageBits::testInside(m_spaces, size_t(m_spaceToActivate))) {
        const auto space = Archive::get<Space>(Archive::ObjectId(m_spaceToActivate));
        m_spaceToActivate = space ? int32_t(space->location.spaceId) : -1;
    }

    UsageBits::forEachBit(m_spaces, [&](uint32_t spaceId) {
        const auto space = Archive::get<Space>(Archive::ObjectId(spaceId));
        // At most one step per space slot, so that a cycle of parents ends.
        SpaceCursor cursor(space ? int32_t(space->location.spaceId) : -1);
        for (size_t steps = 0; !cursor.atEnd() && steps < SPACE_BITS; ++steps, cursor.toParent()) {
            if (UsageBits::testInside(m_spaces, size_t(cursor.id())))
                break;
            setWithin(m_survivingAncestors, cursor.id());
        }
    });
    m_otherTouchStations = PellixOperations::touchStationsExcept(m_stations);
}

bool DeleteSpacesCommand::prepare()
{
    if (!m_spaces.any())
        return false;
    // A drag of a space about to go ends before the space does.
    if (SpaceEditingHooks* editor = m_spaceEditor)
        editor->onSpacesRemoved(m_spaces);
    return true;
}

void DeleteSpacesCommand::beforeEdit()
{
    ZelvoSelectionManager* selection = editing().selectionManager();
    if (!redoFollows() || !selection)
        return;
    selection->lock();
    selection->selectSpaces(m_spaces, SelectionManager::Deselect);
    selection->selectFixtures(m_fixturesToDelete, SelectionManager::Deselect);
    selection->selectFixtureInstances(m_instances, SelectionManager::Deselect);
    selection->selectGroups(m_groups, SelectionManager::Deselect);
    selection->selectScenes(m_scenes, SelectionManager::Deselect);
    selection->selectStations(m_stations, SelectionManager::Deselect);
    const Archive::ObjectId active = selection->activeSpace();
    if (active != Archive::INVALID_OBJECT && UsageBits::testInside(m_spaces, size_t(active)))
        selection->setActiveSpace(Archive::ObjectId(m_spaceToActivate));
    selection->unlock();
}

void DeleteSpacesCommand::run()
{
    m_snapshot.run(*this, [this] { deleteAll(); });
}

void DeleteSpacesCommand::deleteAll()
{
    // The held snapshot undoes the deletion; the operations' own records are not kept.
    PellixOperations::FixtureDeletion deletion;
    PellixOperations::deleteFixturesAndInstances(deletion, m_fixturesToDelete, m_instances, nullptr, m_builds);
    if (m_patchedFixtures.any()) {
        PellixOperations::FixtureCleaner cleaner;
        cleaner.clean(m_patchedFixtures, m_builds);
        cleaner.removeFromSpaceGroups(m_patchedFixtures, m_builds);
        PellixOperations::clearFixtureOrder(m_patchedFixtures);
    }
    deleteGroups();
    ZelvoOperations::deleteScenes(m_scenes, m_builds);
    PellixOperations::deleteStations(m_stations);
    PellixOperations::removeSpacesFromStations(m_spaces, m_otherTouchStations);
    PellixOperations::deleteSpaces(m_spaces, m_builds);
    FixtureSamplerCache::onSpacesChanged(m_survivingAncestors, m_builds);
}

void DeleteSpacesCommand::deleteGroups()
{
    bitvector pixelMatrices(PIXEL_MATRIX_BITS);
    PellixOperations::TimelineUndoEntries removedElements;
    // Group 0 lists every group.
    auto everything = Archive::edit<Group>(Archive::ObjectId(0));
    UsageBits::forEachBit(m_groups, [&](uint32_t groupId) {
        const auto group = PellixOperations::currentExisting<Group>(groupId);
        if (!group->isSpaceGroup())
            return;
        const FixOrGroupKey key = FixOrGroupKey::group(uint16_t(groupId));
        if (everything)
            everything->removeKey(key);
        PellixOperations::removeKeyFromTimelines(key, removedElements, m_builds);
        PellixOperations::addKeyTimelineBuilds(key, m_builds, false);
        UsageTracker::releaseNumber(GROUP_KIND, uint32_t(group->userId.number()), -1);
        setWithin(pixelMatrices, group->pixelMatrixId());
        Archive::remove(Group::ARRAY_ID, group);
    });
    PellixOperations::removeGroupsFromStations(m_groups, m_otherTouchStations);
    PellixOperations::deletePixelMatrices(pixelMatrices);
    PellixOperations::deleteFixtureSamplers(pixelMatrices);
}

void DeleteSpacesCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
}
