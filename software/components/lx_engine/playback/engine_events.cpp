/*
 * Builds the events that carry a frame's changes, each taking its data from the caller at
 * construction. Every class holds its Qt event type in a function-local static, so its constructor
 * and its receivers see the same number.
 */
#include "playback/engine_events.h"

#include <utility>

namespace PlaybackAPI {

namespace {
// Each call claims a new number from Qt, so a class must call this once and keep the result.
QEvent::Type registeredType()
{
    return static_cast<QEvent::Type>(QEvent::registerEventType());
}
} // namespace

SpaceStatesChangeEvent::SpaceStatesChangeEvent(std::set<uint32_t>&& spaces, std::vector<SceneStateEntry>&& stateEntries)
    : QEvent(eventType()), changedSpaces(std::move(spaces)), entries(std::move(stateEntries))
{
}

QEvent::Type SpaceStatesChangeEvent::eventType()
{
    static const QEvent::Type type = registeredType();
    return type;
}

SpaceOverrideChangeEvent::SpaceOverrideChangeEvent(std::map<OverrideTarget, OverrideValues>&& values)
    : QEvent(eventType()), overrides(std::move(values))
{
}

QEvent::Type SpaceOverrideChangeEvent::eventType()
{
    static const QEvent::Type type = registeredType();
    return type;
}

GroupFaderChangeEvent::GroupFaderChangeEvent(bitvector& bits, uint8_t faderKind) : QEvent(eventType()), kind(faderKind)
{
    // The event takes the caller's bits here; the levels stay zero until the code that creates the
    // event fills them in.
    changed.swap(bits);
    bits.clear();
}

QEvent::Type GroupFaderChangeEvent::eventType()
{
    static const QEvent::Type type = registeredType();
    return type;
}

ActiveTagsChangeEvent::ActiveTagsChangeEvent(const bitvector& active, const bitvector& newly)
    : QEvent(eventType()), activeTags(active), newlyActive(newly)
{
}

QEvent::Type ActiveTagsChangeEvent::eventType()
{
    static const QEvent::Type type = registeredType();
    return type;
}

} // namespace PlaybackAPI
