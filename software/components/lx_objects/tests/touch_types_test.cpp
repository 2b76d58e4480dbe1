/*
 * Checks the touch enumerations and the helpers built on them: printed and registered names,
 * display texts, template ranges, oriented sizes, page keys and the initial page of a page set.
 * Many tests probe the codes just outside a valid range, where the helpers answer with an empty
 * text or false. Page keys and page sets share one idea: a choice that is not valid falls back to
 * the default PageKey, which means no page.
 */
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDebug>
#include <QtCore/QMetaType>

#include "stations/touch_station.h"
#include "stations/touch_types.h"

namespace touch_types_test {

template <class T>
QString printed(T value)
{
    QString text;
    // The temporary QDebug writes into text and is destroyed at the end of this statement, so its
    // output is complete before the return. nospace() keeps automatic blanks out of the compared
    // string.
    QDebug(&text).nospace() << value;
    return text;
}

TEST(TouchTypes, EnumerationsPrintByNameAndAreKnownByQualifiedName)
{
    // Has to run before the lookups below, since QMetaType::fromName finds a type by name only
    // once that name is registered.
    Touch::registerTouchTypes();
    EXPECT_EQ(printed(Touch::High), QStringLiteral("Touch::High"));
    EXPECT_EQ(printed(Touch::Portrait), QStringLiteral("Touch::Portrait"));
    EXPECT_EQ(printed(Touch::Groups), QStringLiteral("Touch::Groups"));
    EXPECT_EQ(printed(Touch::Invalid), QStringLiteral("Touch::Invalid"));
    EXPECT_EQ(printed(Touch::TagsPanel), QStringLiteral("Touch::TagsPanel"));
    EXPECT_EQ(printed(Touch::Overridden), QStringLiteral("Touch::Overridden"));
    EXPECT_EQ(printed(Touch::Paginated), QStringLiteral("Touch::Paginated"));
    // The value 3 is 1 | 2, so both options are listed. The flag set prints under its QFlags name,
    // not under the alias PageTemplateOptionFlags.
    EXPECT_EQ(printed(Touch::PageTemplateOptionFlags(3)),
              QStringLiteral("QFlags<Touch::PageTemplateOptionFlag>(FirstOption|SecondOption)"));
    for (const char* name : {"Touch::GraphicsQuality", "Touch::Orientation", "Touch::PageTemplateType",
                             "Touch::PageTemplateOptionFlags", "Touch::WelcomePageZoneMode", "Touch::SceneState",
                             "Touch::TagSetDisplayMode", "Touch::PageKey"})
        EXPECT_TRUE(QMetaType::fromName(name).isValid()) << name;
}

TEST(TouchTypes, TranslatedNames)
{
    // Fixture templates have a name but no description, project pages have both. The codes 5, 199,
    // 205 and 255 lie outside the two ranges and must give empty texts instead of a neighbour's
    // name.
    const struct
    {
        int value;
        const char* templateName;
        const char* description;
    } templates[] = {
        {0, "Scene Recall", ""},       {1, "Intensity Master", ""},
        {2, "Intensity Override", ""}, {3, "Tunable White Override", ""},
        {4, "Colour Override", ""},    {5, "", ""},
        {199, "", ""},                 {200, "Tags", "View and activate tags"},
        {201, "Schedule", "View the schedule"}, {202, "Spaces", "Control fixtures in spaces"},
        {203, "Welcome", "Introduction page"},  {204, "Groups", "Control fixtures in groups"},
        {205, "", ""},                 {255, "", ""},
    };
    for (const auto& row : templates) {
        EXPECT_EQ(Touch::pageTemplateTypeName(row.value), QString::fromLatin1(row.templateName)) << row.value;
        EXPECT_EQ(Touch::projectPageDescription(row.value), QString::fromLatin1(row.description)) << row.value;
    }
    const char* zones[] = {"Nothing", "Text", "Text and time", "Image", "Scene controls", "Tag controls", ""};
    // Six modes have names; mode 6 is the first code past them and must give an empty text.
    for (int mode = 0; mode < 7; ++mode)
        EXPECT_EQ(Touch::welcomePageZoneModeName(mode), QString::fromLatin1(zones[mode])) << mode;
    EXPECT_EQ(Touch::orientationName(Touch::Landscape), QStringLiteral("Landscape"));
    EXPECT_EQ(Touch::orientationName(Touch::Portrait), QStringLiteral("Portrait"));
    EXPECT_EQ(Touch::orientationName(Touch::Unspecified), QStringLiteral("Unspecified"));
    EXPECT_TRUE(Touch::orientationName(3).isEmpty());
}

TEST(TouchTypes, TemplateKindsAndOrientedSizes)
{
    for (int code = 0; code < 256; ++code) {
        // Fixture templates are the codes 0 to 4 and project pages 200 to 204, so no code is both
        // and 255 is neither. A template added to either range has to change these bounds.
        EXPECT_EQ(Touch::isFixturePageTemplate(uint8_t(code)), code < 5) << code;
        EXPECT_EQ(Touch::isProjectPageTemplate(uint8_t(code)), code >= 200 && code <= 204) << code;
    }
    const struct
    {
        QSize size;
        int orientation;
        QSize expected;
    } sizes[] = {
        {{800, 480}, Touch::Portrait, {480, 800}},     {{480, 800}, Touch::Portrait, {480, 800}},
        {{480, 800}, Touch::Landscape, {800, 480}},    {{800, 480}, Touch::Landscape, {800, 480}},
        {{480, 800}, Touch::Unspecified, {480, 800}},  {{480, 800}, 9, {800, 480}},
    };
    for (const auto& row : sizes)
        EXPECT_EQ(Touch::orientedSize(row.size, row.orientation), row.expected) << row.orientation;
}

TEST(TouchTypes, PageKeys)
{
    Touch::PageKey key;
    // The braces take kind, id, the fixture page flag and the template, in that order. The default
    // has the flag off and template 255, so it is neither a fixture page nor a project page.
    EXPECT_EQ(key, (Touch::PageKey{0, 0, false, 255}));
    EXPECT_FALSE(key.isProjectPage());

    // setFixturePage() takes the template first, then kind and id, unlike the order of the fields
    // in the braces.
    key.setFixturePage(Touch::IntensityOverride, Touch::PageKey::GROUP, 7);
    EXPECT_TRUE(key.isGroupPage());
    EXPECT_FALSE(key.isSpacePage());
    key.setFixturePage(Touch::ColourOverride, Touch::PageKey::SPACE, 3);
    EXPECT_TRUE(key.isSpacePage());
    EXPECT_FALSE(key.isGroupPage());

    // A group page without an object id is no page at all.
    const Touch::PageKey noGroup{Touch::PageKey::GROUP, Touch::NO_ID, true, Touch::IntensityOverride};
    // The kind is GROUP and the flag is set, yet the missing id alone makes the answer false. Keys
    // filled in directly bypass the setters, so the queries check the id themselves.
    EXPECT_FALSE(noGroup.isGroupPage());
    EXPECT_FALSE(noGroup.isSpacePage());
    // A bad request does not leave the previous page in place: a missing id or a template that is
    // no fixture template resets the whole key.
    key.setFixturePage(Touch::IntensityOverride, Touch::PageKey::GROUP, Touch::NO_ID);
    EXPECT_EQ(key, Touch::PageKey());
    key.setFixturePage(Touch::Tags, Touch::PageKey::GROUP, 4);
    EXPECT_EQ(key, Touch::PageKey());

    // A project page keeps the kind and id it had.
    key = Touch::PageKey{Touch::PageKey::GROUP, 9, true, Touch::SceneRecall};
    // Only the flag and the template change here. The kept GROUP and 9 mean nothing for a project
    // page, but they still count in comparisons, so two keys for the same project page can be
    // unequal.
    key.setProjectPage(Touch::Schedule);
    EXPECT_EQ(key, (Touch::PageKey{Touch::PageKey::GROUP, 9, false, Touch::Schedule}));
    EXPECT_TRUE(key.isProjectPage());
    // The end marker 5 is no project page, and the reset now clears the kept kind and id as well.
    key.setProjectPage(Touch::FixtureTemplatesEnd);
    EXPECT_EQ(key, Touch::PageKey());
}

TEST(TouchTypes, InitialPageOfAPageSet)
{
    PageSet pageSet;
    pageSet.projectPages = {PageEntry{Touch::Tags, 0}};
    pageSet.fixturePages[Touch::FixturePageKey{1, 4}] = {PageEntry{Touch::ColourOverride, 1}};
    // pageSet is captured by reference and copied on each call, so the cases do not affect one
    // another, but a later change to pageSet shows in later calls.
    const auto withInitial = [&](uint8_t pageTemplate, std::optional<Touch::FixturePageKey> target) {
        PageSet copy = pageSet;
        copy.defaultPage.pageTemplate = pageTemplate;
        copy.defaultPage.target = target;
        return copy;
    };
    const struct
    {
        const char* what;
        uint8_t pageTemplate;
        std::optional<Touch::FixturePageKey> target;
        bool available;
    } cases[] = {
        {"nothing chosen", Touch::Invalid, std::nullopt, true},
        {"a project page the set offers", Touch::Tags, std::nullopt, true},
        {"a project page the set lacks", Touch::Schedule, std::nullopt, false},
        {"a fixture page of a listed group", Touch::ColourOverride, Touch::FixturePageKey{1, 4}, true},
        {"another template of that group", Touch::IntensityOverride, Touch::FixturePageKey{1, 4}, false},
        {"a space with the group's id", Touch::ColourOverride, Touch::FixturePageKey{0, 4}, false},
    };
    for (const auto& row : cases) {
        PageSet copy = withInitial(row.pageTemplate, row.target);
        EXPECT_EQ(copy.isInitialPageAvailable(), row.available) << row.what;
        copy.validateInitialPage();
        // An available choice must come through validateInitialPage() unchanged, so it is compared
        // with a fresh copy that was not validated; an unavailable one must be reset to no page.
        EXPECT_EQ(copy.initialPage(), row.available ? withInitial(row.pageTemplate, row.target).initialPage()
                                                    : Touch::PageKey())
            << row.what;
    }
    // Schedule was unavailable in the table above; adding it to the list is enough to make the
    // same choice available.
    pageSet.projectPages.push_back(PageEntry{Touch::Schedule, 0});
    EXPECT_TRUE(withInitial(Touch::Schedule, std::nullopt).isInitialPageAvailable());
    // The initial page joins the target's kind 1 and id 4 with the template and sets the fixture
    // page flag.
    EXPECT_EQ(withInitial(Touch::ColourOverride, Touch::FixturePageKey{1, 4}).initialPage(),
              (Touch::PageKey{1, 4, true, Touch::ColourOverride}));
}

} // namespace touch_types_test
