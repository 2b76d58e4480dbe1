#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QSize>
#include <QtCore/QUuid>
#include <QtGui/QPixmap>

#include "simulation/touch_project_data.h"

class OffscreenDeviceWindowDriver;
class QQmlEngine;
class QQuickItem;
class ThemeLibrary;

namespace Touch {
class AppEngine;
} // namespace Touch

// Draws a station's touch project through the touch-panel engine into a picture, off
// screen, through the window driver the station preview renders with: at the size asked
// for in logical pixels and at the pixel ratio of the screen the picture is shown on, so
// that the pages fill a picture of that many device pixels. GUI thread only.
class StationPagesRenderer
{
public:
    explicit StationPagesRenderer(ThemeLibrary* library);
    ~StationPagesRenderer();

    // The station's first page in the data's theme and skin, at the size in logical pixels
    // and the pixel ratio (the picture is size times ratio device pixels and carries the
    // ratio); a null picture when the engine refuses the data or the theme fails to load.
    QPixmap render(std::unique_ptr<Touch::ProjectData> data, const QSize& size, double ratio);
    // The theme's window of the last render that loaded; null when none did.
    QQuickItem* themeRoot() const;

private:
    std::unique_ptr<QQmlEngine> m_qml;
    std::unique_ptr<OffscreenDeviceWindowDriver> m_driver;
    std::unique_ptr<QQuickItem> m_container;
    std::unique_ptr<Touch::AppEngine> m_engine;
};

// The theme library's rows with each theme's picture replaced by the pages of the stations
// being configured shown in that theme, so that a theme is judged on the user's own pages
// and not on the sample its maker drew. Each theme is drawn when first asked for and kept
// until invalidate, which the owner calls when the pages may have changed.
class StationThemePreviewModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    // The pages and screen of the stations as they stand in the helper; the theme and skin
    // of the data are replaced by those on offer.
    using PagesSource = std::function<std::unique_ptr<Touch::ProjectData>()>;
    // The pixel ratio of the screen the pictures are shown on.
    using RatioSource = std::function<double()>;

    StationThemePreviewModel(ThemeLibrary* library, PagesSource pages, QSize screen, QObject* parent = nullptr);
    // Pictures are drawn at the ratio it gives (none: the application's); a change of it
    // is an invalidate.
    void setRatioSource(RatioSource ratio) { m_ratio = std::move(ratio); }
    ~StationThemePreviewModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void invalidate();
    QQuickItem* lastThemeRoot() const { return m_renderer.themeRoot(); }
    const QSize& screenSize() const { return m_screen; }

private:
    QPixmap preview(const QModelIndex& theme) const;

    mutable StationPagesRenderer m_renderer;
    PagesSource m_pages;
    RatioSource m_ratio;
    QSize m_screen;
    mutable std::map<QUuid, QPixmap> m_pictures;
};
