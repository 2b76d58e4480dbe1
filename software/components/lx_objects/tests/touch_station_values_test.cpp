/*
 * Checks small rules about values: which default page choices are accepted, how options and
 * orientations are answered, how welcome pages compare, when a theme may overwrite a property, and
 * how browser keys are ordered. Most tests walk a table of cases and report the failing row by its
 * description. The theme and key rules are tested twice, first as plain functions and then through
 * the objects that use them, a button and the browser state's set.
 */
#include <gtest/gtest.h>

#include "interface/interface_control.h"
#include "interface/interface_theme.h"
#include "lx_objects_test_support.h"
#include "stations/touch_station.h"
#include "view_states/project_view_states.h"

// The small value rules that touch stations, their pages and the saved browser view share.
namespace touch_station_values_test {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

TEST(TouchStationValues, DefaultPageChoice)
{
    const DefaultPageChoice empty;
    EXPECT_EQ(empty.target, (Touch::FixturePageKey{0, 0}));
    EXPECT_FALSE(empty.isSet);
    EXPECT_EQ(empty.templateType, 255);

    struct Row
    {
        const char* what;
        uint8_t templateType;
        Touch::FixturePageKey target;
        bool set;
    };
    // A choice counts only with a fixture template and a real object id. Object id 0 is real; the
    // missing one is INVALID_OBJECT. Anything else collapses to the empty choice, so {2, 9} given
    // with Tags is not remembered but becomes {0, 0}.
    const Row rows[] = {
        {"a fixture template with an object", Touch::ColourOverride, {2, 9}, true},
        {"scene recall with object 0", Touch::SceneRecall, {0, 0}, true},
        {"the end marker 5 is no template", Touch::FixtureTemplatesEnd, {2, 9}, false},
        {"a project template", Touch::Tags, {2, 9}, false},
        {"no object chosen", Touch::SceneRecall, {1, Archive::INVALID_OBJECT}, false},
    };
    for (const Row& row : rows) {
        const DefaultPageChoice choice(row.templateType, row.target);
        // The refused choice must equal a default-constructed one as a whole, so that callers can
        // compare against it.
        if (!row.set) {
            EXPECT_EQ(choice, empty) << row.what;
        }
        EXPECT_EQ(choice.isSet, row.set) << row.what;
        EXPECT_EQ(choice.templateType, row.set ? row.templateType : 255) << row.what;
        EXPECT_EQ(choice.target, (row.set ? row.target : Touch::FixturePageKey{0, 0})) << row.what;
    }
}

TEST(TouchStationValues, TemplateOptionsAndOrientation)
{
    // The cast to int in the message makes a failure print a number; a uint8_t would be streamed
    // as a character.
    for (uint8_t type = Touch::SceneRecall; type < Touch::FixtureTemplatesEnd; ++type)
        EXPECT_EQ(pageTemplateOptions(type), (std::vector<int32_t>{1, 2})) << int(type);
    for (uint8_t type : {uint8_t(Touch::FixtureTemplatesEnd), uint8_t(Touch::Welcome), uint8_t(Touch::Groups),
                         uint8_t(Touch::Invalid)})
        EXPECT_TRUE(pageTemplateOptions(type).empty()) << int(type);

    EXPECT_EQ(toggledOrientation(Touch::Landscape), Touch::Portrait);
    EXPECT_EQ(toggledOrientation(Touch::Portrait), Touch::Landscape);
    EXPECT_EQ(toggledOrientation(toggledOrientation(Touch::Landscape)), Touch::Landscape);
    // Values that are neither landscape nor portrait cannot be toggled and end as Unspecified,
    // also an unknown one such as 77. Toggling twice restores the start value only for the two
    // real orientations.
    EXPECT_EQ(toggledOrientation(Touch::Unspecified), Touch::Unspecified);
    EXPECT_EQ(toggledOrientation(77), Touch::Unspecified);
}

TEST(TouchStationValues, WelcomePageComparisons)
{
    WelcomePageSettings a;
    a.zoneB.mode = Touch::Text;
    a.zoneB.data = QStringLiteral("Hello");
    WelcomePageSettings b = a;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.zoneB != b.zoneB);
    b.zoneB.data = QStringLiteral("Hallo");
    EXPECT_FALSE(a == b) << "only the data of zone B differs";
    EXPECT_TRUE(a.zoneB != b.zoneB);
    // Starting again from a copy of a leaves the mode of zone A as the single difference, so each
    // field is tested by itself.
    b = a;
    b.zoneA.mode = Touch::Image;
    EXPECT_TRUE(a != b);
}

