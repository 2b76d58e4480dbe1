/*
 * Checks how the v1 enumerations appear to Qt and how raw engine numbers are turned into them. The
 * first test goes through the meta-object system: it prints one value of each type, counts keys
 * and looks types up by their text name, so a lost registration or a renamed key shows up as a
 * failed comparison. The second test feeds tables of engine values to the converters, including
 * numbers just outside the accepted ranges, to fix the fallback as firmly as the ordinary mapping.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <QtCore/QDebug>
#include <QtCore/QMetaEnum>
#include <QtCore/QMetaType>

#include "v1/touch_v1_types.h"

namespace touch_engine_test {

namespace {

// QDebug prints a registered enumeration with its scope and key. nospace() stops it from adding a
// blank after the value, so the result can be compared exactly.
template <class T>
QString printed(T value)
{
    QString text;
    QDebug(&text).nospace() << value;
    return text;
}

} // namespace

TEST(TouchV1Types, EveryEnumerationPrintsByNameAndIsKnownByName)
{
    EXPECT_EQ(printed(Touch::V1::Orientation::Portrait), QStringLiteral("Touch::V1::Orientation::Portrait"));
    EXPECT_EQ(printed(Touch::V1::GraphicsQuality::High), QStringLiteral("Touch::V1::GraphicsQuality::High"));
    EXPECT_EQ(printed(Touch::V1::PageTemplateType::Groups), QStringLiteral("Touch::V1::PageTemplateType::Groups"));
    EXPECT_EQ(printed(Touch::V1::SceneState::Disabled), QStringLiteral("Touch::V1::SceneState::Disabled"));
    EXPECT_EQ(printed(Touch::V1::TimeType::Astronomical), QStringLiteral("Touch::V1::TimeType::Astronomical"));
    EXPECT_EQ(printed(Touch::V1::AstroType::NauticalDusk), QStringLiteral("Touch::V1::AstroType::NauticalDusk"));
    EXPECT_EQ(printed(Touch::V1::EventEndType::DateTime), QStringLiteral("Touch::V1::EventEndType::DateTime"));
    EXPECT_EQ(printed(Touch::V1::RecurrenceType::YearlyOnWeekDaysOfMonths),
              QStringLiteral("Touch::V1::RecurrenceType::YearlyOnWeekDaysOfMonths"));
    EXPECT_EQ(printed(Touch::V1::DayFlag::Sun), QStringLiteral("Touch::V1::DayFlag::Sun"));
    EXPECT_EQ(printed(Touch::V1::WeekFlag::Last), QStringLiteral("Touch::V1::WeekFlag::Last"));
    EXPECT_EQ(printed(Touch::V1::RecurrenceEndType::Forever), QStringLiteral("Touch::V1::RecurrenceEndType::Forever"));
    EXPECT_EQ(printed(Touch::V1::WelcomePageZoneMode::TagsPanel),
              QStringLiteral("Touch::V1::WelcomePageZoneMode::TagsPanel"));
    // Flags print inside a QFlags<...>(...) wrapper. Just the start of the text is compared, then
    // the other option's name is ruled out, which shows that the second option does not carry the
    // first one's bit.
    const QString option = printed(Touch::V1::PageTemplateOptionFlags(Touch::V1::SecondOption));
    EXPECT_TRUE(option.startsWith(QStringLiteral("QFlags<Touch::V1::PageTemplateOption>(SecondOption")))
        << option.toStdString();
    EXPECT_FALSE(option.contains(QStringLiteral("FirstOption"))) << option.toStdString();

    // The values a theme sees, in declaration order.
    const QMetaEnum pages = QMetaEnum::fromType<Touch::V1::PageTemplateType>();
    // With eleven keys and value(i) equal to i, the numbers run from 0 to 10 without a gap.
    // Inserting or moving an enumerator shifts the ones after it and fails here.
    ASSERT_EQ(pages.keyCount(), 11);
    for (int i = 0; i < pages.keyCount(); ++i)
        EXPECT_EQ(pages.value(i), i) << pages.key(i);
    EXPECT_EQ(QMetaEnum::fromType<Touch::V1::DayFlag>().keyCount(), 8);
    // Lookup by text succeeds only for a type registered under exactly this spelling, namespace
    // included. The flags type has to be found under its alias.
    for (const char* name : {"Touch::V1::Orientation", "Touch::V1::SceneState", "Touch::V1::WelcomePageZoneMode",
                             "Touch::V1::PageTemplateOptionFlags", "Touch::V1::RecurrenceType"})
        EXPECT_TRUE(QMetaType::fromName(name).isValid()) << name;
}

TEST(TouchV1Types, ConvertersFromTheEngineValues)
{
    using V1Page = Touch::V1::PageTemplateType;
    // Engine pages lie in two blocks, 0 to 4 and 200 to 204, while the v1 values are contiguous,
    // so a plain cast would not do. The neighbours 5, 199 and 205 must give Invalid.
    const std::pair<int, V1Page> pages[] = {
        {0, V1Page::SceneRecall}, {1, V1Page::IntensityMaster}, {2, V1Page::IntensityOverride},
        {3, V1Page::ColourTemperatureOverride}, {4, V1Page::ColourOverride}, {5, V1Page::Invalid},
        {199, V1Page::Invalid}, {200, V1Page::Tags}, {201, V1Page::Schedule}, {202, V1Page::Spaces},
        {203, V1Page::Welcome}, {204, V1Page::Groups}, {205, V1Page::Invalid}, {255, V1Page::Invalid},
    };
    for (const auto& [engine, qml] : pages)
        EXPECT_EQ(Touch::V1::toV1PageTemplateType(engine), qml) << engine;

    using V1State = Touch::V1::SceneState;
    const std::pair<int, V1State> states[] = {
        {Touch::Inactive, V1State::Inactive}, {Touch::Active, V1State::Active}, {Touch::Modified, V1State::Modified},
        {Touch::Overridden, V1State::Overridden}, {Touch::Disabled, V1State::Disabled}, {5, V1State::Invalid},
        {-1, V1State::Invalid},
    };
    for (const auto& [engine, qml] : states)
        EXPECT_EQ(Touch::V1::toV1SceneState(engine), qml) << engine;

    // Modes 1 to 5 keep their number, and both ends outside that range, 0 and 6, give 0.
    for (int mode = 0; mode <= 6; ++mode)
        EXPECT_EQ(int(Touch::V1::toV1WelcomePageZoneMode(mode)), mode >= 1 && mode <= 5 ? mode : 0) << mode;

    // Only the two lowest bits get through: 4 becomes 0, and 7 (binary 111) becomes 3. An unknown
    // bit is dropped without spoiling the known ones.
    const std::pair<uint32_t, int> flags[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {7, 3}};
    for (const auto& [engine, qml] : flags)
        EXPECT_EQ(int(Touch::V1::toV1PageTemplateOptionFlags(Touch::PageTemplateOptionFlags(engine))), qml) << engine;

    EXPECT_EQ(Touch::V1::toV1Orientation(Touch::Landscape), Touch::V1::Orientation::Landscape);
    EXPECT_EQ(Touch::V1::toV1Orientation(Touch::Portrait), Touch::V1::Orientation::Portrait);
    EXPECT_EQ(Touch::V1::toV1Orientation(Touch::Unspecified), Touch::V1::Orientation::Unspecified);
    EXPECT_EQ(Touch::V1::toV1GraphicsQuality(Touch::Low), Touch::V1::GraphicsQuality::Low);
    EXPECT_EQ(Touch::V1::toV1GraphicsQuality(Touch::High), Touch::V1::GraphicsQuality::High);
    // A number that is neither quality falls back to Unspecified rather than to one of the real
    // settings.
    EXPECT_EQ(Touch::V1::toV1GraphicsQuality(2), Touch::V1::GraphicsQuality::Unspecified);
}

} // namespace touch_engine_test
