#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "archive/typed_access.h"
#include "output/universe.h"
#include "output_test_support.h"
#include "playback/output_drivers.h"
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

// A controller with one universe at the address, that universe's first channel parked at
// 0xAB and its last at 0x01, flushed once: the receiver gets one record, from that
// controller, holding the expected bytes.
inline void expectFirstAndLastChannelRecord(const UniverseAddress& address,
                                            const std::array<uint8_t, LiveOutputRecord::SIZE>& expected)
{
    ProjectDb db;
    const auto controller = db.addController();
    const auto id = db.addUniverse(controller, address);
    OutputDrivers set(controller);
    set.create(*Archive::get<Universe>(id));
    ASSERT_TRUE(set.parkChannel(id, 0, 0xAB));
    ASSERT_TRUE(set.parkChannel(id, 511, 0x01));

    ScopedReceiver live;
    EXPECT_TRUE(set.flushAll());
    live.receiver.deliver();
    ASSERT_EQ(live.receiver.records.size(), 1u);
    EXPECT_EQ(live.receiver.controllers[0], static_cast<int32_t>(controller));
    expectBytes(live.receiver.records[0], expected);
}

} // namespace output_test