TEST(TouchStationValues, ThemedValueKeepsWhatTheUserChanged)
{
    InterfaceTheme oldTheme;
    // The number 1 is the element type that the properties are stored under. The buttons below
    // pick up values from it, so it has to remain the button's type.
    oldTheme.propertyValues[1][QStringLiteral("fontSize")] = 20;
    InterfaceTheme newTheme;
    newTheme.propertyValues[1][QStringLiteral("fontSize")] = 18;
    newTheme.propertyValues[1][QStringLiteral("wordWrap")] = true;

    struct Row
    {
        const char* what;
        const InterfaceTheme* oldTheme;
        const char* name;
        QVariant current;
        bool takes;
    };
    // A value is replaced if the new theme defines it and the current value is still the old
    // theme's. Current 20 equals the old 20 and becomes 18; current 24 is the user's own and
    // stays. If the old theme lacks the property, nothing shows that the value came from it, so it
    // stays too. Without an old theme the comparison is skipped.
    const Row rows[] = {
        {"still the old theme's value", &oldTheme, "fontSize", 20, true},
        {"changed by the user", &oldTheme, "fontSize", 24, false},
        {"the old theme had no value", &oldTheme, "wordWrap", false, false},
        {"the new theme has no value", &oldTheme, "spacing", 3, false},
        {"no old theme: every defined value", nullptr, "wordWrap", false, true},
        {"no old theme, no new value", nullptr, "spacing", 3, false},
    };
    for (const Row& row : rows) {
        QVariant output;
        EXPECT_EQ(newTheme.themedValue(row.oldTheme, 1, QString::fromLatin1(row.name), row.current, output), row.takes)
            << row.what;
        // The output is checked only after a true result; on false, callers should go on using the
        // current value.
        if (row.takes) {
            EXPECT_EQ(output, newTheme.propertyValue(1, QString::fromLatin1(row.name))) << row.what;
        }
    }

    // A button keeps the size the user gave it and takes the new default otherwise.
    InterfaceButton kept;
    kept.fontSize = 24;
    // The new theme is the first argument and the old one the second. Swapping them compiles but
    // compares against the wrong values.
    kept.applyTheme(&newTheme, &oldTheme);
    EXPECT_EQ(kept.fontSize, 24u);
    InterfaceButton following;
    following.fontSize = 20;
    following.applyTheme(&newTheme, &oldTheme);
    EXPECT_EQ(following.fontSize, 18u);
    // A new theme answers nothing, so applying it changes nothing.
    const InterfaceTheme fresh;
    InterfaceButton untouched;
    untouched.fontSize = 20;
    untouched.applyTheme(&fresh, &oldTheme);
    EXPECT_EQ(untouched.fontSize, 20u);
}

TEST(TouchStationValues, BrowserKeyOrder)
{
    struct Row
    {
        const char* a;
        const char* b;
        bool aLess;
        bool bLess;
    };
    // Keys are compared as 64-bit little-endian words, and bytes beyond the last whole word are
    // ignored. 0100000000000002 is read as 0x0200000000000001 and 0200000000000001 as
    // 0x0100000000000002, so the second is the smaller one.
    const Row rows[] = {
        {"0100000000000002", "0200000000000001", false, true},  // the last byte is the most significant
        {"0100000000000000", "0200000000000000", true, false},
        {"010000000000000000", "01000000000000000011", false, false},  // 9 and 10 bytes: one word each
        {"01000000000000", "", false, false},                          // no whole word: equal to empty
        {"ffffffffffffffff", "00000000000000000000000000000000", false, true},  // fewer words first
        {"0000000000000000", "000000000000000000", false, false},
    };
    for (const Row& row : rows) {
        // Both directions are checked, because two keys are equal for a set when neither is less
        // than the other.
        EXPECT_EQ(BrowserState::keyLess(hex(row.a), hex(row.b)), row.aLess) << row.a << " < " << row.b;
        EXPECT_EQ(BrowserState::keyLess(hex(row.b), hex(row.a)), row.bLess) << row.b << " < " << row.a;
    }

    // The state's set keeps one of two equal keys, and streams the keys in this order.
    BrowserState state;
    state.expandedPaths.insert(BrowserModelPath{{}, hex("0200000000000001")});
    state.expandedPaths.insert(BrowserModelPath{{}, hex("0100000000000002")});
    state.expandedPaths.insert(BrowserModelPath{{}, hex("020000000000000133")});
    // The third key has nine bytes, but its first eight equal the first key, so the set rejects it
    // and keeps the entry inserted earlier.
    ASSERT_EQ(state.expandedPaths.size(), 2u);
    EXPECT_EQ(state.expandedPaths.begin()->path, hex("0200000000000001"));
    // The order of the keys in the stream comes from the set, not from the order of insertion;
    // changing keyLess would change the written bytes.
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { state.write(out); });
    EXPECT_TRUE(bytes.startsWith(hex("0009" "00000002" "010d" "00000008" "0200000000000001"
                                     "010d" "00000008" "0100000000000002")))
        << bytes.toHex().constData();
}

} // namespace touch_station_values_test
