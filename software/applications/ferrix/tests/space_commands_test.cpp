/*
 * Tests the commands that create spaces, delete spaces and put stations into another space. A test
 * fills the project through the static helpers, which work inside inContext, then builds a command
 * and either asks prepare() directly or pushes it. Most pushes go through pushAndCheck, which
 * compares the whole project state and the usage index over the first run, undo and redo, while a
 * callback checks the exact result of the first run. The state rows and index facts defined in the
 * fixture class decide what such a comparison can notice, so data that a command newly touches
 * needs a row there.
 */
#include "fixture_commands_test_support.h"

#include <QtGui/QPolygonF>

#include "appengine/plan/geometry_cache.h"
#include "appengine/zelvo_preferences.h"
#include "commands/space_commands.h"
#include "commands/station_space_commands.h"
#include "groups/space.h"
#include "output/fixture_sampler.h"
#include "output/pixel_matrix.h"
#include "ru_dev/operations/fixture_operations.h"
#include "ru_dev/operations/space_operations.h"
#include "scene_test_support.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "spaces/space_tree.h"
#include "stations/station.h"
#include "stations/touch_station.h"

namespace space_commands_test {
namespace {

using namespace fixture_commands_test;

// Writes a position as "x,y" for the state rows. QString::arg prints a double with six significant
// digits, so positions are compared to that precision; the tests use short round coordinates.
QString point(const QPointF& p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

// Builds the set form in which the commands take and report spaces. The set has 30 bits, so ids
// have to lie between 0 and 29; {0, 4} gives a set of 30 bits with bits 0 and 4 on.
bitvector spaceSet(std::initializer_list<int32_t> ids)
{
    bitvector set(30);
    for (const int32_t id : ids)
        set.set(size_t(id));
    return set;
}

// The fixture commands' project (top space 0, 0-200) with spaces, stations and space
// groups added by each test, and everything these commands touch in the compared state.
class SpaceCommandsTest : public FixtureCommandsContextTest
{
protected:
    // Adds one text row per stored object to the state that pushAndCheck compares. An object that
    // undo fails to remove or bring back shows up as an extra or absent row, and a changed field
    // as a different one.
    QStringList extraStateRows() const override
    {
        QStringList rows;
        for (auto it = Archive::iterate<Space>(); it.advance();)
            rows << QStringLiteral("space %1 #%2 in %3 at %4 colour %5 matrix %6 corners %7")
                        .arg(it.current().objectId())
                        .arg(it->userId.number())
                        .arg(int32_t(it->location.spaceId))
                        .arg(point(it->location.position))
                        .arg(it->colour, 0, 16)
                        .arg(int32_t(it->pixelMatrixId))
                        .arg(it->outline.size());
        for (auto it = Archive::iterate<PixelMatrix>(); it.advance();)
            rows << QStringLiteral("matrix %1").arg(it.current().objectId());
        // A sampler has a row of its own because it is a separate object that shares its id with a
        // pixel matrix, so the matrix rows alone would not show that it was left behind.
        for (auto it = Archive::iterate<FixtureSampler>(); it.advance();)
            rows << QStringLiteral("sampler %1").arg(it.current().objectId());
        for (auto it = Archive::iterate<Scene>(); it.advance();)
            rows << QStringLiteral("scene %1 type %2 in %3 at %4 content %5")
                        .arg(it.current().objectId())
                        .arg(it->type)
                        .arg(int32_t(it->location.spaceId))
                        .arg(point(it->location.position))
                        .arg(it->contentId);
        // The scene rows hold only the contentId, so the content object is listed separately; this
        // shows whether undo removes it along with its scene.
        for (auto it = Archive::iterate<StaticScene>(); it.advance();)
            rows << QStringLiteral("static scene %1 fade %2").arg(it.current().objectId()).arg(it->look.fadeTime());
        for (auto it = Archive::iterate<Station>(); it.advance();) {
            QString pages;
            // Only touch stations have page sets. For a plain station the cast gives null and the
            // text stays empty, so its row ends after the position.
            if (const auto* touch = dynamic_cast<const TouchStation*>(it.current().get()))
                for (const PageSet& set : touch->pageSets) {
                    for (const auto& [key, list] : set.fixturePages)
                        pages += QStringLiteral(" page %1:%2").arg(key.kind).arg(key.id);
                    pages += QStringLiteral(" zone %1").arg(set.welcome.zoneA.mode);
                }
            rows << QStringLiteral("station %1 #%2 in %3 at %4%5")
                        .arg(it.current().objectId())
                        .arg(it->userObjectId.number())
                        .arg(int32_t(it->location.spaceId))
                        .arg(point(it->location.position))
                        .arg(pages);
        }
        rows << spaceFacts();
        return rows;
    }

    // What the usage index says of spaces and what lies in them, and of the number pools.
    static QStringList spaceFacts()
    {
        QStringList facts;
        // Turns a set into its ids in rising order, so bits 2 and 5 give "2,5" and an empty set
        // gives an empty text between the brackets.
        const auto ids = [](const bitvector& set) {
            QStringList list;
            for (size_t id = set.find_first(); id != bitvector::npos; id = set.find_next(id))
                list << QString::number(id);
            return list.join(QLatin1Char(','));
        };
        // Spaces 0 to 13 are asked about whether they exist or not. That way index entries left
        // under a deleted space still change the facts; a space with a higher id would not be
        // covered.
        for (int32_t space = 0; space < 14; ++space)
            facts << QStringLiteral("in %1: instances [%2] scenes [%3] stations [%4] children [%5]")
                         .arg(space)
                         .arg(ids(UsageTracker::fixtureInstancesInSpace(space)))
                         .arg(ids(UsageTracker::scenesInSpace(space)))
                         .arg(ids(UsageTracker::stationsInSpace(space)))
                         .arg(ids(UsageTracker::childSpaces(space, 0, false)));
        // Each pool becomes a row of 14 digits, where 1 means the number is free. With only
        // numbers 1 and 2 taken the row reads 00111111111111. The helpers below claim station
        // numbers in pool 50 and space group numbers in pool 5.
        for (const int32_t kind : {5, 45, 50}) {
            QString numbers;
            for (uint32_t number = 1; number <= 14; ++number)
                numbers += UsageTracker::isNumberFree(kind, number, -1) ? QLatin1Char('1') : QLatin1Char('0');
            facts << QStringLiteral("pool %1: %2").arg(kind).arg(numbers);
        }
        return facts;
    }

    // Joins the facts of the base fixture with those about spaces. It is static so that its
    // address can be handed to expectIndexAsRebuilt, which needs a plain function to gather the
    // facts.
    static QStringList allFacts() { return indexFacts() + spaceFacts(); }

    // Pushes and compares every step, with the index as activation rebuilds it.
    void pushAndCheck(StackableCommand* command, const std::function<void()>& checkDone = {})
    {
        // The state has to be taken before the push, because it is what the undo steps are
        // compared with.
        const std::string before = state();
        // A failed ASSERT leaves only this helper, not the calling test, so the lines after
        // pushAndCheck still run when the push is refused.
        ASSERT_TRUE(undo.push(command));
        appengine_test::expectIndexAsRebuilt(&allFacts, "after the first run");
        // The callback runs between the first run and the first undo. Checks that hold for the
        // first run alone, such as the selection or the created event, belong there.
        if (checkDone)
            checkDone();
        // This leaves the command done, not undone, so a test may push a second command that
        // builds on the result of the first.
        compareUndoAndRedo(*undo.baseStack(), before);
        appengine_test::expectIndexAsRebuilt(&allFacts, "after the last redo");
    }

    // Creates a rectangular space directly, without an undo step. The position is relative to the
    // parent and the rectangle to the new space, so {10, 10} with a size of 80 covers 10 to 90 in
    // the parent.
    static int32_t addSpace(int32_t parent, const QPointF& at, const QRectF& rect)
    {
        int32_t id = -1;
        inContext([&] { id = PellixOperations::createSpace(at, QPolygonF(rect), parent); });
        return id;
    }

    // A plain or touch station with the next station number.
    static int32_t addStation(int32_t spaceId, const QPointF& at, bool touch = false,
                              const std::function<void(TouchStation&)>& setUp = {})
    {
        int32_t id = -1;
        inContext([&] {
            // Both branches give a Station pointer, which is why setUp needs the cast below, and
            // why that cast may run only when touch is true. For a plain station setUp is ignored.
            auto* station = touch ? new TouchStation() : new Station();
            station->location = SpaceLocation(Archive::ObjectId(spaceId), at);
            if (touch && setUp)
                setUp(static_cast<TouchStation&>(*station));
            auto handle = Archive::ObjectPtr<Station>::fromNewObject(station, 0, 0);
            Archive::ObjectId stationId = Archive::INVALID_OBJECT;
            // Adding the station fills in stationId, which the number calls below need. The number
            // is then set on the station and claimed in the pool, and updateStation comes last so
            // that the index reads the finished object.
            Archive::add(Station::ARRAY_ID, stationId, handle);
            const uint32_t number = UsageTracker::nextFreeNumber(50, 0, true, int32_t(stationId));
            handle->userObjectId.setNumber(int32_t(number));
            UsageTracker::claimNumber(50, number, false, int32_t(stationId));
            UsageTracker::updateStation(*handle);
            id = int32_t(stationId);
        });
        return id;
    }

    // A numbered space group of the space with its pixel matrix and sampler, listed in group 0.
    static int32_t addSpaceGroup(int32_t spaceId, int32_t number)
    {
        int32_t id = -1;
        inContext([&] {
            auto group = Archive::create<Group>();
            group->makeSpaceGroup(spaceId);
            group->userId = UserObjectId(number, QStringLiteral("space group"));
            const auto matrix = Archive::create<PixelMatrix>();
            auto sampler = Archive::ObjectPtr<FixtureSampler>::fromNewObject(new FixtureSampler(), 0, 0);
            // The sampler is stored under the id of the matrix instead of one of its own. The
            // deletion test relies on this pairing when it looks up both objects with the same id.
            Archive::ObjectId samplerId = matrix->objectId();
            Archive::add(FixtureSampler::ARRAY_ID, samplerId, sampler);
            group->setPixelMatrixId(int32_t(matrix->objectId()));
            UsageTracker::claimNumber(5, uint32_t(number), false, -1);
            id = int32_t(group->objectId());
            // Listing the group in group 0 gives the deletion test a reference that has to vanish
            // together with the group.
            Archive::edit<Group>(Group::ALL_GROUPS)->insertKey(FixOrGroupKey::group(uint16_t(id)), -1);
        });
        return id;
    }

    // A fixture of the spot type with one instance in the space.
    Archive::ObjectId placeIn(int32_t spaceId, const QPoint& at, Archive::ObjectId* instance = nullptr)
    {
        // placeFixture takes no space argument, so the member space is switched for this one call.
        // It has to be put back, because the tests use it as the id of the top space.
        const int32_t kept = space;
        space = spaceId;
        const Archive::ObjectId fixture = placeFixture(spotType, at, instance);
        space = kept;
        return fixture;
    }

    // Gives an existing fixture a further instance. With instances in two different places a
    // fixture counts as split, and the commands must then not treat it as lying wholly inside one
    // space.
    static void addInstance(Archive::ObjectId fixture, int32_t spaceId, const QPointF& at)
    {
        inContext([&] {
            PellixOperations::InstancePlacement placement;
            placement.spaceId = spaceId;
            PellixOperations::createFixtureInstance(fixture, at, placement);
        });
    }

    static Archive::ConstObjectPtr<Space> spaceAt(int32_t id) { return Archive::get<Space>(Archive::ObjectId(id)); }
    static SpaceLocation locationOfInstance(Archive::ObjectId id) { return Archive::get<FixtureInstance>(id)->location; }
    static SpaceLocation locationOfStation(int32_t id)
    {
        return Archive::get<Station>(Archive::ObjectId(id))->location;
    }

    // A chain of spaces below the top space, each inside the one before; answers the ids
    // from depth 1 on.
    std::vector<int32_t> addChain(int depth)
    {
        // Level 1 is 148 wide and each next one 2 less, down to 130 at level 10. Placed at 1,1,
        // each space keeps a margin of 1 inside its parent. chain[0] has depth 1, so chain[8] has
        // depth 9.
        std::vector<int32_t> chain;
        int32_t parent = space;
        for (int level = 1; level <= depth; ++level) {
            parent = addSpace(parent, {1, 1}, QRectF(0, 0, 150 - 2 * level, 150 - 2 * level));
            chain.push_back(parent);
        }
        return chain;
    }

    scene_test::CreatedEventCounter created;
    // What the commands read besides the editing context: the colour the next space takes,
    // the default fade of its scene and the space shapes. No space is being dragged, so a
    // deletion has no drag to end and gets no space editor.
    uint32_t nextSpaceColour = 0;
    ZelvoPreferences preferences;
    GeometryCache geometry;
    SpaceEditingHooks* const noSpaceEditor = nullptr;
};

// The new space covers 100 to 190 in both directions. Whatever it adopts keeps its place on the
// plan, so its stored position drops by 100: the space at 110,110 ends at 10,10 and the station at
// 170,170 at 70,70.
TEST_F(SpaceCommandsTest, ANewSpaceAdoptsWhatItEnclosesExceptSplitFixturesAndScenes)
{
    const int32_t enclosed = addSpace(space, {110, 110}, QRectF(0, 0, 20, 20));
    Archive::ObjectId wholeInstance = 0;
    const Archive::ObjectId whole = placeIn(space, {150, 150}, &wholeInstance);
    Archive::ObjectId splitInside = 0;
    const Archive::ObjectId split = placeIn(space, {160, 160}, &splitInside);
    // This second instance at 20,20 lies outside the new space. It keeps the whole fixture in the
    // top space, although the first instance at 160,160 is inside.
    addInstance(split, space, {20, 20});
    const int32_t inside = addStation(space, {170, 170});
    const int32_t outside = addStation(space, {10, 10});
    int32_t sceneId = -1;
    // The scene at 180,180 lies within the new outline and yet has to stay in the top space. If it
    // were adopted, the count of scenes in the new space below would be 2.
    inContext([&] { sceneId = ZelvoOperations::createStaticKindScene(SpaceLocation(0, QPointF(180, 180)), 20); });
    Q_UNUSED(whole);

    auto* command = new CreateSpaceCommand(space, {100, 100}, QPolygonF(QRectF(0, 0, 90, 90)), editing(),
                                           nextSpaceColour, &preferences);
    EXPECT_EQ(command->text(), QStringLiteral("Create Space"));
    pushAndCheck(command, [&] {
        // This local id hides the event counter of the same name, so the counter is reached
        // through this-> at the end of the callback.
        const int32_t created = command->spaceId();
        ASSERT_GE(created, 0);
        EXPECT_EQ(spaceAt(enclosed)->location, SpaceLocation(Archive::ObjectId(created), QPointF(10, 10)));
        EXPECT_EQ(locationOfInstance(wholeInstance), SpaceLocation(Archive::ObjectId(created), QPointF(50, 50)));
        EXPECT_EQ(int32_t(locationOfInstance(splitInside).spaceId), space) << "one instance outside keeps both";
        EXPECT_EQ(locationOfStation(inside), SpaceLocation(Archive::ObjectId(created), QPointF(70, 70)));
        EXPECT_EQ(int32_t(locationOfStation(outside).spaceId), space);
        EXPECT_EQ(int32_t(Archive::get<Scene>(Archive::ObjectId(sceneId))->location.spaceId), space);
        EXPECT_NE(spaceAt(created)->colour, spaceAt(space)->colour);
        EXPECT_EQ(spaceAt(created)->colour >> 24, 0xFFu);
        const bitvector own = UsageTracker::scenesInSpace(created);
        ASSERT_EQ(own.count(), 1u) << "the space's own scene";
        const auto ownScene = Archive::get<Scene>(Archive::ObjectId(own.find_first()));
        EXPECT_EQ(ownScene->type, Scene::StaticContent);
        EXPECT_EQ(ownScene->location.position, QPointF(0, 0));
        EXPECT_EQ(Archive::get<StaticScene>(Archive::ObjectId(ownScene->contentId))->look.fadeTime(), 200u);
        EXPECT_EQ(selected(Space::ARRAY_ID), spaceSet({created}));
        EXPECT_EQ(this->created.take(), 1);
    });
    // The callback has already taken the one event of the first run, so a count above 0 here could
    // come only from the undo and redo steps that followed.
    EXPECT_EQ(created.take(), 0) << "later runs announce nothing";
    EXPECT_TRUE(messages.isEmpty());
}

// The limit is checked from both sides: by adding a space below the deepest one, and by putting a
// space around a full chain, which pushes each of its members one level down. Both commands are
// only prepared, never pushed, so the project stays unchanged for the next case.
TEST_F(SpaceCommandsTest, TheSpaceHierarchyIsNoDeeperThanTen)
{
    const std::vector<int32_t> chain = addChain(10);
    // spaceDepth counts the top space as 1, so the tenth space below it gives 11, and 1 is taken
    // off to get the depth that the message speaks of.
    ASSERT_EQ(spaceDepth(chain.back()) - 1, 10);
    const QString refusal = QStringLiteral("A space cannot be created here. "
                                           "The maximum allowed depth of the space hierarchy is 10.");

    CreateSpaceCommand inDeepest(chain.back(), {100, 100}, QPolygonF(QRectF(0, 0, 2, 2)), editing(),
                                 nextSpaceColour, &preferences);
    EXPECT_FALSE(inDeepest.prepare());
    EXPECT_EQ(messages, QStringList{refusal});

    // Around the first chain space: its subtree would reach depth 11.
    messages.clear();
    CreateSpaceCommand around(space, {0, 0}, QPolygonF(QRectF(0, 0, 200, 200)), editing(),
                              nextSpaceColour, &preferences);
    EXPECT_FALSE(around.prepare());
    // Only the direct child counts as enclosed. The nine spaces inside it come along with their
    // parent and are not listed.
    EXPECT_EQ(around.enclosedSpaces(), spaceSet({chain.front()}));
    EXPECT_EQ(messages, QStringList{refusal});

    messages.clear();
    // chain[8] has depth 9, so its new child has depth 10, the last one allowed. It lies beside or
    // over nothing that would matter to the limit, and the command must run without a message.
    auto* inNinth = new CreateSpaceCommand(chain[8], {100, 100}, QPolygonF(QRectF(0, 0, 2, 2)),
                                           editing(), nextSpaceColour, &preferences);
    pushAndCheck(inNinth);
    EXPECT_EQ(spaceDepth(inNinth->spaceId()) - 1, 10);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SpaceCommandsTest, UndoingTheCreationOfTheActiveSpaceActivatesTheParent)
{
    auto* command = new CreateSpaceCommand(space, {10, 10}, QPolygonF(QRectF(0, 0, 50, 50)), editing(),
                                           nextSpaceColour, &preferences);
    ASSERT_TRUE(undo.push(command));
    const int32_t created = command->spaceId();
    const uint32_t matrix = spaceAt(created)->pixelMatrixId;
    // The new space is made active only after the push, so undo has to move the active space away
    // before the space it points to is gone.
    selectionManager().setActiveSpace(Archive::ObjectId(created));
    undo.baseStack()->undo();
    EXPECT_EQ(selectionManager().activeSpace(), Archive::ObjectId(space));
    EXPECT_FALSE(spaceAt(created));
    EXPECT_FALSE(Archive::get<PixelMatrix>(Archive::ObjectId(matrix)));
    EXPECT_TRUE(UsageTracker::scenesInSpace(created).none());
    undo.baseStack()->redo();
    // Later steps on the undo stack may refer to the space by id, so redo has to restore it under
    // the same id and with the same matrix, not create a fresh one.
    ASSERT_TRUE(spaceAt(created)) << "the same id again";
    EXPECT_EQ(spaceAt(created)->pixelMatrixId, matrix);
    EXPECT_TRUE(selected(Space::ARRAY_ID).none()) << "a redo selects nothing";
}

// Space b lies in a, while c stands beside a and survives. The fixtures cover three outcomes: one
// only in a is deleted, a patched one in b loses its instance but stays, and one split between c
// and a keeps the instance in c.
TEST_F(SpaceCommandsTest, DeletingASpaceTakesItsSubtreeAndWhatLiesOnlyInside)
{
    const int32_t a = addSpace(space, {10, 10}, QRectF(0, 0, 80, 80));
    const int32_t b = addSpace(a, {10, 10}, QRectF(0, 0, 40, 40));
    const int32_t c = addSpace(space, {100, 100}, QRectF(0, 0, 80, 80));
    const Archive::ObjectId patched = addPatchedFixture(spotType, 7, 1);
    addInstance(patched, b, {5, 5});
    const Archive::ObjectId onlyInside = placeIn(a, {20, 20});
    Archive::ObjectId keptInstance = 0;
    const Archive::ObjectId split = placeIn(c, {20, 20}, &keptInstance);
    addInstance(split, a, {30, 30});
    const int32_t group = addSpaceGroup(a, 9);
    const int32_t matrix = Archive::get<Group>(Archive::ObjectId(group))->pixelMatrixId();
    int32_t sceneId = -1;
    inContext([&] { sceneId = ZelvoOperations::createStaticKindScene(SpaceLocation(Archive::ObjectId(b), {}), 20); });
    const int32_t stationInside = addStation(a, {1, 1});
    const int32_t panel = addStation(c, {5, 5}, true, [&](TouchStation& station) {
        PageSet pages;
        // The first part of a page key is 0 for a space and 1 for a group. Of these three pages
        // only the one for c may remain, since b and the group both go with a.
        pages.fixturePages[{0, uint32_t(b)}] = {};
        pages.fixturePages[{0, uint32_t(c)}] = {};
        pages.fixturePages[{1, uint32_t(group)}] = {};
        pages.welcome.zoneA.mode = Touch::ScenesPanel;
        pages.welcome.zoneA.data = b;
        station.pageSets = {pages};
    });

    // The top space is passed in on purpose; the command has to drop it and add b, the descendant
    // of a, by itself.
    auto* command = new DeleteSpacesCommand(spaceSet({0, a}), editing(), noSpaceEditor);
    EXPECT_EQ(command->text(), QStringLiteral("Delete Spaces"));
    EXPECT_EQ(command->spaces(), spaceSet({a, b})) << "never the top space; always the descendants";
    EXPECT_TRUE(command->fixturesToDelete().test(onlyInside));
    EXPECT_TRUE(command->patchedFixtures().test(patched));
    EXPECT_FALSE(command->fixturesToDelete().test(split));
    pushAndCheck(command, [&] {
        EXPECT_FALSE(spaceAt(a));
        EXPECT_FALSE(spaceAt(b));
        EXPECT_TRUE(spaceAt(c));
        EXPECT_FALSE(Archive::get<Fixture>(onlyInside));
        ASSERT_TRUE(Archive::get<Fixture>(patched)) << "a patched fixture stays, without instances";
        EXPECT_EQ(UsageTracker::instanceCountOfFixture(int32_t(patched)), 0);
        EXPECT_EQ(Archive::get<Fixture>(patched)->effectOrder, Fixture::NO_EFFECT_ORDER);
        EXPECT_TRUE(Archive::get<FixtureInstance>(keptInstance));
        EXPECT_EQ(UsageTracker::instanceCountOfFixture(int32_t(split)), 1);
        EXPECT_FALSE(Archive::get<Group>(Archive::ObjectId(group)));
        EXPECT_FALSE(Archive::get<PixelMatrix>(Archive::ObjectId(matrix)));
        EXPECT_FALSE(Archive::get<FixtureSampler>(Archive::ObjectId(matrix)));
        EXPECT_FALSE(Archive::get<Group>(Group::ALL_GROUPS)->containsKey(FixOrGroupKey::group(uint16_t(group))));
        EXPECT_FALSE(Archive::get<Scene>(Archive::ObjectId(sceneId)));
        EXPECT_FALSE(Archive::get<Station>(Archive::ObjectId(stationInside)));
        const auto touch = Archive::get<TouchStation>(Archive::ObjectId(panel));
        ASSERT_EQ(touch->pageSets.size(), 1u);
        EXPECT_EQ(touch->pageSets[0].fixturePages.size(), 1u) << "only the page of the kept space";
        EXPECT_TRUE(touch->pageSets[0].fixturePages.contains({0, uint32_t(c)}));
        EXPECT_EQ(touch->pageSets[0].welcome.zoneA.mode, Touch::Nothing);
    });
}

// The rows cover a single active space, two siblings whose common parent is a, and a deleted
// parent whose child is active. In the last one b goes with a, so the nearest space left is the
// top one.
TEST_F(SpaceCommandsTest, DeletingTheActiveSpaceActivatesTheDeepestCommonAncestor)
{
    const int32_t a = addSpace(space, {10, 10}, QRectF(0, 0, 80, 80));
    const int32_t b = addSpace(a, {10, 10}, QRectF(0, 0, 20, 20));
    const int32_t c = addSpace(a, {40, 40}, QRectF(0, 0, 20, 20));
    struct Row
    {
        bitvector spaces;
        int32_t active;
        int32_t expected;
    };
    for (const Row& row : {Row{spaceSet({b}), b, a}, Row{spaceSet({b, c}), c, a}, Row{spaceSet({a}), b, space}}) {
        selectionManager().setActiveSpace(Archive::ObjectId(row.active));
        auto* command = new DeleteSpacesCommand(row.spaces, editing(), noSpaceEditor);
        EXPECT_EQ(command->spaceToActivate(), row.expected);
        ASSERT_TRUE(undo.push(command));
        EXPECT_EQ(selectionManager().activeSpace(), Archive::ObjectId(row.expected));
        // Undo brings the deleted spaces back, so that each row starts from the same tree.
        undo.baseStack()->undo();
    }
}

// Unlike a refusal for depth, a request that leaves nothing to delete gives no message.
TEST_F(SpaceCommandsTest, DeletingNothingButTheTopSpaceIsRefusedSilently)
{
    EXPECT_FALSE(DeleteSpacesCommand(spaceSet({0}), editing(), noSpaceEditor).prepare());
    EXPECT_FALSE(DeleteSpacesCommand(bitvector(30), editing(), noSpaceEditor).prepare());
    EXPECT_TRUE(messages.isEmpty());
}

// Space a starts at 50,50, so the panel at 70,80 gets 20,30 inside it and the plain station at
// 60,60 gets 10,10. From within a the panel can no longer reach the top space, so that page is
// dropped.
TEST_F(SpaceCommandsTest, StationsPutIntoAnotherSpaceKeepTheirPlacesAndOnlyReachablePages)
{
    const int32_t a = addSpace(space, {50, 50}, QRectF(0, 0, 100, 100));
    const int32_t panel = addStation(space, {70, 80}, true, [&](TouchStation& station) {
        PageSet pages;
        pages.fixturePages[{0, uint32_t(space)}] = {};
        pages.fixturePages[{0, uint32_t(a)}] = {};
        station.pageSets = {pages};
    });
    const int32_t plain = addStation(space, {60, 60});
    bitvector stations(100);
    stations.set(size_t(panel));
    stations.set(size_t(plain));

    auto* command = new SetStationSpaceLocationCommand(stations, a, editing(), &geometry);
    EXPECT_EQ(command->text(), QStringLiteral("Set Device Position"));
    pushAndCheck(command, [&] {
        EXPECT_EQ(locationOfStation(panel), SpaceLocation(Archive::ObjectId(a), QPointF(20, 30)));
        EXPECT_EQ(locationOfStation(plain), SpaceLocation(Archive::ObjectId(a), QPointF(10, 10)));
        const auto touch = Archive::get<TouchStation>(Archive::ObjectId(panel));
        EXPECT_EQ(touch->pageSets.at(0).fixturePages.size(), 1u) << "the top space is out of reach";
        EXPECT_TRUE(touch->pageSets.at(0).fixturePages.contains({0, uint32_t(a)}));
    });

    // The list form states space and position itself, so no position is worked out: the station
    // goes from a straight to 5,5 in the top space. It starts in a because pushAndCheck left the
    // first command done.
    PellixOperations::StationMoveList moves{{uint32_t(plain), space, {5, 5}}};
    pushAndCheck(new SetStationSpaceLocationCommand(moves, editing(), QStringLiteral("Move Device")),
                 [&] {
        EXPECT_EQ(locationOfStation(plain), SpaceLocation(Archive::ObjectId(space), QPointF(5, 5)));
    });
    EXPECT_FALSE(SetStationSpaceLocationCommand({}, editing(), QStringLiteral("Move Device")).prepare());
}

} // namespace
} // namespace space_commands_test
