#include "kinet_library/kinet_api.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "os/clock.h"
#include "os/debug_print.h"
#include "os/net/network_adapters.h"
#include "os/net/socket_address.h"
#include "os/net/udp_socket.h"

namespace kinet_api_detail {

struct ScanState
{
    int interfaceIndex = -1;
    uint32_t interfaceAddress = 0;
    uint32_t broadcastAddress = 0;
    uint16_t port = KinetApi::PORT;
    NetworkAdapters* adapters = nullptr;
    UdpSocket socket;
    uint8_t buffer[KinetApi::BUFFER_SIZE] = {};
};

// The one scan of the process. The lock guards the pointer and every use of the state's
// socket and buffer, so a shutdown from another thread cannot free them under a send.
std::mutex stateMutex;
std::unique_ptr<ScanState> state;

void put16(uint8_t* at, uint16_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

uint64_t getLe(const uint8_t* at, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

uint16_t typeOf(const uint8_t* data)
{
    return uint16_t(getLe(data + 6, 2));
}

bool hasMagic(const uint8_t* data, int length)
{
    return length > KinetApi::HEADER_SIZE && getLe(data, 4) == KinetApi::MAGIC;
}

// The zero-terminated text at offset when its terminator lies inside the datagram.
bool readText(const uint8_t* data, int length, int& offset, std::string& text)
{
    if (offset >= length)
        return false;
    const auto* begin = data + offset;
    const auto* end = static_cast<const uint8_t*>(std::memchr(begin, 0, size_t(length - offset)));
    if (!end)
        return false;
    text.assign(reinterpret_cast<const char*>(begin), size_t(end - begin));
    offset = int(end - data) + 1;
    return true;
}

// Value size of a 0x0208 entry kind; 0 for kinds it does not define.
int valueSize(int kind)
{
    switch (kind) {
    case 1:
    case 2:
        return 4;
    case 3:
        return 8;
    case 4:
        return 6;
    default:
        return 0;
    }
}

int eventKindOf(int entryKind)
{
    static constexpr int kinds[] = {0, KinetScanEvent::PortValue32, KinetScanEvent::SecondPortValue32,
                                    KinetScanEvent::PortValue64, KinetScanEvent::PortValue48};
    return kinds[entryKind];
}

} // namespace kinet_api_detail

using namespace kinet_api_detail;

int KinetApi::buildHeader(uint8_t* buffer, uint16_t version, uint16_t type)
{
    put32(buffer, MAGIC);
    put16(buffer + 4, version);
    put16(buffer + 6, type);
    put32(buffer + 8, 0);
    return HEADER_SIZE;
}

int KinetApi::buildDiscover(uint8_t* buffer)
{
    buildHeader(buffer, 1, Discover);
    static constexpr uint8_t body[] = {0x0A, 0x01, 0xFA, 0xFA};
    std::memcpy(buffer + HEADER_SIZE, body, sizeof body);
    return HEADER_SIZE + 4;
}

int KinetApi::buildPortQuery(uint8_t* buffer)
{
    buildHeader(buffer, 1, PortQuery);
    put32(buffer + HEADER_SIZE, 0);
    return HEADER_SIZE + 4;
}

int KinetApi::buildPortInfoRequest(uint8_t* buffer, int version)
{
    if (version == 1)
        buildHeader(buffer, 1, PortInfoRequestV1);
    else
        buildHeader(buffer, 2, PortInfoRequestV2);
    put32(buffer + HEADER_SIZE, 0);
    return HEADER_SIZE + 4;
}

int KinetApi::buildPortData(uint8_t* buffer, int version, uint8_t port, const uint8_t* data, int length)
{
    const int header = version == 1 ? DMX_OUT_HEADER : PORT_OUT_HEADER;
    length = std::clamp(length, 0, BUFFER_SIZE - header);
    const int area = std::max(length, MIN_PORT_DATA);
    if (version == 1) {
        buildHeader(buffer, 1, DmxOut);
        put32(buffer + 12, 0);
        put32(buffer + 16, 0xFFFFFFFFu); // universe
        buffer[20] = 0;                  // start code
    } else {
        buildHeader(buffer, 2, PortOut);
        put32(buffer + 12, 0xFFFFFFFFu); // universe
        buffer[16] = port;
        buffer[17] = 0;
        put16(buffer + 18, 0);           // flags
        put16(buffer + 20, uint16_t(area));
        put16(buffer + 22, 0);           // start code
    }
    std::memset(buffer + header, 0, size_t(area));
    if (data && length > 0)
        std::memcpy(buffer + header, data, size_t(length));
    return header + area;
}

bool KinetApi::readDiscoverReply(const uint8_t* data, int length, KinetScanEvent& supply)
{
    if (!hasMagic(data, length))
        return false;
    const uint16_t type = typeOf(data);
    if (type != DiscoverReplyV1 && type != DiscoverReplyV2)
        return false;
    const bool wide = type == DiscoverReplyV2;
    int offset = wide ? 36 : 32;
    if (length < offset)
        return false;
    supply = KinetScanEvent();
    supply.kind = KinetScanEvent::SupplyFound;
    supply.address = (uint32_t(data[12]) << 24) | (uint32_t(data[13]) << 16) | (uint32_t(data[14]) << 8) | data[15];
    std::copy(data + 16, data + 22, supply.mac.begin());
    supply.protocolVersion = uint16_t(getLe(data + 22, 2));
    supply.serialNumber = getLe(data + 24, wide ? 8 : 4);
    supply.furtherValue = uint32_t(getLe(data + (wide ? 32 : 28), 4));
    if (readText(data, length, offset, supply.name))
        readText(data, length, offset, supply.description);
    return true;
}

bool KinetApi::readPortReply(const uint8_t* data, int length, uint32_t sender, const Callback& callback)
{
    if (!hasMagic(data, length))
        return false;
    KinetScanEvent event;
    event.address = sender;
    switch (typeOf(data)) {
    case PortListReply: {
        const int count = length > 12 ? data[12] : 0;
        if (16 + 8 * count > length)
            return false;
        event.kind = KinetScanEvent::PortList;
        for (int i = 0; i < count; ++i)
            event.portValues[data[16 + 8 * i]] = data[17 + 8 * i];
        callback(event);
        return true;
    }
    case PortInfoReplyV1:
        if (length < 16)
            return false;
        event.kind = KinetScanEvent::PortValue32;
        event.port = 1;
        event.value = getLe(data + 12, 4);
        callback(event);
        return true;
    case PortSumReply: {
        if (length < 16)
            return false;
        const uint32_t sum = uint32_t(data[12]) + data[13] + data[14] + data[15];
        if (sum != 0) {
            event.kind = KinetScanEvent::SecondPortValue32;
            event.port = 1;
            event.value = sum;
            callback(event);
        }
        return true;
    }
    case PortInfoReplyV2: {
        const int count = data[12];
        // Every entry header and its data must lie inside the datagram before any is told.
        int offset = 16;
        for (int i = 0; i < count; ++i) {
            if (offset + 4 > length || offset + 4 + data[offset + 2] > length)
                return false;
            offset += 4 + data[offset + 2];
        }
        offset = 16;
        for (int i = 0; i < count; ++i) {
            const uint8_t* entry = data + offset;
            const int size = valueSize(entry[1]);
            if (size > 0) {
                event.kind = eventKindOf(entry[1]);
                event.port = entry[0];
                for (int at = 0; at + size <= entry[2]; at += size) {
                    event.value = getLe(entry + 4 + at, size);
                    callback(event);
                }
            }
            offset += 4 + entry[2];
        }
        return true;
    }
    default:
        return false;
    }
}

bool KinetApi::sendPdu(int length, uint32_t address, bool force)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (!state || length <= 0 || length > BUFFER_SIZE)
        return false;
    if (!force && address != state->broadcastAddress && !state->adapters->subnetHolds(address))
        return false;
    const int sent = state->socket.sendTo(state->buffer, length, SocketAddress(address, state->port));
    if (sent != length) {
        debugPrint("KiNETAPI::sendPDU failed %d\n", UdpSocket::lastError());
        return false;
    }
    return true;
}

void KinetApi::sendPortData(uint32_t address, int version, uint8_t port, const uint8_t* data, int length)
{
    int size = 0;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (!state)
            return;
        size = buildPortData(state->buffer, version, port, data, length);
    }
    sendPdu(size, address, data == nullptr);
}

