#include "ru_dev/operations/universe_operations.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "output/edmx_pass_through_bus.h"
#include "output/media_clip.h"
#include "output/remote_device.h"
#include "ru_dev/operations/remote_device_operations.h"

namespace universe_operations_detail {

constexpr Archive::ArrayId KINET_POWER_SUPPLY_KIND = KinetPowerSupply::ARRAY_ID;

// The port mode of a KUV I/O unit while no universe drives its port.
constexpr uint8_t SERIAL_PORT_MODE = 1;

// Takes the universe's data out of every recording that holds some, returning each such
// recording's universe map as it was.
std::map<Archive::ObjectId, DmxRecordingUniverseMap::UniverseMap> removeUniverseFromRecordings(uint32_t universeId)
{
    std::map<Archive::ObjectId, DmxRecordingUniverseMap::UniverseMap> kept;
    for (auto it = Archive::iterateForEdit<DmxRecording>(); it.advance();) {
        if (!it->usesUniverse(universeId))
            continue;
        kept.emplace(it->objectId(), it->universeMap);
        it.edit()->removeUniverse(universeId);
    }
    return kept;
}

void removeSet(const bitvector& ids, PellixOperations::DeletedUniverseList* deleted)
{
    for (size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
        PellixOperations::DeletedUniverse record = PellixOperations::removeUniverse(int32_t(id));
        if (deleted)
            deleted->push_back(std::move(record));
    }
}

} // namespace universe_operations_detail

namespace PellixOperations {

int32_t createUniverse(int32_t controllerId, const UniverseAddress& address)
{
    auto universe = Archive::ObjectPtr<Universe>::fromNewObject(new Universe(uint32_t(controllerId), address), 0, 0);
    Archive::ObjectId universeId = Archive::INVALID_OBJECT;
    Archive::add(Universe::ARRAY_ID, universeId, universe);
    UsageTracker::universePatched(*universe);
    return int32_t(universeId);
}

DeletedUniverse removeUniverse(int32_t universeId)
{
    using namespace universe_operations_detail;
    DeletedUniverse deleted;
    deleted.universe = universeId < 0 ? Archive::ObjectPtr<Universe>()
                                      : Archive::edit<Universe>(Archive::ObjectId(universeId));
    if (!deleted.universe)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, Archive::ObjectId(universeId),
                                         Universe::ARRAY_ID);
    const Universe& universe = *deleted.universe;
    Archive::remove(Universe::ARRAY_ID, deleted.universe);
    if (universe.address().kind() == UniverseAddress::KuvDmx)
        deleted.deviceMode = setRemoteDeviceMode(universe.address().value(), SERIAL_PORT_MODE);
    deleted.passThroughBus = UsageTracker::edmxBusOfUniverse(universeId);
    if (deleted.passThroughBus != -1) {
        auto bus = Archive::edit<EdmxPassThroughBus>(Archive::ObjectId(deleted.passThroughBus));
        const std::vector<uint32_t>& listed = bus->universes();
        deleted.busPosition = size_t(std::find(listed.begin(), listed.end(), uint32_t(universeId)) - listed.begin());
        bus->removeUniverse(uint32_t(universeId));
    }
    UsageTracker::universeUnpatched(universe);
    deleted.recordings = removeUniverseFromRecordings(uint32_t(universeId));
    return deleted;
}

void restoreUniverse(DeletedUniverse& deleted)
{
    using namespace universe_operations_detail;
    if (deleted.isEmpty())
        return;
    Archive::restore(Universe::ARRAY_ID, deleted.universe);
    const Universe& universe = *deleted.universe;
    const uint32_t universeId = universe.objectId();
    if (universe.address().kind() == UniverseAddress::KuvDmx && deleted.deviceMode)
        setRemoteDeviceMode(universe.address().value(), *deleted.deviceMode);
    UsageTracker::universePatched(universe);
    for (const auto& [recordingId, universeMap] : deleted.recordings)
        if (const auto recording = Archive::edit<DmxRecording>(recordingId))
            recording->universeMap = universeMap;
    if (deleted.passThroughBus != -1)
        if (const auto bus = Archive::edit<EdmxPassThroughBus>(Archive::ObjectId(deleted.passThroughBus)))
            bus->insertUniverse(deleted.busPosition, universeId);
    deleted = DeletedUniverse();
}

void removeUniverses(const bitvector& universes, DeletedUniverseList& deleted)
{
    using namespace universe_operations_detail;
    removeSet(universes, &deleted);
}

void restoreUniverses(DeletedUniverseList& deleted, bitvector& universes)
{
    for (DeletedUniverse& record : deleted) {
        if (record.isEmpty())
            continue;
        const size_t universeId = record.universe->objectId();
        restoreUniverse(record);
        if (universeId >= universes.size())
            universes.resize(universeId + 1);
        universes.set(universeId);
    }
    deleted.clear();
}

void deleteUniverses(const bitvector& universes)
{
    using namespace universe_operations_detail;
    removeSet(universes, nullptr);
}

int32_t createKinetPowerSupply(const KinetPowerSupplyDescription& description, int32_t userNumber)
{
    using namespace universe_operations_detail;
    uint32_t number = 0;
    if (userNumber > 0 && UsageTracker::isNumberFree(KINET_POWER_SUPPLY_KIND, uint32_t(userNumber), -1)) {
        number = uint32_t(userNumber);
        UsageTracker::claimNumber(KINET_POWER_SUPPLY_KIND, number, true, -1);
    } else {
        number = UsageTracker::allocateNumber(KINET_POWER_SUPPLY_KIND, -1);
    }
    UserObjectId id{int32_t(number), QString()};
    id.setName(description.name);
    auto supply = Archive::ObjectPtr<KinetPowerSupply>::fromNewObject(
        new KinetPowerSupply(description.type, id, description.ipAddress), 0, 0);
    Archive::ObjectId supplyId = Archive::INVALID_OBJECT;
    Archive::add(KinetPowerSupply::ARRAY_ID, supplyId, supply);
    UsageTracker::updateKinetPowerSupply(int32_t(description.ipAddress), int32_t(supplyId), true);
    UsageTracker::updateKinetPowerSupplyNumber(int32_t(number), int32_t(supplyId), true);
    return int32_t(supplyId);
}

void deleteKinetPowerSupplies(const bitvector& supplies)
{
    using namespace universe_operations_detail;
    for (size_t id = supplies.find_first(); id != bitvector::npos; id = supplies.find_next(id)) {
        const auto supply = Archive::getCurrent<KinetPowerSupply>(Archive::ObjectId(id));
        if (!supply)
            throw Archive::archive_exception(Archive::ErrorCode::FindError, Archive::ObjectId(id),
                                             KinetPowerSupply::ARRAY_ID);
        Archive::remove(KinetPowerSupply::ARRAY_ID, supply);
        UsageTracker::updateKinetPowerSupply(int32_t(supply->ipAddress()), int32_t(id), false);
        const int32_t number = supply->userObjectId().number();
        UsageTracker::releaseNumber(KINET_POWER_SUPPLY_KIND, uint32_t(number), -1);
        UsageTracker::updateKinetPowerSupplyNumber(number, int32_t(id), false);
    }
}

} // namespace PellixOperations
