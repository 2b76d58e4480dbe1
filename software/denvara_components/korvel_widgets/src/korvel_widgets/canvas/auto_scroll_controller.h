#pragma once

// Scrolls a scroll area while the pointer is held in a band along (or beyond) the edge
// of its viewport during a drag; the step grows with the distance beyond the edge. Given
// bounds, it brings their edge to the viewport's edge and no further.

#include <functional>

#include <QObject>
#include <QPoint>
#include <QRectF>

class QAbstractScrollArea;

class AutoScrollController : public QObject
{
    Q_OBJECT

public:
    enum Direction { Horizontal = 1, Vertical = 2 };

    explicit AutoScrollController(QAbstractScrollArea* area, QObject* parent = nullptr);

    // True when the viewport point lies in an edge band or outside the viewport.
    bool isNearEdge(const QPoint& point) const;
    void start(int directions);
    void stop(int directions);
    void setInterval(qint64 milliseconds) { m_interval = milliseconds; }

    int directions() const { return m_directions; }
    bool isRunning() const { return m_timerId != 0; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void setMargins(int left, int top, int right, int bottom);
    void setAccelerationDistance(uint distance) { m_accelerationDistance = distance; }
    void setSteps(uint minimum, uint maximum);
    // What may be scrolled into view, in viewport coordinates, asked at every tick: a step
    // stops where an edge of it meets the viewport's edge, and none is made once it is
    // there. Without bounds (or with a null rectangle) the scroll bars' range is the limit.
    using Bounds = std::function<QRectF()>;
    void setBounds(Bounds bounds) { m_bounds = std::move(bounds); }
    qint64 interval() const { return m_interval; }

    // One tick of the timer; public so that the owner's tests can step it.
    void tick();

signals:
    void scrolled(QPoint step);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int stepFor(int beyond) const;
    // The step cut so that the bounds' edge does not pass the viewport's.
    static int boundedStep(int step, double lowEdge, double highEdge, double extent);
    void killTimer();

    int m_directions = 0;
    bool m_enabled = true;
    int m_marginLeft = 16;
    int m_marginTop = 16;
    int m_marginRight = 16;
    int m_marginBottom = 16;
    uint m_accelerationDistance = 64;
    uint m_minimumStep = 16;
    uint m_maximumStep = 64;
    int m_timerId = 0;
    qint64 m_interval = 50;
    QAbstractScrollArea* m_area;
    Bounds m_bounds;
};
