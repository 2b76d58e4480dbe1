/*
 * Runs a Qt Quick scene through a render control into an OpenGL frame buffer or, with the software
 * scene graph, into a QImage. attachEngine connects the signals and has to come before initialise,
 * because on the OpenGL path the frame buffer is made in answer to sceneGraphInitialized. Scene
 * changes pass through requestRender and the timer to render, which ends in frameReady. A new size
 * or pixel ratio goes through rebuild instead, which replaces the target and renders without
 * waiting. The OpenGL context is made current around each use of the frame buffer.
 */
#include "widgets/stations/offscreen_device_window_driver.h"

#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtOpenGL/QOpenGLFramebufferObject>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickGraphicsDevice>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickOpenGLUtils>
#include <QtQuick/QQuickRenderControl>
#include <QtQuick/QQuickRenderTarget>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGRendererInterface>
#include <QtWidgets/QWidget>

#include "os/debug_print.h"
#include "os/failed_check.h"
#include "widgets/stations/device_simulation_view.h"

namespace {

// The tolerance is relative: near 800 it is 8e-10, so 800 and 800.0000000001 count as equal. Two
// zeros are equal, but zero never equals a non-zero size, however small.
bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

// The scene graph's own OpenGL context, when it has one.
bool sceneGraphHasContext(QQuickWindow* window)
{
    QSGRendererInterface* renderer = window->rendererInterface();
    return renderer && renderer->getResource(window, QSGRendererInterface::OpenGLContextResource) != nullptr;
}

} // namespace

// None of the three objects gets a parent, so the destructor deletes them by hand. The timer has
// no interval and no receiver until attachEngine.
OffscreenDeviceWindowDriver::OffscreenDeviceWindowDriver(DeviceSimulationView* view) : m_view(view)
{
    m_renderTimer = new QTimer();
    m_renderControl = new QQuickRenderControl();
    m_window = new QQuickWindow(m_renderControl);
}

OffscreenDeviceWindowDriver::~OffscreenDeviceWindowDriver()
{
    // Freeing the scene graph's textures and the frame buffer takes OpenGL calls, which need this
    // context current until both are gone.
    if (m_context)
        m_context->makeCurrent(m_surface);
    // Needs the window and the render control alive, so it comes before either is deleted.
    releasePictures();
    // The control goes before its window because it frees the scene graph's resources as it is
    // destroyed.
    delete m_renderControl;
    delete m_window;
    // If the invalidation above has already run deleteFrameBuffer, the pointer is null here and
    // nothing is deleted twice.
    delete m_frameBuffer;
    if (m_context)
        m_context->doneCurrent();
    delete m_renderTimer;
    delete m_context;
    delete m_surface;
}

void OffscreenDeviceWindowDriver::releasePictures()
{
    // Pictures that no item shows any more are dropped from Qt's picture cache, which
    // would keep them past this window, and their textures are queued for deletion. The
    // render control's invalidation frees the queue of an OpenGL scene graph; the software
    // scene graph frees it only at a sync, and its invalidation frees none of the textures
    // it holds: without the sync every picture this window showed stayed in memory for good.
    m_window->releaseResources();
    if (usesSoftwareRendering()) {
        m_renderControl->polishItems();
        m_renderControl->sync();
    }
}

bool OffscreenDeviceWindowDriver::usesSoftwareRendering() const
{
    QSGRendererInterface* renderer = m_window->rendererInterface();
    // Either sign is enough: the backend chosen for the process, or the API this window's renderer
    // reports. Without a renderer the backend name decides.
    return QQuickWindow::sceneGraphBackend() == QLatin1String("software") ||
           (renderer && renderer->graphicsApi() == QSGRendererInterface::Software);
}

void OffscreenDeviceWindowDriver::attachEngine(QQmlEngine* engine)
{
    // An engine holds one incubation controller, so one that is already installed stays in place.
    if (!engine->incubationController())
        engine->setIncubationController(m_window->incubationController());
    connect(m_window, &QQuickWindow::sceneGraphInitialized, this, &OffscreenDeviceWindowDriver::createRenderTarget);
    connect(m_window, &QQuickWindow::sceneGraphInvalidated, this, &OffscreenDeviceWindowDriver::deleteFrameBuffer);
    connect(m_renderControl, &QQuickRenderControl::renderRequested, this, &OffscreenDeviceWindowDriver::requestRender);
    connect(m_renderControl, &QQuickRenderControl::sceneChanged, this, &OffscreenDeviceWindowDriver::requestRender);
    m_renderTimer->setSingleShot(true);
    m_renderTimer->setInterval(RENDER_DELAY_MS);
    connect(m_renderTimer, &QTimer::timeout, this, &OffscreenDeviceWindowDriver::render);
}

