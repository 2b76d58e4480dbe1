#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QStringList>

#include "appengine/usage_records.h"
#include "appengine/usage_tracker.h"
#include "archive/sequence_word.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "output/fixture.h"
#include "output/fixture_overrides.h"
#include "ru_dev/commands/rdm_uid_commands.h"

namespace rdm_uid_commands_test {
namespace {

// Three fixtures numbered 1 to 3 (ids in f); the second holds UIDs 0x20 and 0x40.
class RdmUidCommandsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        for (int number = 1; number <= 3; ++number)
            f.push_back(addFixture(number, number == 2 ? std::vector<uint64_t>{0x20, 0x40} : std::vector<uint64_t>{}));
    }

    static uint32_t addFixture(int number, std::vector<uint64_t> uids, Archive::ObjectId objectId = Archive::INVALID_OBJECT)
    {
        uint32_t id = 0;
        inContext([&] {
            auto fixture = Archive::ObjectPtr<Fixture>::fromNewObject(new Fixture());
            fixture->userId = UserObjectId(number, QStringLiteral("F%1").arg(number));
            fixture->rdmUids = std::move(uids);
            Archive::add(Fixture::ARRAY_ID, objectId, fixture);
            id = fixture->objectId();
            UsageTracker::claimFixtureNumber(*fixture);
        });
        return id;
    }

    static void removeFixture(uint32_t id)
    {
        inContext([&] {
            const auto fixture = Archive::getCurrent<Fixture>(Archive::ObjectId(id));
            UsageTracker::unclaimFixtureNumber(*fixture);
            Archive::remove(Fixture::ARRAY_ID, Archive::getCurrent(Fixture::ARRAY_ID, Archive::ObjectId(id)));
        });
    }

    // Every fixture's UID list, as the project stores it.
    static std::string state()
    {
        std::string text;
        for (auto it = Archive::iterateCurrent<Fixture>(); it.advance();) {
            text += std::to_string(it.current().objectId());
            text += ':';
            for (const uint64_t uid : it->rdmUids)
                text.append(1, ' ').append(std::to_string(uid));
            text += ";";
        }
        return text;
    }

    // The usage index's UID-to-fixture map as the calling thread sees it.
    static QStringList uidIndex()
    {
        QStringList lines;
        if (const auto record = UsageTracker::currentRecord<FixtureUsage>())
            for (const auto& [uid, fixtureId] : *record->uidMap)
                lines << QStringLiteral("%1->%2").arg(uid).arg(fixtureId);
        return lines;
    }

    void pushChecked(StackableCommand* command) { pushAndCompareWithIndex(command, &state, &uidIndex); }

    static std::vector<uint64_t> uidsOf(uint32_t id) { return Archive::get<Fixture>(Archive::ObjectId(id))->rdmUids; }
    static uint32_t sequenceOf(uint32_t id) { return Archive::get<Fixture>(Archive::ObjectId(id)).sequence(); }

    std::vector<uint32_t> f;
};

TEST_F(RdmUidCommandsTest, AddingKeepsTheListSortedAndTheIndexInStep)
{
    pushChecked(new AddRdmUidToFixtureCommand(f[1], 0x30));
    EXPECT_EQ(uidsOf(f[1]), (std::vector<uint64_t>{0x20, 0x30, 0x40}));
    EXPECT_EQ(UsageTracker::fixtureOfRdmUid(0x30), int32_t(f[1]));
    EXPECT_EQ(stack().text(0), QStringLiteral("Add RDM UID to Fixture"));

    pushChecked(new AddRdmUidToFixtureCommand(f[1], 0x10));
    EXPECT_EQ(uidsOf(f[1]), (std::vector<uint64_t>{0x10, 0x20, 0x30, 0x40}));
    stack().undo();
    stack().undo();
    EXPECT_EQ(uidsOf(f[1]), (std::vector<uint64_t>{0x20, 0x40}));
    EXPECT_EQ(UsageTracker::fixtureOfRdmUid(0x30), -1);
    EXPECT_EQ(UsageTracker::fixtureOfRdmUid(0x20), int32_t(f[1]));
}

