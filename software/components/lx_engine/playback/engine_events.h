#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <QEvent>
#include <QMetaType>

#include "playback/override_values.h"
#include "stream/bitvector.h"

namespace PlaybackAPI {

// What a scene is in its space, as published.
enum SceneState : uint8_t { Inactive = 0, Active = 1, Modified = 2, Overridden = 3, Disabled = 4 };

// One scene state change: the space slot, the low eight bits of the scene id, the state.
struct SceneStateEntry
{
    uint8_t space = 0;
    uint8_t scene = 0;
    uint8_t state = 0;

    bool operator==(const SceneStateEntry&) const = default;
};

// The spaces whose state changed in a frame, with the scene state changes in the order
// they were first noted. Posted by the engine thread to the application object.
class SpaceStatesChangeEvent : public QEvent
{
public:
    SpaceStatesChangeEvent(std::set<uint32_t>&& spaces, std::vector<SceneStateEntry>&& entries);
    static QEvent::Type eventType();

    std::set<uint32_t> changedSpaces;
    std::vector<SceneStateEntry> entries;
};

// The space and group overrides set in a frame, by target.
class SpaceOverrideChangeEvent : public QEvent
{
public:
    explicit SpaceOverrideChangeEvent(std::map<OverrideTarget, OverrideValues>&& overrides);
    static QEvent::Type eventType();

    std::map<OverrideTarget, OverrideValues> overrides;
};

// Group faders (kind 1: one bit per group id) or space masters (kind 3: 30 bits, with each
// changed space's level scaled to 0-0xFFFF) that changed in a frame.
class GroupFaderChangeEvent : public QEvent
{
public:
    // Takes the bit set over, leaving the caller's empty.
    GroupFaderChangeEvent(bitvector& changed, uint8_t kind);
    static QEvent::Type eventType();

    bitvector changed;
    uint8_t kind = 0;
    std::array<uint16_t, 30> levels{};
};

// The active tags after a frame's activations, and those that became active in it.
class ActiveTagsChangeEvent : public QEvent
{
public:
    ActiveTagsChangeEvent(const bitvector& activeTags, const bitvector& newlyActive);
    static QEvent::Type eventType();

    bitvector activeTags;
    bitvector newlyActive;
};

} // namespace PlaybackAPI

// Carried by the scene lists' state role and the scene-state signal.
Q_DECLARE_METATYPE(PlaybackAPI::SceneState)
