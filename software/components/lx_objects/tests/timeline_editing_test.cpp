/*
 * Drives a Timeline through its editing calls and through the repair that runs on loaded data.
 * Each edit touches three things that have to agree: the elements with their times, the sequence
 * that indexes starts, ends, flags and waypoints by time, and the set of change keys handed in by
 * the caller. The keys pile up over calls, so a test clears them before the step whose keys it
 * compares. The first fixture builds its elements with addElement, the second puts them straight
 * into the container, where nothing is indexed until the repair has run.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "presets/structured_parameter_records.h"
#include "programming/timeline.h"

namespace timeline_editing_test {

const FixOrGroupKey ROW = FixOrGroupKey::fixture(1);
const FixOrGroupKey OTHER_ROW = FixOrGroupKey::fixture(2);

TimelineEl onRows(int32_t kind, std::initializer_list<FixOrGroupKey> rows)
{
    TimelineEl element;
    element.value.setKind(kind);
    element.linkedRows = rows;
    return element;
}

// The top hex digit marks a time key and the time sits below it: 1000 gives 0x200003E8.
uint32_t timeKey(int32_t time)
{
    return 0x20000000u | uint32_t(time);
}

class TimelineEditing : public ::testing::Test
{
protected:
    // Ends, releases and repaired times are measured against this length unless a test sets
    // another.
    TimelineEditing() { timeline.setLength(10000); }

    // Elements land on the same row by default, which makes them neighbours that limit each other.
    // Pass another row to keep them independent.
    uint32_t add(int32_t start, int32_t end, std::initializer_list<FixOrGroupKey> rows = {ROW}, int32_t kind = 8)
    {
        return timeline.addElement(onRows(kind, rows), start, end, 0, 0, -1, -1, keys);
    }
    std::pair<int32_t, int32_t> times(uint32_t id) const { return timeline.elementTimes(id); }

    Timeline timeline;
    TimelineChangeKeys keys;
};

TEST_F(TimelineEditing, ChangeKeysOfEachKind)
{
    // The top hex digit tells the sorts of key apart. A time keeps only its low 28 bits, so
    // 0x12345670 becomes 0x22345670, and the extra flag turns the leading 2 into a 5. An element
    // frame key packs two numbers, 7 in the upper part and 3 in the low 16 bits.
    TimelineChangeKeys k;
    Timeline::addFrameArrayKey(k, 5);
    Timeline::addTimeKey(k, 0x12345670);
    Timeline::addTimeKey(k, 100, true);
    Timeline::addElementFrameKey(k, 7, 3);
    Timeline::addDynamicTextKey(k, 9);
    EXPECT_EQ(k, (TimelineChangeKeys{0x10000005u, 0x22345670u, 0x50000064u, 0x30070003u, 0x40000009u}));
}

TEST_F(TimelineEditing, AddingBuildsTheSequenceAndItsKeys)
{
    // The 4 passed here returns in the upper part of 0x30040000, with element id 0 in the low 16
    // bits.
    const uint32_t id = timeline.addElement(onRows(207, {ROW}), 1000, 2000, 0, 0, -1, 4, keys);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(keys, (TimelineChangeKeys{timeKey(1000), timeKey(2000), 0x30040000u}));
    EXPECT_EQ(timeline.sequencePointAt(1000)->startingIds, (std::vector<uint32_t>{0}));
    EXPECT_EQ(timeline.sequencePointAt(2000)->endingIds, (std::vector<uint32_t>{0}));

    // Removal reports just the two times, without the frame key. Points left with no content
    // disappear, so the sequence ends up empty.
    keys.clear();
    timeline.removeElement(id, keys);
    EXPECT_TRUE(timeline.getSequence().empty());
    EXPECT_EQ(keys, (TimelineChangeKeys{timeKey(1000), timeKey(2000)}));
    EXPECT_THROW(timeline.removeElement(id, keys), std::runtime_error);
}

TEST_F(TimelineEditing, TrackedEndReportsTheOldAndNewLastTime)
{
    // The new element runs from 0 to 2000 and has no boundary at 1000. The key for 1000 can
    // therefore only come from the previous last end being tracked.
    timeline.options.flags = TimelineOptions::TRACK_END_BIT;
    add(500, 1000, {OTHER_ROW});
    keys.clear();
    add(0, 2000);
    EXPECT_TRUE(keys.count(timeKey(1000)));
    EXPECT_TRUE(keys.count(timeKey(2000)));
}

TEST_F(TimelineEditing, ElementAndDynamicTextLimits)
{
    timeline.setLength(Timeline::MAX_TIME);
    // Every element gets a row of its own, so all can share the times 0 to 100 until the ids run
    // out.
    for (uint32_t i = 0; i < Timeline::MAX_ELEMENTS; ++i)
        add(0, 100, {FixOrGroupKey::fixture(uint16_t(i))});
    // EXPECT_THROW would check the type but not the message, so the exception is caught by hand.
    try {
        add(0, 100);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unable to create any more elements on timeline");
    }
    // A freed id is handed out again. The row already holds an element with the same times, which
    // shows that adding does not refuse an overlap.
    timeline.removeElement(77, keys);
    EXPECT_EQ(add(0, 100), 77u);

    Timeline texts;
    texts.setLength(10000);
    // Dynamic texts have a limit of their own, reached here without any rows. The refused one must
    // not stay behind, so the count remains 100.
    for (uint32_t i = 0; i < Timeline::DYNAMIC_TEXT_COUNT; ++i)
        texts.addElement(onRows(208, {}), 0, 100, 0, 0, -1, -1, keys);
    try {
        texts.addElement(onRows(208, {}), 0, 100, 0, 0, -1, -1, keys);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unable to create any more dynamic text elements on timeline");
    }
    EXPECT_EQ(texts.elementCount(), 100u);
    // Text id 40 is 0x28 in the key. Element ids and text ids are separate pools that happen to
    // run in step here, so the new text gets 40 from both.
    keys.clear();
    texts.removeElement(40, keys);
    EXPECT_TRUE(keys.count(0x40000028u));
    const uint32_t again = texts.addElement(onRows(208, {}), 0, 100, 0, 0, -1, -1, keys);
    EXPECT_EQ(again, 40u);
    EXPECT_EQ(texts.elementData(again).value.record<DynamicTextParameters>()->dynamicTextId, 40);
    EXPECT_EQ(texts.getDynamicTextIds().at(40), 40);
}

TEST_F(TimelineEditing, ModifyingMovesDynamicTextIds)
{
    const uint32_t text = timeline.addElement(onRows(208, {}), 0, 1000, 0, 0, -1, -1, keys);
    const uint32_t plain = add(1000, 2000);
    keys.clear();
    // Plain becomes text: it takes id 1.
    TimelineEl toText = TimelineEl::unchangedRecord();
    // Unlike TimelineEl::applyChanges, which ignores a record of another kind, modifyElement
    // converts the element to the new kind and has to keep the text ids in step.
    toText.value.setKind(208);
    timeline.modifyElement(plain, toText, -1, keys);
    EXPECT_EQ(timeline.elementData(plain).value.record<DynamicTextParameters>()->dynamicTextId, 1);
    EXPECT_TRUE(keys.count(0x40000001u));
    // Text stays text: it keeps its id.
    timeline.modifyElement(text, toText, -1, keys);
    EXPECT_EQ(timeline.elementData(text).value.record<DynamicTextParameters>()->dynamicTextId, 0);
    // Text becomes plain: its id is free again.
    TimelineEl toPlain = TimelineEl::unchangedRecord();
    toPlain.value.setKind(8);
    timeline.modifyElement(text, toPlain, -1, keys);
    // A set bit means that the id is free. The map leads from text id to element id, so only text
    // 1 on the former plain element remains.
    EXPECT_TRUE(timeline.getFreeDynamicTextIds().test(0));
    EXPECT_EQ(timeline.getDynamicTextIds(), (std::map<uint16_t, int32_t>{{1, int32_t(plain)}}));
    EXPECT_THROW(timeline.modifyElement(9, toPlain, -1, keys), std::runtime_error);
}

TEST_F(TimelineEditing, LengthsAndRows)
{
    // Lengths are rounded down to a multiple of 10 and held between 100 and 86400000: 12345
    // becomes 12340, and both 5 and -20 become 100.
    const std::pair<int32_t, int32_t> lengths[] = {{5, 100}, {12345, 12340}, {86400015, 86400000}, {-20, 100}};
    for (const auto& [requested, expected] : lengths) {
        timeline.setLength(requested);
        EXPECT_EQ(timeline.getLength(), expected) << requested;
    }

    // MAX_ROW is the last valid number, not the count. One more call returns NO_ROW and leaves the
    // 1024 rows as they are.
    for (uint32_t row = 0; row <= Timeline::MAX_ROW; ++row)
        ASSERT_EQ(timeline.addRow(), row);
    EXPECT_EQ(timeline.addRow(), Timeline::NO_ROW);
    EXPECT_EQ(timeline.rows.size(), 1024u);

    Timeline small;
    small.addRow();
    small.addRow();
    small.insertRowBeforeLast(7);
    EXPECT_EQ(small.rows, (std::vector<uint32_t>{0, 7, 1}));
    // Rows are removed by value, not by position, and a value that is not there, such as 9,
    // changes nothing.
    small.removeRow(7);
    small.removeRow(9);
    EXPECT_EQ(small.rows, (std::vector<uint32_t>{0, 1}));

    small.setLooping(true);
    EXPECT_EQ(small.options.flags, TimelineOptions::LOOPING_BIT);
    small.setLooping(false);
    EXPECT_EQ(small.options.flags, 0u);
}

TEST_F(TimelineEditing, EndsClampToTheMinimumDurationAndToNeighbours)
{
    const uint32_t id = add(1000, 2000);
    add(3000, 4000);
    // The end is passed by reference: it carries the request in and the previous end out. An
    // element lasts at least 100, so 1050 is raised to 1000 + 100 = 1100.
    int32_t end = 1050;
    EXPECT_EQ(timeline.setElementEnd(id, end, keys), Timeline::CHANGED);
    EXPECT_EQ(end, 2000);  // the old end
    EXPECT_EQ(times(id).second, 1100);
    // The request is clamped to 1100 again, which is already the end, so no change is reported.
    end = 1000;
    EXPECT_EQ(timeline.setElementEnd(id, end, keys), 0);
    EXPECT_EQ(times(id).second, 1100);

    // 3505 would run into the neighbour at 3000, so the end stops there. The sequence point moves
    // along, and the one at 1100 goes because nothing else used it.
    end = 3505;
    EXPECT_EQ(timeline.setElementEnd(id, end, keys), Timeline::CHANGED);
    EXPECT_EQ(times(id).second, 3000);
    EXPECT_EQ(timeline.sequencePointAt(3000)->endingIds, (std::vector<uint32_t>{id}));
    EXPECT_EQ(timeline.sequencePointAt(1100), nullptr);

    // Beyond the length: the length grows with it.
    const uint32_t free = add(5000, 6000, {OTHER_ROW});
    end = 12000;
    timeline.setElementEnd(free, end, keys);
    EXPECT_EQ(timeline.getLength(), 12000);
    EXPECT_EQ(times(free).second, 12000);

    // Repeating kinds report it.
    const uint32_t samples = add(6000, 7000, {FixOrGroupKey::fixture(9)}, 2);
    end = 8000;
    EXPECT_EQ(timeline.setElementEnd(samples, end, keys), Timeline::CHANGED | Timeline::REPEATING_KIND);
}

TEST_F(TimelineEditing, StartsClampToTheMinimumDurationAndToNeighbours)
{
    add(0, 1000);
    const uint32_t id = add(2000, 3000);
    // The latest start is 3000 - 100 = 2900. Asking for 2995 afterwards gives the same 2900 and
    // counts as no change.
    int32_t start = 2950;
    EXPECT_EQ(timeline.setElementStart(id, start, keys), Timeline::CHANGED);
    EXPECT_EQ(start, 2000);
    EXPECT_EQ(times(id), (std::pair<int32_t, int32_t>{2900, 3000}));
    start = 2995;
    EXPECT_EQ(timeline.setElementStart(id, start, keys), 0);
    // The element before it ends at 1000, so the start cannot go below that.
    start = 5;
    EXPECT_EQ(timeline.setElementStart(id, start, keys), Timeline::CHANGED);
    EXPECT_EQ(times(id).first, 1000);
    // Touching the neighbour: reported, although nothing moves.
    start = 500;
    EXPECT_EQ(timeline.setElementStart(id, start, keys), Timeline::CHANGED);
    EXPECT_EQ(times(id).first, 1000);
    // The repeated request must not list the id a second time at this point.
    EXPECT_EQ(timeline.sequencePointAt(1000)->startingIds, (std::vector<uint32_t>{id}));
}

TEST_F(TimelineEditing, StartsOfDaliInterfaceElementsAreACallerError)
{
    const uint32_t id = add(0, 1000, {FixOrGroupKey::make(FixOrGroupKey::Kind(6), 1)});
    int32_t start = 500;
    // The trap ends the process, so the call runs in a child process and the timeline here is
    // untouched. The text is a regular expression, hence the escaped brackets and star.
    EXPECT_DEATH(timeline.setElementStart(id, start, keys),
                 "Trap: '\\(\\*fragment.getTimelineEl\\(\\).linkedRows.begin\\(\\)\\).isDaliInterface\\(\\)' is TRUE");
}

TEST_F(TimelineEditing, MovesStopAtNeighboursAndReportNoChangeWhenStuck)
{
    const uint32_t before = add(0, 1000);
    const uint32_t id = add(2000, 2300);
    const uint32_t after = add(2300, 4000);
    // Later: blocked by the element that starts at its end, so it stays.
    int32_t start = 2500;
    EXPECT_EQ(timeline.moveElement(id, start, keys), 0);
    // Even a refused move writes the old start back through the reference.
    EXPECT_EQ(start, 2000);
    EXPECT_EQ(times(id), (std::pair<int32_t, int32_t>{2000, 2300}));
    // Earlier past the previous neighbour: it stops at that end.
    start = 200;
    EXPECT_EQ(timeline.moveElement(id, start, keys), Timeline::CHANGED);
    EXPECT_EQ(times(id), (std::pair<int32_t, int32_t>{1000, 1300}));
    EXPECT_EQ(timeline.sequencePointAt(2000), nullptr);
    EXPECT_EQ(timeline.sequencePointAt(1300)->endingIds, (std::vector<uint32_t>{id}));
    // Another row does not block; the duration stays.
    const uint32_t free = add(500, 800, {OTHER_ROW});
    // 2507 is rounded down to 2500. The span 2500 to 2800 overlaps an element on the other row,
    // which does not matter.
    start = 2507;
    EXPECT_EQ(timeline.moveElement(free, start, keys), Timeline::CHANGED);
    EXPECT_EQ(times(free), (std::pair<int32_t, int32_t>{2500, 2800}));
    (void)before;
    (void)after;
}

TEST_F(TimelineEditing, MovingASelectionMovesBlockersFirst)
{
    const uint32_t a = add(0, 1000);
    const uint32_t b = add(1000, 2000);
    // Moving a to 500 alone would be blocked by b at 1000. With b moved to 1500 first, the span
    // 500 to 1500 is free for a.
    std::map<uint32_t, int32_t> starts{{a, 500}, {b, 1500}};
    std::set<uint32_t> moved;
    int32_t earliest = 0, latest = 0;
    timeline.moveElements(starts, moved, earliest, latest, keys);
    EXPECT_EQ(times(a), (std::pair<int32_t, int32_t>{500, 1500}));
    EXPECT_EQ(times(b), (std::pair<int32_t, int32_t>{1500, 2500}));
    EXPECT_EQ(moved, (std::set<uint32_t>{a, b}));
    // The map of requested starts comes back holding the old starts, enough to undo the move. The
    // earliest start and latest end, by contrast, describe the new positions.
    EXPECT_EQ(starts, (std::map<uint32_t, int32_t>{{a, 0}, {b, 1000}}));
    EXPECT_EQ(earliest, 500);
    EXPECT_EQ(latest, 2500);
}

TEST_F(TimelineEditing, MovesThatBlockEachOtherInACycleEnd)
{
    const uint32_t a = add(1000, 2000);
    const uint32_t b = add(3000, 4000);
    // Each element's target lies behind the other one. The loop must end all the same: b goes as
    // far as the end of a at 2000, and a is then stuck between 1000 and 2000.
    std::map<uint32_t, int32_t> starts{{a, 3500}, {b, 500}};
    std::set<uint32_t> moved;
    int32_t earliest = 0, latest = 0;
    timeline.moveElements(starts, moved, earliest, latest, keys);
    EXPECT_EQ(times(b), (std::pair<int32_t, int32_t>{2000, 3000}));
    EXPECT_EQ(times(a), (std::pair<int32_t, int32_t>{1000, 2000}));
    EXPECT_EQ(moved, (std::set<uint32_t>{b}));
    // Elements that did not move are dropped from the map, so only the old start of b is left.
    EXPECT_EQ(starts, (std::map<uint32_t, int32_t>{{b, 3000}}));

    // Element 42 does not exist. The target of a is free, yet a stays put, so the ids are checked
    // before anything moves.
    std::map<uint32_t, int32_t> missing{{a, 0}, {42, 0}};
    EXPECT_THROW(timeline.moveElements(missing, moved, earliest, latest, keys), std::runtime_error);
    EXPECT_EQ(times(a), (std::pair<int32_t, int32_t>{1000, 2000}));
}

TEST_F(TimelineEditing, FadeReleaseAndLookFadeTimes)
{
    add(0, 1000);
    const uint32_t last = add(5000, 9000);
    int32_t fade = 90000000;
    EXPECT_TRUE(timeline.setElementFadeTime(last, fade, keys));
    EXPECT_EQ(timeline.elementFadeTime(last), Timeline::MAX_TIME);
    // The stored value is already the clamped maximum, so asking for it again changes nothing.
    EXPECT_FALSE(timeline.setElementFadeTime(last, fade, keys));

    // The element ends at 9000 on a timeline of 10000, which leaves room for a release of 1000.
    // The clamped value is written back to the caller.
    int32_t release = 5000;
    EXPECT_TRUE(timeline.setElementReleaseTime(last, release, keys));
    EXPECT_EQ(timeline.elementReleaseTime(last), 1000);
    EXPECT_EQ(release, 1000);

    // A later element on the row cuts the release of the earlier one.
    const uint32_t first = 0;
    release = 3000;
    keys.clear();
    EXPECT_TRUE(timeline.setElementReleaseTime(first, release, keys));
    EXPECT_EQ(timeline.elementReleaseTime(first), 3000);
    // Only the end of the element is reported, the time at which its release begins.
    EXPECT_EQ(keys, (TimelineChangeKeys{timeKey(1000)}));
    // The next element on the row starts at 5000 and this one ends at 1000, so 4000 is the most it
    // can have.
    release = 6000;
    timeline.setElementReleaseTime(first, release, keys);
    EXPECT_EQ(timeline.elementReleaseTime(first), 4000);

    int32_t lookFade = 90000000;
    keys.clear();
    timeline.setLookFadeTime(lookFade, keys);
    // Clamped, not turned into 0; the look keeps it in its compact code (10 s steps there).
    EXPECT_GT(timeline.lookFadeTime(), Timeline::MAX_TIME - 10000);
    EXPECT_EQ(lookFade, Timeline::MAX_TIME);
    EXPECT_TRUE(keys.empty());  // an empty look needs no rebuild
}

TEST_F(TimelineEditing, RowKeysNamesAndCompositions)
{
    const uint32_t id = add(0, 1000);
    timeline.addElementRowKey(id, OTHER_ROW, keys);
    EXPECT_TRUE(timeline.element(id)->hasRowKey(OTHER_ROW));
    timeline.removeElementRowKey(id, ROW, keys);
    EXPECT_FALSE(timeline.element(id)->hasRowKey(ROW));
    EXPECT_THROW(timeline.addElementRowKey(5, ROW, keys), std::runtime_error);

    timeline.setElementName(id, QStringLiteral("Intro"));
    EXPECT_EQ(timeline.elementName(id), QStringLiteral("Intro"));
    // Ids are used again, so a name has to go with its element or a later element would inherit
    // it.
    timeline.removeElement(id, keys);
    EXPECT_TRUE(timeline.elementName(id).isEmpty());

    const FixOrGroupKey controller = FixOrGroupKey::make(FixOrGroupKey::Kind(10), 3);
    const uint32_t onController = add(0, 1000, {controller});
    const uint32_t elsewhere = add(0, 1000, {FixOrGroupKey::make(FixOrGroupKey::Kind(10), 4)});
    // The map is looked up by the id in the row key: 3 gets composition 12, while 4 has no entry
    // and keeps NO_COMPOSITION.
    timeline.assignCompositions({{3, 12}});
    EXPECT_EQ(timeline.elementData(onController).compositionId, 12);
    EXPECT_EQ(timeline.elementData(elsewhere).compositionId, TimelineEl::NO_COMPOSITION);
}

TEST_F(TimelineEditing, AllChangeKeys)
{
    timeline.addElement(onRows(207, {ROW}), 0, 1000, 0, 0, -1, 2, keys);
    timeline.addElement(onRows(208, {}), 1000, 2000, 0, 0, -1, -1, keys);
    timeline.insertFlag(3000, 1, UserObjectId(1, QString()));
    timeline.insertWaypoint(4000, 2);
    // A fresh set, since the one used while adding already holds keys. Time 1000 is both an end
    // and a start but appears once.
    TimelineChangeKeys all;
    timeline.collectAllChangeKeys(all);
    EXPECT_EQ(all, (TimelineChangeKeys{timeKey(0), timeKey(1000), timeKey(2000), timeKey(3000), timeKey(4000),
                                       0x30020000u, 0x40000000u}));
}

// --- Load-time repair -----------------------------------------------------------------------

class TimelineRepair : public ::testing::Test
{
protected:
    TimelineRepair() { timeline.setLength(10000); }

    // Elements placed as a damaged file may hold them, without the editing checks.
    void place(int32_t start, int32_t end, std::initializer_list<FixOrGroupKey> rows = {ROW}, int32_t kind = 8)
    {
        // Going round addElement leaves the sequence and the text ids unbuilt, so call repair()
        // before looking at either. Ids follow the order of placing, starting at 0.
        auto fragment = std::make_unique<TimelineFragment>(onRows(kind, rows), -1, start, end, 0, 0);
        // The raw pointer is taken before the move, as the container owns the fragment afterwards.
        // It is valid only while the element exists.
        placed.push_back(fragment.get());
        ASSERT_GE(const_cast<sortvector<TimelineFragment>&>(timeline.getElements()).insert(std::move(fragment)), 0);
    }
    void repair(const std::function<bool(int32_t)>& clipExists = {}) { timeline.repairAndIndex(clipExists, keys, log); }
    std::pair<int32_t, int32_t> times(uint32_t id) const { return timeline.elementTimes(id); }

    Timeline timeline;
    TimelineChangeKeys keys;
    TimelineRepairLog log;
    std::vector<TimelineFragment*> placed;
};

TEST_F(TimelineRepair, OverlapsOnARowGiveWayInIdOrder)
{
    place(0, 2000);
    place(1000, 3000);
    repair();
    // The lower id keeps its place. Element 1 loses the overlap from 1000 to 2000 and starts where
    // element 0 ends.
    EXPECT_EQ(times(1), (std::pair<int32_t, int32_t>{2000, 3000}));
    ASSERT_EQ(log.at(1).size(), 1u);
    EXPECT_EQ(log.at(1)[0].code, TimelineRepairRecord::StartMoved);
    EXPECT_EQ(log.at(1)[0].rowKey, ROW.value());
    EXPECT_EQ(timeline.sequencePointAt(2000)->startingIds, (std::vector<uint32_t>{1}));
}

TEST_F(TimelineRepair, AnElementCoveredOnItsOnlyRowIsRemoved)
{
    place(0, 2000);
    place(500, 1500);
    // Nothing of 500 to 1500 remains beside 0 to 2000, and there is no other row to live on. The
    // two points left belong to element 0.
    repair();
    EXPECT_FALSE(timeline.hasElement(1));
    EXPECT_EQ(log.at(1)[0].code, TimelineRepairRecord::TakenOffRow);
    EXPECT_EQ(timeline.getSequence().size(), 2u);
}

TEST_F(TimelineRepair, AnElementCoveredOnOneOfTwoRowsLeavesThatRow)
{
    place(0, 2000);
    place(500, 1500, {ROW, OTHER_ROW});
    repair();
    ASSERT_TRUE(timeline.hasElement(1));
    EXPECT_FALSE(timeline.element(1)->hasRowKey(ROW));
    EXPECT_TRUE(timeline.element(1)->hasRowKey(OTHER_ROW));
}

TEST_F(TimelineRepair, AnElementRunningIntoALaterOneEndsThere)
{
    place(1000, 2000);
    place(0, 1500);
    repair();
    // Element 0 wins by id although it starts later, so this time the end of element 1 is cut from
    // 1500 to 1000.
    EXPECT_EQ(times(1), (std::pair<int32_t, int32_t>{0, 1000}));
    EXPECT_EQ(log.at(1)[0].code, TimelineRepairRecord::EndMoved);
}

TEST_F(TimelineRepair, MediaElementsOfDeletedClipsAreRemoved)
{
    place(0, 1000, {ROW, OTHER_ROW}, 200);
    place(1000, 2000, {ROW}, 200);
    const_cast<TimelineEl&>(timeline.elementData(0)).value.record<MediaParameters>()->mediaClipId = 4;
    const_cast<TimelineEl&>(timeline.elementData(1)).value.record<MediaParameters>()->mediaClipId = 5;
    // Only clip 5 exists, so the element with clip 4 goes. It has two log entries, one for each
    // row it was on.
    repair([](int32_t clip) { return clip == 5; });
    EXPECT_FALSE(timeline.hasElement(0));
    EXPECT_TRUE(timeline.hasElement(1));
    ASSERT_EQ(log.at(0).size(), 2u);
    EXPECT_EQ(log.at(0)[0].code, TimelineRepairRecord::RemovedMissingMediaClip);
    EXPECT_EQ(log.at(0)[1].code, TimelineRepairRecord::RemovedMissingMediaClip);
}

TEST_F(TimelineRepair, FlagsWaypointsAndTheLoopRegionEnterTheSequence)
{
    timeline.insertFlag(3000, 4, UserObjectId(1, QString()));
    // The id needs more than 16 bits, so an index that narrowed it would show 2 here.
    timeline.insertWaypoint(6000, 0x10002);
    // The region is rounded down to 1230 and 5670. Its end carries the jump back to its start, so
    // only 5670 gets a time key, and the rounding is not logged.
    timeline.setLoopRegion(AbLoopRegion{1234, 5678});
    repair();
    EXPECT_EQ(timeline.sequencePointAt(3000)->flagId, 4);
    EXPECT_EQ(timeline.sequencePointAt(6000)->waypointId, 0x10002);
    EXPECT_EQ(timeline.sequencePointAt(5670)->jumpTarget, 1230);
    EXPECT_EQ(keys, (TimelineChangeKeys{timeKey(3000), timeKey(5670), timeKey(6000)}));
    EXPECT_TRUE(log.empty());
}

// A damaged file must never stop the program: every time is put right before indexing.
TEST_F(TimelineRepair, DamagedTimesArePutRightAndLogged)
{
    // Each element has its own row, which keeps overlap repair out of the results. Times are
    // rounded down to tens and held within 0 to 10000. Where too little duration is left, the
    // start gives way: 5000 to 5000 becomes 4900 to 5000, and 3000 to 100 becomes 0 to 100.
    place(1005, 2003, {FixOrGroupKey::fixture(1)});
    place(-500, 700, {FixOrGroupKey::fixture(2)});
    place(9000, INT_MAX, {FixOrGroupKey::fixture(3)});
    place(5000, 5000, {FixOrGroupKey::fixture(4)});
    place(INT_MAX, INT_MAX, {FixOrGroupKey::fixture(5)});
    place(3000, 100, {FixOrGroupKey::fixture(6)});
    timeline.insertFlag(4444, 1, UserObjectId(1, QString()));
    timeline.insertFlag(-15, 2, UserObjectId(2, QString()));
    timeline.setLoopRegion(AbLoopRegion{-7, 99999999});
    repair();
    EXPECT_EQ(times(0), (std::pair<int32_t, int32_t>{1000, 2000}));
    EXPECT_EQ(times(1), (std::pair<int32_t, int32_t>{0, 700}));
    EXPECT_EQ(times(2), (std::pair<int32_t, int32_t>{9000, 10000}));
    EXPECT_EQ(times(3), (std::pair<int32_t, int32_t>{4900, 5000}));
    EXPECT_EQ(times(4), (std::pair<int32_t, int32_t>{9900, 10000}));
    EXPECT_EQ(times(5), (std::pair<int32_t, int32_t>{0, 100}));
    for (uint32_t id = 0; id < 6; ++id)
        EXPECT_TRUE(log.count(id)) << id;
    EXPECT_EQ(timeline.flagTime(1), 4440);
    EXPECT_EQ(timeline.flagTime(2), 0);
    // This also covers the points made from the loop region, whose bounds were out of range on
    // both sides.
    for (const auto& [time, point] : timeline.getSequence())
        EXPECT_EQ(time % 10, 0) << time;
}

TEST_F(TimelineRepair, ADamagedLengthIsPutRight)
{
    // The field is written directly because setLength would already correct the value.
    timeline.properties.length = 123457;
    repair();
    EXPECT_EQ(timeline.getLength(), 123450);
    timeline.properties.length = -4;
    repair();
    EXPECT_EQ(timeline.getLength(), 100);
}

TEST_F(TimelineRepair, RepairingAgainGivesTheSameIndexes)
{
    place(0, 2000);
    place(1000, 3000);
    place(0, 500, {OTHER_ROW}, 208);
    repair();
    // These must be copies: a reference would follow the second repair and compare the index with
    // itself.
    const auto sequence = timeline.getSequence();
    const auto texts = timeline.getDynamicTextIds();
    repair();
    EXPECT_EQ(timeline.getSequence(), sequence);
    EXPECT_EQ(timeline.getDynamicTextIds(), texts);
}

} // namespace timeline_editing_test
