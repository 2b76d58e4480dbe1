/*
 * Pins down how a TriggerAction behaves in memory and how its bytes look at many stream versions.
 * Small builders put together the expected bytes by hand: head() makes the part before the
 * payload, and message(), device() and daliTail() make pieces that several kinds share. The tests
 * then compare them with what the action writes, or read them at a chosen version and look at the
 * numbered parameter slots. Those slots mean different things for different kinds, so most checks
 * are about which stream field lands in which slot and what a slot holds when its field is absent.
 * The last test also gives the stream a collector, because some older numbers go there instead of
 * into the action.
 */
#include <gtest/gtest.h>

#include <climits>

#include "archive/legacy_streamed_data.h"
#include "exact_rows_test_support.h"
#include "stream_version_test_support.h"
#include "triggers/trigger_action.h"

namespace trigger_action_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;
using D = TriggerActionData;
using A = TriggerAction;
// The value that 16-bit var fields hold when no var is set. In an int32_t slot it is 65535, not
// -1, and the expected lists below depend on that difference. The signed type lets it stand in
// those lists without a narrowing conversion.
constexpr int32_t X = 0xFFFF;

// Builds what precedes the payload: the leading word, the kind as one byte and the controller
// selector. The default selector 3 differs from -2, -5 and -7, which some reads put in its place,
// so a row can tell a kept selector from a forced one.
StreamBytes head(int kind, uint32_t selector = 3)
{
    return StreamBytes().u32(0xFFFFFFFF).u8(uint32_t(kind)).u32(selector);
}

// Builds a framed message. For {0x68, 0x69} that is tag 164, tag 6, the count 2, the two bytes,
// then tag 6 again with a zero word. An empty list still gives the whole frame, with a count of 0.
StreamBytes message(std::initializer_list<uint8_t> bytes)
{
    StreamBytes b;
    // The count comes before the bytes, so it is taken from the list rather than counted in the
    // loop.
    b.tag(164).tag(6).u32(uint32_t(bytes.size()));
    for (uint8_t byte : bytes)
        b.u8(byte);
    return b.tag(6).u32(0);
}

// Builds a framed device reference with the letter before the number, the same order as the
// arguments of RDKey.
StreamBytes device(char letter, uint8_t number)
{
    return StreamBytes().tag(162).u8(uint8_t(letter)).u8(number);
}

stream_version_test::StreamForm<A> actionForm()
{
    return stream_version_test::bodyForm<A>();
}

// Copies a run of slots into a vector so that one comparison covers them all. There is no range
// check: first + count must stay within PARAMETER_SLOTS. The longest run used here is 19 slots
// from slot 0.
std::vector<int32_t> slotsOf(const A& a, int first, int count)
{
    return std::vector<int32_t>(a.data.parameters.begin() + first, a.data.parameters.begin() + first + count);
}

// A new action must already be writable. Its kind goes out as byte 58 and nothing follows the
// selector.
TEST(TriggerAction, NewActionDefaults)
{
    const A action;
    EXPECT_EQ(action.typeNumber(), 109);
    EXPECT_EQ(action.leadingWord, 0xFFFFFFFFu);
    EXPECT_EQ(action.kind(), ACTION_NUM_TYPES);
    EXPECT_EQ(action.data.controllerSelector, -2);
    // 255 is the value of a device that was never set. The row for kind 31 at 617 expects the same
    // value when the stream has no device.
    EXPECT_EQ(action.data.device.value(), 255);
    EXPECT_EQ(action.data.parameters, (std::array<int32_t, D::PARAMETER_SLOTS>{}));
    EXPECT_FALSE(action.data.ioModuleData);
    EXPECT_EQ(action.deviceVariable(), nullptr);
    EXPECT_EQ(action.deviceVariableValue(), std::nullopt);
    // 0xFFFFFFFE is the default selector -2 as an unsigned 32-bit word.
    stream_version_test::expectCurrentBytes(actionForm(), action, head(58, 0xFFFFFFFE));
}

// The IO module record exists while the kind is ACTION_IO_MODULE. This test follows it through a
// copy, a change to another kind and a change back.
TEST(TriggerAction, SetKindAndCopiesKeepTheIoModuleRecordApart)
{
    A action;
    action.setKind(ACTION_IO_MODULE);
    // An assertion that ends the test, because the next line dereferences the record.
    ASSERT_TRUE(action.data.ioModuleData);
    action.data.ioModuleData.get()->typeId = 2;
    action.data.idList = {4, 5};
    A copy(action);
    EXPECT_EQ(copy, action);
    EXPECT_EQ(copy.data.idList, (std::vector<int32_t>{4, 5}));
    // Changes the record through the copy. The original must still answer 2, so copying has to
    // duplicate the record and not share it.
    copy.data.ioModuleData.get()->typeId = 3;
    EXPECT_EQ(action.ioModuleTypeId(), 2);
    // Leaving the kind drops the record, and the queries then fall back to 0xFFFF for the type and
    // -1 for the instance instead of failing.
    action.setKind(ACTION_LOG_MESSAGE);
    EXPECT_EQ(action.ioModuleTypeId(), 0xFFFF);
    EXPECT_EQ(action.ioModuleInstanceId(), -1);
    // Coming back to the kind starts with a fresh record: the type is 0xFFFF again, not the 2 that
    // was set before.
    action.setKind(ACTION_IO_MODULE);
    EXPECT_EQ(action.ioModuleTypeId(), 0xFFFF);
    action.setControllerSelector(-4);
    EXPECT_EQ(action.data.controllerSelector, -4);
}

