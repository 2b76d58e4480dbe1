/*
 * Checks the operations that create, delete, move and reparent spaces, along with the lookups of
 * ancestors and free capacity. The fixture keeps an edit context open, so most expectations read
 * the uncommitted state through getCurrent; what is read from the stored state needs a commit
 * first. A space is also known to the usage tracker and the interaction property library, and the
 * tests check that these stay in step with it. The swap operations exchange the values in the
 * caller's list with those in the objects, so a second call undoes the first.
 */
#include <gtest/gtest.h>

#include <QMessageBox>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/archive_exception.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "dali/dali_integration_settings.h"
#include "groups/space.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_library.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "output/fixture_instance.h"
#include "output/fixture_sampler.h"
#include "output/pixel_matrix.h"
#include "ru_dev/operations/space_operations.h"
#include "scenes/scene.h"
#include "scratch_project_database.h"
#include "stations/station.h"
#include "view_states/project_view_states.h"

namespace space_operations_test {

using namespace PellixOperations;

bitvector spaceSet(std::initializer_list<size_t> ids)
{
    bitvector set(30);
    for (const size_t id : ids)
        set.set(id);
    return set;
}

// Every test works inside one open edit context, as a command's apply does.
class SpaceOperationsTest : public ::testing::Test
{
    // Declared before the context, so it is made first and destroyed last: the context does not
    // outlive its database.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        // Held by pointer so that a test can commit and put a new context in its place.
        context = std::make_unique<Archive::EditContext>(m_scratch.id());
        UsageTracker::getOrCreateAll();
        InteractionPropertyLibrary::createIfMissing();
    }

    // 0 top; 1 and 2 under 0; 3 under 1; 4 under 3; 5 a second top space. Stored without
    // pixel matrices.
    void buildTree()
    {
        // A parent of -1 becomes the id with all bits set, which stands for no parent. Later tests
        // rely on these numbers: space 3 starts under 1 at position (3, 3).
        const std::pair<uint32_t, int32_t> spaces[] = {{0, -1}, {1, 0}, {2, 0}, {3, 1}, {4, 3}, {5, -1}};
        for (const auto& [id, parent] : spaces) {
            auto* space = new Space();
            space->location = SpaceLocation(Archive::ObjectId(parent), QPointF(id, id));
            space->outline = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
            addNewObject(id, space);
            // The spaces are stored directly and not through createSpace, so the tracker has to be
            // told of each one; childSpaces answers from the tracker.
            UsageTracker::updateSpace(*Archive::getCurrent<Space>(id));
        }
    }

    std::unique_ptr<Archive::EditContext> context;
};

TEST_F(SpaceOperationsTest, CreatingASpaceMakesItsMatrixSamplerNumberAndProperties)
{
    buildTree();
    const QPolygonF outline(QRectF(0, 0, 40, 30));
    const int32_t id = createSpace({5, 6}, outline, 1);
    const auto space = Archive::getCurrent<Space>(Archive::ObjectId(id));
    ASSERT_TRUE(space);
    // The spaces from buildTree were given no number, so the first created space gets 1.
    EXPECT_EQ(space->userId.number(), 1) << "0 is never handed out";
    EXPECT_EQ(space->location.spaceId, 1u);
    EXPECT_EQ(space->location.position, QPointF(5, 6));
    // A polygon made from a rectangle is closed, with five points of which the last repeats the
    // first, and it is stored as given.
    EXPECT_EQ(space->outline, std::vector<QPointF>(outline.begin(), outline.end()));
    ASSERT_NE(space->pixelMatrixId, Space::NO_PIXEL_MATRIX);
    EXPECT_TRUE(Archive::getCurrent<PixelMatrix>(space->pixelMatrixId));
    // The sampler has the same id as the pixel matrix, so one id finds both.
    EXPECT_TRUE(Archive::getCurrent<FixtureSampler>(space->pixelMatrixId));
    // The source packs two values: 45 in the low 32 bits and the space id in the high ones. The id
    // is widened before the shift, because shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ(UsageTracker::samplerSource(int32_t(space->pixelMatrixId)), 45u | (uint64_t(uint32_t(id)) << 32));
    EXPECT_TRUE(UsageTracker::childSpaces(1, 0, false).test(size_t(id)));
    const auto library = InteractionPropertyLibrary::current();
    for (const int side : {0, 1})
        EXPECT_TRUE(library->contains(side, InteractionPropertyKey(library->propertyAt(side, 0), 45, uint32_t(id))));

    // Numbers go on after the last one handed out, also when a lower one came free.
    const int32_t second = createSpace({}, outline, 0);
    TimelineBuildMap builds;
    deleteSpace(id, builds);
    // Number 1 is free again after the deletion, but the highest number given out was 2, so this
    // space gets 3.
    const int32_t third = createSpace({}, outline, 0);
    EXPECT_EQ(Archive::getCurrent<Space>(Archive::ObjectId(second))->userId.number(), 2);
    EXPECT_EQ(Archive::getCurrent<Space>(Archive::ObjectId(third))->userId.number(), 3);
}

