/*
 * Checks how the style's palette reads its colour files and which colours the two theme files
 * give. Small texts written to a temporary folder go through the same load() as the theme files,
 * which are read from the application's resources. The results are compared as hex texts for each
 * colour group. Two kinds of role run through the tests: the style's own, found with
 * roleFromName(), and the standard QPalette ones, found by name in the interface constants. The
 * last test covers the function that replaces the transparent colour.
 */
#include <gtest/gtest.h>

#include <QtCore/QMetaEnum>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>

#include "appengine/style/zelvo_style.h"
#include "interface/interface_constants.h"

namespace {

// A palette file of the test's own.
class PaletteFile
{
public:
    // The folder member already exists when this body runs, so path() is valid here. The file
    // closes at the end of the constructor, which puts the content on disk before anyone loads it.
    // If it can't be opened, no file is left and the palette under test keeps its starting
    // colours.
    explicit PaletteFile(const QByteArray& content)
    {
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    QString path() const { return m_folder.filePath(QStringLiteral("palette.csv")); }

private:
    // Deletes the folder and the file in it when the object goes, so the path is good only while
    // the object lives.
    QTemporaryDir m_folder;
};

// Gives the palette read from the content. The file is gone once this returns, so all reading has
// to happen inside load().
ZelvoStyle::Palette loaded(const QByteArray& content)
{
    const PaletteFile file(content);
    ZelvoStyle::Palette palette;
    palette.load(file.path());
    return palette;
}

// Takes the path as it is, so resource paths work and a path without a file can be tried too.
ZelvoStyle::Palette loadedFrom(const QString& path)
{
    ZelvoStyle::Palette palette;
    palette.load(path);
    return palette;
}

// Compares colours with their alpha and prints them readably when a check fails. An invalid colour
// gets its own word because QColor would name it like opaque black, and the two would then pass as
// equal.
std::string hexOf(const QColor& colour)
{
    return colour.isValid() ? colour.name(QColor::HexArgb).toStdString() : std::string("invalid");
}

} // namespace

// The role values must run from 0 without gaps, because other loops here turn plain numbers into
// roles. The key list is indexed by value, so a new role needs its key at the matching place.
TEST(ZelvoStylePalette, ColourRolesAreKnownByTheirKeys)
{
    const QMetaEnum roles = QMetaEnum::fromType<ZelvoStyle::ColourRole>();
    ASSERT_EQ(roles.keyCount(), ZelvoStyle::COLOUR_ROLE_COUNT);
    const char* keys[] = {"Positive", "PositiveText", "Negative", "NegativeText", "Back", "BackText"};
    for (int value = 0; value < ZelvoStyle::COLOUR_ROLE_COUNT; ++value)
        EXPECT_STREQ(roles.valueToKey(value), keys[value]);

    const ZelvoStyle::Palette palette;
    EXPECT_EQ(palette.roleFromName(QStringLiteral("NegativeText")), ZelvoStyle::NegativeText);
    // Near misses must not be found: another case, a trailing space, the scoped form and a
    // standard QPalette role. A plain QMetaEnum lookup would accept the scoped form.
    for (const char* other : {"positive", "Positive ", "ZelvoStyle::Positive", "Window", ""})
        EXPECT_FALSE(palette.roleFromName(QString::fromLatin1(other)).has_value()) << other;
}

// Both palette files, role by role, against the colours their names stand for.
TEST(ZelvoStylePalette, BothThemeFilesGiveTheirColours)
{
    // One role with its expected colours. The "All" columns hold for the active and inactive
    // groups, and the disabled group has its own.
    struct Row
    {
        const char* role;
        const char* lightAll;
        const char* lightDisabled;
        const char* darkAll;
        const char* darkDisabled;
    };
    const Row rows[] = {
        {"Window", "#F7F7F7", "#F7F7F7", "#1e2124", "#1e2124"},
        {"Button", "#0080ff", "#EAEBED", "#0080ff", "#141414"},
        {"Base", "#FFFFFF", "#EAEBED", "#141414", "#141414"},
        {"AlternateBase", "#E6E6E6", "#EAEBED", "#414141", "#414141"},
        {"Text", "#000000", "#C0C0C0", "#c9c9c9", "#58575b"},
        {"WindowText", "#0F0F0F", "#C0C0C0", "#fcfcfc", "#58575b"},
        {"ButtonText", "#FCFCFC", "#C0C0C0", "#fdfdfd", "#58575b"},
        {"PlaceholderText", "#C0C0C0", "#C0C0C0", "#58575b", "#58575b"},
        {"Highlight", "#0080ff", "#C0C0C0", "#0080ff", "#58575b"},
        {"HighlightedText", "#FCFCFC", "#FCFCFC", "#c9c9c9", "#c9c9c9"},
        {"Positive", "#36dd42", "#EAEBED", "#36dd42", "#141414"},
        {"PositiveText", "#0F0F0F", "#C0C0C0", "#141414", "#58575b"},
        {"Negative", "#e83434", "#EAEBED", "#e83434", "#141414"},
        {"NegativeText", "#FCFCFC", "#C0C0C0", "#fdfdfd", "#58575b"},
        {"Back", "#0080ff", "#EAEBED", "#0080ff", "#141414"},
        {"BackText", "#FCFCFC", "#C0C0C0", "#fdfdfd", "#58575b"},
        {"Link", "#0080ff", "#C0C0C0", "#0080ff", "#58575b"},
        {"LinkVisited", "#2C6899", "#E6E6E6", "#2c6899", "#58575b"},
        {"ToolTipBase", "#E6E6E6", "#E6E6E6", "#414141", "#414141"},
        {"ToolTipText", "#4D4D4D", "#4D4D4D", "#c9c9c9", "#c9c9c9"},
        {"Light", "#FF00FF", "#FF00FF", "#FF00FF", "#FF00FF"},
        {"Midlight", "#FF00FF", "#FF00FF", "#FF00FF", "#FF00FF"},
        {"Mid", "#FF00FF", "#FF00FF", "#FF00FF", "#FF00FF"},
        {"Dark", "#FF00FF", "#FF00FF", "#FF00FF", "#FF00FF"},
        {"Shadow", "#FF00FF", "#FF00FF", "#FF00FF", "#FF00FF"},
        {"BrightText", "#FF00FF", "#FF00FF", "#FF00FF", "#FF00FF"},
    };
    const ZelvoStyle::Palette light = loadedFrom(QStringLiteral(":/light/theme/palette.csv"));
    const ZelvoStyle::Palette dark = loadedFrom(QStringLiteral(":/dark/theme/palette.csv"));
    // Asks for a role of the style first and falls back to the QPalette role of that name, so one
    // table can hold both kinds.
    auto colourOf = [](const ZelvoStyle::Palette& palette, const char* role, QPalette::ColorGroup group) {
        if (const auto custom = palette.roleFromName(QString::fromLatin1(role)))
            return palette.roleColour(group, *custom);
        return palette.color(group, InterfaceConstants::paletteRoleNames().at(QString::fromLatin1(role)));
    };
    // For example, "Button" in the light theme must be #0080ff when active or inactive and #EAEBED
    // when disabled. Both sides pass through QColor, so the case of the hex digits in the table
    // does not matter.
    for (const Row& row : rows) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_EQ(hexOf(colourOf(light, row.role, group)), hexOf(QColor(row.lightAll))) << row.role << " light";
            EXPECT_EQ(hexOf(colourOf(dark, row.role, group)), hexOf(QColor(row.darkAll))) << row.role << " dark";
        }
        EXPECT_EQ(hexOf(colourOf(light, row.role, QPalette::Disabled)), hexOf(QColor(row.lightDisabled)))
            << row.role << " light disabled";
        EXPECT_EQ(hexOf(colourOf(dark, row.role, QPalette::Disabled)), hexOf(QColor(row.darkDisabled)))
            << row.role << " dark disabled";
    }
}

