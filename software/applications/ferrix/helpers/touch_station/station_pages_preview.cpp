/*
 * Renders the user's own pages offscreen in each theme and serves the results as the pictures of a
 * theme list. The proxy model intercepts the picture role, fetches fresh project data from its
 * page source, puts the row's theme into it and hands it to the renderer. Pictures are kept by
 * theme UUID until invalidate drops them, so it must be called whenever the pages change.
 */
#include "helpers/touch_station/station_pages_preview.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include "appengine/app_engine.h"
#include "appengine/theme_library.h"
#include "models/theme_library_model.h"
#include "widgets/stations/offscreen_device_window_driver.h"

// --- Renderer ---------------------------------------------------------------------------------

StationPagesRenderer::StationPagesRenderer(ThemeLibrary* library)
    : m_qml(std::make_unique<QQmlEngine>()), m_driver(std::make_unique<OffscreenDeviceWindowDriver>(nullptr)),
      m_container(std::make_unique<QQuickItem>())
{
    m_driver->attachEngine(m_qml.get());
    m_driver->window()->setColor(Qt::black);
    m_driver->setRootItem(m_container.get());
    m_engine = std::make_unique<Touch::AppEngine>(m_qml.get(), library);
    m_engine->setContentContainer(m_container.get());
    // No controller answers a preview: the pages show their stored state.
    m_engine->setAccessCodeCheckEnabled(false);
}

StationPagesRenderer::~StationPagesRenderer()
{
    // The engine's window goes before the driver's window and the QML engine it lives in.
    m_engine.reset();
    // The QML engine is not reset here, so it outlives the objects released in this body.
    m_container.reset();
    m_driver.reset();
}

QPixmap StationPagesRenderer::render(std::unique_ptr<Touch::ProjectData> data, const QSize& size, double ratio)
{
    if (!data || size.isEmpty() || ratio <= 0)
        return {};
    m_driver->setSize(size);
    m_driver->setDevicePixelRatio(ratio);
    // Initialised once, on the first render, when size and ratio are already set.
    if (!m_driver->isInitialised())
        m_driver->initialise();
    if (!m_engine->createProjectContext(data, QByteArray()))
        return {};
    if (!m_driver->renderNow())
        return {};
    QImage frame = m_driver->frameImage();
    // Tagging the frame makes it lay out in logical size: 1600 pixels at ratio 2 take up 800.
    frame.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(frame));
}

QQuickItem* StationPagesRenderer::themeRoot() const
{
    return m_engine->themeRoot();
}

// --- Model ------------------------------------------------------------------------------------

StationThemePreviewModel::StationThemePreviewModel(ThemeLibrary* library, PagesSource pages, QSize screen,
                                                   QObject* parent)
    : QIdentityProxyModel(parent), m_renderer(library), m_pages(std::move(pages)), m_screen(screen)
{
}

StationThemePreviewModel::~StationThemePreviewModel() = default;

QVariant StationThemePreviewModel::data(const QModelIndex& index, int role) const
{
    // Only top-level rows stand for themes; nested rows and other roles pass through to the source
    // model.
    if (role != ThemeLibraryModel::PictureRole || !index.isValid() || index.parent().isValid())
        return QIdentityProxyModel::data(index, role);
    return preview(index);
}

QPixmap StationThemePreviewModel::preview(const QModelIndex& theme) const
{
    const QUuid uuid = theme.data(ThemeLibraryModel::ThemeUuidRole).toUuid();
    const auto found = m_pictures.find(uuid);
    if (found != m_pictures.end())
        return found->second;
    std::unique_ptr<Touch::ProjectData> data = m_pages ? m_pages() : nullptr;
    QPixmap picture;
    if (data) {
        // The same pages are shown in every theme, so the theme they came with is overwritten.
        data->theme.uuid = uuid;
        picture = m_renderer.render(std::move(data), m_screen, m_ratio ? m_ratio() : qApp->devicePixelRatio());
    }
    // A theme that cannot show the pages is pictured by nothing rather than by its maker's
    // sample, which would pass for the user's own pages.
    m_pictures[uuid] = picture;
    return picture;
}

void StationThemePreviewModel::invalidate()
{
    // Cleared before the signal, since views may ask for the pictures again while it is being
    // delivered.
    m_pictures.clear();
    const int rows = rowCount();
    // An empty model has no last row to name, as rows - 1 would be -1.
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0), {ThemeLibraryModel::PictureRole});
}
