/*
 * Checks that a CloudConnection held by a ProjectCloudConnection is not shared between the object
 * stored in the database and a copy of it. The test commits one object with a filled connection,
 * opens an edit on it, changes the edit's copy and looks at the stored object again. It then
 * covers two more ways to a copy, the copy constructor and clone().
 */
#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "cloud/cloud_connection.h"
#include "cloud/project_cloud_connection.h"
#include "scratch_project_database.h"

// The project keeps its live connection in an object that stores nothing: an edit's copy
// gets a clone of its own, and nothing of the user or the token reaches a stream.
TEST(ProjectCloudConnection, AnEditsCopyHasItsOwnCloneAndNothingIsStreamed)
{
    ScratchProjectDatabase database;
    {
        Archive::EditContext context(database.id());
        auto* object = new ProjectCloudConnection();
        object->connection = shareCloudConnection(std::make_unique<CloudConnection>());
        object->connection->setOriginDomain("portal.test");
        object->connection->setSite(QStringLiteral("s1"), QStringLiteral("Lobby"));
        Archive::ObjectId id = ProjectCloudConnection::OBJECT_ID;
        auto added = Archive::ObjectPtr<ProjectCloudConnection>::fromNewObject(object);
        Archive::add(ProjectCloudConnection::ARRAY_ID, id, added, database.id());
        context.commit();
    }
    const auto stored = Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID, database.id());
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->connection);
    EXPECT_EQ(stored->typeNumber(), Archive::ObjectBase::TYPE_NUMBER);
    {
        // This context ends without a commit, so the change to the copy stays inside it.
        Archive::EditContext context(database.id());
        auto copy = Archive::edit<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID, database.id());
        ASSERT_TRUE(copy);
        ASSERT_TRUE(copy->connection);
        EXPECT_NE(copy->connection.get(), stored->connection.get());
        EXPECT_TRUE(*copy->connection == *stored->connection);
        copy->connection->setSiteId(QStringLiteral("s2"));
        EXPECT_EQ(stored->connection->siteId(), QStringLiteral("s1"));
    }

    // An object without a connection must be copyable too: there is nothing to clone, and the
    // copy's pointer stays null.
    const ProjectCloudConnection empty;
    const ProjectCloudConnection emptyCopy(empty);
    EXPECT_EQ(emptyCopy.connection, nullptr);
    std::unique_ptr<Archive::ObjectBase> cloned(stored->clone());
    // The class is asserted first because the static_cast on the next line does not check it.
    ASSERT_NE(dynamic_cast<ProjectCloudConnection*>(cloned.get()), nullptr);
    EXPECT_NE(static_cast<ProjectCloudConnection*>(cloned.get())->connection.get(), stored->connection.get());
}
