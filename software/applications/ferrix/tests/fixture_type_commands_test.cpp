/*
 * Tests the undoable commands that change a fixture's type, combine instances onto one fixture and
 * copy instances. Each test places fixtures first, then pushes a command and checks what it did to
 * the patch, groups, usage records, scenes and selection. Commands that should work mostly go
 * through pushAndCompare with a callback that checks the result, while those that should be
 * refused are pushed directly and must return false. Static scenes are added to the textual
 * project state, so comparisons of that state notice changes in them too.
 */
#include <gtest/gtest.h>

#include "appengine/plan/geometry_cache.h"
#include "commands/fixture_type_commands.h"
#include "editor/param_state.h"
#include "fixture_commands_test_support.h"
#include "output/free_user_numbers.h"
#include "scenes/static_scene.h"

namespace fixture_type_commands_test {
namespace {

using namespace fixture_commands_test;

constexpr FixtureModelKey WASH_KEY(3, 7, 0);
constexpr FixtureModelKey BEAM_KEY(3, 8, 0);
// The number is both the index into an element's parameters and the function id stored in a look.
constexpr uint8_t DIM = 0;
constexpr uint8_t PAN = 8;

// One range over the whole of 0 to 255 is enough here, since the tests look at which functions
// exist and not at their values.
Parameter plainParameter()
{
    Parameter parameter;
    parameter.patchOffset = 0;
    parameter.ranges = {ParamRange(0, 255)};
    return parameter;
}

// The fixture commands' project with two more types of one element: a wash with 2
// channels, drawn as a 30 by 30 shape 1, and a beam with 5 channels. The spot has a dimmer
// and a pan, the wash a dimmer only.
class FixtureTypeCommandsTest : public FixtureCommandsContextTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because spotType, edited below, is made there.
        FixtureCommandsContextTest::SetUp();
        inContext([this] {
            washType = addType(WASH_KEY, QStringLiteral("Wash"), ModelClassLed, {{{0, 2}}});
            beamType = addType(BEAM_KEY, QStringLiteral("Beam"), ModelClassLed, {{{0, 5}}});
            // The size and shape differ from a plain type, so that an instance taking over the
            // wash's default placement can be recognised.
            auto wash = Archive::edit<FixtureModel>(washType);
            wash->spec.shape = 1;
            wash->spec.elementWidth = 30;
            wash->spec.elementHeight = 30;
            wash->elements[0].parameters[DIM] = plainParameter();
            auto spot = Archive::edit<FixtureModel>(spotType);
            spot->elements[0].parameters[DIM] = plainParameter();
            // Only the spot has a pan, so a change to the wash must drop one scene value and keep
            // the other.
            spot->elements[0].parameters[PAN] = plainParameter();
        });
    }

    // Lists element and function of each entry but not its value. A scene 1 with both functions of
    // element 5 reads "static scene 1 [5:0,5:8]".
    QStringList extraStateRows() const override
    {
        QStringList rows;
        for (auto it = Archive::iterate<StaticScene>(); it.advance();) {
            QStringList functions;
            for (const Lkel& element : it->look.elements)
                functions << QStringLiteral("%1:%2").arg(element.fixelId()).arg(element.funcId());
            rows << QStringLiteral("static scene %1 [%2]").arg(it.current().objectId()).arg(functions.join(QLatin1Char(',')));
        }
        return rows;
    }

    // A static scene with the dimmer and the pan of the fixture's first element.
    Archive::ObjectId addScene(Archive::ObjectId fixture)
    {
        // The fixture needs at least one element, as at(0) demands.
        const Archive::ObjectId element = Archive::get<Fixture>(fixture)->elementIds.at(0);
        Archive::ObjectId id = 0;
        // The id is assigned inside the context and carried out by reference, because the scene is
        // created there.
        inContext([&] {
            auto scene = Archive::create<StaticScene>();
            id = scene->objectId();
            for (const uint8_t function : {DIM, PAN}) {
                ParamState state;
                state.value = 100;
                Lkel lkel;
                state.toLkel(uint16_t(element), function, lkel);
                scene->look.elements.push_back(lkel);
            }
        });
        return id;
    }

