/*
 * Checks how a Timeline is written, read from current and older streams, copied and queried.
 * oldTimelineBytes assembles the bytes of a chosen version from an OldTimeline, whose fields a
 * case replaces where it needs other elements, flags or rows. expectVersionRows reads such bytes
 * under the row's version and runs the row's check on the result, while timelineForm supplies the
 * reading, writing and comparing. Elements are handed over as finished bytes, so a case must build
 * them in a form that fits the version of the timeline around them.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/timeline.h"
#include "stream_version_test_support.h"
#include "timeline_stream_test_support.h"

namespace timeline_stream_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;
using timeline_test::fragmentBytes;

// Two timelines count as equal when they write the same bytes, so state that is not stored has no
// say. This matters for round trips: a timeline filled through addElement has a sequence, while
// the one read back has none.
stream_version_test::StreamForm<Timeline> timelineForm()
{
    stream_version_test::StreamForm<Timeline> form = stream_version_test::bodyForm<Timeline>();
    form.equal = [](const Timeline& a, const Timeline& b) {
        return lx_objects_test::binaryBytes([&](OutStream& out) { a.write(out); })
               == lx_objects_test::binaryBytes([&](OutStream& out) { b.write(out); });
    };
    return form;
}

// Takes the look of a new timeline as the writer gives it, so that the expected bytes need not
// spell out its layout.
QByteArray emptyLookBytes()
{
    const Timeline fresh;
    return lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, fresh.look); });
}

// What differs between the older streams of the rows below.
struct OldTimeline
{
    QByteArray elements;
    uint32_t elementCount = 0;
    // 4 is the highest mode the reader keeps; a case that stores 7 gets 4 back.
    uint16_t mode = 4;
    // Empty containers still take up bytes: the names are a tag and a count of 0, the flags and
    // their ids a bare count each.
    QByteArray names = StreamBytes().tag(8).u32(0);
    QByteArray flags = StreamBytes().u32(0);
    QByteArray flagIds = StreamBytes().u32(0);
    // A list of one entry, row 0. It is written from version 27 on.
    QByteArray rows = StreamBytes().tag(6).u32(1).u32(0);
};

// A timeline in the form a stream of the version holds, every gate of the reader applied.
QByteArray oldTimelineBytes(uint16_t version, const OldTimeline& parts = OldTimeline())
{
    // The stream does not name its parts, so the order of these appends is the format itself. A
    // part left out or added for the wrong version would shift everything the reader takes after
    // it.
    StreamBytes b;
    // The older form puts the name before a 16-bit number; the framed form turns the order round
    // and widens the number to 32 bits.
    if (version < 300)
        b.string(QStringLiteral("Old")).u16(7);
    else
        b.tag(441).u32(7).string(QStringLiteral("Old"));
    if (version > 10)
        b.u32(3);
    b.tag(102).u32(0xFFFFFFFF).u32(60000).u16(parts.mode);
    if (version > 585)
        b.boolean(true);
    b.tag(175).u32(0x24).u16(0).u32(200).u16(1).u16(2).boolean(false);
    if (version > 528) {
        // Versions 529 to 535 have one more bool after the three values. The reader must consume
        // it even though it is dropped, or the time source that follows would be read one byte
        // early.
        b.u16(121).u8(5).u8(6);
        if (version < 536)
            b.boolean(true);
    }
    // The first word does not fit in a byte on purpose: 0x164 must come back as time source 0x64.
    // The 9 is the source offset.
    b.u32(0x164).u32(9);
    b.boolean(false);
    if (version > 687)
        b.append(emptyLookBytes());
    b.u32(parts.elementCount).append(parts.elements);
    if (version > 606)
        b.append(parts.names);
    b.append(parts.flags).append(parts.flagIds);
    // From 120 on there are two empty parts here: a bare count for the waypoints and a tagged map
    // for their sections.
    if (version > 119)
        b.u32(0).tag(8).u32(0);
    if (version > 537)
        b.tag(623).u32(1000).u32(2000);
    // A map with one entry that the reader drops. Versions 27 to 38 carry it as well as the row
    // list, so it has to be skipped before the rows can be found.
    if (version < 39)
        b.tag(8).u32(1).u16(1).u32(2);
    if (version >= 27)
        b.append(parts.rows);
    return b;
}

// Builds an element linked to a single row, which is enough for the queries that look elements up
// by row key.
TimelineEl rowElement(int32_t kind, FixOrGroupKey key)
{
    TimelineEl element;
    element.value.setKind(kind);
    element.linkedRows.insert(key);
    return element;
}

TEST(Timeline, NewTimelineDefaultsAndBytes)
{
    const Timeline fresh;
    EXPECT_EQ(fresh.playbackGroupId, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.getLength(), 0);
    EXPECT_EQ(fresh.properties.mode, 4);
    EXPECT_EQ(fresh.options.defaultReleaseTime, 200);
    EXPECT_EQ(fresh.options.audioChannel, 2);
    EXPECT_EQ(fresh.look.fadeTime(), 0u);
    EXPECT_TRUE(fresh.rows.empty());
    EXPECT_EQ(fresh.lastRow(), -1);
    EXPECT_EQ(fresh.getElements().slotCount(), 256u);
    EXPECT_TRUE(fresh.getFreeDynamicTextIds().all());
    EXPECT_EQ(fresh.lastTime(), 0);
    // With no elements the last time is 0, and this variant falls back to 1000 instead.
    EXPECT_EQ(fresh.lastTimeOr1000(), 1000);

    // An unset loop region is stored as INT_MAX twice. The row list is written empty, though
    // reading an empty list gives row 0, so these bytes would not come back as the same timeline.
    stream_version_test::expectCurrentBytes(
        timelineForm(), fresh,
        StreamBytes()
            .tag(441).u32(0).string(QString())
            .u32(0xFFFFFFFF)
            .tag(102).u32(0xFFFFFFFF).u32(0).u16(4).boolean(false)
            .tag(175).u32(0).u16(0).u32(200).u16(0).u16(2).boolean(false).u16(120).u8(4).u8(4).u32(0).u32(0)
            .boolean(false)
            .append(emptyLookBytes())
            .u32(0)
            .tag(8).u32(0)
            .u32(0).u32(0)
            .u32(0).tag(8).u32(0)
            .tag(623).u32(INT_MAX).u32(INT_MAX)
            .tag(6).u32(0));
}

TEST(Timeline, RoundTripOfEveryStoredPart)
{
    Timeline timeline;
    timeline.id = UserObjectId(12, QStringLiteral("Evening"));
    timeline.playbackGroupId = 4;
    timeline.setLength(60000);
    timeline.properties.propertyFlag = true;
    timeline.properties.mode = 2;
    timeline.options.flags = 0x24;
    timeline.options.timeSource = 201;
    timeline.options.sourceOffset = -5;
    timeline.options.value16 = 99;
    timeline.trailingFlag = true;
    timeline.look.setFadeTime(30);
    TimelineChangeKeys keys;
    // After the element come start, end, fade, release, element id and frame array id. An id of -1
    // lets the timeline choose: the two elements become 0 and 1, which is why the name below goes
    // to 1.
    timeline.addElement(rowElement(8, FixOrGroupKey::fixture(1)), 0, 1000, 10, 20, -1, -1, keys);
    timeline.addElement(rowElement(2, FixOrGroupKey::fixture(2)), 500, 3000, 0, 0, -1, 7, keys);
    timeline.setElementName(1, QStringLiteral("Sweep"));
    // The arguments are the time, the flag's id, then its number and name. Id and number differ on
    // purpose (5 and 1, 9 and 2), so a mix-up of the two would show.
    timeline.insertFlag(2000, 5, UserObjectId(1, QStringLiteral("Chorus")));
    timeline.insertFlag(4000, 9, UserObjectId(2, QString()));
    timeline.insertWaypoint(3000, 0x00010002);
    WaypointSection section;
    section.windowStart = 100;
    section.windowEnd = 200;
    section.times[2] = WaypointTime{{}, 1, -30};
    timeline.waypointSections[1] = section;
    timeline.setLoopRegion(AbLoopRegion{1000, 5000});
    // Rows are needed for the round trip, because an empty row list comes back as row 0.
    timeline.addRow();
    timeline.addRow();
    stream_version_test::expectRoundTrip(timelineForm(), timeline);

    stream_version_test::StreamForm<Timeline> form = timelineForm();
    const Timeline copy = stream_version_test::readVersion(form, stream_version_test::currentBytes(form, timeline),
                                                           currentStreamVersion);
    EXPECT_EQ(copy.elementName(1), QStringLiteral("Sweep"));
    EXPECT_EQ(copy.flagTime(9), 4000);
    EXPECT_EQ(copy.flagNumber(5), 1);
    EXPECT_EQ(copy.flagIdForNumber(2), 9);
    // Flag 9 has an empty name, so it is not listed although it exists.
    EXPECT_EQ(copy.namedFlags(), (std::map<uint32_t, QString>{{5, QStringLiteral("Chorus")}}));
    WaypointSection readSection;
    EXPECT_TRUE(copy.waypointSection(1, readSection));
    EXPECT_EQ(readSection, section);
    // A missing section is reported through the return value, not by an exception.
    EXPECT_FALSE(copy.waypointSection(2, readSection));
    // Flag numbers read back are taken in the pool.
    EXPECT_FALSE(copy.flagNumbers.freeBits().test(1));
    // The reader builds no sequence.
    EXPECT_TRUE(copy.getSequence().empty());
}

TEST(Timeline, CopiesHoldTheirOwnElementsAndIndexes)
{
    Timeline timeline;
    timeline.setLength(10000);
    TimelineChangeKeys keys;
    timeline.addElement(rowElement(8, FixOrGroupKey::fixture(1)), 0, 1000, 0, 0, -1, -1, keys);
    // clone returns a base pointer that the caller owns, hence the cast and the unique_ptr.
    std::unique_ptr<Timeline> copy(static_cast<Timeline*>(timeline.clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getSequence(), timeline.getSequence());
    EXPECT_NE(copy->element(0), timeline.element(0));
    copy->removeElement(0, keys);
    EXPECT_TRUE(timeline.hasElement(0));
    // The element's start at 0 and its end at 1000 make two points. Both remain after the copy
    // lost its element, so the sequence is not shared either.
    EXPECT_EQ(timeline.getSequence().size(), 2u);
}

// Ids are renumbered by stream position; names must follow their elements.
TEST(Timeline, ElementsWithGapsInTheirIdsComeBackDenseWithTheirNames)
{
    Timeline timeline;
    timeline.setLength(20000);
    TimelineChangeKeys keys;
    // Passing the id instead of -1 leaves the gaps. Times follow from the id, so element 3 spans
    // 3000 to 3500 and can be recognised after it is renumbered.
    for (int32_t id : {0, 3, 7})
        timeline.addElement(rowElement(8, FixOrGroupKey::fixture(uint16_t(id + 1))), id * 1000, id * 1000 + 500, 0, 0, id,
                            -1, keys);
    timeline.setElementName(3, QStringLiteral("three"));
    timeline.setElementName(7, QStringLiteral("seven"));

    stream_version_test::StreamForm<Timeline> form = timelineForm();
    const Timeline copy = stream_version_test::readVersion(form, stream_version_test::currentBytes(form, timeline),
                                                           currentStreamVersion);
    ASSERT_EQ(copy.elementCount(), 3u);
    // Ids 0, 3 and 7 are stored at positions 0, 1 and 2, so former element 3 is now 1 and former
    // element 7 is now 2.
    EXPECT_EQ(copy.elementTimes(1), (std::pair<int32_t, int32_t>{3000, 3500}));
    EXPECT_EQ(copy.elementTimes(2), (std::pair<int32_t, int32_t>{7000, 7500}));
    EXPECT_TRUE(copy.elementName(0).isEmpty());
    EXPECT_EQ(copy.elementName(1), QStringLiteral("three"));
    EXPECT_EQ(copy.elementName(2), QStringLiteral("seven"));
    EXPECT_FALSE(copy.hasElement(3));
}

TEST(Timeline, QueriesOfMissingElementsThrow)
{
    Timeline timeline;
    // The failure line is reached only if the query returns. The text is compared too, so another
    // runtime_error does not pass for the expected one.
    const auto expectMissing = [](const std::function<void()>& query) {
        try {
            query();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "element doesn't exist");
        }
    };
    expectMissing([&] { timeline.elementData(4); });
    expectMissing([&] { timeline.elementTimes(4); });
    expectMissing([&] { timeline.elementFadeTime(4); });
    expectMissing([&] { timeline.elementReleaseTime(4); });
    expectMissing([&] { timeline.elementFadeTimes(4); });
    expectMissing([&] { timeline.elementFrameArrayId(4); });
    // These lookups do not throw. A missing entry is told by a null pointer, an empty name,
    // INT_MAX as time, 0 as number or -1 as id, so callers have to test for these values.
    EXPECT_EQ(timeline.element(4), nullptr);
    EXPECT_TRUE(timeline.elementName(4).isEmpty());
    EXPECT_EQ(timeline.flagTime(1), INT_MAX);
    EXPECT_EQ(timeline.flagNumber(1), 0);
    EXPECT_EQ(timeline.flagIdForNumber(1), -1);
}

TEST(Timeline, SequenceQueries)
{
    Timeline timeline;
    timeline.setLength(10000);
    TimelineChangeKeys keys;
    const FixOrGroupKey row = FixOrGroupKey::fixture(1);
    // Row 1 holds element 0 from 0 to 1000 and element 2 from 1000 to 3000, which meet at 1000.
    // Element 1 lies on row 2 from 500 to 2000 and overlaps both.
    timeline.addElement(rowElement(8, row), 0, 1000, 0, 0, -1, -1, keys);
    timeline.addElement(rowElement(8, FixOrGroupKey::fixture(2)), 500, 2000, 0, 0, -1, -1, keys);
    timeline.addElement(rowElement(207, row), 1000, 3000, 0, 0, -1, 6, keys);
    EXPECT_EQ(timeline.lastTime(), 3000);
    ASSERT_NE(timeline.sequencePointAt(1000), nullptr);
    EXPECT_EQ(timeline.sequencePointAt(1000)->startingIds, (std::vector<uint32_t>{2}));
    EXPECT_EQ(timeline.sequencePointAt(1000)->endingIds, (std::vector<uint32_t>{0}));
    // The lookup wants the exact time of a point; 1010 is not rounded to 1000.
    EXPECT_EQ(timeline.sequencePointAt(1010), nullptr);

    // The entry at 5 is there to show that the query clears the map first. Each result pairs the
    // element starting at that time with the one ending there, -1 meaning none: at 1000 element 2
    // starts and element 0 ends. Times 500 and 2000 are absent, since element 1 is on the other
    // row.
    std::map<int32_t, std::pair<int32_t, int32_t>> boundaries{{5, {1, 1}}};
    timeline.rowBoundaries(row, boundaries);
    EXPECT_EQ(boundaries, (std::map<int32_t, std::pair<int32_t, int32_t>>{{0, {0, -1}}, {1000, {2, 0}}, {3000, {-1, 2}}}));

    std::vector<uint32_t> byStart;
    timeline.forEachElementByStart([&](uint32_t id) { byStart.push_back(id); });
    EXPECT_EQ(byStart, (std::vector<uint32_t>{0, 1, 2}));

    const bitvector sequenced = timeline.sequencedElementIds();
    EXPECT_EQ(sequenced.size(), 3u);
    EXPECT_EQ(sequenced.count(), 3u);
    // Elements 0 and 1 have frame array -1, which sets no bit, so just the 6 of element 2 remains.
    const bitvector frameArrays = timeline.usedFrameArrays(10);
    EXPECT_EQ(frameArrays.count(), 1u);
    EXPECT_TRUE(frameArrays.test(6));
}

TEST(Timeline, DaliElementsReportTheFadeOfTheirCode)
{
    Timeline timeline;
    timeline.setLength(10000);
    TimelineChangeKeys keys;
    TimelineEl dali;
    dali.value.setKind(300);
    dali.value.record<DaliByteParameters>()->fadeTimeCode = 9;
    timeline.addElement(dali, 0, 1000, 40, 50, -1, -1, keys);
    // DALI fade time 9 is 11.3 seconds, reported as 11300. The fade of 40 and release of 50 given
    // to addElement are passed over, and the release is reported as 0.
    EXPECT_EQ(timeline.elementFadeTimes(0), (std::pair<int32_t, int32_t>{11300, 0}));
    timeline.addElement(rowElement(8, FixOrGroupKey::fixture(1)), 0, 1000, 40, 50, -1, -1, keys);
    EXPECT_EQ(timeline.elementFadeTimes(1), (std::pair<int32_t, int32_t>{40, 50}));
}

TEST(Timeline, OlderStreams)
{
    OldTimeline oneElement;
    // Built for 687, the last version before the look is part of the stream. The fade of 1500 is
    // what the look has to take over.
    oneElement.elements = fragmentBytes(687, 0, 2000, 1500);
    oneElement.elementCount = 1;
    OldTimeline twoElements;
    twoElements.elements = fragmentBytes(687, 0, 2000, 1500).append(fragmentBytes(687, 2000, 3000, 1500));
    twoElements.elementCount = 2;
    OldTimeline mode7;
    mode7.mode = 7;
    OldTimeline noRows;
    noRows.rows = StreamBytes().tag(6).u32(0);
    OldTimeline named;
    named.elements = fragmentBytes(700, 0, 2000);
    named.elementCount = 1;
    // The names map is keyed by element position, so key 0 names the single element above.
    named.names = StreamBytes().tag(8).u32(1).u32(0).string(QStringLiteral("first"));

    // Where a part begins or ends at some version, rows on either side of it guard the limit, such
    // as 528 and 529 for the option values or 10 and 11 for the group.
    const VersionRow<Timeline> rows[] = {
        {"name then 16-bit number, no group, no rows, a dropped map", 10, oldTimelineBytes(10),
         [](const Timeline& t) {
             EXPECT_EQ(t.id, UserObjectId(7, QStringLiteral("Old")));
             // Version 10 stores no group, so the value a new timeline starts with has to survive
             // the read.
             EXPECT_EQ(t.playbackGroupId, 0xFFFFFFFFu);
             EXPECT_EQ(t.rows, (std::vector<uint32_t>{0}));
             EXPECT_FALSE(t.properties.propertyFlag);
             EXPECT_FALSE(t.loopRegion.isSet());
         }},
        {"the group from 11", 11, oldTimelineBytes(11), [](const Timeline& t) { EXPECT_EQ(t.playbackGroupId, 3u); }},
        {"rows from 27", 27, oldTimelineBytes(27), [](const Timeline& t) { EXPECT_EQ(t.rows, (std::vector<uint32_t>{0})); }},
        {"an empty row list gives row 0", 300, oldTimelineBytes(300, noRows),
         [](const Timeline& t) { EXPECT_EQ(t.rows, (std::vector<uint32_t>{0})); }},
        {"framed identity from 300", 300, oldTimelineBytes(300),
         [](const Timeline& t) { EXPECT_EQ(t.id, UserObjectId(7, QStringLiteral("Old"))); }},
        {"option values from 529, with a dropped bool before 536", 529, oldTimelineBytes(529),
         [](const Timeline& t) {
             EXPECT_EQ(t.options.value16, 121);
             EXPECT_EQ(t.options.firstValue8, 5);
             EXPECT_EQ(t.options.secondValue8, 6);
             EXPECT_EQ(t.options.timeSource, 0x64);  // the low byte of the word
             EXPECT_EQ(t.options.sourceOffset, 9);
         }},
        {"option values at 528 keep their defaults", 528, oldTimelineBytes(528),
         [](const Timeline& t) { EXPECT_EQ(t.options.value16, 120); }},
        {"no dropped bool from 536", 536, oldTimelineBytes(536),
         [](const Timeline& t) { EXPECT_EQ(t.options.secondValue8, 6); }},
        {"loop region from 538", 538, oldTimelineBytes(538),
         [](const Timeline& t) { EXPECT_EQ(t.loopRegion, (AbLoopRegion{1000, 2000})); }},
        {"property flag from 586", 586, oldTimelineBytes(586),
         [](const Timeline& t) { EXPECT_TRUE(t.properties.propertyFlag); }},
        {"a mode above 4 reads as 4", 586, oldTimelineBytes(586, mode7),
         [](const Timeline& t) { EXPECT_EQ(t.properties.mode, 4); }},
        {"names from 607", 700, oldTimelineBytes(700, named),
         [](const Timeline& t) { EXPECT_EQ(t.elementName(0), QStringLiteral("first")); }},
        {"one element before 688 gives the look its fade", 687, oldTimelineBytes(687, oneElement),
         [](const Timeline& t) { EXPECT_EQ(t.look.fadeTime(), 150u); }},
        {"two elements leave the look's fade", 687, oldTimelineBytes(687, twoElements),
         [](const Timeline& t) {
             // The single element's fade of 1500 became 150 in the row above, a tenth. With two
             // elements nothing is carried over, even though both have the same fade.
             EXPECT_EQ(t.look.fadeTime(), 0u);
             EXPECT_EQ(t.elementCount(), 2u);
         }},
    };
    stream_version_test::expectVersionRows(timelineForm(), rows);
}

TEST(Timeline, WaypointSectionsStreamForm)
{
    using Sections = std::map<uint16_t, WaypointSection>;
    // The two stream functions are static and work on a bare map, so no timeline is needed here.
    const auto bytesOf = [](const Sections& sections) {
        return lx_objects_test::binaryBytes([&](OutStream& out) { Timeline::writeWaypointSections(out, sections); });
    };
    // The map is taken by value: a caller can start the reader off with old contents and see
    // whether they survive, while its own map stays as it was.
    const auto read = [](const QByteArray& bytes, Sections sections) {
        EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                                [&](InStream& in) { Timeline::readWaypointSections(in, sections); }));
        return sections;
    };

    // An empty map is its tag, a count of 0 and its close tag; a section without times
    // still writes its inner map.
    EXPECT_EQ(bytesOf({}).toHex(), QByteArray(StreamBytes().tag(8).u32(0)).toHex());
    Sections sections;
    sections[3].windowStart = 100;
    sections[3].windowEnd = 200;
    // Time 2 is entered before time 0, yet the bytes below list 0 first, because the map keeps its
    // keys sorted. The -30 is written in 16 bits as 0xffe2, and the untouched section 9 has
    // INT_MAX, 0x7fffffff, at both ends of its window.
    sections[3].times[2] = WaypointTime{{}, 1, -30};
    sections[3].times[0] = WaypointTime{{}, 2, 15};
    sections[9] = WaypointSection();
    const QByteArray expected = StreamBytes()
                                    .tag(8).u32(2)
                                    .u16(3).tag(332).u32(100).u32(200)
                                    .tag(8).u32(2)
                                    .u16(0).tag(333).u8(2).u16(15)
                                    .u16(2).tag(333).u8(1).u16(0xffe2)
                                    .u16(9).tag(332).u32(0x7fffffff).u32(0x7fffffff).tag(8).u32(0);
    EXPECT_EQ(bytesOf(sections).toHex(), expected.toHex());
    EXPECT_EQ(read(expected, {}), sections);
    EXPECT_EQ(WaypointTime().kind, 255);

    // A key listed twice keeps the second listing whole; what the map held is gone.
    Sections stale;
    stale[7].windowStart = 1;
    // Section 3 comes first with window 1 to 2 and a time under key 5, then with window 3 to 4 and
    // a time under key 6. If the listings were merged, key 5 would still be there.
    const Sections twice = read(StreamBytes()
                                    .tag(8).u32(2)
                                    .u16(3).tag(332).u32(1).u32(2).tag(8).u32(1).u16(5).tag(333).u8(0).u16(1)
                                    .u16(3).tag(332).u32(3).u32(4).tag(8).u32(1).u16(6).tag(333).u8(4).u16(2),
                                stale);
    // One entry is left, so the stale section 7 was cleared before reading.
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice.at(3).windowStart, 3);
    EXPECT_EQ(twice.at(3).windowEnd, 4);
    EXPECT_EQ(twice.at(3).times, (std::map<uint16_t, WaypointTime>{{6, WaypointTime{{}, 4, 2}}}));

    // A timeline of version 119 has no waypoints; from 120 on they are read.
    Timeline withSections;
    withSections.waypointSections = sections;
    // Without a row the round trip at the end would fail, as an empty row list is read back as row
    // 0.
    withSections.addRow();
    const auto form = timelineForm();
    stream_version_test::StreamForm<Timeline> seeded = form;
    // The timeline to be read into already has sections. Finding none afterwards proves that the
    // reader empties them, both at 119, where the stream has no such part, and at 120, where the
    // part is empty.
    seeded.make = [&] { return withSections; };
    EXPECT_TRUE(stream_version_test::readVersion(seeded, oldTimelineBytes(119), 119).waypointSections.empty());
    EXPECT_TRUE(stream_version_test::readVersion(seeded, oldTimelineBytes(120), 120).waypointSections.empty());
    stream_version_test::expectRoundTrip(form, withSections);
}

TEST(Timeline, RowsOfStreamsBefore27ComeFromTheElements)
{
    // A kind-100 element whose first row key is numbered row `row`, as version 26 holds it.
    const auto rowElementBytes = [](uint16_t row) {
        // The low byte is 5, the next one holds the high part of the row number and the third its
        // low part. Row 1023 is 0x3FF and gives 0xFF0305; row 2 gives 0x020005.
        const uint64_t key = 5u | uint64_t(row >> 8) << 8 | uint64_t(row & 0xFF) << 16;
        return QByteArray(StreamBytes()
                              .tag(196).u32(0).u32(1000).u32(0).u32(0)
                              .tag(193).u32(100).tag(9).u32(1).tag(127).u64(key)
                              .u32(0).u32(0).u32(0).u32(1).u32(1)
                              .tag(6).u32(0)
                              .u32(0)
                              .u32(0xFFFFFFFF).u32(30));
    };
    const auto withRows = [&](std::initializer_list<uint16_t> numbers) {
        OldTimeline parts;
        for (uint16_t number : numbers) {
            parts.elements.append(rowElementBytes(number));
            // The count must grow with the bytes, since it tells the reader how many elements
            // follow.
            ++parts.elementCount;
        }
        return oldTimelineBytes(26, parts);
    };
    // Rows come out sorted and without repeats, followed by one spare after the highest: 5, 2, 5
    // becomes 2, 5 and then 6. Row 1023 is the last possible one, so no spare is added after it.
    const VersionRow<Timeline> rows[] = {
        {"rows 5 and 2 give 2, 5 and a spare 6", 26, withRows({5, 2, 5}),
         [](const Timeline& t) { EXPECT_EQ(t.rows, (std::vector<uint32_t>{2, 5, 6})); }},
        {"no such elements: row 0", 26, withRows({}),
         [](const Timeline& t) { EXPECT_EQ(t.rows, (std::vector<uint32_t>{0})); }},
        {"no spare row beyond 1023", 26, withRows({1023}),
         [](const Timeline& t) { EXPECT_EQ(t.rows, (std::vector<uint32_t>{1023})); }},
    };
    stream_version_test::expectVersionRows(timelineForm(), rows);
}

// Writes pairs of time and id with the times falling as the ids rise: for 3 flags these are (30,
// 0), (20, 1) and (10, 2). Numbering in stream order would thus give other results than numbering
// by time.
QByteArray flagsBytes(uint32_t count)
{
    StreamBytes bytes;
    bytes.u32(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes.u32(10 * (count - i)).u32(i);
    return bytes;
}

TEST(Timeline, FlagsOfOlderStreamsAreNumberedInTimeOrder)
{
    OldTimeline three;
    three.flags = flagsBytes(3);
    // Before 758 this map holds just a name for a flag id, with no number, so the reader has to
    // assign the numbers itself.
    three.flagIds = StreamBytes().u32(1).u32(1).string(QStringLiteral("Middle"));
    OldTimeline duplicates;
    // The second flag repeats time 100 and the third repeats id 1, so only the first is kept, and
    // id 1 stays at 100 instead of moving to 200.
    duplicates.flags = StreamBytes().u32(3).u32(100).u32(1).u32(100).u32(2).u32(200).u32(1);
    OldTimeline numbered;
    numbered.flags = StreamBytes().u32(1).u32(100).u32(4);
    // From 758 a framed identity carries number and name. A number of 77 for a lone flag shows
    // that it is taken as stored, since counting by time would give 1.
    numbered.flagIds = StreamBytes().u32(1).u32(4).tag(441).u32(77).string(QStringLiteral("Kept"));

    const VersionRow<Timeline> rows[] = {
        {"numbers 1, 2, 3 by time before 758", 757, oldTimelineBytes(757, three),
         [](const Timeline& t) {
             EXPECT_EQ(t.flagNumber(2), 1);  // time 10
             EXPECT_EQ(t.flagNumber(1), 2);
             EXPECT_EQ(t.flagName(1), QStringLiteral("Middle"));
             EXPECT_EQ(t.flagNumber(0), 3);
         }},
        {"a second flag at a taken time or with a taken id is not inserted", 757, oldTimelineBytes(757, duplicates),
         [](const Timeline& t) {
             EXPECT_EQ(t.flags.size(), 1u);
             EXPECT_EQ(t.flagTime(1), 100);
         }},
        {"stored numbers from 758", 758, oldTimelineBytes(758, numbered),
         [](const Timeline& t) {
             EXPECT_EQ(t.flagNumber(4), 77);
             EXPECT_EQ(t.flagName(4), QStringLiteral("Kept"));
         }},
    };
    stream_version_test::expectVersionRows(timelineForm(), rows);
}

TEST(Timeline, TooManyFlagsInAnOlderStreamRefuseTheProject)
{
    OldTimeline most;
    most.flags = flagsBytes(99999);
    const Timeline read =
        stream_version_test::readVersion(timelineForm(), oldTimelineBytes(757, most), 757);
    // Flag 0 has the latest time, so it receives the last number. Reaching 99999 means that the
    // largest permitted count is still numbered completely.
    EXPECT_EQ(read.flagNumber(0), 99999);

    OldTimeline tooMany;
    tooMany.flags = flagsBytes(100000);
    Timeline refused;
    try {
        // One flag more than the limit makes read throw. It is called directly here so that the
        // exception and its text can be caught.
        lx_objects_test::readBinary(oldTimelineBytes(757, tooMany), 757, [&](InStream& in) { refused.read(in); });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot open the project: a timeline exceeds the maximum allowed number of flags. "
                                   "Please contact support if you need to continue using this project.");
    }
}

TEST(Timeline, DynamicTextIdsOutsideThePoolGetAFreeId)
{
    Timeline timeline;
    timeline.setLength(10000);
    TimelineChangeKeys keys;
    TimelineEl text;
    // An element of kind 208 holds a dynamic text id, which the timeline assigns from its pool on
    // adding: 0, 1 and 2 for the three below.
    text.value.setKind(208);
    timeline.addElement(text, 0, 1000, 0, 0, -1, -1, keys);
    timeline.addElement(text, 1000, 2000, 0, 0, -1, -1, keys);
    timeline.addElement(text, 2000, 3000, 0, 0, -1, -1, keys);
    // Damage the stored ids: one beyond the pool, one taken twice.
    const auto textOf = [](const Timeline& t, uint32_t id) {
        return t.elementData(id).value.record<DynamicTextParameters>()->dynamicTextId;
    };
    ASSERT_EQ(textOf(timeline, 0), 0);
    TimelineEl damaged = timeline.elementData(1);
    QByteArray bytes = stream_version_test::currentBytes(timelineForm(), timeline);
    Timeline changed = timeline;
    // elementData gives const access, and the cast writes past the pool's bookkeeping. That is the
    // point: the stored ids no longer agree with the pool, as in a damaged stream.
    const_cast<TimelineEl&>(changed.elementData(1)).value.record<DynamicTextParameters>()->dynamicTextId = 4000;
    const_cast<TimelineEl&>(changed.elementData(2)).value.record<DynamicTextParameters>()->dynamicTextId = 0;
    bytes = stream_version_test::currentBytes(timelineForm(), changed);

    const Timeline read =
        stream_version_test::readVersion(timelineForm(), bytes, currentStreamVersion);
    // Element 0 keeps its 0. Element 1 brings 4000, which the pool does not have, and gets the
    // lowest free id, 1. Element 2 brings 0, already taken by element 0, and gets 2.
    EXPECT_EQ(textOf(read, 0), 0);
    EXPECT_EQ(textOf(read, 1), 1);
    EXPECT_EQ(textOf(read, 2), 2);
    // The map leads from text id to element id; the rejected 4000 must not remain in it.
    EXPECT_EQ(read.getDynamicTextIds(), (std::map<uint16_t, int32_t>{{0, 0}, {1, 1}, {2, 2}}));
    // Three ids in use and 97 free make a pool of 100, ids 0 to 99.
    EXPECT_EQ(read.getFreeDynamicTextIds().count(), 97u);
}

} // namespace timeline_stream_test
