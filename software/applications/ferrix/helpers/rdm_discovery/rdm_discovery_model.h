#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QSortFilterProxyModel>

#include "comms/rdm_types.h"
#include "output/fixture_model_key.h"
#include "output/rdm_device_id.h"
#include "output/rdm_key.h"
#include "patch/patch_index.h"

class RdmDeviceModel;

namespace Rdm {

// The devices one RDM discovery run found on one universe, and what has to happen to them
// before they are patched: clashes between them, collisions with the universe's patch,
// the devices the patch already holds, and new start addresses packed into the free
// channels. Nothing here changes the project. GUI thread only.
class DiscoveryModel
{
public:
    static constexpr uint32_t NoPatchGroup = 256;
    static constexpr uint32_t NoFixture = 0xFFFFFFFF;
    static constexpr uint32_t NoAddress = 65535;
    static constexpr uint32_t UniverseChannels = 512;

    enum Flag : uint8_t
    {
        Clash = 1,
        PerfectClash = 2,
        PatchConflict = 4,
        MatchesPatch = 8,
        Kept = 16,
    };

    struct DiscoveredDevice
    {
        DeviceId uid;
        RdmKey rdmKey;
        FixtureModelKey fixtureModelKey;
        uint32_t footprint = 0;
        uint32_t address = NoAddress; // 0-based
        uint32_t patchGroup = NoPatchGroup;
        uint32_t fixtureId = NoFixture;
        uint32_t newAddress = NoAddress;
        uint8_t flags = 0;

        bool has(Flag flag) const { return (flags & flag) != 0; }
        bool needsReaddress() const { return !has(Kept) && (flags & (Clash | PerfectClash | PatchConflict)) != 0; }
        bool hasPerfectClash() const { return !has(Kept) && has(PerfectClash); }
        bool isPatchable() const
        {
            return !has(MatchesPatch) && fixtureModelKey.isValid() && patchGroup != NoPatchGroup;
        }
        bool isReaddressed() const { return newAddress != address; }
    };

    struct FreeRange
    {
        uint32_t start = 0;
        uint32_t length = 0;
        uint32_t next = 0;
        bool operator==(const FreeRange&) const = default;
    };

    // How auto-addressing ended.
    enum class AutoAddressResult
    {
        Placed,     // every device has a free range of its own
        NoRoom,     // not even the first group fits; nothing was assigned
        OutOfSpace, // some groups were placed, the rest keep their addresses (unplacedDevices)
    };

    // The channels patch group `patchGroup` of the fixture's type has; negative when the
    // project has no such fixture or type.
    using PatchGroupChannels = std::function<int(int32_t fixtureId, int32_t patchGroup)>;

    virtual ~DiscoveryModel() = default;

    // Rebuilds the devices from discovery's reports: devices of footprint 0 or of more
    // channels than a universe has are left out,
    // fixtureOf gives the project fixture of a UID (NoFixture for none). Sorted by address,
    // then RDM key; clashes are marked.
    void rebuildDevices(const std::vector<DeviceInfo>& reported, const std::function<uint32_t(const DeviceId&)>& fixtureOf);

    // Free ranges and patch bits against the universe's patch points (in channel order);
    // returns the points the commit removes: all of them unless the patch is kept.
    PatchIndex applyExistingPatch(const std::vector<PatchPoint>& patchPoints, bool keepExisting,
                                  const PatchGroupChannels& channelsOf);

    bool hasConflicts() const;
    bool hasPerfectClashes() const;
    bool needsReaddressing(bool keepPerfectClashes) const;
    void resetAddresses();
    // Packs every device that clashes into the free ranges, largest footprint first; a
    // device that clashes with nothing stays where it is. Devices that find no room keep
    // the address they have.
    AutoAddressResult autoAddress(bool keepPerfectClashes);

    const std::vector<std::unique_ptr<DiscoveredDevice>>& devices() const { return m_devices; }
    std::vector<DiscoveredDevice*> patchableDevices() const { return devicesWhere(&DiscoveredDevice::isPatchable); }
    std::vector<DiscoveredDevice*> readdressedDevices() const
    {
        return devicesWhere(&DiscoveredDevice::isReaddressed);
    }
    // The devices the last auto-address found no room for, in the order it met them.
    const std::vector<DiscoveredDevice*>& unplacedDevices() const { return m_unplaced; }
    const std::vector<FreeRange>& freeRanges() const { return m_freeRanges; }

protected:
    // The device has to move: it is not kept and its channels clash with another device's
    // or with the patch (a perfect clash only when identical devices are not kept together).
    static bool movesWhenAddressing(const DiscoveredDevice& device, bool keepPerfectClashes);
    void markClashes();
    std::vector<DiscoveredDevice*> devicesWhere(bool (DiscoveredDevice::*predicate)() const) const;

    std::vector<std::unique_ptr<DiscoveredDevice>> m_devices;
    std::vector<FreeRange> m_freeRanges;
    std::vector<DiscoveredDevice*> m_unplaced;
};

} // namespace Rdm

// The discovered devices of the RDM discovery helper as a read-only list, one row per
// device in the discovery model's order.
class RdmDiscoveryDeviceModel : public QAbstractListModel, public Rdm::DiscoveryModel
{
    Q_OBJECT

public:
    enum Role
    {
        AddressRole = Qt::UserRole + 1,
        FixtureIdRole,
        FixtureModelKeyRole,
        NewAddressRole,
        NotKeptRole,
        PatchableRole,
        // The device's whole UID (an Rdm::DeviceId); the display text names the device part alone.
        UidRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // From the rows of the RDM device model, inside one model reset.
    void setDevices(const RdmDeviceModel& devices);
    // The same from plain reports and a fixture lookup.
    void setDevices(const std::vector<Rdm::DeviceInfo>& reported,
                    const std::function<uint32_t(const Rdm::DeviceId&)>& fixtureOf);
    // Tells views that the types, bits or proposed addresses of the devices changed.
    void announceDeviceChanges();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // "dddddddd", then ":n" for a sub-device other than 0.
    static QString deviceText(const Rdm::DeviceId& uid);
};

// The devices the helper patches.
class RdmDiscoveryPatchFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit RdmDiscoveryPatchFilterModel(QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

// The devices the helper gives a new start address.
class RdmDiscoveryReaddressFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit RdmDiscoveryReaddressFilterModel(QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
