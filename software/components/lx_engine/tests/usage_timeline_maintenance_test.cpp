/*
 * Checks how the tracker indexes timeline elements by target, media clip, static scene, recording,
 * font and link, and how it counts the GUI features they use. The helpers build elements in
 * memory, and addToTimeline puts them into the stored timeline where a test needs them there.
 * Recording takes an element from the timeline by its id, while reference updates take the old and
 * new element and move the entries from one to the other. Expected values are read from committed
 * records.
 */
#include <gtest/gtest.h>

#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/timeline.h"
#include "usage_test_support.h"

namespace {

using namespace UsageTracker;

// A target key: kind byte, 16-bit id (high byte first), sub-index.
FixOrGroupKey target(uint8_t kind, uint16_t id, uint8_t subIndex = 0)
{
    // The id is split over two bytes: kind 5 with id 7 gives 5, 0, 7, 0, and id 300 would give 1
    // and 44 in the middle.
    return FixOrGroupKey::fromBytes({kind, uint8_t(id >> 8), uint8_t(id), subIndex, 0, 0, 0, 0});
}

// The kind is set here, before a caller asks the value for the typed record that belongs to it.
TimelineEl element(int32_t kind, std::set<FixOrGroupKey> targets = {})
{
    TimelineEl el;
    el.value.setKind(kind);
    el.linkedRows = std::move(targets);
    return el;
}

// Kind 200 carries MediaParameters, so the clip id can be written straight after the element is
// built.
TimelineEl mediaElement(uint32_t clip, std::set<FixOrGroupKey> targets)
{
    TimelineEl el = element(200, std::move(targets));
    el.value.record<MediaParameters>()->mediaClipId = clip;
    return el;
}

// Font -1 stands for no font and must not produce an index entry.
TimelineEl textElement(int32_t font)
{
    TimelineEl el = element(208);
    el.value.record<DynamicTextParameters>()->textProperties.fontId = font;
    return el;
}

constexpr Archive::ObjectId TIMELINE = 3;

class UsageTimelineMaintenanceTest : public usage_test::UsageFixture
{
protected:
    // Adds the element to the stored timeline and gives its id.
    uint32_t addToTimeline(const TimelineEl& el)
    {
        uint32_t id = 0;
        inContext([&] {
            auto timeline = Archive::edit<Timeline>(TIMELINE);
            TimelineChangeKeys keys;
            // Each element is 100 long and the start moves on by 200, so the elements lie at 0 to
            // 100, 200 to 300 and so on without overlapping.
            id = timeline->addElement(el, m_start, m_start + 100, 0, 0, -1, -1, keys);
        });
        m_start += 200;
        return id;
    }

    void SetUp() override
    {
        UsageFixture::SetUp();
        inContext([] {
            Timeline timeline;
            // Leaves room for all the elements that a test adds.
            timeline.setLength(100000);
            store(timeline, TIMELINE);
        });
    }

    // Gives the complete map of counts, so comparing it also catches a feature that should not be
    // there.
    static std::map<int32_t, int32_t> inUse() { return committedRecord<GuiFeatureUsage>()->inUseCounts; }

