/*
 * Gives each event class its own Qt type number, kept in a static local of its eventType().
 * Constructors and handlers ask the same method, so they agree on the number while the process
 * runs.
 */
#include "appengine/zelvo_app_events.h"

namespace {

QEvent::Type registeredAppEventType()
{
    return QEvent::Type(QEvent::registerEventType());
}

} // namespace

QEvent::Type ApplicationLaunchedEvent::eventType()
{
    static const QEvent::Type type = registeredAppEventType();
    return type;
}

QEvent::Type SetProjectModifiedEvent::eventType()
{
    static const QEvent::Type type = registeredAppEventType();
    return type;
}

QEvent::Type ShowHelperEvent::eventType()
{
    static const QEvent::Type type = registeredAppEventType();
    return type;
}

QEvent::Type HideHelperEvent::eventType()
{
    static const QEvent::Type type = registeredAppEventType();
    return type;
}
