/*
 * Checks the undoable commands that create, patch, move, reassign and delete fixtures and their
 * instances. A test builds a small project by direct changes, makes a command and usually hands it
 * to pushAndCompare(), whose callback looks at the project while the command is in effect;
 * afterwards the command is left done, so later checks see that state. Commands with nothing to do
 * are expected to be refused by the push. What a command plans, such as its title or the fixtures
 * it will delete, can be asked of the command itself. Direct changes to the patch need the patch
 * cache refreshed before a command reads it.
 */
#include <gtest/gtest.h>

#include "appengine/plan/geometry_cache.h"
#include "fixture_commands_test_support.h"
#include "naming/object_names.h"

namespace fixture_patch_commands_test {
namespace {

using namespace fixture_commands_test;

// A space group holding the fixture alone; its id.
Archive::ObjectId addSpaceGroupOf(Archive::ObjectId fixture)
{
    // The group is made directly in the archive, not by a command, so undoing a test's command
    // does not remove it.
    Archive::ObjectId id = 0;
    inContext([&] {
        auto group = Archive::create<Group>();
        group->setKind(GroupKind::Space);
        // The key is built from a 16-bit fixture id, hence the narrowing.
        group->keys = {FixOrGroupKey::fixture(uint16_t(fixture))};
        id = group->objectId();
    });
    return id;
}

// Adds a geometry cache to the common fixture; the tests that move an instance into another space
// pass it to the command.
class FixturePatchCommandsTest : public FixtureCommandsContextTest
{
protected:
    // Where the placing commands look up the shape of the space.
    GeometryCache geometry;
};
// Three bars of six channels from channel 1. Each bar has two groups of elements, the second
// starting four channels after the first: the bars start at 1, 7 and 13, their second groups at 5,
// 11 and 17.
TEST_F(FixturePatchCommandsTest, CreateAndPatchPlacesTheGroupsOfEachFixtureOneAfterTheOther)
{
    int completions = 0;
    auto* command = new CreateAndPatchFixturesCommand(BAR_KEY, 3, universe, 1, PatchIndex(), editing(),
                                                      [&](const PatchIndex&) { ++completions; });
    EXPECT_EQ(command->text(), QStringLiteral("Patch Fixtures"));
    pushAndCompare(command);
    ASSERT_EQ(command->creation().fixtures.size(), 3u);
    std::vector<int> starts;
    // Offset 0 marks the first record of an element group, so this collects one start per group.
    for (const PatchPoint& record : command->newRecords())
        if (record.elementOffset == 0)
            starts.push_back(record.firstChannel);
    // Sorted so that the check does not depend on the order in which the records are kept.
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<int>{1, 5, 7, 11, 13, 17})) << "group by group, fixture after fixture";
    // A negative id means that the type has no default group.
    const int32_t group = UsageTracker::groupForFixtureModel(BAR_KEY.value());
    ASSERT_GE(group, 0) << "the type's default group was made";
    EXPECT_EQ(Archive::get<Group>(Archive::ObjectId(group))->keys.size(), 3u);
    EXPECT_EQ(completions, 1) << "the completion belongs to the first run";
    // Pool 2 holds the fixture numbers. Three fixtures were made in a project that had none, so
    // number 3 is taken.
    EXPECT_FALSE(UsageTracker::isNumberFree(2, 3, -1));
}

// The bar needs channels 1 to 6, and the spot in the way holds 1 to 3. The spot has no instance,
// so losing its patch leaves nothing of it and the command deletes it.
TEST_F(FixturePatchCommandsTest, CreateAndPatchOverAnUnplacedFixtureDeletesItUntilUndo)
{
    const Archive::ObjectId old = addPatchedFixture(spotType, 1, 1);
    const PatchIndex inTheWay = recordsOf(old);
    ASSERT_EQ(inTheWay.size(), 1u);
    auto* command = new CreateAndPatchFixturesCommand(BAR_KEY, 1, universe, 1, inTheWay, editing(), {});
    pushAndCompare(command, [&](const QStringList&) {
        EXPECT_FALSE(Archive::get<Fixture>(old));
        // The spot was the sole member of its type's default group; -1 says that no such group is
        // left.
        EXPECT_EQ(UsageTracker::groupForFixtureModel(SPOT_KEY.value()), -1) << "its empty default group went too";
    });
    EXPECT_TRUE(command->fixturesToDelete().test(old));
}

