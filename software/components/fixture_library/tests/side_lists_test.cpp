#include <gtest/gtest.h>

#include "fixture_library_test_support.h"

namespace side_lists_test {

using namespace fixture_library_test;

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
        const std::optional<Function> function = FixtureLibraryParser::parseFunctionLine(QString::fromLatin1(row.line));
        if (!row.name) {
            EXPECT_FALSE(function.has_value()) << row.line;
            continue;
        }
        ASSERT_TRUE(function.has_value()) << row.line;
        EXPECT_EQ(function->name, QString::fromLatin1(row.name)) << row.line;
        EXPECT_EQ(function->category, row.category) << row.line;
    }
}

TEST(FixtureLibraryParser, FunctionsFileInFileOrder)
{
    QByteArray text = "Intensity = i\r\nGobo = b\nLaser = z\n\n// Zoom = b\nZoom=b";
    QBuffer device(&text);
    device.open(QIODevice::ReadOnly);
    std::vector<Function> read;
    FixtureLibraryParser::parseFunctions(device, [&read](const Function& function) { read.push_back(function); });
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].name, QStringLiteral("Intensity"));
    EXPECT_EQ(read[1].category, 8);
    EXPECT_EQ(read[2].name, QStringLiteral("Zoom"));
}

TEST(FixtureLibraryParser, ManufacturersFile)
{
    QByteArray text = "Brightline = 42 ; ESTAId = 1A2B\n"
                      "Acme=3\n"
                      "Wrapped = 65539;ESTAId=ffff\n"
                      "No id = x\n"
                      "// Hidden = 7\n"
                      "Two = 2 ; ESTA = 12\n"
                      "Spaced Name  =  9   // comment\n";
    QBuffer device(&text);
    device.open(QIODevice::ReadOnly);
    std::vector<FixtureLibraryTypes::Manufacturer> read;
    FixtureLibraryParser::parseManufacturers(
        device, [&read](const FixtureLibraryTypes::Manufacturer& manufacturer) { read.push_back(manufacturer); });
    const std::vector<FixtureLibraryTypes::Manufacturer> expected = {
        {42, 0x1A2B, QStringLiteral("Brightline")},
        {3, 0xFFFF, QStringLiteral("Acme")},
        {3, 0xFFFF, QStringLiteral("Wrapped")},
        // The name is matched lazily up to the last "=" that a number follows.
        {12, 0xFFFF, QStringLiteral("Two = 2 ; ESTA")},
        {9, 0xFFFF, QStringLiteral("Spaced Name")},
    };
    EXPECT_EQ(read, expected);
}

} // namespace side_lists_test
