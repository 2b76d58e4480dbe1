#include "playback/output_drivers.h"

#include <iterator>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/universe.h"
#include "playback/drivers/art_net_output_driver.h"
#include "playback/drivers/dmx_output_driver.h"
#include "playback/drivers/kinet_output_driver.h"
#include "playback/drivers/kuv_dmx_output_driver.h"
#include "playback/drivers/sacn_output_driver.h"
#include "playback/drivers/wyk_output_driver.h"

OutputDrivers::OutputDrivers(int32_t controllerId) : m_controllerId(controllerId) {}

OutputDrivers::~OutputDrivers() = default;

namespace output_drivers_detail {

using DriverFactory = std::unique_ptr<OutputDriver> (*)(int32_t controllerId, uint16_t kind);

template <typename Driver>
std::unique_ptr<OutputDriver> makeOf(int32_t controllerId, uint16_t)
{
    return std::make_unique<Driver>(controllerId);
}

std::unique_ptr<OutputDriver> makeWyk(int32_t controllerId, uint16_t kind)
{
    return std::make_unique<WykOutputDriver>(controllerId, kind);
}

struct DriverRow
{
    UniverseAddress::Kind kind;
    DriverFactory make; // null: the engine drives no output of this kind
};

// One row per row of OUTPUT_KINDS, in the same order.
constexpr DriverRow DRIVER_FACTORIES[] = {
    {UniverseAddress::Dmx, &makeOf<DmxOutputDriver>},
    {UniverseAddress::Velloc, nullptr},
    {UniverseAddress::ArtNet, &makeOf<ArtNetOutputDriver>},
    {UniverseAddress::Kinet, &makeOf<KinetOutputDriver>},
    {UniverseAddress::Sacn, &makeOf<SacnOutputDriver>},
    {UniverseAddress::Dvi, nullptr},
    {UniverseAddress::KuvDmx, &makeOf<KuvDmxOutputDriver>},
    {UniverseAddress::WykDmx, &makeWyk},
    {UniverseAddress::WykSdi, &makeWyk},
    {UniverseAddress::Dali, nullptr},
    {UniverseAddress::KVessaQuibbet, nullptr},
};

constexpr bool driverRowsMatchOutputKinds()
{
    if (std::size(DRIVER_FACTORIES) != OUTPUT_KINDS.size())
        return false;
    for (size_t i = 0; i < OUTPUT_KINDS.size(); ++i) {
        if (DRIVER_FACTORIES[i].kind != OUTPUT_KINDS[i].kind)
            return false;
    }
    return true;
}
static_assert(driverRowsMatchOutputKinds(), "DRIVER_FACTORIES needs one row per OUTPUT_KINDS row, in its order");

} // namespace output_drivers_detail

std::unique_ptr<OutputDriver> OutputDrivers::makeDriver(uint16_t kind, int32_t controllerId)
{
    using namespace output_drivers_detail;
    const OutputKind* row = outputKind(kind);
    if (!row)
        return nullptr;
    const DriverFactory make = DRIVER_FACTORIES[row - OUTPUT_KINDS.data()].make;
    return make ? make(controllerId, kind) : nullptr;
}

OutputDriver* OutputDrivers::driver(uint16_t kind) const
{
    auto it = m_drivers.find(kind);
    return it == m_drivers.end() ? nullptr : it->second.driver.get();
}

int32_t OutputDrivers::universeCount(uint16_t kind) const
{
    auto it = m_drivers.find(kind);
    return it == m_drivers.end() ? 0 : it->second.universes;
}

void OutputDrivers::create(const Universe& universe, bool flag)
{
    const uint16_t kind = universe.address().kind();
    auto it = m_drivers.find(kind);
    if (it == m_drivers.end()) {
        std::unique_ptr<OutputDriver> made = makeDriver(kind, m_controllerId);
        if (!made)
            return;
        it = m_drivers.emplace(kind, Entry{std::move(made), 0}).first;
    }
    ++it->second.universes;
    it->second.driver->addUniverse(universe, flag);
}

void OutputDrivers::removeUniverse(const Universe& universe)
{
    auto it = m_drivers.find(universe.address().kind());
    if (it == m_drivers.end())
        return;
    if (it->second.universes-- <= 1) {
        m_drivers.erase(it);
        return;
    }
    it->second.driver->removeUniverse(universe);
}

void OutputDrivers::refreshAll()
{
    for (auto& [kind, entry] : m_drivers)
        entry.driver->refreshController();
}

bool OutputDrivers::flushAll()
{
    bool any = false;
    for (auto& [kind, entry] : m_drivers)
        any = entry.driver->flush() || any;
    return any;
}

void OutputDrivers::patchElement(const Universe& universe, const FixtureModelElement& definition,
                                 const PatchRecord& record, PlayFixElement& player)
{
    if (OutputDriver* d = driver(universe.address().kind()))
        d->patchElement(universe, definition, record, player);
}

void OutputDrivers::unpatchRange(const Universe& universe, const PatchRecord& record)
{
    if (OutputDriver* d = driver(universe.address().kind()))
        d->unpatchRange(universe, record);
}

void OutputDrivers::swapChannels(const Universe& universe, UniverseChannels& channels)
{
    if (OutputDriver* d = driver(universe.address().kind()))
        d->swapChannels(universe, channels);
}

const std::vector<OutputChannel>* OutputDrivers::channels(const Universe& universe) const
{
    const OutputDriver* d = driver(universe.address().kind());
    return d ? d->channels(universe) : nullptr;
}

bool OutputDrivers::parkChannel(const Universe& universe, int32_t channel, uint8_t level)
{
    OutputDriver* d = driver(universe.address().kind());
    return d && d->parkChannel(universe, channel, level);
}

void OutputDrivers::unparkChannel(const Universe& universe, int32_t channel)
{
    if (OutputDriver* d = driver(universe.address().kind()))
        d->unparkChannel(universe, channel);
}

namespace {
Archive::ConstObjectPtr<Universe> storedUniverse(int32_t universeId)
{
    if (universeId < 0 || !Archive::findArray(Universe::ARRAY_ID))
        return {};
    return Archive::get<Universe>(static_cast<Archive::ObjectId>(universeId));
}
} // namespace

const std::vector<OutputChannel>* OutputDrivers::channels(int32_t universeId) const
{
    const auto universe = storedUniverse(universeId);
    return universe ? channels(*universe) : nullptr;
}

bool OutputDrivers::parkChannel(int32_t universeId, int32_t channel, uint8_t level)
{
    const auto universe = storedUniverse(universeId);
    return universe && parkChannel(*universe, channel, level);
}

void OutputDrivers::unparkChannel(int32_t universeId, int32_t channel)
{
    if (const auto universe = storedUniverse(universeId))
        unparkChannel(*universe, channel);
}