// Creation is all or nothing: the command is refused when the channels or the fixture numbers do
// not suffice for the whole count. The commands are only prepared, not pushed, which is enough to
// see the refusal and its message.
TEST_F(FixturePatchCommandsTest, CreateAndPatchRefusesWhatWouldNotAllBeCreated)
{
    struct Row
    {
        uint64_t count;
        int32_t start;
        bool fits;
        const char* what;
    };
    // A universe ends at channel 512. A bar from 508 would need 508 to 513, and 86 bars need 86 *
    // 6 = 516 channels.
    const Row rows[] = {
        {85, 1, true, "85 bars of 6 channels end at 511"},
        {85, 2, true, "and from 2 at 512"},
        {86, 1, false, "86 bars need 516 channels"},
        {1, 508, false, "one bar from 508 runs past the end"},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so that the count below belongs to this command alone.
        messages.clear();
        auto* command = new CreateAndPatchFixturesCommand(BAR_KEY, row.count, universe, row.start, PatchIndex(),
                                                          editing(), {});
        EXPECT_EQ(command->prepare(), row.fits) << row.what;
        EXPECT_EQ(messages.size(), row.fits ? 0 : 1) << row.what;
        // The command did not go to the undo stack, so the test still owns it.
        delete command;
    }
    // Takes every fixture number from 3 up, which leaves 1 and 2 free.
    inContext([] {
        FreeUserNumbers* pool = UsageTracker::numberPool(2, -1);
        for (uint32_t number = 3; number < pool->capacity(); ++number)
            pool->reserve(number, false);
    });
    messages.clear();
    CreateAndPatchFixturesCommand tooMany(BAR_KEY, 3, universe, 1, PatchIndex(), editing(), {});
    EXPECT_FALSE(tooMany.prepare()) << "two numbers are free, three fixtures asked";
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("fixture numbers")));
    CreateAndPatchFixturesCommand missing(FixtureModelKey(9, 9, 9), 1, universe, 1, PatchIndex(), editing(), {});
    EXPECT_FALSE(missing.prepare());
    // The count is still 1 from the command before, so this refusal added no message.
    EXPECT_EQ(messages.size(), 1) << "a type not in the project is refused silently";
}

// The check adds up the channels patched now, less the records being replaced, plus what the
// callback adds. A total equal to the capacity is allowed.
TEST_F(FixturePatchCommandsTest, ThePatchCapacityCountsWhatStaysAndWhatComes)
{
    const Archive::ObjectId spot = addPatchedFixture(spotType, 1, 1);
    EXPECT_TRUE(checkPatchCapacity(PatchIndex(), [](PatchUsageCalculator&) {})) << "capacity 0 has no limit";
    inContext([] { Archive::edit<Controller>(0)->setPatchCapacity(9); });
    // One bar adds six channels to whatever the calculator holds already.
    const auto addBar = [this](PatchUsageCalculator& calculator) {
        calculator.addFixtureModel(*Archive::get<FixtureModel>(barType), 1);
    };
    EXPECT_TRUE(checkPatchCapacity(PatchIndex(), addBar)) << "3 + 6 equals the capacity";
    // The spot's 3 channels and the bar's 6 make 9, one more than the capacity now set.
    inContext([] { Archive::edit<Controller>(0)->setPatchCapacity(8); });
    EXPECT_FALSE(checkPatchCapacity(PatchIndex(), addBar));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("There is insufficient capacity to add this patch. Adding this patch will "
                                          "exceed the maximum of 8 patched channels."));
    // With the spot's 3 channels taken off, the bar's 6 fit into 8.
    EXPECT_TRUE(checkPatchCapacity(recordsOf(spot), addBar)) << "the spot's records are being replaced";
}

