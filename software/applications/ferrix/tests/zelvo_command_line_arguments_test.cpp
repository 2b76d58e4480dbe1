/*
 * Feeds argument lists, each headed by the program's name, to the command line parser and checks
 * its getters, error text and help. The last test passes parsed arguments on to ZelvoApp and
 * watches the global developerMode flag and the theme override folder. The current folder and the
 * developerMode flag outlive a single test, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/zelvo_app.h"
#include "app/zelvo_command_line_arguments.h"
#include "appengine/developer_mode.h"
#include "appengine/style/zelvo_app_theme.h"

namespace {

// One command line with the value expected from each getter. An expected {} stands for an empty
// string; QString compares null and empty as equal, so the rows do not tell the two apart.
struct CommandLineRow
{
    const char* what;
    QStringList arguments;
    bool developer;
    QString language;
    QString flavour;
    QString themeRcc;
    QString projectFile;
};

} // namespace

TEST(ZelvoCommandLineArguments, ReadsEachOptionAsTheApplicationUsesIt)
{
    const QString program = QStringLiteral("ferrix");
    const CommandLineRow rows[] = {
        {"nothing given", {program}, false, {}, {}, {}, {}},
        {"short developer option", {program, "-d"}, true, {}, {}, {}, {}},
        {"long developer option", {program, "--developer"}, true, {}, {}, {}, {}},
        {"language with region: '-' becomes '_'", {program, "--lang", "de-AT"}, false, "de_AT", {}, {}, {}},
        {"language without region", {program, "--lang=de"}, false, "de", {}, {}, {}},
        {"flavour is read unchanged, with or without developer mode", {program, "-f", "Brevan"}, false, {}, "Brevan",
         {}, {}},
        {"theme override path unchanged", {program, "--theme_rcc", "/t/dark-x.rcc", "-d"}, true, {}, {},
         "/t/dark-x.rcc", {}},
        {"only the first positional argument is the project", {program, "/p/a.vnproj", "/p/b.vnproj"}, false, {}, {},
         {}, "/p/a.vnproj"},
    };
    for (const CommandLineRow& row : rows) {
        ZelvoCommandLineArguments arguments;
        // A row that fails to parse ends the whole test; the checks below carry on to the next row
        // and name the row by its text.
        ASSERT_TRUE(arguments.parse(row.arguments)) << row.what << ": " << arguments.errorText().toStdString();
        EXPECT_EQ(arguments.developer(), row.developer) << row.what;
        EXPECT_EQ(arguments.language(), row.language) << row.what;
        EXPECT_EQ(arguments.flavour(), row.flavour) << row.what;
        EXPECT_EQ(arguments.themeRcc(), row.themeRcc) << row.what;
        EXPECT_EQ(arguments.projectFile(), row.projectFile) << row.what;
    }
}

// The launch makes the application's folder the current one before the project given on
// the command line is opened: a relative path must already name the file in the folder
// the program was started from.
TEST(ZelvoCommandLineArguments, ARelativeProjectPathIsTakenFromTheStartingFolder)
{
    QTemporaryDir started;
    ASSERT_TRUE(started.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(started.path()));
    ZelvoCommandLineArguments arguments;
    const bool parsed = arguments.parse({QStringLiteral("ferrix"), QStringLiteral("sub/site.vnproj")});
    // The folder changes between parse() and projectFile(), so a path resolved only when it is
    // read would come out under the application's folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const QString project = arguments.projectFile();
    // Restored before any later assertion, because a failing ASSERT returns at once and would
    // leave the following tests in the wrong folder.
    QDir::setCurrent(before);

    ASSERT_TRUE(parsed);
    const QString expected = QDir(started.path()).absoluteFilePath(QStringLiteral("sub/site.vnproj"));
    EXPECT_EQ(project.toStdString(), expected.toStdString());

    ZelvoCommandLineArguments empty;
    ASSERT_TRUE(empty.parse({QStringLiteral("ferrix"), QString()}));
    EXPECT_TRUE(empty.projectFile().isEmpty()) << "an empty argument opens nothing";
}

TEST(ZelvoCommandLineArguments, RefusesUnknownOptionsAndMissingValues)
{
    // One list has an option the parser does not know, the other ends before the value that --lang
    // needs.
    for (const QStringList& bad : {QStringList{"ferrix", "--frobnicate"}, QStringList{"ferrix", "--lang"}}) {
        ZelvoCommandLineArguments arguments;
        EXPECT_FALSE(arguments.parse(bad)) << bad.join(' ').toStdString();
        EXPECT_FALSE(arguments.errorText().isEmpty());
    }
}

TEST(ZelvoCommandLineArguments, HelpHidesTheEditionAndThemeOptions)
{
    ZelvoCommandLineArguments arguments;
    const QString help = arguments.helpText();
    for (const char* shown : {"-d, --developer", "--lang <tag>", "project", "Project file to open."})
        EXPECT_TRUE(help.contains(QLatin1String(shown))) << shown << "\n" << help.toStdString();
    for (const char* hidden : {"flavour", "theme_rcc"})
        EXPECT_FALSE(help.contains(QLatin1String(hidden))) << hidden;
}

// The theme override is a developer's tool: without developer mode the path is ignored.
TEST(ZelvoCommandLineArguments, ThemeOverrideOnlyInDeveloperMode)
{
    // The flag must start off, or the first half would prove nothing.
    ASSERT_FALSE(developerMode);
    const QString before = ZelvoAppTheme::themeOverrideFolder();
    ZelvoCommandLineArguments plain;
    ASSERT_TRUE(plain.parse({QStringLiteral("ferrix"), QStringLiteral("--theme_rcc"), QStringLiteral("/t/one.rcc")}));
    ZelvoApp::applyDeveloperOptions(plain);
    EXPECT_FALSE(developerMode);
    EXPECT_EQ(ZelvoAppTheme::themeOverrideFolder(), before);

    ZelvoCommandLineArguments developer;
    ASSERT_TRUE(developer.parse(
        {QStringLiteral("ferrix"), QStringLiteral("-d"), QStringLiteral("--theme_rcc"), QStringLiteral("/t/two.rcc")}));
    // Comes second because the flag, once set, is not cleared by applyDeveloperOptions().
    ZelvoApp::applyDeveloperOptions(developer);
    EXPECT_TRUE(developerMode);
    // The folder is built from the file's base name: /t/two.rcc gives /theme/two.
    EXPECT_EQ(ZelvoAppTheme::themeOverrideFolder(), QStringLiteral("/theme/two"));

    // Once on, developer mode stays on.
    ZelvoApp::applyDeveloperOptions(plain);
    EXPECT_TRUE(developerMode);
    // The flag is global, so it is cleared by hand for the tests that follow.
    developerMode = false;
}
