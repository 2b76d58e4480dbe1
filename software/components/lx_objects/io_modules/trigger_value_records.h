#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

// Value records that trigger conditions embed. Only their fields are here; the condition
// streams them.

// A calendar mask: bit i of each set stands for second i, minute i, hour i, weekday i,
// day of month i + 1, month i + 1 and year 2000 + i. Empty by default.
struct DateTimeMask
{
    std::bitset<60> seconds;
    std::bitset<60> minutes;
    std::bitset<24> hours;
    std::bitset<7> weekdays;
    std::bitset<31> days;
    std::bitset<12> months;
    std::bitset<100> years;

    bool operator==(const DateTimeMask&) const = default;
};

// Where and how a variable part of a message is matched or filled.
struct TriggerWildcard
{
    uint8_t fieldA = 0;
    uint16_t fieldB = 0;
    uint16_t fieldC = 0;
    uint32_t fieldD = 0;
    uint16_t fieldE = 0;

    bool operator==(const TriggerWildcard&) const = default;
};

// A byte string with wildcard positions inside it.
struct SerialString
{
    std::vector<uint8_t> bytes;
    std::vector<TriggerWildcard> wildcards;

    bool operator==(const SerialString&) const = default;
};
