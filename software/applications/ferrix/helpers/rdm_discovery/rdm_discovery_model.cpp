/*
 * Turns discovery reports into a sorted device list, marks which devices overlap each other or the
 * existing patch, and proposes new start addresses in the channels left free. The steps build on
 * each other through the device flags and m_freeRanges: rebuildDevices creates the devices and
 * marks clashes, applyExistingPatch works out free ranges and patch conflicts, and autoAddress
 * moves the devices those flags single out. The Qt list model publishes the result by role, and
 * two filter proxies narrow it to the devices to patch and the devices to readdress. Addresses
 * held in the devices are 0-based.
 */
#include "helpers/rdm_discovery/rdm_discovery_model.h"

#include <algorithm>
#include <bitset>
#include <set>
#include <tuple>

#include "models/rdm_device_model.h"
#include "os/log_message.h"

namespace Rdm {

namespace {

constexpr unsigned DiscoveryLogCategory = 0;
constexpr int DiscoveryLogSeverity = 3;

// Two unlinked devices both carry NoFixture and so agree on the last point, while devices linked
// to different fixtures do not, even with the same type and address.
bool identicalDevices(const DiscoveryModel::DiscoveredDevice& a, const DiscoveryModel::DiscoveredDevice& b)
{
    return a.rdmKey == b.rdmKey && a.footprint == b.footprint && a.address == b.address && a.fixtureId == b.fixtureId;
}

// Devices that autoAddress moves as one unit to the same new address. It holds a single device
// unless perfect clashes are kept together; the pointers borrow from m_devices.
struct AddressGroup
{
    RdmKey rdmKey;
    uint32_t footprint = 0;
    std::vector<DiscoveryModel::DiscoveredDevice*> devices;
};

} // namespace

void DiscoveryModel::rebuildDevices(const std::vector<DeviceInfo>& reported,
                                    const std::function<uint32_t(const DeviceId&)>& fixtureOf)
{
    m_devices.clear();
    m_freeRanges.clear();
    // m_unplaced holds raw pointers into m_devices, so it has to be emptied together with the
    // devices it points at.
    m_unplaced.clear();
    for (const DeviceInfo& info : reported) {
        // A footprint of more channels than a universe has is no answer a device can mean:
        // no address would hold it, and readdressing it would stop every other device.
        if (info.dmxFootprint == 0 || info.dmxFootprint > UniverseChannels)
            continue;
        // fixtureModelKey and patchGroup keep their defaults here, so isPatchable() is false for a
        // new device until both have been filled in.
        auto device = std::make_unique<DiscoveredDevice>();
        device->uid = info.id;
        device->rdmKey = RdmKey(info.id.manufacturer, info.deviceModelId, info.currentPersonality);
        device->footprint = info.dmxFootprint;
        // A device without an address (0xFFFF) keeps 65535; a reported 0 is no valid DMX
        // address either and is treated the same way rather than wrapping round.
        device->address = (info.dmxStartAddress == 0xFFFF || info.dmxStartAddress == 0)
                              ? NoAddress
                              : uint32_t(info.dmxStartAddress) - 1;
        device->fixtureId = fixtureOf ? fixtureOf(info.id) : NoFixture;
        device->newAddress = device->address;
        m_devices.push_back(std::move(device));
    }
    // markClashes needs ascending addresses, and autoAddress needs devices of one type at one
    // address to be neighbours, which the RDM key as second criterion provides. Devices at
    // NoAddress come last.
    std::stable_sort(m_devices.begin(), m_devices.end(), [](const auto& a, const auto& b) {
        return std::tie(a->address, a->rdmKey) < std::tie(b->address, b->rdmKey);
    });
    markClashes();
}

// Sweeps once over the sorted devices, with active holding those whose channels reach past the
// current start address. A device at 0 with 10 channels overlaps one at 5 with 10, since 0 + 10 >
// 5. A third at 10 drops the first from active and clashes with the second alone, as 5 + 10 > 10.
void DiscoveryModel::markClashes()
{
    std::vector<DiscoveredDevice*> active;
    for (const auto& owned : m_devices) {
        DiscoveredDevice* d = owned.get();
        std::erase_if(active, [d](const DiscoveredDevice* f) { return f->address + f->footprint <= d->address; });
        for (DiscoveredDevice* a : active) {
            // A device can collect both bits, for example when it has a twin at its address and a
            // different device reaches into its channels.
            const Flag bit = identicalDevices(*a, *d) ? PerfectClash : Clash;
            a->flags |= bit;
            d->flags |= bit;
        }
        active.push_back(d);
    }
}

// Matching compares fixtureId and patchGroup, so patchGroup has to be set before this call;
// rebuildDevices leaves it at NoPatchGroup.
PatchIndex DiscoveryModel::applyExistingPatch(const std::vector<PatchPoint>& patchPoints, bool keepExisting,
                                              const PatchGroupChannels& channelsOf)
{
    PatchIndex removed;
    std::bitset<UniverseChannels> used;
    std::set<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> patched;
    m_freeRanges.clear();
    if (keepExisting) {
        for (const PatchPoint& point : patchPoints) {
            // Clamped because bitset::set throws for a position of 512 or more.
            const uint32_t end = std::min<uint32_t>(UniverseChannels, uint32_t(point.firstChannel) + point.channelCount);
            for (uint32_t channel = point.firstChannel; channel < end; ++channel)
                used.set(channel);
        }
        // Collects the gaps between used channels. With channels 0 to 9 and 20 to 29 patched, the
        // ranges start at 10 with length 10 and at 30 with length 482.
        for (uint32_t channel = 0; channel < UniverseChannels;) {
            if (used.test(channel)) {
                ++channel;
                continue;
            }
            const uint32_t start = channel;
            while (channel < UniverseChannels && !used.test(channel))
                ++channel;
            m_freeRanges.push_back({start, channel - start, start});
        }
        for (const PatchPoint& point : patchPoints) {
            // Only a fixture's own patch can match a device; secondary entries carry a link.
            if (point.elementId == -1 || point.linkValue != -1 || !channelsOf)
                continue;
            const int channels = channelsOf(point.sourceId, point.patchPoint);
            if (channels < 0)
                continue;
            patched.insert({uint32_t(point.sourceId), uint32_t(point.patchPoint), uint32_t(point.firstChannel),
                            uint32_t(channels)});
        }
    } else {
        for (const PatchPoint& point : patchPoints)
            removed.insert(point);
        m_freeRanges.push_back({0, UniverseChannels, 0});
    }

    for (const auto& device : m_devices) {
        // Kept takes the device out of later moves. Its channels are not tested against the patch,
        // since they would collide with the device's own patch point.
        if (keepExisting && patched.count({device->fixtureId, device->patchGroup, device->address, device->footprint})) {
            device->flags |= MatchesPatch | Kept;
            continue;
        }
        device->flags &= ~PatchConflict;
        const uint32_t end = device->address + device->footprint;
        // Catches a start address too high for the footprint, and NoAddress too, as 65535 plus any
        // footprint is above 512. It also keeps the loop below from testing past the end of the
        // bitset.
        bool conflict = end > UniverseChannels;
        if (keepExisting && !conflict) {
            for (uint32_t channel = device->address; channel < end && !conflict; ++channel)
                conflict = used.test(channel);
        }
        if (conflict)
            device->flags |= PatchConflict;
    }
    return removed;
}

// Counts perfect clashes whatever the choice about keeping them; needsReaddressing is the one that
// takes that choice into account.
bool DiscoveryModel::hasConflicts() const
{
    return std::any_of(m_devices.begin(), m_devices.end(), [](const auto& d) { return d->needsReaddress(); });
}

bool DiscoveryModel::hasPerfectClashes() const
{
    return std::any_of(m_devices.begin(), m_devices.end(), [](const auto& d) { return d->hasPerfectClash(); });
}

bool DiscoveryModel::needsReaddressing(bool keepPerfectClashes) const
{
    return std::any_of(m_devices.begin(), m_devices.end(),
                       [keepPerfectClashes](const auto& d) { return movesWhenAddressing(*d, keepPerfectClashes); });
}

bool DiscoveryModel::movesWhenAddressing(const DiscoveredDevice& device, bool keepPerfectClashes)
{
    if (device.has(Kept))
        return false;
    // A plain clash outranks the choice to keep perfect ones: a device with a twin that also
    // overlaps a different device still moves.
    return device.has(Clash) || device.has(PatchConflict) || (device.has(PerfectClash) && !keepPerfectClashes);
}

// autoAddress writes newAddress only for devices that have to move, so a proposal from an earlier
// run remains on a device that now stays until this takes it back.
void DiscoveryModel::resetAddresses()
{
    for (const auto& device : m_devices)
        device->newAddress = device->address;
}

// Groups the moving devices, cuts the staying ones out of the free ranges, then fills those ranges
// one footprint size at a time. It reads the conflict flags and m_freeRanges, so
// applyExistingPatch has to run first. With nothing to move the result is Placed.
DiscoveryModel::AutoAddressResult DiscoveryModel::autoAddress(bool keepPerfectClashes)
{
    m_unplaced.clear();
    // A device whose channels clash with nothing stays at its address, which the user set
    // on purpose: only the devices that clash move, into what the staying ones leave free.
    std::bitset<UniverseChannels> staying;
    std::vector<AddressGroup> groups;
    for (const auto& owned : m_devices) {
        DiscoveredDevice* device = owned.get();
        if (device->has(Kept))
            continue;
        if (!movesWhenAddressing(*device, keepPerfectClashes)) {
            const uint32_t end = std::min<uint32_t>(UniverseChannels, device->address + device->footprint);
            for (uint32_t channel = device->address; channel < end; ++channel)
                staying.set(channel);
            continue;
        }
        // Relies on the order from rebuildDevices to find a twin in the last group. The members of
        // a group use up their footprint once.
        if (keepPerfectClashes && !groups.empty()) {
            AddressGroup& last = groups.back();
            if (last.rdmKey == device->rdmKey && last.footprint == device->footprint
                && last.devices.front()->address == device->address) {
                last.devices.push_back(device);
                continue;
            }
        }
        groups.push_back({device->rdmKey, device->footprint, {device}});
    }
    // Large footprints go first, while the ranges are least broken up, and equal footprints form
    // one run for the placing loop below.
    std::stable_sort(groups.begin(), groups.end(), [](const AddressGroup& a, const AddressGroup& b) {
        if (a.footprint != b.footprint)
            return a.footprint > b.footprint;
        return a.rdmKey < b.rdmKey;
    });
    // A local copy, so m_freeRanges stays as applyExistingPatch left it and a second run can start
    // from it. A range of 0 to 99 with a staying device on 40 to 49 becomes 0 to 39 and 50 to 99.
    std::vector<FreeRange> ranges;
    for (const FreeRange& range : m_freeRanges) {
        const uint32_t end = std::min<uint32_t>(UniverseChannels, range.start + range.length);
        for (uint32_t channel = range.start; channel < end;) {
            if (staying.test(channel)) {
                ++channel;
                continue;
            }
            const uint32_t start = channel;
            while (channel < end && !staying.test(channel))
                ++channel;
            ranges.push_back({start, channel - start, start});
        }
    }

    size_t placed = 0;
    while (placed < groups.size()) {
        const uint32_t footprint = groups[placed].footprint;
        // The sort puts a footprint of 0 last, so all other groups are placed by now. The check
        // also protects the division by footprint below.
        if (footprint == 0) {
            logMessage(DiscoveryLogCategory, DiscoveryLogSeverity,
                       "Fixtures with a footprint of 0 found during auto-address, skipping them\n");
            return AutoAddressResult::Placed;
        }
        size_t runEnd = placed;
        while (runEnd < groups.size() && groups[runEnd].footprint == footprint)
            ++runEnd;
        while (placed < runEnd) {
            const uint32_t remaining = uint32_t(runEnd - placed);
            FreeRange* best = nullptr;
            uint32_t bestFit = 0;
            uint32_t bestCount = 0;
            for (FreeRange& range : ranges) {
                const uint32_t end = range.start + range.length;
                const uint32_t space = end > range.next ? end - range.next : 0;
                if (space < footprint)
                    continue;
                const uint32_t count = std::min(remaining, space / footprint);
                const uint32_t fit = space - footprint * count;
                // The range with the fewest channels left over wins, and the lower start breaks a
                // tie. For three groups of 10 channels, a space of 25 takes two and leaves 5, a
                // space of 32 takes three and leaves 2, so the second is chosen.
                if (!best || fit < bestFit || (fit == bestFit && range.start < best->start)) {
                    best = &range;
                    bestFit = fit;
                    bestCount = count;
                }
            }
            if (!best) {
                // No address has been written in this run yet, and m_unplaced stays empty.
                if (placed == 0)
                    return AutoAddressResult::NoRoom;
                // The devices left over keep the addresses they have: giving them a channel
                // another device already takes would only move the clash.
                logMessage(DiscoveryLogCategory, DiscoveryLogSeverity, "Auto-address out of space, can't fit:\n");
                for (size_t g = placed; g < groups.size(); ++g) {
                    for (DiscoveredDevice* device : groups[g].devices) {
                        device->newAddress = device->address;
                        m_unplaced.push_back(device);
                        logMessage(DiscoveryLogCategory, DiscoveryLogSeverity, "\t%s\n",
                                   qPrintable(device->uid.toString()));
                    }
                }
                return AutoAddressResult::OutOfSpace;
            }
            // bestCount is at least 1, because ranges too small for one footprint were passed
            // over, so the loop around this always advances.
            for (uint32_t i = 0; i < bestCount; ++i, ++placed) {
                for (DiscoveredDevice* device : groups[placed].devices)
                    device->newAddress = best->next;
                best->next += footprint;
            }
        }
    }
    return AutoAddressResult::Placed;
}

// The returned pointers still belong to m_devices and last until the next rebuildDevices.
std::vector<DiscoveryModel::DiscoveredDevice*>
DiscoveryModel::devicesWhere(bool (DiscoveredDevice::*predicate)() const) const
{
    std::vector<DiscoveredDevice*> result;
    for (const auto& device : m_devices)
        if (((*device).*predicate)())
            result.push_back(device.get());
    return result;
}

} // namespace Rdm

