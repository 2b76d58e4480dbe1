/*
 * Tests how a function's name and category byte are stored, and how reading corrects the category
 * in old streams. The correction depends on the stream version and on the ObjectId, which the
 * reader takes from context slot 0 of the stream. The stream value functions add the type tag
 * 007b, while the later test calls read directly on untagged bytes.
 */
#include <gtest/gtest.h>

#include <QtCore/QVariant>

#include "lx_objects_test_support.h"
#include "output/function.h"
#include "stream/stream_containers.h"

namespace function_test {

TEST(Function, StreamFormIsTheNameThenTheCategoryByte)
{
    const Function function(QStringLiteral("Pan"), 2);
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { writeStreamValue(out, function); });
    // The length before the name counts bytes, not characters: three UTF-16 characters make 6.
    EXPECT_EQ(bytes.toHex(), QByteArray("007b"                            // Function
                                        "00000006" "00500061006e"         // name
                                        "02"));                           // category

    Function read;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { readStreamValue(in, read); }));
    EXPECT_EQ(read.name, QStringLiteral("Pan"));
    EXPECT_EQ(read.category, 2);

    Function text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { writeStreamValue(out, function); },
                                   [&](InStream& in) { readStreamValue(in, text); });
    EXPECT_EQ(text.name, function.name);
    EXPECT_EQ(text.category, function.category);
}

TEST(Function, OldStreamsSupplyTheCategoriesOfIntensityAmberAndWhite)
{
    struct Row
    {
        uint objectId;
        uint16_t version;
        quint8 stored;
        int32_t category;
    };
    // ObjectId 0 becomes category 1 from version 6 to 184 whatever byte is stored, so 8 at version
    // 184 still reads as 1; from 185 the byte stands. For ObjectId 6 the byte gives way to 128 up
    // to version 178.
    const Row rows[] = {
        {0, 100, 0, 1},   {0, 6, 0, 1},     {0, 184, 8, 1},   {0, 185, 0, 0},  {0, 5, 0, 0},
        {6, 178, 4, 128}, {6, 179, 4, 4},   {5, 1, 0, 128},   {5, 185, 4, 4},  {7, 100, 4, 4},
        {6, 100, 16, 128}, // Intensity's rule is only for ObjectId 0
    };
    for (const Row& row : rows) {
        const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { out << QStringLiteral("F") << row.stored; });
        Function read;
        EXPECT_TRUE(lx_objects_test::readBinary(bytes, row.version, [&](InStream& in) {
            // Must be set before read, which uses it to choose the rule.
            in.setContextValue(0, QVariant(row.objectId));
            read.read(in);
        }));
        EXPECT_EQ(read.category, row.category) << "function " << row.objectId << " version " << row.version;
    }

    // Outside an array read there is no ObjectId, so the byte stands.
    Function loose;
    // Version 100 with byte 0 gives 1 for ObjectId 0, so a missing ObjectId must not be taken for
    // 0.
    lx_objects_test::readBinary(
        lx_objects_test::binaryBytes([](OutStream& out) { out << QStringLiteral("F") << quint8(0); }), 100,
        [&](InStream& in) { loose.read(in); });
    EXPECT_EQ(loose.category, 0);
}

} // namespace function_test
