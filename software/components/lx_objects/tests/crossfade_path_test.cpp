#include <gtest/gtest.h>

#include "lx_objects_test_support.h"
#include "output/built_in_tables.h"
#include "output/crossfade_path.h"
#include "stream/stream_containers.h"

namespace crossfade_path_test {

CrossfadePath pathOf(int32_t (*point)(int))
{
    CrossfadePath path;
    for (int i = 0; i < 128; ++i)
        path.points[i] = point(i);
    return path;
}

TEST(CrossfadePath, ValueAtInterpolatesBetween128Points)
{
    const CrossfadePath path = pathOf([](int i) { return 512 * i; });
    struct Row
    {
        int32_t position;
        int32_t value;
    };
    const Row rows[] = {
        {0, 0}, {32768, 32512}, {65535, 65023}, {65536, 65024}, {516, 512}, {258, 256},
    };
    for (const Row& row : rows)
        EXPECT_EQ(path.valueAt(row.position), row.value) << row.position;
}

TEST(CrossfadePath, ValueAtRoundsNegativeStepsToNearest)
{
    // One interval falling by 3: a quarter of the way along is -0.75, rounded to -1; a
    // sixth is just above -0.5, rounded to 0.
    const CrossfadePath path = pathOf([](int i) { return i == 1 ? -3 : 0; });
    const int32_t interval = 65536 / 127 + 1; // just past the first interval's end
    EXPECT_EQ(path.valueAt(0), 0);
    EXPECT_EQ(path.valueAt(interval), -3);
    // s = 129 * 127 = 16383: f = 16383, (-3 * 16383 + 0x8000) >> 16 = -1
    EXPECT_EQ(path.valueAt(129), -1);
    // s = 86 * 127 = 10922: f = 10922, -32766 + 32768 = 2 >> 16 = 0
    EXPECT_EQ(path.valueAt(86), 0);
}

TEST(CrossfadePath, BlendMovesFromOneValueToTheOther)
{
    const CrossfadePath full = pathOf([](int) { return 65536; });
    const CrossfadePath none = pathOf([](int) { return 0; });
    const CrossfadePath linear = pathOf([](int i) { return 512 * i; });
    for (int32_t position : {0, 1, 12345, 32768, 65535, 65536}) {
        EXPECT_EQ(full.blend(-700, 91234, position), 91234) << position;
        EXPECT_EQ(none.blend(-700, 91234, position), -700) << position;
    }
    // 1000 + (-1000 * 32512 + 0x8000) >> 16 = 1000 - 496
    EXPECT_EQ(linear.blend(1000, 0, 32768), 504);
    EXPECT_EQ(linear.blend(0, 65535, 65536), 65023);
}

TEST(CrossfadePath, StreamFormIsTheNameThenEveryPoint)
{
    CrossfadePath path = pathOf([](int i) { return i == 1 ? -2 : i == 127 ? 65536 : 0; });
    path.name = QStringLiteral("Zz");
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { writeStreamValue(out, path); });
    QByteArray expected = QByteArray::fromHex("00d0"                            // CrossfadePath
                                              "00000004" "005a" "007a"          // name
                                              "00000000" "fffffffe");           // points 0 and 1
    for (int i = 2; i < 127; ++i)
        expected.append(QByteArray(4, '\0'));
    expected.append(QByteArray::fromHex("00010000"));                          // point 127
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    CrossfadePath read;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, 5, [&](InStream& in) { readStreamValue(in, read); }));
    EXPECT_EQ(read.name, path.name);
    EXPECT_EQ(read.points, path.points);

    CrossfadePath text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { writeStreamValue(out, path); },
                                   [&](InStream& in) { readStreamValue(in, text); });
    EXPECT_EQ(text.name, path.name);
    EXPECT_EQ(text.points, path.points);
}

TEST(BuiltInCrossfadePaths, StoredValues)
{
    struct Row
    {
        int id;
        int entry;
        int32_t value;
    };
    const Row rows[] = {
        {0, 0, 0},       {0, 127, 65536}, {1, 63, 32512},  // 49.61 %
        {2, 0, 65536},   {2, 127, 65536}, {3, 64, 0},      {8, 5, 65536},   {9, 5, 0},
        {10, 120, 65536}, {11, 120, 0},
        {4, 127, 65536}, {5, 127, 65536}, {6, 64, 33174},  {6, 127, 65536},
        {7, 97, 65070},  // 99.29 %
        {7, 98, 65536},  {7, 112, 72083}, {7, 113, 72083}, {7, 127, 65536},
        {12, 64, 65536}, {12, 100, 65536}, {12, 32, 32768}, {13, 63, 0},    {13, 0, 0},
        {13, 127, 65536},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BuiltInTables::crossfadePathPoints(row.id)[row.entry], row.value)
            << BuiltInTables::crossfadePathNames()[row.id] << " entry " << row.entry;
}

TEST(BuiltInTables, PercentagesRoundToHundredthsThenMultiplyInSinglePrecision)
{
    struct Row
    {
        double percent;
        int32_t value;
    };
    const Row rows[] = {
        {100, 65536},   {-100, -65536}, {200, 131072}, {49.606, 32512}, {0.004, 0},
        {-93.19, -61073}, // a double product would give -61072
        {109.9853, 72083}, {3.125, 2051}, {-0.125, -85}, // halves away from zero
    };
    for (const Row& row : rows)
        EXPECT_EQ(BuiltInTables::percentToFixed(row.percent), row.value) << row.percent;
}

} // namespace crossfade_path_test
