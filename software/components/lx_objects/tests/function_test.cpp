#include <gtest/gtest.h>

#include <QtCore/QVariant>

#include "lx_objects_test_support.h"
#include "output/fixture_library_parser.h"
#include "output/function.h"
#include "stream/stream_containers.h"

namespace function_test {

TEST(Function, StreamFormIsTheNameThenTheCategoryByte)
{
    const Function function(QStringLiteral("Pan"), 2);
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { writeStreamValue(out, function); });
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
    const Row rows[] = {
        {0, 100, 0, 1},   {0, 6, 0, 1},     {0, 184, 8, 1},   {0, 185, 0, 0},  {0, 5, 0, 0},
        {6, 178, 4, 128}, {6, 179, 4, 4},   {5, 1, 0, 128},   {5, 185, 4, 4},  {7, 100, 4, 4},
        {6, 100, 16, 128}, // Intensity's rule is only for ObjectId 0
    };
    for (const Row& row : rows) {
        const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { out << QStringLiteral("F") << row.stored; });
        Function read;
        EXPECT_TRUE(lx_objects_test::readBinary(bytes, row.version, [&](InStream& in) {
            in.setContextValue(0, QVariant(row.objectId));
            read.read(in);
        }));
        EXPECT_EQ(read.category, row.category) << "function " << row.objectId << " version " << row.version;
    }

    // Outside an array read there is no ObjectId, so the byte stands.
    Function loose;
    lx_objects_test::readBinary(
        lx_objects_test::binaryBytes([](OutStream& out) { out << QStringLiteral("F") << quint8(0); }), 100,
        [&](InStream& in) { loose.read(in); });
    EXPECT_EQ(loose.category, 0);
}

TEST(FixtureLibraryParser, FunctionLines)
{
    struct Row
    {
        const char* line;
        const char* name; // null: no function
        int32_t category;
    };
    const Row rows[] = {
        {"Intensity = i", "Intensity", 1},
        {"  Pan Fine=p  ", "Pan Fine", 2},
        {"Colour Wheel = c // the wheel", "Colour Wheel", 4},
        {"Gobo = b", "Gobo", 8},
        {"Speed = s", "Speed", 16},
        {"Macro = m", "Macro", 32},
        {"Lamp = l", "Lamp", 64},
        {"Amber = a", "Amber", 128},
        {"A = B = c", "A = B", 4},
        {"Hue = x", nullptr, 0},
        {"Hue = I", nullptr, 0},
        {"Hue = ic", nullptr, 0},
        {"= i", nullptr, 0},
        {"// Intensity = i", nullptr, 0},
        {"", nullptr, 0},
        {"Intensity i", nullptr, 0},
    };
    for (const Row& row : rows) {
        const std::unique_ptr<Function> function = FixtureLibraryParser::parseFunctionLine(QString::fromLatin1(row.line));
        if (!row.name) {
            EXPECT_EQ(function, nullptr) << row.line;
            continue;
        }
        ASSERT_NE(function, nullptr) << row.line;
        EXPECT_EQ(function->name, QString::fromLatin1(row.name)) << row.line;
        EXPECT_EQ(function->category, row.category) << row.line;
    }
}

} // namespace function_test
