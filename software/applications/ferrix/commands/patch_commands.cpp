#include "commands/patch_commands.h"

#include <set>

#include <QObject>
#include <QStringList>

#include "appengine/zelvo_selection_manager.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "commands/operations/fixture_patch_operations.h"
#include "naming/object_names.h"
#include "output/fixture.h"
#include "patch/patch_cache.h"
#include "patch/patch_usage_calculator.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/patch_operations.h"

void deselectFixtures(const EditingContext& editing, const bitvector& fixtures)
{
    if (fixtures.none())
        return;
    if (ZelvoSelectionManager* selection = editing.selectionManager())
        selection->selectFixtures(fixtures, SelectionManager::Deselect);
}

namespace {

// Up to two fixtures by name, more by count.
QString patchCommandFixtures(const std::set<int32_t>& fixtures)
{
    if (fixtures.size() > 2)
        return QObject::tr("%1 fixtures").arg(fixtures.size());
    QStringList names;
    for (const int32_t id : fixtures)
        names << ObjectNames::fixtureName(Archive::ObjectId(id), true);
    return names.join(QObject::tr(" and "));
}

} // namespace

QString patchTitle(const PatchIndex& recordsToAdd, const PatchIndex& recordsToRemove,
                   const bitvector& fixturesToDelete)
{
    std::set<int32_t> patched;
    for (const PatchPoint& record : recordsToAdd)
        patched.insert(record.sourceId);
    std::set<int32_t> unpatched;
    std::set<int32_t> deleted;
    for (const PatchPoint& record : recordsToRemove) {
        if (record.elementId < 0 || record.sourceId < 0 || patched.count(record.sourceId))
            continue;
        const auto fixture = size_t(record.sourceId);
        const bool goes = fixture < fixturesToDelete.size() && fixturesToDelete.test(fixture);
        (goes ? deleted : unpatched).insert(record.sourceId);
    }
    QStringList parts;
    if (!unpatched.empty())
        parts << QObject::tr("%1 unpatched").arg(patchCommandFixtures(unpatched));
    if (!deleted.empty())
        parts << QObject::tr("%1 deleted").arg(patchCommandFixtures(deleted));
    if (parts.isEmpty())
        return QObject::tr("Patch Fixtures");
    return QObject::tr("Patch Fixtures (%1)").arg(parts.join(QObject::tr(", ")));
}

// --- Patch ------------------------------------------------------------------------------

PatchFixturesCommand::PatchFixturesCommand(const PatchIndex& recordsToAdd, const PatchIndex& recordsToRemove,
                                           const EditingContext& editing, PatchCompletion completion)
    : ZelvoUndoCommand(QObject::tr("Patch Fixtures"), editing),
      m_recordsToAdd(recordsToAdd),
      m_recordsToRemove(recordsToRemove),
      m_fixturesToDelete(ZelvoOperations::FIXTURE_SET_BITS),
      m_completion(std::move(completion))
{
}

bool PatchFixturesCommand::prepare()
{
    if (m_recordsToAdd.empty())
        return false;
    m_fixturesToDelete = ZelvoOperations::orphanedFixtures(m_recordsToRemove, *PatchCache::instance());
    for (const PatchPoint& record : m_recordsToAdd)
        if (record.sourceId >= 0 && size_t(record.sourceId) < m_fixturesToDelete.size())
            m_fixturesToDelete.reset(size_t(record.sourceId));
    // Taking over another fixture's channels unpatches it there; the step says so where the
    // user reads what it did (Edit > Undo).
    setText(patchTitle(m_recordsToAdd, m_recordsToRemove, m_fixturesToDelete));
    return checkPatchCapacity(m_recordsToRemove,
                              [this](PatchUsageCalculator& calculator) { calculator.addRecords(m_recordsToAdd); });
}

void PatchFixturesCommand::apply()
{
    PellixOperations::removePatch(m_recordsToRemove, m_builds);
    PellixOperations::deleteFixturesAndInstances(m_deletion, m_fixturesToDelete,
                                                 bitvector(PellixOperations::INSTANCE_SET_BITS), nullptr, m_builds);
    PellixOperations::applyPatch(m_recordsToAdd, m_builds);
}

void PatchFixturesCommand::revert()
{
    PellixOperations::removePatch(m_recordsToAdd, m_builds);
    m_deletion.restore(m_builds);
    m_deletion.clear();
    PellixOperations::applyPatch(m_recordsToRemove, m_builds);
}

void PatchFixturesCommand::beforeEdit()
{
    if (redoFollows())
        deselectFixtures(editing(), m_fixturesToDelete);
}

