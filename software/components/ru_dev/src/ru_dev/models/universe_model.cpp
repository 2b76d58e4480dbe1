/*
 * Lists the project's universes, one row each, holding an object handle and a name computed when
 * the row is made. Numbers, owners and sort keys are not stored: data() works them out from the
 * universe's address, looking up the power supply or remote device it refers to at that moment.
 * rebuild() fills the rows inside a reset, and onUniverseArrayChanged then applies commits, with
 * isRelevantChange judging which edits count. A patch change touches only the role for patched
 * channels.
 */
#include "ru_dev/models/universe_model.h"

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/change_signal.h"
#include "archive/typed_access.h"
#include "naming/object_names.h"
#include "output/kinet_power_supply.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "ru_dev/models/universe_sort_element.h"

namespace universe_model_detail {

constexpr uint32_t NO_OBJECT = 0xFFFFFFFFu;
// Keeps the low 15 bits, the width of an Art-Net port address: 0x8123 becomes 0x0123.
constexpr uint16_t ART_NET_ADDRESS_MASK = 0x7FFF;

// Universes that are numbered within their owner: a power supply's or a remote device's.
bool isOwnedKind(uint16_t kind)
{
    return universeKeyRule(kind) == UniverseKeyRule::SupplyPort || isRemoteDeviceKind(kind);
}

// The number that places each universe of a power supply or a remote device in one run:
// the owner's number in the high byte, the port in the low byte. The integer 0 when the
// owner is missing.
QVariant ownerRunNumber(const UniverseAddress& address)
{
    const UniverseKeyRule rule = universeKeyRule(address.kind());
    if (rule == UniverseKeyRule::SupplyPort) {
        const auto supply = Archive::get<KinetPowerSupply>(Archive::ObjectId(address.value()));
        if (!supply)
            return 0;
        // Supply number 3 with port 2 gives 3 * 256 + 2 = 770, after every port of supply 2, as
        // long as a port fits the low byte.
        return uint32_t(supply->userObjectId().number()) << 8 | address.port();
    }
    // Every other rule is taken to name a remote device, so callers check the kind with
    // isOwnedKind or isRemoteDeviceKind first.
    const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(address.value()));
    if (!device)
        return 0;
    // A kind keyed by the device alone has no port to add. Type code 2 with device number 5 gives
    // 517, which keeps devices of one type together.
    if (rule == UniverseKeyRule::Device)
        return int32_t(device->typeCode()) << 8 | device->number();
    return int32_t(device->number()) << 8 | address.port();
}

QVariant number(const UniverseAddress& address)
{
    if (isOwnedKind(address.kind()))
        return ownerRunNumber(address);
    // The variant holds a quint16 here but a 32-bit integer for owned kinds, so readers should
    // convert it and not rely on its type.
    return QVariant::fromValue<quint16>(address.number());
}

QVariant displayNumber(const Universe& universe)
{
    const UniverseAddress& address = universe.address();
    // Ports of a supply count from 0 and are shown from 1, without the supply's number.
    if (universeKeyRule(address.kind()) == UniverseKeyRule::SupplyPort)
        return int32_t(address.port()) + 1;
    if (isRemoteDeviceKind(address.kind()))
        return ownerRunNumber(address);
    return QVariant::fromValue<quint16>(universe.displayPort());
}

uint32_t ownerId(const UniverseAddress& address)
{
    switch (universeKeyRule(address.kind())) {
    case UniverseKeyRule::SupplyPort:
        return address.value();
    case UniverseKeyRule::Device:
    case UniverseKeyRule::DevicePort:
        return address.device();
    case UniverseKeyRule::DaliInterface: {
        const DaliInterfaceProvider host = UsageTracker::daliInterfaceHost(int32_t(address.value()));
        // Only a remote device counts as the owner of a DALI interface. The test for a negative id
        // keeps it from turning into a large unsigned one; other hosts end at NO_OBJECT.
        if (host.providerKind == RemoteDevice::ARRAY_ID && host.providerId >= 0)
            return uint32_t(host.providerId);
        break;
    }
    case UniverseKeyRule::Number:
        break;
    }
    return NO_OBJECT;
}

UniverseSortElement sortElement(const UniverseAddress& address)
{
    const uint16_t kind = address.kind();
    if (isOwnedKind(kind)) {
        UniverseSortElement element{QString(), ownerRunNumber(address).toInt()};
        // Only kinds keyed by the device alone get a name in their sort element. If the device is
        // missing, the name stays empty and the number is 0.
        if (universeKeyRule(kind) == UniverseKeyRule::Device) {
            if (const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(address.value())))
                element.name = device->name();
        }
        return element;
    }
    return UniverseSortElement{QString(), int32_t(address.number())};
}

} // namespace universe_model_detail

UniverseModel::UniverseModel(PatchCache* patchCache, uint8_t brandIndex, QObject* parent)
    : ArchiveObjectModel(parent)
    , m_patchCache(patchCache)
    , m_brandIndex(brandIndex)
{
    UniverseSortElement::registerMetaType();
    // The patch cache may be null; then nothing is connected and PatchedChannelsRole answers 0.
    if (m_patchCache)
        connect(m_patchCache, &PatchCache::patchChanged, this, &UniverseModel::onPatchChanged);
}

