/*
 * Gives each plan event class its own Qt type number from a function-local static, so the number a
 * constructor stamps on an event equals the one a receiver compares against.
 */
#include "korvel_widgets/canvas/plan_scene_events.h"

QEvent::Type GraphicsSceneEnterEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type GraphicsSceneLeaveEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type ViewAutoScrollEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type FitInViewRequestEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}
