#pragma once

#include <cstdint>

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAddressEntry>

#include "cloud/cloud_types.h"
#include "comms/net_records.h"
#include "core/software_version.h"
#include "output/node_key.h"

// What the controller table knows of one controller or remote device (a node). A value
// type: the table's queries hand out copies.
struct NodeInfo
{
    // State bits of flags.
    enum Flag : uint32_t {
        WrongNetwork = 0x1,      // no address of the receiving interface shares a subnet with the node
        FirmwareMismatch = 0x2,  // the node's firmware is not the one this program works with
        Connecting = 0x4,        // session being opened
        SessionUp = 0x8,
        Uploading = 0x10,
        Downloading = 0x20,
        BeaconPending = 0x40,    // switch the beacon on once the session is up
        RemoteDevice = 0x80,     // a remote device, not a controller
        Direct = 0x100,          // addressed by the user rather than discovered
        Uninitialised = 0x200,
    };

    // Remote-site presence bits of remoteSiteFlags().
    enum RemoteSiteFlag : uint32_t {
        RemoteSiteKnown = 0x1,
        RemoteSiteStateSet = 0x2,
        RemoteSiteConnectionSet = 0x4,
        RemoteSiteConnected = 0x8,
    };

    uint32_t flags = 0;
    SoftwareVersion version;
    NodeKey::TypeVariant model{std::in_place_index<0>, NodeKey::NO_MODEL};
    uint8_t variant = 0;
    int32_t revision = 0;
    QNetworkAddressEntry reportedAddress;
    QNetworkAddressEntry senderAddress;
    QString addressText;
    uint16_t wheel = 0;
    uint16_t port = 0;
    uint16_t httpPort = 0;
    uint16_t httpsPort = 0;
    int32_t interfaceIndex = -1;
    int64_t lastSeen = 0;
    int64_t lastStatus = 0;
    StatusRecord status;
    QString remoteSiteId;
    QString remoteSiteDevice;
    QString remoteSiteName;
    uint8_t remoteSiteState = 0;
    uint32_t remoteSiteConnection = 0;
    int64_t remoteSiteSeen = 0;
    int32_t remoteSiteStatus = 0;
    // What the user may do with the controller through the remote site; everything until
    // the service has said otherwise.
    Cloud::DevicePermissions remoteSitePermissions{Cloud::DevicePermissions::fromInt(~0u)};
    StationDisplaySettings deviceSettings;

    // The model byte of the maker's own models; NO_MODEL for anything else.
    uint8_t modelCode() const;
    bool hasFlag(Flag flag) const { return (flags & flag) != 0; }
    void setFlag(Flag flag, bool on) { flags = on ? (flags | flag) : (flags & ~uint32_t(flag)); }

    // Heard locally, on the right network and with accepted firmware.
    bool isReachable() const;
    bool hasRemoteSiteRecord() const { return !remoteSiteDevice.isNull(); }
    uint32_t remoteSiteFlags() const;
    // Forgets the remote-site report; the connection state, which the node reports itself,
    // stays.
    void clearRemoteSite();
    // The node's web interface over HTTP, else HTTPS; empty when it has neither port.
    QUrl webInterfaceUrl() const;
};

// One parsed announcement of a node: a discovery reply or the identity of a controller
// addressed directly.
struct DiscoveryReply
{
    enum TriState : uint8_t { No = 0, Yes = 1, Unknown = 2 };

    NodeKey::TypeVariant model{std::in_place_index<0>, NodeKey::NO_MODEL};
    int32_t patchCapacity = 0;
    uint8_t variant = 0;
    uint32_t revision = 1;
    uint32_t wheel = 0;
    SoftwareVersion version;
    QHostAddress sender;
    QString ipv4;
    uint16_t port = 0;
    uint16_t subnet = 0;
    uint32_t gateway = 0;
    int32_t interfaceIndex = -1;
    TriState dhcp = Unknown;
    uint32_t httpPort = 80;
    uint32_t httpsPort = 443;
    bool initialised = true;
    uint32_t multicastKey = 0;
    uint8_t testMode = 0;
    TriState watchdog = Unknown;

    uint8_t modelCode() const;
};

Q_DECLARE_METATYPE(NodeInfo)
