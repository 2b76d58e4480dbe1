/*
 * Imitates DALI devices closely enough for an address search to run against them. reply() unpacks
 * a frame word and passes it on by size, 16 bits to gearFrame and 24 bits to controlFrame; these
 * change the devices and count how many answer, and reply() turns that count into the result. Gear
 * and control devices have separate search addresses and DTR0 values that last between frames, so
 * a sender must initialise devices and set the search bytes before it compares, programs or
 * withdraws.
 */
#include "fake_dali_bus.h"

#include <random>
#include <set>

#include "dali/dali_frame.h"

namespace fake_dali_bus_detail {

// Replaces one byte and keeps the others, since a search address arrives in three frames: 0xFFFFFF
// with shift 8 and byte 0x12 becomes 0xFF12FF.
void setByte(uint32_t& value, int shift, uint8_t byte)
{
    value = (value & ~(0xFFu << shift)) | (uint32_t(byte) << shift);
}

} // namespace fake_dali_bus_detail

void FakeDaliBus::addDevice(bool control, uint32_t randomAddress, uint8_t shortAddress)
{
    Device device;
    // Cut to 24 bits, the width of the search address it is compared with.
    device.randomAddress = randomAddress & 0xFFFFFF;
    device.shortAddress = shortAddress;
    (control ? m_controls : m_gear).push_back(device);
}

// Addresses already on that side of the bus go into the set first, and a repeated draw does not
// lower the count, so the new devices differ from the old ones too. A count of zero or less adds
// nothing.
void FakeDaliBus::addRandomDevices(bool control, int count, uint32_t seed)
{
    std::mt19937 generator(seed);
    // The range stops short of 0xFFFFFF, the value a Device has before it is given a random
    // address.
    std::uniform_int_distribution<uint32_t> random(0, 0xFFFFFE);
    std::set<uint32_t> taken;
    for (const Device& device : control ? m_controls : m_gear)
        taken.insert(device.randomAddress);
    while (count > 0) {
        const uint32_t address = random(generator);
        if (taken.insert(address).second) {
            addDevice(control, address);
            --count;
        }
    }
}

std::vector<uint8_t> FakeDaliBus::shortAddresses(bool control) const
{
    std::vector<uint8_t> result;
    for (const Device& device : control ? m_controls : m_gear)
        result.push_back(device.shortAddress);
    return result;
}

// 0xFE and 0xFF reach all gear, 0xFC and 0xFD gear without a short address. Below 0x80 the short
// address sits above the lowest bit, so 0x0B means 5.
bool FakeDaliBus::matchesGearAddress(const Device& device, uint8_t addressByte)
{
    if (addressByte >= 0xFE)
        return true;
    if (addressByte >= 0xFC)
        return device.shortAddress == 255;
    if (addressByte < 0x80)
        return device.shortAddress == (addressByte >> 1);
    return false; // groups are not simulated
}

bool FakeDaliBus::matchesControlAddress(const Device& device, uint8_t addressByte)
{
    if (addressByte == 0xFF)
        return true;
    if (addressByte == 0xFD)
        return device.shortAddress == 255;
    if (addressByte < 0x80)
        return device.shortAddress == (addressByte >> 1);
    return false;
}

// From 0xA0 to 0xFB the high byte is the command and the low byte its data; elsewhere the high
// byte is an address and the low byte the command. The answer holds the last device's byte, so the
// caller needs the count to notice several answers.
std::optional<uint8_t> FakeDaliBus::gearFrame(uint16_t data, int& answering)
{
    const uint8_t high = uint8_t(data >> 8);
    const uint8_t low = uint8_t(data);
    const auto searched = [this](const Device& d) {
        return d.initialised && !d.withdrawn && d.randomAddress == m_gearSearch;
    };
    std::optional<uint8_t> answer;
    switch (high) {
    case 0xA1: // TERMINATE
        for (Device& d : m_gear)
            d.initialised = false;
        return std::nullopt;
    case 0xA3: // DTR0
        m_gearDtr0 = low;
        return std::nullopt;
    case 0xA5: // INITIALISE
        for (Device& d : m_gear) {
            // 0x00 selects all gear, 0xFF gear without a short address, and an odd byte below 0x80
            // one address: 0x0B selects 5. Clearing the withdrawn flag lets a new search find the
            // device again.
            const bool selected = low == 0x00 || (low == 0xFF && d.shortAddress == 255) ||
                                  ((low & 1) && low < 0x80 && d.shortAddress == (low >> 1));
            if (selected) {
                d.initialised = true;
                d.withdrawn = false;
            }
        }
        return std::nullopt;
    case 0xA7: // RANDOMISE: each device keeps the random address it was given
        return std::nullopt;
    case 0xA9: // COMPARE
        for (const Device& d : m_gear) {
            // At or below, not equal: a yes means some remaining address lies in the lower part,
            // which lets the sender halve the range until one address is left.
            if (d.initialised && !d.withdrawn && d.randomAddress <= m_gearSearch) {
                ++answering;
                answer = 0xFF;
            }
        }
        return answer;
    case 0xAB: // WITHDRAW
        for (Device& d : m_gear) {
            if (searched(d))
                d.withdrawn = true;
        }
        return std::nullopt;
    case 0xB1:
        fake_dali_bus_detail::setByte(m_gearSearch, 16, low);
        return std::nullopt;
    case 0xB3:
        fake_dali_bus_detail::setByte(m_gearSearch, 8, low);
        return std::nullopt;
    case 0xB5:
        fake_dali_bus_detail::setByte(m_gearSearch, 0, low);
        return std::nullopt;
    case 0xB7: // PROGRAM SHORT ADDRESS
        for (Device& d : m_gear) {
            // Uses the shifted form, so 0x0B stores 5 and 0xFF removes the address. Withdrawn
            // devices can still be programmed.
            if (d.initialised && d.randomAddress == m_gearSearch)
                d.shortAddress = low == 0xFF ? 255 : uint8_t(low >> 1);
        }
        return std::nullopt;
    case 0xBB: // QUERY SHORT ADDRESS
        for (const Device& d : m_gear) {
            if (searched(d)) {
                ++answering;
                answer = d.shortAddress == 255 ? 0xFF : uint8_t((d.shortAddress << 1) | 1);
            }
        }
        return answer;
    default:
        break;
    }
    // Keeps unhandled special commands from reaching the address match below.
    if (high >= 0xA0 && high < 0xFC)
        return std::nullopt; // another special command, or a group
    for (Device& d : m_gear) {
        if (!matchesGearAddress(d, high))
            continue;
        // The address comes from an earlier DTR0 frame, in the same shifted form.
        if (low == 0x80) // STORE DTR AS SHORT ADDRESS
            d.shortAddress = m_gearDtr0 == 0xFF ? 255 : uint8_t(m_gearDtr0 >> 1);
        else if (low == 0x91) { // QUERY CONTROL GEAR PRESENT
            ++answering;
            answer = 0xFF;
        }
    }
    return answer;
}

