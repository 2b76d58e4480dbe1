/*
 * Creates, describes, places, renumbers and undoes fixtures in a small project and checks what is
 * left in the archive. The tests make their edits inside inContext and read the outcome back
 * through Archive::get, the creation record and the usage index. A FixtureCreation ties the steps
 * together: createFixtures fills it, and its undo and redo take the same objects out and put them
 * back. Tests that change fixtures mostly end by passing fixtureFacts to expectIndexAsRebuilt, so
 * that an index kept up step by step has to agree with one built afresh.
 */
#include <gtest/gtest.h>

#include <QMessageBox>

#include "archive/typed_access.h"
#include "command_test_support.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "operation_test_support.h"
#include "output/custom_properties.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "ru_dev/operations/fixture_operations.h"

namespace fixture_operations_test {
namespace {

using namespace PellixOperations;
using operation_test::OperationCommand;

constexpr FixtureModelKey WASH_KEY(5, 7, 1);
constexpr FixtureModelKey DIMMER_KEY(5, 8, 0);

// A project with the three root groups, an LED wash of two elements, a DALI dimmer of one
// element, and a custom property "Room" for fixtures.
class FixtureOperationsTest : public command_test::CommandTest
{
protected:
    // The root groups have to exist before a row is created, because the row test expects the new
    // type's group as a member of Group::ALL_FIXTURES.
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([this] {
            operation_test::addRootGroups();
            washId = operation_test::addFixtureType(WASH_KEY, QStringLiteral("Wash"), ModelClassLed, 2);
            dimmerId = operation_test::addFixtureType(DIMMER_KEY, QStringLiteral("Dimmer"), ModelClassDali, 1);
            auto* properties = new CustomProperties();
            // The 2 is the same kind number that the tests give to valuesForObject when they look
            // up the Room of a fixture.
            properties->addProperty(2, QStringLiteral("Room"));
            addNewObject(CustomProperties::OBJECT_ID, properties);
        });
    }

    // A number of 0 asks for no user number and an order of -1 for no order position. The DALI and
    // output parts keep their defaults, so a test that needs them sets them on the result.
    FixtureDescription washDescription(uint32_t number, int32_t order) const
    {
        FixtureDescription description;
        description.fixtureModelKey = WASH_KEY;
        description.fixtureModelId = washId;
        description.name = QStringLiteral("Wash");
        description.userNumber = number;
        description.orderPosition = order;
        return description;
    }

    // The points lie 100 apart at height 50: row(3) gives (0, 50), (100, 50) and (200, 50). The
    // row test works out its expected positions from the same spacing.
    static std::vector<QPoint> row(int count)
    {
        std::vector<QPoint> positions;
        for (int i = 0; i < count; ++i)
            positions.emplace_back(100 * i, 50);
        return positions;
    }

    // The id must name a stored fixture, as the handle is dereferenced without a check. The
    // reference outlives that handle, so read from it at once and fetch it again after an undo or
    // redo.
    static const Fixture& fixture(Archive::ObjectId id) { return *Archive::get<Fixture>(id); }

    // What the usage index says about fixtures, instances, the types and their group.
    QStringList fixtureFacts() const
    {
        using namespace operation_test;
        // Facts of different kinds are turned into text so that one list comparison covers them
        // all. A fact is known only by its place in the list, so the order must not depend on the
        // state of the project.
        QStringList facts;
        facts << freeNumbers(2, 30) << idList(UsageTracker::usersOf(34, int32_t(washId), 2))
              << idList(UsageTracker::usersOf(34, int32_t(dimmerId), 2))
              << QString::number(UsageTracker::groupForFixtureModel(WASH_KEY.value()))
              << QString::number(UsageTracker::isGuiFeatureInUse(5));
        // Ids 0 to 11 are asked whether or not a fixture has them, so a count left behind on an id
        // no longer in use shows up too.
        for (int32_t id = 0; id < 12; ++id)
            facts << QString::number(UsageTracker::instanceCountOfFixture(id));
        return facts;
    }

