/*
 * Pins down the byte layout and behaviour of the date mask, the wildcard message and the trigger
 * condition, both at version 791 and at older stream versions. Expected bytes are built by hand
 * with StreamBytes; an object is then written and compared with them, or bytes are read at a
 * chosen version and the resulting object is checked. For conditions, head() supplies the part
 * before the payload and the test appends what belongs to its kind. The version tables place rows
 * next to the version where a layout changes, so a limit that moves in the reader shows up as a
 * wrong field.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "exact_rows_test_support.h"
#include "stream_version_test_support.h"
#include "triggers/trigger_condition.h"
#include "triggers/trigger_value_records.h"

namespace trigger_condition_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

// --- DateTimeMask -------------------------------------------------------------------------

TEST(DateTimeMask, SettersFillOneBitOrTheWholeSet)
{
    DateTimeMask mask;
    // Minus one fills a whole set, so the three counts add up to 24 + 60 + 60 = 144 bits.
    mask.setTime(-1, -1, -1);
    EXPECT_EQ(mask.hours.count() + mask.minutes.count() + mask.seconds.count(), 24u + 60u + 60u);
    // A definite value replaces the earlier content instead of adding to it: of the 24 hour bits
    // set above, one is left. For times the value itself is the bit index.
    mask.setTime(23, 0, 59);
    EXPECT_EQ(mask.hours.count(), 1u);
    EXPECT_TRUE(mask.hours.test(23));
    EXPECT_TRUE(mask.minutes.test(0));
    EXPECT_TRUE(mask.seconds.test(59));

    // Date values are shifted to start at bit 0: year less 2000, month less 1, day less 1. One
    // step below the first value still means the whole set, as 1999 and month 0 do here.
    mask.setDate(1999, 0, -1);
    EXPECT_TRUE(mask.years.all());
    EXPECT_TRUE(mask.months.all());
    EXPECT_TRUE(mask.days.all());
    // 2024 - 2000 gives bit 24, month 12 gives bit 11 and day 31 gives bit 30.
    mask.setDate(2024, 12, 31);
    EXPECT_EQ(mask.years.count(), 1u);
    EXPECT_TRUE(mask.years.test(24));
    EXPECT_TRUE(mask.months.test(11));
    EXPECT_TRUE(mask.days.test(30));

    // Weekdays 0 to 6 address one bit, 7 addresses the whole set. The second argument is the state
    // to write; the third, when true, clears the other days first.
    mask.setWeekday(7, true, false);
    EXPECT_TRUE(mask.weekdays.all());
    // These calls build on each other. Clearing day 3 in the full set leaves 6 of 7 days, and the
    // next call must then drop five other days to leave day 2 alone.
    mask.setWeekday(3, false, false);
    EXPECT_EQ(mask.weekdays.count(), 6u);
    mask.setWeekday(2, true, true);
    EXPECT_EQ(mask.weekdays.count(), 1u);
    EXPECT_TRUE(mask.weekdays.test(2));
    mask.setWeekday(7, false, false);
    EXPECT_TRUE(mask.weekdays.none());
}

// The low limits are not symmetrical with the high ones: -1 is still accepted for a time and 1999
// for a year, because both fill the set, so the first rejected values are -2 and 1998.
TEST(DateTimeMask, OutOfRangeValuesThrowAndLeaveTheirSet)
{
    // The label does double duty: it names the row in failure messages, and its first word selects
    // which set is compared at the end of the loop.
    struct Case
    {
        const char* what;
        std::function<void(DateTimeMask&)> call;
    } cases[] = {
        {"year 2100", [](DateTimeMask& m) { m.setDate(2100, 1, 1); }},
        {"year 1998", [](DateTimeMask& m) { m.setDate(1998, 1, 1); }},
        {"month 13", [](DateTimeMask& m) { m.setDate(2000, 13, 1); }},
        {"day 32", [](DateTimeMask& m) { m.setDate(2000, 1, 32); }},
        {"hour 24", [](DateTimeMask& m) { m.setTime(24, 0, 0); }},
        {"minute 60", [](DateTimeMask& m) { m.setTime(0, 60, 0); }},
        {"second -2", [](DateTimeMask& m) { m.setTime(0, 0, -2); }},
        {"weekday 8", [](DateTimeMask& m) { m.setWeekday(8, true, true); }},
    };
    for (const Case& c : cases) {
        DateTimeMask mask;
        // Starting from definite bits makes a partial change visible. A setter that had cleared or
        // filled the year or hour set before throwing would differ from the copy taken below.
        mask.setDate(2001, 2, 3);
        mask.setTime(4, 5, 6);
        mask.setWeekday(1, true, true);
        const DateTimeMask before = mask;
        try {
            c.call(mask);
            // Reached only if the call returns normally. ADD_FAILURE records the miss without
            // leaving the test, so the remaining rows still run.
            ADD_FAILURE() << c.what << " did not throw";
        } catch (const std::out_of_range& error) {
            // The text is compared exactly, so rewording the message breaks the rows even if the
            // exception type stays the same.
            EXPECT_STREQ(error.what(), "invalid bitset position") << c.what;
        }
        // The set of the failing value is unchanged.
        if (std::string(c.what).starts_with("year")) {
            EXPECT_EQ(mask.years, before.years) << c.what;
        }
        if (std::string(c.what).starts_with("hour")) {
            EXPECT_EQ(mask.hours, before.hours) << c.what;
        }
    }
}

TEST(DateTimeMask, StreamFormPacksEachGroupLeastSignificantBitFirst)
{
    // Only 31 December 2099 23:59:59 on a weekday 6.
    DateTimeMask mask;
    mask.setTime(23, 59, 59);
    mask.setDate(2099, 12, 31);
    mask.setWeekday(6, true, true);
    // Bit n of a group sits in byte n / 8 at bit n % 8. Second 59 gives byte 7, bit 3, hence 08 at
    // the end of eight bytes; year bit 99 gives byte 12, bit 3, hence 08 at the end of thirteen.
    // Each group starts on a new byte, which makes 8 + 8 + 3 + 1 + 4 + 2 + 13 = 39 bytes.
    const QByteArray expected = StreamBytes()
                                    .hex("0000000000000008")           // seconds: bit 59
                                    .hex("0000000000000008")           // minutes: bit 59
                                    .hex("000080")                     // hours: bit 23
                                    .hex("40")                         // weekdays: bit 6
                                    .hex("00000040")                   // days: bit 30 (the 31st)
                                    .hex("0008")                       // months: bit 11
                                    .hex("00000000000000000000000008") // years: bit 99
                                    .bytes();
    // An ASSERT, because the fixed byte positions used further down make sense only if the total
    // length is right.
    ASSERT_EQ(expected.size(), DateTimeMask::STREAM_BYTES);
    stream_version_test::expectCurrentBytes(stream_version_test::bodyForm<DateTimeMask>(), mask, expected);
    stream_version_test::expectRoundTrip(stream_version_test::framedForm<DateTimeMask>(), mask);

    // Spare high bits are ignored on reading.
    QByteArray spare = expected;
    // The positions follow from the group sizes: seconds 0-7, minutes 8-15, hours 16-18, weekdays
    // 19, days 20-23, months 24-25, years 26-38. Each new value keeps the bit that was set and
    // adds only bits past the end of its group: F8 is 08 plus four spare bits, C0 is 40 plus bit
    // 7.
    spare[7] = char(0xF8);    // top four bits of seconds
    spare[19] = char(0xC0);   // bit 7 of the weekday byte
    spare[25] = char(0xF8);   // top four bits of months
    spare[38] = char(0xF8);   // top four bits of years
    EXPECT_EQ(stream_version_test::readVersion(stream_version_test::bodyForm<DateTimeMask>(), spare, 791), mask);

    // With all bits set, the last byte of a group shows how much of it is in use: 0F for 60 = 56 +
    // 4 bits, 7F for 7 weekdays and 31 days, 0F for 12 months and 100 years. The 24 hours fill
    // their three bytes. Writing must leave the spare bits at zero.
    DateTimeMask every;
    every.setTime(-1, -1, -1);
    every.setDate(-1, -1, -1);
    every.setWeekday(7, true, false);
    stream_version_test::expectCurrentBytes(stream_version_test::bodyForm<DateTimeMask>(), every,
                                            StreamBytes()
                                                .hex("FFFFFFFFFFFFFF0F FFFFFFFFFFFFFF0F FFFFFF 7F FFFFFF7F FF0F")
                                                .hex("FFFFFFFFFFFFFFFFFFFFFFFF0F"));
}

// --- SerialString -------------------------------------------------------------------------

TEST(SerialString, StreamFormAndTheWildcardWordGate)
{
    SerialString message;
    // The zero byte shows that the message is stored by count and does not end at a terminator.
    message.bytes = {0x41, 0x00};
    message.wildcards = {TriggerWildcard{{}, 1, 2, 3, 4, 5}};
    // Both lists start with tag 6 and a 32-bit count. Message bytes follow as they are, while each
    // wildcard has its own tag 168 before its numbers, so 1, 2, 3, 4, 5 go out as u8, u16, u16,
    // u32 and u16.
    const QByteArray current = StreamBytes()
                                   .tag(6).u32(2).u8(0x41).u8(0x00)
                                   .tag(6).u32(1).tag(168).u8(1).u16(2).u16(3).u32(4).u16(5)
                                   .bytes();
    stream_version_test::expectCurrentBytes(stream_version_test::bodyForm<SerialString>(), message, current);
    stream_version_test::expectRoundTrip(stream_version_test::framedForm<SerialString>(), message);

    // The 32-bit number sits in the middle of the wildcard, so the gate also decides where the
    // last field is found. At 86 the number is absent and reads as 0, and the 5 must still land in
    // the final field.
    const VersionRow<SerialString> rows[] = {
        {"no wildcard word at 86", 86,
         StreamBytes().tag(6).u32(0).tag(6).u32(1).tag(168).u8(1).u16(2).u16(3).u16(5),
         [](const SerialString& s) { EXPECT_EQ(s.wildcards.at(0), (TriggerWildcard{{}, 1, 2, 3, 0, 5})); }},
        {"wildcard word from 87", 87, StreamBytes().tag(6).u32(0).tag(6).u32(1).tag(168).u8(1).u16(2).u16(3).u32(9).u16(5),
         [](const SerialString& s) { EXPECT_EQ(s.wildcards.at(0), (TriggerWildcard{{}, 1, 2, 3, 9, 5})); }},
    };
    stream_version_test::StreamForm<SerialString> form = stream_version_test::bodyForm<SerialString>();
    // Reading replaces what was there.
    form.make = [] {
        // If reading appended to the lists, these two bytes and three wildcards would still be
        // there afterwards.
        SerialString s;
        s.bytes = {9, 9};
        s.wildcards.resize(3);
        return s;
    };
    exact_rows_test::expectVersionRows(form, rows);
    // The first row has a byte count of 0, so the 9, 9 put in by make() must be gone.
    EXPECT_TRUE(stream_version_test::readVersion(form, rows[0].bytes, 86).bytes.empty());
}

// --- TriggerCondition ---------------------------------------------------------------------

StreamBytes head(uint16_t version, int kind, bool invert = false)
{
    StreamBytes b;
    b.u32(0xFFFFFFFF);
    // The kind is written once, on one side of the invert flag or the other. An inverted condition
    // of kind 5 is 5, true at version 99 and true, 5 at version 100.
    if (version < 100)
        b.u8(uint32_t(kind));
    b.boolean(invert);
    if (version >= 100)
        b.u8(uint32_t(kind));
    // Only versions 136 to 139 carry this extra word, which the reader has to drop. The filler
    // makes a miss visible: left in the stream, it would be taken for the start of the payload.
    if (version >= 136 && version <= 139)
        b.u32(0xDEADBEEF);
    return b;
}

// The body form has no tag for the condition itself, which is why head() can begin directly with
// the leading word.
stream_version_test::StreamForm<TriggerCondition> conditionForm()
{
    return stream_version_test::bodyForm<TriggerCondition>();
}

using P = TriggerConditionData;

TEST(TriggerCondition, NewConditionHasNoKindAndNoReferences)
{
    const TriggerCondition condition;
    EXPECT_EQ(condition.typeNumber(), 108);
    EXPECT_EQ(condition.leadingWord, 0xFFFFFFFFu);
    EXPECT_FALSE(condition.invert);
    // The number of kinds doubles as the value for "no kind". The expected bytes at the end of
    // this test show it as 23.
    EXPECT_EQ(condition.kind(), CONDITION_NUM_TYPES);
    EXPECT_EQ(condition.data.device.value(), 255);
    EXPECT_FALSE(condition.data.ioModuleData);
    // Without an IO module record the getters answer with fallback values, 0xFFFF for the type and
    // -1 for the instance, so they can be called for a condition of another kind.
    EXPECT_EQ(condition.ioModuleTypeId(), 0xFFFF);
    EXPECT_EQ(condition.ioModuleInstanceId(), -1);
    EXPECT_EQ(condition.daliInterfaceId(), -1);
    // No kind streams no payload.
    stream_version_test::expectCurrentBytes(conditionForm(), condition, head(791, 23));
}

TEST(TriggerCondition, SetKindKeepsTheIoModuleRecordInStep)
{
    TriggerCondition condition;
    // The record exists only while the kind is the IO module kind, and setKind() keeps that rule.
    // Assigning the kind by another route would leave the pointer out of step. The ASSERT guards
    // the dereferences that follow.
    condition.setKind(CONDITION_IO_MODULE);
    ASSERT_TRUE(condition.data.ioModuleData);
    condition.data.ioModuleData.get()->typeId = 4;
    condition.data.ioModuleData.get()->instanceId = 9;
    // Setting the kind it already has must not touch the record; a new one would bring back 0xFFFF
    // and -1.
    condition.setKind(CONDITION_IO_MODULE);
    EXPECT_EQ(condition.ioModuleTypeId(), 4);
    EXPECT_EQ(condition.ioModuleInstanceId(), 9);

    const TriggerCondition copy(condition);
    // Copying duplicates the record. The objects are still equal, since equality looks at the
    // content of the records and not at their addresses.
    EXPECT_NE(copy.data.ioModuleData.get(), condition.data.ioModuleData.get());
    EXPECT_EQ(copy, condition);
    // The copy is const, but get() still gives access to a record that can be changed. If the two
    // objects shared it, the new property would appear in the original too.
    copy.data.ioModuleData.get()->properties[QStringLiteral("x")] = 1;
    EXPECT_TRUE(condition.data.ioModuleData.get()->properties.isEmpty());

    // Leaving the kind discards the record. Returning to it creates one with default values, and
    // the earlier 4 and 9 do not come back.
    condition.setKind(CONDITION_SCRIPT);
    EXPECT_FALSE(condition.data.ioModuleData);
    condition.setKind(CONDITION_IO_MODULE);
    EXPECT_EQ(condition.ioModuleTypeId(), 0xFFFF);
    EXPECT_EQ(condition.ioModuleInstanceId(), -1);
    EXPECT_TRUE(condition.data.ioModuleData.get()->properties.isEmpty());
}

TEST(TriggerCondition, DaliInterfaceByKind)
{
    TriggerCondition condition;
    condition.setKind(CONDITION_DALI_INTERFACE);
    condition.data.parameters[P::DALI_INTERFACE_ID] = 7;
    EXPECT_EQ(condition.daliInterfaceId(), 7);
    // The 7 set above must not show through here: for this kind the id comes from byte 0 of the
    // DALI command and not from a parameter.
    condition.setKind(CONDITION_DALI_COMMAND);
    EXPECT_EQ(condition.daliInterfaceId(), -1); // an unset command
    condition.data.daliCommand.bytes[0] = 4;
    EXPECT_EQ(condition.daliInterfaceId(), 4);
    // Both sources have been given a value by now, yet a kind without a DALI interface answers -1.
    condition.setKind(CONDITION_EDMX_PASS_THROUGH);
    EXPECT_EQ(condition.daliInterfaceId(), -1);
}

// Every kind, with its payload away from the defaults, through both stream forms.
TEST(TriggerCondition, EveryKindRoundTrips)
{
    // The range goes past the kinds with a payload: 23 is the value of a new condition and 24 lies
    // one above it.
    for (int kind = 0; kind <= 24; ++kind) {
        TriggerCondition condition;
        condition.leadingWord = 0x01020304;
        condition.invert = (kind % 2) == 0;
        condition.setKind(kind);
        condition.data.parameters = {1, 2, 3, 4, 5, 0, 0, 0};
        // Parameters 2 and 3 are options in these kinds and take one byte each, so they get 1 and
        // 0 instead of 3 and 4.
        if (kind == 0 || kind == 1)
            condition.data.parameters = {11, 12, 1, 0, 0, 0, 0, 0};
        // The fifth value travels in 16 bits and must keep its sign: -300 is 0xFED4 in the stream.
        if (kind == 3)
            condition.data.parameters = {2, 0, 7, 8, -300, 0, 0, 0};
        // 300 does not fit in a byte, so it would be damaged if the first value were written
        // narrower than 16 bits.
        if (kind == 14)
            condition.data.parameters = {300, 6, 1, 0, 0, 0, 0, 0};
        if (kind == 2) {
            // Mixes single bits with a full set: 2030 gives year bit 30, June gives month bit 5,
            // and -1 sets all 31 days.
            condition.data.dateMask.setDate(2030, 6, -1);
            condition.data.parameters = {5, 0, 0, 0, 0, 0, 0, 0};
        }
        if (kind == 5)
            condition.data.text = QStringLiteral("return true");
        if (kind == 14) {
            condition.data.daliCommand.bytes[0] = 3;
            condition.data.daliCommand.bytes[2] = 0;
        }
        // Works only after setKind(), which has created the record for kind 16.
        if (kind == 16)
            condition.data.ioModuleData.get()->properties[QStringLiteral("a")] = 5;
        // The device is set just for these kinds. Elsewhere it stays at its default, as a value
        // that is not streamed would be lost and fail the comparison below.
        if ((kind >= 6 && kind <= 11) || kind == 21)
            condition.data.device = RDKey(uint8_t('e'), 3);
        if (kind == 21)
            condition.data.message.bytes = {1, 2, 3};

        // What the stream carries of it comes back, and writes the same bytes again.
        const QByteArray bytes = stream_version_test::currentBytes(conditionForm(), condition);
        const TriggerCondition back = stream_version_test::readVersion(conditionForm(), bytes, 791);
        EXPECT_EQ(stream_version_test::currentBytes(conditionForm(), back).toHex(), bytes.toHex()) << "kind " << kind;
        EXPECT_EQ(back.leadingWord, condition.leadingWord);
        EXPECT_EQ(back.invert, condition.invert);
        EXPECT_EQ(back.kind(), kind);
        // Uses the object that was read, because it holds only what the stream carries and can
        // therefore survive another round trip unchanged.
        stream_version_test::expectRoundTrip(conditionForm(), back, "kind " + std::to_string(kind));
        // Parameter 0 is compared for these kinds only. Kind 21, for example, streams a message
        // and a device instead.
        if ((kind <= 15 && kind != 10) || kind == 18 || kind == 22) {
            EXPECT_EQ(back.data.parameters[0], condition.data.parameters[0]) << "kind " << kind;
        }
        // These five fields were set only for kinds that carry them. For the others both sides
        // hold defaults, so the comparisons need no condition on the kind.
        EXPECT_EQ(back.data.device, condition.data.device) << "kind " << kind;
        EXPECT_EQ(back.data.text, condition.data.text) << "kind " << kind;
        EXPECT_EQ(back.data.message, condition.data.message) << "kind " << kind;
        EXPECT_EQ(back.data.dateMask, condition.data.dateMask) << "kind " << kind;
        EXPECT_EQ(back.data.ioModuleData, condition.data.ioModuleData) << "kind " << kind;
    }
}

TEST(TriggerCondition, CurrentBytesOfSomeKinds)
{
    TriggerCondition timeline;
    timeline.setKind(CONDITION_TIMELINE_RUNNING);
    timeline.invert = true;
    // Minus one leaves as 32 one bits, and the last two parameters shrink to a byte each.
    timeline.data.parameters = {14, -1, 1, 0};
    stream_version_test::expectCurrentBytes(conditionForm(), timeline,
                                            head(791, 0, true).u32(14).u32(0xFFFFFFFF).u8(1).u8(0));

    TriggerCondition touch;
    touch.setKind(CONDITION_TOUCH_DEVICE);
    touch.data.message.bytes = {0x61};
    touch.data.device = RDKey(uint8_t('t'), 2);
    // The payload is nested: tag 164 frames the message with its byte list and an empty wildcard
    // list, then tag 162 frames the device as letter and number.
    stream_version_test::expectCurrentBytes(conditionForm(), touch,
                                            head(791, 21)
                                                .tag(164).tag(6).u32(1).u8(0x61).tag(6).u32(0)
                                                .tag(162).u8('t').u8(2));

    TriggerCondition modes;
    modes.setKind(3);
    // The first four parameters take one byte each. The fifth is cut to 16 bits, so -2 becomes
    // 0xFFFE.
    modes.data.parameters = {2, 1, 7, 8, -2, 0};
    stream_version_test::expectCurrentBytes(conditionForm(), modes, head(791, 3).u8(2).u8(1).u8(7).u8(8).u16(0xFFFE));
}

TEST(TriggerCondition, VersionGates)
{
    using C = TriggerCondition;
    // Each row holds a label, a stream version, the bytes of that version and a check on the
    // object read from them. Most gates are a single lower limit, but the group of kind 15 is
    // present from 620 to 649, absent from 650 to 653 and present again from 654, so its test
    // needs a closed range as well.
    const VersionRow<C> rows[] = {
        {"kind before invert below 100", 99, head(99, 5, true).u32(2).bytes(),
         [](const C& c) {
             // Read in the later order, the same bytes would give kind 1 instead of kind 5.
             EXPECT_EQ(c.kind(), 5);
             EXPECT_TRUE(c.invert);
             EXPECT_EQ(c.data.parameters[P::SCRIPT_ID], 2);
         }},
        {"kind after invert from 100", 100, head(100, 5, true).u32(2).bytes(),
         [](const C& c) { EXPECT_TRUE(c.invert); }},
        {"no dropped word at 135", 135, head(135, 22).u16(7).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.parameters[P::CONTROLLER_NUMBER], 7); }},
        {"dropped word at 136", 136, head(136, 22).u16(7).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.parameters[P::CONTROLLER_NUMBER], 7); }},
        {"dropped word at 137", 137, head(137, 22).u16(7).bytes(), [](const C&) {}},
        {"dropped word at 139", 139, head(139, 22).u16(7).bytes(), [](const C&) {}},
        {"no dropped word at 140", 140, head(140, 22).u16(7).bytes(), [](const C&) {}},
        // Kinds 0 and 1.
        {"timeline: no group before 606", 605, head(605, 0).u32(3).bytes(),
         [](const C& c) {
             // A group missing from the stream must read as -1, not 0, since 0 could be mistaken
             // for a stored number.
             EXPECT_EQ(c.data.parameters[P::TIMELINE_ID], 3);
             EXPECT_EQ(c.data.parameters[P::PLAYBACK_GROUP_ID], -1);
         }},
        {"timeline: group from 606", 606, head(606, 1).u32(3).u32(4).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.parameters[P::PLAYBACK_GROUP_ID], 4); }},
        {"timeline: both options false at 698", 698, head(698, 0).u32(3).u32(4).bytes(),
         [](const C& c) {
             // The options arrived one at a time, the first at 699 and the second at 759. Until
             // then they read as 0.
             EXPECT_EQ(c.data.parameters[P::HOLDING_AT_END], 0);
             EXPECT_EQ(c.data.parameters[P::PAUSED], 0);
         }},
        {"timeline: holding option from 699", 699, head(699, 0).u32(3).u32(4).u8(1).bytes(),
         [](const C& c) {
             EXPECT_EQ(c.data.parameters[P::HOLDING_AT_END], 1);
             EXPECT_EQ(c.data.parameters[P::PAUSED], 0);
         }},
        {"timeline: paused option absent at 758", 758, head(758, 0).u32(3).u32(4).u8(1).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.parameters[P::PAUSED], 0); }},
        {"timeline: both options at 759", 759, head(759, 0).u32(3).u32(4).u8(1).u8(1).bytes(),
         [](const C& c) {
             // Two bytes follow the group now; the row at 758 ends after one.
             EXPECT_EQ(c.data.parameters[P::HOLDING_AT_END], 1);
             EXPECT_EQ(c.data.parameters[P::PAUSED], 1);
         }},
        // Kind 5.
        {"script: no text at 525", 525, head(525, 5).u32(0xFFFFFFFF).bytes(),
         [](const C& c) { EXPECT_TRUE(c.data.text.isEmpty()); }},
        {"script: text from 526", 526, head(526, 5).u32(0xFFFFFFFF).string(QStringLiteral("x")).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.text, QStringLiteral("x")); }},
        // Kind 12.
        {"eDMX: byte and no number at 703", 703, head(703, 12).u8(200).bytes(),
         [](const C& c) {
             // At 703 the first value is a single byte. The second is absent until 706 and reads
             // as 0xFFFF.
             EXPECT_EQ(c.data.parameters[0], 200);
             EXPECT_EQ(c.data.parameters[1], 0xFFFF);
         }},
        {"eDMX: word from 704, no number at 705", 705, head(705, 12).u32(70000).bytes(),
         [](const C& c) {
             // 70000 is larger than 65535, so this value survives only if all 32 bits are read.
             EXPECT_EQ(c.data.parameters[0], 70000);
             EXPECT_EQ(c.data.parameters[1], 0xFFFF);
         }},
        {"eDMX: number from 706", 706, head(706, 12).u32(70000).u16(5).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.parameters[1], 5); }},
        // Kind 14: the DALI command in its older forms.
        {"DALI command as uint32 at 119", 119, head(119, 14).u32(0x00000007).u16(1).u8(2).u8(1).bytes(),
         [](const C& c) {
             // The interface is the low byte of the packed command. The three values after it fill
             // parameters 0 to 2, which would shift if the command were read with the wrong width:
             // 4 bytes up to 119, 8 from 120, 4 + 8 from 177.
             EXPECT_EQ(c.daliInterfaceId(), 7);
             EXPECT_EQ(c.data.parameters[0], 1);
             EXPECT_EQ(c.data.parameters[1], 2);
             EXPECT_EQ(c.data.parameters[2], 1);
         }},
        {"DALI command as uint64 at 120", 120, head(120, 14).u64(0x0000000500000008).u16(1).u8(2).u8(0).bytes(),
         [](const C& c) { EXPECT_EQ(c.daliInterfaceId(), 8); }},
        {"DALI command as uint64 at 176", 176, head(176, 14).u64(0x09).u16(1).u8(2).u8(0).bytes(),
         [](const C& c) { EXPECT_EQ(c.daliInterfaceId(), 9); }},
        {"DALI command as a pair at 177", 177, head(177, 14).u32(0x0A).u64(0).u16(1).u8(2).u8(0).bytes(),
         [](const C& c) { EXPECT_EQ(c.daliInterfaceId(), 10); }},
        {"DALI command as a pair at 254", 254, head(254, 14).u32(0xFF).u64(0).u16(1).u8(2).u8(0).bytes(),
         [](const C& c) { EXPECT_EQ(c.daliInterfaceId(), -1); }},
        {"DALI command framed from 255", 255,
         head(255, 14).tag(403).u8(11).u8(0).u8(255).u8(0x40).u8(200).u16(1).u8(2).u8(0).bytes(),
         [](const C& c) {
             // Five bytes follow the tag, yet the last one lands at index 5, so stream positions
             // and array indexes are not the same.
             EXPECT_EQ(c.daliInterfaceId(), 11);
             EXPECT_EQ(c.data.daliCommand.bytes[5], 200);
         }},
        // Kind 15.
        {"scene: no group at 619", 619, head(619, 15).u32(6).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.parameters[1], -1); }},
        {"scene: group at 620", 620, head(620, 15).u32(6).u32(2).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.parameters[1], 2); }},
        {"scene: group at 649", 649, head(649, 15).u32(6).u32(2).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.parameters[1], 2); }},
        {"scene: no group at 650", 650, head(650, 15).u32(6).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.parameters[1], -1); }},
        {"scene: no group at 653", 653, head(653, 15).u32(6).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.parameters[1], -1); }},
        {"scene: group from 654", 654, head(654, 15).u32(6).u32(2).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.parameters[1], 2); }},
        // Kind 21.
        {"touch: no device at 617", 617, head(617, 21).tag(164).tag(6).u32(0).tag(6).u32(0).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.device.value(), 255); }},
        {"touch: device from 618", 618, head(618, 21).tag(164).tag(6).u32(0).tag(6).u32(0).tag(162).u8('t').u8(1).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.device, RDKey(uint8_t('t'), 1)); }},
        // Kind 22.
        {"controller: uint16 at 580", 580, head(580, 22).u16(0xFFFF).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.parameters[0], 0xFFFF); }},
        {"controller: uint32 from 581", 581, head(581, 22).u32(0xFFFFFFFF).bytes(),
         [](const C& c) { EXPECT_EQ(c.data.parameters[0], -1); }},
        // Kind 16.
        {"IO module", 791, head(791, 16).u16(3).u32(8).tag(8).u32(0).bytes(),
         [](const C& c) {
             // The payload is a 16-bit type, a 32-bit instance and a property list, here with a
             // count of 0.
             EXPECT_EQ(c.ioModuleTypeId(), 3);
             EXPECT_EQ(c.ioModuleInstanceId(), 8);
         }},
        {"an unknown kind reads nothing", 791, head(791, 40).bytes(), [](const C& c) { EXPECT_EQ(c.kind(), 40); }},
    };
    exact_rows_test::expectVersionRows(conditionForm(), rows);
}

} // namespace trigger_condition_test
