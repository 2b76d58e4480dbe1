#pragma once

// Events exchanged between plan views and plan scenes. Each type number is registered
// once, at first use, and kept for the life of the process.

#include <QEvent>
#include <QPointF>
#include <QRectF>

class QWidget;

// A view tells its scene that the mouse entered its viewport.
class GraphicsSceneEnterEvent : public QEvent
{
public:
    GraphicsSceneEnterEvent(QWidget* sourceView, const QPointF& enterPosition)
        : QEvent(eventType()), sourceView(sourceView), enterPosition(enterPosition)
    {
    }
    static QEvent::Type eventType();

    QWidget* sourceView;
    QPointF enterPosition;
};

// A view tells its scene that the mouse left its viewport.
class GraphicsSceneLeaveEvent : public QEvent
{
public:
    explicit GraphicsSceneLeaveEvent(QWidget* sourceView) : QEvent(eventType()), sourceView(sourceView) {}
    static QEvent::Type eventType();

    QWidget* sourceView;
};

// A view has just auto-scrolled by this distance in scene units.
class ViewAutoScrollEvent : public QEvent
{
public:
    explicit ViewAutoScrollEvent(const QPointF& sceneDelta) : QEvent(eventType()), sceneDelta(sceneDelta) {}
    static QEvent::Type eventType();

    QPointF sceneDelta;
};

// A scene asks its views to show a rectangle (scene coordinates).
class FitInViewRequestEvent : public QEvent
{
public:
    explicit FitInViewRequestEvent(const QRectF& rect) : QEvent(eventType()), rect(rect) {}
    static QEvent::Type eventType();

    QRectF rect;
};
