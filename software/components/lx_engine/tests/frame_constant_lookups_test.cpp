#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <QtCore/QSize>

#include "framebuilding/effect_shape.h"
#include "framebuilding/fixed_divisor.h"
#include "framebuilding/preset_timing_colour.h"
#include "presets/structured_parameter_records.h"
#include "programming/presets/pomaric_pattern.h"

// The renderers work out once per frame what stays the same for its pixels and elements;
// what they then give must be what the plain forms give, to the bit.
namespace frame_constant_lookups {

TEST(FixedDivisorTest, DividesExactlyOverTheRangesRenderersUse)
{
    // Every divisor up to 4096 (cell sizes, palette counts, periods, small slot counts)
    // with every numerator up to 2^17. The quotient is a multiply and a shift, so it never
    // falls as the numerator grows: right at both ends of every run of numerators sharing
    // one quotient, it is right inside the run, and the remainder follows from it.
    constexpr uint64_t smallLimit = uint64_t(1) << 17;
    for (uint32_t d = 1; d <= 4096; ++d) {
        const FixedDivisor divisor(d);
        uint64_t wrong = 0;
        for (uint64_t first = 0; first < smallLimit; first += d) {
            const uint64_t last = std::min(first + d, smallLimit) - 1;
            for (const uint64_t n : {first, last})
                wrong += divisor.quotient(n) != n / d || divisor.remainder(n) != n % d;
        }
        ASSERT_EQ(wrong, 0u) << "divisor " << d;
    }
    // Every numerator too, for the smallest divisors and the largest few, so the ends-of-runs
    // check above does not rest on its reasoning alone.
    for (uint32_t d = 1; d <= 4096; d = d == 64 ? 4090 : d + 1) {
        const FixedDivisor divisor(d);
        uint64_t wrong = 0;
        for (uint64_t n = 0; n < smallLimit; ++n)
            wrong += divisor.quotient(n) != n / d || divisor.remainder(n) != n % d;
        ASSERT_EQ(wrong, 0u) << "divisor " << d;
    }
    // Large divisors (slot counts, periods, powers of two and their neighbours) around
    // every multiple they have below the numerator limit's sample points, and at the limit.
    std::vector<uint32_t> large{4097, 65535, 65536, 65537, 78210, 1000003, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t bit = 12; bit < 32; ++bit) {
        large.push_back((1u << bit) - 1);
        large.push_back(1u << bit);
        large.push_back((1u << bit) + 1);
    }
    for (const uint32_t d : large) {
        const FixedDivisor divisor(d);
        for (uint64_t q = 0; q * d < FixedDivisor::NUMERATOR_LIMIT; q += 1 + q / 64)
            for (const uint64_t n : {q * d, q * d + d - 1, q * d == 0 ? 0 : q * d - 1})
                if (n < FixedDivisor::NUMERATOR_LIMIT) {
                    ASSERT_EQ(divisor.quotient(n), n / d) << n << " / " << d;
                    ASSERT_EQ(divisor.remainder(n), n % d) << n << " % " << d;
                }
        const uint64_t last = FixedDivisor::NUMERATOR_LIMIT - 1;
        EXPECT_EQ(divisor.quotient(last), last / d) << d;
    }
    EXPECT_EQ(FixedDivisor(0).divisor(), 1u) << "0 is taken as 1";
}

TEST(SpreadTimerTest, GivesWhatSpreadTimingGivesForEveryIndex)
{
    for (int kind = 0; kind <= 5; ++kind)
        for (const int32_t period : {1, 7, 1000, 123457})
            for (const uint32_t count : {0u, 1u, 3u, 37u, 2000u})
                for (const uint32_t scale : {0u, 0x8000u, 0x10000u, 0x24000u, 0x1234567u}) {
                    const SpreadTimer timer(kind, period, count, scale);
                    for (uint32_t index = 0; index < count + 2; ++index) {
                        const SpreadTiming expected = spreadTiming(kind, period, index, count, scale);
                        const SpreadTiming actual = timer.at(index);
                        ASSERT_EQ(actual.phaseOffset, expected.phaseOffset)
                            << kind << " " << period << " " << count << " " << scale << " " << index;
                        ASSERT_EQ(actual.stepPeriod, expected.stepPeriod);
                        ASSERT_EQ(actual.stepped, expected.stepped);
                    }
                }
}

TEST(PomaricCellLookupTest, FindsTheCellsPomaricPatternFinds)
{
    struct Row
    {
        uint8_t width;
        uint8_t height;
        uint8_t depth;
        uint16_t seed;
        QSize matrix;
    };
    const Row rows[] = {
        {3, 4, 1, 34625, QSize(50, 40)}, {1, 1, 3, 7, QSize(23, 19)},    {2, 5, 9, 11, QSize(7, 9)},
        {255, 255, 12, 400, QSize(300, 270)}, {8, 6, 3, 501, QSize(50, 40)}, {7, 3, 0, 2, QSize(30, 31)},
        {1, 9, 255, 64000, QSize(12, 40)}, {128, 3, 8, 99, QSize(260, 9)},  {5, 5, 2, 1, QSize(1, 1)},
    };
    for (const Row& row : rows) {
        DotPatternParameters p;
        p.gradient.pointIndex(0, RGBData(255, 0, 0, 255, 128, RGBData::COMPLETE));
        p.timeFlag = true;
        p.cycleValue = 5000;
        p.firstByte = 3;
        p.secondByte = 7;
        p.width = row.width;
        p.height = row.height;
        p.fifthByte = row.depth;
        p.lastU16 = row.seed;
        const PomaricPattern pattern = PomaricPattern::build(p, row.matrix, 10000, true);
        const PomaricCellLookup lookup(pattern);
        // With the matrix size its pixels' columns and rows are looked up; past it they are
        // worked out.
        const PomaricCellLookup sized(pattern, row.matrix);
        // Past the matrix on every side as well.
        for (int32_t y = -2; y < row.matrix.height() + 4; ++y)
            for (int32_t x = -2; x < row.matrix.width() + 4; ++x) {
                const int32_t cell = PomaricPattern::cellIndex(pattern, x, y);
                ASSERT_EQ(lookup.cellIndex(pattern, x, y), cell) << int(row.width) << "x" << int(row.height) << " at " << x
                                                        << "," << y;
                ASSERT_EQ(sized.cellIndex(pattern, x, y), cell)
                    << "sized " << int(row.width) << "x" << int(row.height) << " at " << x << "," << y;
                if (cell >= 0) {
                    ASSERT_EQ(lookup.paletteOf(pattern, cell), pattern.paletteOf(cell));
                }
            }
    }
    DotPatternParameters none;
    const PomaricPattern invalid = PomaricPattern::build(none, QSize(4, 4), 10000, true);
    EXPECT_EQ(PomaricCellLookup(invalid).cellIndex(invalid, 1, 1), -1);
    EXPECT_EQ(PomaricCellLookup(invalid, QSize(4, 4)).cellIndex(invalid, 1, 1), -1);
}

EffectShape shapeOf(uint16_t kind, uint16_t angle, int16_t twist, uint32_t repeat, uint16_t mode)
{
    EffectShape shape;
    shape.kind = kind;
    shape.angle = angle;
    shape.twist = twist;
    shape.repeat = repeat;
    shape.repeatMode = mode;
    return shape;
}

// The positions a field keeps for its shape and size are those it would work out, also
// when more shapes and sizes came between than are kept, and fields of shapes that differ
// in any field, or of other sizes, never share them.
TEST(ShapeFieldTest, KeptPositionsBelongToTheirShapeAndSize)
{
    struct Field
    {
        EffectShape shape;
        uint32_t width;
        uint32_t height;
    };
    std::vector<Field> fields;
    for (const auto& [width, height] : {std::pair{7u, 5u}, std::pair{5u, 7u}}) {
        fields.push_back({shapeOf(EffectShape::Radial, 0, 0, 0, 0), width, height});
        fields.push_back({shapeOf(EffectShape::Radial, 0, 0, 0x20000, 1), width, height});
        fields.push_back({shapeOf(EffectShape::Radial, 0, 0, 0x20000, 2), width, height});
        fields.push_back({shapeOf(EffectShape::Linear, 30, 0, 0, 0), width, height});
        fields.push_back({shapeOf(EffectShape::Linear, 31, 0, 0, 0), width, height});
        fields.push_back({shapeOf(EffectShape::Angular, 30, 5, 0, 0), width, height});
        fields.push_back({shapeOf(EffectShape::Angular, 30, -5, 0, 0), width, height});
        fields.push_back({shapeOf(EffectShape::Ray, 30, 20, 0x10000, 1), width, height});
        EffectShape corner = shapeOf(EffectShape::Radial, 0, 0, 0, 0);
        corner.cornerFlag = 1;
        fields.push_back({corner, width, height});
    }
    const auto positions = [](const Field& f) {
        ShapeField field;
        field.init(f.shape, f.width, f.height);
        std::vector<double> values;
        for (int32_t y = 0; y < int32_t(f.height); ++y)
            for (int32_t x = 0; x < int32_t(f.width); ++x)
                values.push_back(field.valueAt(x, y));
        return values;
    };
    std::vector<std::vector<double>> first;
    for (const Field& f : fields)
        first.push_back(positions(f));
    for (size_t i = 0; i < fields.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(first[i], first[j]) << "fields " << j << " and " << i << " differ";
    // In the same order every field has been pushed out by those after it; backwards the
    // last ones are still kept.
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(positions(fields[i]), first[i]) << i;
    for (size_t i = fields.size(); i-- > 0;)
        EXPECT_EQ(positions(fields[i]), first[i]) << i;
}

} // namespace frame_constant_lookups