// A first byte of 0xC1 marks a special command, with the opcode in the middle byte and data in the
// low one. Short addresses in that data are plain numbers: 5 is sent as 5, where gear uses 0x0B.
std::optional<uint8_t> FakeDaliBus::controlFrame(uint32_t data, int& answering)
{
    const uint8_t first = uint8_t(data >> 16);
    const uint8_t opcode = uint8_t(data >> 8);
    const uint8_t low = uint8_t(data);
    const auto searched = [this](const Device& d) {
        return d.initialised && !d.withdrawn && d.randomAddress == m_controlSearch;
    };
    std::optional<uint8_t> answer;
    if (first == 0xC1) {
        switch (opcode) {
        case 0: // TERMINATE
            for (Device& d : m_controls)
                d.initialised = false;
            break;
        case 1: // INITIALISE
            for (Device& d : m_controls) {
                if (low == 0xFF || (low == 0x7F && d.shortAddress == 255) || d.shortAddress == low) {
                    d.initialised = true;
                    d.withdrawn = false;
                }
            }
            break;
        case 3: // COMPARE
            for (const Device& d : m_controls) {
                if (d.initialised && !d.withdrawn && d.randomAddress <= m_controlSearch) {
                    ++answering;
                    answer = 0xFF;
                }
            }
            break;
        case 4: // WITHDRAW
            for (Device& d : m_controls) {
                if (searched(d))
                    d.withdrawn = true;
            }
            break;
        case 5:
            fake_dali_bus_detail::setByte(m_controlSearch, 16, low);
            break;
        case 6:
            fake_dali_bus_detail::setByte(m_controlSearch, 8, low);
            break;
        case 7:
            fake_dali_bus_detail::setByte(m_controlSearch, 0, low);
            break;
        case 8: // PROGRAM SHORT ADDRESS
            for (Device& d : m_controls) {
                // 63 is the highest short address; 64 and above leave the device without one.
                if (d.initialised && d.randomAddress == m_controlSearch)
                    d.shortAddress = low >= 64 ? 255 : low;
            }
            break;
        case 10: // QUERY SHORT ADDRESS
            for (const Device& d : m_controls) {
                if (searched(d)) {
                    ++answering;
                    answer = d.shortAddress;
                }
            }
            break;
        case 0x30: // DTR0
            m_controlDtr0 = low;
            break;
        default:
            break;
        }
        return answer;
    }
    for (Device& d : m_controls) {
        if (matchesControlAddress(d, first) && low == 0x14) // SET SHORT ADDRESS
            d.shortAddress = m_controlDtr0 >= 64 ? 255 : m_controlDtr0;
    }
    return std::nullopt;
}

std::optional<NetFrame::DaliReply> FakeDaliBus::reply(uint32_t frameWord)
{
    // Recorded first, so that frames left without a reply are listed too.
    m_frameWords.push_back(frameWord);
    const Dali::Frame frame = Dali::unpackFrame(frameWord);
    int answering = 0;
    std::optional<uint8_t> answer;
    if (frame.size == 16)
        answer = gearFrame(uint16_t(frame.data), answering);
    else if (frame.size == 24)
        answer = controlFrame(frame.data, answering);
    // Checked after the frame has acted: a dropped WITHDRAW still withdraws the device, as when
    // only the reply is lost.
    if (!m_answers || (m_drop && m_drop(frameWord)))
        return std::nullopt;
    if (m_script) {
        if (const auto scripted = m_script(frameWord))
            return *scripted;
    }
    // Equal answers collide as well: two devices answering 0xFF to COMPARE give a corrupted
    // answer, which a search has to read as a yes.
    if (answering > 1)
        return NetFrame::DaliReply{frameWord, Dali::CORRUPTED_ANSWER, false};
    if (answer)
        return NetFrame::DaliReply{frameWord, *answer, true};
    return NetFrame::DaliReply{frameWord, 0, false};
}
