#include <functional>

#include <gtest/gtest.h>

#include "output/device_settings.h"
#include "output/node_comms_records.h"

namespace node_comms_records_test {

TEST(NodeCommsRecords, NodeSettingsDifferInAnyField)
{
    const NodeSetting base{1, 2, 3, 0x1234, 0x5678};
    EXPECT_TRUE(nodeSettingEquals(base, base));
    const std::function<void(NodeSetting&)> changes[] = {
        [](NodeSetting& s) { s.byteA = 9; },   [](NodeSetting& s) { s.byteB = 9; },
        [](NodeSetting& s) { s.byteC = 9; },   [](NodeSetting& s) { s.wordA = 0x1235; },
        [](NodeSetting& s) { s.wordB = 0xF678; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        NodeSetting changed = base;
        changes[i](changed);
        EXPECT_FALSE(nodeSettingEquals(base, changed)) << "field " << i;
        EXPECT_FALSE(nodeSettingEquals(changed, base)) << "field " << i;
    }
}

TEST(NodeCommsRecords, PendingKeysOrderBySignedValueThenBytes)
{
    struct Case
    {
        PendingCommandKey a;
        PendingCommandKey b;
        bool less;
    } cases[] = {
        {{-1, 9, 9}, {0, 0, 0}, true},      // signed: -1 comes first
        {{0, 0, 0}, {-1, 9, 9}, false},
        {{5, 1, 9}, {5, 2, 0}, true},       // then the first byte
        {{5, 2, 0}, {5, 1, 9}, false},
        {{5, 1, 1}, {5, 1, 2}, true},       // then the second
        {{5, 1, 2}, {5, 1, 2}, false},      // equal keys
        {{5, 255, 0}, {6, 0, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pendingCommandKeyLess(c.a, c.b), c.less)
            << c.a.value << "/" << int(c.a.first) << "/" << int(c.a.second) << " < " << c.b.value << "/"
            << int(c.b.first) << "/" << int(c.b.second);
}

TEST(NodeCommsRecords, DelayByCommandKind)
{
    const struct
    {
        uint8_t kind;
        int32_t milliseconds;
    } cases[] = {{7, 320}, {8, 220}, {9, 360}, {0, 30}, {6, 30}, {10, 30}, {255, 30}};
    for (const auto& c : cases) {
        PendingCommand command;
        command.kind = c.kind;
        EXPECT_EQ(queuedCommandDelayMs(command), c.milliseconds) << int(c.kind);
        EXPECT_EQ(daliCommandDelay(c.kind), c.milliseconds) << int(c.kind);
    }
}

TEST(NodeCommsRecords, GpioInputsAreEqualInTypeAndBothThresholds)
{
    const GpioInputConfig base{GpioInputConfig::Digital, 10, 40};
    EXPECT_EQ(base, (GpioInputConfig{GpioInputConfig::Digital, 10, 40}));
    EXPECT_NE(base, (GpioInputConfig{GpioInputConfig::Analog, 10, 40}));
    EXPECT_NE(base, (GpioInputConfig{GpioInputConfig::Digital, 11, 40}));
    EXPECT_NE(base, (GpioInputConfig{GpioInputConfig::Digital, 10, 41}));
}

} // namespace node_comms_records_test