void KinetApi::sendPortInfoRequest(uint32_t address, int version)
{
    int size = 0;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (!state)
            return;
        size = buildPortInfoRequest(state->buffer, version);
    }
    sendPdu(size, address, false);
}

void KinetApi::shutdown()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (state)
        state->socket.close();
    state.reset();
}

namespace kinet_api_detail {

// The scan's socket while the scan's own state is still the one installed.
bool currentSocket(const ScanState* mine, UdpSocket& socket)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (state.get() != mine)
        return false;
    socket = state->socket;
    return true;
}

int buildInState(int (*build)(uint8_t*))
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return state ? build(state->buffer) : 0;
}

} // namespace kinet_api_detail

void KinetApi::scan(int interfaceIndex, const Callback& callback, const Settings& settings)
{
    NetworkAdapters& adapters = settings.adapters ? *settings.adapters : NetworkAdapters::instance();
    ScanState* mine = nullptr;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (state)
            return;
        adapters.refresh(false);
        if (interfaceIndex < 0 || !adapters.isUsable(uint32_t(interfaceIndex)))
            return;
        state = std::make_unique<ScanState>();
        state->interfaceIndex = interfaceIndex;
        state->interfaceAddress = adapters.address(uint32_t(interfaceIndex));
        state->broadcastAddress =
            settings.scanAddress ? settings.scanAddress : adapters.broadcastAddress(uint32_t(interfaceIndex));
        state->port = settings.port;
        state->adapters = &adapters;
        UdpSocket& socket = state->socket;
        if (!socket.open(false, UdpSocket::Broadcast | UdpSocket::ReuseAddress) ||
            !socket.bind(SocketAddress(state->interfaceAddress, 0), uint32_t(interfaceIndex))) {
            debugPrint("Failed to create KiNET socket %d\n", UdpSocket::lastError());
            socket.close();
            state.reset();
            return;
        }
        socket.setOptions(UdpSocket::SendTimeout, 20);
        mine = state.get();
    }
    const uint32_t ownAddress = mine->interfaceAddress;
    const uint32_t broadcast = mine->broadcastAddress;

    sendPdu(buildInState(&KinetApi::buildDiscover), broadcast, true);
    const auto ticks = [&settings] { return settings.clock ? settings.clock() : tickCount64(); };
    const uint64_t start = ticks();
    // The time the caller takes to consent is left out of the scan's duration, so that a
    // slow answer does not end the scan before the supplies' replies are read.
    uint64_t paused = 0;
    auto elapsed = [&](uint64_t now) { return now - start - paused; };
    uint64_t lastProgress = 0; // on the scan's own clock, as elapsed() gives it
    std::array<uint8_t, BUFFER_SIZE> datagram{};
    UdpSocket socket;
    auto aborted = [&] { return settings.abort && settings.abort->load(); };
    // Short waits, so that an abort ends the scan promptly; the datagrams are the same.
    constexpr int WAIT_SLICE_MS = 100;
    while (!aborted() && elapsed(ticks()) < uint64_t(settings.durationMs) && currentSocket(mine, socket)) {
        if (socket.waitReadable(WAIT_SLICE_MS) > 0) {
            SocketAddress from;
            const int length = socket.receiveFrom(datagram.data(), int(datagram.size()), from);
            if (length > HEADER_SIZE && hasMagic(datagram.data(), length) && from.address != ownAddress) {
                KinetScanEvent supply;
                if (readDiscoverReply(datagram.data(), length, supply)) {
                    const uint64_t asked = ticks();
                    const bool blank = settings.blankConsent && settings.blankConsent(supply);
                    paused += ticks() - asked;
                    if (blank && !aborted()) {
                        sendPortData(supply.address, supply.protocolVersion, 0, nullptr, 512);
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                    if (supply.protocolVersion >= 2)
                        sendPdu(buildInState(&KinetApi::buildPortQuery), supply.address, false);
                    sendPortInfoRequest(supply.address, supply.protocolVersion);
                    callback(supply);
                } else {
                    readPortReply(datagram.data(), length, from.address, callback);
                }
            }
        }
        const uint64_t now = elapsed(ticks());
        if (now - lastProgress > 1000) {
            KinetScanEvent progress;
            progress.kind = KinetScanEvent::Progress;
            progress.percent = int(now * 100 / uint64_t(std::max(settings.durationMs, 1)));
            callback(progress);
            lastProgress = now;
        }
    }
    std::lock_guard<std::mutex> lock(stateMutex);
    if (state.get() == mine) {
        state->socket.close();
        state.reset();
    }
}

