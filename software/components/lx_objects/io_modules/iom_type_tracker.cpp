/*
 * Finds the module that owns a handler type, sets up missing free-id vectors and streams both
 * maps.
 */
#include "io_modules/iom_type_tracker.h"

#include <QtCore/QUuid>

#include "stream/stream_containers.h"

namespace iom_type_tracker_detail {

constexpr uint16_t LEGACY_MAP_BEFORE = 122;

} // namespace iom_type_tracker_detail

uint32_t IoMTypeTracker::ownerOf(const IoMTypeKey& key) const
{
    const auto found = owners.find(key);
    return found == owners.end() ? 0xFFFFFFFFu : found->second;
}

void IoMTypeTracker::initialiseFreeIds(uint32_t triggers, uint32_t conditions, uint32_t actions)
{
    const std::pair<uint32_t, uint32_t> sizes[] = {{16, triggers}, {17, conditions}, {18, actions}};
    for (const auto& [arrayId, size] : sizes) {
        // Skipping keeps ids that are already taken marked as taken when this runs on a tracker
        // that was read from a stream.
        if (freeTypeIds.contains(arrayId))
            continue;
        bitvector free(size);
        free.set();
        freeTypeIds.emplace(arrayId, std::move(free));
    }
}

void IoMTypeTracker::read(InStream& in)
{
    in >> owners;
    if (in.version() < iom_type_tracker_detail::LEGACY_MAP_BEFORE) {
        // The extra map lies between the two others, so it has to be read to reach freeTypeIds;
        // its content is discarded.
        std::map<QUuid, uint32_t> dropped;
        in >> dropped;
    }
    in >> freeTypeIds;
}

void IoMTypeTracker::write(OutStream& out) const
{
    out << owners << freeTypeIds;
}
