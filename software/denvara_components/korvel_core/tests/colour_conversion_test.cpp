/*
 * Checks conversion between RGB and hue, saturation and value in 8-bit, 16-bit and floating-point
 * scales. The fixed-point forms express hue as a part of 65536 for one turn, and saturation and
 * value up to 65536; the float form uses 0 to 1. Small wrappers turn the output parameters into
 * return values, so that tables of exact results, round trips and a comparison between the scales
 * can share them. Pure red is the special case throughout, because its hue may come out as 0 or as
 * a whole turn, depending on the scale.
 */
#include "core/colour_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace colour_conversion_test {

// Holds either an RGB or an HSV colour; the fields are named neutrally because the same type
// serves as input and output of both directions.
struct Triple
{
    uint32_t a;
    uint32_t b;
    uint32_t c;
};

// Compares channel by channel, so that a failure shows which one is off; callers add the input
// through SCOPED_TRACE.
void expectTriple(const Triple& actual, const Triple& expected)
{
    EXPECT_EQ(actual.a, expected.a);
    EXPECT_EQ(actual.b, expected.b);
    EXPECT_EQ(actual.c, expected.c);
}

Triple hsv8(uint32_t red, uint32_t green, uint32_t blue)
{
    Triple hsv{};
    rgbToHsv8(red, green, blue, hsv.a, hsv.b, hsv.c);
    return hsv;
}

Triple hsv16(uint32_t red, uint32_t green, uint32_t blue)
{
    Triple hsv{};
    rgbToHsv16(red, green, blue, hsv.a, hsv.b, hsv.c);
    return hsv;
}

// The inputs are on the 65536 scale, the resulting channels on the 0 to 255 scale.
Triple rgb8(uint32_t hue, uint32_t saturation, uint32_t value)
{
    Triple rgb{};
    hueToRgb8(hue, saturation, value, rgb.a, rgb.b, rgb.c);
    return rgb;
}

struct FloatTriple
{
    float a;
    float b;
    float c;
};

FloatTriple hsvF(float red, float green, float blue)
{
    FloatTriple hsv{};
    rgbToHsvF(red, green, blue, hsv.a, hsv.b, hsv.c);
    return hsv;
}

FloatTriple rgbF(float hue, float saturation, float value)
{
    FloatTriple rgb{};
    hueToRgbF(hue, saturation, value, rgb.a, rgb.b, rgb.c);
    return rgb;
}

// Worked by hand from the rounding rules: value (max × 65536 + 127) / 255, channels
// rescaled against the value, the fraction (d × 65536 + A / 2) / A and the hue
// (sector × 65536 + fraction + 3) / 6.
TEST(ColourConversion, RgbToHsv8ExactValues)
{
    // For 255, 128, 0 the fraction is (128 × 65536 + 127) / 255 = 32897 in sector 0, and the hue
    // (32897 + 3) / 6 = 5483. For 255, 0, 1 the hue lies 257 short of six full sectors: (393216 -
    // 257 + 3) / 6 = 65493. Greys have neither hue nor saturation, and both are 0.
    const struct
    {
        Triple rgb;
        Triple hsv;
    } cases[] = {
        {{255, 0, 0}, {0, 65536, 65536}},
        {{0, 0, 0}, {0, 0, 0}},
        {{128, 128, 128}, {0, 0, 32897}},
        {{300, 0, 0}, {0, 65536, 65536}},  // clamped to 255
        {{0, 255, 0}, {21845, 65536, 65536}},
        {{0, 0, 255}, {43691, 65536, 65536}},
        {{255, 255, 0}, {10923, 65536, 65536}},
        {{0, 255, 255}, {32768, 65536, 65536}},
        {{255, 0, 255}, {54613, 65536, 65536}},
        {{255, 128, 0}, {5483, 65536, 65536}},
        {{12, 200, 99}, {26897, 61681, 51401}},
        {{10, 20, 30}, {38229, 43691, 7710}},
        {{1, 0, 0}, {0, 65536, 257}},
        {{255, 254, 254}, {0, 257, 65536}},      // a red whose green equals its blue
        {{255, 0, 1}, {65493, 65536, 65536}},    // just short of a whole turn
        {{1000, 1000, 0}, {10923, 65536, 65536}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.rgb.a << "," << row.rgb.b << "," << row.rgb.c);
        expectTriple(hsv8(row.rgb.a, row.rgb.b, row.rgb.c), row.hsv);
    }
}

