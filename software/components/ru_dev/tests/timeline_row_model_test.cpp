/*
 * Checks a timeline row model over real stored elements: which element lies under a time, which
 * edge a pointer hits, where times snap, which ranges are free, and how the model follows editing
 * commands. The fixture stores three elements and then shows the timeline in a model whose row
 * keys are fixed. After that, store changes reach the model through command notifications or
 * refresh(), and signal spies count what it announces.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "korvel_widgets/painting/painting_utils.h"
#include "ru_dev/timeline/timeline_el_commands.h"
#include "ru_dev/timeline/timeline_row_model.h"
#include "timeline_test_support.h"

namespace timeline_row_model_test {
namespace {

using namespace timeline_test;
using std::chrono::milliseconds;

const FixOrGroupKey ROW_A = target(2, 1);
const FixOrGroupKey ROW_B = target(2, 2);
const FixOrGroupKey ROW_EMPTY = target(2, 3);

// Rows a, b and an empty one, in that order; names count how often they were made.
class FixedRowModel : public TimelineRowModel
{
public:
    // Grows with each createElementName call, so a test can tell a cached name from one made
    // again.
    int namesMade = 0;
    bitvector selected;

protected:
    std::vector<FixOrGroupKey> rowKeys() override { return {ROW_A, ROW_B, ROW_EMPTY}; }
    QString createElementName(uint32_t id) override
    {
        ++namesMade;
        return QStringLiteral("element %1").arg(id);
    }
    // Replaces the remembered set, so selected holds just the ids of the latest call.
    void selectElements(const bitvector& ids) override { selected = ids; }
};

// Row a: 1000-2000 and 2500-3500; row b: 2000-3000.
class TimelineRowModelTest : public TimelineTest
{
protected:
    // The base SetUp has to run first because it creates the timeline that addElement edits.
    // addElement makes each element 1000 ms long. The model is given the timeline last, so it
    // starts with all three elements.
    void SetUp() override
    {
        TimelineTest::SetUp();
        first = addElement(element(LIVE_KIND, {ROW_A}), 1000);
        second = addElement(element(LIVE_KIND, {ROW_A}), 2500);
        other = addElement(element(LIVE_KIND, {ROW_B}), 2000);
        model.setTimeline(TIMELINE);
    }

    // Pixels per millisecond at which ms milliseconds take up scaledPixels scaled pixels. Going
    // through dpiScaled keeps the expected hits the same at any display scaling.
    static double pixelsFor(double scaledPixels, double ms) { return Korvel::dpiScaled(scaledPixels) / ms; }

    uint32_t first = 0;
    uint32_t second = 0;
    uint32_t other = 0;
    FixedRowModel model;
};

// The start is exclusive and the end inclusive: for 1000-2000, time 1000 finds nothing, 1001 and
// 2000 find the element, and 2001 finds nothing. A row without elements and a key that is no row
// both give -1.
TEST_F(TimelineRowModelTest, AnElementCoversTheTimesAfterItsStartUpToItsEnd)
{
    const struct
    {
        FixOrGroupKey row;
        int64_t t;
        int32_t expected;
    } rows[] = {
        {ROW_A, 999, -1},
        {ROW_A, 1000, -1},
        {ROW_A, 1001, int32_t(first)},
        {ROW_A, 2000, int32_t(first)},
        {ROW_A, 2001, -1},
        {ROW_A, 2500, -1},
        {ROW_A, 3500, int32_t(second)},
        {ROW_A, 3501, -1},
        {ROW_B, 3000, int32_t(other)},
        {ROW_EMPTY, 1500, -1},
        {target(2, 9), 1500, -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(model.elementAt(row.row, milliseconds(row.t)), row.expected) << row.t;
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.rowIndex(ROW_B), 1);
    EXPECT_EQ(model.rowIndex(target(2, 9)), std::nullopt);
    // Three rows have indexes 0 to 2, so 3 is one past the last and gives null instead of failing.
    EXPECT_EQ(model.rowKey(3), nullptr);
    EXPECT_EQ(model.timelineLength(), milliseconds(100000));
    EXPECT_EQ(model.clampToTimeline(milliseconds(-4)), milliseconds(0));
}

TEST_F(TimelineRowModelTest, HitsFavourTheEndEdge)
{
    // One millisecond is one scaled pixel; the edges are near within five.
    const double ppm = pixelsFor(1, 1);
    // A body hit keeps the pointer's time, while an edge hit reports the time of the edge: 1003
    // becomes 1000 and 1997 becomes 2000. The distance limit is exclusive, so 2004 still hits the
    // end at 2000 but 2005, exactly five pixels away, does not. A miss equals a default Hit.
    const struct
    {
        const char* what;
        int64_t t;
        Hit expected;
    } rows[] = {
        {"body", 1500, {first, 1500, Hit::Body, true}},
        {"near the start inside", 1003, {first, 1000, Hit::StartEdge, true}},
        {"near the start outside", 997, {first, 1000, Hit::StartEdge, true}},
        {"near the end inside", 1997, {first, 2000, Hit::EndEdge, true}},
        {"near the end outside", 2004, {first, 2000, Hit::EndEdge, true}},
        {"just too far", 2005, {}},
        {"in the gap", 2200, {}},
        {"after the last", 3504, {second, 3500, Hit::EndEdge, true}},
        {"past everything", 5000, {}},
    };
    // The two coarser scales after this loop put the pointer equally far from two edges. Time 1500
    // is 2.5 pixels from both edges of the first element, and 2250 is one pixel from the end at
    // 2000 and from the start at 2500.
    for (const auto& row : rows)
        EXPECT_EQ(model.hitTest(ROW_A, milliseconds(row.t), ppm), row.expected) << row.what;

    // At 200 ms a scaled pixel the element is 5 pixels long: its end edge wins inside.
    EXPECT_EQ(model.hitTest(ROW_A, milliseconds(1500), pixelsFor(1, 200)), (Hit{first, 2000, Hit::EndEdge, true}));
    // A 500 ms gap is two scaled pixels at 250 ms a pixel: the end edge of the one before wins.
    EXPECT_EQ(model.hitTest(ROW_A, milliseconds(2250), pixelsFor(1, 250)), (Hit{first, 2000, Hit::EndEdge, true}));
    EXPECT_FALSE(model.hitTest(ROW_EMPTY, milliseconds(0), ppm).valid);
}

TEST_F(TimelineRowModelTest, TheNearestBoundaryComesFromAnyRow)
{
    // The boundaries are 1000, 2000, 2500 and 3500 from row a, 2000 and 3000 from row b, and the
    // timeline's 0 and 100000. Time 2750 is 250 from both 2500 and 3000, and row a comes first.
    // Excluding 2000 drops it for both rows, so from 2100 the next nearest is 2500, 400 away.
    const struct
    {
        const char* what;
        int64_t t;
        std::optional<int64_t> excluded;
        bool ignoreEnd;
        int64_t expected;
    } rows[] = {
        {"start of a", 1100, std::nullopt, false, 1000},
        {"joint of a's end and b's start", 2100, std::nullopt, false, 2000},
        {"a tie goes to the earlier row", 2750, std::nullopt, false, 2500},
        {"the excluded time is passed over", 2100, 2000, false, 2500},
        {"the empty row offers 0", 300, std::nullopt, false, 0},
        {"the timeline's end", 99000, std::nullopt, false, 100000},
        {"without the end, the last element's end", 99000, std::nullopt, true, 3500},
    };
    for (const auto& row : rows) {
        std::optional<milliseconds> excluded;
        if (row.excluded)
            excluded = milliseconds(*row.excluded);
        EXPECT_EQ(model.nearestBoundary(milliseconds(row.t), excluded, row.ignoreEnd), milliseconds(row.expected))
            << row.what;
    }
}

TEST_F(TimelineRowModelTest, NeighboursAndFreeRanges)
{
    // A start exactly at the given time counts, so 1000 returns itself. With no later start in the
    // row, the timeline's length is the limit.
    EXPECT_EQ(model.nextStartAfter(ROW_A, milliseconds(2000)), milliseconds(2500));
    EXPECT_EQ(model.nextStartAfter(ROW_A, milliseconds(1000)), milliseconds(1000));
    EXPECT_EQ(model.nextStartAfter(ROW_A, milliseconds(3500)), milliseconds(100000));
    EXPECT_EQ(model.nextStartAfter(ROW_EMPTY, milliseconds(0)), milliseconds(100000));
    EXPECT_EQ(model.previousEndBefore(ROW_A, milliseconds(2500)), milliseconds(2000));
    // With no earlier end the answer is 0. Other rows do not count: row a has an end at 2000, yet
    // row b still gives 0 for that time.
    EXPECT_EQ(model.previousEndBefore(ROW_A, milliseconds(1000)), milliseconds(0));
    EXPECT_EQ(model.previousEndBefore(ROW_B, milliseconds(2000)), milliseconds(0));

    // Touching is not overlapping: 2000-2500 exactly fills the gap in row a and is free, while
    // shifting it by 10 ms either way runs into a neighbour. A range wholly inside an element,
    // such as 1200-1300, is occupied too.
    const struct
    {
        int64_t a;
        int64_t b;
        bool occupied;
    } rows[] = {
        {2000, 2500, false}, {1990, 2490, true}, {2010, 2510, true}, {100, 900, false},
        {1200, 1300, true},  {3600, 9000, false}, {0, 1000, false},  {0, 1010, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(model.rangeOccupied(ROW_A, milliseconds(row.a), milliseconds(row.b)), row.occupied)
            << row.a << ".." << row.b;
    EXPECT_FALSE(model.rangeOccupied(ROW_EMPTY, milliseconds(0), milliseconds(5000)));

    // The target is returned when it is less than five scaled pixels away. At one pixel per
    // millisecond, 104 is four away from 100 and snaps, 105 is five away and does not.
    EXPECT_EQ(TimelineRowModel::withinSnapDistance(milliseconds(100), milliseconds(104), pixelsFor(1, 1)),
              milliseconds(104));
    EXPECT_EQ(TimelineRowModel::withinSnapDistance(milliseconds(100), milliseconds(105), pixelsFor(1, 1)),
              std::nullopt);
}

TEST_F(TimelineRowModelTest, WhileACommandRunsOnlyItsNotificationsUpdateTheTouchedRows)
{
    // Establishes where row b's element is before the store changes, for comparison with the same
    // lookup after the notification.
    ASSERT_EQ(model.elementAt(ROW_B, milliseconds(2500)), int32_t(other));
    QSignalSpy resets(&model, &TimelineRowModel::modelReset);
    QSignalSpy changed(&model, &TimelineRowModel::elementsChanged);
    model.setCommandActive(true);
    // Both rows change in the store; the notification names the element of row a only.
    inContext([&] {
        auto stored = Archive::edit<Timeline>(TIMELINE);
        TimelineChangeKeys keys;
        int32_t start = 50000;
        stored->moveElement(second, start, keys);
        start = 60000;
        stored->moveElement(other, start, keys);
    });
    // While a command is active, refresh() must not reset the model, or row b would already show
    // its new place from the store.
    model.refresh();
    EXPECT_EQ(resets.count(), 0);
    model.elementsMoved(TIMELINE, {{second, 1}}, 50000, 51000);
    model.setCommandActive(false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(0).value<bitvector>().test(second));
    EXPECT_EQ(model.elementAt(ROW_A, milliseconds(50500)), int32_t(second));
    EXPECT_EQ(model.elementAt(ROW_B, milliseconds(2500)), int32_t(other)) << "row b was not touched";
    // With no command active, refresh() resets the model and reads the stored positions, so row
    // b's element is now found at 60000-61000.
    model.refresh();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.elementAt(ROW_B, milliseconds(60500)), int32_t(other));
}

TEST_F(TimelineRowModelTest, CommandsReportAddedAndDeletedElements)
{
    // The second request must be served from the cache, which leaves namesMade at 1.
    EXPECT_EQ(model.elementName(second), QStringLiteral("element %1").arg(second));
    EXPECT_EQ(model.elementName(second), QStringLiteral("element %1").arg(second));
    EXPECT_EQ(model.namesMade, 1) << "made once";
    QSignalSpy added(&model, qOverload<bitvector>(&TimelineRowModel::elementsAdded));
    QSignalSpy deleted(&model, qOverload<bitvector>(&TimelineRowModel::elementsDeleted));

    auto* create = new CreateTimelineElementsCommand(
        TIMELINE, makeNewTimelineElement(element(LIVE_KIND, {ROW_B}), 5000, 6000, 0, 0));
    // The callback has to be set before the push, since pushing runs the command and the model is
    // notified during that run.
    create->setCallback(&model);
    ASSERT_TRUE(undo.push(create));
    // The id is read after the push because the element is created when the command runs.
    const uint32_t created = uint32_t(create->entries()[0].elementId);
    ASSERT_EQ(added.count(), 1);
    EXPECT_TRUE(model.selected.test(created)) << "a new element is selected";
    EXPECT_EQ(model.elementAt(ROW_B, milliseconds(5500)), int32_t(created));

    auto* remove = new DeleteTimelineElCommand(TIMELINE, {second});
    remove->setCallback(&model);
    ASSERT_TRUE(undo.push(remove));
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_TRUE(deleted.at(0).at(0).value<bitvector>().test(second));
    EXPECT_EQ(model.elementAt(ROW_A, milliseconds(3000)), -1) << "its row was rebuilt from its old targets";
    stack().undo();
    model.selected.clear();
    EXPECT_EQ(added.count(), 2);
    EXPECT_TRUE(model.selected.empty()) << "an undone deletion selects nothing";
    // The element returns under its old id, so its name reads the same although it is made a
    // second time.
    EXPECT_EQ(model.elementName(second), QStringLiteral("element %1").arg(second));
    EXPECT_EQ(model.namesMade, 2) << "the deletion dropped the cached name";
}

TEST_F(TimelineRowModelTest, ShowingAndClearing)
{
    // The spies start after SetUp has shown the timeline, so the counts of 2 below cover just
    // clear() and the following setTimeline().
    QSignalSpy changed(&model, &TimelineRowModel::timelineChanged);
    QSignalSpy resets(&model, &TimelineRowModel::modelReset);
    model.clear();
    EXPECT_EQ(model.timelineId(), -1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.timelineLength(), milliseconds(0));
    // A cleared model has length 0, so every time is clamped into the single point 0.
    EXPECT_EQ(model.clampToTimeline(milliseconds(500)), milliseconds(0));
    model.setTimeline(TIMELINE);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model.elementCount(), 3u);
    EXPECT_EQ(model.elementIds().count(), 3u);
    EXPECT_EQ(model.elementStart(other), milliseconds(2000));
    // The first of the two values that addElement passes after the end time.
    EXPECT_EQ(model.elementFadeTime(other), milliseconds(10));
    // An unknown id throws instead of giving a default time that could pass for a real one.
    EXPECT_THROW(model.elementEnd(99), std::runtime_error);
}

} // namespace
} // namespace timeline_row_model_test
