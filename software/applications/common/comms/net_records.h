#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

// The records that controller frames carry. IPv4 addresses are 32-bit numbers whose
// most significant byte is the first octet.

// The editable settings of a controller, sent in CONFIGURATION and CONFIGURE_BY_SERIAL.
struct ControllerSettings
{
    static constexpr uint32_t FLAG_DHCP = 0x1;
    static constexpr uint32_t FLAG_WATCHDOG = 0x2;
    static constexpr uint32_t FLAG_SNTP = 0x8;
    // Set when the record is loaded, cleared by any edit of the network settings.
    static constexpr uint32_t FLAG_NETWORK_UNTOUCHED = 0x40000;

    uint32_t flags = 0;
    uint32_t address = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    uint8_t logLevel = 2;
    uint32_t settingA = 0;
    uint32_t sntpServer = 0;
    uint32_t sntpInterval = 0;
    uint16_t httpPort = 80;
    uint16_t httpsPort = 443;
    uint32_t dns1 = 0;
    uint32_t dns2 = 0;
    uint64_t settingB = 0;

    bool operator==(const ControllerSettings&) const = default;
};

// The display settings of a touch station.
struct StationDisplaySettings
{
    uint8_t orientation = 0;
    uint8_t normalBrightness = 0;
    uint8_t inactiveBrightness = 0;
    uint16_t inactiveTimeout = 0; // minutes
    uint16_t offTimeout = 0;      // minutes

    bool operator==(const StationDisplaySettings&) const = default;
};

// What a controller reports in STATUS. The values the application does not interpret
// are kept so that they can be compared and sent back.
struct StatusRecord
{
    static constexpr uint32_t CONFIG_PROJECT_LOADED = 0x100000;
    static constexpr uint8_t TEST_MODE = 128;

    uint32_t configuration = 0;
    uint32_t patchCapacity = 0;
    // The size of the internal storage in bytes, and its state: 0 ready, 1 missing,
    // 2 read-only, 3 corrupt.
    uint64_t value64a = 0;
    uint8_t byte1 = 0;
    uint8_t byte2 = 0;
    int16_t timeZoneOffset = 0; // minutes east of UTC
    uint64_t clock = 0;         // seconds since 1970-01-01 00:00 UTC
    uint32_t gateway = 0;
    // settingA, sntpServer, dns1, dns2, sntpInterval, guest permission mask.
    uint32_t values[6] = {};
    QUuid projectId;
    QString projectName;
    uint32_t value32 = 0;
    uint64_t value64c = 0;
    uint64_t value64b = 0;
    uint8_t byte3 = 2; // log level
    uint8_t testMode = 0;
    QList<uint16_t> featureCodes;
    // User name to group mask; a name repeated in a frame keeps its first entry.
    std::map<QString, uint32_t> users;

    bool operator==(const StatusRecord&) const = default;
};
