/*
 * Checks the defaults of a trigger, the record tied to its kind, its id lists and its byte layout
 * from version 99 to 791. head() builds the bytes before the payload, so a test adds just the
 * payload and checks the object read from the whole. The kind decides which match values travel
 * and how wide they are, and the version decides which fields are present. Two rules go beyond
 * layout: reading overrides the controller selector for some kinds, and it rewrites certain DALI
 * numbers from older streams.
 */
#include <gtest/gtest.h>

#include "exact_rows_test_support.h"
#include "stream_version_test_support.h"
#include "triggers/trigger.h"

namespace trigger_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;
using M = TriggerMatchData;

// The bytes before the payload of a trigger numbered 5 and named "T" with no notes,
// flags at their defaults, conditions 1 and 2, action 3, selectors -2 and -6.
StreamBytes head(uint16_t version, int kind, uint32_t selector = 0xFFFFFFFE)
{
    StreamBytes b;
    // Below 100 the kind leads the stream; from 100 it follows the lists. The two tests on the
    // version exclude each other, so it is written once.
    if (version < 100)
        b.u8(uint32_t(kind));
    // From 300 the id is one framed unit, number before name, and the notes follow. Earlier the
    // notes stood between the name and the number.
    if (version >= 300)
        b.tag(441).u32(5).string(QStringLiteral("T")).string(QString(""));
    else
        b.string(QStringLiteral("T")).string(QString("")).u32(5);
    // The booleans are all stored as true. From 150 to 154 the second flag is stored inverted, so
    // the same byte reads as false there and as true from 155.
    b.u8(0).boolean(true).boolean(true);
    if (version >= 150)
        b.boolean(true);
    // Conditions come first, then actions, each as tag 7, a count and the ids. Swapping the lists
    // would still parse but exchange their meaning.
    b.tag(7).u32(2).u32(1).u32(2).tag(7).u32(1).u32(3);
    if (version >= 752)
        b.u8(255);
    if (version >= 100)
        b.u8(uint32_t(kind));
    // The selector is a parameter so that a row can show whether reading keeps or replaces it. The
    // selectors are signed: 0xFFFFFFFE is -2 and 0xFFFFFFFA is -6.
    b.u32(selector);
    if (version >= 140)
        b.u32(0xFFFFFFFA);
    return b;
}

stream_version_test::StreamForm<Trigger> triggerForm()
{
    return stream_version_test::bodyForm<Trigger>();
}

TEST(Trigger, NewTriggerDefaults)
{
    const Trigger trigger;
    EXPECT_EQ(trigger.typeNumber(), 107);
    EXPECT_EQ(trigger.kind(), TRIGGER_NUM_TYPES);
    // The values -2, -6 and, further down, the rate limit 255 are the same ones head() writes. A
    // field that an old version lacks therefore reads the same as one stored with its default.
    EXPECT_EQ(trigger.match.controllerSelector, -2);
    EXPECT_EQ(trigger.match.secondaryControllerSelector, -6);
    EXPECT_EQ(trigger.match.device.value(), 255);
    EXPECT_TRUE(trigger.stopFlag);
    EXPECT_TRUE(trigger.secondFlag);
    EXPECT_TRUE(trigger.enabled);
    EXPECT_EQ(trigger.rateLimit, 255);
    EXPECT_EQ(trigger.flagByte, 0);
    EXPECT_EQ(trigger.ioModuleTypeId(), 0xFFFF);
    EXPECT_EQ(trigger.ioModuleInstanceId(), -1);
    EXPECT_EQ(trigger.daliInterfaceId(), -1);
}