    Archive::ObjectId washId = 0;
    Archive::ObjectId dimmerId = 0;
};

TEST_F(FixtureOperationsTest, ARowIsNumberedOrderedPlacedAndGrouped)
{
    // This single fixture takes number 11 beforehand, which puts an obstacle in the way of the row
    // that starts at 10.
    inContext([this] { createFixtureFromDescription(washDescription(11, -1)); });
    FixtureCreation creation;
    InstancePlacement placement;
    placement.name = QStringLiteral("Left");
    placement.angle = 45;
    TimelineBuildMap builds;
    inContext([&] {
        createFixtures(creation, row(5), washDescription(10, 1999), placement,
                       {{QStringLiteral("Room"), QStringLiteral("Hall")}}, builds);
    });

    ASSERT_EQ(creation.fixtures.size(), 5u);
    // The first fixture gets the 10 asked for. The next number, 11, is in use, so the row goes on
    // with 12 and runs to 15.
    const std::vector<int32_t> numbers = {10, 12, 13, 14, 15};
    // Order positions count up from 1999 but stop at 2000: the third fixture gets 2000 again and
    // not 2001.
    const std::vector<int32_t> orders = {1999, 2000, 2000, 2000, 2000};
    const auto group = Archive::get<Group>(Archive::ObjectId(creation.group.groupId));
    ASSERT_TRUE(group);
    const auto properties = Archive::get<CustomProperties>(CustomProperties::OBJECT_ID);
    for (size_t i = 0; i < 5; ++i) {
        const CreatedFixture& created = creation.fixtures[i];
        const Fixture& made = fixture(created.fixtureId);
        EXPECT_EQ(made.userId.number(), numbers[i]) << i;
        EXPECT_EQ(made.effectOrder, orders[i]) << i;
        EXPECT_EQ(made.elementIds.size(), 2u) << i;
        const auto instance = Archive::get<FixtureInstance>(created.instanceId);
        ASSERT_TRUE(instance) << i;
        EXPECT_EQ(instance->fixtureId, created.fixtureId);
        EXPECT_EQ(instance->location.position, QPointF(100.0 * double(i), 50)) << i;
        EXPECT_EQ(instance->instanceText, QStringLiteral("Left"));
        EXPECT_EQ(instance->angle, 45);
        EXPECT_EQ(created.groupKey, FixOrGroupKey::fixture(uint16_t(created.fixtureId))) << i;
        // The recorded position is INT32_MAX and not the index i, although the group's own key
        // list holds the fixture at i.
        EXPECT_EQ(created.groupPosition, INT32_MAX);
        EXPECT_EQ(group->keys.at(i), created.groupKey) << "members in creation order";
        EXPECT_EQ(properties->valuesForObject(2, created.fixtureId).at(QStringLiteral("Room")), QStringLiteral("Hall"));
        EXPECT_TRUE(creation.createdFixtures().test(created.fixtureId));
    }
    // The set has a bit for each of 2000 ids however short the row is; only the five created ids
    // are set.
    EXPECT_EQ(creation.createdFixtures().size(), 2000u);
    EXPECT_EQ(creation.createdFixtures().count(), 5u);
    // The group is named after the type, "All " followed by "Wash", and has no user number.
    EXPECT_EQ(group->userId.name(), QStringLiteral("All Wash"));
    EXPECT_EQ(group->userId.number(), 0);
    EXPECT_TRUE(
        Archive::get<Group>(Group::ALL_FIXTURES)->containsKey(FixOrGroupKey::group(uint16_t(creation.group.groupId))));
    // No undo has run, so the record holds no removed group, and its parent positions and action
    // targets are empty as well.
    EXPECT_FALSE(creation.group.removedGroup);
    EXPECT_TRUE(creation.group.parentPositions.empty() && creation.group.actionTargets.empty());
    operation_test::expectIndexAsRebuilt([this] { return fixtureFacts(); }, "after creating the row");

    // A later row of the same type joins the same group.
    FixtureCreation second;
    inContext([&] { createFixtures(second, row(1), washDescription(20, -1), {}, {}, builds); });
    EXPECT_EQ(second.group.groupId, creation.group.groupId);
    // Five members from the first row and one from the second make six. Fixture 11 is not among
    // them: createFixtureFromDescription made it alone, without joining it to the group.
    EXPECT_EQ(Archive::get<Group>(Archive::ObjectId(creation.group.groupId))->keys.size(), 6u);
}

TEST_F(FixtureOperationsTest, WithoutNumberOrOrderTheFirstFixtureHasNone)
{
    FixtureCreation creation;
    TimelineBuildMap builds;
    inContext([&] { createFixtures(creation, row(3), washDescription(0, -1), {}, {}, builds); });
    ASSERT_EQ(creation.fixtures.size(), 3u);
    // The 0 asked for stays with the first fixture only. The ones after it look for numbers from
    // there on and get 1 and 2.
    EXPECT_EQ(fixture(creation.fixtures[0].fixtureId).userId.number(), 0);
    EXPECT_EQ(fixture(creation.fixtures[1].fixtureId).userId.number(), 1);
    EXPECT_EQ(fixture(creation.fixtures[2].fixtureId).userId.number(), 2);
    for (const CreatedFixture& created : creation.fixtures)
        EXPECT_EQ(fixture(created.fixtureId).effectOrder, -1) << "no order position is not made into 0";
    operation_test::expectIndexAsRebuilt([this] { return fixtureFacts(); }, "after creating unnumbered fixtures");
}

TEST_F(FixtureOperationsTest, TheRowStopsWhenNoFixtureNumberIsLeft)
{
    FixtureCreation creation;
    TimelineBuildMap builds;
    inContext([&] {
        // Every number but 10 and 20 is reserved, starting at 1 because 0 means no number. A row
        // of four that starts at 10 can therefore take 10, skip ahead to 20 and find nothing after
        // that.
        FreeUserNumbers* pool = UsageTracker::numberPool(2, -1);
        for (uint32_t number = 1; number < pool->capacity(); ++number)
            if (number != 10 && number != 20)
                pool->reserve(number, false);
        createFixtures(creation, row(4), washDescription(10, 5), {}, {}, builds);
    });
    // The two fixtures already made are kept and recorded, so running out of numbers shortens the
    // row and does not cancel it. The object count below shows that no unnumbered third fixture
    // was stored.
    ASSERT_EQ(creation.fixtures.size(), 2u);
    EXPECT_EQ(fixture(creation.fixtures[0].fixtureId).userId.number(), 10);
    EXPECT_EQ(fixture(creation.fixtures[1].fixtureId).userId.number(), 20);
    EXPECT_EQ(Archive::objectCount(Fixture::ARRAY_ID), 2);
}

TEST_F(FixtureOperationsTest, EachClassTakesItsOwnValuesAndDescribesThemBack)
{
    FixtureDescription dali;
    dali.fixtureModelKey = DIMMER_KEY;
    dali.fixtureModelId = dimmerId;
    dali.name = QStringLiteral("Down\nlight");
    dali.userNumber = 3;
    dali.orderPosition = 7;
    // Two values are chosen to be changed on the way in: 0x110 needs more than 8 bits and is
    // stored as 0x10, and the last one, 9, becomes a flag that is true. The two words are above
    // 255 and must arrive whole.
    dali.dali.bytes = {0x110, 200, 3, 4, 5, 6, 7, 9};
    dali.dali.words = {2700, 6500};
    FixtureDescription wash = washDescription(4, 8);
    // In order these are the dimmer curve, the setting that is stored as maximumIntensity, and the
    // flags for inverting pan, inverting tilt and swapping the two. The middle flag differs from
    // its neighbours so that a mix-up with either would show.
    wash.output = {3, 40000, true, false, true};

    Archive::ObjectId daliId = 0;
    Archive::ObjectId washFixtureId = 0;
    inContext([&] {
        daliId = createFixtureFromDescription(dali);
        washFixtureId = createFixtureFromDescription(wash);
    });
    const Fixture& daliFixture = fixture(daliId);
    EXPECT_EQ(daliFixture.userId.name(), QStringLiteral("Down light")) << "line breaks become spaces";
    const DaliFixtureProperties expected{{}, 0x10, 200, 3, 4, 5, 6, 7, true, 2700, 6500};
    EXPECT_EQ(daliFixture.daliProperties, expected) << "each DALI value taken to 8 bits";
    EXPECT_EQ(daliFixture.dimmerCurve, 0);
    const Fixture& washFixture = fixture(washFixtureId);
    EXPECT_EQ(washFixture.dimmerCurve, 3);
    EXPECT_EQ(washFixture.maximumIntensity, 40000u);
    EXPECT_TRUE(washFixture.invertPan && !washFixture.invertTilt && washFixture.swapPanTilt);
    EXPECT_EQ(washFixture.daliProperties, DaliFixtureProperties());
    EXPECT_TRUE(UsageTracker::isGuiFeatureInUse(5)) << "a DALI fixture uses the DALI feature";

    FixtureDescription described;
    describeFixture(described, daliFixture);
    EXPECT_EQ(described.fixtureModelKey, DIMMER_KEY);
    EXPECT_EQ(described.fixtureModelId, dimmerId);
    EXPECT_EQ(described.userNumber, 3u);
    EXPECT_EQ(described.orderPosition, 7);
    // The description is made from what was stored and not from what was asked for, so 0x110 comes
    // back as 0x10 and the 9 as 1.
    EXPECT_EQ(described.dali.bytes, (std::array<uint32_t, 8>{0x10, 200, 3, 4, 5, 6, 7, 1})) << "the flag as 0 or 1";
    EXPECT_EQ(described.dali.words, (std::array<uint32_t, 2>{2700, 6500}));
    // The same description is filled a second time, so the wash's values, its name among them,
    // have to replace those of the dimmer.
    describeFixture(described, washFixture);
    EXPECT_EQ(described.output.dimmerCurve, 3u);
    EXPECT_EQ(described.output.setting, 40000u);
    EXPECT_TRUE(described.output.invertPan && !described.output.invertTilt && described.output.swapPanTilt);
    EXPECT_EQ(described.name, QStringLiteral("Wash"));
    operation_test::expectIndexAsRebuilt([this] { return fixtureFacts(); }, "after creating single fixtures");
}

TEST_F(FixtureOperationsTest, PlacementsStartFromDefaultsAndCopyInstances)
{
    InstancePlacement placement;
    Archive::ObjectId fixtureId = 0;
    Archive::ObjectId instanceId = 0;
    inContext([&] {
        fixtureId = createFixtureFromDescription(washDescription(1, -1));
        instanceId = createFixtureInstance(fixtureId, QPointF(1.5, 2.5), placement);
    });
    const auto instance = Archive::get<FixtureInstance>(instanceId);
    // An untouched placement gives a 20 by 20 instance at angle 0 with shape 0, a reference of all
    // one bits, and a location in no space.
    EXPECT_EQ(instance->width, 20);
    EXPECT_EQ(instance->height, 20);
    EXPECT_EQ(instance->angle, 0);
    EXPECT_EQ(instance->shape, 0);
    EXPECT_EQ(instance->instanceRef, 0xFFFFFFFFu);
    EXPECT_EQ(instance->location, SpaceLocation(Archive::INVALID_OBJECT, QPointF(1.5, 2.5)));

    FixtureModelSpec spec;
    // Only the spec supplies values here: its element size becomes the width and height, and its
    // Square shape becomes placement shape 0.
    spec.setElementSize(300, 120);
    spec.shape = FixtureModelSpec::Square;
    copyPlacementDefaults(placement, spec);
    EXPECT_EQ(placement.width, 300);
    EXPECT_EQ(placement.height, 120);
    EXPECT_EQ(placement.shape, 0);

    // The values stand for space, name, angle, flag, width, height, shape and value. Width 40 and
    // height 60 differ, so swapping them on the way in or out would be noticed.
    placement = {3, QStringLiteral("Spot"), 90, true, 40, 60, 1, 77};
    inContext([&] { instanceId = createFixtureInstance(fixtureId, QPointF(), placement); });
    InstancePlacement copied;
    // A value set beforehand shows that describing overwrites the placement and does not only fill
    // gaps; it must read 40 afterwards.
    copied.width = 1;
    describeInstancePlacement(copied, *Archive::get<FixtureInstance>(instanceId));
    EXPECT_EQ(copied.spaceId, 3);
    EXPECT_EQ(copied.name, QStringLiteral("Spot"));
    EXPECT_EQ(copied.angle, 90);
    EXPECT_TRUE(copied.flag);
    EXPECT_EQ(copied.width, 40);
    EXPECT_EQ(copied.height, 60);
    EXPECT_EQ(copied.shape, 1);
    EXPECT_EQ(copied.value, 77u);
}

TEST_F(FixtureOperationsTest, SettingANumberGivesTheOldOneBack)
{
    inContext([&] {
        auto made = createFixture(washId);
        // The return value is the number held before the call: 0 for a new fixture, then 4, then 4
        // again. The second and third calls return the same although only the third changes
        // anything, so a caller cannot tell from the result whether the number moved.
        EXPECT_EQ(setFixtureUserNumber(*made, 4, true), 0u);
        EXPECT_FALSE(UsageTracker::isNumberFree(2, 4, -1));
        EXPECT_EQ(setFixtureUserNumber(*made, 0, true), 4u);
        EXPECT_EQ(made->userId.number(), 4) << "0 leaves the number";
        EXPECT_EQ(setFixtureUserNumber(*made, 6, false), 4u);
        // A change moves the reservation as well. If 4 stayed taken, no other fixture could get
        // it; if 6 stayed free, two fixtures could end up with it.
        EXPECT_TRUE(UsageTracker::isNumberFree(2, 4, -1));
        EXPECT_FALSE(UsageTracker::isNumberFree(2, 6, -1));
    });
    operation_test::expectIndexAsRebuilt([this] { return fixtureFacts(); }, "after renumbering");
}

// The undo record takes the row out and puts it back under the same ids, with elements,
// instances, numbers and custom values, and the usage index in step after every step.
TEST_F(FixtureOperationsTest, UndoAndRedoTakeTheRowOutAndPutItBack)
{
    FixtureCreation creation;
    TimelineBuildMap builds;
    // Collects the ids that undo reports through its callback, one for each fixture taken out.
    std::vector<Archive::ObjectId> heard;
    // The first argument of the command runs on the push and again on redo. The flag makes the
    // first run create the row and later runs replay the record, since calling createFixtures
    // again would make a new row instead of putting the recorded one back.
    bool created = false;
    auto* command = new OperationCommand(
        [&] {
            if (!created)
                createFixtures(creation, row(3), washDescription(10, 1), {},
                               {{QStringLiteral("Room"), QStringLiteral("Hall")}}, builds);
            else
                creation.redo();
            created = true;
        },
        [&] { creation.undo([&](Archive::ObjectId id) { heard.push_back(id); }); });
    ASSERT_TRUE(undo.push(command));
    ASSERT_EQ(creation.fixtures.size(), 3u);
    const auto facts = [this] { return fixtureFacts(); };
    operation_test::expectIndexAsRebuilt(facts, "after apply");
    // The element ids are copied while the fixtures exist, because undo takes the fixtures out and
    // the lists with them.
    std::vector<std::vector<Archive::ObjectId>> elements;
    for (const CreatedFixture& made : creation.fixtures)
        elements.push_back(fixture(made.fixtureId).elementIds);

    stack().undo();
    // Three fixtures, their six elements and three instances all go; an object left in one of
    // these arrays would refer to a fixture that no longer exists.
    EXPECT_EQ(Archive::objectCount(Fixture::ARRAY_ID), 0);
    EXPECT_EQ(Archive::objectCount(FixtureElement::ARRAY_ID), 0);
    EXPECT_EQ(Archive::objectCount(FixtureInstance::ARRAY_ID), 0);
    EXPECT_EQ(heard.size(), 3u);
    // Custom values are filed by object id, so a Room left behind would turn up on a later fixture
    // that was given the same id.
    EXPECT_TRUE(Archive::get<CustomProperties>(CustomProperties::OBJECT_ID)
                    ->valuesForObject(2, creation.fixtures[0].fixtureId)
                    .empty());
    EXPECT_TRUE(UsageTracker::isNumberFree(2, 10, -1));
    operation_test::expectIndexAsRebuilt(facts, "after undo");

    stack().redo();
    for (size_t i = 0; i < 3; ++i) {
        const CreatedFixture& made = creation.fixtures[i];
        ASSERT_TRUE(Archive::get<Fixture>(made.fixtureId)) << i;
        EXPECT_EQ(fixture(made.fixtureId).userId.number(), int32_t(10 + i));
        EXPECT_EQ(fixture(made.fixtureId).elementIds, elements[i]);
        for (const Archive::ObjectId elementId : elements[i])
            EXPECT_TRUE(Archive::get<FixtureElement>(elementId)) << i;
        EXPECT_EQ(Archive::get<FixtureInstance>(made.instanceId)->fixtureId, made.fixtureId);
        EXPECT_EQ(Archive::get<CustomProperties>(CustomProperties::OBJECT_ID)
                      ->valuesForObject(2, made.fixtureId)
                      .at(QStringLiteral("Room")),
                  QStringLiteral("Hall"));
        // Redo hands back everything that undo had kept in the record, which leaves these fields
        // empty and ready for another undo.
        EXPECT_FALSE(made.removedFixture || made.removedInstance || !made.removedElements.empty()
                     || !made.customValues.empty());
    }
    operation_test::expectIndexAsRebuilt(facts, "after redo");
}

TEST_F(FixtureOperationsTest, FullArraysRefuseWithTheirKindsWords)
{
    std::vector<std::pair<QString, QString>> boxes;
    // The runner notes the text of each box in place of showing it, so the test does not wait for
    // a click. It refers to the local list and is therefore replaced before the list goes away.
    Korvel::setMessageBoxRunner([&](QMessageBox& box) { boxes.emplace_back(box.text(), box.informativeText()); });
    // The project has no fixtures yet, so the full limits are free. Asking for exactly the limit
    // passes without a box and one more is refused, which makes three boxes for six calls.
    EXPECT_TRUE(hasCapacityForFixtures(2000));
    EXPECT_TRUE(hasCapacityForFixtureInstances(4000));
    EXPECT_TRUE(hasCapacityForFixtureElements(2000));
    EXPECT_FALSE(hasCapacityForFixtures(2001));
    EXPECT_FALSE(hasCapacityForFixtureInstances(4001));
    EXPECT_FALSE(hasCapacityForFixtureElements(2001));
    Korvel::setMessageBoxRunner({});
    const std::vector<std::pair<QString, QString>> expected = {
        {"There is insufficient capacity to create the fixture(s).",
         "You can only create 2000 more fixture(s) in this project."},
        {"There is insufficient capacity to create the fixture instance(s).",
         "You can only create 4000 more fixture instance(s) in this project."},
        {"There is insufficient capacity to create the fixture element(s).",
         "You can only create 2000 more fixture element(s) in this project."},
    };
    EXPECT_EQ(boxes, expected);
}

} // namespace
} // namespace fixture_operations_test
