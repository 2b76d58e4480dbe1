/*
 * Checks how an editor turns selection calls and mouse drags into new element times, and how times
 * fall on a grid that depends on the zoom. The fixture puts four elements on two rows of a stored
 * timeline, then points the row model under the editor at it. A drag runs from beginDrag through
 * updateDrag calls to finishDrag or cancelDrag. The editor subclass records what a finished drag
 * hands on instead of writing it, so the timeline keeps its times throughout a test.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "korvel_widgets/painting/painting_utils.h"
#include "ru_dev/timeline/quantise_time.h"
#include "ru_dev/timeline/timeline_el_editor.h"
#include "ru_dev/timeline/timeline_row_model.h"
#include "timeline_test_support.h"

namespace timeline_el_editor_test {
namespace {

using namespace timeline_test;
using std::chrono::milliseconds;

const FixOrGroupKey ROW_A = target(2, 1);
const FixOrGroupKey ROW_B = target(2, 2);

class TwoRowModel : public TimelineRowModel
{
protected:
    std::vector<FixOrGroupKey> rowKeys() override { return {ROW_A, ROW_B}; }
};

// Records what a finished drag hands on and counts the hooks.
class RecordingEditor : public TimelineElEditor
{
public:
    using TimelineElEditor::TimelineElEditor;

    bool isSnapEnabled() const override { return snap; }

    bool snap = false;
    std::string committed;
    std::vector<ElementTimes> targets;
    int timelineChanges = 0;

protected:
    void onTimelineChanged() override { ++timelineChanges; }
    bool moveElements(const std::vector<ElementTimes>& list) override { return record("move", list); }
    bool setStartTimes(const std::vector<ElementTimes>& list) override { return record("start", list); }
    bool setEndTimes(const std::vector<ElementTimes>& list) override { return record("end", list); }

private:
    // The three hooks meet here: the text tells which of them ran last and stays empty while none
    // has. Returning true reports success although the timeline is untouched.
    bool record(const char* what, const std::vector<ElementTimes>& list)
    {
        committed = what;
        targets = list;
        return true;
    }
};

TEST(QuantiseTime, TheGridFollowsTheZoom)
{
    // Zooms are in scaled pixels, so the rows hold at any display scale. A finer step comes in
    // once it covers 4 pixels: at 8.001 pixels per 100 ms, 50 ms covers 4.0005. The small excess
    // keeps rounding from deciding.
    const double pixel = Korvel::dpiScaled(1);
    const struct
    {
        const char* what;
        double pixelsPerMs;
        int64_t t;
        int64_t expected;
    } rows[] = {
        {"100 ms grid, down", pixel * 4 / 100, 1049, 1000},
        {"100 ms grid, half away from zero", pixel * 4 / 100, 1050, 1100},
        {"100 ms grid, negative", pixel * 4 / 100, -1050, -1100},
        {"halved to 50 ms", pixel * 8.001 / 100, 1024, 1000},
        {"halved to 50 ms, up", pixel * 8.001 / 100, 1025, 1050},
        {"quartered to 25 ms", pixel * 16.001 / 100, 1012, 1000},
        {"quartered to 25 ms, up", pixel * 16.001 / 100, 1013, 1025},
        {"never below a quarter of 10 ms", pixel * 10, 1002, 1002},
        {"a quarter of 10 ms, down", pixel * 10, 1001, 1000},
        {"zoomed far out", pixel * 4 / 100000, 149999, 100000},
        {"no zoom leaves the time", 0.0, 1234, 1234},
    };
    // At 10 pixels per ms the step is 2.5 ms: 1002 is nearest to 401 steps, 1002.5, and comes out
    // as 1002, while 1001 is nearest to 400 steps, 1000.
    for (const auto& row : rows)
        EXPECT_EQ(quantiseTime(milliseconds(row.t), row.pixelsPerMs), milliseconds(row.expected)) << row.what;
}

// Row a: 1000-1500 and 3000-3300; row b: 2000-3000 and 3200-4000. The timeline is 100 s.
class TimelineElEditorTest : public TimelineTest
{
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        a1 = addAt(ROW_A, 1000, 1500);
        a2 = addAt(ROW_A, 3000, 3300);
        b1 = addAt(ROW_B, 2000, 3000);
        b2 = addAt(ROW_B, 3200, 4000);
        // Set last, so the model first gets the timeline with all four elements in it. This is
        // also the first timeline change the editor counts.
        model.setTimeline(TIMELINE);
    }

    static uint32_t addAt(const FixOrGroupKey& row, int32_t start, int32_t end)
    {
        uint32_t id = 0;
        inContext([&] {
            TimelineBuilder::Operations builds;
            id = PellixOperations::addTimelineElement(*Archive::edit<Timeline>(TIMELINE), element(LIVE_KIND, {row}),
                                                      start, end, 0, 0, -1, -1, QString(), builds);
        });
        return id;
    }

    struct Limits
    {
        int64_t lowest;
        int64_t highest;
    };
    // The dragged times at an absurd pull either way, as displacements.
    Limits limits(const Hit& hit)
    {
        // A pull of ten times the timeline's length is bound to hit a limit. Subtracting the time
        // found at displacement 0 gives a displacement whichever edge was grabbed. Each updateDrag
        // counts from the start of the drag, so the two pulls do not add up.
        editor.beginDrag(hit);
        const double ppm = Korvel::dpiScaled(1);
        const int64_t anchor = editor.updateDrag(milliseconds(0), ppm).count();
        const int64_t lowest = editor.updateDrag(milliseconds(-1000000), ppm).count() - anchor;
        const int64_t highest = editor.updateDrag(milliseconds(1000000), ppm).count() - anchor;
        editor.cancelDrag();
        return {lowest, highest};
    }

    uint32_t a1 = 0;
    uint32_t a2 = 0;
    uint32_t b1 = 0;
    uint32_t b2 = 0;
    // Declared before the editor, which takes its address: the model is built first and destroyed
    // last.
    TwoRowModel model;
    RecordingEditor editor{&model};
};

TEST_F(TimelineElEditorTest, DragsStopAtTheNeighboursTheMinimumLengthAndTheTimeline)
{
    // With both selected the tighter limit holds. Start edges: a1 has 1000 ms down to 0 and a2
    // 1500 ms down to a1's end, so -1000; upwards a1 could give 400 and a2 200, so 200.
    editor.select(a1, 5);
    editor.select(a2, 1);
    const struct
    {
        const char* what;
        Hit hit;
        int64_t lowest;
        int64_t highest;
    } rows[] = {
        // a2 may shrink by 200 ms to 100 ms; a1 may grow back to 0.
        {"start edges", {a1, 1000, Hit::StartEdge, true}, -1000, 200},
        // a1 may grow up to a2's start, selected or not.
        {"end edges", {a1, 1500, Hit::EndEdge, true}, -200, 1500},
        {"move", {a2, 3100, Hit::Body, true}, -1000, 100000 - 3300},
    };
    for (const auto& row : rows) {
        const Limits found = limits(row.hit);
        EXPECT_EQ(found.lowest, row.lowest) << row.what;
        EXPECT_EQ(found.highest, row.highest) << row.what;
    }
    // From here a1 no longer limits the drag: a2's end has 96700 ms of room, where a1 had held it
    // to 1500.
    editor.select(a2, 5);
    EXPECT_EQ(limits({a2, 3300, Hit::EndEdge, true}).highest, 100000 - 3300) << "the last of its row: the timeline's end";
    EXPECT_EQ(limits({a2, 3000, Hit::StartEdge, true}).lowest, -1500) << "back to a1's end";
}

TEST_F(TimelineElEditorTest, TheSelectionsBoundsComeFromTheSearches)
{
    EXPECT_EQ(editor.earliestStartingElementId(), -1) << "nothing selected";
    EXPECT_EQ(editor.shortestSelectedLength(), 0);
    editor.select(a2, 5);
    editor.select(b1, 1);
    editor.select(b2, 1);
    EXPECT_EQ(editor.earliestStartingElementId(), int32_t(b1));
    EXPECT_EQ(editor.latestEndingElementId(), int32_t(b2));
    EXPECT_EQ(editor.shortestSelectedLength(), 300) << "a2, 3000 to 3300";
}

TEST_F(TimelineElEditorTest, GrabbingAnUnselectedElementDragsItAlone)
{
    editor.select(a1, 5);
    editor.select(a2, 1);
    // Grabbing an element outside the selection replaces the selection, so a1 and a2 stay where
    // they are.
    editor.beginDrag({b1, 2500, Hit::Body, true});
    EXPECT_FALSE(editor.isSelected(a1));
    EXPECT_TRUE(editor.isDragged(b1));
    EXPECT_FALSE(editor.isDragged(a2));
    editor.updateDrag(milliseconds(5000), Korvel::dpiScaled(1) / 10);
    EXPECT_EQ(editor.dragTarget(b1), (ElementTimes{b1, 7000, 8000}));
    editor.finishDrag();
    EXPECT_FALSE(editor.hasDragOperation());
    EXPECT_EQ(editor.committed, "move");
    EXPECT_EQ(editor.targets, (std::vector<ElementTimes>{{b1, 7000, 8000}}));

    // b1 is still selected from the first drag, so both are handed on. It is back at 2000 to 3000
    // because the move was recorded, not written.
    editor.select(b2, 1);
    editor.beginDrag({b2, 4000, Hit::EndEdge, true});
    editor.finishDrag();
    EXPECT_EQ(editor.committed, "end") << "an unmoved drag is handed on as well";
    EXPECT_EQ(editor.targets, (std::vector<ElementTimes>{{b1, 2000, 3000}, {b2, 3200, 4000}}));
}

TEST_F(TimelineElEditorTest, SnappingLandsOnANearbyEdgeElseOnTheGrid)
{
    const double ppm = Korvel::dpiScaled(1);
    editor.select(b1, 5);
    editor.beginDrag({b1, 2500, Hit::Body, true});
    // The result is b1's new start, not the grabbed time: 2000 + 996 = 2996, which the grid takes
    // to 2995.
    EXPECT_EQ(editor.updateDrag(milliseconds(996), ppm), milliseconds(2995)) << "snapping off: the 5 ms grid";
    editor.snap = true;
    EXPECT_EQ(editor.updateDrag(milliseconds(996), ppm), milliseconds(3000)) << "a2's start, 4 pixels away";
    // b1 would lie at 495 to 1495, its end 5 pixels from a1's end at 1500.
    EXPECT_EQ(editor.updateDrag(milliseconds(-1505), ppm), milliseconds(495)) << "5 pixels is too far";
    EXPECT_EQ(editor.snapTime(milliseconds(-30), ppm), milliseconds(0)) << "the timeline's start";
    editor.snap = false;
    EXPECT_EQ(editor.snapTime(milliseconds(200000), ppm), milliseconds(100000)) << "clamped to the timeline";
    editor.cancelDrag();
    EXPECT_TRUE(editor.committed.empty());
}

TEST_F(TimelineElEditorTest, SelectionChangesAreAlwaysAnnounced)
{
    QSignalSpy spy(&editor, &TimelineElEditor::selectionChanged);
    // Selecting an id beyond the selection grows it to id + 1, here 901. Deselecting 5000 does not
    // grow it, yet the signal is sent.
    editor.select(900, TimelineElEditor::SELECT);
    EXPECT_EQ(editor.selection().size(), 901u);
    editor.select(5000, TimelineElEditor::DESELECT);
    EXPECT_EQ(editor.selection().size(), 901u);
    EXPECT_EQ(spy.count(), 2);
    editor.selectAll();
    EXPECT_EQ(editor.selection().count(), 4u);
    bitvector gone(TimelineRowModel::ELEMENT_BITS);
    gone.set(a2);
    gone.set(9000);
    editor.deselect(gone);
    EXPECT_FALSE(editor.isSelected(a2));
    EXPECT_TRUE(editor.isSelected(b2));
    std::vector<uint32_t> walked;
    for (auto it = editor.selectedElements().begin(); it != editor.selectedElements().end(); ++it)
        walked.push_back(it.elementId());
    EXPECT_EQ(walked, (std::vector<uint32_t>{a1, b1, b2}));
    editor.clearSelection();
    EXPECT_FALSE(editor.hasSelection());
    EXPECT_EQ(spy.count(), 5);

    // clearSelection unset the bits but kept the size, so the first change of timeline still has
    // something to empty. The second finds size 0 and sends no signal, while onTimelineChanged
    // runs both times.
    model.setTimeline(TIMELINE);
    EXPECT_EQ(spy.count(), 6) << "a sized selection is emptied";
    EXPECT_EQ(editor.selection().size(), 0u);
    model.setTimeline(TIMELINE);
    EXPECT_EQ(spy.count(), 6) << "an empty one is left alone";
    EXPECT_EQ(editor.timelineChanges, 3) << "with the one of the set-up";
}

} // namespace
} // namespace timeline_el_editor_test