TEST(ColourConversion, RgbToHsv16ExactValues)
{
    // The hue is cut off here without the added 3 of the 8-bit form, so blue is 4 × 65536 / 6 =
    // 43690, one less than there. Red gives a whole turn instead of 0, and the value is the
    // largest channel itself, as 50000 shows.
    const struct
    {
        Triple rgb;
        Triple hsv;
    } cases[] = {
        {{65536, 0, 0}, {65536, 65536, 65536}},  // a whole turn is kept as 0x10000
        {{70000, 0, 0}, {65536, 65536, 65536}},  // clamped to 65536
        {{0, 65536, 0}, {21845, 65536, 65536}},
        {{0, 0, 65536}, {43690, 65536, 65536}},
        {{65536, 32768, 0}, {5461, 65536, 65536}},
        {{3000, 50000, 12345}, {24017, 61604, 50000}},
        {{65536, 0, 1}, {65535, 65536, 65536}},
        {{1000, 1000, 1000}, {0, 0, 1000}},
        {{0, 0, 0}, {0, 0, 0}},
        {{65536, 65536, 65536}, {0, 0, 65536}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.rgb.a << "," << row.rgb.b << "," << row.rgb.c);
        expectTriple(hsv16(row.rgb.a, row.rgb.b, row.rgb.c), row.hsv);
    }
}

TEST(ColourConversion, HueToRgb8ExactValues)
{
    // A hue above one turn wraps, so 0x10000 + 21845 is green again. The rows also pin the
    // rounding of half of 255: 127 for the lowest channel at half saturation, but 128 for the
    // highest at half value.
    const struct
    {
        Triple hsv;
        Triple rgb;
    } cases[] = {
        {{0, 65536, 65536}, {255, 0, 0}},
        {{0x10000, 65536, 65536}, {255, 0, 0}},  // a whole turn is red again
        {{0x10000 + 21845, 65536, 65536}, {0, 255, 0}},
        {{65535, 65536, 65536}, {255, 0, 0}},
        {{10923, 65536, 65536}, {255, 255, 0}},
        {{21845, 65536, 65536}, {0, 255, 0}},
        {{32768, 65536, 65536}, {0, 255, 255}},
        {{43691, 65536, 65536}, {0, 0, 255}},
        {{54613, 65536, 65536}, {255, 0, 255}},
        {{5483, 65536, 65536}, {255, 128, 0}},
        {{5483, 32768, 65536}, {255, 191, 127}},
        {{5483, 65536, 32768}, {128, 64, 0}},
        {{12345, 0, 65536}, {255, 255, 255}},    // no saturation: white
        {{12345, 65536, 0}, {0, 0, 0}},          // no value: black
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.hsv.a << "," << row.hsv.b << "," << row.hsv.c);
        expectTriple(rgb8(row.hsv.a, row.hsv.b, row.hsv.c), row.rgb);
    }
}

