/*
 * Turns the requested keys into library entries and project ids once, in the constructor, then
 * lets prepare() check the capacity and apply() and revert() exchange types. Both directions
 * remove first and create or restore afterwards, which is the order the capacity check counts on.
 * Changes to the members go through whenCommitted(), so a run works on local copies until its
 * commit.
 */
#include "commands/fixture_library_commands.h"

#include <algorithm>

#include <QtCore/QObject>

#include "appengine/usage_tracker.h"
#include "fixture_library/fixture_library.h"
#include "output/fixture_model.h"

namespace fixture_library_commands_detail {

// Fixture types and functions share one capacity.
constexpr size_t FIXTURE_MODEL_BITS = 64;

} // namespace fixture_library_commands_detail

AddAndRemoveFixtureModelsCommand::AddAndRemoveFixtureModelsCommand(const std::vector<FixtureModelKey>& keysToAdd,
                                                                   const std::vector<FixtureModelKey>& keysToRemove,
                                                                   const EditingContext& editing,
                                                                   const FixtureLibrary* fixtureLibrary)
    : ZelvoUndoCommand(QObject::tr("Configure Fixture Library"), editing),
      m_fixtureLibrary(fixtureLibrary),
      m_created(fixture_library_commands_detail::FIXTURE_MODEL_BITS),
      m_toRemove(fixture_library_commands_detail::FIXTURE_MODEL_BITS),
      m_neededFunctions(fixture_library_commands_detail::FIXTURE_MODEL_BITS)
{
    using namespace fixture_library_commands_detail;
    const FixtureLibrary* library = fixtureLibrary;
    for (const FixtureModelKey key : keysToAdd) {
        // A key with no project id yields -1, and only such keys go on. Without a library nothing
        // is added, but removals still work.
        if (UsageTracker::fixtureModelIdOfKey(key.value()) != -1 || !library)
            continue;
        const FixtureModel* definition = library->findFixtureModel(key);
        // Duplicate keys are caught by comparing entry pointers, so a type listed twice is added
        // once.
        if (!definition || std::find(m_toAdd.begin(), m_toAdd.end(), definition) != m_toAdd.end())
            continue;
        m_toAdd.push_back(definition);
        // Only the first 64 library functions can be needed by a project.
        bitvector unmapped = PellixOperations::unmappedFunctionIndices(*definition);
        unmapped.resize(FIXTURE_MODEL_BITS);
        // Both sides of the union need the same width, hence the resize before it. A function that
        // two types need is counted once in prepare().
        m_neededFunctions |= unmapped;
    }
    for (const FixtureModelKey key : keysToRemove) {
        const int32_t id = UsageTracker::fixtureModelIdOfKey(key.value());
        // Rejects keys the project does not hold (-1) as well as ids that have no bit in
        // m_toRemove.
        if (id < 0 || size_t(id) >= FIXTURE_MODEL_BITS)
            continue;
        if (!UsageTracker::isUsed(FixtureModel::ARRAY_ID, id))
            m_toRemove.set(size_t(id));
    }
}

bool AddAndRemoveFixtureModelsCommand::prepare()
{
    if (m_toAdd.empty() && m_toRemove.none())
        return false;
    // Removals make room for additions: adding 5 and removing 2 asks for 3 places. Removing more
    // than is added asks for 0, because the unsigned subtraction would wrap.
    const uint64_t adding = m_toAdd.size();
    const uint64_t removing = m_toRemove.count();
    return PellixOperations::hasCapacityForFixtureModels(adding > removing ? adding - removing : 0) &&
           PellixOperations::hasFunctionIdCapacity(m_neededFunctions.count());
}

void AddAndRemoveFixtureModelsCommand::apply()
{
    PellixOperations::RemovedFixtureModels removed;
    PellixOperations::removeFixtureModels(m_toRemove, removed);
    // Only the first run creates types from the library. A redo restores the ones the last revert
    // kept, as m_toAdd is empty by then.
    if (state() == NeverRun) {
        bitvector created(m_created.size());
        for (const FixtureModel* definition : m_toAdd) {
            const int32_t id = PellixOperations::createFixtureModel(*m_fixtureLibrary, *definition);
            if (id >= 0 && size_t(id) < created.size())
                created.set(size_t(id));
        }
        // The set is captured by value because the local one is gone when the commit runs this.
        whenCommitted([this, created] {
            m_created = created;
            m_toAdd.clear();
        });
    } else {
        // A copy: the kept types stay with the command until the commit has stored them.
        PellixOperations::RemovedFixtureModels restoring = m_kept;
        PellixOperations::restoreFixtureModels(restoring);
    }
    whenCommitted([this, removed] { m_kept = removed; });
}

void AddAndRemoveFixtureModelsCommand::revert()
{
    PellixOperations::RemovedFixtureModels removed;
    PellixOperations::removeFixtureModels(m_created, removed);
    // Here m_kept still holds what the last apply removed. It is replaced with the created types
    // only at the commit, ready for a redo.
    PellixOperations::RemovedFixtureModels restoring = m_kept;
    PellixOperations::restoreFixtureModels(restoring);
    whenCommitted([this, removed] { m_kept = removed; });
}
