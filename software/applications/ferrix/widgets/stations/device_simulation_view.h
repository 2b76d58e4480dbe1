#pragma once

#include <optional>

#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtQml/QQmlComponent>
#include <QtWidgets/QWidget>

#include "simulation/station_simulation_device_type_model.h"
#include "stations/touch_types.h"

class OffscreenDeviceWindowDriver;
class QQmlEngine;
class QQuickItem;
class QScreen;

// The screen of a simulated device: one QML document rendered off screen at the device's
// logical size and pixel density, painted into a widget of the screen's physical size on
// the monitor that shows it (a 5-inch panel looks 5 inches large). Mouse, wheel and focus
// events are mapped into the device and delivered to the QML; keys never are. After a
// move to a monitor of another density the new physical size applies once the move ends
// or the window lies wholly on the new monitor. GUI thread only.
class DeviceSimulationView : public QWidget
{
    Q_OBJECT

public:
    enum Status
    {
        Null = QQmlComponent::Null,
        Ready = QQmlComponent::Ready,
        Loading = QQmlComponent::Loading,
        Error = QQmlComponent::Error,
    };
    Q_ENUM(Status)

    explicit DeviceSimulationView(QWidget* parent = nullptr);
    ~DeviceSimulationView() override;

    QQmlEngine* engine() const { return m_engine; }
    QQuickItem* rootObject() const { return m_rootObject; }
    OffscreenDeviceWindowDriver* driver() const { return m_driver; }
    void setSource(const QUrl& url);
    QUrl source() const { return m_source; }
    Status status() const;

    void setDeviceProperties(const DeviceScreenProperties& properties, Touch::Orientation orientation);
    void setOrientation(Touch::Orientation orientation);
    Touch::Orientation orientation() const { return m_orientation; }
    double diagonal() const { return m_diagonal; }
    QSize displaySize() const { return m_displaySize; }
    std::optional<QSize> pendingSize() const { return m_pendingSize; }
    // The last frame as painted.
    const QImage& frame() const { return m_frame; }

    // The physical size of an oriented device size on a monitor of the given physical
    // density, for the view's diagonal.
    static QSize physicalSizeFor(const QSize& size, double diagonal, double physicalDotsPerInch);

signals:
    void statusChanged(DeviceSimulationView::Status status);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createRootObject();
    void updateFrame();
    // The physical size of the driver's size on the native window's monitor; applied as
    // the fixed size when it differs. Nothing without a native window.
    void applyPhysicalSize();
    void applyPendingSize();
    void onScreenChanged(QScreen* screen);
    void onWindowMoved();
    QPointF toDevice(const QPointF& position) const;
    void forwardMouse(QMouseEvent* event, QEvent::Type type);

    QImage m_frame;
    Touch::Orientation m_orientation = Touch::Unspecified;
    double m_diagonal = 0.0;
    QSize m_displaySize;
    std::optional<QSize> m_pendingSize;
    std::optional<QRect> m_screenGeometry;
    QUrl m_source;
    QQmlEngine* m_engine = nullptr;
    QQuickItem* m_rootObject = nullptr;
    QQmlComponent* m_component = nullptr;
    OffscreenDeviceWindowDriver* m_driver = nullptr;
    QMetaObject::Connection m_componentStatus;
    QWindow* m_watchedWindow = nullptr;
};
