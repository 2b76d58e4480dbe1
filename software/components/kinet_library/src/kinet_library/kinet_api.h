#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "kinet_library/kinet_discovery.h"

class NetworkAdapters;

// One thing a KiNET scan learned, handed to the scan's callback and valid only during the
// call.
struct KinetScanEvent
{
    enum Kind : int {
        Progress = 0,          // percent
        SupplyFound = 1,       // address, mac, protocolVersion, serialNumber, furtherValue, texts
        PortList = 2,          // address, portValues
        PortValue32 = 3,       // address, port, value
        SecondPortValue32 = 4, // address, port, value
        PortValue64 = 5,       // address, port, value
        PortValue48 = 6,       // address, port, value (six bytes, least significant first)
    };

    int kind = Progress;
    int percent = 0;
    uint32_t address = 0; // host order: the sender, or the supply's own for SupplyFound
    uint32_t port = 0;
    uint16_t protocolVersion = 0;
    uint64_t serialNumber = 0;
    uint32_t furtherValue = 0;
    uint64_t value = 0;
    std::array<uint8_t, 6> mac{};
    std::string name;        // the first text of a discover reply
    std::string description; // the second
    std::map<uint32_t, uint32_t> portValues;
};

// How a KiNET scan runs; the defaults are those of the machine's own network.
struct KinetScanSettings
{
    // Asked on the scan's thread for every supply found, before anything is sent to it
    // (the time taken to answer does not count towards the scan's duration):
    // true lets the scan blank the supply's outputs (which blacks out what it drives).
    using BlankConsent = std::function<bool(const KinetScanEvent& supply)>;

    NetworkAdapters* adapters = nullptr; // null: the machine's own
    uint32_t scanAddress = 0;            // where the discover goes; 0: the interface's broadcast address
    uint16_t port = 6038;                // the port of every PDU sent
    BlankConsent blankConsent;           // none: no supply is blanked
    const std::atomic<bool>* abort = nullptr; // set: the scan ends within a second
    int durationMs = 15000;
    // The scan's clock in milliseconds; none: the machine's monotonic tick count. Tests
    // move it on to stand for time passing.
    std::function<uint64_t()> clock;
};

// The KiNET protocol of LED power supplies, as far as the application uses it: a scan of
// one local interface that finds the supplies, blanks their outputs when the caller
// agrees, asks for their port information and reports what comes back. Every field is
// little-endian. One scan at a time in the process; the scan blocks its caller's thread.
class KinetApi
{
public:
    static constexpr uint32_t MAGIC = 0x4ADC0104u;
    static constexpr uint16_t PORT = 6038;
    static constexpr int SCAN_MS = 15000;
    static constexpr int BUFFER_SIZE = 1472;
    static constexpr int HEADER_SIZE = 12;
    static constexpr int MIN_PORT_DATA = 24;
    static constexpr int DMX_OUT_HEADER = 21;
    static constexpr int PORT_OUT_HEADER = 24;

    enum PduType : uint16_t {
        Discover = 0x0001,
        DiscoverReplyV1 = 0x0002,
        PortQuery = 0x000A,
        PortListReply = 0x000B,
        DiscoverReplyV2 = 0x000F,
        DmxOut = 0x0101,
        PortOut = 0x0108,
        PortInfoRequestV1 = 0x0201,
        PortInfoReplyV1 = 0x0202,
        PortSumReply = 0x0206,
        PortInfoRequestV2 = 0x0207,
        PortInfoReplyV2 = 0x0208,
    };

    using Callback = std::function<void(const KinetScanEvent&)>;
    using BlankConsent = KinetScanSettings::BlankConsent;
    using Settings = KinetScanSettings;

    // Scans one interface and returns when the scan has ended. Does nothing while another
    // scan runs, and nothing but free its state when the interface is not usable.
    static void scan(int interfaceIndex, const Callback& callback, const Settings& settings = Settings());
    // Sends the first length bytes of the send buffer to address (host order). Unless
    // forced or sent to the scan address, only to addresses in a local adapter's subnet.
    static bool sendPdu(int length, uint32_t address, bool force);
    static void sendPortData(uint32_t address, int version, uint8_t port, const uint8_t* data, int length);
    static void sendPortInfoRequest(uint32_t address, int version);
    // Closes the socket and frees the scan state; a scan in progress then ends.
    static void shutdown();

    // The PDU builders, writing into buffer (BUFFER_SIZE bytes) and returning the length.
    static int buildHeader(uint8_t* buffer, uint16_t version, uint16_t type);
    static int buildDiscover(uint8_t* buffer);
    static int buildPortQuery(uint8_t* buffer);
    static int buildPortInfoRequest(uint8_t* buffer, int version);
    // Version 1: the DMX-out form, else the port-out form. Data shorter than 24 bytes, or
    // none, is padded with zeros; length is capped to what fits the buffer.
    static int buildPortData(uint8_t* buffer, int version, uint8_t port, const uint8_t* data, int length);

    // A discover reply (types 0x0002 and 0x000F) as a SupplyFound event; false when the
    // datagram is not one or is too short for its fields.
    static bool readDiscoverReply(const uint8_t* data, int length, KinetScanEvent& supply);
    // Reports the events of a port reply (types 0x000B, 0x0202, 0x0206, 0x0208) from
    // sender. A reply whose counts or entry lengths run past the datagram reports nothing;
    // false then and for other types.
    static bool readPortReply(const uint8_t* data, int length, uint32_t sender, const Callback& callback);
};

// The search of the discovered-supplies table over KinetApi::scan: each adapter is scanned
// with the settings (the abort flag of the search ends it early), and every event becomes
// a reply. The device-access layer installs it with setKinetDiscoverer.
KinetDiscoveryReply toDiscoveryReply(const KinetScanEvent& event);
KinetDiscoverer makeKinetApiDiscoverer(KinetApi::Settings settings);
