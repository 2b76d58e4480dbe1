/*
 * Shows a QML scene, rendered off screen by the driver at the device's pixel size, as a picture as
 * large as the device's screen would really be on the current monitor. Each finished frame is
 * scaled into m_frame, which painting merely draws; mouse, wheel and focus events go the other
 * way, with positions mapped to device coordinates. The scene is built from a component, at once
 * or when its loading ends. When the window changes monitor, the new size waits in m_pendingSize
 * until the window fits there or the move ends.
 */
#include "widgets/stations/device_simulation_view.h"

#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPointingDevice>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include "widgets/stations/offscreen_device_window_driver.h"

Q_LOGGING_CATEGORY(deviceSimulationViewLog, "ferrix.stations.view")

DeviceSimulationView::DeviceSimulationView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    // Brings move events while no button is held too, so that the scene can follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
    // Has no parent: the destructor deletes it by hand, last, after the scene, the driver and the
    // component that use it.
    m_engine = new QQmlEngine();
    m_driver = new OffscreenDeviceWindowDriver(this);
    m_driver->attachEngine(m_engine);
    connect(m_driver, &OffscreenDeviceWindowDriver::frameReady, this, &DeviceSimulationView::updateFrame);
}

DeviceSimulationView::~DeviceSimulationView()
{
    // The scene goes before the window it is shown in, so that the window can free the
    // textures of the pictures it showed.
    delete m_rootObject;
    delete m_driver;
    delete m_component;
    delete m_engine;
}

// Derives the height from the diagonal and the aspect ratio, then the width from the height. A
// device of 1600 by 1200 pixels with a diagonal of 10, at 100 dots per inch, has an aspect of
// 1.333 and a height of 1000 / 1.667 = 600, so it is shown 800 by 600. The height passed in must
// not be zero.
QSize DeviceSimulationView::physicalSizeFor(const QSize& size, double diagonal, double physicalDotsPerInch)
{
    const double aspect = double(size.width()) / double(size.height());
    const double height = physicalDotsPerInch * diagonal / std::sqrt(aspect * aspect + 1.0);
    const double width = aspect * height;
    return QSizeF(width, height).toSize();
}

DeviceSimulationView::Status DeviceSimulationView::status() const
{
    if (!m_component)
        return Null;
    // The component loaded well but its root is not an item, so there is nothing to show.
    if (m_component->status() == QQmlComponent::Ready && !m_rootObject)
        return Error;
    // The cast relies on Status numbering its values as QQmlComponent::Status does.
    return Status(m_component->status());
}

void DeviceSimulationView::setSource(const QUrl& url)
{
    m_source = url;
    delete m_rootObject;
    m_rootObject = nullptr;
    disconnect(m_componentStatus);
    delete m_component;
    m_component = nullptr;
    if (url.isEmpty())
        return;
    m_component = new QQmlComponent(m_engine, url, this);
    // A component that has finished loading, well or not, sends no further status change to wait
    // for, so it is handled at once.
    if (!m_component->isLoading())
        createRootObject();
    else
        m_componentStatus = connect(m_component, &QQmlComponent::statusChanged, this,
                                    &DeviceSimulationView::createRootObject);
}

void DeviceSimulationView::createRootObject()
{
    // One call per load: were the connection kept, another status change would build the scene a
    // second time.
    disconnect(m_componentStatus);
    if (!m_component->isError()) {
        QObject* object = m_component->create();
        // Creating the object can bring errors of its own, so the component is asked again; they
        // are then logged below like those of loading.
        if (!m_component->isError()) {
            if (auto* item = qobject_cast<QQuickItem*>(object)) {
                delete m_rootObject;
                m_rootObject = item;
                m_driver->setRootItem(item);
                const QSizeF size(m_driver->size());
                // When the device's size was set before the scene was loaded, the window, its
                // content item and the new root all take it here, so that the scene fills the
                // screen.
                if (!size.isEmpty()) {
                    m_driver->window()->resize(size.toSize());
                    m_driver->window()->contentItem()->setSize(size);
                    item->setSize(size);
                }
            } else {
                // Only an item can be shown.
                delete object;
            }
            emit statusChanged(status());
            return;
        }
        delete object;
    }
    // The error's own URL and line stand in for the source position, so that the log points into
    // the QML.
    for (const QQmlError& error : m_component->errors())
        QMessageLogger(qPrintable(error.url().toString()), error.line(), nullptr, deviceSimulationViewLog().categoryName())
            .warning("%s", qPrintable(error.toString()));
    emit statusChanged(status());
}

