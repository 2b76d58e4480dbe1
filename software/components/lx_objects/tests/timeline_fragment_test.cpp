/*
 * Exercises a timeline fragment: an element together with its start, end, fade and release times,
 * a frame array id and an extra value. elementOfKind builds the elements that the cases place in
 * fragments, and the cases share no fixture. Stream layouts are spelled out by hand with
 * StreamBytes, then compared with what the writer gives or fed to the reader under an older
 * version.
 */
#include <gtest/gtest.h>

#include "containers/sortvector.h"
#include "lx_objects_registration.h"
#include "stream/type_registry.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/timeline_fragment.h"
#include "stream_version_test_support.h"
#include "timeline_stream_test_support.h"

namespace timeline_fragment_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

// The kind also decides which parameter record the value holds, so a case can ask for
// record<...>() straight afterwards: kind 2 gives ColourSampleParameters, 6
// ColourSequenceParameters, 209 ColourSequenceContourParameters.
TimelineEl elementOfKind(int32_t kind, std::initializer_list<FixOrGroupKey> rows = {})
{
    TimelineEl element;
    element.value.setKind(kind);
    element.linkedRows = rows;
    return element;
}

// Lets the expected bytes of a fragment nest its element without repeating the element's own
// layout.
QByteArray framedEl(const TimelineEl& element)
{
    return lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, element); });
}

TEST(TimelineFragment, DefaultsAndValueConstructor)
{
    // A fragment that was never placed has INT_MAX in all four times, which keeps it apart from
    // one at time 0. A frame array id of -1 means none.
    const TimelineFragment empty;
    EXPECT_EQ(empty.getStart(), INT_MAX);
    EXPECT_EQ(empty.getEnd(), INT_MAX);
    EXPECT_EQ(empty.getFadeTime(), INT_MAX);
    EXPECT_EQ(empty.getReleaseTime(), INT_MAX);
    EXPECT_EQ(empty.getFrameArrayId(), -1);
    EXPECT_EQ(empty.getExtraValue(), 30u);
    EXPECT_EQ(empty.getId(), 0);

    const TimelineEl element = elementOfKind(8, {FixOrGroupKey::fixture(3)});
    // The arguments after the element are frame array id, start, end, fade and release. The extra
    // value is not among them and keeps its default of 30.
    const TimelineFragment placed(element, 12, 100, 900, 50, 70);
    EXPECT_EQ(placed.getStart(), 100);
    EXPECT_EQ(placed.getEnd(), 900);
    EXPECT_EQ(placed.getFadeTime(), 50);
    EXPECT_EQ(placed.getReleaseTime(), 70);
    EXPECT_EQ(placed.getFrameArrayId(), 12);
    EXPECT_EQ(placed.getExtraValue(), 30u);
    EXPECT_EQ(placed.getTimelineEl(), element);
}

TEST(TimelineFragment, TheRegistryCreatesFragmentsWithTheirDefaults)
{
    // Registration must come before create, which finds the type by its number.
    registerLxObjectsTypes();
    const std::unique_ptr<Archive::ObjectBase> created(Archive::TypeRegistry::create(196));
    // create returns a base pointer; the cast proves that number 196 leads to the wrapper of this
    // type. The unique_ptr keeps ownership.
    const auto* object = dynamic_cast<Archive::ValueObject<TimelineFragment>*>(created.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value.getStart(), INT_MAX);
    EXPECT_EQ(object->value.getExtraValue(), 30u);
    EXPECT_EQ(Archive::TypeRegistry::typeName(196), QStringLiteral("TimelineFragment"));
    EXPECT_EQ(Archive::TypeRegistry::typeName(110), QStringLiteral("Timeline"));
}

