/*
 * Compares the interface constants with values written out here, so that a changed identity,
 * settings key, palette role or timescale step fails a test. Most tests walk a table of rows and
 * print the row's text or number on failure. They stand alone, except that the plan highlight's
 * colour is shared by the process and has to be put back after use.
 */
#include <gtest/gtest.h>

#include "interface/interface_constants.h"

namespace interface_constants_test {

using namespace InterfaceConstants;

TEST(InterfaceConstants, StoredIdentities)
{
    struct Row
    {
        const QUuid& id;
        const char* text;
    };
    const Row rows[] = {
        {releaseMessageAnnouncementId, "{1199AB43-5503-4E4F-8198-CB0CF1878D21}"},
        {releaseNotesAnnouncementId, "{9A4C5DDA-FF1C-4047-9522-BB5874A085C3}"},
        {softwareReleaseAnnouncementId, "{B0DF43F3-197B-4879-BC64-8EB365D535D0}"},
        {addFixtureSuggestionId, "{6E33E16A-FBC7-4FA9-B50F-514FACD9C4F0}"},
        {addFixtureWalkthroughId, "{77AA0E0D-5E1F-4DE5-89FA-1EE2DB263B10}"},
        {addSceneSuggestionId, "{43A1B26C-A128-483B-A7ED-911B59E360EB}"},
        {addSceneWalkthroughId, "{DB6B7A89-1D48-4533-82EA-E20586F520DC}"},
        {addSpaceSuggestionId, "{9B40399F-475F-4274-A120-0D1C12F40739}"},
        {addSpaceWalkthroughId, "{146F029F-8EB6-4B64-8EA4-B993CE54C1AB}"},
        {addTagSuggestionId, "{5473CBA8-0AE5-49A2-A84C-251BCD5476C9}"},
        {addTagWalkthroughId, "{BF616192-1D3C-48DF-A9AB-65EC83DE732B}"},
        {patchFixtureSuggestionId, "{D6975A1A-ED8A-4599-B481-4B1C555DAD7F}"},
        {patchFixtureWalkthroughId, "{6BB33B3E-13DC-4AB2-BE8A-475D75E75BC0}"},
        {scheduleEventSuggestionId, "{3239410E-9DA5-4FA2-8C60-70C1C3264F5B}"},
        {scheduleEventWalkthroughId, "{6C036C85-071A-4B45-83F0-E13DB1FF9B9A}"},
        {tagSceneSuggestionId, "{F6B89C0E-5AE8-4C70-91BB-C2CE67FAFA2A}"},
        {tagSceneWalkthroughId, "{E35361A4-ECD3-41C7-911F-3EC449BA4193}"},
        {guiTourWalkthroughId, "{9D1F2A2D-F578-429B-8C94-90E72396DBF6}"},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(row.id.isNull()) << row.text;
        // QUuid writes its digits in lower case and the table holds upper case, hence toUpper().
        EXPECT_EQ(row.id.toString(QUuid::WithBraces).toUpper(), QString::fromLatin1(row.text));
    }
}

TEST(InterfaceConstants, SettingsKeys)
{
    // Folding the case here hides the spelling of the fixed parts, so the next two checks pin
    // "Suggestion" and "Ignored" as written.
    EXPECT_EQ(suggestionIgnoredKey(addFixtureSuggestionId).toUpper(),
              QStringLiteral("SUGGESTION/{6E33E16A-FBC7-4FA9-B50F-514FACD9C4F0}/IGNORED"));
    EXPECT_TRUE(suggestionIgnoredKey(addFixtureSuggestionId).startsWith(QStringLiteral("Suggestion/{")));
    EXPECT_TRUE(suggestionIgnoredKey(addFixtureSuggestionId).endsWith(QStringLiteral("}/Ignored")));
    EXPECT_EQ(walkthroughSeenKey(guiTourWalkthroughId),
              QStringLiteral("Walkthrough/") + guiTourWalkthroughId.toString() + QStringLiteral("/Seen"));
    EXPECT_STREQ(newProjectFixturesKeyPrefix, "NewProject/Fixtures/");
}

TEST(InterfaceConstants, PaletteRoleNamesAreCaseSensitive)
{
    // The numbers are those of QPalette::ColorRole. 17 is absent because it is NoRole, which the
    // last check expects to be refused as a name.
    const std::pair<const char*, int> rows[] = {
        {"Window", 10},       {"WindowText", 0},    {"Base", 9},        {"AlternateBase", 16}, {"ToolTipBase", 18},
        {"ToolTipText", 19},  {"PlaceholderText", 20}, {"Text", 6},     {"Button", 1},         {"ButtonText", 8},
        {"BrightText", 7},    {"Light", 2},         {"Midlight", 3},    {"Dark", 4},           {"Mid", 5},
        {"Shadow", 11},       {"Highlight", 12},    {"HighlightedText", 13}, {"Link", 14},     {"LinkVisited", 15},
    };
    // Catches a name added to the map without a row here.
    EXPECT_EQ(paletteRoleNames().size(), std::size(rows));
    for (const auto& [name, role] : rows)
        EXPECT_EQ(paletteRole(QString::fromLatin1(name)), std::optional<QPalette::ColorRole>(QPalette::ColorRole(role))) << name;
    EXPECT_FALSE(paletteRole(QStringLiteral("window")).has_value());
    EXPECT_FALSE(paletteRole(QStringLiteral("NoRole")).has_value());
}

TEST(InterfaceConstants, ThemeIconsAndMedia)
{
    EXPECT_STREQ(darkThemeName, "dark");
    EXPECT_STREQ(lightThemeName, "light");
    EXPECT_EQ(themedIconPath(QStringLiteral("add")), QStringLiteral("ovnr:/icons/add.svg"));
    EXPECT_EQ(fixtureArrayToolIconName(QStringLiteral("grid")), QStringLiteral("fixture_array_tool/grid"));
    EXPECT_EQ(joinedMediaFilePatterns(),
              QStringLiteral("*.asf *.avi *.divx *.dv *.f4v *.flv *.m2v *.m4v *.mov *.mp2 *.mp4 *.mpe *.mpeg2 "
                             "*.mpeg4 *.mpg *.wmv *.jpg *.jpeg"));
    EXPECT_STREQ(listSeparator, ", ");
    // Both calls must give one number: a type registered anew on each call would not match events
    // posted with the earlier one.
    EXPECT_EQ(helperWidgetEventType(), helperWidgetEventType());
    EXPECT_GE(int(helperWidgetEventType()), int(QEvent::User));
}

// A step's first number is the smallest in the table that is not below the requested time: 100
// stays at 100, 101 moves up to 200 and 25000 to 30000. Past the largest entry there is no step.
TEST(InterfaceConstants, TimescaleSteps)
{
    struct Row
    {
        int64_t minimumLabelTime;
        std::optional<TimescaleStep> step;
    };
    const Row rows[] = {
        {1, TimescaleStep{100, 100}},
        {100, TimescaleStep{100, 100}},
        {101, TimescaleStep{200, 100}},
        {1000, TimescaleStep{1000, 200}},
        {25000, TimescaleStep{30000, 5000}},
        {43200000, TimescaleStep{43200000, 10800000}},
        {43200001, std::nullopt}, // more than 12 hours a label: no ruler
    };
    for (const Row& row : rows)
        EXPECT_EQ(timescaleStepFor(row.minimumLabelTime), row.step) << row.minimumLabelTime;
    // Strictly ascending, so that the first entry large enough is also the smallest one and no
    // entry appears twice.
    for (std::size_t i = 1; i < timescaleSteps.size(); ++i)
        EXPECT_LT(timescaleSteps[i - 1].first, timescaleSteps[i].first);
    // One minute across 600 pixels with labels at least 60 pixels apart: 6 s a label.
    EXPECT_EQ(timescaleStepFor(60000, 600, 60), (TimescaleStep{10000, 2000}));
    // A width of zero pixels has no time per pixel, so the result is empty rather than a division
    // by zero.
    EXPECT_FALSE(timescaleStepFor(60000, 0, 60).has_value());
}

TEST(InterfaceConstants, FeatureCategoriesAndPlanHighlight)
{
    const char* names[] = {"Protocols", "Trigger", "Devices", "Editors", "Tags"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(featureCategoryName(i), QString::fromLatin1(names[i]));
    // 5 and -1 lie just outside the valid indexes 0 to 4 and give an empty name.
    EXPECT_TRUE(featureCategoryName(5).isEmpty());
    EXPECT_TRUE(featureCategoryName(-1).isEmpty());

    // Expects the starting colour, so it has to run before setColour() below.
    EXPECT_EQ(PlanHighlight::colour(), QColor(Qt::blue));
    EXPECT_EQ(PlanHighlight::pen().width(), 10);
    EXPECT_EQ(PlanHighlight::pen().style(), Qt::SolidLine);
    EXPECT_EQ(PlanHighlight::pen().capStyle(), Qt::SquareCap);
    EXPECT_EQ(PlanHighlight::pen().joinStyle(), Qt::MiterJoin);
    PlanHighlight::setColour(QColor(Qt::red));
    EXPECT_EQ(PlanHighlight::brush().color(), QColor(Qt::red));
    EXPECT_EQ(PlanHighlight::brush().style(), Qt::SolidPattern);
    EXPECT_EQ(PlanHighlight::pen().color(), QColor(Qt::red));
    EXPECT_EQ(PlanHighlight::pen().width(), 10);
    // Restores the starting colour; without it, repeating this test in the same process would fail
    // at its first check.
    PlanHighlight::setColour(QColor(Qt::blue));
}

} // namespace interface_constants_test
