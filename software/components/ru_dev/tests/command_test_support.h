#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QUndoStack>

#include "appengine/usage_tracker.h"
#include "archive/object_base.h"
#include "io/resource_manager.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "scratch_project_database.h"

namespace command_test {

// Runs the edit in an edit context of its own and commits it.
template <class Edit>
void commitEdit(Edit&& edit)
{
    Archive::EditContext context;
    edit();
    context.commit();
}

// The same, with the usage index kept in step, as an undo command's commit keeps it.
template <class Edit>
void commitEditWithUsage(Edit&& edit)
{
    Archive::EditContext context;
    edit();
    UsageTracker::commitWithUsage(context);
}

// The project's resource table as the application keeps it (array 37, object 27): an
// unstored object that is a resource table.
class TestResources : public Archive::ObjectBase, public ResourceManager
{
public:
    ObjectBase* clone() const override { return new TestResources(*this); }
};

// Pushes the command and compares the state after it, an undo, a redo and a second undo
// and redo; checkDone looks at the done state once.
inline void pushAndCompareTwice(UndoManager& undo, StackableCommand* command, const std::function<std::string()>& state,
                                const std::function<void()>& checkDone = {})
{
    const std::string before = state();
    ASSERT_TRUE(undo.push(command));
    const std::string done = state();
    EXPECT_NE(done, before) << "apply changed nothing";
    if (checkDone)
        checkDone();
    for (int round = 0; round < 2; ++round) {
        undo.baseStack()->undo();
        EXPECT_EQ(state(), before) << "undo " << round;
        undo.baseStack()->redo();
        EXPECT_EQ(state(), done) << "redo " << round;
    }
}

// A project database with an empty usage index, an undo manager whose commands keep that
// index in step, and a few helpers to build and read the project.
class CommandTest : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        inContext([] { UsageTracker::getOrCreateAll(); });
    }

    // Runs f in a committed edit context.
    template <class F>
    static void inContext(F&& f)
    {
        commitEdit(std::forward<F>(f));
    }

    // A group with its number taken in the group pool; returns its id.
    static Archive::ObjectId addGroup(int32_t number, const QString& name, uint32_t colour = 0)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            auto group = Archive::create<Group>();
            group->userId = UserObjectId(number, name);
            group->colour = colour;
            id = group->objectId();
            UsageTracker::claimNumber(Group::ARRAY_ID, uint32_t(number), false, -1);
        });
        return id;
    }

    static QString groupName(Archive::ObjectId id) { return Archive::get<Group>(id)->userId.name(); }
    static int32_t groupNumber(Archive::ObjectId id) { return Archive::get<Group>(id)->userId.number(); }

    // Three groups numbered 1, 2 and 3, as a, b and c.
    void addThreeGroups(const QString& first, const QString& second, const QString& third)
    {
        a = addGroup(1, first);
        b = addGroup(2, second);
        c = addGroup(3, third);
    }

    QUndoStack& stack() { return *undo.baseStack(); }

    void pushAndCompareTwice(StackableCommand* command, const std::function<std::string()>& state,
                             const std::function<void()>& checkDone = {})
    {
        command_test::pushAndCompareTwice(undo, command, state, checkDone);
    }

    // pushAndCompareTwice, with the usage index, as `facts` reads it, also checked against
    // one rebuilt from the stored project at every step.
    void pushAndCompareWithIndex(StackableCommand* command, const std::function<std::string()>& state,
                                 const std::function<QStringList()>& facts, const std::function<void()>& checkDone = {})
    {
        pushAndCompareTwice(command, [&] {
            QStringList rebuilt;
            {
                Archive::EditContext context;
                UsageTracker::activateProject();
                rebuilt = facts();
            }
            EXPECT_EQ(facts(), rebuilt) << "the usage index as rebuilt";
            return state();
        }, checkDone);
    }

    void pushAndCompareState(StackableCommand* command, const std::function<std::string()>& state)
    {
        const std::string before = state();
        ASSERT_TRUE(undo.push(command));
        const std::string done = state();
        EXPECT_NE(done, before);
        stack().undo();
        EXPECT_EQ(state(), before) << "undo";
        stack().redo();
        EXPECT_EQ(state(), done) << "redo";
    }

    Archive::ObjectId a = 0;
    Archive::ObjectId b = 0;
    Archive::ObjectId c = 0;

    UndoManager undo;
    ScopedCommandUsageTracking tracking;
};

} // namespace command_test