TEST_F(SpaceOperationsTest, DeletingASpaceRemovesEverythingThatNamesIt)
{
    buildTree();
    const int32_t id = createSpace({}, QPolygonF(QRectF(0, 0, 4, 4)), 0);
    // Matrix id and number are noted now, because the space can't be asked for them once it is
    // deleted.
    const uint32_t matrixId = Archive::getCurrent<Space>(Archive::ObjectId(id))->pixelMatrixId;
    const uint32_t number = uint32_t(Archive::getCurrent<Space>(Archive::ObjectId(id))->userId.number());

    auto* dali = new DaliIntegrationSettings();
    dali->setIntensityMasterTarget(0, 3, id);
    addNewObject(DaliIntegrationSettings::OBJECT_ID, dali);
    auto* view = new ScheduleViewState();
    view->setSpaceChecked(uint32_t(id), true);
    // Space 2 is checked as well, to show that the deletion clears only the entry of the deleted
    // space.
    view->setSpaceChecked(2, true);
    addNewObject(ScheduleViewState::OBJECT_ID, view);
    // One binding from this space's property, one from space 2's, which stays.
    const auto library = InteractionPropertyLibrary::current();
    const QUuid property = library->propertyAt(InteractionPropertyLibrary::Sources, 0);
    for (const int32_t source : {id, 2}) {
        // Space 2 comes from buildTree and not from createSpace, so it is added to the library
        // here before a binding uses its property.
        if (source == 2)
            Archive::edit<InteractionPropertyLibrary>(InteractionPropertyLibrary::OBJECT_ID)->addSpace(2);
        auto binding = Archive::create<InteractionBinding>();
        binding->setSourceKey(InteractionPropertyKey(property, 45, uint32_t(source)));
    }

    TimelineBuildMap builds;
    deleteSpace(id, builds);
    // Space numbers are read from the committed pool.
    context->commit();
    // The new context is constructed before the old one is destroyed, so the commit above has to
    // come first.
    context = std::make_unique<Archive::EditContext>(Archive::currentDatabase());

    EXPECT_FALSE(Archive::getCurrent<Space>(Archive::ObjectId(id)));
    EXPECT_FALSE(Archive::getCurrent<PixelMatrix>(matrixId));
    EXPECT_FALSE(Archive::getCurrent<FixtureSampler>(matrixId));
    EXPECT_TRUE(UsageTracker::isNumberFree(45, number, -1));
    EXPECT_FALSE(UsageTracker::childSpaces(0, 0, false).test(size_t(id)));
    // A sampler without a source reads as all 64 bits set.
    EXPECT_EQ(UsageTracker::samplerSource(int32_t(matrixId)), ~uint64_t(0));
    EXPECT_FALSE(InteractionPropertyLibrary::current()->contains(0, InteractionPropertyKey(property, 45, uint32_t(id))));
    EXPECT_EQ(Archive::getCurrent<DaliIntegrationSettings>(DaliIntegrationSettings::OBJECT_ID)->intensityMasterTarget(0, 3), -1);
    const auto viewAfter = Archive::getCurrent<ScheduleViewState>(ScheduleViewState::OBJECT_ID);
    EXPECT_FALSE(viewAfter->isSpaceChecked(uint32_t(id)));
    EXPECT_TRUE(viewAfter->isSpaceChecked(2));
    auto bindings = Archive::iterateCurrent<InteractionBinding>();
    ASSERT_TRUE(bindings.advance());
    // The binding itself is kept and only its source key is cleared, so the iteration still finds
    // two bindings, the detached one first.
    EXPECT_TRUE(bindings->sourceKey().propertyId.isNull()) << "the deleted space's binding is detached";
    ASSERT_TRUE(bindings.advance());
    EXPECT_EQ(bindings->sourceKey().providerObjectId, 2u);

    // A space without a pixel matrix; then one that is not there at all.
    deleteSpaces(spaceSet({4, 5}), builds);
    EXPECT_FALSE(Archive::getCurrent<Space>(4));
    EXPECT_FALSE(Archive::getCurrent<Space>(5));
    // Space 4 went in the call above. Deleting a missing space throws and is not passed over in
    // silence.
    EXPECT_THROW(deleteSpace(4, builds), Archive::archive_exception);
}

