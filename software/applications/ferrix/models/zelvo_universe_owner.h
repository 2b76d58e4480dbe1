#pragma once

#include <cstdint>

#include <QtCore/QDebug>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include "archive/archive_ids.h"

// The group a universe belongs to in the universe lists: the controller's own outputs,
// a remote device, a KiNET power supply, or, for universes that no object owns, their
// protocol. Sixteen bytes, compared and ordered by what names the group.
struct ZelvoUniverseOwner
{
    enum Kind : int32_t
    {
        Protocol = -1,   // objectOrProtocol: the address kind
        Local = 19,      // the controller's own outputs
        RemoteDevice = 20, // objectOrProtocol: the device id; detail: its type code; number: its number
        PowerSupply = 21,  // objectOrProtocol: the supply id; detail: its user number
    };

    int32_t kind = Protocol;
    uint32_t objectOrProtocol = 0;
    uint32_t detail = 0;
    int32_t number = 0;

    static ZelvoUniverseOwner local();
    static ZelvoUniverseOwner protocol(uint16_t addressKind);
    // Reads the device or the supply for the numbers that order it.
    static ZelvoUniverseOwner remoteDevice(Archive::ObjectId deviceId);
    static ZelvoUniverseOwner powerSupply(Archive::ObjectId supplyId);
    // The group of a universe of the address kind whose owning object (the universe
    // model's owner id) is ownerId.
    static ZelvoUniverseOwner ofUniverse(uint16_t addressKind, uint32_t ownerId);

    // "Local"; the device's or the supply's name; the protocol's name.
    QString text() const;

    // Registers the meta type with its order, equality, debug text and its conversion to
    // QString. Once per process; later calls do nothing.
    static void registerMetaType();
};

bool operator==(const ZelvoUniverseOwner& a, const ZelvoUniverseOwner& b);
inline bool operator!=(const ZelvoUniverseOwner& a, const ZelvoUniverseOwner& b)
{
    return !(a == b);
}
// "Local" first, then remote devices by type code and number, then the protocol groups
// by protocol, last the KiNET power supplies by user number.
bool operator<(const ZelvoUniverseOwner& a, const ZelvoUniverseOwner& b);
QDebug operator<<(QDebug debug, const ZelvoUniverseOwner& owner);

Q_DECLARE_METATYPE(ZelvoUniverseOwner)
