/*
 * Checks the stream form of a DALI test schedule, whose length depends on its kind and sub-kind,
 * and then of the objects that nest it. Settings hold two switches and two schedules, and the
 * project properties hold the settings, each nested object being framed by its type number. The
 * helpers at the top write and read a bare schedule without such a frame. Each layout is compared
 * with fixed bytes and then read back, so a change made alike in writer and reader still fails.
 */
#include <gtest/gtest.h>

#include "dali/dali_project_properties.h"
#include "dali/dali_test_settings.h"
#include "devices_test_support.h"

namespace dali_test_settings_test {

// Calls write directly, so the result starts with leadA; the 00bc tag appears only where a
// schedule is nested in settings.
QByteArray scheduleBytes(const DaliTestSchedule& schedule)
{
    return lx_objects_test::binaryBytes([&](OutStream& out) { schedule.write(out); });
}

// Starts from a default schedule, so fields that the payload does not mention keep their defaults.
// Leftover bytes fail the test without stopping it, and the schedule is returned all the same.
DaliTestSchedule readSchedule(const QByteArray& bytes)
{
    DaliTestSchedule schedule;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { schedule.read(in); }))
        << "bytes left over in " << bytes.toHex().constData();
    return schedule;
}

TEST(DaliTestSchedule, DefaultBytes)
{
    // Field by field: leadA 0, leadB 0, kind 2, first 1, subKind 0, subFirst 1, subSecond 0. Kind
    // 2 is the default, and rows below rely on that.
    EXPECT_EQ(scheduleBytes(DaliTestSchedule()), QByteArray::fromHex("00000201000100"));
}

TEST(DaliTestSchedule, PayloadDependsOnTheKind)
{
    struct Row
    {
        const char* what;
        QByteArray hex;
        DaliTestSchedule expected;
    };
    using ByteField = std::pair<uint8_t DaliTestSchedule::*, uint8_t>;
    // Applies the listed byte fields, given as member pointers, on top of a default schedule. A
    // row names only what differs: the kind 2 rows leave out kind, and the kind 0 row still
    // expects first to be 1.
    const auto make = [](std::initializer_list<ByteField> bytes, uint16_t word = 0, uint32_t subWord = 0) {
        DaliTestSchedule schedule;
        for (const auto& [field, value] : bytes)
            schedule.*field = value;
        schedule.word = word;
        schedule.subWord = subWord;
        return schedule;
    };
    using S = DaliTestSchedule;
    // The first three bytes are leadA, leadB and kind; the kind then decides the rest. For example
    // 000003 01 0203 00 04 is kind 3, first 1, word 0x0203, subKind 0, subFirst 4. A kind or
    // sub-kind with no payload of its own, such as kind 4 or sub-kind 9, simply ends the schedule.
    const Row rows[] = {
        {"kind 0: a 16-bit value", "0a0b00" "1234", make({{&S::leadA, 10}, {&S::leadB, 11}, {&S::kind, 0}}, 0x1234)},
        {"kind 1: two bytes", "000001" "0506", make({{&S::kind, 1}, {&S::first, 5}, {&S::second, 6}})},
        {"kind 2, sub-kind 0: two bytes", "000002" "07" "00" "0809",
         make({{&S::first, 7}, {&S::subFirst, 8}, {&S::subSecond, 9}})},
        {"kind 2, sub-kind 1: a 32-bit value", "000002" "07" "01" "01020304",
         make({{&S::first, 7}, {&S::subKind, 1}}, 0, 0x01020304)},
        {"kind 2, sub-kind 2: nothing after it", "000002" "07" "02", make({{&S::first, 7}, {&S::subKind, 2}})},
        {"kind 3, sub-kind 0: one byte", "000003" "01" "0203" "00" "04",
         make({{&S::kind, 3}, {&S::first, 1}, {&S::subFirst, 4}}, 0x0203)},
        {"kind 3, sub-kind 1: two bytes", "000003" "01" "0203" "01" "0405",
         make({{&S::kind, 3}, {&S::first, 1}, {&S::subKind, 1}, {&S::subFirst, 4}, {&S::subSecond, 5}}, 0x0203)},
        {"kind 3, sub-kind 9: nothing after it", "000003" "01" "0203" "09",
         make({{&S::kind, 3}, {&S::first, 1}, {&S::subKind, 9}}, 0x0203)},
        {"kind 4: no payload", "000004", make({{&S::kind, 4}})},
    };
    for (const Row& row : rows) {
        const QByteArray bytes = QByteArray::fromHex(row.hex);
        const DaliTestSchedule read = readSchedule(bytes);
        EXPECT_EQ(read, row.expected) << row.what;
        EXPECT_EQ(scheduleBytes(read).toHex(), bytes.toHex()) << row.what;
        // The text copy is compared through its binary bytes, so only fields that belong to the
        // kind count here.
        EXPECT_EQ(scheduleBytes(devices_test::textCopy(read)).toHex(), bytes.toHex()) << row.what;
    }
}