TEST(TimelineFragment, StreamFormAndNegativeStartsOfOldStreams)
{
    TimelineFragment fragment(elementOfKind(8, {FixOrGroupKey::group(2)}), 5, 20, 3000, 100, 200);
    stream_version_test::expectRoundTrip(stream_version_test::framedForm<TimelineFragment>(), fragment);

    const QByteArray el = framedEl(fragment.getTimelineEl());
    // The frame array id (5) is written after the element, although the constructor takes it
    // before the times.
    stream_version_test::expectCurrentBytes(
        stream_version_test::bodyForm<TimelineFragment>(), fragment,
        StreamBytes().u32(20).u32(3000).u32(100).u32(200).append(el).u32(5).u32(30));

    // Versions 200 and 201 are both below 351, so noKindElementBytes returns the same bytes for
    // them, and the differing starts come from the reader's version check alone. The start of -40
    // is stored in two's complement as 0xFFFFFFD8.
    const auto bytes = [](uint16_t version) {
        return QByteArray(StreamBytes()
                              .u32(uint32_t(-40))
                              .u32(500)
                              .u32(0)
                              .u32(0)
                              .append(timeline_test::noKindElementBytes(version))
                              .u32(0xFFFFFFFF)
                              .u32(30));
    };
    const VersionRow<TimelineFragment> rows[] = {
        {"a negative start becomes 0 before 201", 200, bytes(200),
         [](const TimelineFragment& f) { EXPECT_EQ(f.getStart(), 0); }},
        {"kept from 201", 201, bytes(201), [](const TimelineFragment& f) { EXPECT_EQ(f.getStart(), -40); }},
    };
    stream_version_test::expectVersionRows(stream_version_test::bodyForm<TimelineFragment>(), rows);
}

TEST(TimelineFragment, ShiftKeepsTheDuration)
{
    TimelineFragment fragment(elementOfKind(8), -1, 1000, 1500, 0, 0);
    // The duration is 500, so the end moves to 300 + 500 = 800. setStart below leaves the end
    // alone and so changes the duration to 700.
    fragment.shiftTo(300);
    EXPECT_EQ(fragment.getStart(), 300);
    EXPECT_EQ(fragment.getEnd(), 800);
    fragment.setStart(100);
    EXPECT_EQ(fragment.getEnd(), 800);
}

TEST(TimelineFragment, SetEndFitsRepeatingStepsIntoTheDuration)
{
    TimelineFragment samples(elementOfKind(2), -1, 1000, 5000, 0, 0);
    auto* sampleRecord = samples.timelineEl().value.record<ColourSampleParameters>();
    ASSERT_NE(sampleRecord, nullptr);
    sampleRecord->sampleCount = 4;
    sampleRecord->firstI32 = 500;
    // The new duration is 2600 - 1000 = 1600, which gives each of the 4 samples 400. The step of
    // 500 no longer fits and shrinks to that.
    samples.setEnd(2600);
    EXPECT_EQ(sampleRecord->firstI32, 400);
    samples.setEnd(5000);  // longer: the step stays
    EXPECT_EQ(sampleRecord->firstI32, 400);

    // Kind 6 in mode 2 with three colours runs 4 steps; with one colour a single step.
    TimelineFragment sequence(elementOfKind(6), -1, 0, 10000, 0, 0);
    auto* sequenceRecord = sequence.timelineEl().value.record<ColourSequenceParameters>();
    ASSERT_NE(sequenceRecord, nullptr);
    sequenceRecord->colours.resize(3);
    sequenceRecord->mode = 2;
    sequenceRecord->i32 = 1000;
    // 2000 / 4 steps = 500, half of the step set above.
    sequence.setEnd(2000);
    EXPECT_EQ(sequenceRecord->i32, 500);
    sequenceRecord->colours.resize(1);
    sequenceRecord->i32 = 1000;
    // The single step may fill the whole duration, so 1000 is cut to 700.
    sequence.setEnd(700);
    EXPECT_EQ(sequenceRecord->i32, 700);

    TimelineFragment contour(elementOfKind(209), -1, 0, 10000, 0, 0);
    auto* contourRecord = contour.timelineEl().value.record<ColourSequenceContourParameters>();
    ASSERT_NE(contourRecord, nullptr);
    contourRecord->colours.resize(2);
    contourRecord->mode = 0;
    contourRecord->i32 = 1000;
    // In mode 0 the two colours make two steps: 1000 / 2 = 500.
    contour.setEnd(1000);
    EXPECT_EQ(contourRecord->i32, 500);

    // No steps at all: nothing to fit (and no division by zero).
    TimelineFragment empty(elementOfKind(6), -1, 0, 10000, 0, 0);
    empty.timelineEl().value.record<ColourSequenceParameters>()->i32 = 1000;
    empty.setEnd(100);
    EXPECT_EQ(empty.getTimelineEl().value.record<ColourSequenceParameters>()->i32, 1000);
}