TEST(ColourConversion, Rgb8RoundTripIsWithinOneStep)
{
    // Steps of 3 reach both 0 and 255, since 255 is 85 × 3. The checks are ASSERTs so that a
    // broken conversion stops at its first colour instead of reporting hundreds of thousands.
    for (uint32_t red = 0; red < 256; red += 3) {
        for (uint32_t green = 0; green < 256; green += 3) {
            for (uint32_t blue = 0; blue < 256; blue += 3) {
                const Triple hsv = hsv8(red, green, blue);
                // The 8-bit form stays below a whole turn, unlike the 16-bit form, which keeps
                // 0x10000 for red.
                ASSERT_LT(hsv.a, 0x10000u) << red << "," << green << "," << blue;
                ASSERT_LE(hsv.b, 0x10000u);
                ASSERT_LE(hsv.c, 0x10000u);
                const Triple rgb = rgb8(hsv.a, hsv.b, hsv.c);
                // The casts come before the subtraction because the channels are unsigned: 4 - 5
                // would otherwise wrap to a huge number.
                ASSERT_LE(std::abs(int(rgb.a) - int(red)), 1) << red << "," << green << "," << blue;
                ASSERT_LE(std::abs(int(rgb.b) - int(green)), 1) << red << "," << green << "," << blue;
                ASSERT_LE(std::abs(int(rgb.c) - int(blue)), 1) << red << "," << green << "," << blue;
            }
        }
    }
}

// The three scales describe one hue: a sector or a fraction taken the wrong way shows
// up as a hue far from the floating-point one.
TEST(ColourConversion, ScalesAgreeOnTheHue)
{
    for (uint32_t red = 0; red < 256; red += 5) {
        for (uint32_t green = 0; green < 256; green += 5) {
            for (uint32_t blue = 0; blue < 256; blue += 5) {
                const FloatTriple reference = hsvF(red / 255.0f, green / 255.0f, blue / 255.0f);
                const Triple fixed8 = hsv8(red, green, blue);
                // Spreads 0 to 255 over 0 to 65536: 255 × 257 is 65535, and 255 / 128 adds the
                // missing 1. Below 128 nothing is added.
                const Triple fixed16 = hsv16(red * 257 + red / 128, green * 257 + green / 128, blue * 257 + blue / 128);
                // Greys have no hue to compare, so they are left out.
                if (reference.b == 0.0f)
                    continue;
                // Hues lie on a circle. Red is 0 in the 8-bit form and 1 in the other two, a plain
                // difference of 1 but a distance of min(1, 0) = 0.
                const auto turnDistance = [](double a, double b) {
                    const double d = std::fabs(a - b);
                    return std::min(d, 1.0 - d);
                };
                // The 8-bit form rounds the rescaled channels to whole steps, which
                // moves the hue of dark, unsaturated colours by up to about 0.008.
                ASSERT_LT(turnDistance(fixed8.a / 65536.0, reference.a), 0.01)
                    << red << "," << green << "," << blue;
                ASSERT_LT(turnDistance(fixed16.a / 65536.0, reference.a), 0.0001)
                    << red << "," << green << "," << blue;
                ASSERT_NEAR(fixed16.b / 65536.0, reference.b, 0.0001);
                ASSERT_NEAR(fixed8.c / 65536.0, reference.c, 0.0001);
            }
        }
    }
}