// The queries choose their source by kind, so the same question is answered from a different
// field, or with "none", as the kind changes.
TEST(TriggerAction, QueriesByKind)
{
    A dali;
    dali.setKind(ACTION_DALI_RECALL_SCENE);
    // With no command filled in, the interface is -1. The DALI row at 254 shows the same answer
    // for a first command byte of 0xFF.
    EXPECT_EQ(dali.daliInterfaceId(), -1);
    dali.data.daliCommand.bytes[0] = 5;
    EXPECT_EQ(dali.daliInterfaceId(), 5);
    // This kind takes the interface from a parameter slot, so the answer becomes 9 and no longer
    // comes from the first command byte.
    dali.setKind(ACTION_DALI2_SET_FEEDBACK);
    dali.data.parameters[D::DALI_INTERFACE_ID] = 9;
    EXPECT_EQ(dali.daliInterfaceId(), 9);
    // A kind with no DALI interface answers -1.
    dali.setKind(ACTION_SERIAL_OUTPUT);
    EXPECT_EQ(dali.daliInterfaceId(), -1);

    // The device var follows the device in the stream form.
    const struct
    {
        int kind;
        // The parameter slot that holds the device var, or -1 for kinds where deviceVariable() is
        // null. Kind 36, for example, has a byte and a word before its device and the var after
        // it, which makes the var slot 2.
        int slot;
    } deviceVars[] = {{23, 2}, {30, 0}, {31, 5}, {32, 1}, {33, 1}, {34, 3}, {35, 1},
                      {36, 2}, {37, 1}, {53, 1}, {57, 1}, {20, -1}, {22, -1}, {0, -1}};
    for (const auto& row : deviceVars) {
        A action;
        action.setKind(row.kind);
        if (row.slot < 0) {
            EXPECT_EQ(action.deviceVariable(), nullptr) << "kind " << row.kind;
            // Skips the write below, where a slot of -1 would turn into a huge index.
            continue;
        }
        // Writes through the raw slot and reads through the query, so a wrong slot in either the
        // table or the query shows up as a value other than 7.
        action.data.parameters[size_t(row.slot)] = 7;
        EXPECT_EQ(action.deviceVariableValue(), std::optional<uint16_t>(7)) << "kind " << row.kind;
    }

    A start;
    start.setKind(ACTION_START_SCENE);
    // Assigning a short list to the array also sets the remaining slots to zero. For this kind the
    // release target is in slots 2 to 4, here fade 300, flags 5 and group 8; slots 0, 1 and 5 must
    // not be picked up.
    start.data.parameters = {1, 0xFFFF, 300, 5, 8, 1};
    const ReleaseTarget second = start.releaseTarget();
    EXPECT_EQ(second.fade, 300u);
    EXPECT_EQ(second.flags, 5);
    EXPECT_EQ(second.group, 8);
    A releaseAll;
    releaseAll.setKind(ACTION_RELEASE_ALL);
    // This kind has no scene number or var in front, so its release target starts at slot 0. A
    // group of -1 means no group.
    releaseAll.data.parameters = {100, 2, -1};
    EXPECT_EQ(releaseAll.releaseTarget().fade, 100u);
    EXPECT_EQ(releaseAll.releaseTarget().group, -1);

    // The group reference of intensity and RGB actions aimed at a group.
    const struct
    {
        int kind;
        // Having a group slot is not enough: kind 16 gives a reference when aimed at a group and
        // null when aimed at content. Kinds 12 and 18 give null even with the group value.
        int32_t targetKind;
        int slot; // -1: no reference
    } groupReferences[] = {{13, D::GROUP_TARGET, 1},  {15, D::GROUP_TARGET, 1}, {16, D::GROUP_TARGET, 3},
                           {17, D::GROUP_TARGET, 3},  {14, D::CONTENT_TARGET, -1}, {16, D::CONTENT_TARGET, -1},
                           {12, D::GROUP_TARGET, -1}, {18, D::GROUP_TARGET, -1}};
    for (const auto& row : groupReferences) {
        A action;
        action.setKind(row.kind);
        const bool rgb = row.kind == 16 || row.kind == 17;
        // Intensity and RGB actions keep their target kind in different slots, so the row's value
        // has to go to the one that belongs to its kind.
        action.data.parameters[rgb ? D::RGB_TARGET_KIND : D::INTENSITY_TARGET_KIND] = row.targetKind;
        if (row.slot < 0) {
            EXPECT_EQ(action.groupReference(), nullptr) << "kind " << row.kind;
            continue;
        }
        // Compares addresses, not values: the query must point into the action's own slot, so that
        // a group number can be changed through it.
        ASSERT_EQ(action.groupReference(), &action.data.parameters[size_t(row.slot)]) << "kind " << row.kind;
    }
}

// The last field of this kind depends on the mode and on whether a position var is set. With mode
// 0 it is a time, with mode 1 a flag, and with mode 7 it is not written at all. A var in use
// replaces the number by a filler.
TEST(TriggerAction, SetTimelinePositionWritesWhatTheModeAndVarLeave)
{
    A varTime;
    varTime.setKind(ACTION_SET_TIMELINE_POSITION);
    // In slot order: timeline 4, no timeline var, mode 0, position var 3 and the time 1500.
    varTime.data.parameters = {4, 0xFFFF, 0, 3, 1500};
    // Since var 3 supplies the position, the stored 1500 is not written and INT_MAX takes its
    // place.
    stream_version_test::expectCurrentBytes(actionForm(), varTime,
                                            head(9, 0xFFFFFFFE).u32(4).u16(0xFFFF).u8(0).u16(3).u32(INT_MAX));
    // Reading the bytes back gives INT_MAX, so a time hidden behind a var does not survive being
    // saved and loaded.
    const A back = stream_version_test::readVersion(actionForm(), stream_version_test::currentBytes(actionForm(), varTime), 791);
    EXPECT_EQ(SetTimelinePosition::of(back.data).positionVar, 3);
    EXPECT_EQ(SetTimelinePosition::of(back.data).positionTime(), INT_MAX);

    A fixedTime = varTime;
    // Clearing the var in the copy brings the 1500 back into use, which also shows that writing
    // varTime left its slots unchanged.
    fixedTime.data.parameters[D::POSITION_VAR] = 0xFFFF;
    stream_version_test::expectCurrentBytes(actionForm(), fixedTime,
                                            head(9, 0xFFFFFFFE).u32(4).u16(0xFFFF).u8(0).u16(0xFFFF).u32(1500));
    stream_version_test::expectRoundTrip(actionForm(), fixedTime);
    EXPECT_EQ(SetTimelinePosition::of(fixedTime.data).positionTime(), 1500);
    // The flag query answers 0xFFFF in mode 0, so a time such as 1500 is not mistaken for a flag.
    EXPECT_EQ(SetTimelinePosition::of(fixedTime.data).positionFlag(), 0xFFFF);

    A flag = fixedTime;
    // The same slots in mode 1, where the last one, 6, is now a flag.
    flag.data.parameters = {4, 0xFFFF, 1, 0xFFFF, 6};
    EXPECT_EQ(SetTimelinePosition::of(flag.data).positionFlag(), 6);
    flag.data.parameters[D::POSITION_VAR] = 2;
    // With var 2 set, the filler for a flag is 0xFFFF, unlike the INT_MAX used for a time.
    stream_version_test::expectCurrentBytes(actionForm(), flag, head(9, 0xFFFFFFFE).u32(4).u16(0xFFFF).u8(1).u16(2).u32(0xFFFF));
    A other = fixedTime;
    // Mode 7 is neither a time nor a flag. The expected bytes end after the var, and the 6 is left
    // out.
    other.data.parameters = {4, 0xFFFF, 7, 0xFFFF, 6};
    stream_version_test::expectCurrentBytes(actionForm(), other, head(9, 0xFFFFFFFE).u32(4).u16(0xFFFF).u8(7).u16(0xFFFF));
}

