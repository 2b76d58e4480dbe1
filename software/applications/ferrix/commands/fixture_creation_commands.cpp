#include "commands/fixture_creation_commands.h"

#include <climits>
#include <set>

#include <QObject>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/operations/fixture_patch_operations.h"
#include "commands/operations/product_limit_checks.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "patch/patch_usage_calculator.h"
#include "ru_dev/commands/command_refusal.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/default_groups.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/patch_operations.h"
#include "ru_dev/operations/space_operations.h"
#include "spaces/space_contents.h"

namespace fixture_creation_detail {

constexpr int32_t FIXTURE_KIND = Fixture::ARRAY_ID;
constexpr size_t INSTANCE_BITS = 4000;

Archive::ConstObjectPtr<FixtureModel> typeOf(const PellixOperations::FixtureDescription& description)
{
    return description.fixtureModelId == Archive::INVALID_OBJECT
               ? Archive::ConstObjectPtr<FixtureModel>()
               : Archive::get<FixtureModel>(description.fixtureModelId);
}

void selectFixtures(const EditingContext& editing, const bitvector& fixtures, SelectionManager::SelectFlags flags)
{
    if (ZelvoSelectionManager* selection = editing.selectionManager())
        selection->selectFixtures(fixtures, flags);
}

void selectInstances(const EditingContext& editing, const bitvector& instances, SelectionManager::SelectFlags flags)
{
    if (ZelvoSelectionManager* selection = editing.selectionManager())
        selection->selectFixtureInstances(instances, flags);
}

// The samplers of the space and its ancestors, and the timelines that use the space.
void refreshSpace(int32_t spaceId, TimelineBuildMap& builds)
{
    if (spaceId < 0)
        return;
    FixtureSamplerCache::onSpacesAndAncestorsChanged(PellixOperations::spaceAndAncestors(spaceId), builds);
    PellixOperations::addSpaceTimelineBuilds(spaceId, builds);
}

// The channels one fixture of the type takes, all patch groups together.
uint64_t footprintOf(const FixtureModel& type)
{
    uint64_t channels = 0;
    for (const auto& [group, count] : type.patchGroupTotals())
        channels += count;
    return channels;
}

} // namespace fixture_creation_detail

// --- New fixtures placed in a space -----------------------------------------------------

namespace fixture_creation_detail {

std::vector<PellixOperations::AngledPosition> unturned(const std::vector<QPoint>& positions)
{
    std::vector<PellixOperations::AngledPosition> angled;
    angled.reserve(positions.size());
    for (const QPoint& position : positions)
        angled.push_back({QPointF(position), 0});
    return angled;
}

} // namespace fixture_creation_detail

CreateFixtureCommand::CreateFixtureCommand(FixtureModelKey fixtureModelKey, int32_t spaceId,
                                           const std::vector<QPoint>& positions, const EditingContext& editing)
    : CreateFixtureCommand(QObject::tr("New Fixture"), fixtureModelKey, spaceId,
                           fixture_creation_detail::unturned(positions), editing)
{
    // Every instance at the type's default angle.
    for (PellixOperations::AngledPosition& position : m_positions)
        position.angle = m_placement.angle;
}

CreateFixtureCommand::CreateFixtureCommand(const QString& title, FixtureModelKey fixtureModelKey, int32_t spaceId,
                                           std::vector<PellixOperations::AngledPosition> positions,
                                           const EditingContext& editing)
    : ZelvoUndoCommand(title, editing), m_positions(std::move(positions))
{
    ZelvoOperations::describeFixtureType(fixtureModelKey, m_description);
    m_description.orderPosition = nextOrderPosition(spaceId);
    m_placement.spaceId = spaceId;
    if (const auto type = fixture_creation_detail::typeOf(m_description)) {
        m_description.name = Fixture::defaultName(*type);
        PellixOperations::copyPlacementDefaults(m_placement, type->spec);
    }
}

bool CreateFixtureCommand::prepare()
{
    const auto type = fixture_creation_detail::typeOf(m_description);
    if (!type || m_positions.empty())
        return false;
    return ZelvoOperations::checkFixtureCapacity(m_positions.size(), *type);
}

void CreateFixtureCommand::apply()
{
    if (state() == NeverRun) {
        m_description.userNumber = UsageTracker::nextFreeNumber(fixture_creation_detail::FIXTURE_KIND, 0, true, -1);
        PellixOperations::createFixtures(m_creation, m_positions, m_description, m_placement, {}, m_builds);
    } else {
        ZelvoOperations::redoFixtureCreation(m_creation, m_cleaner, m_builds);
    }
    refreshSpace();
}

void CreateFixtureCommand::revert()
{
    ZelvoOperations::undoFixtureCreation(m_creation, m_cleaner, m_builds);
    refreshSpace();
}

