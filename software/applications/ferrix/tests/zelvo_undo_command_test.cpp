#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QCoreApplication>
#include <QtGui/QUndoStack>

#include "appengine/usage_tracker.h"
#include "appengine_test_support.h"
#include "commands/object_created_event.h"
#include "commands/zelvo_undo_command.h"
#include "framebuilding/timeline_builder.h"
#include "helper_context_test_support.h"
#include "groups/group.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/selection/selection_manager.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "ru_dev/commands/undo_snapshot.h"

namespace zelvo_undo_command_test {
namespace {

constexpr Archive::ArrayId GROUPS = Group::ARRAY_ID;
constexpr size_t GROUP_BITS = 1867;

SelectionManager::Bits selectionBits(const bitvector& ids)
{
    SelectionManager::Bits bits(ids.size());
    for (size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id))
        bits.set(id);
    return bits;
}

// Counts the ObjectCreatedEvents delivered to the application object and keeps the last.
class CreatedEvents : public QObject
{
public:
    CreatedEvents()
    {
        // Events an earlier test posted and never delivered are not this test's.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), ObjectCreatedEvent::eventType());
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CreatedEvents() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Delivers what was posted and returns how many arrived.
    int deliver()
    {
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), ObjectCreatedEvent::eventType());
        return count;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == ObjectCreatedEvent::eventType()) {
            ++count;
            const auto* created = static_cast<const ObjectCreatedEvent*>(event);
            arrayId = created->arrayId;
            objectIds = created->objectIds;
            return true;
        }
        return false;
    }

    int count = 0;
    Archive::ArrayId arrayId = -1;
    boost::dynamic_bitset<> objectIds;
};

// A creating command as the application's commands are written: the first run creates,
// later runs replay; the created groups are selected after the first run only and
// deselected before an undo; its timelines are queued after every run.
class CreateGroupsCommand : public ZelvoUndoCommand
{
public:
    CreateGroupsCommand(const EditingContext& editing, SelectionManager& selection, int count,
                        bool failFirstRun = false)
        : ZelvoUndoCommand(QStringLiteral("Create Groups"), editing),
          m_selection(selection),
          m_count(count),
          m_failFirstRun(failFirstRun)
    {
    }

    void apply() override
    {
        m_snapshot.run(*this, [this] {
            for (int i = 0; i < m_count; ++i) {
                auto group = Archive::create<Group>();
                group->userId = UserObjectId(int32_t(UsageTracker::allocateNumber(GROUPS, -1)), QString());
                created.set(group->objectId());
            }
            builds[3].insert(TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 10));
            if (m_failFirstRun)
                throw Archive::archive_exception(Archive::ErrorCode::InternalError);
        });
    }
    void revert() override { m_snapshot.run(*this, {}); }

    void beforeEdit() override
    {
        if (undoFollows())
            m_selection.select(GROUPS, selectionBits(created), SelectionManager::Deselect);
    }
    void afterEdit() override
    {
        if (isFirstRun()) {
            m_selection.select(GROUPS, selectionBits(created), SelectionManager::SelectExclusive);
            announceCreated(GROUPS, created);
        }
        queueTimelineBuilds(builds);
        ++afterEdits;
    }

    bitvector created = bitvector(GROUP_BITS);
    TimelineBuildMap builds;
    int afterEdits = 0;

private:
    SelectionManager& m_selection;
    int m_count;
    bool m_failFirstRun;
    UndoSnapshot m_snapshot;
};

class ZelvoUndoCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* first = new Group();
        first->userId = UserObjectId(1, QStringLiteral("First"));
        appengine_test::store(0, first);
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        UsageTracker::claimNumber(GROUPS, 1, false, -1);
        context.commit();
        selection.selectObject(GROUPS, 0, SelectionManager::Select);
    }

    bitvector selectedGroups() const { return appengine_test::selectedIds(selection, GROUPS, GROUP_BITS); }

    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    SelectionManager selection{{{GROUPS, GROUP_BITS}}};
    helper_context_test::EditingContextFixture editing;
    UndoManager undo;
    CreatedEvents events;
};

TEST_F(ZelvoUndoCommandTest, TheFirstRunSelectsAndAnnouncesTheCreatedObjectsLaterRunsDoNot)
{
    auto* command = new CreateGroupsCommand(editing.editing, selection, 2);
    ASSERT_TRUE(undo.push(command));
    const bitvector created = command->created;
    ASSERT_EQ(created.count(), 2u);
    EXPECT_EQ(Archive::objectCount(GROUPS), 3);
    EXPECT_EQ(selectedGroups(), created) << "selected exclusively: the group selected before is not";
    EXPECT_EQ(events.deliver(), 1);
    EXPECT_EQ(events.arrayId, GROUPS);
    EXPECT_EQ(events.objectIds.count(), 2u);
    for (size_t id = created.find_first(); id != bitvector::npos; id = created.find_next(id))
        EXPECT_TRUE(events.objectIds.test(id));

    undo.baseStack()->undo();
    EXPECT_EQ(Archive::objectCount(GROUPS), 1);
    EXPECT_EQ(selectedGroups().count(), 0u) << "undo deselects what it removes";
    EXPECT_TRUE(UsageTracker::isNumberFree(GROUPS, 2, -1));

    undo.baseStack()->redo();
    EXPECT_EQ(Archive::objectCount(GROUPS), 3);
    EXPECT_FALSE(UsageTracker::isNumberFree(GROUPS, 2, -1));
    EXPECT_EQ(selectedGroups().count(), 0u) << "a redo after an undo selects nothing";
    EXPECT_EQ(events.deliver(), 1) << "and announces nothing";
    EXPECT_EQ(command->afterEdits, 3);
    EXPECT_EQ(command->builds.size(), 1u) << "the command keeps its timelines for every run";
}

TEST_F(ZelvoUndoCommandTest, ACommandWhoseFirstRunFailsNeverStaysOnTheStack)
{
    auto* command = new CreateGroupsCommand(editing.editing, selection, 1, true);
    EXPECT_FALSE(undo.push(command));
    EXPECT_EQ(undo.baseStack()->count(), 0);
    EXPECT_EQ(Archive::objectCount(GROUPS), 1) << "the aborted context stored nothing";
    EXPECT_EQ(events.deliver(), 0);
    EXPECT_TRUE(selection.isSelected(GROUPS, 0)) << "afterEdit never ran";
}

TEST(ObjectCreatedEvent, OneRegisteredTypeForEveryInstance)
{
    bitvector ids(30);
    ids.set(4);
    ids.set(7);
    const ObjectCreatedEvent several(45, ids);
    const ObjectCreatedEvent one(50, 3);
    EXPECT_EQ(several.type(), one.type());
    EXPECT_EQ(several.type(), ObjectCreatedEvent::eventType());
    EXPECT_GE(int(several.type()), int(QEvent::User));
    EXPECT_EQ(several.arrayId, 45);
    EXPECT_EQ(several.objectIds.size(), 30u);
    EXPECT_EQ(several.objectIds.count(), 2u);
    EXPECT_TRUE(several.objectIds.test(7));
    EXPECT_TRUE(one.objectIds.test(3));
}

} // namespace
} // namespace zelvo_undo_command_test
