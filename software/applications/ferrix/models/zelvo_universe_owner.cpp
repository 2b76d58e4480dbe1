#include "models/zelvo_universe_owner.h"

#include <mutex>
#include <tuple>

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

#include "archive/typed_access.h"
#include "naming/object_names.h"
#include "output/kinet_power_supply.h"
#include "output/remote_device.h"
#include "output/universe_address.h"

static_assert(sizeof(ZelvoUniverseOwner) == 16);

namespace zelvo_universe_owner_detail {

constexpr uint32_t NO_OWNER = 0xFFFFFFFFu;

// The position of the owner's group among the groups.
int groupRank(int32_t kind)
{
    switch (kind) {
    case ZelvoUniverseOwner::Local:
        return 0;
    case ZelvoUniverseOwner::RemoteDevice:
        return 1;
    case ZelvoUniverseOwner::PowerSupply:
        return 3;
    default:
        return 2;
    }
}

} // namespace zelvo_universe_owner_detail

ZelvoUniverseOwner ZelvoUniverseOwner::local()
{
    return ZelvoUniverseOwner{Local, 0, 0, 0};
}

ZelvoUniverseOwner ZelvoUniverseOwner::protocol(uint16_t addressKind)
{
    return ZelvoUniverseOwner{Protocol, addressKind, 0, 0};
}

ZelvoUniverseOwner ZelvoUniverseOwner::remoteDevice(Archive::ObjectId deviceId)
{
    ZelvoUniverseOwner owner{RemoteDevice, deviceId, 0, 0};
    if (const auto device = Archive::get<::RemoteDevice>(deviceId)) {
        owner.detail = device->typeCode();
        owner.number = device->number();
    }
    return owner;
}

ZelvoUniverseOwner ZelvoUniverseOwner::powerSupply(Archive::ObjectId supplyId)
{
    ZelvoUniverseOwner owner{PowerSupply, supplyId, 0, 0};
    if (const auto supply = Archive::get<KinetPowerSupply>(supplyId))
        owner.detail = uint32_t(supply->userObjectId().number());
    return owner;
}

#pragma GCC diagnostic push
// Every kind is listed and none falls to a default: a new kind is a compile error here.
#pragma GCC diagnostic error "-Wswitch"
ZelvoUniverseOwner ZelvoUniverseOwner::ofUniverse(uint16_t addressKind, uint32_t ownerId)
{
    using zelvo_universe_owner_detail::NO_OWNER;
    const OutputKind* row = outputKind(addressKind);
    if (!row)
        return protocol(0);
    switch (row->kind) {
    case UniverseAddress::ArtNet:
    case UniverseAddress::Sacn:
        return protocol(addressKind);
    case UniverseAddress::Kinet:
        return powerSupply(ownerId);
    case UniverseAddress::WykDmx:
        return remoteDevice(ownerId);
    case UniverseAddress::Dali:
        return ownerId != NO_OWNER ? remoteDevice(ownerId) : local();
    case UniverseAddress::Dmx:
    case UniverseAddress::KVessaQuibbet:
        return local();
    case UniverseAddress::Velloc:
    case UniverseAddress::Dvi:
    case UniverseAddress::KuvDmx:
    case UniverseAddress::WykSdi:
        return protocol(0);
    }
    return protocol(0);
}
#pragma GCC diagnostic pop

QString ZelvoUniverseOwner::text() const
{
    switch (kind) {
    case Local:
        return QCoreApplication::translate("ZelvoUniverseOwner", "Local");
    case RemoteDevice:
        return ObjectNames::remoteDeviceName(objectOrProtocol, 0);
    case PowerSupply:
        // A supply added from the library has no name of its own: its type names it, so
        // that its group never reads as a bare number.
        return ObjectNames::kinetPowerSupplyName(objectOrProtocol, true, true);
    default:
        return ObjectNames::outputProtocolName(uint16_t(objectOrProtocol));
    }
}

bool operator==(const ZelvoUniverseOwner& a, const ZelvoUniverseOwner& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case ZelvoUniverseOwner::Local:
        return true;
    case ZelvoUniverseOwner::RemoteDevice:
        return a.detail == b.detail && a.number == b.number;
    case ZelvoUniverseOwner::PowerSupply:
        return a.detail == b.detail;
    default:
        return a.objectOrProtocol == b.objectOrProtocol;
    }
}

bool operator<(const ZelvoUniverseOwner& a, const ZelvoUniverseOwner& b)
{
    using zelvo_universe_owner_detail::groupRank;
    const int rankA = groupRank(a.kind);
    const int rankB = groupRank(b.kind);
    if (rankA != rankB)
        return rankA < rankB;
    switch (a.kind) {
    case ZelvoUniverseOwner::Local:
        return false;
    case ZelvoUniverseOwner::RemoteDevice:
        return std::tie(a.detail, a.number) < std::tie(b.detail, b.number);
    case ZelvoUniverseOwner::PowerSupply:
        return a.detail < b.detail;
    default:
        return a.objectOrProtocol < b.objectOrProtocol;
    }
}

QDebug operator<<(QDebug debug, const ZelvoUniverseOwner& owner)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << owner.text();
    return debug;
}

void ZelvoUniverseOwner::registerMetaType()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        qRegisterMetaType<ZelvoUniverseOwner>("ZelvoUniverseOwner");
        QMetaType::registerConverter<ZelvoUniverseOwner, QString>(&ZelvoUniverseOwner::text);
    });
}