TEST(ZelvoStylePalette, LinesAreReadAsThePartsSay)
{
    // Each row's line is put after these definitions. "ink" is defined twice with different
    // colours, which shows which definition counts.
    const QByteArray header = "#102030, ink\n#405060, paper\n#708090, ink\n";
    // A role line gives one colour for every group, or a second one for the disabled group:
    // "Positive, ink, paper" makes disabled #405060 and leaves active and inactive at #102030.
    // White space before the comma stays part of the name, so "Window" followed by a tab matches
    // no role.
    const struct
    {
        const char* line;
        const char* role;
        QPalette::ColorGroup group;
        const char* expected; // nullptr: the role keeps its starting colour
    } rows[] = {
        {"Positive, ink", "Positive", QPalette::Active, "#102030"},    // first definition of a name wins
        {"Positive, ink, paper", "Positive", QPalette::Disabled, "#405060"},
        {"Positive, ink, paper", "Positive", QPalette::Inactive, "#102030"},
        {"Positive, #abcdef", "Positive", QPalette::Active, "#abcdef"}, // a colour text instead of a name
        {"Positive, teal", "Positive", QPalette::Active, "#008080"},    // a colour name QColor knows
        {"Positive,ink", "Positive", QPalette::Active, nullptr},        // no white space: one piece
        {"Positive,  ink", "Positive", QPalette::Active, nullptr},      // " ink" names nothing
        {"Positive, nothing", "Positive", QPalette::Active, nullptr},
        {"Positive", "Positive", QPalette::Active, nullptr},
        {"positive, ink", "Positive", QPalette::Active, nullptr},       // role names are case-sensitive
        {"Window, paper", "Window", QPalette::Active, "#405060"},
        {"Window, paper, ink", "Window", QPalette::Disabled, "#102030"},
        {"window, paper", "Window", QPalette::Active, nullptr},
        {"Window\t, paper", "Window", QPalette::Active, nullptr},
    };
    // A palette that has loaded nothing supplies the starting colours for the rows that expect no
    // change.
    const ZelvoStyle::Palette untouched;
    for (const auto& row : rows) {
        const ZelvoStyle::Palette palette = loaded(header + row.line + "\n");
        QColor actual;
        QColor before;
        // Both palettes are read through the same kind of role, so a rejected line is compared
        // with the very colour it would have replaced.
        if (const auto custom = palette.roleFromName(QString::fromLatin1(row.role))) {
            actual = palette.roleColour(row.group, *custom);
            before = untouched.roleColour(row.group, *custom);
        } else {
            const QPalette::ColorRole role = InterfaceConstants::paletteRoleNames().at(QString::fromLatin1(row.role));
            actual = palette.color(row.group, role);
            before = untouched.color(row.group, role);
        }
        EXPECT_EQ(hexOf(actual), row.expected ? hexOf(QColor(row.expected)) : hexOf(before)) << row.line;
    }
}

