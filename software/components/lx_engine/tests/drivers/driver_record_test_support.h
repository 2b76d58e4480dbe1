#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "playback/output_live.h"

namespace output_test {

// The bytes a record must hold: kind, a full mask, then the listed bytes; every other
// byte zero.
inline std::array<uint8_t, LiveOutputRecord::SIZE> expectedRecord(uint16_t kind,
                                                           std::initializer_list<std::pair<int, uint8_t>> bytes)
{
    std::array<uint8_t, LiveOutputRecord::SIZE> expected{};
    expected[0] = static_cast<uint8_t>(kind >> 8);
    expected[1] = static_cast<uint8_t>(kind);
    for (int i = 2; i < 66; ++i)
        expected[i] = 0xFF;
    for (const auto& [offset, value] : bytes)
        expected[offset] = value;
    return expected;
}

inline void expectBytes(const LiveOutputRecord& record, const std::array<uint8_t, LiveOutputRecord::SIZE>& expected)
{
    for (int i = 0; i < LiveOutputRecord::SIZE; ++i)
        ASSERT_EQ(record.bytes[i], expected[i]) << "byte " << i;
}

} // namespace output_test
