/*
 * Pushes the commands that create and delete space groups onto an undo stack and compares the
 * stored project and the usage index before and after. SetUp lays down four fixtures, and the
 * tests name them by position rather than by object id. Most of the work goes through
 * pushAndCompareGroups(), which dumps the objects as text and checks the index against a rebuilt
 * one after apply, undo and redo. The create commands of a test share one colour variable, so
 * their order decides the colours they get.
 */
#include <gtest/gtest.h>

#include <string>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/group_commands.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_sampler.h"
#include "output/pixel_matrix.h"
#include "scene_test_support.h"
#include "stations/touch_station.h"

namespace group_commands_test {
namespace {

using scene_test::bits;
using scene_test::inContext;

// The scene fixture's spaces (root; B and C inside it) with the group roots, fixtures 0
// and 1 placed in B, 2 in C and 3 nowhere.
class GroupCommandsTest : public scene_test::SceneContextTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the loop below places instances in its spaces childB
        // and childC.
        SceneContextTest::SetUp();
        inContext([this] {
            auto* allGroups = new Group();
            allGroups->setKind(GroupKind::BuiltIn);
            addNewObject(Group::ALL_GROUPS, allGroups);
            // The position in this list is the index that fixtureSet() and the tests use. A space
            // of -1 ends the round before an instance is made, so that fixture is stored but
            // stands nowhere.
            for (const int32_t space : {childB, childB, childC, -1}) {
                auto fixture = Archive::create<Fixture>();
                fixtures.push_back(int32_t(fixture->objectId()));
                UsageTracker::claimFixtureNumber(*fixture);
                if (space < 0)
                    continue;
                auto instance = Archive::create<FixtureInstance>();
                instance->fixtureId = fixture->objectId();
                // The instances share one point, and the matrix size of 1 by 1 expected in the
                // first test depends on that.
                instance->location = SpaceLocation(Archive::ObjectId(space), QPointF(50, 50));
                UsageTracker::updateFixtureInstance(*instance);
            }
        });
    }

    bitvector fixtureSet(std::initializer_list<int64_t> indexes) const
    {
        // Takes positions in `fixtures`, not object ids, and sets the bit of the id found there. A
        // position must be below 4, as operator[] does not check it, and the ids must stay below
        // the 2000 bits of the set.
        bitvector set(2000);
        for (const int64_t index : indexes)
            set.set(size_t(fixtures[size_t(index)]));
        return set;
    }

    // Groups, pixel matrices, samplers and what the index says of their sources and numbers.
    std::string groupState() const
    {
        QStringList rows;
        for (auto it = Archive::iterate<Group>(); it.advance();) {
            QStringList keys;
            for (const FixOrGroupKey& key : it->keys)
                keys << QString::number(key.value(), 16);
            // A negative id means that the group has no matrix. Its source is then written as 0
            // without asking the index.
            const int32_t matrix = it->pixelMatrixId();
            rows << QStringLiteral("group %1 #%2 '%3' kind %4 space %5 matrix %6 colour %7 [%8] source %9")
                        .arg(it.current().objectId())
                        .arg(it->userId.number())
                        .arg(it->userId.name())
                        .arg(int(it->kind()))
                        .arg(it->spaceId())
                        .arg(matrix)
                        .arg(it->colour, 0, 16)
                        .arg(keys.join(QLatin1Char(',')))
                        .arg(matrix >= 0 ? UsageTracker::samplerSource(matrix) : 0, 0, 16);
        }
        for (auto it = Archive::iterate<PixelMatrix>(); it.advance();)
            rows << QStringLiteral("matrix %1").arg(it.current().objectId());
        for (auto it = Archive::iterate<FixtureSampler>(); it.advance();)
            rows << QStringLiteral("sampler %1").arg(it.current().objectId());
        // Only the keys of the fixture pages are written. The default page is left out, so a test
        // that cares about it has to look at it separately, as the delete test does.
        for (auto it = Archive::iterate<TouchStation>(); it.advance();)
            for (const PageSet& pages : it->pageSets)
                for (const auto& [key, list] : pages.fixturePages)
                    rows << QStringLiteral("station %1 page %2/%3").arg(it.current().objectId()).arg(key.kind).arg(key.id);
        // One digit for each of the numbers 1 to 4, with 1 for free: when groups hold the numbers
        // 1 and 2, the text is "0011".
        QString numbers;
        for (uint32_t number = 1; number <= 4; ++number)
            numbers += UsageTracker::isNumberFree(Group::ARRAY_ID, number, -1) ? QLatin1Char('1') : QLatin1Char('0');
        rows << QStringLiteral("free group numbers %1").arg(numbers);
        return rows.join(QLatin1Char('\n')).toStdString();
    }

