#include "core/tag_set_instance_id.h"

#include <gtest/gtest.h>

namespace tag_set_instance_id_test {

TEST(TagSetInstanceId, TagSetsLieAboveTheScheduledEvents)
{
    static_assert(tagSetInstanceId(0) == 1001);
    static_assert(tagSetInstanceId(39) == 1040);
    struct Row
    {
        int32_t instanceId;
        int32_t tagSet;
        bool isTagSet;
    };
    const Row rows[] = {{1001, 0, true}, {1040, 39, true}, {1000, -1, false}, {0, -1, false}, {-5, -1, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(tagSetOfInstanceId(row.instanceId), row.tagSet) << row.instanceId;
        EXPECT_EQ(isTagSetInstanceId(row.instanceId), row.isTagSet) << row.instanceId;
    }
}

} // namespace tag_set_instance_id_test