// Spells out exact field widths and order. A round trip alone would not notice a field that is
// written and read with the same wrong width.
TEST(TriggerAction, CurrentBytesOfSomeKinds)
{
    A start;
    start.setKind(ACTION_START_TIMELINE);
    // The slots go out with different widths: 14 as 32 bits, the var as 16, the fade 200 as 32,
    // the flags 17 as 8, the group -1 as 0xFFFFFFFF and the final 1 as 8.
    start.data.parameters = {14, 0xFFFF, 200, 17, -1, 1};
    stream_version_test::expectCurrentBytes(
        actionForm(), start, head(0, 0xFFFFFFFE).u32(14).u16(0xFFFF).u32(200).u8(17).u32(0xFFFFFFFF).u8(1));

    A log;
    log.setKind(ACTION_LOG_MESSAGE);
    // The message comes before the numbered slots in the stream, although it is kept outside the
    // parameters.
    log.data.message.bytes = {0x68, 0x69};
    log.data.parameters = {0xFFFF, 2};
    stream_version_test::expectCurrentBytes(actionForm(), log, head(50, 0xFFFFFFFE).append(message({0x68, 0x69})).u16(0xFFFF).u8(2));

    A digital;
    digital.setKind(ACTION_DIGITAL_OUTPUT);
    digital.data.device = RDKey(uint8_t('d'), 2);
    // The device goes first, then two single bytes and three 16-bit vars. The first var, still
    // unset here, is the device var in slot 2.
    digital.data.parameters = {1, 1, 0xFFFF, 4, 5};
    stream_version_test::expectCurrentBytes(actionForm(), digital,
                                            head(23, 0xFFFFFFFE).append(device('d', 2)).u8(1).u8(1).u16(0xFFFF).u16(4).u16(5));
}

// Every kind, payload away from its defaults, through both stream forms: what the stream
// carries comes back and writes the same bytes again.
TEST(TriggerAction, EveryKindRoundTrips)
{
    // The range goes past 58, the kind of a new action, so kinds without a payload of their own
    // are covered as well.
    for (int kind = 0; kind <= 59; ++kind) {
        // Kind 48 is only read (see below).
        if (kind == ACTION_OLD_TARGET_VALUE)
            continue;
        // These kinds have their selector replaced by -5 on reading. Starting them with -5 lets
        // the selector check below be the same for all kinds in the loop.
        const bool dali = (kind >= 24 && kind <= 28) || kind == 40;
        A action;
        action.leadingWord = 77;
        action.setKind(kind);
        // Reading forces -5 on DALI command kinds.
        action.data.controllerSelector = dali ? -5 : 1;
        // Gives each slot a different value, so a number read back into the wrong slot changes the
        // bytes written afterwards.
        for (int i = 0; i < D::PARAMETER_SLOTS; ++i)
            action.data.parameters[size_t(i)] = i + 1;
        // The loop above left 4 in this slot, which would count as a var in use. 0xFFFF marks it
        // as unset.
        if (kind == 9)
            action.data.parameters[D::POSITION_VAR] = 0xFFFF;
        // The remaining payload is filled in whatever the kind is. A kind writes just the parts
        // its stream form has.
        action.data.message.bytes = {0x41};
        action.data.text = QStringLiteral("t");
        action.data.device = RDKey(uint8_t('i'), 2);
        MidiMessage midi;
        midi.data = {3};
        action.data.midiMessages = {midi};
        action.data.daliCommand.bytes[0] = 1;
        action.data.daliCommand.bytes[2] = 0;
        const QByteArray bytes = stream_version_test::currentBytes(actionForm(), action);
        const A back = stream_version_test::readVersion(actionForm(), bytes, 791);
        // Compares bytes, not actions: action also holds payload that its kind does not write, and
        // that part cannot come back. The hex text keeps a mismatch readable.
        EXPECT_EQ(stream_version_test::currentBytes(actionForm(), back).toHex(), bytes.toHex()) << "kind " << kind;
        EXPECT_EQ(back.kind(), kind);
        EXPECT_EQ(back.leadingWord, 77u);
        EXPECT_EQ(back.data.controllerSelector, action.data.controllerSelector) << kind;
        // Uses back rather than action, since back holds just what the stream could carry.
        stream_version_test::expectRoundTrip(actionForm(), back, "kind " + std::to_string(kind));
    }
}

// The DALI command of an older stream and the nine numbers, byte and word after it.
StreamBytes daliTail(uint16_t v)
{
    // Each value is its slot index plus one, so an expected list shows at once where a number
    // went. Version 253 writes 1 to 7 and then 10, and the rows expect {1, 2, 3, 4, 5, 6, 7, X, X,
    // 10, X}: slots 7, 8 and 10 keep their defaults.
    StreamBytes b;
    b.u16(1).u16(2);
    if (v >= 252)
        b.u16(3).u16(4).u16(5).u16(6).u16(7);
    // The checks follow the order of the fields in the stream, not the order of the versions.
    // These two numbers belong to 659 but stand before the byte that dates from 253.
    if (v >= 659)
        b.u16(8).u16(9);
    // Below 253 the byte is absent, and the rows then expect 8 in slot 9.
    if (v >= 253)
        b.u8(10);
    if (v >= 258)
        b.u16(11);
    return b;
}