TEST(Trigger, CurrentBytes)
{
    Trigger trigger;
    trigger.id = UserObjectId(5, QStringLiteral("T"));
    trigger.notes = QString("");
    trigger.conditionIds = {1, 2};
    trigger.actionIds = {3};
    trigger.setKind(TRIGGER_TIMELINE_FLAG);
    // The payload keeps this order: timeline, group, flag and skip option. The first three take 32
    // bits, so -1 becomes 0xFFFFFFFF, and the last takes one byte.
    trigger.match.parameters = {14, -1, 2, 1};
    stream_version_test::expectCurrentBytes(triggerForm(), trigger,
                                            head(791, 4).u32(14).u32(0xFFFFFFFF).u32(2).u8(1));
    stream_version_test::expectRoundTrip(triggerForm(), trigger);

    Trigger dali;
    dali.setKind(40);
    dali.match.controllerSelector = -5;
    dali.match.parameters = {2, -3, 4, 5, 0xA, 0xB};
    // Kind 40 writes B before A.
    EXPECT_EQ(stream_version_test::currentBytes(triggerForm(), dali).right(14).toHex(),
              StreamBytes().u32(2).u32(0xFFFFFFFD).u8(4).u8(5).u16(0xB).u16(0xA).bytes().toHex());
    stream_version_test::expectRoundTrip(triggerForm(), dali);
}

TEST(Trigger, SetKindKeepsTheIoModuleRecordInStep)
{
    Trigger trigger;
    // setKind() creates the record, which must exist before its fields can be filled.
    trigger.setKind(TRIGGER_IO_MODULE);
    ASSERT_TRUE(trigger.match.ioModuleData);
    trigger.match.ioModuleData.get()->typeId = 12;
    trigger.match.ioModuleData.get()->instanceId = 3;
    trigger.match.ioModuleData.get()->properties[QStringLiteral("port")] = 4;

    const QByteArray bytes = stream_version_test::currentBytes(triggerForm(), trigger);
    const Trigger back = stream_version_test::readVersion(triggerForm(), bytes, 791);
    // Reading builds a record of its own. The triggers still compare equal, because the content of
    // the records counts and not the pointer.
    EXPECT_NE(back.match.ioModuleData.get(), trigger.match.ioModuleData.get());
    EXPECT_EQ(back.ioModuleTypeId(), 12);
    EXPECT_EQ(back.ioModuleInstanceId(), 3);
    EXPECT_EQ(back, trigger);

    Trigger copy(trigger);
    // Changing the copy must leave the original at 3, which holds only if copying duplicates the
    // record.
    copy.match.ioModuleData.get()->instanceId = 9;
    EXPECT_EQ(trigger.ioModuleInstanceId(), 3);

    // Repeating the current kind keeps the record and its 12. Changing to another kind drops it,
    // and the getters fall back to 0xFFFF and -1. A later return starts from a new record without
    // the old port property.
    trigger.setKind(TRIGGER_IO_MODULE);
    EXPECT_EQ(trigger.ioModuleTypeId(), 12);
    trigger.setKind(TRIGGER_STARTUP);
    EXPECT_FALSE(trigger.match.ioModuleData);
    EXPECT_EQ(trigger.ioModuleTypeId(), 0xFFFF);
    trigger.setKind(TRIGGER_IO_MODULE);
    EXPECT_EQ(trigger.ioModuleTypeId(), 0xFFFF);
    EXPECT_EQ(trigger.ioModuleInstanceId(), -1);
    EXPECT_TRUE(trigger.match.ioModuleData.get()->properties.isEmpty());
}

