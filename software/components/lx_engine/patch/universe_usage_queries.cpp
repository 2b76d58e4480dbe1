/*
 * Answers each question by walking the stored universes or controllers from the start and
 * comparing fields, without keeping anything between calls. Absent arrays or negative ids give -1
 * or an empty result, and single-result searches stop at the first match in iteration order.
 */
#include "patch/universe_usage_queries.h"

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/controller.h"
#include "output/universe.h"
#include "playback/engine_limits.h"

namespace {

bool hasArray(Archive::ArrayId arrayId)
{
    // The database test has to come first, so that the array is looked up only when a database is
    // current.
    return Archive::currentDatabase() != Archive::NO_DATABASE && Archive::findArray(arrayId);
}

// The controller whose first DMX output this one takes over; -1 when none.
int32_t takesOverFrom(const Controller& controller)
{
    // The port field is read for this one kind only; for the others its value has no effect.
    if (controller.kind() != Controller::Hvs)
        return -1;
    const uint32_t value = controller.secondDmxPortController();
    return value == Controller::NONE ? -1 : static_cast<int32_t>(value);
}

} // namespace

int32_t UniverseUsageQueries::universeForRemoteDevice(int32_t remoteDeviceId) const
{
    if (remoteDeviceId < 0 || !hasArray(Universe::ARRAY_ID))
        return -1;
    auto it = Archive::iterate<Universe>();
    while (it.advance()) {
        // Device 0 means no link, so asking for device 0 gives -1 even though it passes the check
        // above.
        if (it->address().device() != 0 && it->address().device() == static_cast<uint32_t>(remoteDeviceId))
            return static_cast<int32_t>(it.current().objectId());
    }
    return -1;
}

std::set<int32_t> UniverseUsageQueries::universesOf(int32_t controllerId) const
{
    std::set<int32_t> universes;
    if (controllerId < 0 || !hasArray(Universe::ARRAY_ID))
        return universes;
    auto it = Archive::iterate<Universe>();
    while (it.advance()) {
        if (static_cast<int32_t>(it->ownerValue()) == controllerId)
            universes.insert(static_cast<int32_t>(it.current().objectId()));
    }
    return universes;
}

int32_t UniverseUsageQueries::findUniverse(int32_t controllerId, const UniverseAddress& address) const
{
    if (controllerId < 0 || !hasArray(Universe::ARRAY_ID))
        return -1;
    auto it = Archive::iterate<Universe>();
    while (it.advance()) {
        // Kind and number decide the match; the address's device is not compared.
        if (static_cast<int32_t>(it->ownerValue()) == controllerId && it->address().kind() == address.kind()
            && it->address().number() == address.number())
            return static_cast<int32_t>(it.current().objectId());
    }
    return -1;
}

bitvector UniverseUsageQueries::controllersWithLink() const
{
    bitvector linked(Pellix::MAX_CONTROLLER_OBJECTS);
    if (!hasArray(Controller::ARRAY_ID))
        return linked;
    auto it = Archive::iterate<Controller>();
    while (it.advance()) {
        const int32_t owner = takesOverFrom(*it);
        // Owner ids come from stored data, so they are checked against the vector's size before a
        // bit is set.
        if (owner >= 0 && owner < Pellix::MAX_CONTROLLER_OBJECTS)
            linked.set(static_cast<size_t>(owner));
    }
    return linked;
}

int32_t UniverseUsageQueries::linkedController(int32_t controllerId) const
{
    // The negative check is essential: takesOverFrom returns -1 for an unlinked controller, so a
    // search for -1 would match the first of those.
    if (controllerId < 0 || !hasArray(Controller::ARRAY_ID))
        return -1;
    auto it = Archive::iterate<Controller>();
    while (it.advance()) {
        if (takesOverFrom(*it) == controllerId)
            return static_cast<int32_t>(it.current().objectId());
    }
    return -1;
}

const UniverseUsageQueries& UniverseUsageQueries::stored()
{
    static const UniverseUsageQueries queries;
    return queries;
}