    // Ids must stay below 4000, the length given here.
    static bitvector instanceSet(std::initializer_list<Archive::ObjectId> ids)
    {
        bitvector set(4000);
        for (const Archive::ObjectId id : ids)
            set.set(id);
        return set;
    }

    Archive::ObjectId washType = 0;
    Archive::ObjectId beamType = 0;
    // Where the copies look up the shape of the space they are placed in.
    GeometryCache geometry;
};

TEST_F(FixtureTypeCommandsTest, ATypeChangeNeedsAnotherTypeOfAsManyElementsAndTheSameClass)
{
    // The first key is the spot's own, so that change would lead to the same type.
    const Archive::ObjectId spot = placeFixture(spotType, {10, 10});
    const std::string before = state();
    for (const FixtureModelKey key : {SPOT_KEY, BAR_KEY, DALI_KEY, FixtureModelKey(9, 9, 9)})
        EXPECT_FALSE(undo.push(new ChangeFixtureTypeCommand(int32_t(spot), key,
                                                            editing()))) << key.value();
    // Compared once after all four attempts, so none of them may leave a trace.
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(messages.isEmpty()) << "refused without a word";
}

TEST_F(FixtureTypeCommandsTest, FewerChannelsKeepThePatchAndMoreChannelsTakeItAway)
{
    Archive::ObjectId instance = 0;
    const Archive::ObjectId spot = placeFixture(spotType, {10, 10}, &instance);
    // The spot has 3 channels and takes addresses 10 to 12. The wash needs 2, so it fits in 10 and
    // 11 and the record can stay.
    patchFixture(spot, 10);
    // The scene has to exist before the change, since the command must strip the pan from it.
    const Archive::ObjectId scene = addScene(spot);
    auto* toWash = new ChangeFixtureTypeCommand(int32_t(spot), WASH_KEY, editing());
    EXPECT_EQ(toWash->text(), QStringLiteral("Change Fixture Type"));
    pushAndCompare(toWash, [&](const QStringList& done) {
        EXPECT_EQ(Archive::get<Fixture>(spot)->fixtureType, washType);
        EXPECT_TRUE(done.contains(QStringLiteral("patch %1 at 10 +2").arg(spot))) << "at the same address";
        // This was the only spot, so its group is empty after the change; -1 means that the type
        // has no group.
        EXPECT_EQ(UsageTracker::groupForFixtureModel(SPOT_KEY.value()), -1) << "the emptied group went";
        const int32_t washGroup = UsageTracker::groupForFixtureModel(WASH_KEY.value());
        ASSERT_GE(washGroup, 0);
        EXPECT_TRUE(Archive::get<Group>(Archive::ObjectId(washGroup))->containsKey(Archive::get<Fixture>(spot)->makeKey()));
        // Usage is checked from both sides: the new type has exactly this user and the old type
        // has none.
        EXPECT_EQ(UsageTracker::usersOf(FixtureModel::ARRAY_ID, int32_t(washType), Fixture::ARRAY_ID),
                  UsageIdSet{uint32_t(spot)});
        EXPECT_TRUE(UsageTracker::usersOf(FixtureModel::ARRAY_ID, int32_t(spotType), Fixture::ARRAY_ID).empty());
        const auto placed = Archive::get<FixtureInstance>(instance);
        EXPECT_EQ(std::make_tuple(placed->width, placed->height, int(placed->shape)), std::make_tuple(30, 30, 1))
            << "the new type's default placement";
        const Look& look = Archive::get<StaticScene>(scene)->look;
        // The scene started with dimmer and pan, and only the dimmer exists in the wash.
        ASSERT_EQ(look.elements.size(), 1u) << "the wash has no pan";
        EXPECT_EQ(look.elements[0].funcId(), DIM);
    });
    // The command keeps both counts: 3 from the spot and 2 from the wash.
    EXPECT_EQ(toWash->oldChannelCount(), 3);
    EXPECT_EQ(toWash->newChannelCount(), 2);

    // The fixture is a wash by now, with 2 channels at address 10. A beam there would reach
    // address 14, so its patch is removed.
    pushAndCompare(new ChangeFixtureTypeCommand(int32_t(spot), BEAM_KEY, editing()),
                   [&](const QStringList&) {
        EXPECT_EQ(Archive::get<Fixture>(spot)->fixtureType, beamType);
        EXPECT_TRUE(recordsOf(spot).empty()) << "five channels would run into what follows";
    });
}

