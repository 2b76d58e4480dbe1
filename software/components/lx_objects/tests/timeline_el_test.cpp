/*
 * Covers a timeline element as a value: its stored form over many versions, how its kind sorts it
 * into categories, how a partial change is merged into it, and which object it targets. Stream
 * tests build bytes by hand and read them at a given version, so each conversion is tied to the
 * version at which it stops. Target lookups go through a group and a space stored in a scratch
 * database, which the fixture fills first.
 */
#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "presets/parameter_records.h"
#include "programming/timeline_el.h"
#include "scratch_project_database.h"
#include "stream_version_test_support.h"

namespace timeline_el_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

// The kind selects the payload record, so it has to be set before the record is fetched and
// written.
TimelineEl recordingElement(uint32_t recordingId)
{
    TimelineEl el;
    el.value.setKind(15);
    el.value.record<DmxRecordingParameters>()->recordingId = recordingId;
    return el;
}

FixOrGroupKey keyOfKind(uint8_t kind, uint16_t id)
{
    return FixOrGroupKey::make(FixOrGroupKey::Kind(kind), id);
}

TEST(TimelineEl, RoundTripAndBytes)
{
    TimelineEl el = recordingElement(9);
    el.linkedRows = {FixOrGroupKey::group(3), FixOrGroupKey::pixelMatrix(4)};
    // A negative value, and a skew direction with both 16-bit halves filled, make sign or
    // half-word losses visible.
    el.firstValue = -5;
    el.skewType = 2;
    el.skewDirection = 0x0002'0050;
    el.skewSteps = 4;
    el.skewGroupSize = 2;
    el.compositionId = 11;
    el.value.templateNumber = 77;
    stream_version_test::expectRoundTrip(stream_version_test::framedForm<TimelineEl>(), el);

    TimelineEl copy;
    copy = el;
    EXPECT_EQ(copy, el);
    TimelineEl& alias = copy; // assigning to itself through another name, as generic code may
    copy = alias;
    EXPECT_EQ(copy, el);
    // Equality has to cover the rows too, not just the plain fields.
    copy.linkedRows.erase(FixOrGroupKey::group(3));
    EXPECT_FALSE(copy == el);

    // An element with no kind ends after the shared fields, with no payload. Both the composition
    // and the kind are written as -1, that is 0xFFFFFFFF.
    stream_version_test::expectCurrentBytes(
        stream_version_test::bodyForm<TimelineEl>(), TimelineEl(),
        StreamBytes().tag(9).u32(0).u32(0).u32(0).u32(0).u32(1).u32(1).u32(0xFFFFFFFFu).u32(0xFFFFFFFFu).u16(0xFFFF));
}

// The bytes of an element without payload at the given version, with one key.
QByteArray olderBytes(uint16_t version, uint64_t key, uint32_t skewDirection)
{
    // The kind, -1 here, leads the stream before version 100 and follows the composition from then
    // on. The block with tag 6 stands before the composition in the oldest form, after the kind up
    // to 350, and is gone from 351. The composition exists from 62 and the last 16-bit field from
    // 352.
    StreamBytes bytes;
    if (version < 100)
        bytes.u32(0xFFFFFFFFu);
    bytes.tag(9).u32(1).tag(127).u64(key);
    bytes.u32(0).u32(0).u32(skewDirection).u32(1).u32(1);
    if (version < 100)
        bytes.tag(6).u32(0);
    if (version >= 62)
        bytes.u32(7);
    if (version >= 100)
        bytes.u32(0xFFFFFFFFu);
    if (version >= 100 && version < 351)
        bytes.tag(6).u32(0);
    if (version >= 352)
        bytes.u16(0xFFFF);
    return bytes;
}

