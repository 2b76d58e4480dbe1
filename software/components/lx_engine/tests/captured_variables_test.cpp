/*
 * Checks how captured values change type and how they are written into text templates and
 * fixed-size fields. A Variant holds an integer with an optional range, a real in 16.16 fixed
 * point, a string or an IPv4 address; each conversion returns whether it succeeded and can name
 * the reason when it did not. fillTextTemplate builds on those conversions to replace placeholder
 * bytes, so the conversion tests come first. The last test covers the copies into byte fields of
 * limited length.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "io/captured_variables.h"

namespace captured_variables_test {

using ScriptApi::Variant;

TEST(CapturedVariableConversions, NumbersAndFailures)
{
    int32_t value = 0;
    const char* error = nullptr;
    // A fraction is value / range in 16.16 fixed point: 300 of 600 is a half, 32768. Without a
    // positive range there is nothing to divide by.
    EXPECT_TRUE(Variant::integer(300, 600).toFraction(value));
    EXPECT_EQ(value, 32768);
    for (int32_t range : {-1, 0}) {
        value = 77;
        EXPECT_FALSE(Variant::integer(300, range).toFraction(value, &error));
        EXPECT_STREQ(error, "Can't convert unbound integer to fraction");
        EXPECT_EQ(value, 77) << "a failed conversion leaves the output alone";
    }
    // -0x28000 is -2.5. The result is cut toward zero; a plain right shift would give -3.
    EXPECT_TRUE(Variant::real(-0x28000).toInteger(value));
    EXPECT_EQ(value, -2);

    const Variant address = Variant::address(0xC0A80001);
    std::string text;
    EXPECT_TRUE(address.toText(text));
    EXPECT_EQ(text, "192.168.0.1");
    EXPECT_TRUE(address.toInteger(value));
    EXPECT_EQ(value, int32_t(0xC0A80001));
    EXPECT_LT(value, 0);
    // An address becomes a real with its bits unchanged, not multiplied by 65536 as an integer
    // would be.
    EXPECT_TRUE(address.toReal(value));
    EXPECT_EQ(uint32_t(value), 0xC0A80001u);
    EXPECT_FALSE(address.toFraction(value, &error));
    EXPECT_STREQ(error, "Can't convert ip address to fraction");

    uint32_t ip = 0;
    EXPECT_FALSE(Variant::real(1).toIpAddress(ip, &error));
    EXPECT_STREQ(error, "Can't convert real to ip address");
    EXPECT_FALSE(Variant::string("x").toReal(value, &error));
    EXPECT_STREQ(error, "Can't convert string to real");
    EXPECT_FALSE(Variant::unknown().toText(text, &error));
    EXPECT_STREQ(error, "Can't convert unknown type to string");
    EXPECT_TRUE(Variant::string("hello").toText(text));
    EXPECT_EQ(text, "hello");
}

// Products beyond +-32767 are taken in 64 bits and held at the limits, never wrapped.
TEST(CapturedVariableConversions, WideIntegersDoNotWrap)
{
    int32_t value = 0;
    EXPECT_TRUE(Variant::integer(32767).toReal(value));
    EXPECT_EQ(value, 32767 * 65536);
    // 40000 * 65536 is 2621440000, above INT32_MAX. 32767 is the largest integer whose product
    // still fits.
    EXPECT_TRUE(Variant::integer(40000).toReal(value));
    EXPECT_EQ(value, INT32_MAX);
    EXPECT_TRUE(Variant::integer(-40000).toReal(value));
    EXPECT_EQ(value, INT32_MIN);
    // 60000 of 99999 is about 0.6: a 32-bit product would have wrapped negative.
    EXPECT_TRUE(Variant::integer(60000, 99999).toFraction(value));
    EXPECT_EQ(value, int32_t(int64_t(60000) * 65536 / 99999));
    EXPECT_TRUE(Variant::integer(-300, 600).toFraction(value));
    EXPECT_EQ(value, -32768);
}

TEST(CapturedVariableConversions, RealTexts)
{
    // Up to three decimals are written and trailing zeros dropped, but one decimal always stays.
    // 0x10CCD is about 1.050003 and needs its inner zero to read 1.05 rather than 1.5. -0x8000 has
    // a whole part of 0, so the minus sign cannot come from that part.
    const struct
    {
        int32_t fixed;
        const char* text;
    } cases[] = {
        {0x18000, "1.5"}, {0x20000, "2.0"}, {0x10CCD, "1.05"}, {-0x14000, "-1.25"},
        {-0x8000, "-0.5"}, {0x1196A, "1.099"}, {0, "0.0"}, {7 << 16, "7.0"},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_TRUE(Variant::real(c.fixed).toText(text));
        EXPECT_EQ(text, c.text) << c.fixed;
    }
}

TEST(CapturedVariableConversions, SetStringWithLength)
{
    Variant v = Variant::integer(3, 42);
    // Setting a string replaces the value but keeps the range given earlier. A length of -1 means
    // up to the first zero byte.
    v.setString("abcdef", 3);
    EXPECT_STREQ(v.text(), "abc");
    EXPECT_EQ(v.range(), 42);
    v.setString("xy\0z", -1);
    EXPECT_STREQ(v.text(), "xy");
    v.setIpAddress(0x01020304);
    EXPECT_EQ(v.kind(), Variant::Ipv4Address);
}

// Builds one insertion: fieldA selects the format, fieldB is the offset of the placeholder in the
// template and fieldC its width. A variable of 0xFFFF stands for "the one after the last used".
TriggerWildcard insertion(uint8_t kind, uint16_t position, uint16_t width, uint16_t variable = 0xFFFF)
{
    TriggerWildcard record;
    record.fieldA = kind;
    record.fieldB = position;
    record.fieldC = width;
    record.fieldE = variable;
    return record;
}

std::string filled(const std::string& bytes, std::vector<TriggerWildcard> insertions, std::vector<Variant> variables)
{
    TextTemplate t;
    t.bytes.assign(bytes.begin(), bytes.end());
    t.wildcards = std::move(insertions);
    // The output starts out filled, so that a result appended to old content instead of replacing
    // it would show.
    std::vector<uint8_t> out{'s', 't', 'a', 'l', 'e'};
    fillTextTemplate(t, variables, out);
    return std::string(out.begin(), out.end());
}

TEST(FillTextTemplate, InsertionKinds)
{
    // Kind 0 writes raw bytes, highest first. Kind 1 is decimal and kinds 2 and 4 are lower and
    // upper case hexadecimal, all padded with zeros to the width; a number that is too long keeps
    // its last digits, so 12345 in three places gives 345.
    EXPECT_EQ(filled("ID:..", {insertion(0, 3, 2)}, {Variant::integer(0x1234)}), std::string("ID:\x12\x34"));
    EXPECT_EQ(filled("n=...", {insertion(1, 2, 3)}, {Variant::integer(7)}), "n=007");
    EXPECT_EQ(filled("n=...", {insertion(1, 2, 3)}, {Variant::integer(12345)}), "n=345");
    EXPECT_EQ(filled("....", {insertion(2, 0, 4)}, {Variant::integer(0xAB)}), "00ab");
    EXPECT_EQ(filled("....", {insertion(4, 0, 4)}, {Variant::integer(0xAB)}), "00AB");
    // Text shorter than its width leaves the remaining placeholders standing. With width 0xFFFF a
    // single placeholder byte gives way to the whole text, however long.
    EXPECT_EQ(filled("[----]", {insertion(3, 1, 4)}, {Variant::string("ab")}), "[ab--]");
    EXPECT_EQ(filled("say *!", {insertion(3, 4, 0xFFFF)}, {Variant::string("hello")}), "say hello!");
    // The running index: the second insertion takes the variable after the first.
    EXPECT_EQ(filled("a=.. b=..", {insertion(1, 2, 2, 1), insertion(1, 7, 2)},
                     {Variant::integer(1), Variant::integer(2), Variant::integer(3)}),
              "a=02 b=03");
    // A real as text.
    EXPECT_EQ(filled("v=*", {insertion(3, 2, 0xFFFF)}, {Variant::real(0x18000)}), "v=1.5");
}

// A skipped insertion and a failed one differ: the first leaves its placeholder bytes in the
// output, the second consumes them and writes nothing.
TEST(FillTextTemplate, InsertionsThatCannotApply)
{
    // Variable beyond the list: the placeholders stay.
    EXPECT_EQ(filled("x=..", {insertion(1, 2, 2, 5)}, {Variant::integer(1)}), "x=..");
    // Failed conversion: its placeholders are dropped.
    EXPECT_EQ(filled("x=..;", {insertion(1, 2, 2)}, {Variant::string("no")}), "x=;");
    // Unknown kind: skipped like a missing variable.
    EXPECT_EQ(filled("x=..", {insertion(9, 2, 2)}, {Variant::integer(1)}), "x=..");
    // A position already behind the consumed count holds back every later insertion.
    EXPECT_EQ(filled("....cd..", {insertion(1, 0, 4), insertion(1, 2, 2), insertion(1, 6, 2)},
                     {Variant::integer(1), Variant::integer(2), Variant::integer(3)}),
              "0001cd..");
}

TEST(FixedFields, CopyAndRead)
{
    // "aé" is 3 bytes; a field of 2 would split the é: it is left out.
    uint8_t field[4];
    std::memset(field, 0x55, sizeof field);
    copyToFixedField(QString::fromUtf8("a\xC3\xA9"), field, 2);
    EXPECT_EQ(field[0], 'a');
    EXPECT_EQ(field[1], 0);
    EXPECT_EQ(field[2], 0x55) << "nothing beyond the field";
    copyToFixedField(QString::fromUtf8("a\xC3\xA9"), field, 4);
    EXPECT_EQ(readFixedField(field, 4), QString::fromUtf8("a\xC3\xA9"));
    // A field filled to its last byte has no terminating zero, so reading must stop at the given
    // size.
    const uint8_t full[3] = {'x', 'y', 'z'};
    EXPECT_EQ(readFixedField(full, 3), "xyz");

    char buffer[8];
    std::memset(buffer, 0x55, sizeof buffer);
    // One of the four bytes is reserved for the terminating zero, so only "hel" fits.
    copyToCString("hello", buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), std::string("hel\0", 4));
    EXPECT_EQ(buffer[4], 0x55);
    // The bytes after the text are cleared as well: positions 5 to 7 still held 0x55 before this
    // call. A size of 0 writes nothing, not even a terminator.
    copyToCString("hello", buffer, 8);
    EXPECT_EQ(std::string(buffer, 8), std::string("hello\0\0\0", 8));
    buffer[0] = 'q';
    copyToCString("hello", buffer, 0);
    EXPECT_EQ(buffer[0], 'q');
}

} // namespace captured_variables_test
