#include "appengine/style/zelvo_app_theme.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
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
    QIcon icon;
    for (const auto& [mode, state] : variants) {
        const QString path = QStringLiteral("ovnr:/icons/") + name + iconSuffix(mode, state) + QStringLiteral(".svg");
        // The search path is resolved here, so the icon keeps this theme's drawing.
        const QFileInfo file(path);
        if (file.exists())
            icon.addFile(file.filePath(), QSize(), mode, state);
    }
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
