#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "output/universe_address.h"
#include "stream/bitvector.h"

class InStream;
class OutStream;

// Which universes (ObjectIds of array 30) a recording of DMX input holds data for, keyed
// by bit positions of the recording's bit vector. DmxRecording derives from this, so its
// universe map, the readers of the two layouts that preceded it and the universe queries
// are the recording's own members.
class DmxRecordingUniverseMap
{
public:
    using UniverseMap = std::map<uint16_t, uint32_t>;
    // The earlier layouts kept other values under the same keys; they are read and dropped.
    using LegacyPairMap = std::map<uint16_t, std::pair<uint16_t, uint16_t>>;
    using LegacyAddressMap = std::map<uint16_t, UniverseAddress>;

    // The stream versions that held each layout, after the recording's other fields.
    static constexpr uint16_t PAIR_MAP_VERSION = 684;
    static constexpr uint16_t ADDRESS_MAP_VERSION = 690;
    static constexpr uint16_t UNIVERSE_MAP_VERSION = 702;

    // Both empty `map` first; a key listed twice ends with the value read last.
    static void readLegacyPairMap(InStream& in, LegacyPairMap& map);
    static void readLegacyAddressMap(InStream& in, LegacyAddressMap& map);

    // True when some entry holds the universe; keys are never compared with it.
    bool usesUniverse(uint32_t universeId) const;
    // Erases the entries under the set bits of `recordedBits` that hold the universe.
    void removeUniverse(const bitvector& recordedBits, uint32_t universeId);

    // What the recording's stream holds after its other fields: nothing before the pair
    // map, a legacy map (dropped) up to version 701, the universe map from 702 on. The map
    // is empty after an older stream.
    void readUniverseMap(InStream& in);
    void writeUniverseMap(OutStream& out) const;

    UniverseMap universeMap;
};