void RdmDiscoveryDeviceModel::setDevices(const RdmDeviceModel& devices)
{
    // Capturing devices by reference is enough, as rebuildDevices calls the lookup while it runs
    // and does not store it.
    setDevices(devices.devices(), [&devices](const Rdm::DeviceId& uid) {
        const QModelIndex row = devices.indexOfDevice(uid);
        if (!row.isValid())
            return NoFixture;
        const int fixtureId = devices.data(row, RdmDeviceModel::LinkedFixtureRole).toInt();
        return fixtureId < 0 ? NoFixture : uint32_t(fixtureId);
    });
}

void RdmDiscoveryDeviceModel::setDevices(const std::vector<Rdm::DeviceInfo>& reported,
                                         const std::function<uint32_t(const Rdm::DeviceId&)>& fixtureOf)
{
    // The rebuild destroys the old devices and may change the number and order of rows, so it has
    // to happen inside the reset.
    beginResetModel();
    rebuildDevices(reported, fixtureOf);
    endResetModel();
}

void RdmDiscoveryDeviceModel::announceDeviceChanges()
{
    // An empty list has no last row, and the range would end in an invalid index.
    if (!m_devices.empty())
        emit dataChanged(index(0), index(int(m_devices.size()) - 1));
}

int RdmDiscoveryDeviceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_devices.size());
}

