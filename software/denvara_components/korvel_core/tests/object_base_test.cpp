/*
 * Checks that a bare ObjectBase reports its type number and clones to null, and that a copy does
 * not take over the object id.
 */
#include "archive/object_base.h"

#include <gtest/gtest.h>
#include <memory>

TEST(ObjectBase, PlainObjectHasTypeNumber52AndClonesToNothing)
{
    Archive::ObjectBase object;
    EXPECT_EQ(object.typeNumber(), 52);
    EXPECT_EQ(object.objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(std::unique_ptr<Archive::ObjectBase>(object.clone()), nullptr);
}

TEST(ObjectBase, CopyBelongsToNoArray)
{
    Archive::ObjectBase object;
    object.setObjectId(7);
    Archive::ObjectBase copy(object);
    EXPECT_EQ(copy.objectId(), Archive::INVALID_OBJECT);
}
