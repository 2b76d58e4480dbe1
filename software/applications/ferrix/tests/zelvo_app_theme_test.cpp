/*
 * Checks how the theme turns a preference value into search paths, icons, palette, style and font.
 * Most tests build a ZelvoAppTheme on in-memory preferences, whose construction applies the look,
 * and then read the result from Qt's global state or from the theme's static functions. Search
 * paths, application style, palette and the override folder are shared by the whole process, so a
 * test that changes them starts with a ThemeStateGuard. Files come from compiled-in resources: a
 * folder for each theme and a root shared by both. Colours are judged by drawing an icon or widget
 * and reading its pixels.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QResource>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "theme_test_support.h"

using theme_test::MemoryPreferences;
using theme_test::ThemeStateGuard;
using theme_test::darkInk;
using theme_test::inkOf;
using theme_test::lightInk;

namespace {

// A file that cannot be opened gives empty bytes, the same as an empty file, so two missing files
// compare as equal.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ZelvoAppTheme, SearchPathsPutOverrideThenThemeThenRoot)
{
    // Declared first so that it is destroyed last, after the theme. The preferences likewise come
    // before the theme in these tests, as the theme is given a pointer to them.
    const ThemeStateGuard guard;
    const struct
    {
        const char* theme;
        const char* overrideFile; // nullptr: no override
        // Earlier entries win when Qt resolves a prefixed name. "/somewhere/custom.rcc" gives
        // ":/theme/custom" in front, although no such file has to exist, and an empty theme name
        // leaves just the root.
        QStringList expected;
    } rows[] = {
        {"dark", nullptr, {":/dark", ":/"}},
        {"light", nullptr, {":/light", ":/"}},
        {"", nullptr, {":/"}},
        {"dark", "/somewhere/custom.rcc", {":/theme/custom", ":/dark", ":/"}},
    };
    for (const auto& row : rows) {
        // The override is static and would carry over from the previous row, or from an earlier
        // test, so each row starts without one.
        ZelvoAppTheme::setThemeOverrideFolder(QString());
        if (row.overrideFile)
            ZelvoAppTheme::registerThemeFolder(QString::fromLatin1(row.overrideFile));
        // The override has to be registered before this point, because the theme sets the search
        // paths while it is constructed.
        MemoryPreferences preferences(QString::fromLatin1(row.theme));
        ZelvoAppTheme theme(&preferences);
        // Both prefixes get the same list, so the application's own files and those of the widget
        // library follow the theme together.
        EXPECT_EQ(QDir::searchPaths(QStringLiteral("ovnr")), row.expected) << row.theme;
        EXPECT_EQ(QDir::searchPaths(QStringLiteral("korvel")), row.expected) << row.theme;
    }
}

TEST(ZelvoAppTheme, ThemedNamesFindTheThemeFolderAndSharedNamesTheRoot)
{
    const ThemeStateGuard guard;
    ZelvoAppTheme::setThemeOverrideFolder(QString());
    MemoryPreferences preferences(QStringLiteral("light"));
    ZelvoAppTheme theme(&preferences);
    EXPECT_EQ(contentOf(QStringLiteral("ovnr:/icons/checkmark.svg")),
              contentOf(QStringLiteral(":/light/icons/checkmark.svg")));
    // The two drawings must differ, otherwise the match above could not tell the light folder from
    // the dark one.
    EXPECT_NE(contentOf(QStringLiteral(":/light/icons/checkmark.svg")),
              contentOf(QStringLiteral(":/dark/icons/checkmark.svg")));
    EXPECT_EQ(contentOf(QStringLiteral("ovnr:/icons/checkmark_active.svg")),
              contentOf(QStringLiteral(":/icons/checkmark_active.svg")));
    // Rules out that the comparison above matched only because both files were missing.
    EXPECT_FALSE(contentOf(QStringLiteral("ovnr:/icons/checkmark_active.svg")).isEmpty());
    EXPECT_EQ(contentOf(QStringLiteral("korvel:/korvel_widgets/icons/search.svg")),
              contentOf(QStringLiteral(":/light/korvel_widgets/icons/search.svg")));
    // The path keeps its prefix unresolved, so the file it leads to depends on the search paths at
    // the time it is opened.
    EXPECT_EQ(ZelvoAppTheme::iconPath(QStringLiteral("snap")), QStringLiteral("ovnr:/icons/snap.svg"));
}

// Every name the theme promises, in both theme folders, and the shared files.
TEST(ZelvoAppTheme, TheResourcesHoldEveryThemedDrawingThePaletteAndTheFonts)
{
    const char* icons[] = {
        "add", "align_bottom", "align_h_center", "align_left", "align_right", "align_top", "align_v_center", "beacon",
        "broken_recurrence", "browser", "cancel", "change_orientation", "checkmark", "clear_edit", "close_popover",
        "cloud_not_configured", "commit", "configure_controller", "configure_fixture_models",
        "configure_interactions", "configure_schedule", "configure_tags", "delete", "discover_fixtures",
        "distribute_horizontally", "distribute_vertically", "edit", "edit_fixture_order", "edit_fixture_sampler",
        "equals", "filter", "finish", "fixtures", "folder", "go_to_schedule_end", "go_to_schedule_start", "groups",
        "hamburger_menu", "highlight_fixtures", "information", "knockout", "live_output", "log_in", "lower",
        "magic_wand", "media", "media_fast_backward", "media_fast_forward", "media_pause", "media_play", "media_stop",
        "notifications", "notifications_new", "properties", "raise", "randomise", "redo", "reflect_horizontally",
        "reflect_vertically", "repeat", "reset", "scenes", "send_to_back", "send_to_front", "set_location",
        "settings", "show_grid", "show_more", "show_more_active", "show_password", "snap", "spaces", "stations",
        "tag", "toggle_theme", "tools", "undo", "upload_firmware", "upload_project", "upload_project_dirty",
        "view_log", "view_web_interface", "zoom_fit", "zoom_in", "zoom_one_to_one", "zoom_out",
    };
    // Guards the list itself: a lost entry changes the count, and so does a forgotten comma, since
    // C++ joins neighbouring string literals into one.
    ASSERT_EQ(std::size(icons), 86u);
    for (const char* theme : {"dark", "light"}) {
        const QString root = QStringLiteral(":/") + QLatin1String(theme);
        for (const char* icon : icons) {
            const QString path = root + QStringLiteral("/icons/") + QLatin1String(icon) + QStringLiteral(".svg");
            // Drawing a pixmap asks for more than the file's existence: the SVG also has to be
            // readable and give an image.
            EXPECT_FALSE(QIcon(path).pixmap(24, 24).isNull()) << path.toStdString();
        }
        for (const char* file : {"/images/app_logo.svg", "/images/vendor_logo.svg", "/theme/palette.csv",
                                 "/korvel_widgets/icons/search.svg"})
            EXPECT_TRUE(QFile::exists(root + QLatin1String(file))) << theme << file;
    }
    // The root is searched last for every theme, so a palette there would be picked up by a theme
    // that has none of its own.
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/theme/palette.csv")));
    // The state variants sit in the shared root, not in the theme folders, so both themes use the
    // same drawings for them.
    for (const char* variant : {"checkmark_active", "checkmark_disabled", "checkmark_active_disabled",
                                "checkmark_partial_active", "snap_active", "add_disabled"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/") + QLatin1String(variant) + QStringLiteral(".svg")))
            << variant;
    for (const char* font : {"noto_sans_regular", "noto_sans_bold", "noto_sans_italic", "noto_sans_bold_italic",
                             "noto_sans_light"}) {
        // Loading from bytes returns -1 when the data is not a usable font; the check on the id is
        // fatal because the following calls need a valid one.
        const int id = QFontDatabase::addApplicationFontFromData(
            contentOf(QStringLiteral(":/fonts/") + QLatin1String(font) + QStringLiteral(".ttf")));
        ASSERT_GE(id, 0) << font;
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Noto Sans"))) << font;
        // Application fonts are registered for the whole process, so each is taken out again
        // before the next is tried.
        QFontDatabase::removeApplicationFont(id);
    }
}

// A developer's override file: its drawings come first, the theme's fill in the rest.
TEST(ZelvoAppTheme, AnOverrideFileIsSearchedBeforeTheTheme)
{
    const ThemeStateGuard guard;
    // The path is a string literal supplied as a macro by the build. Its base name has to be
    // "custom" for the folder expected below.
    const QString file = QStringLiteral(FERRIX_TEST_THEME_OVERRIDE);
    ZelvoAppTheme::registerThemeFolder(file);
    MemoryPreferences preferences(QStringLiteral("dark"));
    ZelvoAppTheme theme(&preferences);
    EXPECT_EQ(QDir::searchPaths(QStringLiteral("ovnr")).value(0), QStringLiteral(":/theme/custom"));
    // Red comes from the override's own "add". "folder" shows the dark theme's ink, so the search
    // went on to the next path for it.
    EXPECT_EQ(inkOf(ZelvoAppTheme::icon(QStringLiteral("add")), QIcon::Normal).rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(inkOf(ZelvoAppTheme::icon(QStringLiteral("folder")), QIcon::Normal).rgb(), darkInk.rgb());
    // Registered resources stay for the whole process. Removal needs the same file and the same
    // root as the registration, so success also confirms that "/theme" was the root used.
    EXPECT_TRUE(QResource::unregisterResource(file, QStringLiteral("/theme")));
}

// The rows cover all four modes with both states. With both parts present the order is fixed,
// "_active_disabled", and it has to match the file names. Active mode, which Qt uses under the
// pointer, takes no suffix, so hovering keeps the base drawing.
TEST(ZelvoAppTheme, IconSuffixesFollowModeAndState)
{
    const struct
    {
        QIcon::Mode mode;
        QIcon::State state;
        const char* suffix;
    } rows[] = {
        {QIcon::Normal, QIcon::Off, ""},          {QIcon::Normal, QIcon::On, "_active"},
        {QIcon::Disabled, QIcon::Off, "_disabled"}, {QIcon::Disabled, QIcon::On, "_active_disabled"},
        {QIcon::Active, QIcon::Off, ""},          {QIcon::Active, QIcon::On, ""},
        {QIcon::Selected, QIcon::Off, "_selected"}, {QIcon::Selected, QIcon::On, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ZelvoAppTheme::iconSuffix(row.mode, row.state), QLatin1String(row.suffix))
            << row.mode << " " << row.state;
}

TEST(ZelvoAppTheme, AnIconCarriesTheVariantsThatExist)
{
    const ThemeStateGuard guard;
    // Clears an override that an earlier test may have left, which would otherwise be searched
    // before the dark folder.
    ZelvoAppTheme::setThemeOverrideFolder(QString());
    MemoryPreferences preferences(QStringLiteral("dark"));
    ZelvoAppTheme theme(&preferences);

    // The pairs lead to four files: "checkmark", "checkmark_active", "checkmark_disabled" and
    // "checkmark_active_disabled". The first is found in the dark folder, the others in the root.
    const QIcon checkmark = ZelvoAppTheme::icon(QStringLiteral("checkmark"), {{QIcon::Normal, QIcon::Off},
                                                                              {QIcon::Normal, QIcon::On},
                                                                              {QIcon::Disabled, QIcon::Off},
                                                                              {QIcon::Disabled, QIcon::On}});
    EXPECT_EQ(inkOf(checkmark, QIcon::Normal, QIcon::Off).rgb(), darkInk.rgb());
    EXPECT_EQ(inkOf(checkmark, QIcon::Normal, QIcon::On).rgb(), theme_test::activeInk.rgb());
    EXPECT_EQ(inkOf(checkmark, QIcon::Disabled, QIcon::Off).rgb(), theme_test::disabledInk.rgb());
    EXPECT_EQ(inkOf(checkmark, QIcon::Disabled, QIcon::On).rgb(), theme_test::activeDisabledInk.rgb());

    // (Selected, On) takes no suffix: the base drawing again.
    const QIcon selected = ZelvoAppTheme::icon(QStringLiteral("checkmark"), {{QIcon::Selected, QIcon::On}});
    EXPECT_EQ(inkOf(selected, QIcon::Selected, QIcon::On).rgb(), darkInk.rgb());

    // "add" has no "_active" drawing: the on state falls back to the off drawing.
    const QIcon add = ZelvoAppTheme::icon(QStringLiteral("add"), {{QIcon::Normal, QIcon::Off}, {QIcon::Normal, QIcon::On}});
    EXPECT_EQ(inkOf(add, QIcon::Normal, QIcon::On).rgb(), darkInk.rgb());
    // A name without any file gives a null icon, which callers can test for, and not an icon that
    // draws blank.
    EXPECT_TRUE(ZelvoAppTheme::icon(QStringLiteral("no_such_icon")).isNull());

    // An icon made now keeps this theme's drawing after the theme changes.
    const QIcon folder = ZelvoAppTheme::icon(QStringLiteral("folder"));
    // Key 0 is the theme in these in-memory preferences, and setting it makes the theme rebuild at
    // once. The icon above is already made, while the next request finds the light drawing.
    preferences.setValue(0, QStringLiteral("light"));
    EXPECT_EQ(inkOf(folder, QIcon::Normal, QIcon::Off).rgb(), darkInk.rgb());
    EXPECT_EQ(inkOf(ZelvoAppTheme::icon(QStringLiteral("folder")), QIcon::Normal, QIcon::Off).rgb(), lightInk.rgb());
}

// Whatever pairs a caller lists, an icon shown off draws the theme's own dimmed drawing
// where the theme has one, and shown on keeps its enabled drawing.
TEST(ZelvoAppTheme, AnIconShownOffDrawsTheThemesDisabledDrawing)
{
    const ThemeStateGuard guard;
    ZelvoAppTheme::setThemeOverrideFolder(QString());
    MemoryPreferences preferences(QStringLiteral("dark"));
    ZelvoAppTheme theme(&preferences);

    using Variants = QList<ZelvoAppTheme::IconVariant>;
    // Lists no disabled pair, so the dimmed drawing expected for it has to be added by icon()
    // itself.
    const Variants plain{{QIcon::Normal, QIcon::Off}};
    const Variants checkable{{QIcon::Normal, QIcon::Off}, {QIcon::Normal, QIcon::On}};
    const struct
    {
        const char* what;
        const char* name;
        // Left empty, the row stands for the call without a list.
        Variants variants;
        QIcon::Mode mode;
        QIcon::State state;
        QColor ink;
    } rows[] = {
        {"the default list, off", "view_web_interface", {}, QIcon::Disabled, QIcon::Off, theme_test::disabledInk},
        {"the default list, on", "view_web_interface", {}, QIcon::Normal, QIcon::Off, theme_test::darkInk},
        {"a list that names the disabled pair", "undo", {{QIcon::Normal, QIcon::Off}, {QIcon::Disabled, QIcon::Off}},
         QIcon::Disabled, QIcon::Off, theme_test::disabledInk},
        {"a checkable tool checked and off", "snap", checkable, QIcon::Disabled, QIcon::On,
         theme_test::activeDisabledInk},
        {"a checkable tool unchecked and off", "snap", checkable, QIcon::Disabled, QIcon::Off, theme_test::disabledInk},
        {"a checkable tool checked and on", "snap", checkable, QIcon::Normal, QIcon::On, theme_test::activeInk},
        // No "add_active": checked and off falls back to the disabled drawing, not to a
        // pixmap made from the enabled one.
        {"a drawing without an active variant, checked and off", "add", checkable, QIcon::Disabled, QIcon::On,
         theme_test::disabledInk},
        {"a name the style asks for", "clear_edit", plain, QIcon::Disabled, QIcon::Off, theme_test::disabledInk},
    };
    for (const auto& row : rows) {
        const QString name = QString::fromLatin1(row.name);
        // Calling the one-argument form for an empty list tests the default that icon() applies,
        // which passing an empty list would not.
        const QIcon icon = row.variants.isEmpty() ? ZelvoAppTheme::icon(name) : ZelvoAppTheme::icon(name, row.variants);
        EXPECT_EQ(inkOf(icon, row.mode, row.state).rgb(), row.ink.rgb()) << row.what;
    }

    // Asked for again, the name gets the icon made the first time; a change of the search
    // paths, by the theme or not, makes it anew from the files they find.
    const QIcon first = ZelvoAppTheme::icon(QStringLiteral("undo"));
    // QIcon::cacheKey() identifies an icon's contents, so equal keys show that the stored icon was
    // handed out, not a second one that looks the same.
    EXPECT_EQ(ZelvoAppTheme::icon(QStringLiteral("undo")).cacheKey(), first.cacheKey());
    // The list of variants counts as part of the request: the same name with another list must not
    // receive the stored icon.
    EXPECT_NE(ZelvoAppTheme::icon(QStringLiteral("undo"), checkable).cacheKey(), first.cacheKey());
    // Changes the paths directly, without the theme taking part, so the stored icons have to
    // notice the new paths themselves. The preference still says "dark".
    QDir::setSearchPaths(QStringLiteral("ovnr"), {QStringLiteral(":/light"), QStringLiteral(":/")});
    EXPECT_EQ(inkOf(ZelvoAppTheme::icon(QStringLiteral("undo")), QIcon::Normal).rgb(), lightInk.rgb());
    // The disabled ink is the same under both themes, so this shows that the icon made anew still
    // carries its dimmed drawing.
    EXPECT_EQ(inkOf(ZelvoAppTheme::icon(QStringLiteral("undo")), QIcon::Disabled).rgb(),
              theme_test::disabledInk.rgb());
    // Puts back the paths that follow from the unchanged preference, and with them the dark
    // drawing.
    theme.setSearchPaths();
    EXPECT_EQ(inkOf(ZelvoAppTheme::icon(QStringLiteral("undo")), QIcon::Normal).rgb(), darkInk.rgb());
    // The icon held since before both changes keeps its drawing: new paths affect later requests,
    // not icons already given out.
    EXPECT_EQ(inkOf(first, QIcon::Normal).rgb(), darkInk.rgb());
}

TEST(ZelvoAppTheme, ApplyingInstallsStylePaletteAndFont)
{
    const ThemeStateGuard guard;
    // Switched on first, so that finding it off below is the theme's doing and not the platform's
    // default.
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, true);
    MemoryPreferences preferences(QStringLiteral("dark"));
    ZelvoAppTheme theme(&preferences);

    // The cast gives null for any other style class, and the check after it is fatal because the
    // palette is read through this pointer.
    const auto* style = qobject_cast<const ZelvoStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(QApplication::palette(), style->standardPalette());
    // Tooltips have a palette of their own in Qt, which setting the application's palette does not
    // cover.
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor("#414141"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#1e2124"));
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Noto Sans"));
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), 9.975);
    EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateCombo));
    EXPECT_EQ(ZelvoStyle::colour(ZelvoStyle::Positive), QColor("#36dd42"));
    // The same role has a separate colour for the disabled group, near black here instead of
    // green.
    EXPECT_EQ(ZelvoStyle::colour(QPalette::Disabled, ZelvoStyle::Positive), QColor("#141414"));
    EXPECT_EQ(QFontInfo(ZelvoStyle::titleFont()).family(), QStringLiteral("Noto Sans"));
}

TEST(ZelvoAppTheme, OnlyTheThemePreferenceRebuildsTheLook)
{
    const ThemeStateGuard guard;
    MemoryPreferences preferences(QStringLiteral("dark"));
    ZelvoAppTheme theme(&preferences);
    QSignalSpy changed(&theme, &ZelvoAppTheme::themeChanged);
    // Used only for comparing addresses. QApplication deletes the style it replaces, so this
    // pointer must not be dereferenced after the change of theme.
    const QStyle* first = QApplication::style();

    // Any key other than the theme's must leave the look alone; a needless rebuild would replace
    // the style and emit the signal.
    preferences.setValue(1, QStringLiteral("de"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(QApplication::style(), first);

    preferences.setValue(0, QStringLiteral("light"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NE(QApplication::style(), first);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#F7F7F7"));
    // Counts from the end because this test does not clear the override: the theme's folder comes
    // just before the root, at index 0 of two entries or index 1 of three.
    EXPECT_EQ(QDir::searchPaths(QStringLiteral("ovnr")).value(QDir::searchPaths(QStringLiteral("ovnr")).size() - 2),
              QStringLiteral(":/light"));
}

// A theme value without a folder finds no palette: the colour roles stay invalid and the
// palette stays the one in force.
TEST(ZelvoAppTheme, AnUnknownThemeFindsNoPalette)
{
    const ThemeStateGuard guard;
    ZelvoAppTheme::setThemeOverrideFolder(QString());
    MemoryPreferences preferences(QStringLiteral("dark"));
    // Applies the dark look first, so there is a known palette in force that the failed change has
    // to leave standing.
    ZelvoAppTheme theme(&preferences);
    preferences.setValue(0, QStringLiteral("sepia"));
    // The root is still searched, but it holds no palette, so the name resolves to nothing.
    EXPECT_FALSE(QFile::exists(QStringLiteral("ovnr:/theme/palette.csv")));
    EXPECT_FALSE(ZelvoStyle::colour(ZelvoStyle::Positive).isValid());
    // Still the dark theme's window colour, whereas the style's own colour role above has become
    // invalid.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#1e2124"));
    // The root has "add_disabled" but no "add"; a variant alone does not make an icon.
    EXPECT_TRUE(ZelvoAppTheme::icon(QStringLiteral("add")).isNull());
}

TEST(ZelvoAppTheme, AChangeOfThemeRestylesOpenWindows)
{
    const ThemeStateGuard guard;
    MemoryPreferences preferences(QStringLiteral("dark"));
    ZelvoAppTheme theme(&preferences);
    // Created after the theme and kept open through both changes, so it has to be restyled in
    // place.
    QLineEdit edit;
    edit.resize(200, 40);
    edit.show();
    // The application hands palette changes to its windows through posted events.
    auto fillOf = [&edit] {
        // Without this the grab could still show the previous colours, as the palette change would
        // be waiting in the event queue.
        QCoreApplication::sendPostedEvents();
        // The middle of the 200 by 40 field, away from its frame; the field holds no text that
        // could cover the fill.
        return edit.grab().toImage().pixelColor(100, 20);
    };
    EXPECT_EQ(fillOf(), QColor("#141414"));
    preferences.setValue(0, QStringLiteral("light"));
    EXPECT_EQ(fillOf(), QColor("#FFFFFF"));
    // Going back shows that the change works in both directions and that nothing of the light look
    // remains.
    preferences.setValue(0, QStringLiteral("dark"));
    EXPECT_EQ(fillOf(), QColor("#141414"));
}

TEST(ZelvoAppTheme, UnreadableFontFilesAreSkipped)
{
    // Comparing the whole list shows that a missing file neither adds a family nor disturbs those
    // already known.
    const QStringList before = QFontDatabase::families();
    ZelvoAppTheme::addFontFile(QStringLiteral(":/no/such/font.ttf"));
    EXPECT_EQ(QFontDatabase::families(), before);
}

TEST(ZelvoStyle, IconFromFileRecoloursBothStates)
{
    // Two unlike colours, neither taken from a theme, show which role serves which state: Button
    // colours the off state and ButtonText the on state.
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(10, 200, 30));
    palette.setColor(QPalette::ButtonText, QColor(250, 20, 120));
    const QIcon icon = ZelvoStyle::iconFromFile(QStringLiteral(":/dark/icons/media_stop.svg"), palette, QSize(24, 24));
    for (const auto& [state, expected] : {std::pair{QIcon::Off, QColor(10, 200, 30)}, std::pair{QIcon::On, QColor(250, 20, 120)}}) {
        // The ratio of 1.0 fixes the image at 24 by 24 pixels on any screen, so the coordinates
        // below keep pointing at the centre and the corner.
        const QImage image = icon.pixmap(QSize(24, 24), 1.0, QIcon::Normal, state).toImage();
        EXPECT_EQ(image.pixelColor(12, 12), expected) << "solid centre";
        // Only the drawn shape takes the new colour; filling the whole image would make this
        // corner opaque.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "transparency kept";
    }
}
