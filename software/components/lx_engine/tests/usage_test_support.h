#pragma once

#include <gtest/gtest.h>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"

namespace usage_test {

// A current project database whose usage records exist, as after activation.
class UsageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = Archive::currentDatabase();
        m_database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        Archive::setCurrentDatabase(m_database);
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        context.commit();
    }

    void TearDown() override
    {
        Archive::setCurrentDatabase(m_previous);
        Archive::destroyDatabase(m_database);
    }

    // Runs f in a committed edit context.
    template <class F>
    void inContext(F&& f)
    {
        Archive::EditContext context;
        f();
        context.commit();
    }

    Archive::DatabaseId m_database = Archive::NO_DATABASE;
    Archive::DatabaseId m_previous = Archive::NO_DATABASE;
};

} // namespace usage_test
