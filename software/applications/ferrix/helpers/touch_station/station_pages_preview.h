#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QSize>
#include <QtCore/QUuid>
#include <QtGui/QPixmap>

#include "simulation/touch_project_data.h"

class QQuickItem;
class QQuickView;
class ThemeLibrary;

namespace Touch {
class AppEngine;
} // namespace Touch

// Draws a station's touch project through the touch-panel engine into a picture, off
// screen: the window is never shown, only grabbed. GUI thread only.
class StationPagesRenderer
{
public:
    explicit StationPagesRenderer(ThemeLibrary* library);
    ~StationPagesRenderer();

    // The station's first page in the data's theme and skin, at the size in logical pixels;
    // a null picture when the engine refuses the data or the theme fails to load.
    QPixmap render(std::unique_ptr<Touch::ProjectData> data, const QSize& size);
    // The theme's window of the last render that loaded; null when none did.
    QQuickItem* themeRoot() const;

private:
    std::unique_ptr<QQuickView> m_view;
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

    StationThemePreviewModel(ThemeLibrary* library, PagesSource pages, QSize screen, QObject* parent = nullptr);
    ~StationThemePreviewModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void invalidate();
    QQuickItem* lastThemeRoot() const { return m_renderer.themeRoot(); }
    const QSize& screenSize() const { return m_screen; }

private:
    QPixmap preview(const QModelIndex& theme) const;

    mutable StationPagesRenderer m_renderer;
    PagesSource m_pages;
    QSize m_screen;
    mutable std::map<QUuid, QPixmap> m_pictures;
};