bool OffscreenDeviceWindowDriver::isInitialised() const
{
    // Says nothing about a target: with an empty size there is a context but no frame buffer,
    // which is why renderNow also asks hasFrame.
    return m_context || m_softwareReady;
}

void OffscreenDeviceWindowDriver::initialise()
{
    if (usesSoftwareRendering()) {
        // The software scene graph needs no graphics device: the render control paints
        // straight into the image.
        if (!m_softwareReady) {
            // Set even when createRenderTarget finds an empty size and makes no image; a later
            // setSize then builds it through rebuild.
            m_softwareReady = true;
            createRenderTarget();
        }
        return;
    }
    // Read before anything is created: a scene graph that already has a context must not be given
    // a device and initialised a second time.
    const bool hadContext = sceneGraphHasContext(m_window);
    if (!m_context) {
        m_context = new QOpenGLContext();
        m_context->setFormat(m_window->requestedFormat());
        if (!m_context->create()) {
            // Back to null, so that isInitialised stays false and a later call starts afresh.
            delete m_context;
            m_context = nullptr;
            return;
        }
        m_surface = new QOffscreenSurface();
        // The surface takes the format the context really got, which may differ from the one
        // requested, so that the two are compatible in makeCurrent.
        m_surface->setFormat(m_context->format());
        m_surface->create();
    }
    if (!m_context->makeCurrent(m_surface) || hadContext)
        return;
    // Has to precede initialize, or the scene graph would set up a context of its own and its
    // textures would not belong to m_context.
    m_window->setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(m_context));
    // Emits sceneGraphInitialized, which creates the render target.
    m_renderControl->initialize();
    // What was set before there was a context is drawn now.
    if (m_rootItem)
        requestRender();
}

QSize OffscreenDeviceWindowDriver::size() const
{
    if (m_size)
        return *m_size;
    return m_view ? m_view->size() : QSize();
}

double OffscreenDeviceWindowDriver::effectiveDevicePixelRatio() const
{
    if (m_devicePixelRatio)
        return *m_devicePixelRatio;
    // The native handle belongs to the top-level window, and is null until that window has been
    // created. The application's ratio, the highest among the screens, then stands in.
    const QWidget* topLevel = m_view ? m_view->window() : nullptr;
    const QWindow* native = topLevel ? topLevel->windowHandle() : nullptr;
    if (native && native->screen())
        return native->screen()->devicePixelRatio();
    return qApp->devicePixelRatio();
}

void OffscreenDeviceWindowDriver::setSize(const QSize& size)
{
    // The first call passes even if the size equals the view's, since nothing is stored yet.
    if (m_size && *m_size == size)
        return;
    m_size = size;
    rebuild();
}

void OffscreenDeviceWindowDriver::setDevicePixelRatio(double ratio)
{
    if (m_devicePixelRatio && *m_devicePixelRatio == ratio)
        return;
    m_devicePixelRatio = ratio;
    rebuild();
}

void OffscreenDeviceWindowDriver::setRootItem(QQuickItem* item)
{
    m_rootItem = item;
    // This sets only the visual parent. The QPointer turns null by itself when the owner deletes
    // the item, and rendering then goes on without a root item.
    if (item)
        item->setParentItem(m_window->contentItem());
}

bool OffscreenDeviceWindowDriver::sendEvent(QEvent* event)
{
    return QCoreApplication::sendEvent(m_window, event);
}

bool OffscreenDeviceWindowDriver::hasFrame() const
{
    return m_frameBuffer || !m_image.isNull();
}

QImage OffscreenDeviceWindowDriver::frameImage() const
{
    if (m_frameBuffer) {
        if (m_context && m_context->makeCurrent(m_surface)) {
            // OpenGL stores the bottom row first; true flips the copy upright.
            QImage image = m_frameBuffer->toImage(true);
            m_context->doneCurrent();
            return image;
        }
        return QImage();
    }
    return m_image;
}

bool OffscreenDeviceWindowDriver::renderNow()
{
    if (!isInitialised() || !hasFrame())
        return false;
    // This frame covers whatever the timer was waiting for, so the pending one is dropped.
    m_renderTimer->stop();
    if (m_rootItem)
        updateRootItemSize();
    render();
    return true;
}

void OffscreenDeviceWindowDriver::requestRender()
{
    // A running timer is not restarted, so steady requests cannot put the frame off: requests at
    // 0, 2 and 4 ms give one frame at about 5 ms.
    if (!m_renderTimer->isActive())
        m_renderTimer->start();
}

