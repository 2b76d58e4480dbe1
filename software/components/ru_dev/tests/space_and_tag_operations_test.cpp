/*
 * Checks how the space shared by several spaces is found, which spaces a set of scenes stands in,
 * and how a tag is toggled over a set of objects. Objects are stored in a scratch database and
 * committed first; the operations then take ids as bit sets. A set may name ids that are not
 * stored, and these are passed over.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "ru_dev/operations/scene_spaces.h"
#include "ru_dev/operations/tag_operations.h"
#include "scenes/scene.h"
#include "scratch_project_database.h"

namespace space_and_tag_operations_test {

bitvector bits(size_t size, std::initializer_list<size_t> ids)
{
    // The size belongs to the kind of object: the tests use 30 for spaces, 500 for scenes and 2000
    // for fixtures. Ids must lie below it.
    bitvector set(size);
    for (size_t id : ids)
        set.set(id);
    return set;
}

// Spaces 0 and 9 are roots; 1 and 2 are children of 0; 3 lies in 1 and 4 in 3; 5 and 6
// point at each other (a damaged file). Scenes 0 to 2 stand in spaces 3, 2 and none.
class SceneSpacesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Archive::EditContext context;
        const std::pair<Archive::ObjectId, Archive::ObjectId> spaces[] = {
            {0, Archive::INVALID_OBJECT}, {1, 0}, {2, 0}, {3, 1}, {4, 3}, {5, 6}, {6, 5}, {9, Archive::INVALID_OBJECT}};
        for (const auto& [id, parent] : spaces) {
            auto* space = new Space();
            // The parent is only an id here, so space 5 can name 6 before 6 is stored, which is
            // how the cycle comes about.
            space->location.spaceId = parent;
            addNewObject(id, space);
        }
        const Archive::ObjectId sceneSpaces[] = {3, 2, Archive::INVALID_OBJECT};
        for (Archive::ObjectId id = 0; id < 3; ++id) {
            auto* scene = new Scene();
            scene->location.spaceId = sceneSpaces[id];
            addNewObject(id, scene);
        }
        context.commit();
    }

    ScratchProjectDatabase database;
};

// The answer is the first space that all the parent chains share. For 4 and 2 the chains are 4, 3,
// 1, 0 and 2, 0, so the result is 0. With no space given or no shared one it is -1.
TEST_F(SceneSpacesTest, TheCommonSpaceIsTheDeepestThatHoldsThemAll)
{
    struct Row
    {
        std::initializer_list<size_t> spaces;
        int32_t common;
    } rows[] = {
        {{}, -1},
        {{4}, 4},
        {{3, 4}, 3},    // a space contains itself
        {{4, 2}, 0},    // the shared root
        {{1, 4, 3}, 1},
        {{2, 9}, -1},   // two trees
        {{5, 3}, -1},   // a cycle shares nothing with the tree
        {{5, 6}, 5},    // the cycle is walked once
    };
    for (const Row& row : rows)
        EXPECT_EQ(commonSpace(bits(30, row.spaces)), row.common) << ::testing::PrintToString(std::vector<size_t>(row.spaces));
}

TEST_F(SceneSpacesTest, TheSpacesOfScenesAreWhereTheyStand)
{
    // Scene 0 gives space 3 and scene 1 gives space 2. Scene 2 stands in no space and scene 7 is
    // not stored, so neither adds a bit.
    const bitvector spaces = spacesOfScenes(bits(500, {0, 1, 2, 7}));
    EXPECT_EQ(spaces.size(), 30u);
    EXPECT_EQ(spaces, bits(30, {2, 3}));
    EXPECT_TRUE(spacesOfScenes(bitvector(500)).none());
}

TEST(TagOperationsTest, ToggleTagFlipsTheTagOfEveryTaggableObject)
{
    ScratchProjectDatabase database;
    {
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        auto* tagged = new Scene();
        tagged->setTagged(5, true);
        addNewObject(0, tagged);
        addNewObject(1, new Scene());
        context.commit();
    }
    {
        Archive::EditContext context;
        // Scene 0 has tag 5 and loses it, scene 1 gains it, and id 3 names no stored scene.
        PellixOperations::toggleTag(Scene::ARRAY_ID, bits(500, {0, 1, 3}), 5);
        // A fixture carries no tags: left alone, not even copied.
        addNewObject(0, new Fixture());
        PellixOperations::toggleTag(Fixture::ARRAY_ID, bits(2000, {0}), 5);
        context.commit();
    }
    const auto tagOf = [](Archive::ObjectId scene) {
        const auto stored = Archive::get<Scene>(scene);
        // The tag set may be shorter than six bits, so its size is checked before bit 5 is read; a
        // short set counts as untagged.
        return stored->tags.size() > 5 && stored->tags.test(5);
    };
    EXPECT_FALSE(tagOf(0));
    EXPECT_TRUE(tagOf(1));
}

} // namespace space_and_tag_operations_test
