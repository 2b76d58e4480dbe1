#pragma once

#include <utility>

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QIcon>

class Preferences;

// The application's look: it loads the application fonts from the resources, points the
// resource schemes "ovnr" (the application's) and "korvel" (the framework's) at the folder
// of the theme the preferences name ("dark" or "light"), and installs a new ZelvoStyle with
// its palette and the application font. All of it is done again whenever the theme
// preference (id 0) changes; themeChanged() follows every application, the first one
// included.
//
// Resource layout: ":/dark" and ":/light" hold the themed drawings ("icons", "images",
// "theme/palette.csv", "korvel_widgets/icons"); ":/icons" the drawings that are the same in
// both themes, chiefly the mode and state variants; ":/fonts" the font files. A developer's
// override folder (registerThemeFolder) is searched before the theme folder.
class ZelvoAppTheme : public QObject
{
    Q_OBJECT

public:
    using IconVariant = std::pair<QIcon::Mode, QIcon::State>;

    explicit ZelvoAppTheme(Preferences* preferences);
    ~ZelvoAppTheme() override;

    ZelvoAppTheme(const ZelvoAppTheme&) = delete;
    ZelvoAppTheme& operator=(const ZelvoAppTheme&) = delete;

    // Both schemes search the override folder, then ":/" + the theme, then ":/".
    void setSearchPaths();
    // A new style with the theme's palette, the application font, then themeChanged().
    void apply();

    // Registers the file's resources under the map root "/theme" and makes "/theme/" and
    // the file's base name the override folder. The path is used as given; a file that
    // cannot be registered leaves no resources, but the folder is set all the same (it
    // then matches nothing). Must run before the theme is constructed.
    static void registerThemeFolder(const QString& path);
    // Empty until registerThemeFolder ran.
    static const QString& themeOverrideFolder();
    // Puts back an override folder seen before; tests leave the process as they found it.
    static void setThemeOverrideFolder(const QString& folder);

    // The drawing of the base name for each mode and state pair, in list order, from
    // "ovnr:/icons/" + name + the pair's suffix + ".svg"; pairs whose file does not exist
    // are left out. Each (Normal, state) pair whose file exists brings its (Disabled, state)
    // pair after the listed ones unless the list names it, so that an icon shown off draws
    // the theme's "_disabled" or "_active_disabled" drawing wherever the theme has one. The
    // files are resolved now: a later change of theme leaves the icon as it was made. The
    // icon is kept, and a later call with the same name and list gets a copy of it, until
    // the "ovnr" search paths change or setSearchPaths or setThemeOverrideFolder runs.
    static QIcon icon(const QString& name, const QList<IconVariant>& variants = {{QIcon::Normal, QIcon::Off}});
    // "_active" (Normal, On), "_active_disabled" (Disabled, On), "_disabled" (Disabled, Off),
    // "_selected" (Selected, Off), none for any other pair.
    static QString iconSuffix(QIcon::Mode mode, QIcon::State state);
    // "ovnr:/icons/" + name + ".svg".
    static QString iconPath(const QString& name);
    // Adds the font file to the application font database; a file that does not exist or
    // does not open is skipped.
    static void addFontFile(const QString& path);

signals:
    void themeChanged();

private:
    void onPreferenceChanged(uint id, const QVariant& value);

    Preferences* m_preferences;
};
