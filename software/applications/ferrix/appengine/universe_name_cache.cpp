/*
 * Keeps display texts per universe and computes them only when they are asked for. An entry with
 * an empty name has not been computed yet; a request fills it in place from the archive objects,
 * and the change handlers empty it again and emit universeNameChanged so that views ask anew.
 * Requests never create entries: rebuild and onUniversesChanged do. The remote flags feed the
 * "Local" prefix, so they must be current before the signal goes out, because a listener may ask
 * for the text at once.
 */
#include "appengine/universe_name_cache.h"

#include <vector>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/array_change.h"
#include "archive/change_signal.h"
#include "archive/typed_access.h"
#include "naming/object_names.h"
#include "output/controller.h"
#include "output/kinet_power_supply.h"
#include "output/remote_device.h"
#include "output/universe.h"

namespace universe_name_cache_detail {

constexpr Archive::ObjectId PROJECT_CONTROLLER = 0;
constexpr uint8_t REMOTE_DMX_TYPE = 'r';
constexpr uint8_t REMOTE_DALI_TYPE = 's';

// The controller's DMX port count as the names read it: its second DMX port counts only
// while it repeats the first (kinds 7 and 10, and kind 1 with a 512-channel patch).
int portCountValue(const Controller* controller)
{
    // A null controller counts as not mirrored, so one that appears or goes away changes this
    // value only if it mirrors its ports.
    return controller && controller->dmxMirrored() ? 1 : 0;
}

// The space goes only between two non-empty parts: "Local" and "DMX" give "Local DMX", while an
// empty prefix leaves "DMX" without a leading space.
QString joined(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QLatin1Char(' ') + second;
}

} // namespace universe_name_cache_detail

UniverseNameCache::UniverseNameCache(QObject* parent) : QObject(parent) {}

QString UniverseNameCache::universeName(Archive::ObjectId universeId)
{
    const Entry* entry = computedEntry(universeId);
    return entry ? entry->name : QString();
}

QString UniverseNameCache::ownerName(Archive::ObjectId universeId)
{
    const Entry* entry = computedEntry(universeId);
    return entry ? entry->owner : QString();
}

// Finds the entry and fills it if needed. The pointer leads into the map and stays valid until
// that entry is erased; null means the id has no entry.
UniverseNameCache::Entry* UniverseNameCache::computedEntry(Archive::ObjectId universeId)
{
    const auto found = m_entries.find(universeId);
    if (found == m_entries.end())
        return nullptr;
    Entry& entry = found->second;
    // The empty name is the mark for "not computed". If the universe can no longer be fetched, the
    // entry stays empty and the next request tries again.
    if (entry.name.isEmpty()) {
        if (const auto universe = Archive::get<Universe>(universeId))
            computeTexts(*universe, entry);
    }
    return &entry;
}

