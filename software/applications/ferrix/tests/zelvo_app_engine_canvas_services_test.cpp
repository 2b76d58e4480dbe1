// The application engine's tests of the plan's caches.
#include "zelvo_app_engine_test_support.h"

namespace zelvo_app_engine_test {

// Activation fills the space-group cache from the stored groups, committed group changes
// reach it before the item under the mouse, and deactivation empties it.
TEST_F(ActiveProjectTest, TheSpaceGroupCacheFollowsTheProjectsGroups)
{
    {
        Archive::EditContext context;
        auto* space = new Space();
        space->location = SpaceLocation(0, QPointF(0, 0));
        addNewObject(3, space);
        auto* group = new Group();
        group->makeSpaceGroup(3);
        group->keys = {FixOrGroupKey::fixture(4)};
        addNewObject(40, group);
        context.commit();
    }
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    SpaceGroupCache* cache = engine->canvasServices().spaceGroupCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->spaceOf(40), 3);

    commitTo(Group::ARRAY_ID, &ZelvoAppEngine::onGroupArrayChanged, [] {
        auto* group = new Group();
        group->makeSpaceGroup(3);
        addNewObject(41, group);
    });
    EXPECT_EQ(cache->spaceOf(41), 3);
    EXPECT_TRUE(cache->groupsOfSpace(3).test(41));

    engine->deactivateProject(progress);
    EXPECT_TRUE(cache->entries().empty());
}

} // namespace zelvo_app_engine_test
