/*
 * Checks an id against the set's present size before setting its bit; the set never grows, and an
 * id equal to the size is already refused.
 */
#include "framebuilding/bounded_sets.h"

#include "os/log_message.h"

namespace BoundedSets {

bool setWithin(bitvector& set, uint32_t id, const char* what)
{
    if (id >= set.size()) {
        constexpr unsigned playbackCategory = 4;
        constexpr int warningSeverity = 2;
        logMessage(playbackCategory, warningSeverity, "%s %u is beyond the %u a set can hold; skipped\n", what, id,
                   unsigned(set.size()));
        return false;
    }
    set.set(id);
    return true;
}

} // namespace BoundedSets
