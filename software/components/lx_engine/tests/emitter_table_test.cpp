/*
 * Checks the table of named emitters in two parts. The first covers the table's contents: the
 * built-in values, the colours they are drawn in, and how text lines from memory or from three
 * library folders add to or replace them. The second covers levelsForColour, which turns a 16-bit
 * colour into one level per emitter id by way of hue tables. The helpers supply a table with only
 * the built-ins, feed it text, write library files and make simple hue tables.
 */
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "core/colour_conversion.h"
#include "framebuilding/emitter_table.h"
#include "output/fixture_model.h"

namespace {

// None of the three folders exists, so load finds no file and the table holds just the built-ins.
EmitterTable loadedTable()
{
    EmitterTable table;
    table.load(QStringLiteral("/nonexistent-a"), QStringLiteral("/nonexistent-b"), QStringLiteral("/nonexistent-c"));
    return table;
}

// Feeds the text through readFile without touching the disk. The helper returns void because
// ASSERT_TRUE needs that; a failure leaves this function only, and the calling test goes on.
void readText(EmitterTable& table, const QByteArray& text)
{
    QBuffer buffer;
    buffer.setData(text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    table.readFile(buffer);
}

// The subfolder and file name must be the ones load looks for under each library folder. The file
// is flushed and closed when the QFile goes out of scope, before load reads it.
void writeEmitterFile(const QString& folder, const QByteArray& text)
{
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/fixtures")));
    QFile file(folder + QStringLiteral("/fixtures/huecomponents.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// white is the level for an unsaturated colour; everywhere fills the whole hue table, so a test
// can then change single entries.
HueTable emitter(uint32_t id, uint8_t white, uint8_t everywhere = 0)
{
    HueTable table;
    table.functionId = id;
    table.white = white;
    table.levels.fill(everywhere);
    return table;
}

} // namespace

// In each row the strongest display channel is 1, whatever the size of the values: Red with x =
// 0.56 is still drawn as full red.
TEST(EmitterTable, BuiltInEmittersAndTheirDisplayColours)
{
    struct Case
    {
        const char* name;
        double x, y, z;
        double r, g, b;
    };
    // Cool-White is drawn orange-toned and Warm-White blue-toned: those are the colours
    // users know from their fixture libraries.
    const Case cases[] = {
        {"Red", 0.56, 0, 0, 1.000, 0.000, 0.000},
        {"Green", 0, 0.58, 0, 0.000, 1.000, 0.000},
        {"Blue", 0, 0, 0.48, 0.000, 0.017, 1.000},
        {"Cyan", 0, 0.38, 0.48, 0.000, 1.000, 0.998},
        {"Red-Orange", 0.52, 0.32, 0, 1.000, 0.323, 0.000},
        {"Amber", 0.56, 0.49, 0, 1.000, 0.691, 0.000},
        {"Indigo", 0.15, 0, 0.48, 0.305, 0.000, 1.000},
        {"Lime", 0.39, 0.58, 0.09, 0.560, 1.000, 0.164},
        {"White", 0.56, 0.58, 0.48, 0.999, 0.996, 1.000},
        {"Mint-Green", 0.47, 0.58, 0.19, 0.762, 1.000, 0.370},
        {"Green-Cyan", 0.1, 0.58, 0.36, 0.000, 1.000, 0.527},
        {"Cool-White", 0.64, 0.58, 0.23, 1.000, 0.757, 0.397},
        {"Warm-White", 0.48, 0.58, 0.73, 0.521, 0.710, 1.000},
        {"Orange", 0.56, 0.42, 0, 1.000, 0.508, 0.000},
        {"Deep-Red", 0.3, 0, 0.15, 1.000, 0.000, 0.459},
    };
    const EmitterTable table = loadedTable();
    // Comparing the sizes also catches a built-in that has no row here.
    EXPECT_EQ(table.entries().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EmitterValues* values = table.find(QString::fromLatin1(c.name));
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(*values, (EmitterValues{c.x, c.y, c.z}));
        const QColor colour = EmitterTable::colour(*values);
        // The expected colours are rounded to three decimals, hence the tolerance; the emitter
        // values themselves are compared exactly.
        EXPECT_NEAR(colour.redF(), c.r, 0.001);
        EXPECT_NEAR(colour.greenF(), c.g, 0.001);
        EXPECT_NEAR(colour.blueF(), c.b, 0.001);
        EXPECT_EQ(colour.alphaF(), 1.0f);
    }
}

// With all values zero there is no strongest channel to bring up to 1. The result must be plain
// opaque black, not the outcome of a division by zero.
TEST(EmitterTable, BlackValuesDrawBlack)
{
    const QColor colour = EmitterTable::colour(EmitterValues{});
    EXPECT_EQ(colour.redF(), 0.0f);
    EXPECT_EQ(colour.greenF(), 0.0f);
    EXPECT_EQ(colour.blueF(), 0.0f);
    EXPECT_EQ(colour.alphaF(), 1.0f);
}

TEST(EmitterTable, FileLinesAddReplaceOrAreSkipped)
{
    struct Case
    {
        const char* line;
        const char* name; // looked up after reading; null: the line adds nothing
        EmitterValues values;
    };
    // The last three fields are the values and everything before them is the name, so a name may
    // contain commas but not be empty. A value needs a decimal point with one or two digits after
    // it and may not exceed 1: 1.0 passes, while 1 and 0.123 do not. Values are read as float and
    // widened, so 0.1 has to be compared as double(0.1f), whereas 0.5 is exact in both types.
    const Case cases[] = {
        {"Red, 0.50, 0.00, 0.00", "Red", {0.5, 0, 0}},
        {"  Teal ,0.1,0.45 ,  0.33  ", "Teal ", {double(0.1f), double(0.45f), double(0.33f)}},
        {"red, 0.20, 0.30, 0.40", "red", {double(0.2f), double(0.3f), double(0.4f)}},
        {"Odd, name, 0.10, 0.20, 0.30", "Odd, name", {double(0.1f), double(0.2f), double(0.3f)}},
        {"Too high, 1.50, 0.00, 0.00", nullptr, {}},
        {"One, 1.00, 1.0, 1.00", "One", {1, 1, 1}},
        {"No point, 1, 0.00, 0.00", nullptr, {}},
        {"Three digits, 0.123, 0.00, 0.00", nullptr, {}},
        {"Missing, 0.10, 0.20", nullptr, {}},
        {", 0.10, 0.20, 0.30", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new table for each line, so that no case sees an entry left by the one before.
        EmitterTable table = loadedTable();
        const size_t before = table.entries().size();
        readText(table, QByteArray(c.line) + "\n");
        if (!c.name) {
            EXPECT_EQ(table.entries().size(), before);
            // A skipped line must leave the existing entries alone too.
            EXPECT_EQ(*table.find(QStringLiteral("Red")), (EmitterValues{0.56, 0, 0}));
            continue;
        }
        const EmitterValues* values = table.find(QString::fromLatin1(c.name));
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(*values, c.values);
    }
}

// The line for red adds an entry beside Red and does not replace it. Spaces before the comma
// belong to the name, so Teal without them is not found.
TEST(EmitterTable, NamesAreCaseSensitiveAndKeepSpacesBeforeTheComma)
{
    EmitterTable table = loadedTable();
    readText(table, "red, 0.20, 0.30, 0.40\nTeal   , 0.10, 0.20, 0.30\n");
    EXPECT_EQ(*table.find(QStringLiteral("Red")), (EmitterValues{0.56, 0, 0}));
    ASSERT_NE(table.find(QStringLiteral("red")), nullptr);
    EXPECT_EQ(table.find(QStringLiteral("Teal")), nullptr);
    EXPECT_NE(table.find(QStringLiteral("Teal   ")), nullptr);
}

TEST(EmitterTable, LoadReadsSystemThenDownloadsThenUserAndStartsAfresh)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString system = root.filePath(QStringLiteral("system"));
    const QString user = root.filePath(QStringLiteral("user"));
    const QString downloads = root.filePath(QStringLiteral("downloads"));
    // Red is in all three files, Amber in two and Sodium in one, so each value found shows which
    // file was read last for that name: user 0.50, downloads 0.55, system 0.60.
    writeEmitterFile(system, "Red, 0.40, 0.00, 0.00\nAmber, 0.50, 0.50, 0.00\nSodium, 0.60, 0.50, 0.00\n");
    writeEmitterFile(downloads, "Red, 0.45, 0.00, 0.00\nAmber, 0.55, 0.45, 0.00\n");
    writeEmitterFile(user, "Red, 0.50, 0.00, 0.00\n");

    EmitterTable table;
    readText(table, "Stale, 0.10, 0.10, 0.10\n");
    // The arguments go system, user, downloads, but the reading order is system, downloads, user,
    // so the user's file has the last word.
    table.load(system, user, downloads);
    EXPECT_EQ(table.find(QStringLiteral("Stale")), nullptr);
    EXPECT_EQ(table.find(QStringLiteral("Red"))->x, double(0.50f));
    EXPECT_EQ(table.find(QStringLiteral("Amber"))->x, double(0.55f));
    EXPECT_EQ(table.find(QStringLiteral("Sodium"))->x, double(0.60f));
    EXPECT_EQ(*table.find(QStringLiteral("Blue")), (EmitterValues{0, 0, 0.48}));
    // The 15 built-ins plus Sodium; Red and Amber replace entries and Stale is gone.
    EXPECT_EQ(table.entries().size(), 16u);

    // A library without the file leaves the built-ins as they are.
    table.load(root.filePath(QStringLiteral("none")), root.filePath(QStringLiteral("none")),
               root.filePath(QStringLiteral("none")));
    EXPECT_EQ(table.entries().size(), 15u);
    EXPECT_EQ(*table.find(QStringLiteral("Red")), (EmitterValues{0.56, 0, 0}));
}

// A whole is 65536. Grey has no saturation, so the hue levels 90 and 30 play no part and white
// alone is scaled: 200 * 32768 / 65536 = 100. Black still returns an entry for each id, with level
// 0.
TEST(EmitterTable, LevelsForGreyAndBlackAreTheUnsaturatedLevelScaledByValue)
{
    const std::vector<HueTable> emitters = {emitter(7, 200, 90), emitter(9, 100, 30)};
    const auto full = EmitterTable::levelsForColour(65536, 65536, 65536, emitters);
    EXPECT_EQ(full, (std::map<uint32_t, uint8_t>{{7, 200}, {9, 100}}));
    const auto half = EmitterTable::levelsForColour(32768, 32768, 32768, emitters);
    EXPECT_EQ(half, (std::map<uint32_t, uint8_t>{{7, 100}, {9, 50}}));
    // Inputs above a whole count as whole.
    EXPECT_EQ(EmitterTable::levelsForColour(70000, 70000, 70000, emitters), full);
    const auto black = EmitterTable::levelsForColour(0, 0, 0, emitters);
    EXPECT_EQ(black, (std::map<uint32_t, uint8_t>{{7, 0}, {9, 0}}));
}

TEST(EmitterTable, SaturatedLevelsFollowTheHueTableAndTheFirstEmitterOfAnIdWins)
{
    // The neighbouring entry 10, white 255 and the duplicate's 77 are all far from 250, so reading
    // the wrong source shows up at once.
    HueTable red = emitter(3, 255);
    red.levels[0] = 250;
    red.levels[1] = 10;
    const HueTable duplicate = emitter(3, 255, 77);
    // Pure red: hue 0, the table's first entry at full saturation and value.
    const auto levels = EmitterTable::levelsForColour(65536, 0, 0, {red, duplicate});
    EXPECT_EQ(levels, (std::map<uint32_t, uint8_t>{{3, 250}}));
    // Half value halves it, truncating.
    EXPECT_EQ(EmitterTable::levelsForColour(32768, 0, 0, {red}).at(3), 125);
}

// The hue has 65536 steps over 2048 entries, 32 steps to an entry. Past entry 2047 the neighbour
// must be entry 0, not one beyond the end.
TEST(EmitterTable, HueJustBelowAFullTurnInterpolatesBetweenTheLastAndFirstEntries)
{
    HueTable table = emitter(1, 0);
    table.levels[2047] = 200;
    table.levels[0] = 100;
    // Red with a little blue lies just short of a whole turn.
    uint32_t hue = 0, saturation = 0, value = 0;
    rgbToHsv16(65536, 0, 100, hue, saturation, value);
    ASSERT_EQ(hue >> 5, 2047u);
    const uint32_t f = hue & 31;
    // With f = 0 entry 2047 alone would decide the level and the wrap would go untested.
    ASSERT_GT(f, 0u);
    // The blend weighs both entries by distance: f = 16 would give (200 * 16 + 100 * 16) >> 5 =
    // 150. Saturation and value then scale it, each as a fraction of 65536.
    const uint32_t t = (200 * (32 - f) + 100 * f) >> 5;
    const uint32_t expected = static_cast<uint32_t>((uint64_t{t} * saturation >> 16) * value >> 16);
    EXPECT_EQ(EmitterTable::levelsForColour(65536, 0, 100, {table}).at(1), expected);
    // A level strictly between the two entries shows that both took part.
    EXPECT_GT(expected, 100u);
    EXPECT_LT(expected, 200u);
}
