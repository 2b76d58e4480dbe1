#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// Value records that triggers, trigger conditions and trigger actions embed.

// A calendar mask: bit i of each set stands for second i, minute i, hour i, weekday i,
// day of month i + 1, month i + 1 and year 2000 + i. Empty by default.
struct DateTimeMask : Archive::PersistentValue<161, "DateTimeMask">
{
    // The stream form's size: the seven groups packed least significant bit first.
    static constexpr int STREAM_BYTES = 39;

    std::bitset<60> seconds;
    std::bitset<60> minutes;
    std::bitset<24> hours;
    std::bitset<7> weekdays;
    std::bitset<31> days;
    std::bitset<12> months;
    std::bitset<100> years;

    // -1 sets every bit of its set; any other value leaves only its own bit set. A value
    // outside 0-23 (hour) or 0-59 throws std::out_of_range ("invalid bitset position")
    // before its set changes.
    void setTime(int hour, int minute, int second);
    // Year -1 or 1999 sets every year, month 0 or -1 every month, day 0 or -1 every day;
    // other values leave only their own bit set and must lie in 2000-2099, 1-12, 1-31.
    void setDate(int year, int month, int day);
    // Day 7 sets (on) or clears (off) every weekday; for 0-6 the set is cleared first
    // when clearFirst is true, then the one bit takes `on`. Other days throw.
    void setWeekday(int day, bool on, bool clearFirst);

    // 39 raw bytes; the holder frames them by 161. Spare high bits are written as 0 and
    // ignored on reading.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const DateTimeMask&) const = default;
};

// The packing of a bit set into bytes: bit i goes to bit (i mod 8) of byte i / 8; the
// spare high bits of the last byte are 0. Unpacking ignores them.
template <std::size_t N>
void packBits(const std::bitset<N>& bits, uint8_t* bytes)
{
    for (std::size_t byte = 0; byte < (N + 7) / 8; ++byte) {
        uint8_t value = 0;
        for (std::size_t bit = 0; bit < 8 && byte * 8 + bit < N; ++bit)
            if (bits.test(byte * 8 + bit))
                value |= uint8_t(1u << bit);
        bytes[byte] = value;
    }
}

template <std::size_t N>
std::bitset<N> unpackBits(const uint8_t* bytes)
{
    std::bitset<N> bits;
    for (std::size_t i = 0; i < N; ++i)
        bits.set(i, (bytes[i / 8] >> (i % 8)) & 1);
    return bits;
}

inline void packBits24(const std::bitset<24>& bits, uint8_t* bytes) { packBits(bits, bytes); }
inline void packBits60(const std::bitset<60>& bits, uint8_t* bytes) { packBits(bits, bytes); }
inline void packBits100(const std::bitset<100>& bits, uint8_t* bytes) { packBits(bits, bytes); }
inline std::bitset<12> unpackBits12(const uint8_t* bytes) { return unpackBits<12>(bytes); }
inline std::bitset<24> unpackBits24(const uint8_t* bytes) { return unpackBits<24>(bytes); }
inline std::bitset<60> unpackBits60(const uint8_t* bytes) { return unpackBits<60>(bytes); }
inline std::bitset<100> unpackBits100(const uint8_t* bytes) { return unpackBits<100>(bytes); }

// Where and how a variable part of a message is matched or filled; the trigger runtime
// gives the five fields their meaning.
struct TriggerWildcard : Archive::PersistentValue<168, "TriggerWildcard">
{
    uint8_t fieldA = 0;
    uint16_t fieldB = 0;
    uint16_t fieldC = 0;
    uint32_t fieldD = 0;
    uint16_t fieldE = 0;

    // uint8, uint16, uint16, uint32, uint16; the uint32 only from stream version 87.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const TriggerWildcard&) const = default;
};

// A byte string with wildcard positions inside it.
struct SerialString : Archive::PersistentValue<164, "SerialString">
{
    std::vector<uint8_t> bytes;
    std::vector<TriggerWildcard> wildcards;

    // The bytes as a vector (tag 6) of uint8, then the wildcards as a vector of framed
    // wildcards; the holder frames the whole by 164. Reading replaces both.
    void read(InStream& in);
    void write(OutStream& out) const;

    // The framed byte vector that starts the form; other formats share it.
    static void readByteVector(InStream& in, std::vector<uint8_t>& bytes);

    bool operator==(const SerialString&) const = default;
};