TEST_F(SpaceOperationsTest, PositionSwapsAreTheirOwnInverse)
{
    buildTree();
    auto* scene = new Scene();
    scene->location = SpaceLocation(1, {7, 8});
    addNewObject(3, scene);
    PositionMap positions{{3, {70, 80}}};
    // After the call the object has (70, 80) and the map has the old (7, 8). A command can
    // therefore use one map for both directions.
    swapScenePositions(positions);
    EXPECT_EQ(Archive::getCurrent<Scene>(3)->location.position, QPointF(70, 80));
    EXPECT_EQ(positions.at(3), QPointF(7, 8));
    swapScenePositions(positions);
    EXPECT_EQ(Archive::getCurrent<Scene>(3)->location.position, QPointF(7, 8));
    EXPECT_EQ(positions.at(3), QPointF(70, 80));

    PositionMap spaces{{1, {11, 12}}, {2, {21, 22}}};
    swapSpacePositions(spaces);
    EXPECT_EQ(Archive::getCurrent<Space>(2)->location.position, QPointF(21, 22));
    EXPECT_EQ(spaces.at(1), QPointF(1, 1));

    PositionMap missing{{9, {1, 1}}};
    // No station 9 is stored; a swap with a missing object throws.
    EXPECT_THROW(swapStationPositions(missing), Archive::archive_exception);
}

TEST_F(SpaceOperationsTest, LocationSwapsMoveInstancesBetweenSpacesInEitherDirection)
{
    buildTree();
    for (const auto& [id, space] : {std::pair<uint32_t, uint32_t>{10, 1}, {11, 2}}) {
        auto* instance = new FixtureInstance();
        instance->fixtureId = id;
        instance->location = SpaceLocation(space, {1, 1});
        addNewObject(id, instance);
        // The tracker keeps its own set of instances for each space and is told of the start here,
        // so that the swap has an entry to move.
        UsageTracker::addFixtureInstanceToSpace(*Archive::getCurrent<FixtureInstance>(id));
    }
    // 10 goes to 2 and 11 to 1, in one list.
    InstanceLocationList locations{{10, 2, {5, 5}}, {11, 1, {6, 6}}};
    swapFixtureInstanceLocations(locations);
    const auto in = [](int32_t space, size_t instance) {
        const bitvector set = UsageTracker::fixtureInstancesInSpace(space);
        // The set may be shorter than the instance id, so the size is checked before the bit is
        // read.
        return instance < set.size() && set.test(instance);
    };
    EXPECT_TRUE(in(2, 10));
    EXPECT_FALSE(in(1, 10));
    EXPECT_TRUE(in(1, 11));
    EXPECT_FALSE(in(2, 11));
    EXPECT_EQ(Archive::getCurrent<FixtureInstance>(10)->location, SpaceLocation(2, {5, 5}));
    // The entry for instance 10 now holds where it came from, space 1 at (1, 1), which is what the
    // second call writes back.
    EXPECT_EQ(locations[0].spaceId, 1);
    EXPECT_EQ(locations[0].position, QPointF(1, 1));

    swapFixtureInstanceLocations(locations);
    EXPECT_TRUE(in(1, 10));
    EXPECT_TRUE(in(2, 11));
    EXPECT_FALSE(in(2, 10));
}

