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
    const char twoTexts[] = "on\0off";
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
    EXPECT_NE(copy.text(), value.text()) << "a copy owns its own text";
    value.setReal(1 << 16);
    EXPECT_EQ(value.range(), Variant::UNBOUND);
    value.setInteger(3, 9);
    value.setAddress(1);
    EXPECT_EQ(value.range(), Variant::UNBOUND);

    Variant moved = std::move(value);
    EXPECT_EQ(moved.kind(), Variant::Ipv4Address);
    EXPECT_EQ(moved.value(), 1);
}

} // namespace script_variant_test