int UniverseModel::columnCount(const QModelIndex&) const
{
    return COLUMN_COUNT;
}

QVariant UniverseModel::data(const QModelIndex& index, int role) const
{
    using namespace universe_model_detail;
    if (!index.isValid())
        return {};
    const ObjectEntry* entry = entryAt(index.row());
    if (!entry)
        return {};
    // Null when the entry holds no universe. The roles below then fall back to a default such as 0
    // or NO_OBJECT.
    const auto* universe = dynamic_cast<const Universe*>(entry->object.get());

    if (role == Qt::DisplayRole && index.column() == 1) {
        if (universe && isArtNetAddressed(universe->address().kind()))
            return artNetAddressText(universe->displayPort() & ART_NET_ADDRESS_MASK);
        return entry->name;
    }
    if (role == Qt::DisplayRole && index.column() == 2)
        return universe ? QVariant::fromValue<quint16>(universe->displayPort()) : QVariant();
    // The display cases for columns 1 and 2 have to come before this, since DisplayRole is itself
    // below ObjectIdRole and the base class would answer it.
    if (role <= ObjectIdRole)
        return ArchiveObjectModel::data(index, role);

    switch (role) {
    case NumberRole:
        return universe ? number(universe->address()) : QVariant(0);
    case DisplayNumberRole:
        return universe ? displayNumber(*universe) : QVariant(0);
    case ControllerRole:
        return universe ? universe->ownerValue() : NO_OBJECT;
    case KindRole:
        return universe ? QVariant::fromValue<quint16>(universe->address().kind()) : QVariant(0);
    case ArtNetNetRole:
    case ArtNetSubNetRole:
        if (!universe || !isArtNetAddressed(universe->address().kind()))
            return NO_OBJECT;
        return int32_t(universe->address().number()) >> (role == ArtNetNetRole ? 8 : 4);
    case OwnerIdRole:
        return universe ? ownerId(universe->address()) : NO_OBJECT;
    case SortElementRole:
        return QVariant::fromValue(universe ? sortElement(universe->address()) : UniverseSortElement());
    case PatchedChannelsRole:
        return m_patchCache ? uint32_t(m_patchCache->patchedChannelCount(int32_t(entry->id))) : 0u;
    default:
        return {};
    }
}

QString UniverseModel::nameOf(Archive::ObjectId universeId) const
{
    return ObjectNames::universeName(universeId, false, m_brandIndex);
}

void UniverseModel::rebuild()
{
    beginResetModel();
    clearEntries();
    // Without a universe array nothing is iterated, and the reset leaves the model empty.
    if (Archive::findArray(Universe::ARRAY_ID) != nullptr) {
        auto it = Archive::iterate<Universe>();
        while (it.advance()) {
            const Archive::ObjectId id = it.current().objectId();
            appendEntry({id, nameOf(id), Archive::ConstObjectPtr<Archive::ObjectBase>::castFrom(it.current())});
        }
    }
    endResetModel();
}

void UniverseModel::clear()
{
    // Names the base version explicitly, because this class's own rebuild() would fill the rows
    // again.
    ArchiveObjectModel::rebuild();
}

bool UniverseModel::isRelevantChange(const Universe& before, const Universe& after)
{
    if (before.ownerValue() != after.ownerValue())
        return true;
    const UniverseAddress& a = before.address();
    const UniverseAddress& b = after.address();
    if (a.kind() != b.kind())
        return true;
    // The kinds are equal from here on, so one rule serves both addresses, and only the parts that
    // rule uses are compared. A different port counts for a supply or a device port, but not for a
    // whole device.
    switch (universeKeyRule(a.kind())) {
    case UniverseKeyRule::SupplyPort:
    case UniverseKeyRule::DevicePort:
        return a.value() != b.value() || a.port() != b.port();
    case UniverseKeyRule::Device:
    case UniverseKeyRule::DaliInterface:
        return a.value() != b.value();
    case UniverseKeyRule::Number:
        break;
    }
    // Only the low 16 bits count for a plainly numbered universe: 0x10005 and 0x0005 are the same
    // here.
    return uint16_t(a.value()) != uint16_t(b.value());
}

void UniverseModel::onUniverseArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    applyArrayChange(
        signal, [this](Archive::ObjectId id) { return nameOf(id); },
        [](const Archive::ConstObjectPtr<Archive::ObjectBase>& before,
           const Archive::ConstObjectPtr<Archive::ObjectBase>& after) {
            const auto* a = dynamic_cast<const Universe*>(before.get());
            const auto* b = dynamic_cast<const Universe*>(after.get());
            // If either object is not a universe the two cannot be compared, and the change counts
            // as relevant.
            return !a || !b || isRelevantChange(*a, *b);
        });
}

void UniverseModel::emitDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // Sent without a list of roles, which in Qt means that any role may have changed.
    emit dataChanged(topLeft, bottomRight);
}

void UniverseModel::onPatchChanged(std::set<Archive::ObjectId>, std::set<Archive::ObjectId>)
{
    const int rows = rowCount();
    // The ids in the signal are not used: all rows announce the one role. The test for rows avoids
    // asking for row -1 in an empty model.
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0), {PatchedChannelsRole});
}
