/*
 * Checks undoable commands that edit the members of a group, the address of a power supply and the
 * length of timelines. A command that would change nothing or break a rule is refused by the push,
 * which then returns false; an accepted one is applied at once and must survive undo and redo. The
 * first test class provides groups and records message boxes, and the classes for supplies and
 * timelines build on its setup. Where a command touches data that UsageTracker indexes, the tests
 * check the index along with the object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QMessageBox>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "operation_test_support.h"
#include "output/kinet_power_supply.h"
#include "programming/timeline.h"
#include "ru_dev/commands/group_contents_commands.h"
#include "ru_dev/commands/kinet_power_supply_commands.h"
#include "ru_dev/commands/timeline_length_commands.h"

namespace group_contents_commands_test {
namespace {

using Keys = std::vector<FixOrGroupKey>;

// Groups a, b and c (1-3); message boxes are recorded with their title.
class GroupContentsCommandsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        addThreeGroups(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
        // Replaces the real dialog, which would wait for a user. Refusals can then be checked by
        // their text, and silent ones by an empty list.
        Korvel::setMessageBoxRunner(
            [this](QMessageBox& box) { boxes << box.windowTitle() + QStringLiteral(": ") + box.text(); });
    }
    // The runner captures this test object, so it is taken out before the object is destroyed.
    void TearDown() override { Korvel::setMessageBoxRunner({}); }

    static FixOrGroupKey fixture(uint16_t id) { return FixOrGroupKey::fixture(id); }
    static FixOrGroupKey group(Archive::ObjectId id) { return FixOrGroupKey::group(uint16_t(id)); }

    static Keys keysOf(Archive::ObjectId groupId) { return Archive::get<Group>(groupId)->keys; }
    // Writes the members directly, without a command, so the undo stack stays empty. Index entries
    // are only added, for the groups among the new keys, so call it on a group that does not hold
    // other groups yet.
    static void setKeys(Archive::ObjectId groupId, const Keys& keys)
    {
        inContext([&] {
            auto g = Archive::edit<Group>(groupId);
            g->keys = keys;
            for (const FixOrGroupKey& key : keys)
                if (key.kind() == FixOrGroupKey::Kind::Group)
                    UsageTracker::addUsage(5, key.objectId(), 5, int32_t(groupId));
        });
    }

    // Which of the groups a, b and c each group uses, as the usage index says.
    QStringList indexFacts() const
    {
        // The groups are visited in a fixed order, so two lists taken at different moments can be
        // compared as a whole.
        QStringList facts;
        for (const Archive::ObjectId used : {a, b, c})
            facts << QStringLiteral("%1 used by %2").arg(used).arg(operation_test::idList(UsageTracker::usersOf(5, int32_t(used), 5)));
        return facts;
    }

    // Pushes, then checks the members after the push, an undo and a redo, with the usage
    // index as a rebuild gives it after each.
    void pushAndCompare(StackableCommand* command, Archive::ObjectId groupId, const Keys& done)
    {
        // A copy, not a reference into the archive, so it still holds the old members after the
        // command has changed the group.
        const Keys before = keysOf(groupId);
        // A failed ASSERT leaves only this helper; the test that called it goes on with its next
        // line.
        ASSERT_TRUE(undo.push(command));
        EXPECT_EQ(keysOf(groupId), done) << "apply";
        // The command updates the index step by step. Comparing it with a rebuilt index catches
        // entries that were forgotten or left behind, which the member list alone would not show.
        operation_test::expectIndexAsRebuilt([this] { return indexFacts(); }, "apply");
        stack().undo();
        EXPECT_EQ(keysOf(groupId), before) << "undo";
        operation_test::expectIndexAsRebuilt([this] { return indexFacts(); }, "undo");
        stack().redo();
        EXPECT_EQ(keysOf(groupId), done) << "redo";
        operation_test::expectIndexAsRebuilt([this] { return indexFacts(); }, "redo");
    }

    QStringList boxes;
};

TEST_F(GroupContentsCommandsTest, InsertedKeysTakeSuccessivePositionsAndOnlyAcceptedOnesGoIn)
{
    setKeys(a, {fixture(10), fixture(11), fixture(12)});
    // Insertion starts at position 2. Key 20 goes to 2, key 11 is already a member and uses up no
    // position, the group goes to 3 and key 21 to 4. The former member at 2, key 12, ends at 5.
    auto* command = new InsertKeysIntoGroupCommand(int32_t(a), {fixture(20), fixture(11), group(b), fixture(21)}, 2);
    EXPECT_EQ(command->text(), QStringLiteral("Edit Group Contents"));
    pushAndCompare(command, a, {fixture(10), fixture(11), fixture(20), group(b), fixture(21), fixture(12)});
    // After apply, undo and redo there is exactly one user, so the redo did not enter the group a
    // second time.
    EXPECT_EQ(UsageTracker::usersOf(5, int32_t(b), 5).size(), 1u);

    // Position -1 is accepted as well, here on a group without members, and the keys keep the
    // order in which they were given.
    pushAndCompare(new InsertKeysIntoGroupCommand(int32_t(c), {fixture(1), fixture(2)}, -1), c,
                   {fixture(1), fixture(2)});
}

TEST_F(GroupContentsCommandsTest, CyclesOwnKeysAndElementsOfDaliFixturesInAnOrdinaryGroupAreRefused)
{
    // This membership sets up two of the rows below: the reverse insertion would close a loop, and
    // inserting the same key again would make a duplicate.
    setKeys(b, {group(a)});
    const struct
    {
        Archive::ObjectId target;
        FixOrGroupKey key;
        const char* why;
    } refused[] = {
        {a, group(a), "a group into itself"},
        {a, group(b), "a group into a group it contains"},
        {a, FixOrGroupKey::daliFixture(3, 1), "a DALI fixture element into an ordinary group"},
        {b, group(a), "a key already present"},
    };
    // Each row holds a single key, so when that key is rejected nothing is left to insert and the
    // push itself fails.
    for (const auto& row : refused)
        EXPECT_FALSE(undo.push(new InsertKeysIntoGroupCommand(int32_t(row.target), {row.key}, -1))) << row.why;
    // A refused command must not leave an empty step that the user could undo.
    EXPECT_EQ(stack().count(), 0);

    // The kind is changed directly, and an otherwise acceptable fixture key is used, so the
    // refusal can come only from the kind of the group.
    inContext([&] { Archive::edit<Group>(c)->setKind(GroupKind::BuiltIn); });
    EXPECT_FALSE(undo.push(new InsertKeysIntoGroupCommand(int32_t(c), {fixture(1)}, -1))) << "neither ordinary nor space";
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(GroupContentsCommandsTest, RemovedMembersComeBackAtTheirFormerPositions)
{
    // The keys to remove are given in another order than the members, and one of them is no
    // member. Undo has to put the group back at position 1 and fixture 3 at position 3, so
    // positions must be remembered and not just the keys.
    setKeys(a, {fixture(1), group(b), fixture(2), fixture(3), group(c)});
    pushAndCompare(new RemoveKeysFromGroupCommand(int32_t(a), {fixture(3), group(b), fixture(9)}), a,
                   {fixture(1), fixture(2), group(c)});
    // The last step above was a redo, so the removed group must have no user again.
    EXPECT_TRUE(UsageTracker::usersOf(5, int32_t(b), 5).empty());
    EXPECT_FALSE(undo.push(new RemoveKeysFromGroupCommand(int32_t(a), {fixture(9)}))) << "nothing to remove";
}

// Supplies 1 and 2 at 10.0.0.1 and 10.0.0.2.
class KinetPowerSupplyAddressTest : public GroupContentsCommandsTest
{
protected:
    void SetUp() override
    {
        GroupContentsCommandsTest::SetUp();
        inContext([this] {
            // The addresses are 32-bit numbers with the first part in the highest byte: 0x0A000001
            // is 10.0.0.1.
            for (const uint32_t address : {0x0A000001u, 0x0A000002u}) {
                auto supply = Archive::create<KinetPowerSupply>();
                supply->setIpAddress(address);
                supplies.push_back(supply->objectId());
                // The supplies are made without a command, so they are entered in the index here.
                // The test for an address already in use relies on this entry.
                UsageTracker::updateKinetPowerSupply(int32_t(address), int32_t(supply->objectId()), true);
            }
        });
    }
    uint32_t addressOf(size_t index) const { return Archive::get<KinetPowerSupply>(supplies[index])->ipAddress(); }

    std::vector<Archive::ObjectId> supplies;
};

TEST_F(KinetPowerSupplyAddressTest, TheHostPartFollowsTheAddressClass)
{
    const struct
    {
        uint32_t address;
        bool valid;
    } rows[] = {
        {0, true},           {0x0A000000, false}, {0x0A000001, true},  {0x0A010000, true},
        {0xAC100000, false}, {0xAC100100, true},  {0xC0A80100, false}, {0xC0A80101, true},
        {0xE0000000, true},  {0xFFFFFFFF, true},
        // A host part of all ones passes: only the network's own address, which names no
        // device, is refused; output sends to a broadcast destination as it is given.
        {0x0AFFFFFF, true},  {0xC0A801FF, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SetKinetPowerSupplyAddressCommand::hasHostPart(row.address), row.valid)
            << KinetPowerSupply::ipAddressText(row.address).toStdString();
}

TEST_F(KinetPowerSupplyAddressTest, AddressesAreRefusedWithTheirMessageOrSwappedWithTheIndex)
{
    // Three refusals give only two messages: a zero host part and an address taken by the other
    // supply are reported, while setting the present address again stays silent.
    EXPECT_FALSE(undo.push(new SetKinetPowerSupplyAddressCommand(supplies[0], 0x0A000000)));
    EXPECT_FALSE(undo.push(new SetKinetPowerSupplyAddressCommand(supplies[0], 0x0A000002)));
    EXPECT_FALSE(undo.push(new SetKinetPowerSupplyAddressCommand(supplies[0], 0x0A000001))) << "unchanged: silent";
    EXPECT_EQ(boxes, (QStringList{
                         QStringLiteral("Set Power Supply Address: The address must have a non-zero host ID."),
                         QStringLiteral("Set Power Supply Address: The address 10.0.0.2 is already used by "
                                        "another power supply in the project."),
                     }));

    ASSERT_TRUE(undo.push(new SetKinetPowerSupplyAddressCommand(supplies[0], 0x0A000005)));
    EXPECT_EQ(addressOf(0), 0x0A000005u);
    // Each step must both enter the new address and release the old one. An old entry left behind
    // would keep that address blocked for other supplies.
    EXPECT_TRUE(UsageTracker::isKinetPowerSupplyInUse(0x0A000005));
    EXPECT_FALSE(UsageTracker::isKinetPowerSupplyInUse(0x0A000001));
    stack().undo();
    EXPECT_EQ(addressOf(0), 0x0A000001u);
    EXPECT_TRUE(UsageTracker::isKinetPowerSupplyInUse(0x0A000001));
    EXPECT_FALSE(UsageTracker::isKinetPowerSupplyInUse(0x0A000005));
    stack().redo();
    EXPECT_EQ(addressOf(0), 0x0A000005u);

    // No address passes the host test; the index keeps no supply under it, so any
    // number of supplies may have none.
    boxes.clear();
    ASSERT_TRUE(undo.push(new SetKinetPowerSupplyAddressCommand(supplies[1], 0)));
    // This push would fail as a duplicate if the zero set just before counted as an address in
    // use.
    ASSERT_TRUE(undo.push(new SetKinetPowerSupplyAddressCommand(supplies[0], 0)));
    EXPECT_EQ(addressOf(0), 0u);
    EXPECT_EQ(addressOf(1), 0u);
    EXPECT_TRUE(boxes.isEmpty());
}

// Timelines 10 s long: one without flags, one with its last flag at 4000 ms.
class TimelineLengthTest : public GroupContentsCommandsTest
{
protected:
    void SetUp() override
    {
        GroupContentsCommandsTest::SetUp();
        inContext([this] {
            for (int i = 0; i < 2; ++i) {
                auto timeline = Archive::create<Timeline>();
                timeline->setLength(10000);
                // Only the second timeline gets flags, so one command over both can show that each
                // timeline is judged separately.
                if (i == 1) {
                    timeline->insertFlag(2000, 0, UserObjectId(1, QString()));
                    timeline->insertFlag(4000, 1, UserObjectId(2, QString()));
                }
                timelines.push_back(timeline->objectId());
            }
        });
    }
    int32_t lengthOf(size_t index) const { return Archive::get<Timeline>(timelines[index])->getLength(); }
    bitvector both() const
    {
        // The set is indexed by object id, so its size has to be larger than the ids given to the
        // two timelines.
        bitvector set(500);
        for (const Archive::ObjectId id : timelines)
            set.set(id);
        return set;
    }

    std::vector<Archive::ObjectId> timelines;
};

TEST_F(TimelineLengthTest, TimelinesShorterThanTheirLastFlagOrOneSecondAreLeftOut)
{
    // 3000 lies before the flag at 4000, so the second timeline is left out while the first is
    // still changed. One unsuitable timeline does not stop the command for the others.
    EXPECT_EQ(SetTimelineLengthCommand(both(), 3000).lengths(), (std::map<uint32_t, int32_t>{{timelines[0], 3000}}));
    EXPECT_TRUE(SetTimelineLengthCommand(both(), 999).lengths().empty());
    // 1000 is the shortest length allowed and 999 is too short for both. The count is 1 because
    // the flags still exclude the second timeline.
    EXPECT_EQ(SetTimelineLengthCommand(both(), 1000).lengths().size(), 1u);
    EXPECT_TRUE(SetTimelineLengthCommand(both(), 10000).lengths().empty()) << "already that long";

    // A length equal to the time of the last flag is allowed, so both timelines are changed. They
    // share one command and therefore one undo step.
    auto* command = new SetTimelineLengthCommand(both(), 4000);
    EXPECT_EQ(command->text(), QStringLiteral("Set Timeline Length"));
    ASSERT_TRUE(undo.push(command));
    EXPECT_EQ(lengthOf(0), 4000);
    EXPECT_EQ(lengthOf(1), 4000);
    stack().undo();
    EXPECT_EQ(lengthOf(0), 10000);
    EXPECT_EQ(lengthOf(1), 10000);
    stack().redo();
    EXPECT_EQ(lengthOf(1), 4000);
    // This form takes a single timeline id instead of a set. It also shows that a timeline can be
    // made longer than it was at first.
    ASSERT_TRUE(undo.push(new SetTimelineLengthCommand(uint32_t(timelines[0]), 20000)));
    EXPECT_EQ(lengthOf(0), 20000);
}

} // namespace
} // namespace group_contents_commands_test
