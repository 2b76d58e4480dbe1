/*
 * Tests tables of 128 points, which act as factors with 65536 standing for 1. The tests cover
 * scaling, the stream form shared with CrossfadePath, and old stream versions in which table 17
 * may stop at its first negative value and then takes the built-in points. Helpers build such
 * streams and read them with the ObjectId in the stream context, since the reader decides by
 * version and ObjectId together. The last tests pin the built-in points, which that fallback uses,
 * and the names.
 */
#include <gtest/gtest.h>

#include <QtCore/QVariant>

#include "lx_objects_test_support.h"
#include "output/built_in_tables.h"
#include "output/crossfade_path.h"
#include "output/fx_table.h"
#include "stream/stream_containers.h"

namespace fx_table_test {

TEST(FxTable, ScaledRoundsToNearestWithHalvesUp)
{
    FxTable half;
    half.points.fill(32768);
    // 32768 is a half. 3 gives 1.5 and rounds to 2, while -3 gives -1.5 and rounds up to -1, not
    // away from zero to -2. The points are all equal, so the results depend on the factor alone.
    EXPECT_EQ(half.scaled(3, 0), 2);
    EXPECT_EQ(half.scaled(-3, 40000), -1);
    EXPECT_EQ(half.scaled(1000, 65536), 500);

    FxTable negative;
    // -65536 is a factor of -1, so the value is only negated.
    negative.points.fill(-65536);
    EXPECT_EQ(negative.scaled(1234, 777), -1234);
}

TEST(FxTable, WritesLikeACrossfadePath)
{
    FxTable table;
    table.name = QStringLiteral("Wave");
    CrossfadePath path;
    path.name = table.name;
    // The points run from -64000 to 63000, so both signs pass through the stream.
    for (int i = 0; i < 128; ++i)
        table.points[i] = path.points[i] = (i - 64) * 1000;

    const QByteArray tableBytes = lx_objects_test::binaryBytes([&](OutStream& out) { table.write(out); });
    EXPECT_EQ(tableBytes, lx_objects_test::binaryBytes([&](OutStream& out) { path.write(out); }));
    // A 4-byte length, 8 bytes for the four UTF-16 characters of the name and 128 values of 4
    // bytes, 524 in all. write adds no type tag, which lets the two classes match byte for byte.
    EXPECT_EQ(tableBytes.size(), 4 + 8 + 128 * 4);

    FxTable read;
    EXPECT_TRUE(lx_objects_test::readBinary(tableBytes, currentStreamVersion, [&](InStream& in) { read.read(in); }));
    EXPECT_EQ(read.name, table.name);
    EXPECT_EQ(read.points, table.points);

    FxTable text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { writeStreamValue(out, table); },
                                   [&](InStream& in) { readStreamValue(in, text); });
    EXPECT_EQ(text.points, table.points);
}

// Name "R", then the given int32 values.
QByteArray tableStream(std::initializer_list<int32_t> values)
{
    return lx_objects_test::binaryBytes([&](OutStream& out) {
        out << QStringLiteral("R");
        for (int32_t value : values)
            out << qint32(value);
    });
}

// Builds a complete table of 128 rising values: 10 gives 10 to 137, and -200 gives -200 to -73.
QByteArray fullTableStream(int32_t value)
{
    return lx_objects_test::binaryBytes([&](OutStream& out) {
        out << QStringLiteral("R");
        for (int i = 0; i < 128; ++i)
            out << qint32(value + i);
    });
}

// Reads one table with the ObjectId set as the array reader sets it; true when the
// reader consumed exactly the bytes given.
bool readTable(const QByteArray& bytes, uint16_t version, uint objectId, FxTable& table)
{
    return lx_objects_test::readBinary(bytes, version, [&](InStream& in) {
        in.setContextValue(0, QVariant(objectId));
        table.read(in);
    });
}