void PatchFixturesCommand::afterEdit()
{
    if (isFirstRun() && m_completion)
        m_completion(m_recordsToAdd);
    queueTimelineBuilds(m_builds);
}

// --- Unpatch ----------------------------------------------------------------------------

UnpatchFixturesCommand::UnpatchFixturesCommand(const PatchIndex& recordsToRemove, const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Unpatch Fixtures"), editing),
      m_recordsToRemove(recordsToRemove),
      m_fixturesToDelete(ZelvoOperations::FIXTURE_SET_BITS)
{
}

bool UnpatchFixturesCommand::prepare()
{
    if (m_recordsToRemove.empty())
        return false;
    m_fixturesToDelete = ZelvoOperations::orphanedFixtures(m_recordsToRemove, *PatchCache::instance());
    return true;
}

void UnpatchFixturesCommand::apply()
{
    PellixOperations::removePatch(m_recordsToRemove, m_builds);
    PellixOperations::deleteFixturesAndInstances(m_deletion, m_fixturesToDelete,
                                                 bitvector(PellixOperations::INSTANCE_SET_BITS), nullptr, m_builds);
}

void UnpatchFixturesCommand::revert()
{
    m_deletion.restore(m_builds);
    m_deletion.clear();
    PellixOperations::applyPatch(m_recordsToRemove, m_builds);
}

void UnpatchFixturesCommand::beforeEdit()
{
    if (redoFollows())
        deselectFixtures(editing(), m_fixturesToDelete);
}

void UnpatchFixturesCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
}

// --- Move a patch to another fixture ----------------------------------------------------

MovePatchToFixtureCommand::MovePatchToFixtureCommand(int32_t sourceFixtureId, int32_t targetFixtureId,
                                                     const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Patch Fixture"), editing),
      m_sourceFixtureId(sourceFixtureId),
      m_targetFixtureId(targetFixtureId),
      m_sourceFixture(ZelvoOperations::FIXTURE_SET_BITS)
{
}

bool MovePatchToFixtureCommand::prepare()
{
    m_sourceRecords = PatchCache::instance()->index().selectFixture(m_sourceFixtureId);
    if (m_sourceRecords.empty() || m_sourceFixtureId == m_targetFixtureId)
        return false;
    m_targetRecords = ZelvoOperations::repatchRecords(m_sourceRecords, m_targetFixtureId);
    // Only the UIDs the target lacks: undo must not take one the target had before.
    const auto source = Archive::get<Fixture>(Archive::ObjectId(m_sourceFixtureId));
    const auto target = Archive::get<Fixture>(Archive::ObjectId(m_targetFixtureId));
    m_rdmUids.clear();
    if (source && target)
        for (const uint64_t uid : source->rdmUids)
            if (!target->hasRdmUid(uid))
                m_rdmUids.push_back(uid);
    if (size_t(m_sourceFixtureId) < m_sourceFixture.size())
        m_sourceFixture.set(size_t(m_sourceFixtureId));
    return true;
}

void MovePatchToFixtureCommand::apply()
{
    PellixOperations::removePatch(m_sourceRecords, m_builds);
    PellixOperations::applyPatch(m_targetRecords, m_builds);
    if (!m_rdmUids.empty()) {
        auto target = PellixOperations::editExisting<Fixture>(uint32_t(m_targetFixtureId));
        for (const uint64_t uid : m_rdmUids)
            target->addRdmUid(uid);
    }
    PellixOperations::deleteFixturesAndInstances(m_deletion, m_sourceFixture,
                                                 bitvector(PellixOperations::INSTANCE_SET_BITS), nullptr, m_builds);
    // The deleted source took its UIDs out of the index; they name the target now.
    for (const uint64_t uid : m_rdmUids)
        UsageTracker::updateFixture(uid, m_targetFixtureId);
}

void MovePatchToFixtureCommand::revert()
{
    m_deletion.restore(m_builds);
    m_deletion.clear();
    if (!m_rdmUids.empty()) {
        auto target = PellixOperations::editExisting<Fixture>(uint32_t(m_targetFixtureId));
        for (const uint64_t uid : m_rdmUids)
            target->removeRdmUid(uid);
    }
    PellixOperations::removePatch(m_targetRecords, m_builds);
    PellixOperations::applyPatch(m_sourceRecords, m_builds);
}

void MovePatchToFixtureCommand::beforeEdit()
{
    if (redoFollows())
        deselectFixtures(editing(), m_sourceFixture);
}

void MovePatchToFixtureCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
}