TEST_F(FixtureTypeCommandsTest, CombiningDeletesOrStripsTheFixturesThatLoseEveryInstance)
{
    // Each fixture has a part: a is the target, b has a second instance, c is patched, and d has
    // neither.
    Archive::ObjectId a1 = 0, b1 = 0, c1 = 0, d1 = 0;
    const Archive::ObjectId a = placeFixture(spotType, {10, 10}, &a1);
    const Archive::ObjectId b = placeFixture(spotType, {20, 10}, &b1);
    const Archive::ObjectId c = placeFixture(spotType, {30, 10}, &c1);
    const Archive::ObjectId d = placeFixture(spotType, {40, 10}, &d1);
    inContext([&] {
        PellixOperations::InstancePlacement placement;
        placement.spaceId = space;
        PellixOperations::createFixtureInstance(b, QPointF(25, 10), placement);
    });
    patchFixture(c, 20);
    // c1 is left out on purpose, so the later check also shows that combining does not select more
    // instances.
    selectionManager().selectFixtureInstances(instanceSet({b1, d1}), SelectionManager::Select);

    auto* command = new CombineFixtureInstancesCommand(instanceSet({b1, c1, d1}), int32_t(a), editing());
    EXPECT_EQ(command->text(), QStringLiteral("Combine Fixture Instances"));
    pushAndCompare(command, [&](const QStringList&) {
        // All three instances now belong to a, whatever became of their former fixtures.
        for (const Archive::ObjectId instance : {b1, c1, d1})
            EXPECT_EQ(Archive::get<FixtureInstance>(instance)->fixtureId, a);
        EXPECT_TRUE(Archive::get<Fixture>(b)) << "b keeps its other instance";
        EXPECT_TRUE(Archive::get<Fixture>(c)) << "the patched fixture stays, unplaced";
        EXPECT_EQ(recordsOf(c).size(), 1u);
        EXPECT_FALSE(Archive::get<Fixture>(d)) << "the unpatched one went";
    });
    // The two sets do not overlap: d is deleted, c only loses its place, and b is in neither
    // because one instance remains.
    EXPECT_EQ(command->fixturesToDelete().count(), 1u);
    EXPECT_TRUE(command->fixturesToDelete().test(d));
    EXPECT_EQ(command->fixturesToClean().count(), 1u);
    EXPECT_TRUE(command->fixturesToClean().test(c));
    bitvector kept = instanceSet({b1, d1});
    // Brought to the length of the selection first, so that only the bits decide the comparison.
    kept.resize(selected(FixtureInstance::ARRAY_ID).size());
    EXPECT_EQ(selected(FixtureInstance::ARRAY_ID), kept) << "the selected ones stay selected";

    int32_t other = -1;
    // The space is made in a context of its own, so it is there before an instance is placed in
    // it.
    inContext([&] { other = PellixOperations::createSpace({300, 0}, QPolygonF(QRectF(0, 0, 50, 50)), -1); });
    Archive::ObjectId elsewhere = 0;
    inContext([&] {
        PellixOperations::InstancePlacement placement;
        placement.spaceId = other;
        elsewhere = PellixOperations::createFixtureInstance(b, QPointF(5, 5), placement);
    });
    EXPECT_FALSE(undo.push(new CombineFixtureInstancesCommand(instanceSet({elsewhere}), int32_t(a),
                                                              editing())))
        << "the instance lies in another space than the target fixture";
}

