/*
 * Exercises FixturePropertyModel, which turns the current selection of fixtures and their
 * instances into property values, visible and enabled flags, and actions. Most tests place
 * fixtures, select them, and then either read the model or edit through setValue, offsetValue or a
 * triggered action. The outcome is checked in the archive objects, in the model's own values and
 * on the undo stack, whose count tells a pushed command from a merged or refused one. Where a test
 * edits the archive directly, it often refreshes the model or selects again before reading. The
 * last test uses a different base class, because it needs the effect order editor running beside
 * the model.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "archive/archive_access.h"
#include "fixture_order_test_support.h"
#include "fixture_property_test_support.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "groups/group.h"
#include "korvel_widgets/state/korvel_state.h"
#include "korvel_widgets/state/state_action.h"
#include "models/space_filter_models.h"
#include "models/space_model.h"
#include "models/zelvo_application_models.h"
#include "appengine/style/zelvo_app_theme.h"

namespace fixture_property_model_test {
namespace {

using Model = FixturePropertyModel;
using fixture_property_test::ENABLED;
using fixture_property_test::SHOWN;
using fixture_commands_test::inContext;
using FixturePropertyModelTest = fixture_property_test::FixturePropertyTest;

TEST_F(FixturePropertyModelTest, NothingSelectedHidesEverySelectionRowAndLeavesOnlyTheCanvasSize)
{
    // The fixture is placed but never selected, so the empty rows below come from the selection
    // and not from an empty project.
    place({50, 50});
    model().refresh();
    for (int id = 0; id < Model::PROPERTY_COUNT; ++id) {
        if (id != Model::CanvasSize) {
            EXPECT_FALSE(model().value(id).isValid()) << id;
        }
    }
    EXPECT_TRUE(model().value(Model::CanvasSize).isValid());
    // Visibility and enabling are separate flags: a row with ENABLED is hidden but not disabled,
    // while 0 is neither. The ids 22 and -1 name no property and still report SHOWN, so flags
    // alone do not tell whether an id is valid.
    struct Row
    {
        int id;
        int flags;
    };
    // X and Y lose Enabled too: no common space can hold a position.
    const Row rows[] = {{0, SHOWN},  {1, ENABLED},  {2, ENABLED},  {3, SHOWN},   {4, ENABLED},  {5, SHOWN},
                        {6, ENABLED}, {7, 0},       {8, ENABLED},  {9, ENABLED}, {10, SHOWN},   {11, SHOWN},
                        {12, SHOWN}, {13, SHOWN},   {14, ENABLED}, {15, 0},      {16, 0},       {17, ENABLED},
                        {18, ENABLED}, {19, ENABLED}, {20, ENABLED}, {21, SHOWN}, {22, SHOWN},  {-1, SHOWN}};
    for (const Row& row : rows)
        EXPECT_EQ(int(model().flags(row.id)), row.flags) << "property " << row.id;
    // The property ids are exactly 0 to 21 in ascending order, so adding or reordering a property
    // breaks this list and the table above.
    QList<int> all;
    for (int id = 0; id < 22; ++id)
        all << id;
    EXPECT_EQ(model().propertyIds(), all);
    // Both real properties and ids outside the range refuse an edit with nothing selected. The
    // stack count of 0 then shows that a refused edit leaves no empty undo step behind.
    for (int id : {0, 3, 5, 8, 21, 22, -1})
        EXPECT_FALSE(model().setValue(id, 1)) << id;
    EXPECT_FALSE(model().offsetValue(Model::Width, 1));
    EXPECT_EQ(stack().count(), 0);
    // Actions have their own ids: 21 is a valid property but no action, and an unknown action id
    // gives a null pointer that a caller has to check.
    EXPECT_EQ(model().action(21), nullptr);
    EXPECT_EQ(model().action(-1), nullptr);
}

// The single selected fixture is the baseline case: nothing can be mixed, so each value must equal
// the stored one, and only actions that need several instances, a patch or the Select state stay
// disabled.
TEST_F(FixturePropertyModelTest, OneFixtureWithItsInstanceShowsItsValuesAndEnablesItsActions)
{
    Archive::ObjectId instanceId = 0;
    const Archive::ObjectId spot = place({40, 60}, &instanceId);
    selectFixtures({spot});
    EXPECT_EQ(model().value(Model::TypeName).toString(), QStringLiteral("Spot"));
    EXPECT_EQ(model().value(Model::Name).toString(), fixture(spot).userId.name());
    EXPECT_EQ(model().value(Model::Number).toUInt(), uint(fixture(spot).userId.number()));
    EXPECT_EQ(model().value(Model::Space).toUInt(), uint(space));
    EXPECT_EQ(model().value(Model::MaximumIntensity).toUInt(), 100u);
    EXPECT_EQ(model().value(Model::X).toDouble(), 40.0);
    EXPECT_EQ(model().value(Model::Y).toDouble(), 60.0);
    EXPECT_EQ(model().value(Model::Width).toUInt(), uint(instance(instanceId).width));
    EXPECT_EQ(model().value(Model::RdmDeviceIds).value<Model::RdmDeviceIdList>(), Model::RdmDeviceIdList());
    // A lookup by name succeeds only for a type registered under exactly that unqualified name.
    // Comparing the ids shows that the name leads to the same type the C++ code uses.
    EXPECT_EQ(QMetaType::fromName("DimmerCurveId").id(), qMetaTypeId<DimmerCurveId>());
    EXPECT_EQ(QMetaType::fromName("ElementShape").id(), qMetaTypeId<ElementShape>());
    for (int id : {Model::Space, Model::PlacementSection, Model::X, Model::Shape, Model::Name, Model::RdmDeviceIds})
        EXPECT_EQ(int(model().flags(id)), SHOWN) << id;
    EXPECT_EQ(int(model().flags(Model::EffectOrder)), ENABLED) << "no order yet, but placed";

    const auto enabled = [this](int id) { return model().action(id)->isEnabled(); };
    for (int id : {Model::DeleteAction, Model::RemoveFromGroupsAction, Model::EditRdmDeviceIdsAction,
                   Model::CloneAction, Model::CreateGroupAction, Model::EditEffectOrderAction})
        EXPECT_TRUE(enabled(id)) << id;
    // The loop relies on the action ids from AlignLeftAction to ReflectVerticallyAction being
    // contiguous. One instance gives alignment and reflection nothing to work against, so the
    // whole range is disabled.
    for (int id = Model::AlignLeftAction; id <= Model::ReflectVerticallyAction; ++id)
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(enabled(Model::CombineAction));
    EXPECT_FALSE(enabled(Model::UnpatchAction)) << "nothing patched";
    EXPECT_FALSE(enabled(Model::RemoveFromCanvasAction)) << "the Select state is not active";
    enterSelectState();
    EXPECT_TRUE(enabled(Model::RemoveFromCanvasAction));
    // Another canvas tool leaves the Select state.
    engine->editingContext().stateMachine()->postEvent(new QEvent(
        zelvoStateEventType<ZelvoStateEventKind::ActivateSpacePainter>()));
    ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine());
    ASSERT_FALSE(engine->editingContext().stateMachine()->select()->active());
    EXPECT_FALSE(enabled(Model::RemoveFromCanvasAction));
    // Ending the other tool returns to the Select state, which has to be active again before the
    // removal is triggered.
    engine->editingContext().stateMachine()->postEvent(new QEvent(
        zelvoStateEventType<ZelvoStateEventKind::DeactivateSpacePainter>()));
    ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine());
    ASSERT_TRUE(engine->editingContext().stateMachine()->select()->active());
    // Removal deletes the instance from the archive and takes a single undo step.
    model().action(Model::RemoveFromCanvasAction)->trigger();
    EXPECT_FALSE(Archive::get<FixtureInstance>(instanceId));
    EXPECT_EQ(stack().count(), 1);
}

// The space is read from the instances of the selected fixtures, but an edit moves the selected
// instances. The row is therefore editable only when both sets agree.
TEST_F(FixturePropertyModelTest, TheSpaceIsEditableOnlyWhileEveryInstanceOfTheFixturesIsSelected)
{
    Archive::ObjectId firstInstance = 0;
    const Archive::ObjectId first = place({20, 20}, &firstInstance);
    const Archive::ObjectId second = place({80, 80});
    // Only the fixtures are selected here, without their instances. The space can still be shown,
    // yet the row is visible without being enabled.
    selectOnly(Fixture::ARRAY_ID, {first, second});
    EXPECT_EQ(model().value(Model::Space).toUInt(), uint(space));
    EXPECT_EQ(int(model().flags(Model::Space)), int(AbstractPropertyModel::Visible));
    for (int id : {Model::X, Model::Y})
        EXPECT_EQ(int(model().flags(id)), ENABLED) << "no instance selected: hidden";
    for (int id : {Model::Shape, Model::Width, Model::Height, Model::Angle})
        EXPECT_EQ(int(model().flags(id)), ENABLED) << id;
    selectFixtures({first, second});
    EXPECT_EQ(int(model().flags(Model::Space)), SHOWN);

    // An unplaced fixture lies in no space and contributes nothing to the space.
    const Archive::ObjectId loose = addPatchedFixture(spotType, 7, 20);
    selectOnly(Fixture::ARRAY_ID, {first, loose});
    EXPECT_EQ(model().value(Model::Space).toUInt(), uint(space));
    EXPECT_EQ(int(model().flags(Model::EffectOrder)), 0) << "not every fixture is placed";
    EXPECT_FALSE(model().action(Model::CreateGroupAction)->isEnabled()) << "one fixture lies in no space";
    // One patched fixture in the selection is enough to enable unpatching; the placed one has no
    // patch.
    EXPECT_TRUE(model().action(Model::UnpatchAction)->isEnabled());

    // Two spaces: no common space, so no position can be set.
    Archive::ObjectId farInstance = 0;
    // The instance is placed in the test space first and then moved, so the two selected fixtures
    // end up in different spaces and the common value becomes invalid.
    const Archive::ObjectId far = place({50, 50}, &farInstance);
    moveInstance(farInstance, addSecondSpace(), {50, 50});
    selectFixtures({first, far});
    EXPECT_FALSE(model().value(Model::Space).isValid());
    // Only the Visible bit is tested here, which leaves open whether the row can still be edited
    // while the spaces differ.
    EXPECT_TRUE(model().flags(Model::Space).testFlag(AbstractPropertyModel::Visible));
    EXPECT_EQ(int(model().flags(Model::X)), int(AbstractPropertyModel::Visible));
    EXPECT_FALSE(model().action(Model::AlignLeftAction)->isEnabled());
    EXPECT_FALSE(model().action(Model::CombineAction)->isEnabled());

    // Instances without their fixtures: no space, so nothing that needs one.
    selection().clearSelection(Fixture::ARRAY_ID);
    selectOnly(FixtureInstance::ARRAY_ID, {firstInstance});
    EXPECT_FALSE(model().value(Model::Space).isValid());
    EXPECT_EQ(int(model().flags(Model::X)), int(AbstractPropertyModel::Visible));
    EXPECT_FALSE(model().action(Model::CreateGroupAction)->isEnabled());
}

// The space choice offers every space the selected instances lie in: the test space and a
// sub-space drawn around the fixture while it is selected, not a space beside it.
TEST_F(FixturePropertyModelTest, TheSpaceChoiceOffersTheSubSpacesTheFixtureLiesIn)
{
    // Passes changes of the space array on, first to the application models and then to the models
    // of the test, so that the spaces created further down reach the list behind the space choice.
    // It has to live until the end of the test.
    Archive::ArrayTransponder spaces(Space::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
        engine->workspaceServices().applicationModels()->onArrayChanged(signal);
        models().onArrayChanged(signal);
    });
    Archive::ObjectId instanceId = 0;
    const Archive::ObjectId spot = place({50, 50}, &instanceId);
    // The transponder reports only changes made after it was created, so the list is filled once
    // by hand with the spaces that already exist.
    engine->workspaceServices().applicationModels()->spaces()->populate();
    selectFixtures({spot});
    int32_t inner = -1;
    {
        // The sub-space is created after the fixture was selected, so the admitted spaces have to
        // follow a change of the spaces and not just a change of the selection. The inner block
        // ends the edit context before the second space is added.
        Archive::EditContext context;
        inner = PellixOperations::createSpace({20, 20}, QPolygonF(QRectF(0, 0, 60, 60)), space);
        UsageTracker::commitWithUsage(context);
    }
    const int32_t beside = addSecondSpace();
    // The admitted spaces are a bit set indexed by space id, which is why each id is converted to
    // size_t before the test.
    const bitvector& admitted = model().spaceFilterModel()->admittedSpaces();
    EXPECT_TRUE(admitted.test(size_t(space)));
    EXPECT_TRUE(admitted.test(size_t(inner))) << "the fixture lies inside the sub-space";
    EXPECT_FALSE(admitted.test(size_t(beside)));
    QStringList offered;
    const QAbstractItemModel* choice = model().spaceFilterModel();
    for (int row = 0; row < choice->rowCount(); ++row)
        offered << choice->index(row, 0).data().toString();
    // The rows are counted as well as the bits, because the filter has to apply the set to the
    // list it offers. On failure the joined names show which spaces were listed.
    EXPECT_EQ(offered.size(), 2) << offered.join(QLatin1Char('|')).toStdString();
}

TEST_F(FixturePropertyModelTest, ASpaceChoiceMovesTheSelectedInstancesIntoThatSpace)
{
    Archive::ObjectId instanceId = 0;
    const Archive::ObjectId spot = place({50, 50}, &instanceId);
    const int32_t other = addSecondSpace();
    selectFixtures({spot});
    EXPECT_TRUE(model().spaceFilterModel()->admittedSpaces().test(size_t(space)));
    // The edit goes through the property model, yet the result is read from the stored instance
    // first and from the model second. That covers both the write and the refresh after it.
    ASSERT_TRUE(model().setValue(Model::Space, uint(other)));
    EXPECT_EQ(int32_t(instance(instanceId).location.spaceId), other);
    EXPECT_EQ(model().value(Model::Space).toUInt(), uint(other)) << "the commit refreshed the model";
    // Setting the value that is already stored reports false, which callers can take as nothing
    // done.
    EXPECT_FALSE(model().setValue(Model::Space, uint(other))) << "already there";
}

TEST_F(FixturePropertyModelTest, RenumberingTakesExactlyOneFixtureAndAnEmptyNameOnlyACommonOne)
{
    const Archive::ObjectId first = place({20, 20});
    const Archive::ObjectId second = place({80, 80});
    selectFixtures({first, second});
    // Two fixtures with different numbers have no common value. The row stays visible but loses
    // Enabled, since one number cannot be given to both.
    EXPECT_FALSE(model().value(Model::Number).isValid());
    EXPECT_EQ(int(model().flags(Model::Number)), int(AbstractPropertyModel::Visible));
    EXPECT_FALSE(model().setValue(Model::Number, 9));

    EXPECT_FALSE(model().setValue(Model::Name, QString())) << "the names differ";
    ASSERT_TRUE(model().setValue(Model::Name, QStringLiteral("Wall")));
    EXPECT_EQ(stack().undoText(), QStringLiteral("Set Fixture Name"));
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Wall"));
    ASSERT_TRUE(model().setValue(Model::Name, QString())) << "one common name may be cleared";
    EXPECT_TRUE(fixture(first).userId.name().isEmpty());
    // The two renames cover the same fixtures, so the second merges into the first and the stack
    // holds one step, not two.
    EXPECT_EQ(stack().count(), 1) << "renaming the same fixtures merges";

    // With one fixture selected the number can be edited. The other fixture is then refused the
    // same number, so a number stays unique between them.
    selectFixtures({first});
    ASSERT_TRUE(model().setValue(Model::Number, 9));
    EXPECT_EQ(stack().undoText(), QStringLiteral("Set Fixture Number"));
    EXPECT_EQ(model().value(Model::Number).toUInt(), 9u);
    selectFixtures({second});
    EXPECT_FALSE(model().setValue(Model::Number, 9)) << "9 is taken";
}

TEST_F(FixturePropertyModelTest, AnglesOfAnySignAreBroughtIntoOneTurn)
{
    Archive::ObjectId instanceId = 0;
    const Archive::ObjectId spot = place({50, 50}, &instanceId);
    selectFixtures({spot});
    struct Row
    {
        QVariant sent;
        int stored;
    };
    // Angles are stored from 0 to 359. For example, -725 plus three turns of 360 gives 355. The
    // last two rows send negative angles as unsigned values: uint(-1) is 4294967295, whose
    // remainder by 360 would be 255, so it has to be read as -1 again to reach 359.
    const Row rows[] = {
        {5, 5}, {370, 10}, {360, 0}, {-1, 359}, {-360, 0}, {-725, 355}, {uint(-1), 359}, {uint(-360), 0},
    };
    for (const Row& row : rows) {
        model().setValue(Model::Angle, row.sent);
        EXPECT_EQ(instance(instanceId).angle, row.stored) << row.sent.toString().toStdString();
        EXPECT_EQ(model().value(Model::Angle).toInt(), row.stored);
    }
    ASSERT_TRUE(model().setValue(Model::Angle, 5));
    // An offset wraps like a direct value: 5 - 10 is -5, stored as 355. The next offset arrives as
    // unsigned and must still count as -20, giving 335.
    ASSERT_TRUE(model().offsetValue(Model::Angle, -10)) << "a turn back by ten degrees";
    EXPECT_EQ(instance(instanceId).angle, 355);
    ASSERT_TRUE(model().offsetValue(Model::Angle, uint(-20)));
    EXPECT_EQ(instance(instanceId).angle, 335);
}

TEST_F(FixturePropertyModelTest, TheMaximumIntensityIsAPercentageClampedToFull)
{
    const Archive::ObjectId spot = place({50, 50});
    selectFixtures({spot});
    struct Row
    {
        qint64 percent;
        uint32_t stored;
        uint shown;
    };
    // Full intensity is stored as 65536. One percent is 655.36, cut to 655; read back that is 99.9
    // percent of one percent, so the shown value must be rounded, as cutting it would show 0. The
    // row 256 + 10 catches a conversion to eight bits before the clamp, which would turn 266 into
    // 10 percent.
    const Row rows[] = {
        {50, 32768, 50}, {100, 65536, 100}, {0, 0, 0}, {300, 65536, 100}, {256 + 10, 65536, 100}, {-5, 0, 0},
        {1, 655, 1},
    };
    for (const Row& row : rows) {
        // Each row starts from a value none of them stores. Otherwise 266 after 300 would find
        // 65536 already in place, change nothing, and setValue would have no edit to report.
        inContext([&] { PellixOperations::editExisting<Fixture>(spot)->maximumIntensity = 12345; });
        model().refresh();
        ASSERT_TRUE(model().setValue(Model::MaximumIntensity, row.percent)) << row.percent;
        EXPECT_EQ(fixture(spot).maximumIntensity, row.stored) << row.percent;
        EXPECT_EQ(model().value(Model::MaximumIntensity).toUInt(), row.shown) << row.percent;
    }
}

// An effect order is kept between 1 and 2000: 0 is raised to 1 and 2500 lowered to 2000. The edit
// writes the same order to both fixtures, and the row becomes visible once there is an order to
// show.
TEST_F(FixturePropertyModelTest, EffectOrdersAreClampedAndShownForPlacedFixtures)
{
    const Archive::ObjectId first = place({20, 20});
    const Archive::ObjectId second = place({80, 80});
    selectFixtures({first, second});
    ASSERT_TRUE(model().setValue(Model::EffectOrder, 0));
    EXPECT_EQ(fixture(first).effectOrder, 1);
    EXPECT_EQ(fixture(second).effectOrder, 1);
    EXPECT_EQ(model().value(Model::EffectOrder).toUInt(), 1u);
    EXPECT_EQ(int(model().flags(Model::EffectOrder)), SHOWN);
    ASSERT_TRUE(model().setValue(Model::EffectOrder, 2500));
    EXPECT_EQ(fixture(first).effectOrder, 2000);
}

TEST_F(FixturePropertyModelTest, ObjectsDeletedSinceTheirSelectionAreLeftOut)
{
    Archive::ObjectId firstInstance = 0;
    Archive::ObjectId secondInstance = 0;
    const Archive::ObjectId first = place({20, 30}, &firstInstance);
    const Archive::ObjectId second = place({80, 30}, &secondInstance);
    // A name of its own for the survivor proves that the value read later comes from it alone.
    inContext([&] { PellixOperations::editExisting<Fixture>(first)->userId.setName(QStringLiteral("Kept")); });
    selectFixtures({first, second});
    // The positions 20 and 80 are mixed at first, so a valid X later can only mean that the
    // deleted instance was dropped.
    ASSERT_FALSE(model().value(Model::X).isValid());
    // Gone from the project while the selection still names them.
    inContext([&] {
        Archive::remove(FixtureInstance::ARRAY_ID, Archive::get<FixtureInstance>(secondInstance));
        Archive::remove(Fixture::ARRAY_ID, Archive::get<Fixture>(second));
    });
    // Confirms that the selection is really stale; without this the test could pass just because
    // the deletion had cleaned it up.
    ASSERT_TRUE(selection().isSelected(Fixture::ARRAY_ID, second));
    model().refresh();
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Kept"));
    EXPECT_EQ(model().value(Model::X).toDouble(), 20.0);
    // The bounds of a single position are an empty rectangle at that point. They are built from
    // positions and do not include the size of the instance.
    EXPECT_EQ(model().bounds(), QRectF(20, 30, 0, 0));
}

TEST_F(FixturePropertyModelTest, AlignmentAndReflectionWorkOnTheBoundsOfThePositions)
{
    // The vector gets its full size up front, because place writes the ids through pointers to its
    // elements.
    std::vector<Archive::ObjectId> instances(3);
    const Archive::ObjectId a = place({20, 30}, &instances[0]);
    const Archive::ObjectId b = place({80, 50}, &instances[1]);
    const Archive::ObjectId c = place({50, 70}, &instances[2]);
    selectFixtures({a, b});
    EXPECT_TRUE(model().action(Model::AlignLeftAction)->isEnabled());
    EXPECT_TRUE(model().action(Model::ReflectHorizontallyAction)->isEnabled());
    EXPECT_FALSE(model().action(Model::DistributeHorizontallyAction)->isEnabled()) << "two instances";
    // Reflection mirrors about the middle of the bounds: (20 + 80) / 2 is 50, so 20 and 80 change
    // places.
    model().action(Model::ReflectHorizontallyAction)->trigger();
    EXPECT_EQ(instance(instances[0]).location.position.x(), 80.0) << "about the centre of the positions, 50";
    EXPECT_EQ(instance(instances[1]).location.position.x(), 20.0);
    // Each undo brings back the original positions, so the next alignment starts from known
    // numbers. The next push then drops the undone command from the stack.
    stack().undo();

    selectFixtures({a, b, c});
    EXPECT_TRUE(model().action(Model::DistributeHorizontallyAction)->isEnabled());
    EXPECT_EQ(model().bounds(), QRectF(QPointF(20, 30), QPointF(80, 70)));
    model().action(Model::AlignHorizontalCentreAction)->trigger();
    for (const Archive::ObjectId id : instances)
        EXPECT_EQ(instance(id).location.position.x(), 50.0);
    stack().undo();
    model().action(Model::AlignLeftAction)->trigger();
    for (const Archive::ObjectId id : instances)
        EXPECT_EQ(instance(id).location.position.x(), 20.0);
    // The bottom is the largest Y, here 70, so Y grows downwards on the canvas.
    model().action(Model::AlignBottomAction)->trigger();
    for (const Archive::ObjectId id : instances)
        EXPECT_EQ(instance(id).location.position.y(), 70.0);

    // This action takes its reference instance from the action's data, which has not been set yet.
    // The two steps on the stack are the left and bottom alignments.
    model().action(Model::AlignWithThisVerticallyAction)->trigger();
    EXPECT_EQ(stack().count(), 2) << "no instance named: nothing to align with";
    model().action(Model::AlignWithThisVerticallyAction)->setData(9999u);
    model().action(Model::AlignWithThisVerticallyAction)->trigger();
    EXPECT_EQ(stack().count(), 2) << "an instance that is gone aligns nothing";
    // Takes back the bottom alignment, so the Y values are 30, 50 and 70 again. With all of them
    // at 70, aligning with the second instance could not show that its 50 was used.
    stack().undo();
    model().action(Model::AlignWithThisVerticallyAction)->setData(uint(instances[1]));
    model().action(Model::AlignWithThisVerticallyAction)->trigger();
    for (const Archive::ObjectId id : instances)
        EXPECT_EQ(instance(id).location.position.y(), 50.0) << "the Y of the instance the menu named";
}

// X, Y, width and shape are written to the instances and the dimmer curve to the fixtures, so each
// edit is checked in the kind of object that holds it.
TEST_F(FixturePropertyModelTest, PositionsSizesShapeAndCurveEditTheSelectedInstancesAndFixtures)
{
    Archive::ObjectId firstInstance = 0;
    Archive::ObjectId secondInstance = 0;
    const Archive::ObjectId first = place({20, 30}, &firstInstance);
    const Archive::ObjectId second = place({80, 30}, &secondInstance);
    selectFixtures({first, second});
    EXPECT_EQ(model().value(Model::Y).toDouble(), 30.0);
    ASSERT_TRUE(model().setValue(Model::X, 60.0));
    EXPECT_EQ(instance(secondInstance).location.position.x(), 60.0);
    ASSERT_TRUE(model().offsetValue(Model::Y, -10.0));
    EXPECT_EQ(instance(firstInstance).location.position.y(), 20.0);
    // A fractional width is cut, not rounded: 120.7 is stored as 120.
    ASSERT_TRUE(model().setValue(Model::Width, 120.7));
    EXPECT_EQ(instance(firstInstance).width, 120);
    EXPECT_EQ(model().value(Model::Width).toUInt(), 120u);
    ASSERT_TRUE(model().setValue(Model::Shape, 1)) << "a plain number converts";
    EXPECT_EQ(instance(secondInstance).shape, 1);
    EXPECT_EQ(stack().undoText(), QStringLiteral("Set Fixture Shape"));
    // The curve is sent in its own type first. The plain 3 that follows converts to the same
    // curve, so it counts as no change and reports false.
    ASSERT_TRUE(model().setValue(Model::DimmerCurve, QVariant::fromValue(DimmerCurveId(3))));
    EXPECT_EQ(fixture(first).dimmerCurve, 3);
    EXPECT_EQ(model().value(Model::DimmerCurve).value<DimmerCurveId>(), 3);
    EXPECT_FALSE(model().setValue(Model::DimmerCurve, 3)) << "nothing changes";
}

TEST_F(FixturePropertyModelTest, ARefreshAnnouncesOnlyWhatChanged)
{
    const Archive::ObjectId first = place({20, 30});
    const Archive::ObjectId second = place({80, 30});
    selectFixtures({first});
    // The spies are created after the first selection, so its signals are not counted and a
    // refresh without changes has to leave both at zero.
    QSignalSpy values(&model(), &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(&model(), &AbstractPropertyModel::flagsChanged);
    model().refresh();
    EXPECT_EQ(values.count(), 0);
    EXPECT_EQ(flags.count(), 0);
    selectFixtures({first, second});
    QList<int> announced;
    for (const QList<QVariant>& signal : values)
        announced << signal.at(0).toInt();
    // Number becomes mixed, and so does X with 20 and 80, while both fixtures share Y at 30. The
    // comparison is exact, so an extra, repeated or reordered signal fails too.
    EXPECT_EQ(announced, (QList<int>{Model::Number, Model::X})) << "both are named after their type";
}

TEST_F(FixturePropertyModelTest, OnlyDaliFixturesWithOneColourTemperatureGroupEditTheirLimits)
{
    // The bare subscript is the whole edit: it gives the first element a colour temperature
    // parameter, which the type needs for its fixtures to count as tunable.
    inContext([&] {
        auto tunable = Archive::edit<FixtureModel>(daliType);
        tunable->elements[0].parameters[Model::COLOUR_TEMPERATURE_FUNCTION];
    });
    const Archive::ObjectId dali = place({20, 30});
    const Archive::ObjectId spot = place({80, 30});
    inContext([&] {
        auto stored = PellixOperations::editExisting<Fixture>(dali);
        stored->fixtureType = daliType;
        stored->daliColourType = 2;
        stored->daliProperties.minColourTemperature = 2700;
    });
    // One qualifying fixture is enough to show the section in a mixed selection; the set records
    // which of the selected fixtures its edits apply to.
    selectFixtures({dali, spot});
    EXPECT_TRUE(model().daliColourTemperatureSet().test(dali));
    EXPECT_FALSE(model().daliColourTemperatureSet().test(spot));
    EXPECT_EQ(int(model().flags(Model::DaliSection)), SHOWN);
    EXPECT_EQ(model().value(Model::MinimumColourTemperature).toUInt(), 2700u);
    EXPECT_EQ(int(model().flags(Model::RdmDeviceIds)), ENABLED) << "the types differ";
    // The edit reaches only the fixtures in the set and changes one limit at a time, so the
    // minimum stays at 2700 and the spot keeps its own maximum.
    ASSERT_TRUE(model().setValue(Model::MaximumColourTemperature, 6000));
    EXPECT_EQ(fixture(dali).daliProperties.maxColourTemperature, 6000u);
    EXPECT_EQ(fixture(dali).daliProperties.minColourTemperature, 2700u);
    EXPECT_EQ(fixture(spot).daliProperties.maxColourTemperature, 7000u) << "outside the set";

    selectFixtures({spot});
    EXPECT_EQ(int(model().flags(Model::DaliSection)), ENABLED);
    // A type of two patch groups keeps its fixtures out.
    inContext([&] {
        auto stored = PellixOperations::editExisting<Fixture>(spot);
        stored->fixtureType = barType;
        stored->daliColourType = 2;
        Archive::edit<FixtureModel>(barType)->elements[0].parameters[Model::COLOUR_TEMPERATURE_FUNCTION];
    });
    // The spot is still selected from before its type was changed. Selecting the other fixture in
    // between makes this a real change of selection, so the set is built anew.
    selectFixtures({dali});
    selectFixtures({spot});
    EXPECT_FALSE(model().daliColourTemperatureSet().any());
}


TEST_F(FixturePropertyModelTest, TheActionsCarryTheirTextsShortcutsAndTheOrderModeState)
{
    EXPECT_EQ(model().action(Model::DeleteAction)->text(), QStringLiteral("Delete"));
    EXPECT_EQ(model().action(Model::AlignHorizontalCentreAction)->text(), QStringLiteral("Align center (horizontally)"));
    EXPECT_EQ(model().action(Model::EditRdmDeviceIdsAction)->text(), QStringLiteral("Edit..."));
    EXPECT_EQ(model().action(Model::RemoveFromCanvasAction)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));
    EXPECT_EQ(model().action(Model::CreateGroupAction)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_TRUE(model().action(Model::CreateGroupAction)->toolTip().contains(QStringLiteral("Create a new group")));
    QAction* order = model().action(Model::EditEffectOrderAction);
    EXPECT_TRUE(order->isCheckable());
    EXPECT_FALSE(order->isChecked());
    // This has to be checked before refresh is called. The action starts out enabled, and the
    // first refresh, with nothing selected, disables it.
    EXPECT_TRUE(order->isEnabled()) << "enabled until the first refresh";
    // The action is tied to the state of the order mode, so its check mark stands for that state
    // and not for a flag of its own.
    EXPECT_EQ(qobject_cast<StateAction*>(order)->state(), engine->editingContext().stateMachine()->editFixtureOrder());
    model().refresh();
    EXPECT_FALSE(order->isEnabled());
    model().updateIcons();
    EXPECT_FALSE(model().action(Model::AlignLeftAction)->icon().isNull());
    EXPECT_TRUE(model().action(Model::CloneAction)->icon().isNull()) << "an action without an icon keeps none";
}

TEST_F(FixturePropertyModelTest, TheActionsPushTheFixtureCommandsOverTheSelection)
{
    Archive::ObjectId firstInstance = 0;
    const Archive::ObjectId first = place({20, 30}, &firstInstance);
    const Archive::ObjectId second = place({80, 30});
    const Archive::ObjectId third = place({50, 80});
    selectFixtures({first, second});
    const int groups = Archive::objectCount(Group::ARRAY_ID);
    model().action(Model::CreateGroupAction)->trigger();
    EXPECT_EQ(Archive::objectCount(Group::ARRAY_ID), groups + 1);
    EXPECT_EQ(stack().count(), 1);

    // Combining the selected instances into the fixture the menu names.
    selectFixtures({first, second});
    ASSERT_TRUE(model().action(Model::CombineAction)->isEnabled());
    // The menu passes the target fixture in the action's data. Afterwards that fixture owns both
    // instances, its own and the one taken over from the second.
    model().action(Model::CombineAction)->setData(uint(first));
    model().action(Model::CombineAction)->trigger();
    EXPECT_EQ(stack().count(), 2);
    EXPECT_EQ(UsageTracker::instanceCountOfFixture(int32_t(first)), 2);

    patchFixture(third, 100);
    selectFixtures({third});
    // The patch is added outside the model's own commands, so the test refreshes the model before
    // it reads the enabled state.
    model().refresh();
    ASSERT_TRUE(model().action(Model::UnpatchAction)->isEnabled());
    model().action(Model::UnpatchAction)->trigger();
    EXPECT_TRUE(recordsOf(third).empty());
    model().refresh();
    EXPECT_FALSE(model().action(Model::UnpatchAction)->isEnabled());

    model().action(Model::DeleteAction)->trigger();
    EXPECT_FALSE(Archive::get<Fixture>(third));
    selection().clearSelection(Fixture::ARRAY_ID);
    // The count is taken just before the three triggers, so the check does not depend on how many
    // steps the earlier part pushed.
    const int steps = stack().count();
    model().action(Model::DeleteAction)->trigger();
    model().action(Model::RemoveFromCanvasAction)->trigger();
    model().action(Model::EditRdmDeviceIdsAction)->trigger();
    EXPECT_EQ(stack().count(), steps) << "with nothing selected the actions do nothing";
}

TEST_F(FixturePropertyModelTest, TheRdmEditorOpensForExactlyOneFixture)
{
    const Archive::ObjectId first = place({20, 30});
    const Archive::ObjectId second = place({80, 30});
    std::vector<int32_t> opened;
    // The callback stands in for the dialog and records the fixture ids it is given. With two
    // fixtures selected the trigger must not call it, so only the second trigger leaves an entry.
    model().setRdmDeviceIdEditor([&](int32_t fixture) { opened.push_back(fixture); });
    selectFixtures({first, second});
    model().action(Model::EditRdmDeviceIdsAction)->trigger();
    selectFixtures({second});
    model().action(Model::EditRdmDeviceIdsAction)->trigger();
    EXPECT_EQ(opened, std::vector<int32_t>{int32_t(second)});
    // The callback holds a reference to the local vector, so it is removed from the model before
    // the vector goes out of scope.
    model().setRdmDeviceIdEditor({});
}

TEST_F(FixturePropertyModelTest, ANewCanvasSizeIsAnnouncedOnce)
{
    QSignalSpy values(&model(), &AbstractPropertyModel::valueChanged);
    inContext([] {
        auto layout = Archive::ObjectPtr<Layout>::fromNewObject(new Layout());
        layout->properties().size = QSize(9000, 4000);
        Archive::ObjectId id = 0;
        Archive::add(Layout::ARRAY_ID, id, layout);
    });
    // The assertion stops the test here if no signal arrived, since the next line reads the first
    // recorded one.
    ASSERT_EQ(values.count(), 1) << "the layout's commit reaches the model";
    EXPECT_EQ(values.at(0).at(0).toInt(), int(Model::CanvasSize));
    EXPECT_EQ(model().value(Model::CanvasSize).toSize(), QSize(9000, 4000));
    // The size is the same as before, so a repeated update announces nothing and the count stays
    // at 1.
    model().updateCanvasSize();
    EXPECT_EQ(values.count(), 1);
}

// --- While the effect order is edited ---------------------------------------------------------

class FixtureOrderEditingTest : public fixture_order_test::FixtureOrderTest
{
protected:
    // Takes the model from the workspace services of the running engine, the same engine whose
    // order editor the test drives. A model built separately would not be tied to that editor.
    Model& model() { return *engine->workspaceServices().propertyModels()->fixturePropertyModel(); }
};

TEST_F(FixtureOrderEditingTest, TheOrderShownIsTheEditorsPendingOneWhileTheModeLasts)
{
    const uint32_t first = placeFixture(3, {QPointF(100, 100)});
    const uint32_t second = placeFixture(3, {QPointF(300, 100)});
    enterMode();
    select({first, second});
    EXPECT_EQ(model().value(Model::EffectOrder).toUInt(), 3u);
    // The pending order exists only in the editor: the model shows 7 while the stored fixture
    // keeps 3. Code that needs the committed order has to read the fixture.
    editor->setOrder(7);
    EXPECT_EQ(model().value(Model::EffectOrder).toUInt(), 7u) << "the pending order, not yet stored";
    EXPECT_EQ(Archive::get<Fixture>(first)->effectOrder, 3);
    post(DeactivateFixtureOrderEditorEvent::type());
    ASSERT_FALSE(editor->isActive());
    // Leaving the mode this way drops the pending 7, and after the refresh the model falls back to
    // the stored 3.
    model().refresh();
    EXPECT_EQ(model().value(Model::EffectOrder).toUInt(), 3u) << "left without committing";
}

} // namespace
} // namespace fixture_property_model_test