TEST(DaliTestSchedule, ValuesOutsideTheKindAreNotKept)
{
    DaliTestSchedule schedule;
    // Kind 1 writes just first and second after the lead bytes. The 9 survives, while word and
    // subWord are not written and come back as the default 0.
    schedule.kind = 1;
    schedule.first = 9;
    schedule.word = 0xFFFF;
    schedule.subWord = 7;
    const DaliTestSchedule read = readSchedule(scheduleBytes(schedule));
    EXPECT_EQ(read.word, 0);
    EXPECT_EQ(read.subWord, 0u);
    EXPECT_EQ(read.first, 9);
}

TEST(DaliTestSettings, BytesAndRoundTrip)
{
    const DaliTestSettings fresh;
    EXPECT_FALSE(fresh.testSwitchA);
    EXPECT_FALSE(fresh.testSwitchB);
    // The left side is hex text, so the literal is not decoded. It holds the two switches, then
    // each schedule behind its own 00bc tag.
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { fresh.write(out); }).toHex(),
              QByteArray("00" "00" "00bc" "00000201000100" "00bc" "00000201000100"));

    DaliTestSettings settings;
    settings.testSwitchA = true;
    settings.scheduleB.kind = 0;
    // Kind 0 carries only the word, 300 = 0x012c, so schedule B shrinks from seven bytes to five
    // while schedule A keeps its default form.
    settings.scheduleB.word = 300;
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { settings.write(out); });
    EXPECT_EQ(bytes.toHex(), QByteArray("01" "00" "00bc" "00000201000100" "00bc" "000000" "012c"));
    DaliTestSettings read;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { read.read(in); }));
    EXPECT_EQ(read, settings);
    EXPECT_EQ(devices_test::textCopy(settings), settings);
}

TEST(DaliProjectProperties, FramedSettings)
{
    DaliProjectProperties properties;
    EXPECT_EQ(DaliProjectProperties::OBJECT_ID, 9u);
    // 00ce frames the settings as a whole; inside it the layout is the one checked for
    // DaliTestSettings.
    EXPECT_EQ(devices_test::bytesOf(properties).toHex(),
              QByteArray("00ce" "0000" "00bc" "00000201000100" "00bc" "00000201000100"));

    properties.testSettings.testSwitchB = true;
    properties.testSettings.scheduleA.leadA = 0xAA;
    const QByteArray bytes = devices_test::bytesOf(properties);
    // Stream version 1 must read the same layout as the current one. The list keeps both copies
    // alive for the whole loop.
    for (const DaliProjectProperties& copy :
         {devices_test::readAs<DaliProjectProperties>(bytes, 1), devices_test::textCopy(properties)})
        EXPECT_EQ(copy.testSettings, properties.testSettings);

    // clone returns a base pointer that the caller owns; the cast confirms that the concrete type
    // was kept.
    const std::unique_ptr<Archive::ObjectBase> clone(properties.clone());
    auto* cloned = dynamic_cast<DaliProjectProperties*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->testSettings, properties.testSettings);
    EXPECT_EQ(cloned->typeNumber(), 181);
}

} // namespace dali_test_settings_test
