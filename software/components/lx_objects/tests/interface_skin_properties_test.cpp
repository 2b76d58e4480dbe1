/*
 * Pins the built-in tables of skin properties that SkinPropertySet::forThemeKind hands out, and
 * the rules for filling and registering such sets. The expected counts, defaults, texts and ranges
 * are repeated here by hand, so a change to a table needs a matching change in these rows. The
 * last two tests use sets and a registry of their own and show that a repeated key is ignored,
 * whereas a repeated kind ends the program.
 */
#include <gtest/gtest.h>

#include "interface/interface_object.h"
#include "interface/interface_skin_properties.h"
#include "os/failed_check.h"

namespace interface_skin_properties_test {

TEST(SkinPropertySet, OneSetPerThemeKindExceptThePageSwitcher)
{
    struct Row
    {
        uint32_t kind;
        std::size_t count; // 0: no set
    };
    // Kind 5, the page switcher, lies between kinds that have sets, and 0 and 8 lie on either side
    // of them. All three must give a null pointer rather than an empty set.
    const Row rows[] = {{0, 0}, {1, 22}, {2, 30}, {3, 6}, {4, 31}, {5, 0}, {6, 14}, {7, 15}, {8, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const SkinPropertySet* set = SkinPropertySet::forThemeKind(row.kind);
        if (row.count == 0) {
            EXPECT_EQ(set, nullptr);
            continue;
        }
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->themeKind(), row.kind);
        EXPECT_EQ(set->properties().size(), row.count);
    }
}

TEST(SkinPropertySet, EntriesCarryClassDefaultRangeAndFlag)
{
    struct Row
    {
        ThemeKind kind;
        const char* key;
        int32_t valueKind;
        QVariant value;
        const char* displayName;
        int32_t flag;
    };
    const Row rows[] = {
        {ThemeKind::Button, "gradientTopColour", SkinProperty::ColourKind, QStringLiteral("lightsteelblue"),
         "Gradient top colour", 1},
        {ThemeKind::Button, "backgroundImage", SkinProperty::ImageKind, QVariant(), "Background image", 1},
        {ThemeKind::Button, "fontFamily", SkinProperty::StringKind, QStringLiteral("DejaVu Sans"), "Font family", 0},
        {ThemeKind::Button, "fontBold", SkinProperty::BoolKind, false, "Bold text", 1},
        {ThemeKind::Slider, "handleOpacity", SkinProperty::DoubleKind, 0.75, "Handle opacity", 1},
        {ThemeKind::Keypad, "displayGradientBottomColour", SkinProperty::ColourKind, QStringLiteral("#FFFFFF"),
         "Display gradient bottom colour", 1},
        {ThemeKind::Label, "backgroundOpacity", SkinProperty::DoubleKind, 0.0, "Background Opacity", 1},
        {ThemeKind::Clock, "faceImage", SkinProperty::ImageKind, QStringLiteral("qrc:/default_clock_face.svg"),
         "Face image", 1},
        {ThemeKind::Clock, "borderWidth", SkinProperty::IntKind, 1, "Border width", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const SkinProperty* property =
            SkinPropertySet::forThemeKind(uint32_t(row.kind))->property(QString::fromLatin1(row.key));
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->key, QString::fromLatin1(row.key));
        EXPECT_EQ(property->valueKind(), row.valueKind);
        EXPECT_EQ(property->value, row.value);
        // Validity is compared on its own, so that the missing default of backgroundImage has to
        // be an invalid variant and not merely one that compares equal.
        EXPECT_EQ(property->value.isValid(), row.value.isValid());
        EXPECT_EQ(property->displayName, QString::fromLatin1(row.displayName));
        EXPECT_EQ(property->flag, row.flag);
    }

    // The cast gives null both for a missing key and for a property of another class, so the
    // assertion below covers the two cases.
    const auto* period = dynamic_cast<const IntSkinProperty*>(
        SkinPropertySet::forThemeKind(1)->property(QStringLiteral("opacityAnimationPeriod")));
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->value, QVariant(1000));
    // The largest 32-bit signed value, so the period has no tighter upper limit of its own.
    EXPECT_EQ(period->maximum, 2147483647);
    EXPECT_EQ(period->unit, QStringLiteral("msecs"));
    const auto* radius = dynamic_cast<const IntSkinProperty*>(SkinPropertySet::forThemeKind(2)->property(QStringLiteral("radius")));
    ASSERT_NE(radius, nullptr);
    EXPECT_EQ(radius->displayName, QStringLiteral("Track radius"));
    EXPECT_EQ(radius->minimum, 0);
    EXPECT_EQ(radius->maximum, 99);
    EXPECT_EQ(radius->unit, QStringLiteral("px"));
    const auto* position = dynamic_cast<const DoubleSkinProperty*>(
        SkinPropertySet::forThemeKind(4)->property(QStringLiteral("buttonGradientTopPosition")));
    ASSERT_NE(position, nullptr);
    // Positions run up to 1.0 in steps of 0.1, unlike the 99 and 1 that a newly created double
    // property starts with.
    EXPECT_EQ(position->maximum, 1.0);
    EXPECT_EQ(position->step, 0.1);
    EXPECT_TRUE(position->unit.isEmpty());
}

// The two properties differ in class, text and value, and the later one must neither replace nor
// alter the first. Reading a skin from a stream goes the other way and keeps the later one.
TEST(SkinPropertySet, FirstPropertyOfAKeyStays)
{
    SkinPropertySet set(9);
    set.insert(std::make_unique<BoolSkinProperty>(QStringLiteral("k"), QStringLiteral("first"), true));
    set.insert(std::make_unique<ColourSkinProperty>(QStringLiteral("k"), QStringLiteral("second"), QStringLiteral("red")));
    ASSERT_EQ(set.properties().size(), 1u);
    EXPECT_EQ(set.property(QStringLiteral("k"))->displayName, QStringLiteral("first"));
}

TEST(SkinPropertySetRegistryDeathTest, SecondSetOfAKindStopsTheProgram)
{
    // The statement runs in a child process, so the stop does not end the test run. The text is a
    // regular expression matched against the error output: the brackets of end() are escaped, and
    // the line number is left open so that edits to the source do not break the test.
    EXPECT_DEATH(
        {
            SkinPropertySetRegistry registry;
            registry.registerSet(std::make_unique<SkinPropertySet>(3));
            registry.registerSet(std::make_unique<SkinPropertySet>(3));
        },
        "Error Assert: 'iElements == lookup.end\\(\\)' is FALSE at line [0-9]+ in file "
        ".*interface_skin_properties\\.cpp");
}

} // namespace interface_skin_properties_test
