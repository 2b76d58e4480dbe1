#include "output/dmx_recording_universe_map.h"

#include <algorithm>

#include "stream/stream_containers.h"

// The stream containers read a map exactly as these layouts were written: the map's
// frame, the count (checked against what is left), then each key and its framed value,
// a repeated key keeping the later value.

void DmxRecordingUniverseMap::readLegacyPairMap(InStream& in, LegacyPairMap& map)
{
    in >> map;
}

void DmxRecordingUniverseMap::readLegacyAddressMap(InStream& in, LegacyAddressMap& map)
{
    in >> map;
}

bool DmxRecordingUniverseMap::usesUniverse(uint32_t universeId) const
{
    return std::any_of(universeMap.begin(), universeMap.end(),
                       [universeId](const auto& entry) { return entry.second == universeId; });
}

void DmxRecordingUniverseMap::removeUniverse(const bitvector& recordedBits, uint32_t universeId)
{
    for (auto bit = recordedBits.find_first(); bit != bitvector::npos; bit = recordedBits.find_next(bit)) {
        // Keys are 16-bit, so no entry lies under a higher bit.
        if (bit > 0xFFFF)
            break;
        const auto found = universeMap.find(uint16_t(bit));
        if (found != universeMap.end() && found->second == universeId)
            universeMap.erase(found);
    }
}

void DmxRecordingUniverseMap::readUniverseMap(InStream& in)
{
    const uint16_t version = in.version();
    universeMap.clear();
    if (version >= UNIVERSE_MAP_VERSION) {
        in >> universeMap;
    } else if (version >= ADDRESS_MAP_VERSION) {
        LegacyAddressMap dropped;
        readLegacyAddressMap(in, dropped);
    } else if (version >= PAIR_MAP_VERSION) {
        LegacyPairMap dropped;
        readLegacyPairMap(in, dropped);
    }
}

void DmxRecordingUniverseMap::writeUniverseMap(OutStream& out) const
{
    out << universeMap;
}
