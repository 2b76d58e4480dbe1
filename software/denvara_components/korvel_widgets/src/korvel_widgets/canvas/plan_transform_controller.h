#pragma once

// The zoom level (in percent) and the visible centre of a plan, with the zoom actions;
// plan views follow its signals rather than zooming themselves.

#include <set>

#include <QObject>
#include <QPointF>

class QAction;

class PlanTransformController : public QObject
{
    Q_OBJECT

public:
    enum ZoomOperation { ZoomSet = 0, ZoomStep = 1, ZoomInToStop = 2, ZoomOutToStop = 3, ZoomActual = 4 };
    Q_ENUM(ZoomOperation)

    explicit PlanTransformController(QObject* parent = nullptr);

    double zoom() const { return m_zoom; }
    QPointF center() const { return m_centre; }
    double minimumZoom() const { return m_minimumZoom; }
    double maximumZoom() const { return m_maximumZoom; }

    void setZoom(double percent) { setZoom(percent, ZoomSet); }
    // Multiplies the zoom by one step raised to the (possibly fractional) power.
    void zoomBy(double power);
    void zoomIn();
    void zoomOut();
    void zoomActual();
    void setZoomRange(double minimum, double maximum);
    void setZoomStops(const std::set<double>& stops) { m_zoomStops = stops; }
    const std::set<double>& zoomStops() const { return m_zoomStops; }
    void setZoomStep(double step) { m_zoomStep = step; }
    double zoomStep() const { return m_zoomStep; }
    void setCenter(const QPointF& centre);
    void retranslate();

    QAction* zoomInAction() const { return m_zoomInAction; }
    QAction* zoomOutAction() const { return m_zoomOutAction; }
    QAction* zoomActualAction() const { return m_zoomActualAction; }
    QAction* scrollDragAction() const { return m_scrollDragAction; }

signals:
    void zoomLevelChanged(double percent, PlanTransformController::ZoomOperation operation);
    void centerChanged(QPointF centre);
    // The range changed (a view's size gives it): a page that opens at the smallest zoom
    // follows it there.
    void zoomRangeChanged(double minimum, double maximum);

private:
    void setZoom(double percent, ZoomOperation operation);
    void updateActions();

    double m_zoom = 100;
    double m_minimumZoom = 20;
    double m_maximumZoom = 400;
    double m_zoomStep = 5;
    std::set<double> m_zoomStops;
    QPointF m_centre{0, 0};
    QAction* m_zoomInAction;
    QAction* m_zoomOutAction;
    QAction* m_zoomActualAction;
    QAction* m_scrollDragAction;
};