// "Back, one, two" first makes active #111111, then "Back, two" makes it #222222, so the later
// line decides. "BackText" ends in "two" before the line end. If the carriage return stayed on the
// name, it would match no definition and the disabled colour would be missing. The blank line
// between must do no harm.
TEST(ZelvoStylePalette, LaterLinesWinAndWindowsLineEndsAreRead)
{
    const ZelvoStyle::Palette palette =
        loaded("#111111, one\r\n#222222, two\r\n\r\nBack, one, two\r\nBack, two\r\nBackText, one, two\r\n");
    EXPECT_EQ(hexOf(palette.roleColour(QPalette::Active, ZelvoStyle::Back)), hexOf(QColor("#222222")));
    EXPECT_EQ(hexOf(palette.roleColour(QPalette::Disabled, ZelvoStyle::Back)), hexOf(QColor("#222222")));
    EXPECT_EQ(hexOf(palette.roleColour(QPalette::Active, ZelvoStyle::BackText)), hexOf(QColor("#111111")));
    EXPECT_EQ(hexOf(palette.roleColour(QPalette::Disabled, ZelvoStyle::BackText)), hexOf(QColor("#222222")));
}

TEST(ZelvoStylePalette, AMissingFileChangesNothing)
{
    const ZelvoStyle::Palette palette = loadedFrom(QStringLiteral(":/no/such/palette.csv"));
    // The cast compares only the QPalette part with a default palette. The style's own roles lie
    // outside that comparison and are checked one by one below.
    EXPECT_EQ(static_cast<const QPalette&>(palette), QPalette());
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled, QPalette::Inactive}) {
        for (int role = 0; role < ZelvoStyle::COLOUR_ROLE_COUNT; ++role)
            EXPECT_FALSE(palette.roleColour(group, ZelvoStyle::ColourRole(role)).isValid());
    }
}

// An invalid colour stays invalid and an ordinary one passes through. Qt::transparent is black
// with alpha 0 and becomes AlternateBase, but white with alpha 0 is kept: the whole value has to
// match, not just the alpha.
TEST(ZelvoStylePalette, ResolvingAColourOnlyReplacesTransparent)
{
    EXPECT_FALSE(resolvePaletteColour(QColor()).isValid());
    EXPECT_EQ(resolvePaletteColour(QColor(Qt::transparent)), QPalette().color(QPalette::AlternateBase));
    EXPECT_EQ(resolvePaletteColour(QColor(10, 20, 30)), QColor(10, 20, 30));
    EXPECT_EQ(resolvePaletteColour(QColor(255, 255, 255, 0)), QColor(255, 255, 255, 0));
}
