#pragma once

#include <optional>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QTimer>
#include <QtGui/QImage>

class DeviceSimulationView;
class QEvent;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QQmlEngine;
class QQuickItem;
class QQuickRenderControl;
class QQuickWindow;

// Renders a Qt Quick scene without a window on screen, at a simulated device's logical
// size and pixel density, for the view that shows it. The window is driven by a render
// control into a frame buffer of an OpenGL context of its own on an off-screen surface.
// Where the process draws Qt Quick with the software scene graph (a platform without
// OpenGL, such as the offscreen platform), the same frames are painted into an image
// instead. Every request of the scene graph starts a 5 ms single-shot timer and one full
// frame is rendered when it expires; frameReady() then tells the view to copy it. GUI
// thread only.
class OffscreenDeviceWindowDriver : public QObject
{
    Q_OBJECT

public:
    static constexpr int RENDER_DELAY_MS = 5;

    // The view may be null for a driver that only makes pictures: it then takes its size
    // and pixel ratio from setSize and setDevicePixelRatio alone.
    explicit OffscreenDeviceWindowDriver(DeviceSimulationView* view);
    ~OffscreenDeviceWindowDriver() override;

    // Once, by the view after construction: the engine incubates with the window, and
    // the scene graph's requests reach the render timer.
    void attachEngine(QQmlEngine* engine);
    // Creates the context and the surface and starts the scene graph; the view calls it
    // from its resize while there is no context yet. Nothing happens when OpenGL is not
    // available; the next resize tries again.
    void initialise();
    // Whether initialise has made a context (or the software scene graph) ready.
    bool isInitialised() const;

    // The explicit size when set, else the view's size.
    QSize size() const;
    // Each does nothing for the stored value, else stores it and rebuilds the render
    // target, rendering at once.
    void setSize(const QSize& size);
    void setDevicePixelRatio(double ratio);
    // The explicit ratio when set, else that of the monitor that shows the view.
    double effectiveDevicePixelRatio() const;

    // The item becomes a child item of the window's content item; it stays the view's.
    void setRootItem(QQuickItem* item);
    // Delivers the event to the window synchronously; whether it was accepted.
    bool sendEvent(QEvent* event);

    QQuickWindow* window() const { return m_window; }
    QOpenGLFramebufferObject* frameBuffer() const { return m_frameBuffer; }
    QOpenGLContext* context() const { return m_context; }
    // Whether a render target exists to read frames from, and the last frame, upright.
    bool hasFrame() const;
    QImage frameImage() const;
    // Whether a request of the scene graph waits on the render timer.
    bool isRenderPending() const { return m_renderTimer && m_renderTimer->isActive(); }
    // Renders one frame now, whatever the timer waits for; false when there is nothing to
    // render into yet.
    bool renderNow();

signals:
    void frameReady();

private:
    bool usesSoftwareRendering() const;
    // Frees the pictures the window showed and their textures; the items showing them must
    // be gone first.
    void releasePictures();
    void requestRender();
    void render();
    void createRenderTarget();
    void deleteFrameBuffer();
    void rebuild();
    void updateRootItemSize();

    std::optional<double> m_devicePixelRatio;
    std::optional<QSize> m_size;
    DeviceSimulationView* m_view;
    QPointer<QQuickItem> m_rootItem;
    QQuickRenderControl* m_renderControl = nullptr;
    QQuickWindow* m_window = nullptr;
    QOffscreenSurface* m_surface = nullptr;
    QOpenGLContext* m_context = nullptr;
    QOpenGLFramebufferObject* m_frameBuffer = nullptr;
    QTimer* m_renderTimer = nullptr;
    // The software scene graph's target, and whether its render control is initialised.
    QImage m_image;
    bool m_softwareReady = false;
};
