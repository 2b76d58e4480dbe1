#include "commands/commit_discovered_fixtures_command.h"

#include <set>

#include <QObject>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/operations/fixture_patch_operations.h"
#include "commands/operations/product_limit_checks.h"
#include "fixture_library/fixture_library.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "patch/patch_usage_calculator.h"
#include "ru_dev/commands/command_refusal.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/default_groups.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/fixture_deletion.h"
#include "ru_dev/operations/fixture_operations.h"
#include "ru_dev/operations/fixture_type_operations.h"
#include "ru_dev/operations/patch_operations.h"

namespace {

// The universes the application outputs to belong to controller 0.
constexpr int32_t OUTPUT_CONTROLLER = 0;

void deselect(const EditingContext& editing, const bitvector& fixtures)
{
    if (ZelvoSelectionManager* selection = editing.selectionManager())
        selection->selectFixtures(fixtures, SelectionManager::Deselect);
}

} // namespace

CommitDiscoveredFixturesCommand::CommitDiscoveredFixturesCommand(const EditingContext& editing,
                                                                 const FixtureLibrary* fixtureLibrary,
                                                                 const UniverseAddress& address,
                                                                 const DiscoveredFixtureSet& discovered,
                                                                 const PatchIndex& currentPatch)
    : ZelvoUndoCommand(QObject::tr("Commit Discovered Fixtures"), editing),
      m_fixtureLibrary(fixtureLibrary),
      m_universeId(UsageTracker::findUniverse(OUTPUT_CONTROLLER, address)),
      m_discovered(discovered),
      m_committed(ZelvoOperations::FIXTURE_SET_BITS),
      m_oldPatch(currentPatch),
      m_fixturesToDelete(ZelvoOperations::FIXTURE_SET_BITS)
{
}

// Every row's fixture type, from the project or else from the library. A row that would
// create a fixture of a type neither holds, or that names a fixture the project no longer
// has, refuses the whole commit: nothing may be deleted for a commit that cannot finish.
bool CommitDiscoveredFixturesCommand::collectTypes()
{
    m_types.clear();
    const FixtureLibrary* library = m_fixtureLibrary;
    for (const DiscoveredFixtureRow& row : m_discovered.rows) {
        if (row.fixtureId != -1) {
            if (row.fixtureId < 0 || size_t(row.fixtureId) >= m_committed.size()
                || !Archive::get<Fixture>(Archive::ObjectId(row.fixtureId)))
                return false;
            continue;
        }
        if (m_types.count(row.modelKey))
            continue;
        TypeSource source;
        source.projectId = UsageTracker::fixtureModelIdOfKey(row.modelKey);
        if (source.projectId == -1) {
            source.definition = library ? library->findFixtureModel(FixtureModelKey(row.modelKey)) : nullptr;
            if (!source.definition) {
                return refuseWithMessage(
                    QObject::tr("A discovered device has a fixture type that the fixture library does not know."),
                    QObject::tr("No fixtures were committed. Add the fixture type to the library and discover "
                                "again."));
            }
        }
        m_types.emplace(row.modelKey, source);
    }
    return true;
}

bool CommitDiscoveredFixturesCommand::checkCapacity() const
{
    uint64_t newFixtures = 0;
    uint64_t elements = 0;
    uint64_t newTypes = 0;
    uint64_t newGroups = 0;
    bitvector functions(64);
    std::set<uint32_t> grouped;
    for (const DiscoveredFixtureRow& row : m_discovered.rows) {
        if (row.fixtureId != -1)
            continue;
        ++newFixtures;
        const TypeSource& source = m_types.at(row.modelKey);
        const auto projectType = source.projectId == -1
                                     ? Archive::ConstObjectPtr<FixtureModel>()
                                     : Archive::get<FixtureModel>(Archive::ObjectId(source.projectId));
        const FixtureModel* type = projectType ? projectType.get() : source.definition;
        elements += type ? type->elements.size() : 0;
        if (grouped.insert(row.modelKey).second) {
            if (UsageTracker::groupForFixtureModel(row.modelKey) == -1)
                ++newGroups;
            if (source.projectId == -1) {
                ++newTypes;
                const bitvector unmapped = PellixOperations::unmappedFunctionIndices(*source.definition);
                if (unmapped.size() > functions.size())
                    functions.resize(unmapped.size());
                for (size_t index = unmapped.find_first(); index != bitvector::npos; index = unmapped.find_next(index))
                    functions.set(index);
            }
        }
    }
    const uint64_t deleted = m_fixturesToDelete.count();
    uint64_t released = 0;
    for (size_t id = m_fixturesToDelete.find_first(); id != bitvector::npos; id = m_fixturesToDelete.find_next(id))
        if (const auto fixture = Archive::get<Fixture>(Archive::ObjectId(id)); fixture && fixture->userId.number() != 0)
            ++released;
    if (!PellixOperations::hasCapacityForFixtures(newFixtures > deleted ? newFixtures - deleted : 0)
        || !PellixOperations::hasCapacityForFixtureElements(elements)
        || !ZelvoOperations::checkFreeFixtureNumbers(newFixtures, released))
        return false;
    if (newTypes > 0
        && (!PellixOperations::hasCapacityForFixtureModels(newTypes)
            || !PellixOperations::hasFunctionIdCapacity(functions.count())))
        return false;
    if (newGroups > 0 && !PellixOperations::checkGroupCapacity(newGroups, true))
        return false;
    return checkPatchCapacity(m_oldPatch, [&](PatchUsageCalculator& calculator) {
        for (const DiscoveredFixtureRow& row : m_discovered.rows) {
            Archive::ConstObjectPtr<FixtureModel> projectType;
            const FixtureModel* type = nullptr;
            if (row.fixtureId != -1) {
                if (const auto fixture = Archive::get<Fixture>(Archive::ObjectId(row.fixtureId)))
                    projectType = Archive::get<FixtureModel>(fixture->fixtureType);
            } else if (const TypeSource& source = m_types.at(row.modelKey); source.projectId != -1) {
                projectType = Archive::get<FixtureModel>(Archive::ObjectId(source.projectId));
            } else {
                type = source.definition;
            }
            if (projectType)
                type = projectType.get();
            if (type)
                calculator.addFixtureModel(*type, 1);
        }
    });
}

