/*
 * Checks conversion between a length in some unit and millimetres, the names and suffixes of the
 * units, and the LengthStrategy that holds a unit for display. The free functions take the unit
 * with each call and answer an unknown one with zero or empty text. The strategy keeps a unit,
 * derives decimals and suffix from it, and signals when it is changed.
 */
#include "core/length_units.h"

#include <gtest/gtest.h>

namespace length_units_test {

using Korvel::LengthUnit;

TEST(LengthUnits, ConversionsToAndFromMillimetres)
{
    // None has the factor one, so a length without a unit counts as millimetres. Each row is
    // checked in both directions: 1.25 m gives 1250, and 1250 gives 1.25.
    struct Case
    {
        LengthUnit unit;
        double length;
        double millimetres;
    } cases[] = {
        {LengthUnit::None, 12.5, 12.5},
        {LengthUnit::Millimeters, 12.5, 12.5},
        {LengthUnit::Centimeters, 2.5, 25},
        {LengthUnit::Meters, 1.25, 1250},
        {LengthUnit::Feet, 1, 304.8},
        {LengthUnit::Inches, 1, 25.4},
        {LengthUnit::Feet, 10, 3048},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Korvel::toMillimetres(c.length, c.unit), c.millimetres) << int(c.unit);
        EXPECT_DOUBLE_EQ(Korvel::fromMillimetres(c.millimetres, c.unit), c.length) << int(c.unit);
    }
    // Feet go through inches and centimetres, in that order of operations.
    EXPECT_EQ(Korvel::toMillimetres(3, LengthUnit::Feet), 3.0 * 12 * 2.54 * 10);
    // Compared exactly, where the table allows a few units in the last place: products of doubles
    // depend on the order of the factors, so another order could differ in the last bits.
    EXPECT_EQ(Korvel::toMillimetres(3, LengthUnit::Inches), 3.0 * 2.54 * 10);
}

TEST(LengthUnits, NamesAndShortTexts)
{
    struct Case
    {
        LengthUnit unit;
        const char* name;
        QString suffix;
    } cases[] = {
        {LengthUnit::None, "None", QString()},
        {LengthUnit::Millimeters, "Millimeters", QStringLiteral("mm")},
        {LengthUnit::Centimeters, "Centimeters", QStringLiteral("cm")},
        {LengthUnit::Meters, "Meters", QStringLiteral("m")},
        {LengthUnit::Feet, "Feet", QStringLiteral("ft")},
        {LengthUnit::Inches, "Inches", QString(QChar(0x2033))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Korvel::lengthUnitName(c.unit), QString::fromLatin1(c.name)) << int(c.unit);
        EXPECT_EQ(Korvel::lengthUnitSuffix(c.unit), c.suffix) << int(c.unit);
    }
}

TEST(LengthUnits, UnknownUnitConvertsToNothing)
{
    for (const auto unit : {LengthUnit(6), LengthUnit(0xFFFF)}) {
        // Zero sets an unknown unit apart from None, which would hand back the 100.
        EXPECT_EQ(Korvel::toMillimetres(100, unit), 0.0);
        EXPECT_EQ(Korvel::fromMillimetres(100, unit), 0.0);
        EXPECT_TRUE(Korvel::lengthUnitName(unit).isEmpty());
        EXPECT_TRUE(Korvel::lengthUnitSuffix(unit).isEmpty());
    }
}

TEST(LengthUnits, StrategyHoldingNoneShowsCentimetresWithoutSuffix)
{
    Korvel::LengthStrategy strategy;
    // A new strategy holds None but answers centimetres. Had it really held centimetres, it would
    // give one decimal and the suffix cm.
    EXPECT_EQ(strategy.unit(), LengthUnit::Centimeters);
    EXPECT_EQ(strategy.decimals(), 0) << "decimals follow the held unit, not the one shown";
    EXPECT_TRUE(strategy.unitSuffix().isEmpty());
}

TEST(LengthUnits, StrategyAnnouncesOnlyRealChanges)
{
    Korvel::LengthStrategy strategy;
    int announcements = 0;
    QObject::connect(&strategy, &Korvel::LengthStrategy::unitChanged, [&announcements] { ++announcements; });

    // The return value tells whether the unit changed, and the signal follows it.
    EXPECT_TRUE(strategy.setUnit(LengthUnit::Feet));
    EXPECT_FALSE(strategy.setUnit(LengthUnit::Feet));
    EXPECT_EQ(announcements, 1);
    EXPECT_FALSE(strategy.setUnit(LengthUnit::Feet));
    EXPECT_EQ(announcements, 1);

    struct Case
    {
        LengthUnit unit;
        int decimals;
        const char* suffix;
    } cases[] = {
        {LengthUnit::Millimeters, 0, "mm"},
        {LengthUnit::Centimeters, 1, "cm"},
        {LengthUnit::Meters, 3, "m"},
        {LengthUnit::Feet, 2, "ft"},
        {LengthUnit::Inches, 0, "\u2033"},
    };
    for (const Case& c : cases) {
        strategy.setUnit(c.unit);
        EXPECT_EQ(strategy.unit(), c.unit);
        EXPECT_EQ(strategy.decimals(), c.decimals) << int(c.unit);
        EXPECT_EQ(strategy.unitSuffix(), QString::fromUtf8(c.suffix)) << int(c.unit);
    }
    // One announcement for feet at the start and five from the loop, where each unit differs from
    // the one before it, beginning with feet to millimetres.
    EXPECT_EQ(announcements, 6);
}

} // namespace length_units_test