TEST(FxTable, OldStreamsMayEndTheRandomTableEarly)
{
    const BuiltInTables::TablePoints& random = BuiltInTables::fxTablePoints(17);

    FxTable table;
    // The 5 and 7 before the negative value are dropped as well, and the whole table becomes the
    // built-in one. Only the name comes from the stream.
    EXPECT_TRUE(readTable(tableStream({5, 7, -1}), 100, 17, table)) << "reads up to and including the negative value";
    EXPECT_EQ(table.name, QStringLiteral("R"));
    EXPECT_EQ(table.points, random);

    // A negative value in first place is enough, so the stream holds just the name and one number.
    for (uint16_t version : {111, 120, 124}) {
        FxTable shortForm;
        EXPECT_TRUE(readTable(tableStream({-5}), version, 17, shortForm)) << version;
        EXPECT_EQ(shortForm.points, random) << version;
    }

    // 128 values without a negative one are kept.
    FxTable complete;
    EXPECT_TRUE(readTable(fullTableStream(10), 100, 17, complete));
    EXPECT_EQ(complete.points[0], 10);
    EXPECT_EQ(complete.points[127], 137);

    struct Row
    {
        const char* what;
        uint16_t version;
        uint objectId;
    };
    // In these cases all 128 values are read although the first is -200. With the early end
    // applied, the read would stop after one value and leave bytes over, which readTable reports
    // as false. Versions 112 and 119 lie between 111 and 120, which both accept the short form.
    const Row fullReads[] = {
        {"another table in an old stream", 100, 16},
        {"version 112", 112, 17},
        {"version 119", 119, 17},
        {"version 125", 125, 17},
        {"current", currentStreamVersion, 17},
    };
    for (const Row& row : fullReads) {
        FxTable read;
        EXPECT_TRUE(readTable(fullTableStream(-200), row.version, row.objectId, read)) << row.what;
        EXPECT_EQ(read.points[0], -200) << row.what;
        EXPECT_EQ(read.points[127], -73) << row.what;
    }
}

TEST(BuiltInFxTables, StoredValues)
{
    struct Row
    {
        int id;
        int entry;
        int32_t value;
    };
    // Neighbouring entries pin the places where a table jumps: table 1 is 0 at entry 0, 65536 at 1
    // and at 64, and 0 again at 65; table 3 goes from 65536 to -65536 between 63 and 64.
    const Row rows[] = {
        {0, 64, 0},
        {1, 0, 0},        {1, 1, 65536},   {1, 64, 65536},  {1, 65, 0},       {1, 127, 0},
        {2, 32, 65536},   {2, 64, 0},      {2, 96, -65536}, {2, 97, -63419},  {2, 127, 0},
        {3, 63, 65536},   {3, 64, -65536}, {3, 127, 0},
        {4, 0, 0},        {4, 1, 3244},    {4, 32, 65529},  {4, 96, -65490},
        {5, 0, 65536},    {5, 56, -61073},
        {7, 21, 0},       {7, 22, 4161},   {7, 43, 131072}, {7, 84, 131072}, {7, 85, 129027}, {7, 106, 0},
        {8, 0, 131072},   {8, 21, 2051},   {8, 22, 0},      {8, 85, 131072}, {8, 127, 131072},
        {9, 42, 131072},  {9, 43, 126976}, {9, 64, 0},      {9, 127, 131072},
        {10, 12, 65536},  {10, 74, 65536}, {10, 13, 60496}, {10, 11, 60496}, {10, 22, 6}, {10, 23, 0},
        {11, 27, 65536},  {11, 61, 65536}, {12, 104, 65536}, {12, 114, 6},
        {13, 64, 65536},  {14, 0, 0},      {15, 127, 65536}, {16, 0, 0},
        {17, 0, 0},       {17, 1, 35972},  {17, 2, 45160},  {17, 5, 18710},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BuiltInTables::fxTablePoints(row.id)[row.entry], row.value) << row.id << " entry " << row.entry;

    int32_t highest = 0;
    // Table 17 has no negative entry, so a negative value in an old stream cannot be one of its
    // points.
    for (int32_t value : BuiltInTables::fxTablePoints(17)) {
        EXPECT_GE(value, 0);
        highest = std::max(highest, value);
    }
    EXPECT_EQ(highest, 65241);
}

TEST(BuiltInFxTables, Names)
{
    const auto names = BuiltInTables::fxTableNames();
    ASSERT_EQ(names.size(), 18u);
    EXPECT_STREQ(names[0], "None");
    EXPECT_STREQ(names[5], "Cosine");
    // EXPECT_STREQ tells an empty string from a null pointer, so tables without a name must still
    // supply a string.
    for (size_t id = 6; id < names.size(); ++id)
        EXPECT_STREQ(names[id], "") << id;
    // Id 7 has a name in these two lists and none among the fx tables, so an id means something
    // only within its own list.
    EXPECT_STREQ(BuiltInTables::crossfadePathNames()[7], "Overshoot");
    EXPECT_STREQ(BuiltInTables::dimmerCurveNames()[7], "Square Law");
}

} // namespace fx_table_test
