#include "archive/change_delivery.h"

#include "archive/array.h"
#include "archive/transponder_list.h"

namespace Archive {

void deliverChangeNotifications(Database&, std::vector<ArrayCommitChanges>& changes)
{
    // Transponders made while this commit is being announced, by its own
    // receivers or by other threads, hear from the next commit on: whether one
    // would be called otherwise would depend on its address and its array's place.
    const uint64_t registeredBefore = TransponderList::nextRegistrationSerial();
    for (ArrayCommitChanges& entry : changes)
        entry.array->emitChangeSignals(std::move(entry.changes), registeredBefore);
}

} // namespace Archive
