/*
 * Checks how a range turns values into fractions of 65536 and back, and how a parameter chooses
 * among its ranges, validates itself, resets and streams. Most tests run a table of rows and print
 * the row's inputs on failure. One helper builds parameters with nothing but ranges set, for the
 * lookup tests; another fills in the fields for the stream tests. Of those, one pins the exact
 * bytes and an older layout, and the other compares what both stream forms read back with what was
 * written.
 */
#include <gtest/gtest.h>

#include "lx_objects_test_support.h"
#include "output/parameter.h"

namespace parameter_test {

ParamRange inverted(uint16_t low, uint16_t high)
{
    return ParamRange(low, high, QString(), ParamRange::Inverted);
}

TEST(ParamRange, ValueAtFraction)
{
    struct Row
    {
        ParamRange range;
        // Runs from 0 to 65536 inclusive, so the full fraction would not fit in 16 bits.
        uint32_t fraction;
        uint16_t value;
    };
    // Half of 0..255 is 127.5, and both directions expect 128; subtracting an already rounded 128
    // from 255 would give 127 for the inverted range. The widest range at full fraction forms the
    // largest product, 65535 * 65536, which fits in 32 unsigned bits but not in signed ones. A
    // range of one value gives that value at any fraction.
    const Row rows[] = {
        {ParamRange(0, 255), 0, 0},
        {ParamRange(0, 255), 32768, 128},
        {ParamRange(0, 255), 65536, 255},
        {inverted(0, 255), 0, 255},
        {inverted(0, 255), 32768, 128},
        {inverted(0, 255), 65536, 0},
        {ParamRange(0, 65535), 65536, 65535},
        {ParamRange(0, 65535), 0, 0},
        {ParamRange(10, 20), 16384, 13}, // 10 + (2.5 rounded up)
        {ParamRange(40, 40), 50000, 40},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.range.valueAt(row.fraction), row.value)
            << row.range.low << ".." << row.range.high << " flags " << row.range.flags << " at " << row.fraction;

    // The static form takes the fraction first, then the two ends and the direction: 100 + 50 =
    // 150, and inverted at a quarter 200 - 25 = 175.
    EXPECT_EQ(ParamRange::valueIn(32768, 100, 200, false), 150);
    EXPECT_EQ(ParamRange::valueIn(16384, 100, 200, true), 175);
}

TEST(ParamRange, FractionOfValue)
{
    struct Row
    {
        ParamRange range;
        uint16_t value;
        uint32_t fraction;
    };
    // Values outside the range clamp to the nearer end, and inversion swaps which end is 0. For 12
    // in the inverted 10..20, the mirrored x gives (18 - 10) * 65536 / 10 = 52428.8, floored. A
    // range of one value has no width to divide by and gives 0 in both directions.
    const Row rows[] = {
        {ParamRange(10, 20), 5, 0},
        {ParamRange(10, 20), 25, 65536},
        {ParamRange(10, 20), 15, 32768},
        {ParamRange(10, 20), 10, 0},
        {ParamRange(10, 20), 20, 65536},
        {inverted(10, 20), 5, 65536},
        {inverted(10, 20), 25, 0},
        {inverted(10, 20), 12, 52428}, // x = 18
        {ParamRange(7, 7), 7, 0},
        {inverted(7, 7), 7, 0},
        {ParamRange(0, 65535), 65535, 65536},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.range.fractionOf(row.value), row.fraction)
            << row.range.low << ".." << row.range.high << " flags " << row.range.flags << " value " << row.value;
}

// The floor in fractionOf loses less than one step of an 8-bit range, which the rounding
// in valueAt restores.
TEST(ParamRange, Every8BitValueSurvivesFractionAndBack)
{
    // For example, 1 in 0..255 becomes 257, and 257 * 255 / 65536 is just under 1, which rounds
    // back to 1.
    for (const ParamRange& range : {ParamRange(0, 255), inverted(0, 255), ParamRange(17, 230), inverted(3, 9)}) {
        for (uint32_t value = range.low; value <= range.high; ++value)
            ASSERT_EQ(range.valueAt(range.fractionOf(uint16_t(value))), value)
                << range.low << ".." << range.high << " flags " << range.flags;
    }
}

TEST(ParamRange, LabelDropsItsMarker)
{
    // The "+" goes only when HiddenMarker is set. An empty label with the flag must stay empty,
    // with nothing to cut.
    EXPECT_EQ(ParamRange(0, 9, QStringLiteral("Red+"), ParamRange::HiddenMarker).label(), QStringLiteral("Red"));
    EXPECT_EQ(ParamRange(0, 9, QStringLiteral("Red+")).label(), QStringLiteral("Red+"));
    EXPECT_EQ(ParamRange(0, 9, QString(), ParamRange::HiddenMarker).label(), QString());
}

Parameter withRanges(std::vector<ParamRange> ranges)
{
    // The other fields keep their defaults, so the type is still -1. That is enough for range
    // lookups, but validate() needs a type and a patch offset as well.
    Parameter parameter;
    parameter.ranges = std::move(ranges);
    return parameter;
}

TEST(Parameter, ProportionalRange)
{
    const ParamRange single1(0, 9, QStringLiteral("Open"), ParamRange::SingleValue);
    const ParamRange middle(10, 127);
    const ParamRange single2(128, 255, QStringLiteral("Closed"), ParamRange::SingleValue);
    const ParamRange percent(200, 210, QString(), ParamRange::Proportional | ParamRange::SingleValue);

    // A range flagged Proportional wins wherever it stands, even if it is also a single value.
    // Otherwise the later of two plain ranges wins, although 128..200 is narrower than 10..127.
    // With single values alone the first is taken, and with no ranges the result is null. Each
    // temporary parameter lives until its comparison ends, so the pointer into its ranges is still
    // valid there.
    EXPECT_EQ(*withRanges({single1, middle, single2}).proportionalRange(), middle);
    EXPECT_EQ(*withRanges({single1, middle, single2, percent}).proportionalRange(), percent);
    EXPECT_EQ(*withRanges({percent, middle}).proportionalRange(), percent);
    EXPECT_EQ(*withRanges({middle, ParamRange(128, 200)}).proportionalRange(), ParamRange(128, 200));
    EXPECT_EQ(*withRanges({single1, single2}).proportionalRange(), single1);
    EXPECT_EQ(withRanges({}).proportionalRange(), nullptr);
    // Kept in a variable so that the returned pointer can be compared with the address of the
    // element itself.
    const Parameter parameter = withRanges({single1, middle});
    EXPECT_EQ(parameter.defaultRange(), &parameter.ranges[1]);
}

TEST(Parameter, RangeLookupByValue)
{
    // The ranges leave a gap from 100 to 199 and overlap from 250 to 255, so both misses and
    // double matches occur.
    const Parameter parameter = withRanges({ParamRange(0, 99), ParamRange(200, 255), ParamRange(250, 255)});
    struct Row
    {
        uint16_t value;
        bool nearest;
        int index;
    };
    // 180 is 81 away from the first range and 20 from the second. 0xFFFF is equally far from the
    // two ranges ending at 255, and the lower index wins.
    const Row rows[] = {
        {130, true, 0}, // distance 31 against 70
        {130, false, -1},
        {180, true, 1},
        {99, false, 0},
        {252, false, 1}, // the first range holding it
        {0xFFFF, true, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(parameter.rangeIndexOf(row.value, row.nearest), row.index) << row.value << " " << row.nearest;

    EXPECT_EQ(withRanges({ParamRange(0, 99), ParamRange(201, 255)}).rangeIndexOf(150, true), 0); // equal distances
    EXPECT_EQ(withRanges({}).rangeIndexOf(5, true), -1);

    // rangeAt() finds exact matches only: 150 lies in the gap and gives null instead of the
    // nearest range.
    EXPECT_EQ(parameter.rangeAt(252), &parameter.ranges[1]);
    EXPECT_EQ(parameter.rangeAt(150), nullptr);
}

TEST(Parameter, ValidationReportsTheFirstFailingCheck)
{
    Parameter good = withRanges({ParamRange(0, 255)});
    good.type = Htp8Bit;
    good.patchOffset = 0;

    struct Row
    {
        const char* what;
        Parameter parameter;
        uint32_t functionId;
        const char* message;
    };
    // Wrong in two ways, type and ranges, so the expected message shows which check runs first.
    Parameter badType = good;
    badType.type = 4;
    badType.ranges.clear();
    Parameter unpatched = good;
    unpatched.patchOffset = Parameter::NO_PATCH_OFFSET;
    // A virtual parameter may lack a patch offset; the same parameter without the flag is refused.
    Parameter virtualUnpatched = unpatched;
    virtualUnpatched.isVirtual = true;
    Parameter noRanges = good;
    noRanges.ranges.clear();
    const Row rows[] = {
        {"good", good, 0xFFFE, nullptr},
        {"type 4, checked before ranges", badType, 0, "Invalid parameter type"},
        {"unknown function", good, 0xFFFF, "Invalid parameter function"},
        {"unpatched", unpatched, 3, "Invalid patch offset"},
        {"virtual and unpatched", virtualUnpatched, 3, nullptr},
        {"no ranges", noRanges, 3, "No paramranges specified"},
    };
    for (const Row& row : rows) {
        QString message;
        EXPECT_EQ(row.parameter.validate(row.functionId, message), row.message == nullptr) << row.what;
        // A parameter that passes must leave the message empty.
        EXPECT_EQ(message, row.message ? QString::fromLatin1(row.message) : QString()) << row.what;
    }
}

TEST(Parameter, ResetGivesTheDefaults)
{
    // Type, crossfade and ranges are moved off their defaults first, so the checks below show
    // reset() putting them back.
    Parameter parameter = withRanges({ParamRange(0, 1)});
    parameter.type = Ltp16Bit;
    parameter.crossfade = CrossfadeSnap;
    parameter.reset();
    EXPECT_EQ(parameter.type, -1);
    EXPECT_EQ(parameter.patchOffset, 0xFFFF);
    EXPECT_EQ(parameter.crossfade, 1);
    EXPECT_TRUE(parameter.ranges.empty());
    EXPECT_EQ(parameter, Parameter());

    parameter.type = Htp16Bit;
    EXPECT_EQ(parameter.fullValue(), 0xFFFF);
    parameter.type = Ltp8Bit;
    EXPECT_EQ(parameter.fullValue(), 0xFF);
}

Parameter sampleParameter()
{
    Parameter parameter;
    parameter.type = Ltp16Bit;
    parameter.patchOffset = 2;
    // The two bytes differ, so a swapped byte order would show in the stream test.
    parameter.defaultValue = 0x1234;
    parameter.highlightValue = 0xFFFF;
    parameter.crossfade = CrossfadeSnap;
    parameter.isVirtual = false;
    parameter.scaledByIntensity = true;
    parameter.dimmerCurve = 7;
    parameter.ranges = {ParamRange(0, 0x7FFF, QStringLiteral("A"), ParamRange::Proportional, RangeMode::Snap),
                        ParamRange(0x8000, 0xFFFF, QStringLiteral("Spin+"),
                                   ParamRange::Inverted | ParamRange::HiddenMarker,
                                   RangeMode::SpinForward | RangeMode::Scan)};
    return parameter;
}

TEST(Parameter, StreamForm)
{
    Parameter parameter = sampleParameter();
    parameter.ranges.resize(1);
    // Each object starts with a 16-bit tag, and numbers are big-endian. The range's label "A" is
    // stored as a byte count of 2 followed by one UTF-16 unit, 0041.
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, parameter); });
    EXPECT_EQ(bytes.toHex(), QByteArray("0072"              // Parameter
                                        "02"                // type
                                        "0002" "1234" "ffff" // offset, default, highlight
                                        "02"                // crossfade
                                        "00" "01"           // virtual, scaled by intensity
                                        "0007"              // dimmer curve
                                        "0006" "00000001"   // vector of one range
                                        "0071" "0000" "7fff" "00000002" "0041" "0002" // range
                                        "0070" "0002"));    // its modes