// Reads handwritten bytes at a given version and checks what they turn into. A change of layout is
// held from both sides where it matters: kind 0 is read at 460, where the release fields get
// defaults, and at 461, where they come from the stream.
TEST(TriggerAction, VersionGates)
{

    // Each row holds a name, the version to read at, the bytes and a check on the resulting
    // action. The bytes must match the layout of that very version, since one field too many or
    // too few shifts all that follows it. When a layout changes, add a row for the last version
    // before the change and one for the first version after it.
    const VersionRow<A> rows[] = {
        // Kind 0.
        {"start timeline: release defaults at 460", 460, head(0).u32(4).u16(X),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 2, 4), (std::vector<int32_t>{200, 17, -1, 0})); }},
        {"start timeline: release fields from 461", 461, head(0).u32(4).u16(X).u32(5).u8(1).u32(2).u8(1),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 2, 4), (std::vector<int32_t>{5, 1, 2, 1})); }},
        // Kinds 41-43.
        {"start scene: selector -2 and a dropped int32 at 60", 60, head(41).u32(4).u16(X).u32(99),
         [](const A& a) {
             // head() wrote 3, but at version 60 the scene kinds get -2 instead. The rows at 61
             // expect the 3 to be kept.
             EXPECT_EQ(a.data.controllerSelector, -2);
             // The 99 appears nowhere in the slots: it is read to move past it and then dropped.
             // The release fields get their defaults, with flags 18 here where kind 0 has 17.
             EXPECT_EQ(slotsOf(a, 2, 4), (std::vector<int32_t>{200, 18, -1, 0}));
         }},
        {"start scene: selector kept at 61", 61, head(41).u32(4).u16(X).u32(99),
         [](const A& a) { EXPECT_EQ(a.data.controllerSelector, 3); }},
        {"start scene: dropped int32 at 460", 460, head(41).u32(4).u16(X).u32(99),
         [](const A& a) { EXPECT_EQ(a.releaseTarget().flags, 18); }},
        {"start scene: release fields from 461", 461, head(41).u32(4).u16(X).u32(5).u8(1).u32(2).u8(1),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 2, 4), (std::vector<int32_t>{5, 1, 2, 1})); }},
        {"release scene: selector -2 at 60", 60, head(42).u32(4).u16(X).u32(5),
         [](const A& a) { EXPECT_EQ(a.data.controllerSelector, -2); }},
        {"toggle scene: selector kept at 61", 61, head(43).u32(4).u16(X).u32(5),
         [](const A& a) { EXPECT_EQ(a.data.controllerSelector, 3); }},
        // Kind 3.
        {"release all: no flags, no group at 8", 8, head(3).u32(100),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 3), (std::vector<int32_t>{100, 1, -1})); }},
        {"release all: group flag widened at 9", 9, head(3).u32(100).u8(4),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 3), (std::vector<int32_t>{100, 7, -1})); }},
        {"release all: no group at 10", 10, head(3).u32(100).u8(1),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 3), (std::vector<int32_t>{100, 1, -1})); }},
        {"release all: group from 11", 11, head(3).u32(100).u8(8).u32(5),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 3), (std::vector<int32_t>{100, 11, 5})); }},
        {"release all: widened at 130", 130, head(3).u32(100).u8(6).u32(5),
         [](const A& a) { EXPECT_EQ(a.data.parameters[1], 7); }},
        {"release all: kept from 131", 131, head(3).u32(100).u8(4).u32(5),
         [](const A& a) { EXPECT_EQ(a.data.parameters[1], 4); }},
        // Kind 9.
        {"position: value and var as a flag at 584", 584, head(9).u32(4).u16(X).u32(6).u16(X),
         [](const A& a) {
             // At 584 the stream has no mode byte and puts the value before the var. Such an
             // action becomes mode 1, so its 6 is a flag and not a time.
             EXPECT_EQ(SetTimelinePosition::of(a.data).mode, 1);
             EXPECT_EQ(SetTimelinePosition::of(a.data).positionFlag(), 6);
         }},
        {"position: a var at 584 drops the value", 584, head(9).u32(4).u16(X).u32(6).u16(2),
         [](const A& a) { EXPECT_EQ(a.data.parameters[D::POSITION_VALUE], 0xFFFF); }},
        {"position: mode first from 585", 585, head(9).u32(4).u16(X).u8(0).u16(X).u32(1500),
         [](const A& a) { EXPECT_EQ(SetTimelinePosition::of(a.data).positionTime(), 1500); }},
        {"position: mode 2 with a var", 585, head(9).u32(4).u16(X).u8(2).u16(1).u32(8),
         [](const A& a) { EXPECT_EQ(a.data.parameters[D::POSITION_VALUE], -1); }},
        // Kind 10.
        {"enqueue: legacy number and one flag at 532", 532, head(10).u16(12).u16(X).u8(1),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 6), (std::vector<int32_t>{-1, X, 1, 0, 0, 0})); }},
        {"enqueue: number from 533", 533, head(10).u32(12).u16(X).u8(1),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 6), (std::vector<int32_t>{12, X, 1, 0, 0, 0})); }},
        {"enqueue: number from 533, one flag at 692", 692, head(10).u32(12).u16(X).u8(1),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 6), (std::vector<int32_t>{12, X, 1, 0, 0, 0})); }},
        {"enqueue: four flags from 693", 693, head(10).u32(12).u16(X).u8(1).u8(0).u8(1).u8(1),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 6), (std::vector<int32_t>{12, X, 1, 0, 1, 1})); }},
        // Kind 11.
        {"script: no text at 525", 525, head(11).u32(X), [](const A& a) { EXPECT_TRUE(a.data.text.isEmpty()); }},
        {"script: text from 526", 526, head(11).u32(X).string(QStringLiteral("s")),
         [](const A& a) { EXPECT_EQ(a.data.text, QStringLiteral("s")); }},
        // Kinds 13-15.
        {"intensity: nothing dropped at 196", 196, head(13).u8(3).u32(1).u16(X).u8(9).u16(X).u32(10).u16(X).u32(0).u16(X),
         [](const A& a) {
             // The two extra words belong to versions 197 to 262. Just outside that span, at 196
             // and 263, the payload starts with the target kind and the selector is kept.
             EXPECT_EQ(a.data.controllerSelector, 3);
             EXPECT_EQ(a.data.parameters[D::INTENSITY_LEVEL], 9);
         }},
        {"intensity: two words dropped at 197", 197,
         head(14).u16(1).u16(2).u8(3).u32(1).u16(X).u8(9).u16(X).u32(10).u16(X).u32(0).u16(X),
         [](const A& a) {
             // The selector is forced to -2 in the same span of versions in which the two words
             // are present.
             EXPECT_EQ(a.data.controllerSelector, -2);
             // The 3 follows the two dropped words, so finding it here shows that exactly those
             // words were skipped.
             EXPECT_EQ(a.data.parameters[D::INTENSITY_TARGET_KIND], 3);
             EXPECT_EQ(a.data.parameters[D::INTENSITY_FADE], 10);
         }},
        {"intensity: two words dropped at 262", 262,
         head(15).u16(1).u16(2).u8(3).u32(1).u16(X).u8(9).u16(X).u32(10).u16(X).u32(0).u16(X),
         [](const A& a) { EXPECT_EQ(a.data.controllerSelector, -2); }},
        {"intensity: nothing dropped from 263", 263, head(13).u8(3).u32(1).u16(X).u8(9).u16(X).u32(10).u16(X).u32(0).u16(X),
         [](const A& a) { EXPECT_EQ(a.data.controllerSelector, 3); }},
        // Kinds 16 and 17.
        {"RGB at 8: no words, no word after the fade, no intensity, no temperature", 8,
         head(16).u8(1).u32(2).u16(X).u32(3).u16(X).u8(4).u8(5).u8(6).u16(X).u16(X).u16(X).u8(7),
         [](const A& a) {
             // Worked through by slot: 0 and 1 are the leading words, absent and so 0 and X. Slots
             // 2 to 6 are read as 1, 2, X, 3, X. Slot 7, the word after the fade, defaults to 0.
             // Slots 8 to 13 are read as 4, 5, 6, X, X, X. Intensity (14, 15) and temperature (16,
             // 17) are absent and become 0 and X each. The closing byte 7 goes to slot 18.
             EXPECT_EQ(slotsOf(a, 0, 19), (std::vector<int32_t>{0, X, 1, 2, X, 3, X, 0, 4, 5, 6, X, X, X, 0, X, 0, X, 7}));
         }},
        {"RGB: intensity from 9", 9,
         head(16).u8(1).u32(2).u16(X).u32(3).u16(X).u8(4).u8(5).u8(6).u16(X).u16(X).u16(X).u8(8).u16(1).u8(7),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 14, 5), (std::vector<int32_t>{8, 1, 0, X, 7})); }},
        {"RGB: no word after the fade at 15", 15,
         head(16).u8(1).u32(2).u16(X).u32(3).u16(X).u8(4).u8(5).u8(6).u16(X).u16(X).u16(X).u8(8).u16(1).u8(7),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 7, 3), (std::vector<int32_t>{0, 4, 5})); }},
        {"RGB: word after the fade from 16", 16,
         head(17).u8(1).u32(2).u16(X).u32(3).u16(X).u16(12).u8(4).u8(5).u8(6).u16(X).u16(X).u16(X).u8(8).u16(1).u8(7),
         [](const A& a) { EXPECT_EQ(a.data.parameters[7], 12); }},
        {"RGB: no temperature at 99", 99,
         head(16).u8(1).u32(2).u16(X).u32(3).u16(X).u16(12).u8(4).u8(5).u8(6).u16(X).u16(X).u16(X).u8(8).u16(1).u8(7),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 14, 5), (std::vector<int32_t>{8, 1, 0, X, 7})); }},
        {"RGB: temperature from 100", 100,
         head(16).u8(1).u32(2).u16(X).u32(3).u16(X).u16(12).u8(4).u8(5).u8(6).u16(X).u16(X).u16(X).u8(8).u16(1).u8(30).u16(2).u8(7),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 14, 5), (std::vector<int32_t>{8, 1, 30, 2, 7})); }},
        {"RGB: no leading words at 187", 187,
         head(16).u8(1).u32(2).u16(X).u32(3).u16(X).u16(12).u8(4).u8(5).u8(6).u16(X).u16(X).u16(X).u8(8).u16(1).u8(30).u16(2).u8(7),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 3), (std::vector<int32_t>{0, X, 1})); }},
        {"RGB: leading words from 188", 188,
         head(16).u16(5).u16(6).u8(1).u32(2).u16(X).u32(3).u16(X).u16(12).u8(4).u8(5).u8(6).u16(X).u16(X).u16(X).u8(8).u16(1).u8(30).u16(2).u8(7),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 3), (std::vector<int32_t>{5, 6, 1})); }},
        // Kind 21.
        {"ethernet: no text at 19", 19, head(21).u8(1).append(message({})).u32(2).u16(3).u16(4).u16(5).u8(6).u8(7),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 7), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7})); }},
        {"ethernet: text from 20", 20,
         head(21).u8(1).append(message({})).u32(2).string(QStringLiteral("h")).u16(3).u16(4).u16(5).u8(6).u8(7),
         [](const A& a) { EXPECT_EQ(a.data.text, QStringLiteral("h")); }},
        // Kind 23.
        {"digital: no vars and device number 0 becomes 1 at 156", 156, head(23).append(device('d', 0)).u8(1).u8(5),
         [](const A& a) {
             // Device number 0 turns into 1 at version 156. The next row reads the same device at
             // 157 and keeps the 0.
             EXPECT_EQ(a.data.device, RDKey(uint8_t('d'), 1));
             // The second byte was written as 5 but counts as a flag up to 255, so it becomes 1.
             // The three vars are absent and stay X.
             EXPECT_EQ(slotsOf(a, 0, 5), (std::vector<int32_t>{1, 1, X, X, X}));
         }},
        {"digital: vars from 157, byte still a flag", 157, head(23).append(device('d', 0)).u8(1).u8(5).u16(1).u16(2).u16(3),
         [](const A& a) {
             EXPECT_EQ(a.data.device, RDKey(uint8_t('d'), 0));
             // The vars now come from the stream, while the 5 is still reduced to 1. The rows at
             // 255 and 256 show where that ends.
             EXPECT_EQ(slotsOf(a, 0, 5), (std::vector<int32_t>{1, 1, 1, 2, 3}));
         }},
        {"digital: byte a flag at 255", 255, head(23).append(device('d', 3)).u8(1).u8(5).u16(1).u16(2).u16(3),
         [](const A& a) { EXPECT_EQ(a.data.parameters[1], 1); }},
        {"digital: byte kept from 256", 256, head(23).append(device('d', 3)).u8(1).u8(5).u16(1).u16(2).u16(3),
         [](const A& a) { EXPECT_EQ(a.data.parameters[1], 5); }},
        // Kinds 24-28 and 40.
        {"DALI: uint32 command at 119", 119, head(24).u32(0x00000004).append(daliTail(119)),
         [](const A& a) {
             // DALI command kinds get -5 in place of the 3 that head() wrote.
             EXPECT_EQ(a.data.controllerSelector, -5);
             // The interface is the lowest byte of the command number. The later rows expect the
             // same from the 64-bit form and from the pair of numbers.
             EXPECT_EQ(a.daliInterfaceId(), 4);
             // At 119 the tail is just 1 and 2. Slots 2 to 8 and slot 10 become X, and slot 9, the
             // missing byte, becomes 8.
             EXPECT_EQ(slotsOf(a, 0, 11), (std::vector<int32_t>{1, 2, X, X, X, X, X, X, X, 8, X}));
         }},
        {"DALI: uint64 command at 120", 120, head(25).u64(0x05).append(daliTail(120)),
         [](const A& a) { EXPECT_EQ(a.daliInterfaceId(), 5); }},
        {"DALI: uint64 command at 176", 176, head(26).u64(0x06).append(daliTail(176)),
         [](const A& a) { EXPECT_EQ(a.daliInterfaceId(), 6); }},
        {"DALI: command pair at 177", 177, head(27).u32(0x07).u64(0).append(daliTail(177)),
         [](const A& a) { EXPECT_EQ(a.daliInterfaceId(), 7); }},
        {"DALI: two numbers at 251", 251, head(28).u32(0x08).u64(0).append(daliTail(251)),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 11), (std::vector<int32_t>{1, 2, X, X, X, X, X, X, X, 8, X})); }},
        {"DALI: seven numbers from 252, byte 8", 252, head(40).u32(0x08).u64(0).append(daliTail(252)),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 11), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, X, X, 8, X})); }},
        {"DALI: byte from 253", 253, head(24).u32(0x08).u64(0).append(daliTail(253)),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 11), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, X, X, 10, X})); }},
        {"DALI: command pair at 254", 254, head(24).u32(0xFF).u64(0).append(daliTail(254)),
         [](const A& a) { EXPECT_EQ(a.daliInterfaceId(), -1); }},
        {"DALI: framed command from 255", 255, head(24).tag(403).u8(3).u8(0).u8(255).u8(1).u8(9).append(daliTail(255)),
         [](const A& a) {
             EXPECT_EQ(a.daliInterfaceId(), 3);
             // The frame at 255 carries five bytes, yet the fifth lands at index 5. The rows at
             // 658 and 659 write six bytes, with one more just before the 9, so the shorter form
             // has to skip an index.
             EXPECT_EQ(a.data.daliCommand.bytes[5], 9);
         }},
        {"DALI: no final word at 257", 257, head(24).tag(403).u8(3).u8(0).u8(255).u8(1).u8(9).append(daliTail(257)),
         [](const A& a) { EXPECT_EQ(a.data.parameters[10], X); }},
        {"DALI: final word from 258", 258, head(24).tag(403).u8(3).u8(0).u8(255).u8(1).u8(9).append(daliTail(258)),
         [](const A& a) { EXPECT_EQ(a.data.parameters[10], 11); }},
        {"DALI: last two numbers absent at 658", 658,
         head(24).tag(403).u8(3).u8(0).u8(255).u8(1).u8(0).u8(9).append(daliTail(658)),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 11), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, X, X, 10, 11})); }},
        {"DALI: all nine from 659", 659,
         head(24).tag(403).u8(3).u8(0).u8(255).u8(1).u8(0).u8(9).append(daliTail(659)),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 11), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})); }},
        // Kind 29.
        {"toggle audio keeps only the device number", 791, head(29).u8(4).u8(1),
         [](const A& a) {
             // The stream holds the number 4 and no letter, so the read supplies 'i' itself.
             EXPECT_EQ(a.data.device, RDKey(uint8_t('i'), 4));
             EXPECT_EQ(a.data.parameters[0], 1);
         }},
        // Kinds 31-37, 53.
        {"31: no flag at 51", 51, head(31).append(message({})).u8(1).u16(2).u32(3).u16(4),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 6), (std::vector<int32_t>{1, 2, 3, 4, 0, X})); }},
        {"31: flag from 52, no device at 617", 617, head(31).append(message({})).u8(1).u16(2).u32(3).u16(4).u8(1),
         [](const A& a) {
             // Slot 4 is the flag that arrived with 52; the row at 51 expects 0 there. Slot 5 is
             // the device var, which has no field before 618 and so stays X.
             EXPECT_EQ(slotsOf(a, 0, 6), (std::vector<int32_t>{1, 2, 3, 4, 1, X}));
             EXPECT_EQ(a.data.device.value(), 255);
         }},
        {"31: device from 618", 618,
         head(31).append(message({})).u8(1).u16(2).u32(3).u16(4).u8(1).append(device('k', 1)).u16(6),
         [](const A& a) {
             EXPECT_EQ(a.data.device, RDKey(uint8_t('k'), 1));
             // The var after the device ends up in slot 5, the slot that QueriesByKind lists for
             // kind 31.
             EXPECT_EQ(a.deviceVariableValue(), std::optional<uint16_t>(6));
         }},
        {"32: no device at 617", 617, head(32).append(message({})).string(QStringLiteral("x")).u16(2),
         [](const A& a) { EXPECT_EQ(a.deviceVariableValue(), std::optional<uint16_t>(X)); }},
        {"33: device from 618", 618, head(33).append(message({})).string(QStringLiteral("x")).u16(2).append(device('k', 1)).u16(6),
         [](const A& a) { EXPECT_EQ(a.deviceVariableValue(), std::optional<uint16_t>(6)); }},
        {"35: no device at 617", 617, head(35).u8(1), [](const A& a) { EXPECT_EQ(a.deviceVariableValue(), X); }},
        {"37: device from 618", 618, head(37).u8(1).append(device('k', 2)).u16(6),
         [](const A& a) { EXPECT_EQ(a.data.device, RDKey(uint8_t('k'), 2)); }},
        {"53: no device at 617", 617, head(53).append(message({})).u8(1),
         [](const A& a) { EXPECT_EQ(a.deviceVariableValue(), X); }},
        {"53: device from 618", 618, head(53).append(message({})).u8(1).append(device('k', 2)).u16(6),
         [](const A& a) { EXPECT_EQ(a.deviceVariableValue(), std::optional<uint16_t>(6)); }},
        {"57: always a device", 300, head(57).u8(1).append(device('k', 2)).u16(6),
         [](const A& a) { EXPECT_EQ(a.deviceVariableValue(), std::optional<uint16_t>(6)); }},
        {"36: no device and numbers at 617", 617, head(36).u8(1).u16(2),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 5), (std::vector<int32_t>{1, 2, X, 0, X})); }},
        {"36: device and numbers from 618", 618, head(36).u8(1).u16(2).append(device('k', 2)).u16(3).u16(4).u16(5),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 5), (std::vector<int32_t>{1, 2, 3, 4, 5})); }},
        // Kind 34.
        {"34: an old message at 4", 4, head(34).append(message({1, 2})),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 4), (std::vector<int32_t>{0, 0, 2, X})); }},
        {"34: a legacy number at 5", 5, head(34).u32(77).u16(3),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 4), (std::vector<int32_t>{0, 3, 2, X})); }},
        {"34: a legacy number at 58", 58, head(34).u32(77).u16(3),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 2), (std::vector<int32_t>{0, 3})); }},
        {"34: a word at 59", 59, head(34).u16(9).u16(3), [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 2), (std::vector<int32_t>{9, 3})); }},
        {"34: a word at 61", 61, head(34).u16(9).u16(3), [](const A& a) { EXPECT_EQ(a.data.parameters[0], 9); }},
        {"34: a legacy number at 62", 62, head(34).u32(77).u16(3), [](const A& a) { EXPECT_EQ(a.data.parameters[0], 0); }},
        {"34: a legacy number at 63", 63, head(34).u32(77).u16(3), [](const A& a) { EXPECT_EQ(a.data.parameters[0], 0); }},
        {"34: a word from 64", 64, head(34).u16(9).u16(3),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 4), (std::vector<int32_t>{9, 3, 2, X})); }},
        {"34: byte from 150", 150, head(34).u16(9).u16(3).u8(5),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 4), (std::vector<int32_t>{9, 3, 5, X})); }},
        {"34: a word from 64, byte 2 at 149", 149, head(34).u16(9).u16(3),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 4), (std::vector<int32_t>{9, 3, 2, X})); }},
        {"34: byte from 150, no device at 617", 617, head(34).u16(9).u16(3).u8(5),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 4), (std::vector<int32_t>{9, 3, 5, X})); }},
        {"34: device from 618", 618, head(34).u16(9).u16(3).u8(5).append(device('k', 1)).u16(4),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 4), (std::vector<int32_t>{9, 3, 5, 4})); }},
        // Kind 38.
        {"38: byte and no var at 702", 702, head(38).u8(1).u8(200),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 3), (std::vector<int32_t>{1, 200, X})); }},
        {"38: word and var from 703", 703, head(38).u8(1).u32(70000).u16(2),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 3), (std::vector<int32_t>{1, 70000, 2})); }},
        // Kinds 44, 45, 48.
        {"44: legacy target at 64, tail words absent", 64, head(44).u32(55).u16(1).u8(2).u16(1).u32(7).u16(8).u32(9).u16(10).u32(11).u16(12).u8(1),
         [](const A& a) {
             // The 55 is a legacy number and not a target var, so slot 0 is 0. Slot 3 is 1, and
             // the value after it is then read as 32 bits, giving 7. Slots 6 and 7 have no fields
             // before 71 and stay 0.
             EXPECT_EQ(slotsOf(a, 0, 13), (std::vector<int32_t>{0, 1, 2, 1, 7, 8, 0, 0, 9, 10, 11, 12, 1}));
         }},
        {"44: dropped words at 65, tail words absent", 65,
         head(44).u32(55).u16(1).u8(2).u16(2).u16(0xFFFE).u16(8).u16(0).u16(0).u32(9).u16(10).u32(11).u16(12).u8(1),
         [](const A& a) {
             // Slot 3 is 2 here, which makes the value a signed 16-bit one: 0xFFFE becomes -2. The
             // two zero words after the 8 are read and dropped. Had they been kept, the 9 would
             // not land in slot 8.
             EXPECT_EQ(slotsOf(a, 0, 13), (std::vector<int32_t>{0, 1, 2, 2, -2, 8, 0, 0, 9, 10, 11, 12, 1}));
         }},
        {"44: tail words absent at 70", 70,
         head(44).u32(55).u16(1).u8(2).u16(0).u16(0).u16(0).u32(9).u16(10).u32(11).u16(12).u8(1),
         [](const A& a) { EXPECT_EQ(a.data.parameters[8], 9); }},
        {"44: tail words from 71", 71,
         head(44).u32(55).u16(1).u8(2).u16(0).u16(0).u16(0).u16(5).u16(6).u32(9).u16(10).u32(11).u16(12).u8(1),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 6, 3), (std::vector<int32_t>{5, 6, 9})); }},
        {"44: legacy target at 84, dropped words", 84,
         head(44).u32(55).u16(1).u8(2).u16(3).u16(4).u16(0).u16(0).u16(0).u16(5).u16(6).u32(9).u16(10).u32(11).u16(12).u8(1),
         [](const A& a) {
             // At 84 the first field is still the 32-bit legacy number, so slot 0 gets 0.
             // LegacyNumbersReachTheLoadContext checks where the 55 goes.
             EXPECT_EQ(a.data.parameters[0], 0);
             // Of the three zero words in the stream, the first belongs to slot 5 and the other
             // two are dropped.
             EXPECT_EQ(slotsOf(a, 3, 3), (std::vector<int32_t>{3, 4, 0}));
         }},
        {"44: target var from 85", 85,
         head(44).u16(7).u16(1).u8(2).u16(3).u16(4).u16(0).u16(0).u16(0).u16(5).u16(6).u32(9).u16(10).u32(11).u16(12).u8(1),
         [](const A& a) {
             // From 85 the first field is a 16-bit var and goes straight into slot 0.
             EXPECT_EQ(a.data.parameters[0], 7);
             // Finding 5 and 6 in slots 6 and 7 shows that the two zero words before them were
             // skipped.
             EXPECT_EQ(slotsOf(a, 6, 3), (std::vector<int32_t>{5, 6, 9}));
         }},
        {"44: target var from 85, dropped words at 99", 99,
         head(44).u16(7).u16(1).u8(2).u16(3).u16(4).u16(0).u16(0).u16(0).u16(5).u16(6).u32(9).u16(10).u32(11).u16(12).u8(1),
         [](const A& a) { EXPECT_EQ(a.data.parameters[0], 7); }},
        {"44: nothing dropped from 100", 100,
         head(44).u16(7).u16(1).u8(2).u16(1).u32(0xFFFFFFFF).u16(4).u16(5).u16(6).u32(9).u16(10).u32(11).u16(12).u8(1),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 3, 5), (std::vector<int32_t>{1, -1, 4, 5, 6})); }},
        {"45: legacy target at 84", 84, head(45).u32(55).u16(1).u8(2).u16(3).u16(4).u32(5).u16(6).u32(7).u16(8),
         [](const A& a) { EXPECT_EQ(slotsOf(a, 0, 9), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8})); }},
        {"45: target var from 85", 85, head(45).u16(9).u16(1).u8(2).u16(3).u16(4).u32(5).u16(6).u32(7).u16(8),
         [](const A& a) { EXPECT_EQ(a.data.parameters[0], 9); }},
        {"48 becomes 44 with target kind 253", 791,
         head(48).u8(6).u16(1).u16(2).u16(0xFFFE).u16(8).u16(5).u16(6).u32(9).u16(10).u32(11).u16(12).u8(1),
         [](const A& a) {
             // Kind 48 does not stay in memory: reading turns it into ACTION_TARGET_VALUE, so code
             // that works on loaded actions meets kind 44.
             EXPECT_EQ(a.kind(), ACTION_TARGET_VALUE);
             // The 6 was a single byte in the stream. The 253 in slot 2 is not in the stream at
             // all; the read puts it there, and the fields after it take the slots they have for
             // kind 44.
             EXPECT_EQ(slotsOf(a, 0, 13), (std::vector<int32_t>{6, 1, 253, 2, -2, 8, 5, 6, 9, 10, 11, 12, 1}));
         }},
        // Kind 46.
        {"IO module: -7 at 141", 141, head(46).u16(1).u32(2).tag(8).u32(0),
         [](const A& a) {
             // At 141 the selector becomes -7, whatever the stream held. From 142 the 3 is kept.
             EXPECT_EQ(a.data.controllerSelector, -7);
             EXPECT_EQ(a.ioModuleTypeId(), 1);
             EXPECT_EQ(a.ioModuleInstanceId(), 2);
         }},
        {"IO module: selector kept from 142", 142, head(46).u16(1).u32(2).tag(8).u32(0),
         [](const A& a) { EXPECT_EQ(a.data.controllerSelector, 3); }},
        // Kinds 50 and 51.
        {"log: Latin-1 at 753", 753, head(50).append(message({0xE9})).u16(X).u8(1),
         [](const A& a) { EXPECT_EQ(a.data.message.bytes, (std::vector<uint8_t>{0xC3, 0xA9})); }},
        {"log: kept from 754", 754, head(50).append(message({0xE9})).u16(X).u8(1),
         [](const A& a) { EXPECT_EQ(a.data.message.bytes, (std::vector<uint8_t>{0xE9})); }},
        {"notification: Latin-1 at 754", 754, head(51).append(message({0xE9})).u8(1).u16(X),
         [](const A& a) { EXPECT_EQ(a.data.message.bytes, (std::vector<uint8_t>{0xC3, 0xA9})); }},
        {"notification: kept from 755", 755, head(51).append(message({0xE9})).u8(1).u16(X),
         [](const A& a) { EXPECT_EQ(a.data.message.bytes, (std::vector<uint8_t>{0xE9})); }},
        {"unknown kinds read nothing", 791, head(99), [](const A& a) { EXPECT_EQ(a.kind(), 99); }},
    };
    // The message rows above have two separate limits: kind 50 is converted up to 753 and kind 51
    // up to 754. Older text is Latin-1 and is turned into UTF-8, so the single byte 0xE9 becomes
    // 0xC3 0xA9. Later bytes are taken as they are, even where they would not be valid UTF-8.
    exact_rows_test::expectVersionRows(actionForm(), rows);
}