TEST_F(SpaceOperationsTest, PlacementSwapsReparentSpaces)
{
    buildTree();
    SpacePlacementList placements{{3, 2, {30, 30}}};
    swapSpacePlacements(placements);
    // Both sides are checked: the tracker must add space 3 to the new parent and also take it out
    // of the old one.
    EXPECT_TRUE(UsageTracker::childSpaces(2, 0, false).test(3));
    EXPECT_FALSE(UsageTracker::childSpaces(1, 0, false).test(3));
    EXPECT_EQ(Archive::getCurrent<Space>(3)->location, SpaceLocation(2, {30, 30}));
    EXPECT_EQ(placements[0].parentId, 1);
    swapSpacePlacements(placements);
    EXPECT_TRUE(UsageTracker::childSpaces(1, 0, false).test(3));
    EXPECT_EQ(Archive::getCurrent<Space>(3)->location, SpaceLocation(1, {3, 3}));
}

TEST_F(SpaceOperationsTest, AncestorsAndTheDeepestCommonOne)
{
    buildTree();
    // A space counts among its own ancestors here: from 4 the walk gives 4, 3, 1 and 0.
    EXPECT_EQ(spaceAndAncestors(4), spaceSet({4, 3, 1, 0}));
    EXPECT_EQ(withAncestorSpaces(spaceSet({2, 4})), spaceSet({0, 1, 2, 3, 4}));
    EXPECT_EQ(withAncestorSpaces(spaceSet({})), spaceSet({}));

    struct Row
    {
        const char* what;
        bitvector spaces;
        int32_t common;
    };
    // For 2 and 4 the chains are 2, 0 and 4, 3, 1, 0, which meet at 0. Spaces 4 and 5 share no
    // ancestor, and the result is then the first of them and not -1, so a result of 0 or more does
    // not prove that there is a common space.
    const Row rows[] = {
        {"empty", spaceSet({}), -1},
        {"one", spaceSet({3}), 3},
        {"a space and its descendant", spaceSet({1, 4}), 1},
        {"siblings", spaceSet({1, 2}), 0},
        {"cousins", spaceSet({2, 4}), 0},
        {"a space and its parent's child", spaceSet({3, 4}), 3},
        {"under different roots: the first", spaceSet({4, 5}), 4},
    };
    for (const Row& row : rows)
        EXPECT_EQ(commonAncestorSpace(row.spaces), row.common) << row.what;
}

TEST_F(SpaceOperationsTest, TheSpaceCapacityRefusesWithAMessage)
{
    std::vector<QString> boxes;
    // The runner takes the place of showing the box, so the test does not wait for a user and can
    // read the text.
    Korvel::setMessageBoxRunner([&](QMessageBox& box) { boxes.push_back(box.text()); });
    buildTree();
    // Commands ask in prepare(), before their edit, so the stored spaces count.
    context->commit();
    // Six spaces are stored: 24 more make exactly 30 and fit, while 25 would make 31. Only the
    // refused call may show a box.
    const bool fits = hasCapacityForSpaces(24);
    const bool overflows = hasCapacityForSpaces(25);
    // The runner is removed before any expectation, because it refers to the local list and an
    // ASSERT that fails leaves the function at once.
    Korvel::setMessageBoxRunner({});
    EXPECT_TRUE(fits) << "six of thirty spaces are taken";
    EXPECT_FALSE(overflows);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.front().startsWith("There is insufficient capacity to create")) << boxes.front().toStdString();
}

} // namespace space_operations_test