TEST_F(RdmUidCommandsTest, RefusedChangesLeaveNoUndoEntry)
{
    // A UID another fixture holds, one the fixture holds itself, and one it does not hold.
    EXPECT_FALSE(undo.push(new AddRdmUidToFixtureCommand(f[0], 0x20)));
    EXPECT_FALSE(undo.push(new AddRdmUidToFixtureCommand(f[1], 0x40)));
    EXPECT_FALSE(undo.push(new RemoveRdmUidFromFixtureCommand(f[0], 0x20)));
    EXPECT_FALSE(undo.push(new AddRdmUidToFixtureCommand(999, 0x99)));
    EXPECT_EQ(stack().count(), 0);
    EXPECT_TRUE(uidsOf(f[0]).empty());
}

TEST_F(RdmUidCommandsTest, RemovingFreesTheUidForAnotherFixture)
{
    pushChecked(new RemoveRdmUidFromFixtureCommand(f[1], 0x20));
    EXPECT_EQ(uidsOf(f[1]), (std::vector<uint64_t>{0x40}));
    EXPECT_EQ(UsageTracker::fixtureOfRdmUid(0x20), -1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Remove RDM UID from Fixture"));

    pushChecked(new AddRdmUidToFixtureCommand(f[0], 0x20));
    EXPECT_EQ(UsageTracker::fixtureOfRdmUid(0x20), int32_t(f[0]));
}

TEST_F(RdmUidCommandsTest, OverridesGoToTheirFixturesOnceEach)
{
    FixtureOverrides overrides;
    // 0x20 is the second fixture's; 0x50 is stored under two fixtures and goes to the first.
    overrides.entries[f[0]] = FixtureOverrideEntry{{}, {0x60, 0x20, 0x50}, sequenceOf(f[0])};
    overrides.entries[f[2]] = FixtureOverrideEntry{{}, {0x50, 0x70}, Archive::SequenceWord::advanced(sequenceOf(f[2]), 3)};
    overrides.entries[f[1]] = FixtureOverrideEntry{{}, {0x80}, FixtureOverrideEntry::UNKNOWN_SEQUENCE};
    overrides.entries[77] = FixtureOverrideEntry{{}, {0x90}, sequenceOf(f[0])};

    auto* command = new ApplyRdmUidOverridesCommand(overrides);
    EXPECT_EQ(command->uids(), (ApplyRdmUidOverridesCommand::UidMap{{f[0], {0x60, 0x50}}, {f[2], {0x70}}}));
    pushChecked(command);
    EXPECT_EQ(stack().text(0), QStringLiteral("Apply RDM UID Overrides"));
    EXPECT_EQ(uidsOf(f[0]), (std::vector<uint64_t>{0x50, 0x60}));
    EXPECT_EQ(uidsOf(f[1]), (std::vector<uint64_t>{0x20, 0x40}));
    EXPECT_EQ(uidsOf(f[2]), (std::vector<uint64_t>{0x70}));
    EXPECT_EQ(UsageTracker::fixtureOfRdmUid(0x50), int32_t(f[0]));
    EXPECT_EQ(UsageTracker::fixtureOfRdmUid(0x80), -1);
}

TEST_F(RdmUidCommandsTest, OverridesForAReusedIdOrOnlyTakenUidsGiveNoUndoEntry)
{
    FixtureOverrides stale;
    stale.entries[f[2]] = FixtureOverrideEntry{{}, {0x70}, sequenceOf(f[2])};
    removeFixture(f[2]);
    ASSERT_EQ(addFixture(4, {}, Archive::ObjectId(f[2])), f[2]);
    EXPECT_FALSE(undo.push(new ApplyRdmUidOverridesCommand(stale)));

    FixtureOverrides taken;
    taken.entries[f[0]] = FixtureOverrideEntry{{}, {0x20, 0x40}, sequenceOf(f[0])};
    EXPECT_FALSE(undo.push(new ApplyRdmUidOverridesCommand(taken)));

    EXPECT_EQ(stack().count(), 0);
    EXPECT_TRUE(uidsOf(f[0]).empty());
    EXPECT_TRUE(uidsOf(f[2]).empty());
}

} // namespace
} // namespace rdm_uid_commands_test