void UniverseNameCache::computeTexts(const Universe& universe, Entry& entry) const
{
    using namespace universe_name_cache_detail;
    const UniverseAddress& address = universe.address();
    const QString protocol = ObjectNames::outputProtocolName(address.kind());
    const QString generic = ObjectNames::universeName(universe.objectId());

    const OutputKind* row = outputKind(address.kind());
    // A kind without a row in the output table is named by protocol and universe.
    switch (row ? row->listName : UniverseListName::ProtocolAndUniverse) {
    case UniverseListName::LocalOutput: {
        // The prefix sets the controller's own outputs apart, and is needed only while a remote
        // DMX device exists.
        const QString prefix = m_remoteDmxPresent ? tr("Local") : QString();
        const auto controller = Archive::get<Controller>(PROJECT_CONTROLLER);
        // The generic text usually names the protocol already ("DMX universe 1"): say it once.
        const bool named = generic.startsWith(protocol + QLatin1Char(' '));
        // Mirrored ports carry the same data, so the protocol alone is the text. Otherwise, with
        // protocol "DMX" and generic text "DMX universe 1", the text is "DMX universe 1"; with a
        // remote DMX device present the name becomes "Local DMX universe 1" and the owner text
        // stays without the prefix.
        const QString text = portCountValue(controller.get()) != 0 ? protocol : named ? generic : joined(protocol, generic);
        entry.name = joined(prefix, text);
        entry.owner = text;
        break;
    }
    case UniverseListName::ArtNetAddress: {
        // Keeps the low 15 bits, the width of an Art-Net port address: 0x8001 is shown as address
        // 0x0001.
        const QString artNet = artNetAddressText(address.value() & 0x7FFF);
        entry.name = joined(protocol, artNet);
        entry.owner = artNet;
        break;
    }
    case UniverseListName::SupplyPort: {
        // A supply added from the library has no address until the user gives it one; the
        // patch says so rather than let it pass for one that is reached.
        const auto supply = Archive::get<KinetPowerSupply>(Archive::ObjectId(address.value()));
        entry.name = supply && supply->ipAddress() == 0 ? tr("%1 (no IP address)").arg(generic) : generic;
        // Ports count from 0 in the address and from 1 in the text, so port 0 reads "Port 1".
        entry.owner = tr("Port %1").arg(int(address.port()) + 1);
        break;
    }
    case UniverseListName::RemoteDevicePort: {
        const QString device = ObjectNames::remoteDeviceName(Archive::ObjectId(address.device()), 0);
        entry.name = tr("%1 Port %2").arg(device).arg(int(address.port()) + 1);
        entry.owner = tr("Port %1").arg(int(address.port()) + 1);
        break;
    }
    case UniverseListName::DaliInterfaceHost: {
        // The hosting device is not in the address itself; the usage tracker finds it from the
        // address value.
        const DaliInterfaceProvider host = UsageTracker::daliInterfaceHost(int32_t(address.value()));
        // Without a remote device as host, the interface is treated as local and named by its
        // protocol.
        if (host.providerKind == RemoteDevice::ARRAY_ID && host.providerId >= 0) {
            const QString device = ObjectNames::remoteDeviceName(Archive::ObjectId(host.providerId), 0);
            entry.name = tr("%1 Port %2").arg(device).arg(host.slot + 1);
            entry.owner = tr("Port %1").arg(host.slot + 1);
        } else {
            entry.name = m_remoteDaliPresent ? tr("Local %1").arg(protocol) : protocol;
            entry.owner = protocol;
        }
        break;
    }
    case UniverseListName::ProtocolName:
        entry.name = protocol;
        entry.owner = protocol;
        break;
    case UniverseListName::ProtocolAndUniverse:
        // As with DMX: a generic text that names the protocol already ("sACN universe 1")
        // says it once.
        entry.name = generic.startsWith(protocol + QLatin1Char(' ')) ? generic : joined(protocol, generic);
        entry.owner = generic;
        break;
    }
}

// Entries of the universes found are reset without a signal, so views have to ask again by
// themselves.
void UniverseNameCache::rebuild()
{
    if (Archive::findArray(Universe::ARRAY_ID) != nullptr) {
        auto it = Archive::iterate<Universe>();
        while (it.advance())
            m_entries[it.current().objectId()] = Entry();
    }
    // The flags are read only when a text is computed, and nothing above computes one, so setting
    // them last is early enough.
    updateRemoteFlags();
}

void UniverseNameCache::clear()
{
    m_entries.clear();
}

void UniverseNameCache::invalidate(Archive::ObjectId universeId)
{
    const auto found = m_entries.find(universeId);
    if (found == m_entries.end())
        return;
    // Emptied before the signal, so a listener that asks from its slot gets a freshly computed
    // text.
    found->second = Entry();
    emit universeNameChanged(universeId);
}

void UniverseNameCache::retranslate()
{
    // A listener may ask for names during this loop: that changes entries in place but adds or
    // removes none, so the iteration stays valid.
    for (auto& [universeId, entry] : m_entries) {
        entry = Entry();
        emit universeNameChanged(universeId);
    }
}