// Two fixtures lose all their records in one command. The loose one has no instance and goes with
// its patch, while the placed one lives on through its instance.
TEST_F(FixturePatchCommandsTest, UnpatchingTheLastRecordsOfAnUnplacedFixtureDeletesIt)
{
    const Archive::ObjectId placed = placeFixture(spotType, {10, 10});
    const Archive::ObjectId loose = addPatchedFixture(spotType, 7, 20);
    PatchIndex both = recordsOf(loose);
    patchFixture(placed, 40);
    for (const PatchPoint& point : recordsOf(placed))
        both.insert(point);
    // No records, nothing to unpatch: the push is refused.
    EXPECT_FALSE(undo.push(new UnpatchFixturesCommand(PatchIndex(), editing())));
    auto* command = new UnpatchFixturesCommand(both, editing());
    EXPECT_EQ(command->text(), QStringLiteral("Unpatch Fixtures"));
    pushAndCompare(command, [&](const QStringList&) {
        EXPECT_FALSE(Archive::get<Fixture>(loose));
        EXPECT_TRUE(Archive::get<Fixture>(placed)) << "a fixture with an instance stays";
        // The two fixtures held the only records of the universe, so its patch ends up empty.
        EXPECT_TRUE(Archive::get<Universe>(Archive::ObjectId(universe))->patch().empty());
    });
    EXPECT_FALSE(Archive::get<Fixture>(loose));
    // Deleting the fixture gives its number 7 back to the pool.
    EXPECT_TRUE(UsageTracker::isNumberFree(2, 7, -1)) << "after the final redo";
}

// The spot has no instance and loses its old record, which alone would delete it. It is kept
// because the new records name it.
TEST_F(FixturePatchCommandsTest, PatchingReplacesRecordsAndKeepsTheFixtureNamedInTheNewOnes)
{
    const Archive::ObjectId spot = addPatchedFixture(spotType, 1, 1);
    const PatchIndex old = recordsOf(spot);
    PatchIndex moved;
    // One record for element 0, moving the spot from channel 1 to 100.
    ZelvoOperations::addFixturePatch(moved, int32_t(spot), 0, universe, 100);
    int completions = 0;
    auto* command = new PatchFixturesCommand(moved, old, editing(), [&](const PatchIndex& records) {
        ++completions;
        EXPECT_EQ(records.size(), 1u);
    });
    // Without new records there is nothing to patch, even though old ones are given.
    EXPECT_FALSE(undo.push(new PatchFixturesCommand(PatchIndex(), old, editing(), {})));
    pushAndCompare(command, [&](const QStringList& done) {
        // The spot's record starts at 100 and covers three channels.
        EXPECT_TRUE(done.contains(QStringLiteral("patch %1 at 100 +3").arg(Archive::get<Fixture>(spot)->elementIds[0])));
    });
    EXPECT_TRUE(command->fixturesToDelete().none());
    EXPECT_EQ(completions, 1) << "never on redo";
}

// A patch that takes over another fixture's channels says what became of that fixture in
// its title (Edit > Undo): unpatched when it is placed, deleted when it is not; moving a
// fixture's own patch names nobody.
TEST_F(FixturePatchCommandsTest, APatchOverAnotherFixtureNamesItInItsTitle)
{
    const Archive::ObjectId placed = placeFixture(spotType, {10, 10});
    patchFixture(placed, 40);
    const Archive::ObjectId loose = addPatchedFixture(spotType, 7, 60);
    const Archive::ObjectId mover = addPatchedFixture(spotType, 8, 80);
    // The names are taken while both fixtures exist, as one of the rows deletes the loose one.
    const QString placedName = ObjectNames::fixtureName(placed, true);
    const QString looseName = ObjectNames::fixtureName(loose, true);
    struct Row
    {
        const char* what;
        PatchIndex replaced;
        QString title;
    };
    const Row rows[] = {
        {"its own patch only", recordsOf(mover), QStringLiteral("Patch Fixtures")},
        {"over a placed fixture", recordsOf(placed), QStringLiteral("Patch Fixtures (%1 unpatched)").arg(placedName)},
        {"over an unplaced one", recordsOf(loose), QStringLiteral("Patch Fixtures (%1 deleted)").arg(looseName)},
    };
    for (const Row& row : rows) {
        PatchIndex moved;
        ZelvoOperations::addFixturePatch(moved, int32_t(mover), 0, universe, 100);
        // The mover's record at 80 is replaced in every row, since the command moves it to 100;
        // the row adds whose records go with it.
        PatchIndex replaced = recordsOf(mover);
        for (const PatchPoint& point : row.replaced)
            replaced.insert(point);
        auto* command = new PatchFixturesCommand(moved, replaced, editing(), {});
        ASSERT_TRUE(undo.push(command)) << row.what;
        EXPECT_EQ(command->text(), row.title) << row.what;
        EXPECT_EQ(undo.baseStack()->undoText(), row.title) << row.what;
        // Takes the step back, so that the next row starts from the same patch.
        undo.baseStack()->undo();
    }
    // The same title is expected when new fixtures take the channels: the bar from 40 covers 40 to
    // 45, and the placed spot holds 40 to 42.
    auto* created = new CreateAndPatchFixturesCommand(BAR_KEY, 1, universe, 40, recordsOf(placed), editing(), {});
    ASSERT_TRUE(undo.push(created));
    EXPECT_EQ(created->text(), QStringLiteral("Patch Fixtures (%1 unpatched)").arg(placedName));
}

