#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "scratch_project_database.h"

namespace usage_test {

// A current project database whose usage records exist, as after activation.
class UsageFixture : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        context.commit();
    }


    // Runs f in a committed edit context.
    template <class F>
    void inContext(F&& f)
    {
        Archive::EditContext context;
        f();
        context.commit();
    }

    // Adds a copy of the object at the id, in the caller's edit context.
    template <class T>
    static void store(const T& object, Archive::ObjectId id)
    {
        auto copy = Archive::ObjectPtr<T>::fromNewObject(new T(object), 0, 0);
        Archive::add(Archive::arrayOf<T>(), id, copy);
    }

};

// A copy of the object as it would be stored under the id; the maintenance operations
// read it without looking it up. (A copy of an archive object belongs to no array, so
// the id is set on the copy that the caller keeps.)
template <class T>
std::shared_ptr<T> withId(const T& object, Archive::ObjectId id)
{
    auto copy = std::make_shared<T>(object);
    copy->setObjectId(id);
    return copy;
}

} // namespace usage_test
