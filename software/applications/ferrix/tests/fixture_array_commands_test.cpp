/*
 * Exercises the commands that put an array of fixtures into a project and the steps that shape
 * such an array while its tool is open. The creation command is checked by comparing the project's
 * state around push, undo and redo, or around a refusal. Property steps change only the tool's
 * model, so there the project has to stay equal throughout. The undo framework ties the two
 * together: after its initialising step, changes made through setValue() become steps on its own
 * stack, and commit() is what would write to the project. The state machine queues its work, so
 * the tests flush it before looking at the result.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "fixture_commands_test_support.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "plan_tools/array_creation_tool_undo_framework.h"
#include "plan_tools/fixture_array.h"
#include "plan_tools/fixture_array_commands.h"
#include "plan_tools/fixture_painter.h"
#include "ru_dev/operations/capacity_checks.h"

namespace fixture_array_commands_test {
namespace {

using namespace fixture_commands_test;

// Adds a layout helper and extra state rows to the shared fixture, so that the comparisons around
// undo and redo also cover what an array sets on each instance.
class FixtureArrayCommandsTest : public FixtureCommandsContextTest
{
protected:
    // Instance angles and sizes join the compared state.
    QStringList extraStateRows() const override
    {
        QStringList rows;
        // advance() has to come before the first current(): the iterator starts ahead of the first
        // instance, and with no instances the loop adds no row.
        for (auto it = Archive::iterate<FixtureInstance>(); it.advance();)
            rows << QStringLiteral("instance %1 angle %2 size %3x%4")
                        .arg(it.current().objectId())
                        .arg(it->angle)
                        .arg(it->width)
                        .arg(it->height);
        return rows;
    }

    // Builds a row of count positions with easily traced values: position i lies at (10 * i, 5)
    // with an angle of 45 * i. For i = 2 that is (20, 5) and 90, which the origin moves to (70,
    // 65). A count of 0 gives a layout without positions.
    FixtureArrayLayout layout(FixtureModelKey key, size_t count) const
    {
        FixtureArrayLayout layout;
        layout.fixtureModelKey = key;
        layout.spaceId = space;
        layout.origin = QPointF(50, 60);
        layout.fixtureWidth = 30;
        layout.fixtureHeight = 12;
        // Differs from the angles of the first two positions, 0 and 45, so an instance that took
        // the layout's angle instead of its position's would be noticed.
        layout.angle = 90;
        for (size_t i = 0; i < count; ++i)
            layout.positions.push_back({QPointF(10.0 * double(i), 5), uint16_t(45 * i)});
        return layout;
    }
};

TEST_F(FixtureArrayCommandsTest, EachPositionBecomesANumberedFixtureWithItsInstanceInTheDefaultGroup)
{
    // The pointer is read again after the push, which works only while the undo stack keeps the
    // command. Pushing something else after an undo would delete it.
    auto* command = new CreateFixtureArrayCommand(layout(SPOT_KEY, 3), editing());
    EXPECT_EQ(command->text(), QStringLiteral("Create Fixture Array"));
    std::vector<Archive::ObjectId> created;
    pushAndCompare(command, [&](const QStringList&) {
        // ASSERT_ leaves only the lambda, not the test. If it fails here, created stays empty and
        // the loop after the push compares nothing.
        ASSERT_EQ(command->creation().fixtures.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const PellixOperations::CreatedFixture& entry = command->creation().fixtures[i];
            created.push_back(entry.fixtureId);
            const auto fixture = Archive::get<Fixture>(entry.fixtureId);
            const auto instance = Archive::get<FixtureInstance>(entry.instanceId);
            ASSERT_TRUE(fixture && instance);
            EXPECT_EQ(fixture->userId.number(), i + 1);
            EXPECT_EQ(fixture->userId.name(), QStringLiteral("Spot"));
            EXPECT_EQ(fixture->effectOrder, int32_t(i + 1)) << "an empty space starts the order at 1";
            // For the third fixture, x is 50 + 10 * 2 = 70 and y is 60 + 5 = 65.
            EXPECT_EQ(instance->location.position, QPointF(50 + 10.0 * double(i), 65)) << "origin plus position";
            EXPECT_EQ(instance->angle, 45 * i) << "each position's own angle";
            EXPECT_EQ(instance->width, 30);
            EXPECT_EQ(instance->height, 12);
        }
        const int32_t group = UsageTracker::groupForFixtureModel(SPOT_KEY.value());
        // -1 stands for no group, so the sign is checked before the number is used as an object
        // id.
        ASSERT_GE(group, 0);
        EXPECT_EQ(Archive::get<Group>(Archive::ObjectId(group))->keys.size(), 3u);
        EXPECT_EQ(selected(Fixture::ARRAY_ID).count(), 3u) << "the new fixtures are selected";
    });
    // pushAndCompare leaves it redone: the same ids came back.
    for (size_t i = 0; i < created.size(); ++i)
        EXPECT_EQ(command->creation().fixtures[i].fixtureId, created[i]);
    // The command is in its redone state here, so this undo removes the fixtures for good,
    // together with the group they had created and their selection.
    undo.baseStack()->undo();
    EXPECT_EQ(UsageTracker::groupForFixtureModel(SPOT_KEY.value()), -1) << "the group left empty went with them";
    EXPECT_EQ(selected(Fixture::ARRAY_ID).count(), 0u);
}

TEST_F(FixtureArrayCommandsTest, OrderPositionsContinueFromTheSpaceAndStopAtTheLast)
{
    const Archive::ObjectId placed = placeFixture(barType, {5, 5});
    // Edits the fixture directly, without an undo step. Starting at 1998 leaves two order
    // positions for three new fixtures.
    inContext([&] { Archive::edit<Fixture>(placed)->effectOrder = 1998; });
    auto* command = new CreateFixtureArrayCommand(layout(SPOT_KEY, 3), editing());
    pushAndCompare(command);
    std::vector<int32_t> orders;
    for (const PellixOperations::CreatedFixture& entry : command->creation().fixtures)
        orders.push_back(Archive::get<Fixture>(entry.fixtureId)->effectOrder);
    // The new fixtures continue after the highest order in the space: 1999, then 2000. The third
    // finds no higher position and shares 2000 instead of being refused.
    EXPECT_EQ(orders, (std::vector<int32_t>{1999, 2000, 2000}));
}

// Each refused push has to leave the project, the selection of messages and the history in a known
// state. Only the lack of room is reported to the user; the other refusals are silent.
TEST_F(FixtureArrayCommandsTest, RefusalsChangeNothing)
{
    struct Case
    {
        const char* what;
        FixtureArrayLayout layout;
        bool tellsUser;
    };
    FixtureArrayLayout noSpace = layout(SPOT_KEY, 2);
    noSpace.spaceId = -1;
    const Case cases[] = {
        {"no space", noSpace, false},
        {"a type the project does not hold", layout(FixtureModelKey(9, 9, 9), 2), false},
        {"no positions", layout(SPOT_KEY, 0), false},
        {"more fixtures than the project has room for", layout(SPOT_KEY, 2001), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each row, so that the count below belongs to that row alone.
        messages.clear();
        const std::string before = state();
        EXPECT_FALSE(undo.push(new CreateFixtureArrayCommand(c.layout, editing())));
        EXPECT_EQ(state(), before);
        EXPECT_EQ(messages.size(), c.tellsUser ? 1 : 0) << messages.join(QLatin1Char('\n')).toStdString();
    }
    // A refused command must not stay behind as a step that does nothing.
    EXPECT_EQ(undo.baseStack()->count(), 0);
}

// --- The array tool's own steps ----------------------------------------------------------------

class FixtureArrayToolCommandsTest : public FixtureCommandsTest
{
protected:
    // The model belongs to the engine's workspace services and is only borrowed here. The element
    // size goes in through applyValue(), so it is part of the starting state and not a step.
    void SetUp() override
    {
        FixtureCommandsTest::SetUp();
        model = engine->workspaceServices().arrayCreationToolPropertyModel();
        model->applyValue(FixtureArray::ElementSizeProperty, QSize(20, 10));
    }

    // The tool's parameters as rows, to compare after each step.
    std::string toolState() const
    {
        QStringList rows;
        for (const int id : model->propertyIds())
            rows << QStringLiteral("%1=%2").arg(id).arg(model->value(id).toString());
        // QVariant has no string form for a QSize, so a changed array size shows up through this
        // count: 3 by 2 gives 6 placements.
        rows << QString::number(model->placements().size());
        return rows.join(QLatin1Char(' ')).toStdString();
    }

    ArrayCreationToolPropertyModel* model = nullptr;
    // A plain Qt stack, apart from the project's undo manager, so the property steps can be tried
    // without the tool running.
    QUndoStack stack;
};

TEST_F(FixtureArrayToolCommandsTest, APropertyStepSwapsValuesOnUndoAndRedoWithoutTouchingTheProject)
{
    const std::string project = state();
    const std::string before = toolState();
    auto* command = new SetFixtureArrayPropertyCommand(FixtureArray::FixtureTypeProperty,
                                                       QVariant::fromValue(SPOT_KEY), model);
    EXPECT_EQ(command->text(), QStringLiteral("Set Array Property: Fixture Type"));
    // Prepared but never pushed, so the test still owns the command and deletes it. Preparing must
    // not change the model: the state taken before it is the one the undo below has to restore.
    EXPECT_TRUE(command->prepare());
    delete command;

    QSignalSpy batches(model, &ArrayCreationToolPropertyModel::multipleValuesChanged);
    // Two properties in one command. They share a text of their own, since no single property name
    // would fit.
    auto* size = new SetFixtureArrayPropertyCommand(
        SetFixtureArrayPropertyCommand::ValueMap{{FixtureArray::SizeProperty, QSize(3, 2)},
                                                 {FixtureArray::AngleProperty, 90u}},
        model);
    EXPECT_EQ(size->text(), QStringLiteral("Set Array Property Values"));
    // QUndoStack::push() calls redo() at once and knows nothing of prepare(), so the test calls it
    // by hand first.
    ASSERT_TRUE(size->prepare());
    stack.push(size);
    const std::string done = toolState();
    EXPECT_NE(done, before);
    EXPECT_EQ(model->value(FixtureArray::SizeProperty).toSize(), QSize(3, 2));
    EXPECT_EQ(model->placements().size(), 6u);
    EXPECT_EQ(batches.count(), 1) << "applied as one batch";
    stack.undo();
    EXPECT_EQ(toolState(), before);
    stack.redo();
    EXPECT_EQ(toolState(), done);
    // A second undo after the redo shows that the old and new values survive the swap in both
    // directions.
    stack.undo();
    EXPECT_EQ(toolState(), before);
    EXPECT_EQ(state(), project);
}

TEST_F(FixtureArrayToolCommandsTest, CurrentOrUnacceptableValuesAreRefused)
{
    struct Row
    {
        int id;
        QVariant value;
    };
    // Each row is refused for a reason of its own. 360 is not taken as a full turn and folded back
    // to 0.
    const Row rows[] = {
        {FixtureArray::AngleProperty, 0u},       // the current value
        {FixtureArray::ColumnsProperty, -2},     // a negative count
        {FixtureArray::RadiusProperty, -1.0},    // not positive
        {FixtureArray::FixtureAngleProperty, 360u},
    };
    for (const Row& row : rows) {
        // Lives on the C++ stack, as a command that is only prepared never passes to an undo
        // stack.
        SetFixtureArrayPropertyCommand command(row.id, row.value, model);
        EXPECT_FALSE(command.prepare()) << row.id;
    }
    // The radius of 0.0 is not positive, and it takes the size down with it: a step applies all
    // its values or none.
    SetFixtureArrayPropertyCommand mixed(
        SetFixtureArrayPropertyCommand::ValueMap{{FixtureArray::SizeProperty, QSize(2, 2)},
                                                 {FixtureArray::RadiusProperty, 0.0}},
        model);
    EXPECT_FALSE(mixed.prepare()) << "one unacceptable value refuses the step";
}

TEST_F(FixtureArrayToolCommandsTest, TwoEditsOfTheSamePropertiesMergeIntoOneStep)
{
    const std::string before = toolState();
    stack.push(new SetFixtureArrayPropertyCommand(FixtureArray::AngleProperty, 10u, model));
    // QUndoStack offers the new command to the top one for merging. The merged step keeps the
    // value from before the first edit and the new value 20.
    stack.push(new SetFixtureArrayPropertyCommand(FixtureArray::AngleProperty, 20u, model));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(model->value(FixtureArray::AngleProperty).toUInt(), 20u);
    stack.push(new SetFixtureArrayPropertyCommand(FixtureArray::RadiusProperty, 5.0, model));
    EXPECT_EQ(stack.count(), 2) << "another property is a step of its own";
    // Three edits need only two undos: one for the radius and one for the merged angle.
    stack.undo();
    stack.undo();
    EXPECT_EQ(toolState(), before) << "the merged step undoes both edits";
    stack.redo();
    // The redo goes straight to 20; the 10 in between is no longer part of the history.
    EXPECT_EQ(model->value(FixtureArray::AngleProperty).toUInt(), 20u);
}

TEST_F(FixtureArrayToolCommandsTest, TheInitialisingStepEndsTheToolWhenUndone)
{
    ZelvoStateMachine* machine = engine->editingContext().stateMachine();
    machine->postOpenProject();
    // Opening the project is only queued by the call above. Without the flush the painter would be
    // started in the wrong state.
    ZelvoStateMachine::flushQueuedCalls(machine);
    // Local to the test, while the model lives on in the engine, so the model has to let go of it
    // before the test ends.
    ArrayCreationToolUndoFramework framework(engine->editingContext(),
                                             engine->workspaceServices().arrayCreationToolPropertyModel());
    model->setUndoFramework(&framework);
    // The array painter is reached from the fixture painter, so this one is started and flushed
    // before the activating event is posted.
    engine->canvasServices().fixturePainter()->startFromLibrary(SPOT_KEY, false);
    ZelvoStateMachine::flushQueuedCalls(machine);
    machine->postEvent(new ActivateFixtureArrayPainterEvent());
    ZelvoStateMachine::flushQueuedCalls(machine);
    ASSERT_TRUE(framework.isActive());
    ASSERT_TRUE(framework.isInitialising());

    // Before the first step changes apply at once; afterwards they are steps.
    EXPECT_TRUE(model->setValue(FixtureArray::AngleProperty, 15u));
    EXPECT_EQ(framework.stack()->count(), 0);
    // Pushes the first step. From here on setValue() goes through the stack, so the next change
    // makes the count 2: this step and the angle.
    ASSERT_TRUE(framework.initialise());
    EXPECT_EQ(framework.stack()->command(0)->text(), QStringLiteral("Initialise Array Tool"));
    EXPECT_FALSE(framework.isInitialising());
    EXPECT_TRUE(model->setValue(FixtureArray::AngleProperty, 30u));
    EXPECT_EQ(framework.stack()->count(), 2);
    framework.stack()->undo();
    // Back to 15, the value applied before the tool was initialised, and not to the model's
    // initial angle.
    EXPECT_EQ(model->value(FixtureArray::AngleProperty).toUInt(), 15u);

    const std::string project = state();
    // Undoes the initialising step itself. The tool ends through the state machine, hence the
    // flush before the painter is checked.
    framework.stack()->undo();
    ZelvoStateMachine::flushQueuedCalls(machine);
    EXPECT_FALSE(machine->fixtureArrayPainter()->active()) << "undoing the first step ends the tool";
    EXPECT_EQ(framework.stack()->count(), 0);
    // With the tool gone, undo has to act on the project's own history again.
    EXPECT_EQ(engine->editingContext().undoManager()->activeStack(),
              engine->editingContext().undoManager()->baseStack());
    EXPECT_EQ(state(), project);
    // Ending the array tool leaves the fixture painter running, so it is finished separately.
    engine->canvasServices().fixturePainter()->finish();
    ZelvoStateMachine::flushQueuedCalls(machine);
    // The framework is destroyed at the end of this scope, and the model would otherwise keep a
    // pointer to it.
    model->setUndoFramework(nullptr);
}

TEST_F(FixtureArrayToolCommandsTest, ACommitTheProjectCannotHoldKeepsTheToolOpen)
{
    ZelvoStateMachine* machine = engine->editingContext().stateMachine();
    machine->postOpenProject();
    ZelvoStateMachine::flushQueuedCalls(machine);
    ArrayCreationToolUndoFramework framework(engine->editingContext(),
                                             engine->workspaceServices().arrayCreationToolPropertyModel());
    model->setUndoFramework(&framework);
    engine->canvasServices().fixturePainter()->startFromLibrary(SPOT_KEY, false);
    ZelvoStateMachine::flushQueuedCalls(machine);
    machine->postEvent(new ActivateFixtureArrayPainterEvent());
    ZelvoStateMachine::flushQueuedCalls(machine);
    // applyValue() sets the model without making a step, here and after initialise(), which is why
    // the history still holds just one command at the end.
    model->applyValue(FixtureArray::SpaceProperty, uint(space));
    model->applyValue(FixtureArray::ElementSizeProperty, QSize(20, 10));
    model->applyValue(FixtureArray::LocalPositionProperty, QPointF(100, 100));
    model->applyValue(FixtureArray::SizeProperty, QSize(2, 1));
    ASSERT_TRUE(framework.initialise());
    // The project's fixture array is full.
    const uint64_t room = PellixOperations::capacityLeft(2);
    // Lifts the tool's own limit above the room left in the project, so that the tool accepts the
    // array and only commit() can refuse it.
    model->errorStatus()->setCapacity(int(room) + 10);
    // All at one point, so that none lies outside the space.
    model->applyValue(FixtureArray::SpacingProperty, QSizeF(-20, 0));
    // One fixture more than fits. An element width of 20 and a spacing of -20 give a step of 0, so
    // even this many columns stay on one spot.
    model->applyValue(FixtureArray::SizeProperty, QSize(int(room) + 1, 1));
    // Makes sure that the refusal below comes from the project's capacity and not from an error
    // the tool already shows.
    ASSERT_FALSE(model->errorStatus()->hasError());
    const std::string project = state();
    EXPECT_FALSE(framework.commit());
    EXPECT_EQ(messages.size(), 1) << "the capacity message";
    EXPECT_TRUE(framework.isActive());
    EXPECT_EQ(framework.stack()->count(), 1) << "the history stays";
    EXPECT_EQ(state(), project);
    // The failed commit left the tool open, so the test ends it itself before finishing the
    // fixture painter.
    framework.postEnding();
    ZelvoStateMachine::flushQueuedCalls(machine);
    engine->canvasServices().fixturePainter()->finish();
    ZelvoStateMachine::flushQueuedCalls(machine);
    model->setUndoFramework(nullptr);
}

} // namespace
} // namespace fixture_array_commands_test