TEST(Trigger, RemovingIdsGivesTheirFormerIndex)
{
    Trigger trigger;
    // The 8 appears twice to show what happens to duplicates.
    trigger.actionIds = {7, 8, 9, 8};
    trigger.conditionIds = {4};
    // An id that is not in the list gives -1 and leaves the list as it was.
    EXPECT_EQ(trigger.removeActionId(5), -1);
    EXPECT_EQ(trigger.actionIds, (std::vector<uint32_t>{7, 8, 9, 8}));
    // Removing 9 at index 2 leaves 7, 8, 8. Removing 8 then takes the first match, at index 1, and
    // the second 8 stays. The returned index refers to the list before the removal.
    EXPECT_EQ(trigger.removeActionId(9), 2);
    EXPECT_EQ(trigger.removeActionId(8), 1);
    EXPECT_EQ(trigger.actionIds, (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(trigger.removeConditionId(4), 0);
    EXPECT_TRUE(trigger.conditionIds.empty());
}

TEST(Trigger, DaliInterfaceByKind)
{
    for (int kind = 0; kind <= 43; ++kind) {
        Trigger trigger;
        trigger.setKind(kind);
        // Parameter 0 holds 6 for all kinds in the loop, so the result depends on the kind alone:
        // 16 to 18 and 39 to 41 report it as the interface, the rest report -1.
        trigger.match.parameters[0] = 6;
        const bool dali = (kind >= 16 && kind <= 18) || (kind >= 39 && kind <= 41);
        EXPECT_EQ(trigger.daliInterfaceId(), dali ? 6 : -1) << "kind " << kind;
    }
}

// Every kind through both stream forms: what the stream carries comes back and writes the
// same bytes again.
TEST(Trigger, EveryKindRoundTrips)
{
    for (int kind = 0; kind <= 44; ++kind) {
        Trigger trigger;
        trigger.id = UserObjectId(kind, QStringLiteral("kind"));
        trigger.notes = QStringLiteral("notes");
        // Flags and rate limit are moved away from their defaults, so a value that is dropped on
        // the way would come back different.
        trigger.flagByte = 3;
        trigger.stopFlag = false;
        trigger.secondFlag = false;
        trigger.rateLimit = 10;
        trigger.conditionIds = {4, 5};
        trigger.setKind(kind);
        // Reading forces -5 on DALI kinds 16-18.
        trigger.match.controllerSelector = kind >= 16 && kind <= 18 ? -5 : 2;
        trigger.match.secondaryControllerSelector = -1;
        trigger.match.parameters = {1, 2, 3, 4, 5, 6, 0, 0};
        if (kind == 30)
            trigger.match.parameters = {0x4000, 7, 8, 9};
        // The match fields are filled whatever the kind. Those that a kind does not stream are
        // lost on reading, which is why the trigger and its read copy are compared by bytes and by
        // selected fields, not as whole objects.
        trigger.match.device = RDKey(uint8_t('e'), 4);
        trigger.match.message.bytes = {9};
        trigger.match.text = QStringLiteral("text");
        trigger.match.dateMask.setTime(1, 2, 3);
        MidiMessage midi;
        midi.data = {1, 2};
        trigger.match.midiMessages = {midi};

        const QByteArray bytes = stream_version_test::currentBytes(triggerForm(), trigger);
        const Trigger back = stream_version_test::readVersion(triggerForm(), bytes, 791);
        EXPECT_EQ(stream_version_test::currentBytes(triggerForm(), back).toHex(), bytes.toHex()) << "kind " << kind;
        EXPECT_EQ(back.kind(), kind);
        EXPECT_EQ(back.id, trigger.id);
        EXPECT_EQ(back.rateLimit, 10);
        EXPECT_FALSE(back.secondFlag);
        // Holds for kinds 16 to 18 only because the selector was set to -5 above; a 2 would come
        // back as -5.
        EXPECT_EQ(back.match.controllerSelector, trigger.match.controllerSelector);
        // The trigger that was read holds only streamed values, so it can go through a full round
        // trip.
        stream_version_test::expectRoundTrip(triggerForm(), back, "kind " + std::to_string(kind));
    }
}

TEST(Trigger, VersionGates)
{
    using T = Trigger;
    // An empty message for the touch rows: tag 164, then a byte list and a wildcard list with a
    // count of 0 each.
    const StreamBytes message = StreamBytes().tag(164).tag(6).u32(0).tag(6).u32(0);
    // Rows stand in pairs around a version limit. For kinds 31 and 32 the group is present from
    // 620 to 649, absent from 650 to 653 and back from 654. For kinds 37 and 38 the number grows
    // from 16 to 32 bits at 581.
    const VersionRow<T> rows[] = {
        {"kind first below 100, plain id below 300", 99, head(99, 34).u8(3).bytes(),
         [](const T& t) {
             // Kind 34 is the first byte here, ahead of the id. The id has the name first and the
             // number last.
             EXPECT_EQ(t.kind(), 34);
             EXPECT_EQ(t.id, UserObjectId(5, QStringLiteral("T")));
             EXPECT_EQ(t.match.parameters[0], 3);
         }},
        {"kind after the lists from 100", 100, head(100, 34).u8(3).bytes(), [](const T& t) { EXPECT_EQ(t.kind(), 34); }},
        {"plain id at 299", 299, head(299, 0).bytes(),
         [](const T& t) { EXPECT_EQ(t.id, UserObjectId(5, QStringLiteral("T"))); }},
        {"framed id from 300", 300, head(300, 0).bytes(),
         [](const T& t) {
             // The framed id has the number first, yet it must give the same id as the plain form
             // at 299.
             EXPECT_EQ(t.id, UserObjectId(5, QStringLiteral("T")));
             EXPECT_EQ(t.conditionIds, (std::vector<uint32_t>{1, 2}));
             EXPECT_EQ(t.actionIds, (std::vector<uint32_t>{3}));
         }},
        {"no secondary selector at 139", 139, head(139, 0).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.secondaryControllerSelector, -6); }},
        {"secondary selector from 140", 140, head(140, 0).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.secondaryControllerSelector, -6); }},
        {"no second flag at 149", 149, head(149, 0).bytes(), [](const T& t) { EXPECT_TRUE(t.secondFlag); }},
        {"inverted second flag at 150", 150, head(150, 0).bytes(), [](const T& t) { EXPECT_FALSE(t.secondFlag); }},
        {"inverted second flag at 152", 152, head(152, 0).bytes(), [](const T& t) { EXPECT_FALSE(t.secondFlag); }},
        {"inverted second flag at 154", 154, head(154, 0).bytes(), [](const T& t) { EXPECT_FALSE(t.secondFlag); }},
        {"second flag as stored from 155", 155, head(155, 0).bytes(), [](const T& t) { EXPECT_TRUE(t.secondFlag); }},
        {"no rate limit at 751", 751, head(751, 0).bytes(), [](const T& t) { EXPECT_EQ(t.rateLimit, 255); }},
        {"rate limit from 752", 752, head(752, 0).bytes(), [](const T& t) { EXPECT_EQ(t.rateLimit, 255); }},
        // Kinds 2-5.
        {"timeline: no group at 602", 602, head(602, 2).u32(4).u32(6).bytes(),
         [](const T& t) {
             // With no group in the stream, the second word is the flag. Taking it for the group
             // would put 6 in the wrong parameter; the group has to read as -1 instead.
             EXPECT_EQ(t.match.parameters[M::TIMELINE_ID], 4);
             EXPECT_EQ(t.match.parameters[M::PLAYBACK_GROUP_ID], -1);
             EXPECT_EQ(t.match.parameters[M::FLAG_ID], 6);
             EXPECT_EQ(t.match.parameters[M::SKIP_OWN_EVENTS], 0);
         }},
        {"timeline: group from 603", 603, head(603, 2).u32(4).u32(8).u32(6).bytes(),
         [](const T& t) {
             // The group is inserted between timeline and flag, not added at the end, so the flag
             // moves to the third word.
             EXPECT_EQ(t.match.parameters[M::PLAYBACK_GROUP_ID], 8);
             EXPECT_EQ(t.match.parameters[M::SKIP_OWN_EVENTS], 0);
         }},
        {"timeline: group from 603, no skip flag at 691", 691, head(691, 3).u32(4).u32(8).u32(6).bytes(),
         [](const T& t) {
             // Still three words at 691; the skip option adds one byte from 692.
             EXPECT_EQ(t.match.parameters[M::PLAYBACK_GROUP_ID], 8);
             EXPECT_EQ(t.match.parameters[M::SKIP_OWN_EVENTS], 0);
         }},
        {"timeline: skip flag from 692", 692, head(692, 5).u32(4).u32(8).u32(6).u8(1).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.parameters[M::SKIP_OWN_EVENTS], 1); }},
        // Touch-device kinds.
        {"touch 22: no device at 617", 617, head(617, 22).append(message).u8(1).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.device.value(), 255); }},
        {"touch 22: device from 618", 618, head(618, 22).append(message).u8(1).tag(162).u8('t').u8(1).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.device, RDKey(uint8_t('t'), 1)); }},
        {"touch 26: device from 618", 618,
         head(618, 26).append(message).string(QStringLiteral("x")).tag(162).u8('t').u8(1).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.text, QStringLiteral("x")); }},
        {"touch 27: no device at 620", 620, head(620, 27).u8(1).u16(0xFFFF).u16(3).u8(4).bytes(),
         [](const T& t) {
             // Kind 27 gained its device at 621, later than kinds 22 and 26, which have it from
             // 618. The 16-bit 0xFFFF comes back as -1.
             EXPECT_EQ(t.match.device.value(), 255);
             EXPECT_EQ(t.match.parameters[1], -1);
         }},
        {"touch 27: device from 621", 621, head(621, 27).u8(1).u16(2).u16(3).u8(4).tag(162).u8('t').u8(2).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.device, RDKey(uint8_t('t'), 2)); }},
        // DALI kinds force selector -5.
        {"DALI event: byte number at 443", 443, head(443, 16).u32(1).u8(0).u8(0xC8).u8(7).u8(8).bytes(),
         [](const T& t) {
             // The stream holds -2 from head(), but reading overrides it for this kind. The byte
             // after the interface is a sub-kind that decides how much follows the number: two
             // bytes for 0, one for 1 and none for 5.
             EXPECT_EQ(t.match.controllerSelector, -5);
             EXPECT_EQ(t.match.parameters[2], 0xC8);
             EXPECT_EQ(t.match.parameters[3], 7);
             EXPECT_EQ(t.match.parameters[4], 8);
         }},
        {"DALI event: word number from 444", 444, head(444, 16).u32(1).u8(1).u16(0x1C8).u8(7).bytes(),
         [](const T& t) {
             // The number takes 16 bits from 444. Read as a byte, 0x1C8 would be cut short and the
             // 7 would be read from the wrong place.
             EXPECT_EQ(t.match.parameters[2], 0x1C8);
             EXPECT_EQ(t.match.parameters[3], 7);
         }},
        {"DALI event: sub-kind 5 has no bytes", 791, head(791, 16).u32(1).u8(5).u16(2).bytes(),
         [](const T& t) { EXPECT_EQ(t.daliInterfaceId(), 1); }},
        {"DALI input", 791, head(791, 17, 3).u32(2).u8(1).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.controllerSelector, -5); }},
        {"DALI command as uint32 at 119", 119, head(119, 18).u32(0x00050003).u8(1).u8(1).bytes(),
         [](const T& t) {
             // In the packed word 0x00050003 the low byte is the interface, 3, and bits 16 to 23
             // are the number, 5.
             EXPECT_EQ(t.daliInterfaceId(), 3);
             EXPECT_EQ(t.match.parameters[M::DALI_NUMBER], 5);
             EXPECT_EQ(t.match.controllerSelector, -5);
         }},
        {"DALI command as uint64 at 120", 120, head(120, 18).u64(0x00C50003).u8(1).u8(1).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.parameters[M::DALI_NUMBER], 320); }},
        {"DALI command as uint64 at 176", 176, head(176, 18).u64(0x00BF00FF).u8(1).u8(1).bytes(),
         [](const T& t) {
             // An interface byte of 0xFF means none and gives -1. The number 0xBF is kept, while
             // 0xC0, 0xC1 and 0xC5 in the neighbouring rows all become 320, so the rewriting
             // starts at 0xC0.
             EXPECT_EQ(t.daliInterfaceId(), -1);
             EXPECT_EQ(t.match.parameters[M::DALI_NUMBER], 0xBF);
         }},
        {"DALI command as a pair at 177", 177, head(177, 18).u32(0x00400001).u64(0).u8(1).u8(1).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.parameters[M::DALI_NUMBER], 0x40); }},
        {"DALI command as a pair at 254", 254, head(254, 18).u32(0x00C00001).u64(0).u8(1).u8(1).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.parameters[M::DALI_NUMBER], 320); }},
        {"DALI command framed at 255", 255,
         head(255, 18).tag(403).u8(2).u8(0).u8(255).u8(0xC1).u8(9).u8(3).u8(1).bytes(),
         [](const T& t) {
             // Inside the frame the first byte is the interface and the fourth the number, here
             // 0xC1 and so read as 320. The two bytes after the frame go to parameters 2 and 3.
             EXPECT_EQ(t.daliInterfaceId(), 2);
             EXPECT_EQ(t.match.parameters[M::DALI_NUMBER], 320);
             EXPECT_EQ(t.match.parameters[2], 3);
             EXPECT_EQ(t.match.parameters[3], 1);
         }},
        {"DALI command framed at 443", 443,
         head(443, 18).tag(403).u8(2).u8(0).u8(255).u8(0x3F).u8(9).u8(3).u8(1).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.parameters[M::DALI_NUMBER], 0x3F); }},
        {"DALI command split at 444, number still fixed", 444, head(444, 18).u32(6).u16(0x1C0).u8(3).u8(0).bytes(),
         [](const T& t) {
             // From 444 interface and number are separate fields, but the rewriting still applies
             // for this one version: 0x1C0 becomes 320. At 445 the same value is kept as 0x1C0, so
             // the layout gate and the rewriting gate must stay one version apart.
             EXPECT_EQ(t.daliInterfaceId(), 6);
             EXPECT_EQ(t.match.parameters[M::DALI_NUMBER], 320);
         }},
        {"DALI command number kept from 445", 445, head(445, 18).u32(6).u16(0x1C0).u8(3).u8(0).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.parameters[M::DALI_NUMBER], 0x1C0); }},
        // Kinds 31 and 32.
        {"scene: no group at 619", 619, head(619, 31).u32(9).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.parameters[M::PLAYBACK_GROUP_ID], -1); }},
        {"scene: group at 620", 620, head(620, 32).u32(9).u32(1).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.parameters[M::PLAYBACK_GROUP_ID], 1); }},
        {"scene: group at 649", 649, head(649, 31).u32(9).u32(1).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.parameters[M::PLAYBACK_GROUP_ID], 1); }},
        {"scene: no group at 650", 650, head(650, 31).u32(9).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.parameters[M::PLAYBACK_GROUP_ID], -1); }},
        {"scene: no group at 653", 653, head(653, 31).u32(9).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.parameters[M::PLAYBACK_GROUP_ID], -1); }},
        {"scene: group from 654", 654, head(654, 31).u32(9).u32(1).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.parameters[M::PLAYBACK_GROUP_ID], 1); }},
        // Kind 33.
        {"IO module before 142 forces -7", 141, head(141, 33, 2).u16(4).u32(5).tag(8).u32(0).bytes(),
         [](const T& t) {
             // The stream holds selector 2. Below 142 reading replaces it with -7 for this kind,
             // and from 142 the 2 is kept.
             EXPECT_EQ(t.match.controllerSelector, -7);
             EXPECT_EQ(t.ioModuleTypeId(), 4);
             EXPECT_EQ(t.ioModuleInstanceId(), 5);
         }},
        {"IO module selector kept from 142", 142, head(142, 33, 2).u16(4).u32(5).tag(8).u32(0).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.controllerSelector, 2); }},
        // Kinds 37 and 38.
        {"controller: uint16 at 580", 580, head(580, 37).u16(0xFFFF).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.parameters[M::CONTROLLER_NUMBER], 0xFFFF); }},
        {"controller: uint32 from 581", 581, head(581, 38).u32(3).bytes(),
         [](const T& t) { EXPECT_EQ(t.match.parameters[M::CONTROLLER_NUMBER], 3); }},
        {"an unknown kind reads nothing", 791, head(791, 99).bytes(), [](const T& t) { EXPECT_EQ(t.kind(), 99); }},
    };
    // The last row has kind 99 and no payload: the number is kept as read and nothing more is
    // taken from the stream.
    exact_rows_test::expectVersionRows(triggerForm(), rows);
}

} // namespace trigger_test