// Device 0x1A2B gives "00001a2b", and its sub-device 3 gives "00001a2b:3".
QString RdmDiscoveryDeviceModel::deviceText(const Rdm::DeviceId& uid)
{
    QString text = QStringLiteral("%1").arg(uid.deviceId, 8, 16, QLatin1Char('0'));
    if (uid.subDevice != 0)
        text += QStringLiteral(":%1").arg(uid.subDevice);
    return text;
}

QVariant RdmDiscoveryDeviceModel::data(const QModelIndex& index, int role) const
{
    // An index of another model, such as a proxy's, is turned away because its row number could
    // mean a different device here.
    if (!index.isValid() || index.model() != this || size_t(index.row()) >= m_devices.size())
        return {};
    const DiscoveredDevice& device = *m_devices[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return deviceText(device.uid);
    case AddressRole:
        return uint(device.address);
    case FixtureIdRole:
        return uint(device.fixtureId);
    case FixtureModelKeyRole:
        return QVariant::fromValue(device.fixtureModelKey);
    case NewAddressRole:
        return uint(device.newAddress);
    case NotKeptRole:
        return !device.has(Kept);
    case PatchableRole:
        return device.isPatchable();
    case UidRole:
        return QVariant::fromValue(device.uid);
    default:
        return {};
    }
}

RdmDiscoveryPatchFilterModel::RdmDiscoveryPatchFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // A change in the source does not re-sort the proxy; ConfirmPatchPage refreshes and sorts it
    // on entry.
    setDynamicSortFilter(false);
    setSortRole(RdmDiscoveryDeviceModel::NewAddressRole);
}

bool RdmDiscoveryPatchFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Read by role and not from the device itself, because the source may be another proxy, as it
    // is on ConfirmPatchPage.
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    return row.data(RdmDiscoveryDeviceModel::PatchableRole).toBool();
}

RdmDiscoveryReaddressFilterModel::RdmDiscoveryReaddressFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(false);
    setSortRole(RdmDiscoveryDeviceModel::NewAddressRole);
}

bool RdmDiscoveryReaddressFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // A device that autoAddress found no room for has equal addresses and so drops out of this
    // list.
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    return row.data(RdmDiscoveryDeviceModel::NotKeptRole).toBool()
           && row.data(RdmDiscoveryDeviceModel::AddressRole) != row.data(RdmDiscoveryDeviceModel::NewAddressRole);
}