// The source is patched but has no instance, the target has an instance but no patch. After the
// move the source has neither and is deleted.
TEST_F(FixturePatchCommandsTest, MovingAPatchHandsItAndTheUidsToTheTarget)
{
    const Archive::ObjectId source = addPatchedFixture(spotType, 1, 30);
    const Archive::ObjectId target = placeFixture(spotType, {20, 20});
    // UID 22 is on both fixtures, so a plain append would leave it twice on the target. UID 11 is
    // also entered in the tracker, so that its change of owner can be checked.
    inContext([&] {
        auto fixture = Archive::edit<Fixture>(source);
        fixture->addRdmUid(11);
        fixture->addRdmUid(22);
        Archive::edit<Fixture>(target)->addRdmUid(22);
        UsageTracker::updateFixture(11, int32_t(source));
    });
    auto* command = new MovePatchToFixtureCommand(int32_t(source), int32_t(target), editing());
    EXPECT_EQ(command->text(), QStringLiteral("Patch Fixture"));
    pushAndCompare(command, [&](const QStringList&) {
        EXPECT_FALSE(Archive::get<Fixture>(source));
        EXPECT_EQ(Archive::get<Fixture>(target)->rdmUids, (std::vector<uint64_t>{11, 22})) << "no duplicate";
        EXPECT_EQ(UsageTracker::fixtureOfRdmUid(11), int32_t(target));
        EXPECT_EQ(recordsOf(target).size(), 1u);
        // The record keeps its channel and merely changes its fixture.
        EXPECT_EQ(recordsOf(target).begin()->firstChannel, 30);
    });
    // Undo must remove just what the move brought: 11 goes, and 22 stays although the source had
    // it too.
    undo.baseStack()->undo();
    EXPECT_EQ(Archive::get<Fixture>(target)->rdmUids, (std::vector<uint64_t>{22})) << "the target keeps its own UID";
    EXPECT_FALSE(undo.push(new MovePatchToFixtureCommand(int32_t(target), int32_t(source), editing())))
        << "a fixture without patch has nothing to move";
}

// The steps are run one by one here, not through pushAndCompare(), because the selection is
// expected to differ between the first run and a redo.
TEST_F(FixturePatchCommandsTest, CreatingFixturesInASpaceMakesAndTakesTheDefaultGroup)
{
    auto* command = new CreateFixtureCommand(SPOT_KEY, space, {QPoint(10, 10), QPoint(30, 10)}, editing());
    EXPECT_EQ(command->text(), QStringLiteral("New Fixture"));
    // The description is worked out when the command is made, so it can be read before the push.
    EXPECT_EQ(command->description().orderPosition, 1) << "the first fixture of an empty space";
    EXPECT_EQ(command->description().name, QStringLiteral("Spot"));
    const std::string before = state();
    ASSERT_TRUE(undo.push(command));
    const int32_t group = UsageTracker::groupForFixtureModel(SPOT_KEY.value());
    ASSERT_GE(group, 0);
    const std::string done = state();
    // The first run selects the new fixtures.
    EXPECT_EQ(selected(Fixture::ARRAY_ID), command->creation().createdFixtures());
    undo.baseStack()->undo();
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(Archive::get<Group>(Archive::ObjectId(group))) << "the emptied group goes";
    EXPECT_TRUE(selected(Fixture::ARRAY_ID).none());
    undo.baseStack()->redo();
    // Equal state means that redo brings the objects back under their old ids, which later
    // commands on the stack rely on.
    EXPECT_EQ(state(), done) << "same ids, the keys at the same positions";
    EXPECT_TRUE(selected(Fixture::ARRAY_ID).none()) << "redo selects nothing new";
    EXPECT_EQ(UsageTracker::groupForFixtureModel(SPOT_KEY.value()), group);

    // Puts one fixture at the highest order position, so that the next one would get 2001 without
    // a limit. The second command is only constructed, as its description is all that is looked
    // at.
    inContext([&] { Archive::edit<Fixture>(command->creation().fixtures[0].fixtureId)->effectOrder = 2000; });
    CreateFixtureCommand next(SPOT_KEY, space, {QPoint(50, 10)}, editing());
    EXPECT_EQ(next.description().orderPosition, 2000) << "order positions stop at 2000";
}

