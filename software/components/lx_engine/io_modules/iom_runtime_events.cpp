/*
 * Gives each request class a Qt event type of its own and copies the trigger event into the two
 * requests that carry one. The runtime manager picks the cast by comparing these types, so no two
 * classes may share one.
 */
#include "io_modules/iom_runtime_events.h"

namespace iom_runtime_events_detail {

QEvent::Type registeredType()
{
    // Yields a new number at each call, so the result has to be kept by the caller.
    return static_cast<QEvent::Type>(QEvent::registerEventType());
}

} // namespace iom_runtime_events_detail

using iom_runtime_events_detail::registeredType;

QEvent::Type IoMEvent::eventType()
{
    // A local static is initialised once, even when several threads post their first event at the
    // same time.
    static const QEvent::Type type = registeredType();
    return type;
}

IoMActionEvent::IoMActionEvent(std::shared_ptr<const IoMTriggerData> data, const TriggerEvent& event)
    : QEvent(eventType()), data(std::move(data))
{
    // The parameter hides the member of the same name, hence "this->".
    this->event.copyFrom(event);
}

QEvent::Type IoMActionEvent::eventType()
{
    static const QEvent::Type type = registeredType();
    return type;
}

QEvent::Type IoMBroadcastEvent::eventType()
{
    static const QEvent::Type type = registeredType();
    return type;
}

QEvent::Type IoMClearMatchDataEvent::eventType()
{
    static const QEvent::Type type = registeredType();
    return type;
}

QEvent::Type IoMMatchEvent::eventType()
{
    static const QEvent::Type type = registeredType();
    return type;
}

QEvent::Type IoMRefreshEvent::eventType()
{
    static const QEvent::Type type = registeredType();
    return type;
}

IoMTestConditionEvent::IoMTestConditionEvent(std::shared_ptr<const IoMTriggerData> condition, const TriggerEvent& event,
                                             bool invert)
    : QEvent(eventType()), condition(std::move(condition)), invert(invert)
{
    this->event.copyFrom(event);
}

QEvent::Type IoMTestConditionEvent::eventType()
{
    static const QEvent::Type type = registeredType();
    return type;
}