TEST(TimelineEl, OlderStreams)
{
    // Stored low byte first this is 07 00 00 12 34, so the id sits in bytes 3 and 4. Reading
    // before version 37 moves it to bytes 1 and 2.
    const uint64_t elementKey = 0x0000'0034'1200'0007ull;
    // The low byte 0x13 is kind 19 and the two bytes after it are the id 0xFFFF. The conversion
    // leaves 0x28, which is 40, in byte 2.
    const uint64_t legacyRowKey = 0x00FF'FF13ull;
    // Each conversion is tested at the last version that needs it, and the row and angle ones also
    // at the first that does not. The angle becomes 90 minus the old one, plus 360 if negative:
    // 300 gives -210 and then 150. Only the low half is converted, so 0x0005012C becomes
    // 0x00050096.
    const VersionRow<TimelineEl> rows[] = {
        {"a kind-7 key moves its id before 37", 36, olderBytes(36, elementKey, 90),
         [](const TimelineEl& e) {
             ASSERT_EQ(e.linkedRows.size(), 1u);
             EXPECT_EQ(e.linkedRows.begin()->bytes(), (std::array<uint8_t, 8>{7, 0x12, 0x34, 0, 0, 0, 0, 0}));
             EXPECT_EQ(e.compositionId, -1) << "no composition before 62";
         }},
        {"the kind-19 row 0xffff becomes row 40 before 199", 198, olderBytes(198, legacyRowKey, 90),
         [](const TimelineEl& e) {
             ASSERT_EQ(e.linkedRows.size(), 1u);
             EXPECT_EQ(e.linkedRows.begin()->bytes(), (std::array<uint8_t, 8>{0x13, 0, 0x28, 0, 0, 0, 0, 0}));
             EXPECT_EQ(e.compositionId, 7);
         }},
        {"and stays from 199", 199, olderBytes(199, legacyRowKey, 90),
         [](const TimelineEl& e) { EXPECT_EQ(e.linkedRows.begin()->objectId(), 0xFFFF); }},
        {"skew angle 0 turns to 90 before 439", 438, olderBytes(438, 0x0103, 0),
         [](const TimelineEl& e) { EXPECT_EQ(e.skewDirection, 90); }},
        {"90 turns to 0", 438, olderBytes(438, 0x0103, 90), [](const TimelineEl& e) { EXPECT_EQ(e.skewDirection, 0); }},
        {"300 turns to 150, the high half stays", 438, olderBytes(438, 0x0103, 0x0005'012C),
         [](const TimelineEl& e) { EXPECT_EQ(e.skewDirection, 0x0005'0096); }},
        {"kept from 439", 439, olderBytes(439, 0x0103, 300), [](const TimelineEl& e) { EXPECT_EQ(e.skewDirection, 300); }},
        {"no composition at 61", 61, olderBytes(61, 0x0103, 0), [](const TimelineEl& e) { EXPECT_EQ(e.compositionId, -1); }},
    };
    stream_version_test::expectVersionRows(stream_version_test::bodyForm<TimelineEl>(), rows);
}

TEST(TimelineEl, TheKindGoesAheadInOldStreams)
{
    StreamBytes bytes;
    // Version 99 is the last with the kind in front. The payload still comes at the end, after the
    // composition, so the kind read first must be kept until then; the payload's first number, 3,
    // is the recording id.
    bytes.u32(15).tag(9).u32(0).u32(0).u32(0).u32(0).u32(1).u32(1);
    bytes.tag(6).u32(0).u32(7);
    bytes.u32(3).boolean(false).u32(1).u32(0).u32(0);
    const TimelineEl el = stream_version_test::readVersion(stream_version_test::bodyForm<TimelineEl>(), bytes, 99);
    ASSERT_EQ(el.kind(), 15);
    EXPECT_EQ(el.value.record<DmxRecordingParameters>()->recordingId, 3u);
}

TEST(TimelineEl, Classification)
{
    // The pairs sit on the edges of the ranges: 15 still belongs to category 0, while 16, 220 and
    // the unset kind -1 fall into 6.
    const std::pair<int32_t, int> categories[] = {{0, 0},   {15, 0},  {16, 6},  {100, 2}, {200, 3}, {201, 1},
                                                  {206, 5}, {219, 1}, {220, 6}, {300, 4}, {303, 4}, {-1, 6}};
    for (const auto& [kind, category] : categories)
        EXPECT_EQ(TimelineEl::kindCategory(kind), category) << kind;
    EXPECT_TRUE(TimelineEl::isPresetKind(200));
    EXPECT_FALSE(TimelineEl::isPresetKind(220));

    // The result depends on the element kind and the row kind together: kind 200 renders on row
    // kind 4 but not on 19, whereas kind 203 does on 19 but not on 10.
    const auto renders = [](int32_t kind, uint8_t firstRowKind) {
        TimelineEl el;
        el.value.setKind(kind);
        el.linkedRows = {keyOfKind(firstRowKind, 1)};
        return el.rendersToFrameArray();
    };
    EXPECT_FALSE(renders(200, 19));
    EXPECT_TRUE(renders(203, 19));
    EXPECT_FALSE(renders(203, 10));
    EXPECT_FALSE(renders(216, 13));
    EXPECT_TRUE(renders(200, 4));
    EXPECT_FALSE(renders(201, 4));
    EXPECT_TRUE(renders(15, 10));
    // Without rows there is no first row to judge by, and the answer has to be false.
    TimelineEl noRows;
    noRows.value.setKind(210);
    EXPECT_FALSE(noRows.rendersToFrameArray());
}

TEST(TimelineEl, ApplyChanges)
{
    TimelineEl el = recordingElement(4);
    el.skewDirection = 0x0003'0010;
    el.compositionId = 8;
    el.linkedRows = {FixOrGroupKey::group(1)};
    const TimelineEl before = el;

    // A record of unchanged markers must be neutral, or each partial edit would overwrite fields
    // it never meant to touch.
    el.applyChanges(TimelineEl::unchangedRecord());
    EXPECT_EQ(el, before);

    // A change made for another kind is dropped as a whole, including skewSteps, which both kinds
    // share.
    TimelineEl otherKind = TimelineEl::unchangedRecord();
    otherKind.value.setKind(1);
    otherKind.skewSteps = 9;
    el.applyChanges(otherKind);
    EXPECT_EQ(el, before);

    // NO_COMPOSITION is a real value here and differs from the unchanged marker, so -1 is applied
    // rather than skipped.
    TimelineEl change = TimelineEl::unchangedRecord();
    change.skewSteps = 5;
    change.compositionId = TimelineEl::NO_COMPOSITION;
    el.applyChanges(change);
    EXPECT_EQ(el.skewSteps, 5);
    EXPECT_EQ(el.compositionId, -1) << "a change can clear the composition";
    EXPECT_EQ(el.linkedRows, before.linkedRows);

    // With the same kind on both sides the payload is merged as well, and recording 4 becomes 12.
    TimelineEl valueChange = TimelineEl::unchangedRecord();
    valueChange.value.setKind(15);
    *valueChange.value.record<DmxRecordingParameters>() = DmxRecordingParameters{};
    valueChange.value.record<DmxRecordingParameters>()->recordingId = 12;
    valueChange.value.record<DmxRecordingParameters>()->cycleValue = 0xFFFFFFFFu;
    el.applyChanges(valueChange);
    EXPECT_EQ(el.value.record<DmxRecordingParameters>()->recordingId, 12u);
}

TEST(TimelineEl, PresetSkewDirectionMergesByHalves)
{
    TimelineEl el;
    el.value.setKind(204);
    el.skewDirection = 0x0003'0010;
    TimelineEl change = TimelineEl::unchangedRecord();
    // A half of 0xFFFF means keep. The low half takes 0x005A while the high half stays 3; the
    // second change does the reverse and sets the high half to 7.
    change.skewDirection = int32_t(0xFFFF'005Au);
    el.applyChanges(change);
    EXPECT_EQ(el.skewDirection, 0x0003'005A);
    change.skewDirection = 0x0007'FFFF;
    el.applyChanges(change);
    EXPECT_EQ(el.skewDirection, 0x0007'005A);
}

class TimelineElTargets : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        // Group 6 leads to pixel matrix 21 and space 2 to matrix 22. Both are committed here so
        // that the lookups in the tests can find them.
        Archive::EditContext context;
        auto group = Archive::ObjectPtr<Group>::fromNewObject(new Group());
        group->makeSpaceGroup(1);
        group->setPixelMatrixId(21);
        Archive::ObjectId groupId = 6;
        Archive::add(Group::ARRAY_ID, groupId, group);
        auto space = Archive::ObjectPtr<Space>::fromNewObject(new Space());
        space->pixelMatrixId = 22;
        Archive::ObjectId spaceId = 2;
        Archive::add(Space::ARRAY_ID, spaceId, space);
        context.commit();
    }

    static TimelineEl element(int32_t kind, std::set<FixOrGroupKey> rows)
    {
        TimelineEl el;
        el.value.setKind(kind);
        el.linkedRows = std::move(rows);
        return el;
    }
};

TEST_F(TimelineElTargets, SingleTargetAndTargetKey)
{
    using Key = std::pair<int32_t, int32_t>;
    // The pair is a type and an id. One pixel matrix counts directly, a group or space counts
    // through the matrix it names, and two rows or an unknown object give -1 as the id.
    EXPECT_EQ(element(210, {FixOrGroupKey::pixelMatrix(12)}).targetKey(), (Key{8, 12}));
    EXPECT_EQ(element(210, {FixOrGroupKey::pixelMatrix(12), FixOrGroupKey::pixelMatrix(13)}).targetKey(), (Key{8, -1}));
    EXPECT_EQ(element(210, {FixOrGroupKey::group(6)}).targetKey(), (Key{8, 21}));
    EXPECT_EQ(element(210, {FixOrGroupKey::group(7)}).targetKey(), (Key{8, -1}));
    EXPECT_EQ(element(210, {FixOrGroupKey::space(2)}).targetKey(), (Key{8, 22}));
    EXPECT_EQ(element(210, {FixOrGroupKey::space(3)}).singleTargetId(), -1);
    // Kind 201 still has a single target, 12, but no target key, so the two calls are not
    // interchangeable.
    EXPECT_EQ(element(201, {FixOrGroupKey::pixelMatrix(12)}).targetKey(), (Key{-1, -1}));
    EXPECT_EQ(element(201, {FixOrGroupKey::pixelMatrix(12)}).singleTargetId(), 12);
    // A recording is keyed by its recording id and needs no rows.
    EXPECT_EQ(recordingElement(40).targetKey(), (Key{55, 40}));
}

TEST(TimelineEl, RenderDiffers)
{
    TimelineEl a = recordingElement(1);
    TimelineEl b = recordingElement(2);
    EXPECT_TRUE(a.renderDiffers(b));
    // With equal recording ids a different cycleValue does not count.
    b.value.record<DmxRecordingParameters>()->recordingId = 1;
    b.value.record<DmxRecordingParameters>()->cycleValue = 99;
    EXPECT_FALSE(a.renderDiffers(b));
    TimelineEl c;
    c.value.setKind(1);
    // Elements of different kinds also give false, so a false result does not prove that the two
    // are equal.
    EXPECT_FALSE(a.renderDiffers(c));
}

} // namespace timeline_el_test
