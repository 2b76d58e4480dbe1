/*
 * Checks Variant directly from C++, without a Lua state: when two values are equal, what the
 * setters, a copy and a move do to range and text, and what the defaulting readers answer. Reals
 * are given here as raw 16.16 numbers, so 0x18000 stands for 1.5.
 */
#include <gtest/gtest.h>

#include "script/script_variant.h"

namespace script_variant_test {

using ScriptApi::Variant;

struct EqualityCase
{
    const char* what;
    Variant a;
    Variant b;
    bool equal;
};

TEST(ScriptVariant, EqualityTable)
{
    // Handed over as a plain char pointer, so the text ends at the zero byte and equals "on".
    const char twoTexts[] = "on\0off";
    // Kind, value and range must all match. The integer 65536 and the real 65536, which is 1.0,
    // share their bits but differ in kind. A string made from a null pointer equals another such
    // string, but not the empty text.
    const EqualityCase cases[] = {
        {"integer and real of the same number", Variant::integer(1), Variant::real(1), false},
        {"integer and the same number as a 16.16 real", Variant::integer(65536), Variant::real(65536), false},
        {"integer and address of the same bits", Variant::integer(0x0A000001), Variant::address(0x0A000001), false},
        {"integers, same number, different ranges", Variant::integer(5, 255), Variant::integer(5, 100), false},
        {"integers, same number and range", Variant::integer(5, 255), Variant::integer(5, 255), true},
        {"unbound integers", Variant::integer(-7), Variant::integer(-7), true},
        {"reals one bit apart", Variant::real(0x00018000), Variant::real(0x00018001), false},
        {"equal reals", Variant::real(0x00018000), Variant::real(0x00018000), true},
        {"equal addresses", Variant::address(0xC0A80001), Variant::address(0xC0A80001), true},
        {"unknown, equal ranges", Variant::unknown(), Variant::unknown(), true},
        {"unknown, different ranges", Variant::unknown(3), Variant::unknown(4), false},
        {"empty strings", Variant::string(""), Variant::string(""), true},
        {"text and capitals", Variant::string("hall"), Variant::string("HALL"), false},
        {"text and a longer text", Variant::string("hall"), Variant::string("hallway"), false},
        {"same text, different ranges", Variant::string("hall", 1), Variant::string("hall", 2), false},
        {"bytes after the zero play no part", Variant::string(twoTexts), Variant::string("on"), true},
        {"strings without text", Variant::string(nullptr), Variant::string(nullptr), true},
        {"no text and empty text", Variant::string(nullptr), Variant::string(""), false},
        {"string and unknown", Variant::string(""), Variant::unknown(), false},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(row.a == row.b, row.equal) << row.what;
        // Compared both ways round, so that equality cannot depend on which operand comes first.
        EXPECT_EQ(row.b == row.a, row.equal) << row.what << " (swapped)";
    }
}

TEST(ScriptVariant, RangeFollowsTheSetters)
{
    Variant value = Variant::integer(10, 255);
    value.setString("x");
    EXPECT_EQ(value.range(), 255) << "a string keeps the range";
    const Variant copy = value;
    EXPECT_EQ(copy, value);
    EXPECT_STREQ(copy.text(), "x");
    // This compares the pointers, while the line before compares the characters: same text,
    // separate storage.
    EXPECT_NE(copy.text(), value.text()) << "a copy owns its own text";
    value.setReal(1 << 16);
    EXPECT_EQ(value.range(), Variant::UNBOUND);
    // Gives the value a range again after setReal removed it; otherwise the check after setAddress
    // would pass even if setAddress left the range alone.
    value.setInteger(3, 9);
    value.setAddress(1);
    EXPECT_EQ(value.range(), Variant::UNBOUND);

    Variant moved = std::move(value);
    EXPECT_EQ(moved.kind(), Variant::Ipv4Address);
    EXPECT_EQ(moved.value(), 1);
}

// The readers that the API's function bodies use: the conversion, or the default where
// it fails.
TEST(ScriptVariant, DefaultingReadersFallBackWhereTheConversionFails)
{
    struct Row
    {
        const char* what;
        Variant value;
        bool boolean;
        int32_t integer;
        float real;
        int32_t hundredths;
        const char* text;
    };
    // Defaults: true, -9, -9.5, -99 and "none".
    const Row rows[] = {
        {"integer", Variant::integer(3, 255), true, 3, 3.0f, 300, "3"},
        {"zero", Variant::integer(0, 255), false, 0, 0.0f, 0, "0"},
        {"real 1.75 s", Variant::real(0x1C000), true, 1, 1.75f, 175, "1.75"},
        {"real below one", Variant::real(0x8000), false, 0, 0.5f, 50, "0.5"},
        {"negative real", Variant::real(-0x18000), true, -1, -1.5f, -150, "-1.5"},
        {"hundredths cut toward zero", Variant::real(0x1028F), true, 1, 0x1028F / 65536.0f, 100, "1.009"},
        {"address", Variant::address(0x0A000001), true, 0x0A000001, 0x0A000001 / 65536.0f, 256000, "10.0.0.1"},
        {"string", Variant::string("x"), true, -9, -9.5f, -99, "x"},
        {"no value", Variant::unknown(), true, -9, -9.5f, -99, "none"},
    };
    for (const Row& row : rows) {
        // No row converts to the numeric or text defaults, so a fallback cannot be mistaken for a
        // conversion.
        EXPECT_EQ(row.value.boolOr(true), row.boolean) << row.what;
        EXPECT_EQ(row.value.integerOr(-9), row.integer) << row.what;
        EXPECT_FLOAT_EQ(row.value.realOr(-9.5f), row.real) << row.what;
        EXPECT_EQ(row.value.hundredthsOr(-99), row.hundredths) << row.what;
        EXPECT_EQ(row.value.textOr("none"), row.text) << row.what;
    }
    // With the default true, the string row alone cannot tell a fallback from a conversion to
    // true; the opposite default can.
    EXPECT_FALSE(Variant::string("x").boolOr(false));
}

} // namespace script_variant_test