// The fixture has one instance already and the command adds one for each of the two points, which
// makes three. No new fixture is created.
TEST_F(FixturePatchCommandsTest, FurtherInstancesOfAFixture)
{
    Archive::ObjectId firstInstance = 0;
    const Archive::ObjectId fixture = placeFixture(spotType, {10, 10}, &firstInstance);
    PellixOperations::InstancePlacement placement;
    // The placement names the space; its other values keep their defaults.
    placement.spaceId = space;
    auto* command = new CreateFixtureInstanceCommand(int32_t(fixture), placement, {QPoint(40, 40), QPoint(60, 40)},
                                                     editing());
    EXPECT_EQ(command->text(), QStringLiteral("New Fixture Instance"));
    pushAndCompare(command);
    EXPECT_EQ(command->createdInstances().count(), 2u);
    EXPECT_EQ(UsageTracker::instanceCountOfFixture(int32_t(fixture)), 3);
}

// One case for each outcome. The loose fixture loses its only instance and has no patch, so it is
// deleted; the patched one is kept without an instance; the shared one has a second instance and
// is not affected.
TEST_F(FixturePatchCommandsTest, DeletingInstancesDeletesUnpatchedFixturesAndStripsPatchedOnes)
{
    Archive::ObjectId looseInstance = 0;
    Archive::ObjectId patchedInstance = 0;
    Archive::ObjectId sharedInstance = 0;
    const Archive::ObjectId loose = placeFixture(spotType, {10, 10}, &looseInstance);
    const Archive::ObjectId patched = placeFixture(spotType, {20, 10}, &patchedInstance);
    const Archive::ObjectId shared = placeFixture(spotType, {30, 10}, &sharedInstance);
    inContext([&] {
        PellixOperations::InstancePlacement placement;
        placement.spaceId = space;
        PellixOperations::createFixtureInstance(shared, QPointF(40, 10), placement);
        // A position other than -1, so that the reset by the command can be seen.
        Archive::edit<Fixture>(patched)->effectOrder = 5;
        PatchIndex records;
        ZelvoOperations::addFixturePatch(records, int32_t(patched), 0, universe, 1);
        TimelineBuildMap builds;
        PellixOperations::applyPatch(records, builds);
    });
    // The patch was applied directly, and the command decides between deleting and keeping when it
    // is made, so the cache has to be right before that.
    refreshPatchCache();
    // One bit per instance id; the size only has to lie above the highest id used.
    bitvector instances(4000);
    for (const auto id : {looseInstance, patchedInstance, sharedInstance})
        instances.set(id);
    auto* command = new DeleteFixtureInstanceCommand(instances, editing());
    EXPECT_TRUE(command->fixturesToDelete().test(loose));
    EXPECT_TRUE(command->fixturesToKeep().test(patched));
    // With an instance left, the shared fixture needs neither deleting nor stripping and appears
    // in neither set.
    EXPECT_FALSE(command->fixturesToDelete().test(shared) || command->fixturesToKeep().test(shared));
    pushAndCompare(command, [&](const QStringList&) {
        EXPECT_FALSE(Archive::get<Fixture>(loose));
        EXPECT_EQ(Archive::get<Fixture>(patched)->effectOrder, -1);
        EXPECT_TRUE(Archive::get<Fixture>(shared));
    });
    // An empty selection is refused.
    EXPECT_FALSE(undo.push(new DeleteFixtureInstanceCommand(bitvector(4000), editing())));
}