KinetDiscoveryReply toDiscoveryReply(const KinetScanEvent& event)
{
    KinetDiscoveryReply reply;
    reply.kind = event.kind;
    reply.ipAddress = event.address;
    switch (event.kind) {
    case KinetScanEvent::Progress:
        reply.number = uint32_t(event.percent);
        break;
    case KinetScanEvent::SupplyFound:
        reply.number = event.protocolVersion;
        reply.identifier = event.serialNumber;
        reply.mac = event.mac;
        reply.name = event.name;
        reply.description = event.description;
        break;
    case KinetScanEvent::PortList:
        for (const auto& entry : event.portValues)
            reply.ports.insert(uint8_t(entry.first));
        break;
    default:
        reply.number = event.port;
        reply.count = int(std::min<uint64_t>(event.value, uint64_t(INT32_MAX)));
        break;
    }
    return reply;
}

KinetDiscoverer makeKinetApiDiscoverer(KinetApi::Settings settings)
{
    return [settings](int adapterId, const KinetReplyCallback& callback, const std::atomic<bool>& abort) {
        KinetApi::Settings scan = settings;
        scan.abort = &abort;
        KinetApi::scan(adapterId, [&](const KinetScanEvent& event) { callback(toDiscoveryReply(event)); }, scan);
    };
}
