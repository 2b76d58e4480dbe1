/*
 * Checks that fixtures and instances taken out by a deletion leave the groups, numbers and custom
 * properties consistent, and that undo brings all of it back. SetUp builds a small project, and
 * deleteAndKeep pushes a command whose apply fills the shared deletion record and whose revert
 * replays and clears it. The tests mostly compare state(), a textual snapshot, taken before the
 * deletion, after it and after each undo or redo. The record has to be inspected between apply and
 * undo, since the revert empties it.
 */
#include <gtest/gtest.h>

#include "archive/typed_access.h"
#include "command_test_support.h"
#include "operation_test_support.h"
#include "output/custom_properties.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "ru_dev/operations/fixture_deletion.h"
#include "ru_dev/operations/fixture_operations.h"

namespace fixture_deletion_test {
namespace {

using namespace PellixOperations;
using operation_test::OperationCommand;

constexpr FixtureModelKey WASH_KEY(5, 7, 1);
constexpr FixtureModelKey SPOT_KEY(5, 9, 0);

// A missing room gives a null string, which compares equal to an empty one, so callers cannot tell
// the two apart.
QString roomOf(const CustomProperties::NamedValues& values)
{
    const auto it = values.find(QStringLiteral("Room"));
    return it == values.end() ? QString() : it->second;
}

// A project with the root groups, a wash type of three elements and a spot of one, two
// washes and one spot numbered 1 to 3 (each with one instance and in its default group),
// a custom property "Room", and a plain group that lists the first wash, its second
// element and the spot.
class FixtureDeletionTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([this] {
            // The types and the property come before any create() call, because create() passes a
            // type id and a value for "Room".
            operation_test::addRootGroups();
            washType = operation_test::addFixtureType(WASH_KEY, QStringLiteral("Wash"), ModelClassLed, 3);
            spotType = operation_test::addFixtureType(SPOT_KEY, QStringLiteral("Spot"), ModelClassLed, 1);
            auto* properties = new CustomProperties();
            properties->addProperty(2, QStringLiteral("Room"));
            addNewObject(CustomProperties::OBJECT_ID, properties);
        });
        washA = create(washType, WASH_KEY, 1, QStringLiteral("Hall"));
        washB = create(washType, WASH_KEY, 2, QStringLiteral("Bar"));
        spot = create(spotType, SPOT_KEY, 3, QStringLiteral("Stage"));
        plainGroup = addGroup(7, QStringLiteral("Mixed"));
        const auto element = Archive::get<Fixture>(washA)->elementIds.at(1);
        // The group is filled last, since its keys are built from the ids of the finished fixtures
        // and of one wash element.
        inContext([&] {
            auto group = Archive::edit<Group>(plainGroup);
            group->keys = {FixOrGroupKey::fixture(uint16_t(washA)),
                           FixOrGroupKey::fixtureElement(uint16_t(washA), uint16_t(element)),
                           FixOrGroupKey::fixture(uint16_t(spot))};
        });
    }

    Archive::ObjectId create(Archive::ObjectId type, FixtureModelKey key, uint32_t number, const QString& room)
    {
        FixtureCreation creation;
        FixtureDescription description;
        description.fixtureModelKey = key;
        description.fixtureModelId = type;
        description.userNumber = number;
        // This local map hides the member of the same name, so what creation writes here never
        // mixes with what the deletion and its restore keep in the member.
        TimelineBuildMap builds;
        inContext([&] {
            createFixtures(creation, {QPoint(10, 10)}, description, {}, {{QStringLiteral("Room"), room}}, builds);
        });
        // The pair is remembered because the tests name instances by their fixture, and an
        // instance set needs the instance's own id.
        instanceOf[creation.fixtures.at(0).fixtureId] = creation.fixtures.at(0).instanceId;
        return creation.fixtures.at(0).fixtureId;
    }

    // Runs the deletion as a command's apply and its restore as the revert, and pushes it.
    void deleteAndKeep(const bitvector& fixtures, const bitvector& instances)
    {
        // Both sets are captured by value: redo runs this lambda again after deleteAndKeep has
        // returned, when references to its parameters would no longer be valid.
        auto* command = new OperationCommand(
            [=, this] {
                deleteFixturesAndInstances(deletion, fixtures, instances,
                                           [this](unsigned id) {
                                               called.push_back(id);
                                               // The callback must come after the removal, so
                                               // looking up the current fixture has to fail here.
                                               EXPECT_FALSE(Archive::getCurrent<Fixture>(id)) << "already gone";
                                           },
                                           builds);
            },
            [this] {
                deletion.restore(builds);
                // Clearing has to follow the restore, which reads the record. It also lets a redo
                // fill an empty record instead of adding to the old one.
                deletion.clear();
            });
        ASSERT_TRUE(undo.push(command));
    }

