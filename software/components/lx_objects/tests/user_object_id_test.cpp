/*
 * Checks the number and name that identify a user object, in memory and in its stored forms. Line
 * feeds are taken out of names by the setter, the constructor and the stream reader alike.
 * Identifiers then make the round trip through the framed form in binary and text. For streams
 * before version 300, hand-written bytes are read with the caller saying which of three layouts to
 * expect.
 */
#include <gtest/gtest.h>

#include "lx_objects_test_support.h"
#include "output/user_object_id.h"

namespace user_object_id_test {

TEST(UserObjectId, NamesNeverHoldLineFeeds)
{
    struct Row
    {
        QString given;
        QString stored;
    };
    // Each line feed becomes one space, so the length stays the same, while a carriage return is
    // kept.
    const Row rows[] = {
        {QStringLiteral("Two\nWords"), QStringLiteral("Two Words")},
        {QStringLiteral("A\r\nB"), QStringLiteral("A\r B")},
        {QStringLiteral("\n\n"), QStringLiteral("  ")},
        {QStringLiteral("Plain"), QStringLiteral("Plain")},
    };
    for (const Row& row : rows) {
        UserObjectId id;
        id.setName(row.given);
        EXPECT_EQ(id.name(), row.stored);
        EXPECT_EQ(UserObjectId(1, row.given).name(), row.stored);
    }
}

TEST(UserObjectId, FramedFormHoldsNumberThenName)
{
    const UserObjectId id(7, QStringLiteral("AB"));
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { writeFramedUserObjectId(out, id); });
    // Tag 441, uint32 7, then the name as a QString of 4 bytes.
    EXPECT_EQ(bytes.toHex(), QByteArray("01b9" "00000007" "00000004" "00410042"));

    // The negative numbers check that the sign survives the 32-bit field, and the last name that
    // text outside ASCII does.
    for (const UserObjectId& original : {id, UserObjectId(-1, QString()), UserObjectId(INT32_MIN, QStringLiteral("é"))}) {
        UserObjectId binary;
        lx_objects_test::readBinary(
            lx_objects_test::binaryBytes([&](OutStream& out) { writeFramedUserObjectId(out, original); }),
            currentStreamVersion, [&](InStream& in) { readFramedUserObjectId(in, binary); });
        EXPECT_EQ(binary, original);

        UserObjectId text;
        lx_objects_test::textRoundTrip([&](OutStream& out) { writeFramedUserObjectId(out, original); },
                                       [&](InStream& in) { readFramedUserObjectId(in, text); });
        EXPECT_EQ(text, original);
    }
}

TEST(UserObjectId, OlderStreamsHoldEachClassOwnForm)
{
    const QByteArray name = QByteArray::fromHex("00000006" "0041000a0042"); // "A\nB"
    struct Row
    {
        const char* what;
        UserObjectId::LegacyForm form;
        QByteArray bytes;
        int32_t number;
    };
    // The 16-bit number is unsigned: ffff reads as 65535, not as -1.
    const Row rows[] = {
        {"16-bit number first", UserObjectId::LegacyForm::Number16ThenName, QByteArray::fromHex("ffff") + name, 65535},
        {"32-bit number first", UserObjectId::LegacyForm::Number32ThenName, QByteArray::fromHex("00012345") + name,
         0x12345},
        {"name first", UserObjectId::LegacyForm::NameThenNumber32, name + QByteArray::fromHex("00000009"), 9},
    };
    for (const Row& row : rows) {
        UserObjectId id;
        EXPECT_TRUE(lx_objects_test::readBinary(row.bytes, 299, [&](InStream& in) {
            id = UserObjectId::readVersioned(in, row.form);
        })) << row.what;
        EXPECT_EQ(id.number(), row.number) << row.what;
        EXPECT_EQ(id.name(), QStringLiteral("A B")) << row.what;
    }

    // From version 300 the framed form, whatever the class's old form was.
    const QByteArray framed = QByteArray::fromHex("01b9" "0000000b") + name;
    UserObjectId id;
    EXPECT_TRUE(lx_objects_test::readBinary(framed, 300, [&](InStream& in) {
        // The 16-bit form passed here has to be ignored. If it were used, the tag 01b9 would be
        // taken for the number 441 and 0000000b for the length of the name.
        id = UserObjectId::readVersioned(in, UserObjectId::LegacyForm::Number16ThenName);
    }));
    EXPECT_EQ(id, UserObjectId(11, QStringLiteral("A B")));
}

} // namespace user_object_id_test