// Each sector is a sixth of a turn, so halfway from red to yellow, 1, 0.5, 0, gives 0.5 / 6 =
// 1/12. Channels above 1 are clamped first, and greys give hue 0 and saturation 0.
TEST(ColourConversion, RgbToHsvFloat)
{
    const struct
    {
        FloatTriple rgb;
        FloatTriple hsv;
    } cases[] = {
        {{0, 1, 0}, {1.0f / 3.0f, 1, 1}},
        {{1, 1, 0}, {1.0f / 6.0f, 1, 1}},
        {{0, 1, 1}, {0.5f, 1, 1}},
        {{0, 0, 1}, {2.0f / 3.0f, 1, 1}},
        {{1, 0, 1}, {5.0f / 6.0f, 1, 1}},
        {{1, 0, 0}, {1, 1, 1}},            // a red whose green equals its blue gives a whole turn
        {{2, 0, 0}, {1, 1, 1}},            // clamped to 1
        {{0.5f, 0.25f, 0.25f}, {1, 0.5f, 0.5f}},
        {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
        {{0, 0, 0}, {0, 0, 0}},
        {{1, 0.5f, 0}, {1.0f / 12.0f, 1, 1}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.rgb.a << "," << row.rgb.b << "," << row.rgb.c);
        const FloatTriple hsv = hsvF(row.rgb.a, row.rgb.b, row.rgb.c);
        EXPECT_FLOAT_EQ(hsv.a, row.hsv.a);
        EXPECT_FLOAT_EQ(hsv.b, row.hsv.b);
        EXPECT_FLOAT_EQ(hsv.c, row.hsv.c);
    }
}

TEST(ColourConversion, HueToRgbFloat)
{
    // A hue of 0.25 is 1.5 sectors: green is at its full 1 and red has fallen to 0.5. At
    // saturation 0.5 the lowest channel rises to 0.5 and red to 1 - 0.5 × 0.5 = 0.75. For -1e-9
    // the fraction just under 1 has no float of its own and becomes exactly 1, which must still be
    // read as red.
    const struct
    {
        FloatTriple hsv;
        FloatTriple rgb;
    } cases[] = {
        {{0, 1, 1}, {1, 0, 0}},
        {{1, 1, 1}, {1, 0, 0}},
        {{1.0f / 3.0f, 1, 1}, {0, 1, 0}},
        {{2.0f / 3.0f, 1, 1}, {0, 0, 1}},
        {{0.25f, 1, 1}, {0.5f, 1, 0}},
        {{1.25f, 1, 1}, {0.5f, 1, 0}},     // only the fraction of the turn counts
        {{-0.75f, 1, 1}, {0.5f, 1, 0}},
        {{0.25f, 0.5f, 1}, {0.75f, 1, 0.5f}},
        {{0.25f, 1, 0.5f}, {0.25f, 0.5f, 0}},
        {{0.7f, 0, 0.4f}, {0.4f, 0.4f, 0.4f}},
        {{-1e-9f, 1, 1}, {1, 0, 0}},       // rounds up to a whole turn
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.hsv.a << "," << row.hsv.b << "," << row.hsv.c);
        const FloatTriple rgb = rgbF(row.hsv.a, row.hsv.b, row.hsv.c);
        EXPECT_NEAR(rgb.a, row.rgb.a, 1e-6f);
        EXPECT_NEAR(rgb.b, row.rgb.b, 1e-6f);
        EXPECT_NEAR(rgb.c, row.rgb.c, 1e-6f);
    }

    const FloatTriple exact = rgbF(1.25f, 1, 1);
    const FloatTriple quarter = rgbF(0.25f, 1, 1);
    // Exact equality is fair because 1.25 and 0.25 are both exact in binary, so dropping the whole
    // turn loses no bits.
    EXPECT_EQ(exact.a, quarter.a);
    EXPECT_EQ(exact.b, quarter.b);
    EXPECT_EQ(exact.c, quarter.c);
}

TEST(ColourConversion, FloatRoundTrip)
{
    // 21 levels per channel include 0 and 1, so black, white, greys and pure reds, whose hue is a
    // whole turn, all have to come back as well.
    for (int red = 0; red <= 20; ++red) {
        for (int green = 0; green <= 20; ++green) {
            for (int blue = 0; blue <= 20; ++blue) {
                const float r = red / 20.0f;
                const float g = green / 20.0f;
                const float b = blue / 20.0f;
                const FloatTriple hsv = hsvF(r, g, b);
                const FloatTriple rgb = rgbF(hsv.a, hsv.b, hsv.c);
                ASSERT_NEAR(rgb.a, r, 1e-5f) << r << "," << g << "," << b;
                ASSERT_NEAR(rgb.b, g, 1e-5f) << r << "," << g << "," << b;
                ASSERT_NEAR(rgb.c, b, 1e-5f) << r << "," << g << "," << b;
            }
        }
    }
}

} // namespace colour_conversion_test