TEST(TimelineFragment, RowKeysAndSharing)
{
    TimelineFragment a(elementOfKind(8, {FixOrGroupKey::fixture(1), FixOrGroupKey::fixture(5)}), -1, 0, 100, 0, 0);
    TimelineFragment b(elementOfKind(8, {FixOrGroupKey::fixture(2), FixOrGroupKey::fixture(4)}), -1, 0, 100, 0, 0);
    // The numbers 1 to 5 and 2 to 4 overlap as ranges, but no key is in both sets, so nothing is
    // shared.
    EXPECT_FALSE(a.sharesRowKey(b));
    b.addRowKey(FixOrGroupKey::fixture(5));
    EXPECT_TRUE(a.sharesRowKey(b));
    EXPECT_TRUE(b.sharesRowKey(a));
    EXPECT_TRUE(b.hasRowKey(FixOrGroupKey::fixture(5)));
    b.removeRowKey(FixOrGroupKey::fixture(5));
    EXPECT_FALSE(b.hasRowKey(FixOrGroupKey::fixture(5)));
    EXPECT_FALSE(a.sharesRowKey(b));
}

TEST(TimelineFragment, ApplyElReportsWhetherFramesMustBeRenderedAgain)
{
    TimelineFragment withoutFrames(elementOfKind(201), -1, 0, 1000, 0, 0);
    TimelineEl skewOnly = withoutFrames.getTimelineEl();
    skewOnly.skewType = 3;
    // The kind stays the same and the fragment has no frame array, so the offered id 9 is not
    // taken and nothing needs rendering, though the element's skew does change.
    EXPECT_FALSE(withoutFrames.applyEl(skewOnly, 9));
    EXPECT_EQ(withoutFrames.getTimelineEl().skewType, 3);
    EXPECT_EQ(withoutFrames.getFrameArrayId(), -1);

    // Another kind takes the given frame array and reports a rebuild when there is one.
    TimelineFragment plain(elementOfKind(8), -1, 0, 1000, 0, 0);
    TimelineEl toPreset = TimelineEl::unchangedRecord();
    toPreset.value.setKind(201);
    EXPECT_TRUE(plain.applyEl(toPreset, 9));
    EXPECT_EQ(plain.getTimelineEl().kind(), 201);
    EXPECT_EQ(plain.getFrameArrayId(), 9);

    TimelineFragment other(elementOfKind(201), 4, 0, 1000, 0, 0);
    TimelineEl toPlain = TimelineEl::unchangedRecord();
    toPlain.value.setKind(8);
    // The kind changes here too, but without a new frame array there is nothing to render. The old
    // id 4 must still go, as it belonged to the former kind.
    EXPECT_FALSE(other.applyEl(toPlain, -1));
    EXPECT_EQ(other.getTimelineEl().kind(), 8);
    EXPECT_EQ(other.getFrameArrayId(), -1);
}

TEST(TimelineFragment, CopiesOfTheContainerCloneFragmentsWhole)
{
    sortvector<TimelineFragment> elements;
    // The container takes ownership and files the fragment under the id given last. Inserting 5
    // before 2 shows that iteration follows the ids, not the order of insertion.
    elements.insert(std::make_unique<TimelineFragment>(elementOfKind(8, {FixOrGroupKey::fixture(1)}), 3, 0, 100, 1, 2), 5);
    elements.insert(std::make_unique<TimelineFragment>(elementOfKind(2), -1, 100, 300, 0, 0), 2);
    const sortvector<TimelineFragment> copy(elements);
    ASSERT_EQ(copy.count(), 2u);
    std::vector<uint16_t> ids;
    for (const TimelineFragment& fragment : copy)
        ids.push_back(fragment.getId());
    EXPECT_EQ(ids, (std::vector<uint16_t>{2, 5}));
    // Equal contents at different addresses: the copy holds its own fragments, so editing one
    // container leaves the other unchanged.
    EXPECT_EQ(*copy.at(5), *elements.at(5));
    EXPECT_NE(copy.at(5), elements.at(5));
    EXPECT_EQ(copy.at(2)->getTimelineEl().kind(), 2);
}

} // namespace timeline_fragment_test
