/*
 * Holds the override folder in one function-local string, which registration replaces and the
 * getter returns by reference.
 */
#include "widgets/zelvo_app_theme.h"

#include <QFileInfo>
#include <QResource>

namespace {

QString& overrideFolderStore()
{
    static QString folder;
    return folder;
}

} // namespace

void ZelvoAppTheme::registerThemeFolder(const QString& path)
{
    const QString root = QStringLiteral("/theme");
    QResource::registerResource(path, root);
    // baseName stops at the first dot: "dark.v2.rcc" gives "/theme/dark".
    overrideFolderStore() = root + QLatin1Char('/') + QFileInfo(path).baseName();
}

const QString& ZelvoAppTheme::themeOverrideFolder()
{
    return overrideFolderStore();
}
