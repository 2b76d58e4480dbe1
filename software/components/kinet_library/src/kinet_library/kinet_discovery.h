#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

// One reply of a KiNET discovery search, as the search hands it to its caller.
struct KinetDiscoveryReply
{
    enum Kind : int {
        Progress = 0,     // number: percentage within the adapter
        PowerSupply = 1,  // number: the protocol version the supply reports
        PortList = 2,     // ports: the supply's port numbers
        Device = 3,       // number: the port
        DeviceCount = 4,  // number: the port; count: devices on it
        DeviceOnPort = 5, // number: the port in its low 16 bits
        DeviceOnPort2 = 6,
    };

    int kind = Progress;
    uint32_t ipAddress = 0; // host order
    uint32_t number = 0;
    int count = 0;
    uint64_t identifier = 0; // bits 16-31: the supply's type code
    std::array<uint8_t, 6> mac{};
    std::string description; // "M:... D:... #:..." optionally followed by " R:..."
    std::string name;
    std::set<uint8_t> ports;
};

using KinetReplyCallback = std::function<void(const KinetDiscoveryReply&)>;
// Searches one adapter, calling the callback on the calling thread once per reply, and
// returns when the search has ended or `abort` was set.
using KinetDiscoverer = std::function<void(int adapterId, const KinetReplyCallback& callback,
                                           const std::atomic<bool>& abort)>;

// Runs the KiNET discovery on one local adapter. The device-access layer installs the
// search with setKinetDiscoverer; without one nothing is found.
void kinetDiscover(int adapterId, const KinetReplyCallback& callback);
// The owner names who installed the search, so that one going away takes its own search
// with it and never one installed after it. A search already running keeps its copy.
void setKinetDiscoverer(KinetDiscoverer discoverer, const void* owner = nullptr);
void removeKinetDiscoverer(const void* owner);
// Ends the search in progress, and any started before the flag is cleared, from any
// thread. A scan clears the flag before it starts its first search.
void abortKinetDiscovery();
void clearKinetDiscoveryAbort();
bool isKinetDiscoveryAborted();