    QStringList groupIndexFacts() const
    {
        // Asks the usage tracker alone and reads no stored group, so the answers can be taken once
        // from the kept index and once from a rebuilt one. Only sampler ids 0 to 11 are covered.
        QStringList facts;
        for (int32_t sampler = 0; sampler < 12; ++sampler)
            facts << QString::number(UsageTracker::samplerSource(sampler), 16);
        QString numbers;
        for (uint32_t number = 1; number <= 4; ++number)
            numbers += UsageTracker::isNumberFree(Group::ARRAY_ID, number, -1) ? QLatin1Char('1') : QLatin1Char('0');
        return facts << numbers;
    }

    // Push, undo, redo, undo, redo: the state and the index as rebuilt after each.
    void pushAndCompareGroups(StackableCommand* command)
    {
        const auto index = [this](const char* when) {
            appengine_test::expectIndexAsRebuilt([this] { return groupIndexFacts(); }, when);
        };
        const std::string before = groupState();
        // A failed ASSERT leaves this helper but not the test that called it, so the caller still
        // runs its own checks after a refused push.
        ASSERT_TRUE(undo.push(command));
        const std::string done = groupState();
        EXPECT_NE(done, before);
        index("apply");
        // The second round undoes what a redo made, not what the first run made. Because the rows
        // contain object ids, a redo that stored its objects under new ids would fail the
        // comparison with `done`.
        for (int i = 0; i < 2; ++i) {
            undo.baseStack()->undo();
            EXPECT_EQ(groupState(), before) << "undo";
            index("undo");
            undo.baseStack()->redo();
            EXPECT_EQ(groupState(), done) << "redo";
            index("redo");
        }
    }

    bitvector selectedGroups() const
    {
        // The size 1867 is also the one given to bits() in the comparisons, so both sides have the
        // same length.
        return appengine_test::selectedIds(selectionManager(), Group::ARRAY_ID, 1867);
    }

    std::vector<int32_t> fixtures;
    // The colour the next space group takes, as the application keeps it across commands.
    uint32_t nextSpaceColour = 0;
};

TEST_F(GroupCommandsTest, AGroupFromTheSelectionOwnsAPixelMatrixAndIsSelectedOnce)
{
    // Has to exist before the push, or the event of the first run would be missed.
    scene_test::CreatedEventCounter events;
    auto* command = new CreateGroupCommand(fixtureSet({1, 0}), editing(), nextSpaceColour);
    EXPECT_EQ(command->text(), QStringLiteral("Create Group from Selection"));
    pushAndCompareGroups(command);
    const int32_t groupId = command->groupId();
    const auto group = Archive::get<Group>(Archive::ObjectId(groupId));
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->isSpaceGroup());
    EXPECT_EQ(group->spaceId(), childB);
    // The fixtures were named as 1, 0 but the keys are expected as 0, 1: a bit set does not keep
    // the order in which its bits were set.
    EXPECT_EQ(group->keys, (std::vector<FixOrGroupKey>{FixOrGroupKey::fixture(uint16_t(fixtures[0])),
                                                       FixOrGroupKey::fixture(uint16_t(fixtures[1]))}));
    EXPECT_EQ(group->pixelMatrixId(), command->pixelMatrixId());
    // Laid out from the group's fixtures by the command that made it (it kept the size of a
    // new matrix, and no fixture, until something else changed): both stand at one point,
    // which makes a grid of one cell.
    EXPECT_EQ(Archive::get<PixelMatrix>(Archive::ObjectId(group->pixelMatrixId()))->size(), QSize(1, 1));
    // The source holds 5 in its low 32 bits and the group id above them, so group 7 would give
    // 0x700000005. The id is widened before the shift because a 32-bit value cannot be shifted by
    // 32. The matrix id serves as the sampler id here.
    EXPECT_EQ(UsageTracker::samplerSource(group->pixelMatrixId()), uint64_t(5) | uint64_t(groupId) << 32);
    EXPECT_EQ(group->colour, 0xFFEE1C25u);
    EXPECT_EQ(events.take(), 1) << "one event, on the first run only";
    // The helper ended with a redo, so the group exists at this point although it is not selected.
    EXPECT_TRUE(selectedGroups().none()) << "undo deselected it and no redo selects it again";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(GroupCommandsTest, FixturesOfTwoSpacesOrOfNoSpaceAreRefusedSilently)
{
    EXPECT_FALSE(undo.push(new CreateGroupCommand(fixtureSet({0, 2}), editing(), nextSpaceColour)));
    EXPECT_FALSE(undo.push(new CreateGroupCommand(fixtureSet({3}), editing(), nextSpaceColour)));
    // The cast picks the constructor that takes a space id instead of a set of fixtures, here with
    // no space to put the group in.
    EXPECT_FALSE(undo.push(new CreateGroupCommand(int32_t(-1), editing(), nextSpaceColour)));
    EXPECT_TRUE(messages.isEmpty());
    // A refused command leaves no entry on the stack, so there is nothing to undo.
    EXPECT_EQ(undo.baseStack()->count(), 0);
}

