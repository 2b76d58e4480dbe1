/*
 * Retargets one trigger action through the application's undo manager and checks after push and
 * after undo that the usage index lists the action under its current target alone.
 */
#include <gtest/gtest.h>

#include <QMessageBox>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "ru_dev/commands/set_property_command.h"
#include "tests/app/running_app.h"
#include "triggers/trigger_action.h"

namespace command_usage_test {
namespace {

using running_app::app;

// Passed by address to the command together with setTargetOf; both must address the same parameter
// slot, or the value read would not be the one written.
int32_t targetOf(const TriggerAction* action)
{
    return action->data.parameters[TriggerActionData::TARGET_ID];
}

void setTargetOf(TriggerAction* action, int32_t target)
{
    action->data.parameters[TriggerActionData::TARGET_ID] = target;
}

using SetActionTargetCommand = SetPropertyCommand<TriggerAction, int32_t, int32_t>;

// In the application every command brings the usage index up to date within its own
// commit, also for objects that no command family keeps by hand.
TEST(ZelvoAppCommands, EveryCommandKeepsTheUsageIndexInStep)
{
    // The runner is shared by the whole process, so the empty one is set again at the end of the
    // test.
    Korvel::setMessageBoxRunner([](QMessageBox&) {});
    ASSERT_TRUE(app().onNewProject());
    Archive::ObjectId actionId = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context;
        auto action = Archive::create<TriggerAction>();
        action->setKind(ACTION_START_TIMELINE);
        // The fill must come first, since it overwrites every slot, including the two set below.
        action->data.parameters.fill(NO_TRIGGER_VARIABLE);
        action->data.parameters[TriggerActionData::TARGET_ID] = 3;
        action->data.parameters[TriggerActionData::START_RELEASE_GROUP] = -1;
        actionId = action->objectId();
        // This commit indexes the starting state: target 3 has the action as its one user.
        UsageTracker::commitWithUsage(context);
    }
    ASSERT_EQ(UsageTracker::usersOf(14, 3, 18), UsageIdSet({actionId}));

    UndoManager& undo = *app().engine()->editingContext().undoManager();
    // No usage call is made here by the test, so the move from 3 to 5 must come from the push
    // itself.
    ASSERT_TRUE(undo.push(new SetActionTargetCommand(actionId, 5, &targetOf, &setTargetOf, QStringLiteral("Set Target"))));
    EXPECT_TRUE(UsageTracker::usersOf(14, 3, 18).empty());
    EXPECT_EQ(UsageTracker::usersOf(14, 5, 18), UsageIdSet({actionId}));
    // Undo has to move the entry back, from 5 to 3.
    undo.activeStack()->undo();
    EXPECT_EQ(UsageTracker::usersOf(14, 3, 18), UsageIdSet({actionId}));
    EXPECT_TRUE(UsageTracker::usersOf(14, 5, 18).empty());

    undo.activeStack()->clear();
    // Reset before canCloseProject, so the test's edits no longer count as unsaved.
    app().setProjectModified(false);
    app().canCloseProject();
    Korvel::setMessageBoxRunner({});
}

} // namespace
} // namespace command_usage_test
