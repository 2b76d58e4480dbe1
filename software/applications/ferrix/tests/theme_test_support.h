#pragma once

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QToolTip>

#include "appengine/style/zelvo_app_theme.h"
#include "korvel_widgets/settings/preferences.h"
#include "korvel_widgets/settings/versioned_settings.h"

namespace theme_test {

// What a theme changes in the process (style, palettes, font, resource search paths, the
// combo-box animation and the override folder), put back when the guard goes.
class ThemeStateGuard
{
public:
    ThemeStateGuard()
        : m_styleName(QApplication::style()->name())
        , m_palette(QApplication::palette())
        , m_toolTipPalette(QToolTip::palette())
        , m_font(QApplication::font())
        , m_ovnrPaths(QDir::searchPaths(QStringLiteral("ovnr")))
        , m_korvelPaths(QDir::searchPaths(QStringLiteral("korvel")))
        , m_animateCombo(QApplication::isEffectEnabled(Qt::UI_AnimateCombo))
        , m_overrideFolder(ZelvoAppTheme::themeOverrideFolder())
    {
    }
    ~ThemeStateGuard()
    {
        QStyle* style = QStyleFactory::create(m_styleName);
        QApplication::setStyle(style ? style : QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(m_palette);
        QToolTip::setPalette(m_toolTipPalette);
        QApplication::setFont(m_font);
        QDir::setSearchPaths(QStringLiteral("ovnr"), m_ovnrPaths);
        QDir::setSearchPaths(QStringLiteral("korvel"), m_korvelPaths);
        QApplication::setEffectEnabled(Qt::UI_AnimateCombo, m_animateCombo);
        ZelvoAppTheme::setThemeOverrideFolder(m_overrideFolder);
    }
    ThemeStateGuard(const ThemeStateGuard&) = delete;
    ThemeStateGuard& operator=(const ThemeStateGuard&) = delete;

private:
    QString m_styleName;
    QPalette m_palette;
    QPalette m_toolTipPalette;
    QFont m_font;
    QStringList m_ovnrPaths;
    QStringList m_korvelPaths;
    bool m_animateCombo;
    QString m_overrideFolder;
};

// Preferences that keep their values in memory only, with the theme preference (id 0).
class MemoryPreferences : public Preferences
{
public:
    explicit MemoryPreferences(const QString& theme) : Preferences(currentSoftwareVersion())
    {
        registerPreference(0, QStringLiteral("Preference/System/Theme"), theme);
        registerPreference(1, QStringLiteral("Preference/System/Language"), QString());
    }

protected:
    void storeValue(uint, const QVariant&) override {}
    QVariant loadValue(uint, const QVariant& defaultValue) override { return defaultValue; }
};

// The colour of the most opaque pixel of the icon's drawing for the mode and state: the
// ink of a one-colour drawing.
inline QColor inkOf(const QIcon& icon, QIcon::Mode mode, QIcon::State state = QIcon::Off)
{
    const QImage image =
        icon.pixmap(QSize(48, 48), 1.0, mode, state).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > best.alpha())
                best = pixel;
        }
    }
    return best;
}

// The inks of the drawings: the themed ones, and the shared variants.
inline const QColor darkInk{0xfc, 0xfc, 0xfc};
inline const QColor lightInk{0x0f, 0x0f, 0x0f};
inline const QColor activeInk{0x00, 0x80, 0xff};
inline const QColor disabledInk{0x8a, 0x8a, 0x8a};
inline const QColor activeDisabledInk{0x2c, 0x68, 0x99};

} // namespace theme_test