// Loading and saving changes the kind byte, which is why EveryKindRoundTrips leaves out kind 48.
TEST(TriggerAction, KindFortyEightIsWrittenAsFortyFour)
{
    const A old = stream_version_test::readVersion(
        actionForm(), head(48).u8(6).u16(1).u16(0).u16(5).u16(6).u32(9).u16(10).u32(11).u16(12).u8(1), 791);
    // Besides the kind, two fields differ from the bytes read: the target 6 grows from 8 to 16
    // bits, and the byte 253 appears after the following word. A 0 in the next word means that no
    // value and var follow it.
    stream_version_test::expectCurrentBytes(
        actionForm(), old, head(44).u16(6).u16(1).u8(253).u16(0).u16(5).u16(6).u32(9).u16(10).u32(11).u16(12).u8(1));
}

// The legacy numbers of older streams go to the load's collector, under the id being read.
TEST(TriggerAction, LegacyNumbersReachTheLoadContext)
{
    const struct
    {
        const char* what;
        uint16_t version;
        QByteArray bytes;
        // The number as it stands in the bytes, which must arrive unchanged. The action itself
        // does not show it: VersionGates expects -1 in slot 0 for the enqueue row and 0 for the
        // others.
        uint32_t number;
        // Which of the section's maps receives it: trigger numbers, pages, compositions.
        int map;
    } rows[] = {
        {"enqueue trigger", 532, head(10).u16(12).u16(0xFFFF).u8(1), 12, 0},
        {"kind 34", 58, head(34).u32(77).u16(3), 77, 1},
        {"kind 44", 84, head(44).u32(55).u16(1).u8(2).u16(0).u16(0).u16(0).u16(5).u16(6).u32(9).u16(10).u32(11).u16(12).u8(1), 55, 2},
        {"kind 45", 84, head(45).u32(56).u16(1).u8(2).u16(3).u16(4).u32(5).u16(6).u32(7).u16(8), 56, 2},
    };
    for (const auto& row : rows) {
        // A new collector for each row keeps numbers from earlier rows out of the maps. It is
        // shared because the stream context gets it too, while the test still needs it after the
        // read.
        auto legacy = std::make_shared<LegacyStreamedData>();
        A action;
        EXPECT_TRUE(lx_objects_test::readBinary(row.bytes, row.version, [&](InStream& in) {
            // Context value 0 is the id of the object being read, here 41, and the number is filed
            // under it. Both context values must be set before read() is called, since they are
            // looked up during the read.
            in.setContextValue(0, QVariant::fromValue(quint32(41)));
            in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(legacy));
            action.read(in);
        })) << row.what;
        const auto* section = legacy->findSection<TriggerActionLegacySection>();
        // Ends the test if no section was made, because the lines below dereference it.
        ASSERT_NE(section, nullptr) << row.what;
        // The trigger numbers are copied into a map of the same type as the other two, so that all
        // three can be compared through one array of pointers.
        std::map<Archive::ObjectId, uint32_t> numbers;
        for (const auto& [id, number] : section->triggerNumberActions)
            numbers[id] = number;
        // The order must match the map indexes used in the rows: trigger numbers 0, pages 1,
        // compositions 2.
        const std::map<Archive::ObjectId, uint32_t>* maps[] = {&numbers, &section->pageActions,
                                                               &section->compositionActions};
        for (int map = 0; map < 3; ++map) {
            // The two maps that a row does not name must be empty, so a number filed in a second
            // place fails as well as one filed in the wrong place.
            const auto expected = map == row.map ? std::map<Archive::ObjectId, uint32_t>{{41, row.number}}
                                                 : std::map<Archive::ObjectId, uint32_t>{};
            EXPECT_EQ(*maps[map], expected) << row.what << " map " << map;
        }
    }
}

} // namespace trigger_action_test