void OffscreenDeviceWindowDriver::createRenderTarget()
{
    const QSize logical = size();
    if (logical.isEmpty())
        return;
    const double ratio = effectiveDevicePixelRatio();
    // Rounded to the nearest pixel: 101 by 51 at a ratio of 1.5 is 151.5 by 76.5 and becomes 152
    // by 77.
    const QSize pixels(int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio)));
    if (usesSoftwareRendering()) {
        if (m_image.size() != pixels) {
            m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_image.fill(Qt::transparent);
        }
        m_image.setDevicePixelRatio(ratio);
        // The target refers to the member itself, so m_image has to stay in place while the window
        // renders into it.
        m_window->setRenderTarget(QQuickRenderTarget::fromPaintDevice(&m_image));
        return;
    }
    if (!m_frameBuffer || m_frameBuffer->size() != pixels) {
        delete m_frameBuffer;
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        m_frameBuffer = new QOpenGLFramebufferObject(pixels, format);
    }
    // The target only wraps the texture, which the frame buffer still owns, so a new frame buffer
    // always needs a new target.
    QQuickRenderTarget target = QQuickRenderTarget::fromOpenGLTexture(m_frameBuffer->texture(), m_frameBuffer->size(),
                                                                      m_frameBuffer->format().samples());
    target.setDevicePixelRatio(ratio);
    m_window->setRenderTarget(target);
}

void OffscreenDeviceWindowDriver::deleteFrameBuffer()
{
    delete m_frameBuffer;
    // With both targets empty, hasFrame is false and render returns early instead of drawing into
    // a deleted buffer.
    m_frameBuffer = nullptr;
    m_image = QImage();
}

void OffscreenDeviceWindowDriver::rebuild()
{
    if (usesSoftwareRendering()) {
        if (m_softwareReady) {
            // Dropped first because createRenderTarget compares pixels only: 400 by 300 at ratio 2
            // and 800 by 600 at ratio 1 are both 800 by 600, and the old picture would remain.
            m_image = QImage();
            createRenderTarget();
        }
    } else if (m_context && m_context->makeCurrent(m_surface)) {
        delete m_frameBuffer;
        m_frameBuffer = nullptr;
        createRenderTarget();
        m_context->doneCurrent();
    }
    if (m_rootItem) {
        updateRootItemSize();
        // Before initialise there is nothing to render into: its render target comes with
        // the context, and the scene graph's first request renders then.
        if (isInitialised())
            render();
    }
}

void OffscreenDeviceWindowDriver::updateRootItemSize()
{
    const QSizeF target(size());
    QQuickItem* content = m_window->contentItem();
    // Compared with the root item, which callers have checked for null. A 480 by 800 target on a
    // 480 by 600 item changes heights only, in the window, the content item and the root item
    // alike.
    const bool sameWidth = nearlyEqual(target.width(), m_rootItem->width());
    const bool sameHeight = nearlyEqual(target.height(), m_rootItem->height());
    if (sameWidth && sameHeight)
        return;
    if (sameWidth) {
        m_window->setHeight(int(std::lround(target.height())));
        content->setHeight(target.height());
        m_rootItem->setHeight(target.height());
    } else if (sameHeight) {
        m_window->setWidth(int(std::lround(target.width())));
        content->setWidth(target.width());
        m_rootItem->setWidth(target.width());
    } else {
        m_window->resize(target.toSize());
        content->setSize(target);
        m_rootItem->setSize(target);
    }
}

void OffscreenDeviceWindowDriver::render()
{
    if (usesSoftwareRendering()) {
        // The software renderer repaints only what changed: the image keeps the rest.
        if (!m_softwareReady || m_image.isNull())
            return;
        // The order is fixed: polishing finishes the layout, sync copies the items' state into the
        // scene graph, and render draws that copy.
        m_renderControl->polishItems();
        m_renderControl->sync();
        m_renderControl->render();
        emit frameReady();
        return;
    }
    // A request of the scene graph that reaches the timer before the view made the context
    // waits for it: initialise asks for a frame once there is one to render into.
    if (!m_context)
        return;
    if (!sceneGraphHasContext(m_window)) {
        debugPrint("OffscreenDeviceWindowDriver: Attempting to render scene with no context\n");
        return;
    }
    if (!(m_surface && m_context))
        fatalError("Assert: 'offscreenSurface && context' is FALSE", __LINE__, __FILE__);
    // Without a frame buffer, as after an empty size, no frame is drawn and frameReady is not
    // emitted.
    if (!m_frameBuffer || !m_context->makeCurrent(m_surface))
        return;
    m_renderControl->beginFrame();
    m_renderControl->polishItems();
    m_renderControl->sync();
    m_renderControl->render();
    m_renderControl->endFrame();
    // The scene graph leaves its own OpenGL state behind; it is reset before anything else uses
    // the context.
    QQuickOpenGLUtils::resetOpenGLState();
    m_context->functions()->glFlush();
    emit frameReady();
}
