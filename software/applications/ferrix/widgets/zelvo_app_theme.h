#pragma once

#include <QString>

// The application's theme. What exists so far is the developer's theme override: a
// compiled resource file named on the command line whose drawings are found ahead of the
// themed ones.
class ZelvoAppTheme
{
public:
    // Registers the file's resources under the map root "/theme" and makes "/theme/" and
    // the file's base name the override folder. The path is used as given; a file that
    // cannot be registered leaves no resources, but the folder is set all the same (it
    // then matches nothing). Must run before the theme is constructed.
    static void registerThemeFolder(const QString& path);
    // Empty until registerThemeFolder ran.
    static const QString& themeOverrideFolder();
};
