/*
 * Pins the observable behaviour of archive exceptions: the text built from code and ids, the
 * copying of fields, and the lookup from code to message.
 */
#include "archive/archive_exception.h"

#include <gtest/gtest.h>

#include <string>

namespace archive_exception_test {

TEST(ArchiveException, DescriptionPrintsIdsUnsigned)
{
    // An ArrayId of -1 is printed through its unsigned 32-bit pattern, giving 4294967295, the same
    // text as INVALID_OBJECT.
    const Archive::archive_exception error(3, Archive::INVALID_OBJECT, -1, 7);
    EXPECT_STREQ(error.what(), "Archive error 3 (ObjId 4294967295, ArrayId 4294967295, dbId 7)");

    const Archive::archive_exception removal(20, 5, 2, 1);
    EXPECT_STREQ(removal.what(), "Archive error 20 (ObjId 5, ArrayId 2, dbId 1)");

    // With only a code given, all three ids take their defaults and print as 4294967295.
    const Archive::archive_exception none(0);
    EXPECT_STREQ(none.what(), "Archive error 0 (ObjId 4294967295, ArrayId 4294967295, dbId 4294967295)");
}

TEST(ArchiveException, CopyKeepsEveryField)
{
    const Archive::archive_exception original(22, 9, 4, 2);
    const Archive::archive_exception copy(original);
    EXPECT_EQ(copy.code(), 22);
    EXPECT_EQ(copy.objectId(), 9u);
    EXPECT_EQ(copy.arrayId(), 4);
    EXPECT_EQ(copy.databaseId(), 2);
    EXPECT_STREQ(copy.what(), original.what());
    // It is a standard runtime error built with an empty message.
    const std::runtime_error& base = copy;
    // The call goes through a base reference, so it must still reach the text built from the
    // fields rather than the empty base message.
    EXPECT_STREQ(base.what(), copy.what());
}

TEST(ArchiveException, MessageTable)
{
    struct Row
    {
        int32_t code;
        const char* message;
    };
    // The last two rows, 34 and -1, lie just outside the range 0 to 33 and check the fallback text
    // on both sides.
    const Row rows[] = {
        {0, "Internal error"},
        {1, "Commit failure"},
        {3, "Database not present"},
        {8, "Array not present"},
        {12, "Find error"},
        {15, "Edit transaction calling transponders"},
        {16, "ID allocation failed on add"},
        {20, "Sequence number mismatch on remove"},
        {23, "Restored invalid object"},
        {27, "Sequence number mismatch on replace"},
        {28, "Directory number already used"},
        {29, "Restored invalid object"},
        {30, "Directory number already used"},
        {31, "Directory number not used"},
        {32, "Archive object not already present"},
        {33, "Not recording edits"},
        {34, "Unknown error"},
        {-1, "Unknown error"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Archive::errorMessage(row.code).toStdString(), row.message) << "code " << row.code;
}

TEST(ArchiveException, EveryCodeOfTheTableHasItsOwnEntry)
{
    for (int32_t code = 0; code <= 33; ++code)
        EXPECT_NE(Archive::errorMessage(code), QStringLiteral("Unknown error")) << "code " << code;
    // Different codes may share a text, so an entry of its own means only that a code does not
    // reach the fallback.
    EXPECT_EQ(Archive::errorMessage(23), Archive::errorMessage(29));
    EXPECT_EQ(Archive::errorMessage(28), Archive::errorMessage(30));
}

} // namespace archive_exception_test