void DeviceSimulationView::setDeviceProperties(const DeviceScreenProperties& properties,
                                               Touch::Orientation orientation)
{
    m_orientation = orientation;
    m_diagonal = properties.diagonal;
    m_driver->setSize(Touch::orientedSize(properties.size, orientation));
    m_driver->setDevicePixelRatio(properties.devicePixelRatio);
    // Comes last, since it reads the diagonal and the driver's size set above.
    applyPhysicalSize();
}

void DeviceSimulationView::setOrientation(Touch::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    m_driver->setSize(Touch::orientedSize(m_driver->size(), orientation));
    applyPhysicalSize();
}

void DeviceSimulationView::applyPhysicalSize()
{
    const QWidget* topLevel = window();
    const QWindow* native = topLevel ? topLevel->windowHandle() : nullptr;
    // Without a native window the monitor's density is unknown. showEvent tries again as long as
    // there is no display size.
    if (!native || !native->screen())
        return;
    const QSize size = physicalSizeFor(m_driver->size(), m_diagonal, native->screen()->physicalDotsPerInch());
    if (size == m_displaySize)
        return;
    m_displaySize = size;
    setFixedSize(size);
    updateFrame();
}

void DeviceSimulationView::applyPendingSize()
{
    if (!m_pendingSize)
        return;
    m_displaySize = *m_pendingSize;
    // Cleared before the resize, so that a window move it may cause finds nothing pending in
    // onWindowMoved.
    m_pendingSize.reset();
    m_screenGeometry.reset();
    setFixedSize(m_displaySize);
    updateFrame();
}

void DeviceSimulationView::updateFrame()
{
    // A hidden view scales nothing; showEvent catches up with the latest frame.
    if (!isVisible() || !m_driver->hasFrame() || !m_displaySize.isValid())
        return;
    const QImage image = m_driver->frameImage();
    if (image.isNull())
        return;
    // At the monitor's own density, so that a high-density monitor shows it sharp.
    const double ratio = devicePixelRatioF();
    // A display size of 400 by 300 at a ratio of 1.5 gives an image of 600 by 450, which the ratio
    // set on it makes cover 400 by 300 again when drawn. The aspect may be ignored because the
    // display size already has the device's, up to rounding.
    m_frame = image.scaled(QSizeF(m_displaySize * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_frame.setDevicePixelRatio(ratio);
    update();
}

void DeviceSimulationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_frame);
}

void DeviceSimulationView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The first resize event comes before the widget is shown, so the driver is set up by the time
    // showEvent wants a frame.
    if (!m_driver->isInitialised())
        m_driver->initialise();
    updateFrame();
}

void DeviceSimulationView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_displaySize.isValid())
        applyPhysicalSize();
    else
        updateFrame();
}

// --- Monitor changes ----------------------------------------------------------------------

