#pragma once

// A KiNET power supply on the loop-back network for the tests of the scan and of what
// the application builds on it: it answers the discover and the port requests on a thread
// of its own and records every PDU it receives. The scan binds 127.0.0.3 (the one adapter
// of OneAdapter) and its discover goes to the fake's port on 127.0.0.1.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "kinet_library/kinet_api.h"
#include "os/net/network_adapter_source.h"
#include "os/net/udp_socket.h"

namespace kinet_fake_supply {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t SUPPLY = 0x7F000001;    // 127.0.0.1
constexpr uint32_t INTERFACE = 0x7F000003; // 127.0.0.3
constexpr int INTERFACE_INDEX = 7;

class OneAdapter : public NetworkAdapterSource
{
public:
    explicit OneAdapter(uint32_t address) : m_address(address) {}
    bool listAdapters(std::vector<AdapterRecord>& adapters) override
    {
        adapters.assign(1, record());
        return true;
    }
    bool readAdapter(uint32_t index, AdapterRecord& adapter) override
    {
        if (index != INTERFACE_INDEX)
            return false;
        adapter = record();
        return true;
    }

private:
    AdapterRecord record() const
    {
        AdapterRecord r;
        r.index = INTERFACE_INDEX;
        r.type = AdapterTypeEthernet;
        r.friendlyName = std::u16string(u"fake", 4);
        r.address = m_address;
        r.netmask = 0xFF000000u;
        r.up = true;
        return r;
    }
    uint32_t m_address;
};

// Bytes past the value's eight are zero (a shift by 64 or more is undefined).
inline void putLe(Bytes& bytes, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(i < 8 ? uint8_t(value >> (8 * i)) : uint8_t(0));
}

inline Bytes header(uint16_t version, uint16_t type)
{
    Bytes bytes;
    putLe(bytes, KinetApi::MAGIC, 4);
    putLe(bytes, version, 2);
    putLe(bytes, type, 2);
    putLe(bytes, 0, 4);
    return bytes;
}

// A discover reply of a version-1 (0x0002) or version-2 (0x000F) supply.
inline Bytes discoverReply(int version, uint32_t address, const char* name, const char* description)
{
    Bytes bytes = header(1, version == 1 ? KinetApi::DiscoverReplyV1 : KinetApi::DiscoverReplyV2);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(address >> shift));
    for (uint8_t b : {0x00, 0x0A, 0xC5, 0x12, 0x34, 0x56})
        bytes.push_back(b);
    putLe(bytes, uint16_t(version), 2);
    putLe(bytes, 0x0102030405060708ull, version == 1 ? 4 : 8);
    putLe(bytes, 0xCAFE, 4);
    for (const char* text : {name, description})
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
    return bytes;
}

// A power supply on 127.0.0.1: answers the discover and the port requests and records
// every PDU it receives.
class FakeSupply
{
public:
    FakeSupply(int version, uint32_t address = SUPPLY) : m_version(version)
    {
        EXPECT_TRUE(m_socket.open(false, UdpSocket::NonBlocking));
        EXPECT_TRUE(m_socket.bind(SocketAddress(address, 0), 0));
        sockaddr_in native{};
        socklen_t length = sizeof native;
        ::getsockname(m_socket.nativeHandle(), reinterpret_cast<sockaddr*>(&native), &length);
        m_port = ntohs(native.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~FakeSupply()
    {
        m_stop = true;
        m_thread.join();
        m_socket.close();
    }

    uint16_t port() const { return m_port; }
    std::vector<Bytes> received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    void run()
    {
        uint8_t buffer[2048];
        while (!m_stop) {
            if (m_socket.waitReadable(20) <= 0)
                continue;
            SocketAddress from;
            const int length = m_socket.receiveFrom(buffer, sizeof buffer, from);
            if (length < 12)
                continue;
            const Bytes pdu(buffer, buffer + length);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.push_back(pdu);
            }
            const uint16_t type = uint16_t(pdu[6] | (pdu[7] << 8));
            Bytes answer;
            if (type == KinetApi::Discover) {
                answer = discoverReply(m_version, SUPPLY, "PDS-60", "M:Maker D:PDS-60 #:123");
            } else if (type == KinetApi::PortInfoRequestV1) {
                answer = header(1, KinetApi::PortInfoReplyV1);
                putLe(answer, 77, 4);
            } else if (type == KinetApi::PortQuery) {
                answer = header(1, KinetApi::PortListReply);
                answer.push_back(2);
                putLe(answer, 0, 3);
                for (uint8_t port : {1, 2})
                    for (uint8_t b : {port, uint8_t(port * 10), uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0),
                                      uint8_t(0), uint8_t(0)})
                        answer.push_back(b);
            } else if (type == KinetApi::PortInfoRequestV2) {
                answer = header(2, KinetApi::PortInfoReplyV2);
                answer.push_back(1);
                putLe(answer, 0, 3);
                for (uint8_t b : {2, 1, 4, 0})
                    answer.push_back(b);
                putLe(answer, 99, 4);
            }
            if (!answer.empty())
                m_socket.sendTo(answer.data(), int(answer.size()), from);
        }
    }

    int m_version;
    UdpSocket m_socket;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Bytes> m_received;
    std::thread m_thread;
};

} // namespace kinet_fake_supply
