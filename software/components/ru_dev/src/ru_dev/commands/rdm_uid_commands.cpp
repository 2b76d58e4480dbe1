/*
 * Binds RDM UIDs to fixtures and releases them again, one at a time or as a batch taken from
 * stored overrides. Every change goes through addUid() or removeUid(), which edit the fixture's
 * own list and the usage index as a pair. The single commands check their preconditions in
 * prepare(), against both the index and the fixture. The batch command instead filters its UIDs in
 * the constructor, so its prepare() just asks whether any are left.
 */
#include "ru_dev/commands/rdm_uid_commands.h"

#include <set>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include "appengine/usage_tracker.h"
#include "archive/sequence_word.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_overrides.h"
#include "ru_dev/operations/existing_objects.h"

namespace rdm_uid_commands_detail {

// The fixture and the usage index change together, so that the index's UID-to-fixture
// map always names the fixture whose list holds the UID.
void addUid(uint32_t fixtureId, uint64_t uid)
{
    PellixOperations::editExisting<Fixture>(fixtureId)->addRdmUid(uid);
    UsageTracker::updateFixture(uid, int32_t(fixtureId));
}

void removeUid(uint32_t fixtureId, uint64_t uid)
{
    PellixOperations::editExisting<Fixture>(fixtureId)->removeRdmUid(uid);
    UsageTracker::removeFixtureRdmUid(uid);
}

} // namespace rdm_uid_commands_detail

using namespace rdm_uid_commands_detail;

// --- One UID ----------------------------------------------------------------------------

RdmUidOfFixtureCommand::RdmUidOfFixtureCommand(const QString& title, uint32_t fixtureId, uint64_t uid,
                                               QUndoCommand* parent)
    : ArchiveCommand(title, parent), m_fixtureId(fixtureId), m_uid(uid)
{
}

bool RdmUidOfFixtureCommand::fixtureHoldsUid() const
{
    const auto fixture = Archive::get<Fixture>(Archive::ObjectId(m_fixtureId));
    return fixture && fixture->hasRdmUid(m_uid);
}

void RdmUidOfFixtureCommand::bind()
{
    addUid(m_fixtureId, m_uid);
}

void RdmUidOfFixtureCommand::unbind()
{
    removeUid(m_fixtureId, m_uid);
}

AddRdmUidToFixtureCommand::AddRdmUidToFixtureCommand(uint32_t fixtureId, uint64_t uid, QUndoCommand* parent)
    : RdmUidOfFixtureCommand(QObject::tr("Add RDM UID to Fixture"), fixtureId, uid, parent)
{
}

bool AddRdmUidToFixtureCommand::prepare()
{
    // The index gives -1 for a UID without an owner. The fixture's existence needs its own test,
    // because fixtureHoldsUid() is also false for a missing fixture and its negation would let the
    // command through.
    return UsageTracker::fixtureOfRdmUid(m_uid) == -1 && Archive::get<Fixture>(Archive::ObjectId(m_fixtureId))
           && !fixtureHoldsUid();
}

RemoveRdmUidFromFixtureCommand::RemoveRdmUidFromFixtureCommand(uint32_t fixtureId, uint64_t uid,
                                                               QUndoCommand* parent)
    : RdmUidOfFixtureCommand(QObject::tr("Remove RDM UID from Fixture"), fixtureId, uid, parent)
{
}

// --- Overrides ---------------------------------------------------------------------------

ApplyRdmUidOverridesCommand::ApplyRdmUidOverridesCommand(const FixtureOverrides& overrides, QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("ApplyRdmUidOverridesCommand", "Apply RDM UID Overrides"), parent)
{
    // UIDs already taken here: the index only knows the committed owners.
    std::set<uint64_t> taken;
    for (const auto& [fixtureId, entry] : overrides.entries) {
        // Without a known sequence there is no generation to compare, so the entry cannot be tied
        // to the present fixture. A skipped entry puts nothing into taken, which leaves its UIDs
        // open to a later entry.
        if (entry.fixtureSequence == FixtureOverrideEntry::UNKNOWN_SEQUENCE)
            continue;
        const auto fixture = Archive::get<Fixture>(fixtureId);
        // The id may have been freed and given to another fixture since the entry was made.
        if (!fixture
            || Archive::SequenceWord::generation(fixture.sequence())
                   != Archive::SequenceWord::generation(entry.fixtureSequence))
            continue;
        for (const uint64_t uid : entry.rdmUids) {
            // insert() reports false for a UID seen before, also within one entry. If UID 7 is
            // stored under fixtures 2 and 4 and 2 comes first, m_uids becomes {2: [7]}.
            if (UsageTracker::fixtureOfRdmUid(uid) != -1 || !taken.insert(uid).second)
                continue;
            // The map entry is created here and not earlier, so a fixture that gets no UID leaves
            // m_uids empty for prepare().
            m_uids[uint32_t(fixtureId)].push_back(uid);
        }
    }
}

// Binds the choice made in the constructor without filtering again, so a redo restores the same
// pairs.
void ApplyRdmUidOverridesCommand::apply()
{
    for (const auto& [fixtureId, uids] : m_uids)
        for (const uint64_t uid : uids)
            addUid(fixtureId, uid);
}

// No UID occurs twice in m_uids, so the removals do not depend on each other and need no reverse
// order.
void ApplyRdmUidOverridesCommand::revert()
{
    for (const auto& [fixtureId, uids] : m_uids)
        for (const uint64_t uid : uids)
            removeUid(fixtureId, uid);
}