void CreateFixtureCommand::refreshSpace()
{
    std::set<int32_t> spaces{m_placement.spaceId};
    for (const PellixOperations::AngledPosition& position : m_positions) {
        if (position.spaceId != -1)
            spaces.insert(position.spaceId);
    }
    for (const int32_t space : spaces)
        fixture_creation_detail::refreshSpace(space, m_builds);
}

void CreateFixtureCommand::beforeEdit()
{
    if (undoFollows())
        fixture_creation_detail::selectFixtures(editing(), m_creation.createdFixtures(), SelectionManager::Deselect);
}

void CreateFixtureCommand::afterEdit()
{
    if (isFirstRun()) {
        const bitvector created = m_creation.createdFixtures();
        fixture_creation_detail::selectFixtures(editing(), created, SelectionManager::SelectExclusive);
        announceCreated(Fixture::ARRAY_ID, created);
    }
    queueTimelineBuilds(m_builds);
}

// --- Further instances of a fixture -----------------------------------------------------

CreateFixtureInstanceCommand::CreateFixtureInstanceCommand(int32_t fixtureId,
                                                           const PellixOperations::InstancePlacement& placement,
                                                           const std::vector<QPoint>& positions,
                                                           const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("New Fixture Instance"), editing),
      m_fixtureId(fixtureId),
      m_positions(positions),
      m_placement(placement),
      m_created(fixture_creation_detail::INSTANCE_BITS)
{
}

bool CreateFixtureInstanceCommand::prepare()
{
    if (m_positions.empty() || !Archive::get<Fixture>(Archive::ObjectId(m_fixtureId)))
        return false;
    if (!PellixOperations::hasCapacityForFixtureInstances(m_positions.size()))
        return false;
    bitvector instances(fixture_creation_detail::INSTANCE_BITS);
    UsageTracker::addInstancesOfFixture(m_fixtureId, instances);
    m_orderPosition = instances.none() ? nextOrderPosition(m_placement.spaceId) : -1;
    return true;
}

void CreateFixtureInstanceCommand::create()
{
    for (const QPoint& position : m_positions) {
        const Archive::ObjectId id =
            PellixOperations::createFixtureInstance(Archive::ObjectId(m_fixtureId), QPointF(position), m_placement);
        if (id < m_created.size())
            m_created.set(id);
    }
    if (m_orderPosition != -1)
        PellixOperations::editExisting<Fixture>(uint32_t(m_fixtureId))->effectOrder = m_orderPosition;
    fixture_creation_detail::refreshSpace(m_placement.spaceId, m_builds);
}

void CreateFixtureInstanceCommand::apply()
{
    m_snapshot.run(*this, [this] { create(); });
}

void CreateFixtureInstanceCommand::revert()
{
    m_snapshot.run(*this, {});
}

void CreateFixtureInstanceCommand::beforeEdit()
{
    if (undoFollows())
        fixture_creation_detail::selectInstances(editing(), m_created, SelectionManager::Deselect);
}

void CreateFixtureInstanceCommand::afterEdit()
{
    if (isFirstRun())
        fixture_creation_detail::selectInstances(editing(), m_created, SelectionManager::SelectExclusive);
    queueTimelineBuilds(m_builds);
}

// --- New fixtures patched into a universe -----------------------------------------------

CreateAndPatchFixturesCommand::CreateAndPatchFixturesCommand(FixtureModelKey fixtureModelKey, uint64_t count,
                                                             int32_t universeId, int32_t startAddress,
                                                             const PatchIndex& recordsToReplace,
                                                             const EditingContext& editing, PatchCompletion completion)
    : ZelvoUndoCommand(QObject::tr("Patch Fixtures"), editing),
      m_count(count),
      m_universeId(universeId),
      m_nextAddress(startAddress),
      m_fixturesToDelete(ZelvoOperations::FIXTURE_SET_BITS),
      m_recordsToReplace(recordsToReplace),
      m_completion(std::move(completion))
{
    ZelvoOperations::describeFixtureType(fixtureModelKey, m_description);
    m_description.userNumber = 0;
    m_description.orderPosition = -1;
}

bool CreateAndPatchFixturesCommand::checkRoom() const
{
    using namespace fixture_creation_detail;
    const auto type = fixture_creation_detail::typeOf(m_description);
    const auto universe = Archive::get<Universe>(Archive::ObjectId(m_universeId));
    if (!universe)
        return false;
    const uint64_t needed = m_count * footprintOf(*type);
    const uint64_t room = uint64_t(universe->address().channelCount());
    if (m_nextAddress < 0 || uint64_t(m_nextAddress) + needed > room) {
        return refuseWithMessage(
            QObject::tr("There is not enough room in the universe to patch these fixtures."),
            QObject::tr("%n fixture(s) of this type need %1 channels from address %2, beyond the %3 channels of the "
                        "universe.",
                        nullptr, int(std::min<uint64_t>(m_count, INT_MAX)))
                .arg(needed)
                .arg(m_nextAddress)
                .arg(room));
    }
    return ZelvoOperations::checkFreeFixtureNumbers(m_count);
}

