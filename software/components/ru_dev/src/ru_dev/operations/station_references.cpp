/*
 * Strips the pages of given spaces or groups from touch stations. Both removers pass a page kind
 * and an id set to one shared routine. It scans a station's current version first and opens a
 * writable copy only when something matches, so untouched stations are not edited.
 */
#include "ru_dev/operations/station_references.h"

#include <iterator>

#include "appengine/usage_bits.h"
#include "archive/typed_access.h"
#include "stations/touch_station.h"
#include "stations/touch_types.h"

namespace PellixOperations {

namespace station_references_detail {

constexpr size_t STATION_BITS = 100;

// The size check must come first, as a set can be narrower than the id: with 100 bits, id 100
// gives false instead of a test past the end.
bool names(const bitvector& ids, uint32_t id)
{
    return id < ids.size() && ids.test(id);
}

void removeFromStations(int32_t pageKind, const bitvector& objects, const bitvector& stations)
{
    UsageBits::forEachBit(stations, [&](uint32_t stationId) {
        const auto current = Archive::getCurrent<TouchStation>(Archive::ObjectId(stationId));
        if (!current)
            return;
        // Scan and edit share this test, so a station opened for editing has something to lose.
        const auto affects = [&](const Touch::FixturePageKey& key) {
            return int32_t(key.kind) == pageKind && names(objects, key.id);
        };
        bool touched = false;
        for (const PageSet& pages : current->pageSets) {
            for (const auto& [key, list] : pages.fixturePages)
                touched = touched || affects(key);
            touched = touched || (pages.defaultPage.target && affects(*pages.defaultPage.target));
        }
        if (!touched)
            return;
        auto station = Archive::edit<TouchStation>(Archive::ObjectId(stationId));
        for (PageSet& pages : station->pageSets) {
            std::erase_if(pages.fixturePages, [&](const auto& entry) { return affects(entry.first); });
            if (pages.defaultPage.target && affects(*pages.defaultPage.target))
                pages.defaultPage = PageIdentifier();
            // Comes after the erasing and the reset, so the check sees only the pages that are
            // left.
            pages.validateInitialPage();
        }
    });
}

} // namespace station_references_detail

using namespace station_references_detail;

void removeGroupsFromStations(const bitvector& groups, const bitvector& stations)
{
    removeFromStations(Touch::PageKey::GROUP, groups, stations);
}

void removeSpacesFromStations(const bitvector& spaces, const bitvector& stations)
{
    removeFromStations(Touch::PageKey::SPACE, spaces, stations);
}

bitvector allStations()
{
    bitvector stations(STATION_BITS);
    // Ids from 100 up are skipped, as they have no bit in the set.
    for (auto it = Archive::iterateCurrent<Station>(); it.advance();)
        if (it->objectId() < STATION_BITS)
            stations.set(it->objectId());
    return stations;
}

} // namespace PellixOperations