TEST_F(GroupCommandsTest, SuccessiveGroupsTakeTheCycleSkippingTheSpaceColour)
{
    inContext([this] { Archive::edit<Space>(Archive::ObjectId(childB))->colour = 0xFFF58225; });
    std::vector<uint32_t> colours;
    // Eleven rounds are enough to see the cycle wrap. The space's own colour 0xFFF58225 does not
    // turn up, nine others do, and so the tenth group takes the first colour again and the
    // eleventh the second.
    for (int i = 0; i < 11; ++i) {
        auto* command = new CreateGroupCommand(childB, editing(), nextSpaceColour);
        EXPECT_EQ(command->text(), QStringLiteral("Create Empty Group"));
        ASSERT_TRUE(undo.push(command));
        EXPECT_EQ(selectedGroups(), bits(1867, {command->groupId()})) << "the new group alone is selected";
        colours.push_back(Archive::get<Group>(Archive::ObjectId(command->groupId()))->colour);
    }
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFEE1C25, 0xFFFEF102, 0xFF70BE44, 0xFF03A45E, 0xFF00ACAC, 0xFF0465B2,
                                              0xFF21409A, 0xFF592F93, 0xFFA3218E, 0xFFEE1C25, 0xFFFEF102}));
}

TEST_F(GroupCommandsTest, TheSixtyFirstGroupOfASpaceIsRefusedWithTheSpaceMessage)
{
    // The space is filled directly in the archive rather than by commands, so the single push
    // below already meets the limit.
    inContext([this] {
        for (int i = 0; i < CreateGroupCommand::MAX_GROUPS_PER_SPACE; ++i)
            Archive::create<Group>()->makeSpaceGroup(childC);
    });
    EXPECT_FALSE(undo.push(new CreateGroupCommand(childC, editing(), nextSpaceColour)));
    EXPECT_EQ(messages, QStringList{QStringLiteral("There is insufficient capacity to add any more groups to this "
                                                   "space. You can only add 60 groups to a space.")});
    EXPECT_TRUE(undo.push(new CreateGroupCommand(childB, editing(), nextSpaceColour))) << "another space has room";
}

TEST_F(GroupCommandsTest, DeletingSpaceGroupsTakesTheirMatricesSamplersAndStationPages)
{
    auto* first = new CreateGroupCommand(fixtureSet({0}), editing(), nextSpaceColour);
    ASSERT_TRUE(undo.push(first));
    auto* second = new CreateGroupCommand(childC, editing(), nextSpaceColour);
    ASSERT_TRUE(undo.push(second));
    Archive::ObjectId plain = 0;
    inContext([&] {
        // Without makeSpaceGroup() this stays an ordinary group, which the delete command has to
        // pass over.
        plain = Archive::create<Group>()->objectId();
        auto station = Archive::create<TouchStation>();
        PageSet pages;
        // Two pages with different kinds of key: kind 1 with the id of the group to be deleted and
        // kind 0 with a space's id. Only the first may go, and the default page points at it.
        pages.fixturePages[Touch::FixturePageKey{1, uint32_t(first->groupId())}] = {};
        pages.fixturePages[Touch::FixturePageKey{0, uint32_t(childB)}] = {};
        pages.defaultPage.target = Touch::FixturePageKey{1, uint32_t(first->groupId())};
        station->pageSets = {pages};
    });
    // A set without one space group is refused, whereas the mixed set below is accepted and only
    // its space group is deleted.
    EXPECT_FALSE(undo.push(new DeleteGroupsCommand(bits(1867, {int64_t(plain)}), editing()))) << "no space group";

    // Each create command selected its own group alone, so both are selected again here to show
    // that deleting one leaves the other selected.
    selectionManager().selectGroups(bits(1867, {first->groupId(), second->groupId()}), SelectionManager::SelectExclusive);
    auto* command = new DeleteGroupsCommand(bits(1867, {first->groupId(), int64_t(plain)}), editing());
    EXPECT_EQ(command->text(), QStringLiteral("Delete Groups"));
    pushAndCompareGroups(command);
    // `first` is still on the undo stack, so its ids can be read although the objects they name
    // are gone.
    EXPECT_FALSE(Archive::get<Group>(Archive::ObjectId(first->groupId())));
    EXPECT_FALSE(Archive::get<PixelMatrix>(Archive::ObjectId(first->pixelMatrixId())));
    // Looked up by the matrix id, since the sampler is stored under the same one.
    EXPECT_FALSE(Archive::get<FixtureSampler>(Archive::ObjectId(first->pixelMatrixId())));
    EXPECT_TRUE(Archive::get<Group>(plain)) << "not a space group: left alone";
    EXPECT_EQ(selectedGroups(), bits(1867, {second->groupId()}));
    for (auto it = Archive::iterate<TouchStation>(); it.advance();) {
        EXPECT_EQ(it->pageSets.front().fixturePages.size(), 1u) << "the space page stays";
        EXPECT_FALSE(it->pageSets.front().defaultPage.target) << "the default page showed the group";
    }
}

} // namespace
} // namespace group_commands_test
