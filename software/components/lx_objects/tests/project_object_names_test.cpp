#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/object_names.h"
#include "scenes/scene.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"

namespace project_object_names_test {

class ProjectObjectNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
    }
    void TearDown() override { Archive::destroyDatabase(m_database); }

    template <class T>
    T* add(Archive::ObjectId id, T* object)
    {
        Archive::EditContext context(m_database);
        auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
        Archive::add(T::ARRAY_ID, id, handle, m_database);
        context.commit();
        return object;
    }

    Archive::DatabaseId m_database = Archive::NO_DATABASE;
};

TEST_F(ProjectObjectNamesTest, StoredNameOrNumberedDefault)
{
    auto* space = new Space();
    space->userId = UserObjectId(1, QString());
    add<Space>(0, space);
    space = new Space();
    space->userId = UserObjectId(12, QString());
    add<Space>(4, space);
    space = new Space();
    space->userId = UserObjectId(13, QStringLiteral("Foyer"));
    add<Space>(5, space);
    auto* group = new Group();
    group->userId = UserObjectId(0, QStringLiteral("All"));
    add<Group>(1, group);
    group = new Group();
    group->userId = UserObjectId(6, QString());
    add<Group>(2, group);
    auto* scene = new Scene();
    scene->type = Scene::Dynamic;
    scene->userId = UserObjectId(9, QString());
    add<Scene>(1, scene);
    scene = new Scene();
    scene->type = 3;
    scene->userId = UserObjectId(2, QString());
    add<Scene>(2, scene);
    auto* tag = new Tag();
    tag->userObjectId = UserObjectId(5, QString());
    add<Tag>(3, tag);
    auto* custom = new CustomTagSet();
    custom->userObjectId = UserObjectId(4, QString());
    add<TagSet>(1, custom);
    add<TagSet>(2, new OccupancyTagSet());

    bool usedDefault = false;
    EXPECT_EQ(ObjectNames::spaceName(0, false, &usedDefault), QStringLiteral("Project Space"));
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(ObjectNames::spaceName(4, true), QStringLiteral("12: Space 12"));
    EXPECT_EQ(ObjectNames::spaceName(5, false, &usedDefault), QStringLiteral("Foyer"));
    EXPECT_FALSE(usedDefault);
    EXPECT_TRUE(ObjectNames::spaceName(9).isEmpty());
    EXPECT_TRUE(ObjectNames::spaceName(Archive::INVALID_OBJECT).isEmpty());

    EXPECT_EQ(ObjectNames::groupName(1, true), QStringLiteral("All")) << "no prefix for user number 0";
    EXPECT_EQ(ObjectNames::groupName(2, true), QStringLiteral("6: Group 6"));
    EXPECT_EQ(ObjectNames::groupName(65534), QStringLiteral("Scenes"));

    EXPECT_EQ(ObjectNames::sceneName(1), QStringLiteral("Dynamic 9"));
    EXPECT_EQ(ObjectNames::sceneName(2, true, &usedDefault), QStringLiteral("Off"));
    EXPECT_TRUE(usedDefault);

    EXPECT_EQ(ObjectNames::tagName(3), QStringLiteral("Tag 5"));
    const auto customName = ObjectNames::tagSetName(1, true);
    EXPECT_EQ(customName.text, QStringLiteral("4: Custom 4"));
    EXPECT_TRUE(customName.usedDefault);
    EXPECT_EQ(ObjectNames::tagSetName(2).text, QStringLiteral("Occupancy"));
    EXPECT_TRUE(ObjectNames::tagSetName(7).text.isEmpty());
}

} // namespace project_object_names_test