    int32_t m_start = 0;
};

TEST_F(UsageTimelineMaintenanceTest, RecordingAnElementIndexesItsTargetsReferencesAndFeatures)
{
    const uint32_t media = addToTimeline(mediaElement(9, {target(13, 1, 0), target(19, 2), target(10, 1), target(2, 4)}));
    // This element and the next share target (5, 7), which is why timeline 3 counts that target
    // twice below.
    const uint32_t grouped = addToTimeline(element(14, {target(5, 7), target(13, 2, 1)}));
    TimelineEl recording = element(15, {target(5, 7), target(13, 3, 2)});
    recording.value.record<DmxRecordingParameters>()->recordingId = 12;
    const uint32_t grouped2 = addToTimeline(recording);
    TimelineEl scene = element(100);
    scene.value.record<StaticSceneParameters>()->staticSceneId = 11;
    scene.compositionId = 4;
    const uint32_t sceneElement = addToTimeline(scene);
    // The elements are already committed to the timeline, since recordTimelineElement gets only
    // the timeline and an id.
    inContext([&] {
        const auto timeline = Archive::getCurrent<Timeline>(TIMELINE);
        for (const uint32_t id : {media, grouped, grouped2, sceneElement})
            recordTimelineElement(*timeline, id);
    });
    EXPECT_EQ(elementsByTarget(target(5, 7).value()), (std::map<uint32_t, UsageIdSet>{{TIMELINE, {grouped, grouped2}}}));
    EXPECT_EQ(timelineElementsByTarget(target(2, 4).value(), TIMELINE), UsageIdSet{media});
    EXPECT_TRUE(timelineElementsByTarget(target(2, 4).value(), 8).empty());
    EXPECT_EQ(kind5TargetsOfTimelines(), (std::map<uint32_t, std::map<uint16_t, int32_t>>{{TIMELINE, {{7, 2}}}}));
    // Asks the opposite question: false for target 7, which the timeline has, and true for 8,
    // which it lacks.
    EXPECT_FALSE(timelineLacksKind5Target(TIMELINE, 7));
    EXPECT_TRUE(timelineLacksKind5Target(TIMELINE, 8));
    EXPECT_EQ(elementsUsingMediaClip(9), (std::map<uint32_t, UsageIdSet>{{TIMELINE, {media}}}));
    EXPECT_EQ(elementsUsingStaticScene(11), (std::map<uint32_t, UsageIdSet>{{TIMELINE, {sceneElement}}}));
    const auto record = committedRecord<TimelineUsage>();
    // Clip 9 counts targets by id in two columns. Id 1 is targeted through kinds 13 and 10, which
    // gives {2, 0}, and id 2 through kind 19, which gives {0, 1}. The kind-2 target is not
    // counted.
    EXPECT_EQ(record->mediaTargets->at(9), (std::map<int32_t, MediaTargetCounts>{{1, {2, 0}}, {2, {0, 1}}}));
    EXPECT_EQ(record->recordings->at(12), (std::map<uint32_t, UsageIdSet>{{TIMELINE, {grouped2}}}));
    // The entry comes from the element's compositionId 4, not from one of its targets.
    EXPECT_EQ(record->links->at(4), (std::map<uint32_t, UsageIdSet>{{TIMELINE, {sceneElement}}}));
    // Output targets with sub-index 0, 1 and 2: 25 three times, 26 twice, 35 once; the
    // media element's audio target 32; the named values 38 and the recording 47.
    EXPECT_EQ(inUse(), (std::map<int32_t, int32_t>{{25, 3}, {26, 2}, {32, 1}, {35, 1}, {38, 1}, {47, 1}}));
}

TEST_F(UsageTimelineMaintenanceTest, TargetsAndKind5CountsGoWithTheirLastElement)
{
    const uint64_t key = target(5, 7).value();
    inContext([&] {
        updateTimelineTarget(key, TIMELINE, 1, true);
        updateTimelineTarget(key, TIMELINE, 2, true);
        // Two elements were added and one goes, so the count for target 7 drops from 2 to 1 and
        // element 2 remains.
        updateTimelineTarget(key, TIMELINE, 1, false);
    });
    EXPECT_EQ(kind5TargetsOfTimelines().at(TIMELINE).at(7), 1);
    EXPECT_EQ(timelineElementsByTarget(key, TIMELINE), UsageIdSet{2});
    inContext([&] {
        updateTimelineTarget(key, TIMELINE, 2, false);
        updateTimelineTarget(key, TIMELINE, 2, false); // absent: nothing
    });
    // The entries disappear with the last element and are not left at zero. The second removal of
    // element 2 must not push the count below that.
    EXPECT_TRUE(kind5TargetsOfTimelines().empty());
    EXPECT_TRUE(elementsByTarget(key).empty());
    EXPECT_TRUE(committedRecord<TimelineUsage>()->targets->empty());
}

TEST_F(UsageTimelineMaintenanceTest, ChangedReferencesMoveTheElement)
{
    // A text element's font: -1 to 5 adds it under 5 only, 5 to -1 removes it only.
    const TimelineEl noFont = textElement(-1);
    // A null old element means that the element is new, and a null new element, as used at the end
    // of the test, means that it goes away.
    inContext([&] { updateTimelineElementReferences(TIMELINE, 1, nullptr, &noFont); });
    EXPECT_TRUE(committedRecord<TimelineUsage>()->fonts->empty());
    const TimelineEl font5 = textElement(5);
    inContext([&] { updateTimelineElementReferences(TIMELINE, 1, &noFont, &font5); });
    EXPECT_TRUE(isFontUsedByTimelines(5));
    inContext([&] { updateTimelineElementReferences(TIMELINE, 1, &font5, &noFont); });
    EXPECT_FALSE(isFontUsedByTimelines(5));
    EXPECT_TRUE(committedRecord<TimelineUsage>()->fonts->contains(5)) << "the font's own entry stays";

    // A media element moves from clip 9 to clip 10 with its target counts; its kind-13
    // target's features are released and counted again.
    const TimelineEl clip9 = mediaElement(9, {target(13, 1, 2), target(14, 6)});
    // The media element is put into the stored timeline first. The text steps above worked with
    // element 1 without storing it, but a media element that the timeline does not hold makes the
    // update throw, as the last test shows.
    const uint32_t id = addToTimeline(clip9);
    inContext([&] { updateTimelineElementReferences(TIMELINE, int32_t(id), nullptr, &clip9); });
    // The kind-14 target with id 6 counts in the first column, just like the kind-13 target with
    // id 1.
    EXPECT_EQ(committedRecord<TimelineUsage>()->mediaTargets->at(9).at(6), (MediaTargetCounts{1, 0}));
    EXPECT_EQ(inUse(), (std::map<int32_t, int32_t>{{25, 1}, {26, 1}, {35, 1}}));
    TimelineEl clip10 = clip9;
    clip10.value.record<MediaParameters>()->mediaClipId = 10;
    clip10.compositionId = 2;
    inContext([&] { updateTimelineElementReferences(TIMELINE, int32_t(id), &clip9, &clip10); });
    EXPECT_TRUE(elementsUsingMediaClip(10).contains(TIMELINE));
    EXPECT_TRUE(elementsUsingMediaClip(9).empty());
    // The target counts of clip 9 are dropped entirely once its last element has moved, unlike the
    // entry of a font.
    EXPECT_FALSE(committedRecord<TimelineUsage>()->mediaTargets->contains(9));
    EXPECT_EQ(committedRecord<TimelineUsage>()->mediaTargets->at(10).at(1), (MediaTargetCounts{1, 0}));
    EXPECT_EQ(committedRecord<TimelineUsage>()->links->at(2).at(TIMELINE), UsageIdSet{id});
    // The counts are the same as before the move: each feature went down by one and up by one
    // again. Adding without releasing would give 2.
    EXPECT_EQ(inUse(), (std::map<int32_t, int32_t>{{25, 1}, {26, 1}, {35, 1}}));

    // Removed while still in the timeline.
    inContext([&] { updateTimelineElementReferences(TIMELINE, int32_t(id), &clip10, nullptr); });
    EXPECT_TRUE(committedRecord<TimelineUsage>()->mediaTargets->empty());
    // The link entry for 2 stays behind with nothing in it, so at(2) is still valid.
    EXPECT_TRUE(committedRecord<TimelineUsage>()->links->at(2).empty());
    EXPECT_TRUE(inUse().empty());
}

TEST_F(UsageTimelineMaintenanceTest, OutputTargetFeaturesBySubIndex)
{
    struct Row
    {
        uint8_t subIndex;
        std::map<int32_t, int32_t> features;
    };
    // Sub-index 0 counts feature 25 alone, 1 adds 26, and both 2 and 7 add 35 as well. With 8 only
    // 25 is left, so the extra features have an upper limit.
    for (const Row& row : std::vector<Row>{{0, {{25, 1}}},
                                           {1, {{25, 1}, {26, 1}}},
                                           {2, {{25, 1}, {26, 1}, {35, 1}}},
                                           {7, {{25, 1}, {26, 1}, {35, 1}}},
                                           {8, {{25, 1}}}}) {
        const TimelineEl el = element(8, {target(13, 1, row.subIndex)});
        inContext([&] { updateElementFeatures(&el, true); });
        EXPECT_EQ(inUse(), row.features) << int(row.subIndex);
        // Takes the same features away again, so that each row starts from empty counts.
        inContext([&] { updateElementFeatures(&el, false); });
        EXPECT_TRUE(inUse().empty()) << int(row.subIndex);
    }
}

TEST_F(UsageTimelineMaintenanceTest, TheSceneOfATimelineAndLinks)
{
    inContext([] {
        setTimelineValue(4, 20);
        setTimelineValue(4, 21); // the first scene stays
        // Removing a link that was never recorded must not leave an empty entry, which the last
        // expectation of this test checks.
        updateElementLink(6, 4, 1, false); // no entry: nothing
    });
    EXPECT_EQ(sceneOfTimeline(4), 20);
    inContext([] { removeTimelineValue(4); });
    EXPECT_EQ(sceneOfTimeline(4), -1);
    EXPECT_TRUE(committedRecord<TimelineUsage>()->links->empty());
}

TEST_F(UsageTimelineMaintenanceTest, AnElementTheTimelineDoesNotHoldAbortsTheEdit)
{
    const TimelineEl clip = mediaElement(9, {target(14, 6)});
    // The context is opened directly and never committed, because the call is expected to throw.
    // Element 77 was never added to the timeline.
    Archive::EditContext context;
    EXPECT_THROW(updateTimelineElementReferences(TIMELINE, 77, &clip, nullptr), std::runtime_error);
}

} // namespace