bool CreateAndPatchFixturesCommand::prepare()
{
    const auto type = fixture_creation_detail::typeOf(m_description);
    if (!type || m_count == 0)
        return false;
    if (!checkRoom())
        return false;
    m_fixturesToDelete = ZelvoOperations::orphanedFixtures(m_recordsToReplace, *PatchCache::instance());
    setText(patchTitle(PatchIndex(), m_recordsToReplace, m_fixturesToDelete));
    const uint64_t deleted = m_fixturesToDelete.count();
    const uint64_t newFixtures = m_count > deleted ? m_count - deleted : 0;
    if (!PellixOperations::hasCapacityForFixtures(newFixtures)
        || !PellixOperations::hasCapacityForFixtureElements(m_count * type->elements.size()))
        return false;
    if (UsageTracker::groupForFixtureModel(m_description.fixtureModelKey.value()) == -1
        && !PellixOperations::checkGroupCapacity(1, true))
        return false;
    return checkPatchCapacity(m_recordsToReplace, [&](PatchUsageCalculator& calculator) {
        calculator.addFixtureModel(*type, int(std::min<uint64_t>(m_count, INT_MAX)));
    });
}

void CreateAndPatchFixturesCommand::createFixtures()
{
    const auto type = fixture_creation_detail::typeOf(m_description);
    m_creation = PellixOperations::FixtureCreation();
    m_creation.fixtures.reserve(m_count);
    PellixOperations::DefaultGroupAssigner assigner(m_description, m_builds);
    uint32_t number = 0;
    for (uint64_t i = 0; i < m_count; ++i) {
        const uint32_t next = UsageTracker::nextFreeNumber(fixture_creation_detail::FIXTURE_KIND, number, true, -1);
        if (next == 0 || next <= number)
            break;
        number = next;
        auto fixture = PellixOperations::createFixture(m_description.fixtureModelId);
        PellixOperations::setFixtureUserNumber(*fixture, number, true);
        const Archive::ObjectId fixtureId = fixture->objectId();
        fixture = Archive::ObjectPtr<Fixture>();
        PellixOperations::CreatedFixture created;
        created.fixtureId = fixtureId;
        created.groupKey = assigner.add(fixtureId);
        created.groupPosition = INT32_MAX;
        m_creation.fixtures.push_back(std::move(created));
        for (const auto& [group, channels] : type->patchGroupTotals()) {
            ZelvoOperations::addFixturePatch(m_newRecords, int32_t(fixtureId), group, m_universeId,
                                             uint16_t(m_nextAddress));
            m_nextAddress += channels;
        }
    }
    m_creation.group = assigner.take();
    assigner.finish();
}

void CreateAndPatchFixturesCommand::apply()
{
    PellixOperations::removePatch(m_recordsToReplace, m_builds);
    PellixOperations::deleteFixturesAndInstances(m_deletion, m_fixturesToDelete,
                                                 bitvector(PellixOperations::INSTANCE_SET_BITS), nullptr, m_builds);
    if (state() == NeverRun)
        createFixtures();
    else
        ZelvoOperations::redoFixtureCreation(m_creation, m_cleaner, m_builds);
    PellixOperations::applyPatch(m_newRecords, m_builds);
}

void CreateAndPatchFixturesCommand::revert()
{
    PellixOperations::removePatch(m_newRecords, m_builds);
    ZelvoOperations::undoFixtureCreation(m_creation, m_cleaner, m_builds);
    m_deletion.restore(m_builds);
    m_deletion.clear();
    PellixOperations::applyPatch(m_recordsToReplace, m_builds);
}

void CreateAndPatchFixturesCommand::beforeEdit()
{
    if (undoFollows())
        fixture_creation_detail::selectFixtures(editing(), m_creation.createdFixtures(), SelectionManager::Deselect);
    else
        fixture_creation_detail::selectFixtures(editing(), m_fixturesToDelete, SelectionManager::Deselect);
}

void CreateAndPatchFixturesCommand::afterEdit()
{
    if (isFirstRun()) {
        const bitvector created = m_creation.createdFixtures();
        fixture_creation_detail::selectFixtures(editing(), created, SelectionManager::SelectExclusive);
        announceCreated(Fixture::ARRAY_ID, created);
        if (m_completion)
            m_completion(m_newRecords);
    }
    queueTimelineBuilds(m_builds);
}
