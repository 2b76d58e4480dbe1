#include <gtest/gtest.h>

#include "appengine/usage_tracker.h"
#include "command_test_support.h"
#include "korvel_widgets/commands/archive_command.h"
#include "project/gui_features.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "triggers/trigger.h"
#include "triggers/trigger_action.h"

namespace undo_snapshot_test {
namespace {

using command_test::CommandTest;
using namespace UsageTracker;

constexpr int32_t TIMECODE = int32_t(GuiFeature::Timecode);
constexpr int32_t DALI = int32_t(GuiFeature::Dali);

// A capturing command whose first run touches the usage records both ways at once:
// explicitly (the trigger's number, one use of the DALI feature) and through the
// registered footprints (the action names the trigger and sets a timecode, so it counts
// in the trigger's users and in the timecode feature).
class CreateTriggerCommand : public ArchiveCommand
{
public:
    CreateTriggerCommand() : ArchiveCommand(QStringLiteral("Create Trigger")) {}

    void apply() override { m_snapshot.run(*this, [this] { create(); }); }
    void revert() override { m_snapshot.run(*this, {}); }

    Archive::ObjectId triggerId = Archive::INVALID_OBJECT;
    Archive::ObjectId enqueueId = Archive::INVALID_OBJECT;

private:
    void create()
    {
        auto trigger = Archive::create<Trigger>();
        trigger->id.setNumber(int32_t(allocateNumber(16, -1)));
        triggerId = trigger->objectId();
        addGuiFeatureUse(DALI);
        auto enqueue = Archive::create<TriggerAction>();
        enqueue->setKind(ACTION_ENQUEUE_TRIGGER);
        enqueue->data.parameters.fill(NO_TRIGGER_VARIABLE);
        enqueue->data.parameters[TriggerActionData::TARGET_ID] = int32_t(triggerId);
        enqueueId = enqueue->objectId();
        auto timecode = Archive::create<TriggerAction>();
        timecode->setKind(ACTION_SET_TIMECODE);
        timecode->data.parameters.fill(NO_TRIGGER_VARIABLE);
    }

    UndoSnapshot m_snapshot;
};

class UndoSnapshotTest : public CommandTest
{
protected:
    static int32_t inUse(int32_t feature)
    {
        const auto& counts = committedRecord<GuiFeatureUsage>()->inUseCounts;
        const auto it = counts.find(feature);
        return it == counts.end() ? 0 : it->second;
    }

    // The whole state that the command's runs move between.
    void expectCreated(const CreateTriggerCommand& command, bool created, const char* step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(Archive::objectCount(16), created ? 1 : 0);
        EXPECT_EQ(Archive::objectCount(18), created ? 2 : 0);
        EXPECT_EQ(isNumberFree(16, 1, -1), !created);
        EXPECT_EQ(usersOf(16, int32_t(command.triggerId), 18),
                  created ? UsageIdSet({command.enqueueId}) : UsageIdSet());
        EXPECT_EQ(inUse(TIMECODE), created ? 1 : 0);
        EXPECT_EQ(inUse(DALI), created ? 1 : 0);
    }
};

// Each undo and redo puts back the objects and the index records together, exactly: the
// index is neither updated twice nor left behind, however the first run reached it.
TEST_F(UndoSnapshotTest, ReplaysPutBackObjectsAndTheUsageIndexTogether)
{
    auto* command = new CreateTriggerCommand();
    ASSERT_TRUE(undo.push(command));
    expectCreated(*command, true, "first run");
    stack().undo();
    expectCreated(*command, false, "undo");
    stack().redo();
    expectCreated(*command, true, "redo");
    stack().undo();
    expectCreated(*command, false, "second undo");
    stack().redo();
    expectCreated(*command, true, "second redo");
}

// Fails the commit of its next undo, after the snapshot was captured.
class FailingUndoCommand : public CreateTriggerCommand
{
public:
    void revert() override
    {
        CreateTriggerCommand::revert();
        if (failNextUndo) {
            failNextUndo = false;
            atCommit([] { throw Archive::archive_exception(Archive::ErrorCode::InternalError); });
        }
    }
    bool failNextUndo = false;
};

// A replay whose commit fails keeps the snapshot it would have replaced, so the undo tried
// again still works.
TEST_F(UndoSnapshotTest, AFailedReplayKeepsTheHeldSnapshot)
{
    FailingUndoCommand command;
    command.redo();
    command.failNextUndo = true;
    command.undo();
    expectCreated(command, true, "the failed undo stored nothing");
    command.undo();
    expectCreated(command, false, "undo tried again");
    command.redo();
    expectCreated(command, true, "redo");
}

// Each run makes one more group; a newer command merges into the older one, which then
// owns both runs.
class AddGroupCommand : public ArchiveCommand
{
public:
    AddGroupCommand() : ArchiveCommand(QStringLiteral("Add Group")) {}

    int id() const override { return 9100; }
    bool mergeWith(const QUndoCommand* other) override
    {
        m_snapshot.absorb(static_cast<const AddGroupCommand*>(other)->m_snapshot);
        return true;
    }
    void apply() override { m_snapshot.run(*this, [] { Archive::create<Group>(); }); }
    void revert() override { m_snapshot.run(*this, {}); }

private:
    UndoSnapshot m_snapshot;
};

// What only the newer run touched (here: created) is undone with the merged command too.
TEST_F(UndoSnapshotTest, AMergedCommandUndoesWhatTheNewerRunAloneTouched)
{
    inContext([] { Archive::create<Group>(); });
    ASSERT_TRUE(undo.push(new AddGroupCommand()));
    ASSERT_TRUE(undo.push(new AddGroupCommand()));
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(Archive::objectCount(Group::ARRAY_ID), 3);
    for (int i = 0; i < 2; ++i) {
        stack().undo();
        EXPECT_EQ(Archive::objectCount(Group::ARRAY_ID), 1);
        stack().redo();
        EXPECT_EQ(Archive::objectCount(Group::ARRAY_ID), 3);
    }
}

} // namespace
} // namespace undo_snapshot_test
