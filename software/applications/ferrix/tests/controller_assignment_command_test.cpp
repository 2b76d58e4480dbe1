#include <gtest/gtest.h>

#include "commands/controller_commands.h"
#include "fixture_commands_test_support.h"

namespace controller_assignment_command_test {
namespace {

using namespace fixture_commands_test;

// A spot and a bar patched on the controller's universe; the compared state also holds
// the controller's serial text and interface type.
class ControllerAssignmentCommandTest : public FixtureCommandsContextTest
{
protected:
    QStringList extraStateRows() const override
    {
        const auto controller = Archive::get<Controller>(0);
        return {QStringLiteral("controller %1 type %2")
                    .arg(controller->indexedName(0))
                    .arg(controller->patchCapacity())};
    }

    bitvector universes(bool withOurs) const
    {
        bitvector set(64);
        set.set(40);
        if (withOurs)
            set.set(size_t(universe));
        return set;
    }
};

TEST_F(ControllerAssignmentCommandTest, AssigningAUnitRemovesThePatchOfTheGivenUniverses)
{
    addPatchedFixture(spotType, 1, 1);
    addPatchedFixture(barType, 2, 10);
    auto* command = new AssignDeviceToControllerCommand(QStringLiteral("KX-0042"), 1024, universes(true),
                                                        editing());
    EXPECT_EQ(command->text(), QStringLiteral("Set Controller Serial Number"));
    pushAndCompare(command, [](const QStringList& rows) {
        EXPECT_EQ(rows.front(), QStringLiteral("controller KX-0042 type 1024"));
        EXPECT_FALSE(rows.join(QLatin1Char('\n')).contains(QStringLiteral("patch "))) << "the patch went";
    });
}

TEST_F(ControllerAssignmentCommandTest, OtherUniversesKeepTheirPatch)
{
    addPatchedFixture(spotType, 1, 1);
    pushAndCompare(new AssignDeviceToControllerCommand(QStringLiteral("KX-7"), 512, universes(false),
                                                       editing()),
                   [](const QStringList& rows) {
                       EXPECT_EQ(rows.front(), QStringLiteral("controller KX-7 type 512"));
                       EXPECT_TRUE(rows.contains(QStringLiteral("patch 0 at 1 +3")));
                   });
}

TEST_F(ControllerAssignmentCommandTest, TheStoredSerialIsRefused)
{
    EXPECT_FALSE(undo.push(new AssignDeviceToControllerCommand(QString(), 1024, universes(true),
                                                               editing())));
    EXPECT_EQ(undo.baseStack()->count(), 0);
}

// Unpatching for the controller as it is stores the capacity it reports; Undo gives the
// patch back but not a capacity the controller no longer reports, and Redo unpatches
// again. Nothing to unpatch is refused.
TEST_F(ControllerAssignmentCommandTest, UnpatchingForTheControllerKeepsItsCapacityThroughUndoAndRedo)
{
    addPatchedFixture(spotType, 1, 1);
    addPatchedFixture(barType, 2, 10);
    EXPECT_FALSE(undo.push(new UnpatchForControllerCommand(16, bitvector(64), editing())));
    QStringList expectedUndone = stateRows();
    ASSERT_FALSE(expectedUndone.isEmpty());
    ASSERT_NE(expectedUndone.front(), QStringLiteral("controller  type 16"));
    expectedUndone.front() = QStringLiteral("controller  type 16");

    auto* command = new UnpatchForControllerCommand(16, universes(true), editing());
    EXPECT_EQ(command->text(), QStringLiteral("Unpatch Universes"));
    ASSERT_TRUE(undo.push(command));
    const QStringList done = stateRows();
    EXPECT_EQ(done.front(), QStringLiteral("controller  type 16"));
    EXPECT_FALSE(done.join(QLatin1Char('\n')).contains(QStringLiteral("patch "))) << "the patch went";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        undo.baseStack()->undo();
        EXPECT_EQ(stateRows(), expectedUndone) << "the patch is back, the capacity stays";
        expectIndexAsRebuilt("after the undo");
        undo.baseStack()->redo();
        EXPECT_EQ(stateRows(), done);
        expectIndexAsRebuilt("after the redo");
    }
}

} // namespace
} // namespace controller_assignment_command_test