TEST_F(FixtureTypeCommandsTest, CopiesComeWithNewFixturesEachTime)
{
    Archive::ObjectId a1 = 0;
    const Archive::ObjectId a = placeFixture(spotType, {10, 10}, &a1);
    patchFixture(a, 1);
    // The point is an offset and not a target: the original at (10, 10) gives a copy at (15, 15).
    auto* first = new CopyFixtureInstanceCommand(instanceSet({a1}), space, QPointF(5, 5), editing(),
                                                 &geometry);
    EXPECT_EQ(first->text(), QStringLiteral("Copy Fixtures"));
    pushAndCompare(first, [&](const QStringList& done) {
        // Which instances were made is known only once the command has run. A failed ASSERT leaves
        // the callback alone, not the whole test.
        ASSERT_EQ(first->instances().count(), 1u);
        const auto copy = Archive::get<FixtureInstance>(Archive::ObjectId(first->instances().find_first()));
        EXPECT_NE(copy->fixtureId, a);
        EXPECT_EQ(copy->location.position, QPointF(15, 15));
        EXPECT_EQ(Archive::get<Fixture>(copy->fixtureId)->userId.number(), 2) << "the next number after the original";
        EXPECT_TRUE(recordsOf(copy->fixtureId).empty()) << "a copy is not patched";
        EXPECT_TRUE(done.contains(QStringLiteral("00111111")));
        EXPECT_EQ(selected(FixtureInstance::ARRAY_ID).count(), 1u) << "the copy alone is selected";
        EXPECT_TRUE(selected(FixtureInstance::ARRAY_ID).test(first->instances().find_first()));
    });

    // Taken with the first copy in place, so the undo below must keep that one.
    const std::string afterFirst = state();
    // The same request as before, and still it must create instances with ids of their own.
    auto* second = new CopyFixtureInstanceCommand(instanceSet({a1}), space, QPointF(5, 5), editing(),
                                                  &geometry);
    ASSERT_TRUE(undo.push(second));
    EXPECT_NE(second->instances(), first->instances()) << "new copies each time";
    undo.baseStack()->undo();
    EXPECT_EQ(state(), afterFirst) << "undo takes only the latest copies";
    // Undo clears the selection; the first copy, selected before the second command, is not
    // selected again.
    EXPECT_TRUE(selected(FixtureInstance::ARRAY_ID).none()) << "the selection before is not brought back";
}

TEST_F(FixtureTypeCommandsTest, CopyingRefusesUpFrontWhenFixtureNumbersWouldRunOut)
{
    Archive::ObjectId a1 = 0, b1 = 0;
    placeFixture(spotType, {10, 10}, &a1);
    placeFixture(barType, {20, 10}, &b1);
    // Numbers 1 and 2 are taken, 3 is the last one.
    inContext([] {
        // Assigning a new pool discards the earlier reservations, so the numbers of the two placed
        // fixtures are reserved again by hand.
        FreeUserNumbers* pool = UsageTracker::numberPool(Fixture::ARRAY_ID, -1);
        *pool = FreeUserNumbers(4);
        pool->reserve(1, false);
        pool->reserve(2, false);
    });
    // Makes sure the shortage is real: one number is free while the next command needs two.
    ASSERT_EQ(UsageTracker::findNumberPool(Fixture::ARRAY_ID, -1)->freeBits().count(), 1u);
    const std::string before = state();
    EXPECT_FALSE(undo.push(new CopyFixtureInstanceCommand(instanceSet({a1, b1}), space, QPointF(5, 5),
                                                          editing(), &geometry)));
    EXPECT_EQ(state(), before) << "no instance is copied without its fixture";
    // Unlike a refused type change, this refusal is explained to the user, in a single message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("1"))) << messages[0].toStdString();
    // One instance needs one number, so the limit is exact and the refused attempt has not used up
    // the last number.
    EXPECT_TRUE(undo.push(new CopyFixtureInstanceCommand(instanceSet({a1}), space, QPointF(5, 5),
                                                         editing(), &geometry)))
        << "one copy still fits";
}

} // namespace
} // namespace fixture_type_commands_test