// An instance stores its position relative to its space. A change of space therefore has to
// recompute the position even when the fixture does not move on the plan.
TEST_F(FixturePatchCommandsTest, MovingInstancesByAnOffsetOrIntoAnotherSpace)
{
    Archive::ObjectId instance = 0;
    placeFixture(spotType, {10, 10}, &instance);
    bitvector instances(4000);
    instances.set(instance);
    EXPECT_FALSE(undo.push(new SetFixtureInstanceLocationCommand(instances, QPointF(), editing())))
        << "no offset, no move";
    // From (10, 10) by (5, -3) to (15, 7).
    pushAndCompare(new SetFixtureInstanceLocationCommand(instances, QPointF(5, -3), editing()),
                   [&](const QStringList& done) {
                       EXPECT_TRUE(done.contains(QStringLiteral("instance %1 of 0 in %2 at 15,7 shape 0")
                                                     .arg(instance)
                                                     .arg(space)));
                   });
    int32_t inner = -1;
    inContext([&] { inner = PellixOperations::createSpace({50, 50}, QPolygonF(QRectF(0, 0, 40, 40)), space); });
    // A zero offset is no reason to refuse here, since the space changes.
    auto* into = new SetFixtureInstanceLocationCommand(instances, inner, QPointF(), editing(), &geometry);
    ASSERT_EQ(into->moves().size(), 1u);
    EXPECT_TRUE(into->moves()[0].spaceChanged);
    pushAndCompare(into, [&](const QStringList&) {
        EXPECT_EQ(int32_t(Archive::get<FixtureInstance>(instance)->location.spaceId), inner);
        // The inner space starts at (50, 50), so (15, 7) becomes (15 - 50, 7 - 50) = (-35, -43).
        // The point lies outside the inner space, and the command still does as told.
        EXPECT_EQ(Archive::get<FixtureInstance>(instance)->location.position, QPointF(-35, -43))
            << "the same place on the plan";
        // The fixture has id 0: ids start at 0, so 0 is a valid fixture and must not be read as
        // none.
        EXPECT_EQ(UsageTracker::spaceOfFixture(0), inner);
    });
}

// A move into another space takes the fixture out of the space groups it was in, and the
// command's text, which Edit > Undo shows, names them; a move within the space says nothing
// more than "Move Fixture".
TEST_F(FixturePatchCommandsTest, AMoveIntoAnotherSpaceNamesTheGroupsItTakesTheFixtureOutOf)
{
    Archive::ObjectId instance = 0;
    const Archive::ObjectId spot = placeFixture(spotType, {10, 10}, &instance);
    const Archive::ObjectId spaceGroup = addSpaceGroupOf(spot);
    bitvector instances(4000);
    instances.set(instance);
    // Moves within the same space, so the group keeps its key and the title names no group.
    auto* within = new SetFixtureInstanceLocationCommand(instances, QPointF(5, 5), editing());
    ASSERT_TRUE(undo.push(within));
    EXPECT_EQ(within->text(), QStringLiteral("Move Fixture"));
    EXPECT_EQ(Archive::get<Group>(spaceGroup)->keys.size(), 1u);

    int32_t inner = -1;
    inContext([&] { inner = PellixOperations::createSpace({50, 50}, QPolygonF(QRectF(0, 0, 40, 40)), space); });
    auto* into = new SetFixtureInstanceLocationCommand(instances, inner, QPointF(), editing(), &geometry);
    pushAndCompare(into, [&](const QStringList&) {
        // The group itself remains, without members, so its name can still be read for the title
        // below.
        EXPECT_TRUE(Archive::get<Group>(spaceGroup)->keys.empty()) << "a space group does not follow into a sub-space";
    });
    EXPECT_EQ(into->text(), QStringLiteral("Move Fixture (taken out of %1)")
                                .arg(ObjectNames::groupName(spaceGroup, true)));
    EXPECT_EQ(undo.baseStack()->undoText(), into->text());
}