    // Before version 62 a further bool follows the two flags.
    QByteArray old = bytes;
    // Tag 2, type 1, three 16-bit numbers 6, crossfade 1 and two flags 2 make 12 bytes, so the
    // extra bool lands right before the dimmer curve.
    old.insert(12, '\x01');
    // Starts with three ranges to show that reading replaces the list instead of adding to it.
    Parameter read = withRanges({ParamRange(1, 2), ParamRange(3, 4), ParamRange(5, 6)});
    EXPECT_TRUE(lx_objects_test::readBinary(old, 61, [&](InStream& in) { Archive::readFramed(in, read); }));
    EXPECT_EQ(read, parameter);
}

TEST(Parameter, RoundTripsInBothForms)
{
    const Parameter parameter = sampleParameter();
    Parameter binary;
    lx_objects_test::readBinary(
        lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, parameter); }),
        currentStreamVersion, [&](InStream& in) { Archive::readFramed(in, binary); });
    EXPECT_EQ(binary, parameter);

    Parameter text;
    const QString file = lx_objects_test::textRoundTrip([&](OutStream& out) { Archive::writeFramed(out, parameter); },
                                                        [&](InStream& in) { Archive::readFramed(in, text); });
    EXPECT_EQ(text, parameter);
    // Nested objects must appear in the text under their own element names.
    for (const char* element : {"<Parameter>", "<ParamRange>", "<RangeMode>"})
        EXPECT_TRUE(file.contains(QLatin1String(element))) << element;
}

} // namespace parameter_test