bool DeviceSimulationView::event(QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        QWidget* topLevel = window();
        QWindow* native = topLevel ? topLevel->windowHandle() : nullptr;
        if (native) {
            // Polish can come more than once; the check keeps the same window from being connected
            // twice.
            if (native != m_watchedWindow) {
                m_watchedWindow = native;
                connect(native, &QWindow::screenChanged, this, &DeviceSimulationView::onScreenChanged);
                connect(native, &QWindow::xChanged, this, &DeviceSimulationView::onWindowMoved);
                connect(native, &QWindow::yChanged, this, &DeviceSimulationView::onWindowMoved);
                native->installEventFilter(this);
            }
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void DeviceSimulationView::onScreenChanged(QScreen* screen)
{
    if (!screen)
        return;
    m_screenGeometry = screen->geometry();
    const QSize size = physicalSizeFor(Touch::orientedSize(m_driver->size(), m_orientation), m_diagonal,
                                       screen->physicalDotsPerInch());
    if (!isVisible()) {
        setFixedSize(m_displaySize);
        return;
    }
    // The window changed monitor again before the size was applied. Back on a monitor where the
    // shown size is right, nothing is left to do: shown at 400, pending 600, and now 400 again
    // drops the 600. Otherwise the latest monitor's size replaces the one waiting.
    if (m_pendingSize) {
        if (size == m_displaySize) {
            m_pendingSize.reset();
            m_screenGeometry.reset();
        } else {
            m_pendingSize = size;
        }
    } else if (size != m_displaySize) {
        m_pendingSize = size;
    }
}

void DeviceSimulationView::onWindowMoved()
{
    if (!m_screenGeometry || !m_pendingSize || !m_watchedWindow)
        return;
    const QRect frame = m_watchedWindow->frameGeometry();
    const QSize growth = *m_pendingSize - m_displaySize;
    // The window is taken to grow by as much as the view, from the same top left corner. Both
    // rectangles must lie on the new monitor: when the view shrinks, the grown one is the smaller
    // and alone would not show that the window is wholly across.
    const QRect grown = frame.adjusted(0, 0, growth.width(), growth.height());
    if (m_screenGeometry->contains(frame) && m_screenGeometry->contains(grown))
        applyPendingSize();
}

bool DeviceSimulationView::eventFilter(QObject* watched, QEvent* event)
{
    // A window can be moved by keyboard as well as by its frame, so a key release ends a move too.
    const bool moveEnded = event->type() == QEvent::KeyRelease || event->type() == QEvent::NonClientAreaMouseButtonRelease;
    if (watched == m_watchedWindow && moveEnded && m_pendingSize) {
        if (m_screenGeometry && m_pendingSize->width() > m_displaySize.width()) {
            const QRect frame = m_watchedWindow->frameGeometry();
            const QSize growth = *m_pendingSize - m_displaySize;
            const QRect grown = frame.adjusted(0, 0, growth.width(), growth.height());
            const QRect fitted = grown.intersected(*m_screenGeometry);
            // Moves the window by what would stick out. On a monitor ending at 1920, a window at
            // 1500 that grows to 600 wide keeps 420 of it, so it moves left by 180 to 1320 and
            // ends at 1920.
            if (fitted != grown) {
                const int left = grown.width() - fitted.width();
                const int up = grown.height() - fitted.height();
                // The move can emit xChanged and yChanged, which would bring onWindowMoved in
                // before the size is applied below.
                const bool blocked = m_watchedWindow->blockSignals(true);
                m_watchedWindow->setFramePosition(frame.topLeft() - QPoint(left, up));
                m_watchedWindow->blockSignals(blocked);
            }
        }
        applyPendingSize();
    }
    return QWidget::eventFilter(watched, event);
}

// --- Input ----------------------------------------------------------------------------------

QPointF DeviceSimulationView::toDevice(const QPointF& position) const
{
    const QSize device = m_driver->size();
    const QSize shown = m_displaySize.isValid() ? m_displaySize : size();
    // Nothing is shown yet, and dividing by an empty size must be avoided.
    if (shown.isEmpty())
        return position;
    // With a device of 800 by 1200 shown at 400 by 600, the point (100, 150) becomes (200, 300).
    return QPointF(position.x() * device.width() / shown.width(), position.y() * device.height() / shown.height());
}

void DeviceSimulationView::forwardMouse(QMouseEvent* event, QEvent::Type type)
{
    const QPointF mapped = toDevice(event->position());
    QMouseEvent forwarded(type, mapped, mapped, event->globalPosition(), event->button(), event->buttons(),
                          event->modifiers(), event->source(), QPointingDevice::primaryPointingDevice());
    m_driver->sendEvent(&forwarded);
    // An event the scene ignores stays ignored here, so Qt offers it to the parent widget.
    event->setAccepted(forwarded.isAccepted());
}

void DeviceSimulationView::mousePressEvent(QMouseEvent* event)
{
    forwardMouse(event, event->type());
}

void DeviceSimulationView::mouseReleaseEvent(QMouseEvent* event)
{
    forwardMouse(event, event->type());
}

void DeviceSimulationView::mouseMoveEvent(QMouseEvent* event)
{
    forwardMouse(event, event->type());
}

void DeviceSimulationView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A widget gets the double click in place of the second press, while a Qt Quick window expects
    // that press first and then the double click.
    forwardMouse(event, QEvent::MouseButtonPress);
    const QPointF mapped = toDevice(event->position());
    QMouseEvent doubleClick(event->type(), mapped, mapped, event->globalPosition(), event->button(), event->buttons(),
                            event->modifiers(), event->source(), QPointingDevice::primaryPointingDevice());
    m_driver->sendEvent(&doubleClick);
}

void DeviceSimulationView::wheelEvent(QWheelEvent* event)
{
    const QPointF mapped = toDevice(event->position());
    QWheelEvent forwarded(mapped, event->globalPosition(), event->pixelDelta(), event->angleDelta(), event->buttons(),
                          event->modifiers(), event->phase(), event->inverted(), event->source(),
                          QPointingDevice::primaryPointingDevice());
    m_driver->sendEvent(&forwarded);
    // Accepted whatever the scene did with it, so that a scrolling parent does not move while the
    // wheel turns over the device.
    event->accept();
}

void DeviceSimulationView::focusInEvent(QFocusEvent* event)
{
    // A focus event has no position to map, so the event itself is passed on and not a copy.
    m_driver->sendEvent(event);
}

void DeviceSimulationView::focusOutEvent(QFocusEvent* event)
{
    m_driver->sendEvent(event);
}