void UniverseNameCache::updateRemoteFlags()
{
    // Both flags start from false, so they also drop back when the last such device, or the whole
    // array, is gone.
    m_remoteDaliPresent = false;
    m_remoteDmxPresent = false;
    if (Archive::findArray(RemoteDevice::ARRAY_ID) == nullptr)
        return;
    auto it = Archive::iterate<RemoteDevice>();
    while (it.advance()) {
        const uint8_t type = it->typeCode();
        if (type == universe_name_cache_detail::REMOTE_DALI_TYPE)
            m_remoteDaliPresent = true;
        else if (type == universe_name_cache_detail::REMOTE_DMX_TYPE)
            m_remoteDmxPresent = true;
    }
}

void UniverseNameCache::invalidateNamedAs(UniverseListName naming)
{
    // The ids are collected first so that no listener runs while the map is being walked.
    std::vector<Archive::ObjectId> ofKind;
    for (const auto& [universeId, entry] : m_entries) {
        const auto universe = Archive::get<Universe>(universeId);
        const OutputKind* row = universe ? outputKind(universe->address().kind()) : nullptr;
        if (row && row->listName == naming)
            ofKind.push_back(universeId);
    }
    for (const Archive::ObjectId universeId : ofKind)
        invalidate(universeId);
}

// Compares only the mirroring before and after; other edits of the controller leave the cached
// texts alone.
void UniverseNameCache::onControllerChanged(const Archive::ObjectChangeSignal& signal)
{
    using namespace universe_name_cache_detail;
    const auto oldController = Archive::ConstObjectPtr<Controller>::castFrom(signal.oldObject);
    const auto newController = Archive::ConstObjectPtr<Controller>::castFrom(signal.newObject);
    // Every local DMX universe's name shows whether the ports are mirrored.
    if (portCountValue(oldController.get()) != portCountValue(newController.get()))
        invalidateNamedAs(UniverseListName::LocalOutput);
}

void UniverseNameCache::onRemoteDevicesChanged(const Archive::ArrayChangeSignal& signal)
{
    const Archive::ArrayChange<RemoteDevice> change(signal);
    if (!change.added.empty() || !change.removed.empty()) {
        // The local DMX and DALI universes are named after the remote interfaces present,
        // and a DALI universe after the device that hosts its interface.
        updateRemoteFlags();
        // Must follow updateRemoteFlags: a listener may recompute the name during the signal and
        // would otherwise get the old prefix.
        invalidateNamedAs(UniverseListName::LocalOutput);
        invalidateNamedAs(UniverseListName::DaliInterfaceHost);
    }
    for (const auto& [oldDevice, newDevice] : change.changed) {
        if (oldDevice->name() == newDevice->name() && oldDevice->number() == newDevice->number())
            continue;
        // Each set bit is a universe id: bits 2 and 5 invalidate universes 2 and 5.
        const bitvector universes = UsageTracker::universesOfRemoteDevice(int32_t(newDevice.objectId()));
        for (size_t id = universes.find_first(); id != bitvector::npos; id = universes.find_next(id))
            invalidate(Archive::ObjectId(id));
    }
}

void UniverseNameCache::onKinetPowerSuppliesChanged(const Archive::ArrayChangeSignal& signal)
{
    const Archive::ArrayChange<KinetPowerSupply> change(signal);
    // Drops the texts of all universes named after a supply port, not only those of the changed
    // supplies.
    if (!change.changed.empty())
        invalidateNamedAs(UniverseListName::SupplyPort);
}

void UniverseNameCache::onUniversesChanged(const Archive::ArrayChangeSignal& signal)
{
    for (const Archive::ArrayObjectChange& change : signal.changeSet()) {
        const bool hadObject = change.oldObject.hasObject();
        const bool hasObject = change.newObject.hasObject();
        // Present only on the new side means added, only on the old side means removed. A new
        // entry stays empty until its first request.
        if (hasObject && !hadObject)
            m_entries[change.objectId] = Entry();
        else if (hadObject && !hasObject)
            m_entries.erase(change.objectId);
    }
}