// An instance can be handed to another fixture in the same space or to a new fixture of a given
// type. The fixture it leaves is deleted if that was its only instance and it has no patch.
TEST_F(FixturePatchCommandsTest, ReassigningAnInstance)
{
    Archive::ObjectId first = 0;
    Archive::ObjectId second = 0;
    const Archive::ObjectId a = placeFixture(spotType, {10, 10}, &first);
    const Archive::ObjectId b = placeFixture(spotType, {20, 10}, &second);
    EXPECT_FALSE(undo.push(new ReassignFixtureInstanceCommand(int32_t(first), int32_t(a), editing())))
        << "it belongs to that fixture already";
    auto* command = new ReassignFixtureInstanceCommand(int32_t(first), int32_t(b), editing());
    EXPECT_EQ(command->text(), QStringLiteral("Reassign Fixture Instance"));
    pushAndCompare(command, [&](const QStringList&) {
        EXPECT_EQ(Archive::get<FixtureInstance>(first)->fixtureId, b);
        EXPECT_FALSE(Archive::get<Fixture>(a)) << "the unpatched old fixture lost its only instance";
    });
    // The id is still known to the command after the fixture has gone.
    EXPECT_EQ(command->fixtureToDelete(), int32_t(a));
    EXPECT_EQ(selected(FixtureInstance::ARRAY_ID).count(), 1u);

    // Given a type's key instead of a fixture, the command makes a new fixture of that type for
    // the instance. Fixture b still has the first instance from the step before.
    auto* toNew = new ReassignFixtureInstanceCommand(int32_t(second), DALI_KEY, editing());
    pushAndCompare(toNew, [&](const QStringList&) {
        const auto instance = Archive::get<FixtureInstance>(second);
        EXPECT_EQ(Archive::get<Fixture>(instance->fixtureId)->fixtureType, daliType);
        EXPECT_EQ(instance->shape, 2) << "a type of another class gives its default shape";
    });

    // A space with no parent, apart from the one the other fixtures are in.
    int32_t other = -1;
    inContext([&] { other = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 10, 10)), -1); });
    Archive::ObjectId c = 0;
    inContext([&] {
        c = PellixOperations::createFixture(spotType)->objectId();
        PellixOperations::InstancePlacement placement;
        placement.spaceId = other;
        PellixOperations::createFixtureInstance(c, QPointF(1, 1), placement);
    });
    EXPECT_FALSE(undo.push(new ReassignFixtureInstanceCommand(int32_t(second), int32_t(c), editing())))
        << "c lies in another space";
}

// The spot is in two groups: the default group of its type and the space group made here. The
// command must touch only the second.
TEST_F(FixturePatchCommandsTest, RemovingFixturesFromSpaceGroups)
{
    const Archive::ObjectId spot = placeFixture(spotType, {10, 10});
    const Archive::ObjectId spaceGroup = addSpaceGroupOf(spot);
    bitvector fixtures(2000);
    fixtures.set(spot);
    auto* command = new RemoveFixturesFromGroupsCommand(fixtures, editing());
    EXPECT_EQ(command->text(), QStringLiteral("Remove Fixtures from Groups"));
    ASSERT_EQ(command->removals().size(), 1u) << "only the space group, not the default group";
    pushAndCompare(command, [&](const QStringList&) { EXPECT_TRUE(Archive::get<Group>(spaceGroup)->keys.empty()); });
    // The first command is in effect again at this point, so the spot is in no space group and
    // there is nothing to remove.
    EXPECT_FALSE(undo.push(new RemoveFixturesFromGroupsCommand(fixtures, editing())));
}

// Checks three helpers directly, without a command or the undo stack.
TEST_F(FixturePatchCommandsTest, DescribingAFixtureTypeAndMarkingTheFixturesOfAGroup)
{
    PellixOperations::FixtureDescription dali;
    ASSERT_TRUE(ZelvoOperations::describeFixtureType(DALI_KEY, dali));
    EXPECT_EQ(dali.dali.bytes, (std::array<uint32_t, 8>{0, 254, 1, 255, 0, 1, 0, 0}));
    EXPECT_EQ(dali.dali.words, (std::array<uint32_t, 2>{2500, 7000}));
    PellixOperations::FixtureDescription spot;
    ASSERT_TRUE(ZelvoOperations::describeFixtureType(SPOT_KEY, spot));
    EXPECT_EQ(spot.output.setting, 0x10000u);
    PellixOperations::FixtureDescription missing;
    // An unknown key gives false and leaves the description without a model, so a caller can tell
    // by either.
    EXPECT_FALSE(ZelvoOperations::describeFixtureType(FixtureModelKey(8, 8, 8), missing));
    EXPECT_EQ(missing.fixtureModelId, Archive::INVALID_OBJECT);

    // A group on the stack, not in the archive: marking reads nothing but its keys.
    Group group;
    group.keys = {FixOrGroupKey::fixture(4), FixOrGroupKey::group(9), FixOrGroupKey::daliFixture(6, 1),
                  FixOrGroupKey::fixtureElement(8, 3)};
    bitvector marked(2000);
    Group::markFixtures(group, marked);
    // Of the four keys, the plain fixture 4 and the DALI fixture 6 are marked. The nested group 9
    // is not followed, and the key for an element of fixture 8 does not mark the whole fixture.
    EXPECT_EQ(marked.count(), 2u);
    EXPECT_TRUE(marked.test(4) && marked.test(6));

    // No records in, none out.
    EXPECT_TRUE(ZelvoOperations::repatchRecords(PatchIndex(), 0).empty());
}

} // namespace
} // namespace fixture_patch_commands_test
