#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "comms/net_frame_readers.h"

// The DALI bus behind the stand-in controller's DALI interface, for the DALI controller's
// tests: control gear (16-bit frames) and control devices (24-bit frames) that take part
// in the random-address search, take and lose short addresses, and answer queries. Each
// forward frame gets one reply: an answer from one device, byte 4 without an answer when
// several answer at once (a garbled answer on a real bus), otherwise no answer.
class FakeDaliBus
{
public:
    struct Device
    {
        uint32_t randomAddress = 0xFFFFFF;
        uint8_t shortAddress = 255; // 255: none
        bool initialised = false;   // in initialise mode
        bool withdrawn = false;
    };

    std::vector<Device>& gear() { return m_gear; }
    std::vector<Device>& controls() { return m_controls; }
    void addDevice(bool control, uint32_t randomAddress, uint8_t shortAddress = 255);
    // Count devices without short address with distinct random 24-bit addresses drawn
    // from the seed.
    void addRandomDevices(bool control, int count, uint32_t seed);
    // The devices' random addresses, by short address (255 entries for none).
    std::vector<uint8_t> shortAddresses(bool control) const;

    // The reply to one frame word; nothing while the bus is silent. A scripted reply,
    // when the script gives one, replaces the bus's own.
    std::optional<NetFrame::DaliReply> reply(uint32_t frameWord);
    using Script = std::function<std::optional<NetFrame::DaliReply>(uint32_t frameWord)>;
    void setScript(Script script) { m_script = std::move(script); }
    // Every frame word received, in order.
    const std::vector<uint32_t>& frameWords() const { return m_frameWords; }
    void clearFrameWords() { m_frameWords.clear(); }
    // Frames for which the filter says true take effect but get no reply.
    void setDropFilter(std::function<bool(uint32_t frameWord)> filter) { m_drop = std::move(filter); }
    // Silence: frames are recorded but not answered.
    void setAnswers(bool answers) { m_answers = answers; }

private:
    std::optional<uint8_t> gearFrame(uint16_t data, int& answering);
    std::optional<uint8_t> controlFrame(uint32_t data, int& answering);
    static bool matchesGearAddress(const Device& device, uint8_t addressByte);
    static bool matchesControlAddress(const Device& device, uint8_t addressByte);

    std::vector<Device> m_gear;
    std::vector<Device> m_controls;
    uint32_t m_gearSearch = 0xFFFFFF;
    uint32_t m_controlSearch = 0xFFFFFF;
    uint8_t m_gearDtr0 = 0;
    uint8_t m_controlDtr0 = 0;
    Script m_script;
    std::function<bool(uint32_t)> m_drop;
    std::vector<uint32_t> m_frameWords;
    bool m_answers = true;
};
