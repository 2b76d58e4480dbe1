/*
 * Tests planned additions against fixed product limits and against the capacity checks of
 * PellixOperations, before anything is created. The checks count what UsageTracker or the archive
 * holds now, add the requested amount, and pass or refuse. Combined checks chain with
 * short-circuit operators, so the first refusal ends the test and later checks are not run. The
 * fixture-number check also credits numbers that the same edit is going to release.
 */
#include "commands/operations/product_limit_checks.h"

#include <algorithm>

#include <QCoreApplication>
#include <QObject>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "ru_dev/commands/command_refusal.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/fixture_operations.h"

namespace ZelvoOperations {
namespace zelvo_capacity_detail {

// The kinds that share EDMX_OUTPUT_LIMIT. The switch in checkUniverseCapacity lists the same
// three, so a change here has to be made there too.
bool isEdmxKind(uint16_t kind)
{
    return kind == UniverseAddress::ArtNet || kind == UniverseAddress::Kinet || kind == UniverseAddress::Sacn;
}

// Walks the universes in the archive on each call, so there is no stored count to keep in step.
uint64_t edmxUniverseCount()
{
    uint64_t count = 0;
    for (auto it = Archive::iterate<Universe>(); it.advance();)
        if (isEdmxKind(it->address().kind()))
            ++count;
    return count;
}

// Counts beyond int are far above every limit; the texts take them clamped.
int textCount(uint64_t count)
{
    return count > uint64_t(INT32_MAX) ? INT32_MAX : int(count);
}

} // namespace zelvo_capacity_detail

bool checkTouchDeviceCapacity(uint64_t count)
{
    // The limit itself is allowed: with 30 stations, 2 more give 32 and pass, while 3 more give 33
    // and are refused.
    if (UsageTracker::touchStationCount() + count <= TOUCH_DEVICE_LIMIT)
        return true;
    return refuseWithMessage(QObject::tr("Maximum number of touch devices reached."),
                             QObject::tr("You cannot create any more touch devices in this project."));
}

bool checkEdmxOutputCapacity(uint64_t count)
{
    using namespace zelvo_capacity_detail;
    const uint64_t existing = edmxUniverseCount();
    // A project at or above the limit gets 0 instead of a wrapped unsigned difference. With 18
    // existing outputs 2 remain, so a count of 2 passes and 3 is refused.
    const uint64_t remaining = existing < EDMX_OUTPUT_LIMIT ? EDMX_OUTPUT_LIMIT - existing : 0;
    // A count of 0 passes even in a full project; checkUniverseListCapacity needs this for lists
    // without eDMX addresses.
    if (remaining >= count)
        return true;
    const QString informative =
        remaining > 0 ? QCoreApplication::translate("ZelvoOperations",
                                                    "You can only create %n more eDMX output(s) in this project.",
                                                    nullptr, textCount(remaining))
                      : QCoreApplication::translate(
                            "ZelvoOperations",
                            "You have already added the maximum allowed number (%1) of eDMX outputs in this project.")
                            .arg(EDMX_OUTPUT_LIMIT);
    return refuseWithMessage(
        QCoreApplication::translate("ZelvoOperations", "There is insufficient capacity to create these outputs."),
        informative);
}

#pragma GCC diagnostic push
// Every kind is listed and none falls to a default: a new kind is a compile error here.
#pragma GCC diagnostic error "-Wswitch"
bool checkUniverseCapacity(uint16_t addressKind, uint64_t count)
{
    using namespace zelvo_capacity_detail;
    const OutputKind* row = outputKind(addressKind);
    if (!row)
        return false;
    switch (row->kind) {
    case UniverseAddress::ArtNet:
    case UniverseAddress::Kinet:
    case UniverseAddress::Sacn:
        // The eDMX limit comes first, and its refusal skips the general universe check, so the
        // user is not told twice.
        return checkEdmxOutputCapacity(count) && PellixOperations::hasCapacityForUniverses(count);
    case UniverseAddress::Dmx:
    case UniverseAddress::Dali:
    case UniverseAddress::KVessaQuibbet:
        return PellixOperations::hasCapacityForUniverses(count);
    // Refused, like a kind this version does not know.
    case UniverseAddress::Velloc:
    case UniverseAddress::Dvi:
    case UniverseAddress::KuvDmx:
    case UniverseAddress::WykDmx:
    case UniverseAddress::WykSdi:
        return false;
    }
    // Reached only when the row holds a value outside the listed enumerators; it is refused like
    // the unsupported kinds.
    return false;
}
#pragma GCC diagnostic pop

bool checkUniverseListCapacity(std::span<const UniverseAddress> addresses)
{
    using namespace zelvo_capacity_detail;
    // Only the eDMX entries count against the eDMX limit, but each entry counts as a universe: 3
    // sACN and 2 DMX addresses ask for 3 outputs and 5 universes.
    const auto edmx = std::count_if(addresses.begin(), addresses.end(),
                                    [](const UniverseAddress& address) { return isEdmxKind(address.kind()); });
    return checkEdmxOutputCapacity(uint64_t(edmx)) && PellixOperations::hasCapacityForUniverses(addresses.size());
}

bool checkFixtureCapacity(uint64_t count, const FixtureModel& fixtureModel)
{
    using namespace PellixOperations;
    // Elements scale with the type: 10 fixtures of a type with 4 elements need room for 10
    // fixtures, 10 instances and 40 elements.
    if (!hasCapacityForFixtures(count) || !hasCapacityForFixtureInstances(count)
        || !hasCapacityForFixtureElements(count * fixtureModel.elements.size()))
        return false;
    // A result of -1 means the type has no group yet, so room for one more group is needed as
    // well.
    if (UsageTracker::groupForFixtureModel(fixtureModel.spec.key.value()) != -1)
        return true;
    return checkGroupCapacity(1, true);
}

// Steps upward from 0, each search starting from the number found last. With 3, 5 and 9 free and 2
// needed, it stops after 5 and returns 2.
uint64_t freeFixtureNumbers(uint64_t needed)
{
    uint64_t free = 0;
    uint32_t number = 0;
    while (free < needed) {
        const uint32_t next = UsageTracker::nextFreeNumber(Fixture::ARRAY_ID, number, true, -1);
        // The search wraps round to the start of the pool once it has passed its end.
        if (next == 0 || next <= number)
            break;
        number = next;
        ++free;
    }
    return free;
}

bool checkFreeFixtureNumbers(uint64_t needed, uint64_t released)
{
    // Besides saving the search, this return keeps the unsigned subtraction below from wrapping.
    if (needed <= released)
        return true;
    // With 10 needed and 4 released, 6 more are searched for. If only 5 turn up, 5 + 4 = 9 falls
    // short and the message says 9. That total is exact, because a search that comes up short has
    // run through the whole pool.
    const uint64_t free = freeFixtureNumbers(needed - released);
    if (free + released >= needed)
        return true;
    return refuseWithMessage(QObject::tr("There are not enough free fixture numbers to add these fixtures."),
                             QObject::tr("Only %1 fixture numbers are free.").arg(free + released));
}

} // namespace ZelvoOperations