    static bitvector fixtureSet(std::initializer_list<Archive::ObjectId> ids)
    {
        // Sized for fixture ids below 2000; instance ids use the separate size in instanceSet.
        bitvector set(2000);
        for (const auto id : ids)
            set.set(id);
        return set;
    }
    static bitvector instanceSet(std::initializer_list<Archive::ObjectId> ids)
    {
        bitvector set(INSTANCE_SET_BITS);
        for (const auto id : ids)
            set.set(id);
        return set;
    }

    // The project as far as a deletion touches it.
    QStringList state() const
    {
        QStringList rows;
        for (auto it = Archive::iterate<Fixture>(); it.advance();) {
            QStringList elements;
            // An element id whose object is gone gets a "!" behind it, so a fixture restored
            // without its elements differs from the original snapshot.
            for (const auto id : it->elementIds)
                elements << QString::number(id) + (Archive::get<FixtureElement>(id) ? QString() : QStringLiteral("!"));
            rows << QStringLiteral("fixture %1 #%2 [%3]")
                        .arg(it.current().objectId())
                        .arg(it->userId.number())
                        .arg(elements.join(QLatin1Char(',')));
        }
        for (auto it = Archive::iterate<FixtureInstance>(); it.advance();)
            rows << QStringLiteral("instance %1 of %2").arg(it.current().objectId()).arg(it->fixtureId);
        for (auto it = Archive::iterate<Group>(); it.advance();) {
            QStringList keys;
            // Keys are listed in their stored order, so a key restored at another position makes
            // the snapshots differ.
            for (const auto& key : it->keys)
                keys << QString::number(key.value(), 16);
            // Name and keys go into one arg() call, which replaces both at once; a "%3" inside a
            // group name is then not taken for a placeholder.
            rows << QStringLiteral("group %1 %2 [%3]").arg(it.current().objectId()).arg(it->userId.name(), keys.join(','));
        }
        const auto properties = Archive::get<CustomProperties>(CustomProperties::OBJECT_ID);
        // The three ids are listed whether or not their fixtures still exist, so a deletion can
        // change a room's text but not the number of these rows.
        for (const auto id : {washA, washB, spot})
            rows << QStringLiteral("room %1 %2").arg(id).arg(roomOf(properties->valuesForObject(2, id)));
        // These values come from the usage tracker rather than from the archived objects, so the
        // snapshot also notices a tracker left behind by an undo.
        rows << operation_test::freeNumbers(2, 5) << QString::number(UsageTracker::groupForFixtureModel(SPOT_KEY.value()));
        return rows;
    }

    Archive::ObjectId washType = 0;
    Archive::ObjectId spotType = 0;
    Archive::ObjectId washA = 0;
    Archive::ObjectId washB = 0;
    Archive::ObjectId spot = 0;
    Archive::ObjectId plainGroup = 0;
    std::map<Archive::ObjectId, Archive::ObjectId> instanceOf;
    FixtureDeletion deletion;
    TimelineBuildMap builds;
    // Nothing empties this list, so a redo appends the ids again. Compare it after the first
    // apply.
    std::vector<unsigned> called;
};

TEST_F(FixtureDeletionTest, DeletingTheLastFixtureOfATypeTakesItsGroupAndUndoPutsEverythingBack)
{
    const QStringList before = state();
    // The group id is kept now because after the deletion the tracker answers -1 and can no longer
    // lead to the group.
    const int32_t spotGroup = UsageTracker::groupForFixtureModel(SPOT_KEY.value());
    ASSERT_GE(spotGroup, 0);

    deleteAndKeep(fixtureSet({spot}), instanceSet({instanceOf[spot]}));
    EXPECT_EQ(called, std::vector<unsigned>{unsigned(spot)}) << "the callback hears each fixture once";
    EXPECT_FALSE(Archive::get<Fixture>(spot));
    EXPECT_FALSE(Archive::get<FixtureInstance>(instanceOf[spot]));
    EXPECT_FALSE(Archive::get<Group>(Archive::ObjectId(spotGroup))) << "the spot's default group went with it";
    EXPECT_EQ(UsageTracker::groupForFixtureModel(SPOT_KEY.value()), -1);
    // The group listed washA, one of its elements and the spot; without the spot two keys remain.
    EXPECT_EQ(Archive::get<Group>(plainGroup)->keys.size(), 2u);
    EXPECT_TRUE(UsageTracker::isNumberFree(2, 3, -1)) << "the number went back to the pool";
    EXPECT_TRUE(deletion.fixtureModelIds.test(spotType));
    EXPECT_EQ(roomOf(deletion.customProperties.at(spot)), QStringLiteral("Stage"));
    const QStringList deleted = state();

    stack().undo();
    EXPECT_EQ(state(), before) << "undo: ids, elements, groups, properties and numbers as they were";
    EXPECT_TRUE(deletion.removedFixtures.empty()) << "the revert clears the record";
    stack().redo();
    EXPECT_EQ(state(), deleted) << "redo";
    stack().undo();
    EXPECT_EQ(state(), before) << "second undo";
    operation_test::expectIndexAsRebuilt([this] { return state(); }, "after the undo");
}

