#pragma once

#include <gtest/gtest.h>

#include <QUndoStack>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "scratch_project_database.h"

namespace command_test {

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
        Archive::EditContext context;
        f();
        context.commit();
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

    QUndoStack& stack() { return *undo.baseStack(); }

    UndoManager undo;
    ScopedCommandUsageTracking tracking;
};

} // namespace command_test
