#include "appengine/style/zelvo_app_theme.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QResource>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/settings/preferences.h"

namespace zelvo_app_theme_detail {

// The theme preference; its values name the theme folders.
constexpr uint THEME_PREFERENCE = 0;

QString& overrideFolderStore()
{
    static QString folder;
    return folder;
}

// The icons made so far, by name and variant list, for the search paths they were resolved
// through. The program asks for most names several times while it starts (every delegate
// its own check mark, every model its own delete and reset), and each drawing an icon takes
// is read and parsed when it is added; a name asked for again is a copy of the icon made
// the first time.
struct IconCache
{
    QMutex mutex;
    QStringList searchPaths;
    QHash<QString, QIcon> icons;
};

// Never destroyed: icons going at exit, after the icon engine plug-in they were made by, would
// call into it.
IconCache& iconCache()
{
    static auto* cache = new IconCache;
    return *cache;
}

void clearIconCache()
{
    IconCache& cache = iconCache();
    const QMutexLocker lock(&cache.mutex);
    cache.icons.clear();
    cache.searchPaths.clear();
}

// The name, then one letter for each pair in list order. The order matters: the first file
// an icon takes becomes its (Normal, Off) drawing, whatever pair it was added for.
QString iconKey(const QString& name, const QList<ZelvoAppTheme::IconVariant>& variants)
{
    QString key;
    key.reserve(name.size() + 1 + variants.size());
    key += name;
    key += QLatin1Char('/');
    for (const auto& [mode, state] : variants)
        key += QChar(u'a' + int(mode) * 2 + int(state));
    return key;
}

// Adds the pair's drawing of the name when its file exists; false when it does not.
bool addVariant(QIcon& icon, const QString& name, QIcon::Mode mode, QIcon::State state)
{
    // The search path is resolved here, so the icon keeps this theme's drawing.
    const QFileInfo file(ZelvoAppTheme::iconPath(name + ZelvoAppTheme::iconSuffix(mode, state)));
    if (!file.exists())
        return false;
    icon.addFile(file.filePath(), QSize(), mode, state);
    return true;
}

QIcon makeIcon(const QString& name, const QList<ZelvoAppTheme::IconVariant>& variants)
{
    QIcon icon;
    QList<QIcon::State> shownStates;
    for (const auto& [mode, state] : variants) {
        if (addVariant(icon, name, mode, state) && mode == QIcon::Normal && !shownStates.contains(state))
            shownStates.append(state);
    }
    // A control shown off draws the theme's own dimmed drawing rather than the pixmap the
    // style generates from the enabled one, which on the dark theme is hardly dimmer. They
    // come after the listed pairs, so that the first file stays the one listed first.
    for (const QIcon::State state : shownStates) {
        if (!variants.contains(ZelvoAppTheme::IconVariant{QIcon::Disabled, state}))
            addVariant(icon, name, QIcon::Disabled, state);
    }
    return icon;
}

} // namespace zelvo_app_theme_detail

ZelvoAppTheme::ZelvoAppTheme(Preferences* preferences) : m_preferences(preferences)
{
    connect(m_preferences, &Preferences::valueChanged, this, &ZelvoAppTheme::onPreferenceChanged);
    setSearchPaths();
    const QDir fonts(QStringLiteral("ovnr:/fonts"));
    for (const QFileInfo& entry : fonts.entryInfoList())
        addFontFile(entry.absoluteFilePath());
    apply();
}

ZelvoAppTheme::~ZelvoAppTheme() = default;

void ZelvoAppTheme::onPreferenceChanged(uint id, const QVariant&)
{
    if (id != zelvo_app_theme_detail::THEME_PREFERENCE)
        return;
    setSearchPaths();
    apply();
}

void ZelvoAppTheme::setSearchPaths()
{
    QStringList paths{QStringLiteral(":/")};
    const QString theme = m_preferences->value(zelvo_app_theme_detail::THEME_PREFERENCE).toString();
    if (!theme.isEmpty())
        paths.prepend(QStringLiteral(":/") + theme);
    if (!themeOverrideFolder().isEmpty())
        paths.prepend(QLatin1Char(':') + themeOverrideFolder());
    QDir::setSearchPaths(QStringLiteral("ovnr"), paths);
    QDir::setSearchPaths(QStringLiteral("korvel"), paths);
    // The same paths may now hold other drawings (an override file registered anew).
    zelvo_app_theme_detail::clearIconCache();
}

void ZelvoAppTheme::apply()
{
    QPixmapCache::clear();
    auto* style = new ZelvoStyle;
    const QPalette palette = style->standardPalette();
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
    QApplication::setStyle(style);
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPointSizeF(9.975);
    QApplication::setFont(font);
    emit themeChanged();
}

void ZelvoAppTheme::registerThemeFolder(const QString& path)
{
    const QString root = QStringLiteral("/theme");
    QResource::registerResource(path, root);
    setThemeOverrideFolder(root + QLatin1Char('/') + QFileInfo(path).baseName());
}

const QString& ZelvoAppTheme::themeOverrideFolder()
{
    return zelvo_app_theme_detail::overrideFolderStore();
}

void ZelvoAppTheme::setThemeOverrideFolder(const QString& folder)
{
    zelvo_app_theme_detail::overrideFolderStore() = folder;
    zelvo_app_theme_detail::clearIconCache();
}

QString ZelvoAppTheme::iconSuffix(QIcon::Mode mode, QIcon::State state)
{
    if (mode == QIcon::Normal && state == QIcon::On)
        return QStringLiteral("_active");
    if (mode == QIcon::Disabled)
        return state == QIcon::On ? QStringLiteral("_active_disabled") : QStringLiteral("_disabled");
    if (mode == QIcon::Selected && state == QIcon::Off)
        return QStringLiteral("_selected");
    return {};
}

QIcon ZelvoAppTheme::icon(const QString& name, const QList<IconVariant>& variants)
{
    zelvo_app_theme_detail::IconCache& cache = zelvo_app_theme_detail::iconCache();
    const QStringList searchPaths = QDir::searchPaths(QStringLiteral("ovnr"));
    const QString key = zelvo_app_theme_detail::iconKey(name, variants);
    const QMutexLocker lock(&cache.mutex);
    if (searchPaths != cache.searchPaths) {
        cache.icons.clear();
        cache.searchPaths = searchPaths;
    }
    const auto found = cache.icons.constFind(key);
    if (found != cache.icons.constEnd())
        return *found;
    const QIcon icon = zelvo_app_theme_detail::makeIcon(name, variants);
    cache.icons.insert(key, icon);
    return icon;
}

QString ZelvoAppTheme::iconPath(const QString& name)
{
    return QStringLiteral("ovnr:/icons/") + name + QStringLiteral(".svg");
}

void ZelvoAppTheme::addFontFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QFontDatabase::addApplicationFontFromData(file.readAll());
}