TEST_F(FixtureDeletionTest, OneOfTwoFixturesOfATypeKeepsTheGroupAndLosesItsElementKeys)
{
    const QStringList before = state();
    const int32_t washGroup = UsageTracker::groupForFixtureModel(WASH_KEY.value());
    // The instance set is empty, so only the fixture itself is named for deletion.
    deleteAndKeep(fixtureSet({washA}), bitvector(INSTANCE_SET_BITS));
    EXPECT_TRUE(Archive::get<Group>(Archive::ObjectId(washGroup)));
    // The wash group held washA and washB, so one key is left and the group must survive.
    EXPECT_EQ(Archive::get<Group>(Archive::ObjectId(washGroup))->keys.size(), 1u);
    const auto& keys = Archive::get<Group>(plainGroup)->keys;
    ASSERT_EQ(keys.size(), 1u) << "the fixture key and its element key left the plain group";
    EXPECT_EQ(keys[0], FixOrGroupKey::fixture(uint16_t(spot)));
    EXPECT_EQ(deletion.removedElements.size(), 3u);
    stack().undo();
    EXPECT_EQ(state(), before) << "keys back at their former positions";
}

TEST_F(FixtureDeletionTest, InstancesAloneLeaveTheFixturesAndTheirUses)
{
    const QStringList before = state();
    deleteAndKeep(bitvector(2000), instanceSet({instanceOf[washA], instanceOf[spot]}));
    EXPECT_TRUE(called.empty());
    EXPECT_TRUE(Archive::get<Fixture>(washA) && Archive::get<Fixture>(spot));
    // Three instances existed, one per fixture, and two were deleted.
    EXPECT_EQ(Archive::objectCount(FixtureInstance::ARRAY_ID), 1);
    EXPECT_EQ(Archive::get<Group>(plainGroup)->keys.size(), 3u);
    EXPECT_FALSE(UsageTracker::fixtureHasInstances(int32_t(spot)));
    stack().undo();
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(UsageTracker::fixtureHasInstances(int32_t(spot)));
}

TEST_F(FixtureDeletionTest, ARestoredFixtureKeepsItsNumberFromNewFixtures)
{
    deleteAndKeep(fixtureSet({washB}), bitvector(INSTANCE_SET_BITS));
    stack().undo();
    // Number 2 belongs to washB again, so 1 to 3 are all taken and the next free number is 4.
    EXPECT_FALSE(UsageTracker::isNumberFree(2, 2, -1));
    EXPECT_EQ(UsageTracker::nextFreeNumber(2, 0, true, -1), 4u);
}

TEST_F(FixtureDeletionTest, TheFixtureOrderIsClearedAndPutBack)
{
    inContext([&] {
        Archive::edit<Fixture>(washA)->effectOrder = 4;
        Archive::edit<Fixture>(spot)->effectOrder = 9;
    });
    std::map<uint32_t, int32_t> positions;
    // The order is cleared directly in a context without the undo stack, so the returned map is
    // what restoreFixtureOrder needs to bring back 4 and 9. A cleared fixture holds -1.
    inContext([&] { positions = clearFixtureOrder(fixtureSet({washA, spot})); });
    EXPECT_EQ(positions, (std::map<uint32_t, int32_t>{{washA, 4}, {spot, 9}}));
    EXPECT_EQ(Archive::get<Fixture>(washA)->effectOrder, -1);
    inContext([&] { restoreFixtureOrder(positions); });
    EXPECT_EQ(Archive::get<Fixture>(spot)->effectOrder, 9);
}

} // namespace
} // namespace fixture_deletion_test