bool CommitDiscoveredFixturesCommand::prepare()
{
    if (m_discovered.rows.empty() || m_universeId == -1)
        return false;
    if (!collectTypes())
        return false;
    // Fixtures that were patched here and were not found again go.
    m_fixturesToDelete.reset();
    for (const PatchIndex::Entry& entry : m_oldPatch)
        if (entry.linkValue == -1 && entry.sourceId >= 0 && size_t(entry.sourceId) < m_fixturesToDelete.size())
            m_fixturesToDelete.set(size_t(entry.sourceId));
    for (const DiscoveredFixtureRow& row : m_discovered.rows)
        if (row.fixtureId >= 0)
            m_fixturesToDelete.reset(size_t(row.fixtureId));
    return checkCapacity();
}

int32_t CommitDiscoveredFixturesCommand::createFixtureFor(const DiscoveredFixtureRow& row)
{
    const int32_t typeId = UsageTracker::fixtureModelIdOfKey(row.modelKey);
    const uint32_t number = UsageTracker::nextFreeNumber(Fixture::ARRAY_ID, 0, true, -1);
    if (typeId == -1 || number == 0)
        return -1;
    auto fixture = PellixOperations::createFixture(Archive::ObjectId(typeId));
    PellixOperations::setFixtureUserNumber(*fixture, number, true);
    if (const auto type = Archive::getCurrent<FixtureModel>(Archive::ObjectId(typeId)))
        fixture->userId.setName(Fixture::defaultName(*type));
    const int32_t fixtureId = int32_t(fixture->objectId());
    for (const uint64_t uid : row.uids) {
        // The index answers as committed: the holder may be a fixture this edit deleted.
        const int32_t holder = UsageTracker::fixtureOfRdmUid(uid);
        if (holder >= 0 && holder != fixtureId)
            if (auto previous = Archive::edit<Fixture>(Archive::ObjectId(holder)); previous && previous->hasRdmUid(uid))
                previous->removeRdmUid(uid);
        fixture->addRdmUid(uid);
        UsageTracker::updateFixture(uid, fixtureId);
    }
    PellixOperations::addFixtureToDefaultGroup(*fixture, m_builds);
    return fixtureId;
}

void CommitDiscoveredFixturesCommand::commit()
{
    m_committed.reset();
    m_newPatch.clear();
    PellixOperations::removePatch(m_oldPatch, m_builds);
    PellixOperations::FixtureDeletion deletion;
    PellixOperations::deleteFixturesAndInstances(deletion, m_fixturesToDelete,
                                                 bitvector(PellixOperations::INSTANCE_SET_BITS), nullptr, m_builds);
    const FixtureLibrary* library = m_fixtureLibrary;
    for (const auto& [key, source] : m_types)
        if (source.projectId == -1 && UsageTracker::fixtureModelIdOfKey(key) == -1)
            PellixOperations::createFixtureModel(*library, *source.definition);
    for (const DiscoveredFixtureRow& row : m_discovered.rows) {
        int32_t fixtureId = row.fixtureId;
        if (fixtureId == -1) {
            fixtureId = createFixtureFor(row);
            // The numbers were counted in prepare; running out here ends the commit with
            // the fixtures made so far patched.
            if (fixtureId == -1)
                break;
        }
        ZelvoOperations::addFixturePatch(m_newPatch, fixtureId, row.personality, m_universeId, uint16_t(row.start));
        if (size_t(fixtureId) < m_committed.size())
            m_committed.set(size_t(fixtureId));
    }
    PellixOperations::applyPatch(m_newPatch, m_builds);
}

void CommitDiscoveredFixturesCommand::apply()
{
    m_snapshot.run(*this, [this] { commit(); });
}

void CommitDiscoveredFixturesCommand::revert()
{
    m_snapshot.run(*this, {});
}

void CommitDiscoveredFixturesCommand::beforeEdit()
{
    deselect(editing(), undoFollows() ? m_committed : m_fixturesToDelete);
}

void CommitDiscoveredFixturesCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
}
