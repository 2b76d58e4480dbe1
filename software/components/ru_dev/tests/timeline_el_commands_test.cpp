/*
 * Runs the timeline element commands through push, undo and redo and checks three things: the
 * stored timeline, the usage index and the notifications sent to the edit callback. The elements()
 * text describes the stored state, elementFacts() the index, and RecordingCallback turns
 * notifications into lines that a test collects with take(). Further tests cover merging of steps,
 * ids that no longer exist, and waiting for pending timeline builds before frame arrays are
 * removed. The last fixture sets up a separate database with little room for frame arrays, to
 * check that a command is refused before it changes anything.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sstream>

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QMessageBox>

#include "archive/archive_access.h"
#include "framebuilding/frame_array_files.h"
#include "archive/project_database.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "ru_dev/timeline/timeline_el_commands.h"
#include "ru_dev/timeline/timeline_el_edit_callback.h"
#include "held_timeline_builder.h"
#include "timeline_test_support.h"

namespace timeline_el_commands_test {
namespace {

using namespace timeline_test;

// Writes down every notification, one line each.
class RecordingCallback : public TimelineElEditCallbackInterface
{
public:
    void setCommandActive(bool active) override
    {
        log.push_back(active ? "active" : "inactive");
        // The count is sampled when the command reports itself active, so it tells whether builds
        // were still pending at that moment; the "inactive" call leaves it untouched.
        if (active)
            pendingWhenActive = TimelineBuilder::pendingCount();
    }
    // Logs the ids but not the new times; the times are checked through the stored timeline
    // instead.
    void startTimesChanged(int, const std::map<unsigned, int>& changes) override { log.push_back("start" + ids(changes)); }
    // Appends the range to the ids, as in "moved 3 4 7000-10000" for elements 3 and 4.
    void elementsMoved(int, const std::map<unsigned, int>& changes, int earliest, int latest) override
    {
        log.push_back("moved" + ids(changes) + " " + std::to_string(earliest) + "-" + std::to_string(latest));
    }
    void endTimesChanged(int, const std::map<unsigned, int>& changes) override { log.push_back("end" + ids(changes)); }
    void fadeOrReleaseTimesChanged(int, const std::set<unsigned>& set) override { log.push_back("fade" + ids(set)); }
    void elementsAdded(int, const std::vector<unsigned>& list, bool noSelect) override
    {
        // The flag picks the word, so a log tells a first creation ("added") from elements
        // restored without being selected ("back").
        log.push_back(std::string(noSelect ? "back" : "added") + ids(list));
    }
    void elementsDeleted(int, const std::vector<unsigned>& list) override { log.push_back("deleted" + ids(list)); }
    void elementsModified(int, const std::set<unsigned>& set) override { log.push_back("modified" + ids(set)); }
    // This and the next notification are dropped, so the expected lists in the tests need not
    // mention them.
    void flagsChanged(int) override {}
    void timelineSettingsChanged(int) override {}

    // The notifications since the last call, without the active markers.
    std::vector<std::string> take()
    {
        std::vector<std::string> result;
        for (const std::string& line : log)
            if (line != "active" && line != "inactive")
                result.push_back(line);
        // Clears the active markers as well, so the next call starts from an empty log.
        log.clear();
        return result;
    }

    std::vector<std::string> log;
    // Holds the value from the latest activation. A test can preset it to find out whether an
    // activation happened at all.
    uint32_t pendingWhenActive = 0;

private:
    // Accepts sets and vectors of ids as well as maps keyed by id. Each id gets a leading space,
    // so {3, 7} becomes " 3 7" and an empty container gives an empty text.
    template <class C>
    static std::string ids(const C& container)
    {
        std::string text;
        for (const auto& entry : container) {
            // The loop variable is a const reference, so its type is decayed before the test;
            // integers are written as they are, and for map entries the key is written.
            if constexpr (std::is_integral_v<std::decay_t<decltype(entry)>>)
                text.append(1, ' ').append(std::to_string(entry));
            else
                text.append(1, ' ').append(std::to_string(entry.first));
        }
        return text;
    }
};

class TimelineElCommandsTest : public TimelineTest
{
protected:
    // Start, end, fade and release of every element with its kind and frame array.
    static std::string elements()
    {
        std::ostringstream out;
        const auto stored = timeline();
        // Gives a missing timeline a text of its own, so it cannot be mistaken for an existing
        // timeline without elements, which gives an empty text.
        if (!stored)
            return "no timeline";
        stored->forEachElementByStart([&](uint32_t id) {
            const auto [start, end] = stored->elementTimes(id);
            // The element id and the frame array id are part of the text, so a redo that restored
            // the same times under new ids would fail the comparison.
            out << id << ":" << start << "-" << end << " f" << stored->elementFadeTime(id) << " r"
                << stored->elementReleaseTime(id) << " k" << stored->elementData(id).kind() << " a"
                << stored->elementFrameArrayId(id) << " '" << stored->elementName(id).toStdString() << "'; ";
        });
        return out.str();
    }

    // Hands back the pointer with its own type, so a command can be wired up inside the push
    // expression and still be asked for its entries later.
    template <class Command>
    Command* withCallback(Command* command)
    {
        command->setCallback(&callback);
        return command;
    }

    // A fixture member, so it exists for the whole test body and can record the undos and redos
    // made there.
    RecordingCallback callback;
};

TEST_F(TimelineElCommandsTest, EachCommandIsTitledByItsEdit)
{
    const TimelineEl live = element(LIVE_KIND, {target(2, 1)});
    // These commands are never pushed, so the unique_ptr frees them; empty id sets and maps are
    // enough because only the title is read.
    const struct
    {
        std::unique_ptr<QUndoCommand> command;
        const char* text;
    } rows[] = {
        {std::make_unique<CreateTimelineElementsCommand>(TIMELINE, makeNewTimelineElement(live, 0, 1000, 0, 0)),
         "New Timeline Element"},
        {std::make_unique<DeleteTimelineElCommand>(TIMELINE, std::set<unsigned>{}), "Delete Timeline Element"},
        {std::make_unique<MoveTimelineElCommand>(TIMELINE, std::map<unsigned, int>{}, 1), "Move Timeline Element"},
        {std::make_unique<SetTimelineElStartTimeCommand>(TIMELINE, std::map<unsigned, int>{}, 1),
         "Set Timeline Element Start Time"},
        {std::make_unique<SetTimelineElEndTimeCommand>(TIMELINE, std::map<unsigned, int>{}, 1),
         "Set Timeline Element End Time"},
        {std::make_unique<SetTimelineElFadeOrReleaseTimeCommand>(TIMELINE, std::map<unsigned, int>{}, true, 1),
         "Set Timeline Element Fade Time"},
        {std::make_unique<SetTimelineElFadeOrReleaseTimeCommand>(TIMELINE, std::map<unsigned, int>{}, false, 1),
         "Set Timeline Element Release Time"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.command->text().toStdString(), row.text);
    // The modify command has no fixed title: it shows the text given by its caller.
    ModifyTimelineElCommand modify(TIMELINE, {}, QStringLiteral("Set Preset"), 1);
    EXPECT_EQ(modify.text(), QStringLiteral("Set Preset"));
}

TEST_F(TimelineElCommandsTest, ACreatedElementComesBackUnderItsIdsAndIsSelectedOnlyTheFirstTime)
{
    const TimelineEl rendered = element(RENDERED_KIND, {target(2, 1)});
    auto* command = withCallback(
        new CreateTimelineElementsCommand(TIMELINE, makeNewTimelineElement(rendered, 2000, 3000, 100, 200)));
    pushAndCompareTwice(command, elements);
    // The command is read after it was pushed, which works as long as it stays on the undo stack.
    ASSERT_EQ(command->entries().size(), 1u);
    const int32_t elementId = command->entries()[0].elementId;
    const int32_t frameArrayId = command->entries()[0].record.frameArrayId;
    EXPECT_NE(frameArrayId, -1);
    EXPECT_EQ(timeline()->elementFrameArrayId(uint32_t(elementId)), frameArrayId) << "after the last redo";
    EXPECT_TRUE(Archive::get<FrameArray>(Archive::ObjectId(frameArrayId)));
    const std::string id = std::to_string(elementId);
    // The log shows the five steps of the helper: run, undo, redo, undo, redo. The command is
    // therefore applied when the helper returns.
    EXPECT_EQ(callback.take(), (std::vector<std::string>{"added " + id, "deleted " + id, "back " + id, "deleted " + id,
                                                          "back " + id}));
    // The index must name the restored element under its original id, and no other user of this
    // target.
    EXPECT_EQ(users(target(2, 1)), (std::map<uint32_t, UsageIdSet>{{TIMELINE, {uint32_t(elementId)}}}));
    stack().undo();
    EXPECT_FALSE(Archive::get<FrameArray>(Archive::ObjectId(frameArrayId))) << "the frame array goes with it";
    EXPECT_TRUE(users(target(2, 1)).empty());
}

TEST_F(TimelineElCommandsTest, DeletedElementsReturnWithTheirNamesTimesAndFrameArrays)
{
    const int32_t frameArray = newFrameArray();
    const uint32_t first = addElement(element(RENDERED_KIND, {target(2, 1)}), 1000, frameArray, QStringLiteral("Glow"));
    const uint32_t second = addElement(element(LIVE_KIND, {target(2, 2)}), 5000);
    // A baseline, since the counter may already include other uses; the checks look at the
    // difference from it.
    const int32_t usesBefore = featureUses(38);
    auto* command = withCallback(new DeleteTimelineElCommand(TIMELINE, {first, second}));
    pushAndCompareTwice(command, elements, [&] {
        EXPECT_EQ(timeline()->elementCount(), 0u);
        EXPECT_FALSE(Archive::get<FrameArray>(Archive::ObjectId(frameArray)));
        // Two elements are deleted but the count drops by one, because the live element counts for
        // this feature and the rendered one does not.
        EXPECT_EQ(featureUses(38), usesBefore - 1);
    });
    // The helper leaves the deletion applied. This third undo is why the log below holds three
    // pairs of "deleted" and "back".
    stack().undo();
    EXPECT_TRUE(Archive::get<FrameArray>(Archive::ObjectId(frameArray)));
    EXPECT_EQ(timeline()->elementName(first), QStringLiteral("Glow"));
    EXPECT_EQ(featureUses(38), usesBefore);
    const std::string ids = " " + std::to_string(first) + " " + std::to_string(second);
    EXPECT_EQ(callback.take(), (std::vector<std::string>{"deleted" + ids, "back" + ids, "deleted" + ids, "back" + ids,
                                                          "deleted" + ids, "back" + ids}))
        << "a restored element is not selected again";
}

TEST_F(TimelineElCommandsTest, TimeEditsSwapTheStoredTimesAndReportTheChangedElements)
{
    const uint32_t a = addElement(element(LIVE_KIND, {target(2, 1)}), 1000);
    const uint32_t b = addElement(element(LIVE_KIND, {target(2, 2)}), 3000);
    const std::string ab = " " + std::to_string(a) + " " + std::to_string(b);
    pushAndCompareTwice(withCallback(new SetTimelineElStartTimeCommand(TIMELINE, {{a, 1504}, {b, 2000}}, 1)), elements,
                        [&] { EXPECT_EQ(timeline()->elementTimes(a).first, 1500) << "rounded down to 10 ms"; });
    // The front line comes from the first run; the lines of the later undos and redos are dropped
    // by the same take().
    EXPECT_EQ(callback.take().front(), "start" + ab);
    pushAndCompareTwice(withCallback(new SetTimelineElEndTimeCommand(TIMELINE, {{a, 2500}}, 2)), elements);
    EXPECT_EQ(callback.take().front(), "end " + std::to_string(a));
    pushAndCompareTwice(withCallback(new SetTimelineElFadeOrReleaseTimeCommand(TIMELINE, {{a, 10}, {b, 700}}, true, 3)),
                        elements);
    EXPECT_EQ(callback.take().front(), "fade " + std::to_string(b)) << "a's fade is 10 already";
    // The log is already empty here, as the take() in the check above cleared it.
    callback.take();
    pushAndCompareTwice(
        withCallback(new SetTimelineElFadeOrReleaseTimeCommand(TIMELINE, {{a, 900}}, false, 4)), elements,
        [&] { EXPECT_EQ(timeline()->elementReleaseTime(a), 900); });
    callback.take();
    // Element b started at 2000 after the first edit and its length of 2000 ms moves along, giving
    // 8000 to 10000. The reported range runs from a's new start at 7000 to b's end at 10000.
    pushAndCompareTwice(withCallback(new MoveTimelineElCommand(TIMELINE, {{a, 7000}, {b, 8000}}, 5)), elements,
                        [&] { EXPECT_EQ(timeline()->elementTimes(b), std::make_pair(8000, 10000)); });
    EXPECT_EQ(callback.take().front(), "moved" + ab + " 7000-10000");
}

// What the usage index says of the timeline's elements: who uses each target and how
// often the live kind's feature is in use.
QStringList elementFacts()
{
    // Covers the targets that the tests in this fixture use with these numbers; a target without
    // users adds no line.
    QStringList facts;
    for (const uint16_t id : {1, 2, 3}) {
        for (const auto& [timelineId, elements] : UsageTracker::elementsByTarget(target(2, id).value())) {
            QStringList ids;
            for (const uint32_t element : elements)
                ids << QString::number(element);
            facts << QStringLiteral("target %1 in %2: %3").arg(id).arg(timelineId).arg(ids.join(','));
        }
    }
    // Reads the committed record, so the facts reflect the index as it stands after a command has
    // finished.
    const auto record = UsageTracker::committedRecord<GuiFeatureUsage>();
    const auto found = record->inUseCounts.find(38);
    // A missing entry is written as 0, so a kept index with a count of zero and a rebuilt one
    // without the entry give the same text.
    facts << QStringLiteral("feature 38: %1").arg(found == record->inUseCounts.end() ? 0 : found->second);
    return facts;
}

TEST_F(TimelineElCommandsTest, TheUsageIndexFollowsEveryRunAsIfRebuilt)
{
    const uint32_t live = addElement(element(LIVE_KIND, {target(2, 1)}), 1000);
    pushAndCompareWithIndex(new CreateTimelineElementsCommand(
                                TIMELINE, makeNewTimelineElement(element(LIVE_KIND, {target(2, 2)}), 5000, 6000, 0, 0)),
                            elements, elementFacts);
    // Starts from the stored data and changes only the kind, so the target stays the same and the
    // differences in the index come from the kind.
    TimelineEl rendered = timeline()->elementData(live);
    rendered.value.setKind(RENDERED_KIND);
    pushAndCompareWithIndex(new ModifyTimelineElCommand(TIMELINE, {{live, rendered}}, QStringLiteral("x"), -1),
                            elements, elementFacts);
    // By now this element has the rendered kind, so the deletion also covers an element that was
    // given its frame array by a modify.
    pushAndCompareWithIndex(new DeleteTimelineElCommand(TIMELINE, {live}), elements, elementFacts);
}

TEST_F(TimelineElCommandsTest, EditsWithOneMergeKeyBecomeOneStepThatUndoesToBeforeTheFirst)
{
    const uint32_t a = addElement(element(LIVE_KIND, {target(2, 1)}), 1000);
    const std::string before = elements();
    ASSERT_TRUE(undo.push(new MoveTimelineElCommand(TIMELINE, {{a, 2000}}, 7)));
    // Same command type and same key 7 as the push before, so it joins that step. Undo has to go
    // back to 1000, not to the 2000 in between, and redo goes straight to 4000.
    ASSERT_TRUE(undo.push(new MoveTimelineElCommand(TIMELINE, {{a, 4000}}, 7)));
    EXPECT_EQ(stack().count(), 1);
    const std::string after = elements();
    stack().undo();
    EXPECT_EQ(elements(), before);
    stack().redo();
    EXPECT_EQ(elements(), after);
    EXPECT_EQ(timeline()->elementTimes(a).first, 4000);

    // Neighbouring rows use different keys, so the first command of a row cannot merge with the
    // last one of the row before; the row with -1 relies on that key never merging.
    const struct
    {
        const char* what;
        // Factories rather than finished commands, so each command is constructed only when its
        // row is reached.
        std::function<QUndoCommand*()> first;
        std::function<QUndoCommand*()> second;
        int steps;
    } rows[] = {
        {"another merge key", [&] { return new MoveTimelineElCommand(TIMELINE, {{a, 5000}}, 8); },
         [&] { return new MoveTimelineElCommand(TIMELINE, {{a, 6000}}, 9); }, 2},
        {"never with -1", [&] { return new MoveTimelineElCommand(TIMELINE, {{a, 5000}}, -1); },
         [&] { return new MoveTimelineElCommand(TIMELINE, {{a, 6000}}, -1); }, 2},
        {"move and start", [&] { return new MoveTimelineElCommand(TIMELINE, {{a, 5000}}, 10); },
         [&] { return new SetTimelineElStartTimeCommand(TIMELINE, {{a, 5200}}, 10); }, 2},
        {"fade and release", [&] { return new SetTimelineElFadeOrReleaseTimeCommand(TIMELINE, {{a, 300}}, true, 11); },
         [&] { return new SetTimelineElFadeOrReleaseTimeCommand(TIMELINE, {{a, 400}}, false, 11); }, 2},
        {"two fades", [&] { return new SetTimelineElFadeOrReleaseTimeCommand(TIMELINE, {{a, 300}}, true, 12); },
         [&] { return new SetTimelineElFadeOrReleaseTimeCommand(TIMELINE, {{a, 400}}, true, 12); }, 1},
        {"two ends", [&] { return new SetTimelineElEndTimeCommand(TIMELINE, {{a, 7000}}, 13); },
         [&] { return new SetTimelineElEndTimeCommand(TIMELINE, {{a, 7500}}, 13); }, 1},
    };
    for (const auto& row : rows) {
        const int count = stack().count();
        // The factories return the Qt base type, while the push needs the project's own command
        // type, hence the cast; it holds because the timeline commands derive from it.
        ASSERT_TRUE(undo.push(static_cast<StackableCommand*>(row.first())));
        ASSERT_TRUE(undo.push(static_cast<StackableCommand*>(row.second())));
        // The difference is 2 when both commands stay separate and 1 when the second is merged
        // into the first. Counting from the start of the row keeps the rows independent of each
        // other.
        EXPECT_EQ(stack().count() - count, row.steps) << row.what;
    }
}

TEST_F(TimelineElCommandsTest, ModifyingAKindGivesOrTakesTheFrameArray)
{
    const uint32_t a = addElement(element(LIVE_KIND, {target(2, 1)}), 1000);
    const int32_t usesBefore = featureUses(38);
    TimelineEl rendered = timeline()->elementData(a);
    rendered.value.setKind(RENDERED_KIND);
    auto* command =
        withCallback(new ModifyTimelineElCommand(TIMELINE, {{a, rendered}}, QStringLiteral("Set Preset"), 1));
    int32_t frameArray = -1;
    pushAndCompareTwice(command, elements, [&] {
        // The id is picked up inside the check, while the edit is applied, because the element has
        // no frame array before the run.
        frameArray = timeline()->elementFrameArrayId(a);
        EXPECT_NE(frameArray, -1);
        EXPECT_EQ(featureUses(38), usesBefore - 1) << "kind 14 counts a feature, kind 207 none";
    });
    EXPECT_EQ(timeline()->elementFrameArrayId(a), frameArray) << "the redo restores the same frame array";
    EXPECT_TRUE(Archive::get<FrameArray>(Archive::ObjectId(frameArray)));
    stack().undo();
    // The frame array was made by the modify, so the undo removes the stored object too, not just
    // the element's reference to it.
    EXPECT_FALSE(Archive::get<FrameArray>(Archive::ObjectId(frameArray)));
    EXPECT_EQ(featureUses(38), usesBefore);
    EXPECT_EQ(callback.take().front(), "modified " + std::to_string(a));
}

TEST_F(TimelineElCommandsTest, ACommandOnADeletedTimelineChangesNothing)
{
    // Removes the timeline outside the undo stack, so the command below meets an id that no longer
    // leads to a timeline.
    inContext([] { Archive::remove(Timeline::ARRAY_ID, Archive::getCurrent<Timeline>(TIMELINE)); });
    auto* command = withCallback(new MoveTimelineElCommand(TIMELINE, {{0, 2000}}, 1));
    undo.push(command);
    EXPECT_FALSE(timeline());
    // Without a timeline there are no changed ids and the range stays at zero, so the id part of
    // the line is empty.
    EXPECT_EQ(callback.take(), std::vector<std::string>{"moved 0-0"}) << "the view still hears of the run";
}

TEST_F(TimelineElCommandsTest, ElementsThatAreGoneAreNoCrash)
{
    const uint32_t a = addElement(element(LIVE_KIND, {target(2, 1)}), 1000);
    // The constructor already drops the unknown id 77, so the run and the undo deal only with a.
    auto* remove = new DeleteTimelineElCommand(TIMELINE, {a, 77});
    EXPECT_EQ(remove->elementIds(), std::vector<unsigned>{a}) << "only what exists is deleted";
    pushAndCompareTwice(remove, elements);
    // The modify of a missing element fails its run, which stores nothing and leaves no step.
    const int count = stack().count();
    undo.push(new ModifyTimelineElCommand(TIMELINE, {{77, element(RENDERED_KIND, {target(2, 1)})}},
                                          QStringLiteral("x"), -1));
    EXPECT_EQ(stack().count(), count);
    // Has to revert the deletion. Had the failed modify left a step, this undo would have used it
    // up and a would still be missing.
    stack().undo();
    EXPECT_TRUE(timeline()->hasElement(a));
}

TEST_F(TimelineElCommandsTest, AStaticSceneElementReservesTheNextFlagUntilItIsUndone)
{
    // Gives the timeline one row with flag 0 first, so the next number to reserve is 1.
    inContext([] {
        auto stored = Archive::edit<Timeline>(TIMELINE);
        stored->addRow();
    });
    ASSERT_EQ(timeline()->rows, std::vector<uint32_t>{0});
    auto* command = new CreateTimelineElementsCommand(
        TIMELINE, makeNewTimelineElement(element(100, {target(5, 0)}), 0, 1000, 0, 0));
    // elements() does not show the rows, so they are put in front of it here; without them the
    // helper would not notice a flag that stays reserved after an undo.
    pushAndCompareTwice(command, [] {
        std::string rows;
        for (const uint32_t row : timeline()->rows)
            rows += std::to_string(row) + " ";
        return rows + elements();
    });
    EXPECT_EQ(command->entries()[0].flagNumber, 1);
    EXPECT_EQ(timeline()->rows, (std::vector<uint32_t>{0, 1}));
}


// Runs the step while a build is held; the build is let go from the event loop, which
// only the command's wait runs.
void runWhileABuildIsPending(HeldTimelineBuilder& builder, RecordingCallback& callback, uint32_t otherTimeline,
                             const std::function<void()>& step, const char* what)
{
    // The build has to be held before the step starts, otherwise the command would find the
    // builder idle and have nothing to wait for.
    ASSERT_TRUE(builder.hold(otherTimeline)) << what;
    ASSERT_GT(TimelineBuilder::pendingCount(), 0u);
    bool releasedInside = false;
    // A zero timer fires only when the event loop runs. step() is called directly, so the release
    // can happen during it only if the command itself processes events while it waits.
    QTimer::singleShot(0, [&] {
        releasedInside = true;
        builder.release();
    });
    // An impossible value, so the check for 0 below also fails if the command never reports itself
    // active.
    callback.pendingWhenActive = 99;
    step();
    EXPECT_TRUE(releasedInside) << what << ": the command waited with the event loop running";
    EXPECT_EQ(callback.pendingWhenActive, 0u) << what << ": the edit ran with the builder idle";
}

TEST_F(TimelineElCommandsTest, RunsThatRemoveFrameArraysWaitForTheBuilderToBeIdle)
{
    // Declared before the builder that uses its path, so it is destroyed after it and the folder
    // outlives the builder.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const uint32_t a = addElement(element(LIVE_KIND, {target(2, 1)}), 1000);
    // The held build is one of another timeline.
    uint32_t other = 0;
    inContext([&] { other = uint32_t(Archive::create<Timeline>()->objectId()); });
    HeldTimelineBuilder builder(folder.path());

    auto* create = withCallback(new CreateTimelineElementsCommand(
        TIMELINE, makeNewTimelineElement(element(RENDERED_KIND, {target(2, 2)}), 3000, 4000, 0, 0)));
    // Pushed while no build is held: creating adds a frame array, and it is the undo that removes
    // it and has to wait.
    ASSERT_TRUE(undo.push(create));
    runWhileABuildIsPending(builder, callback, other, [&] { stack().undo(); }, "undoing a creation");

    TimelineEl rendered = timeline()->elementData(a);
    rendered.value.setKind(RENDERED_KIND);
    // Turning the live element into a rendered one gains a frame array, so here too it is the undo
    // that takes one away.
    ASSERT_TRUE(undo.push(withCallback(new ModifyTimelineElCommand(TIMELINE, {{a, rendered}}, QStringLiteral("x"), -1))));
    runWhileABuildIsPending(builder, callback, other, [&] { stack().undo(); },
                            "undoing a kind that gained a frame array");

    // The undo above returned a to its live kind, and the deletion is still expected to wait. This
    // time the push itself is the step, since a deletion does its removing on the first run.
    runWhileABuildIsPending(builder, callback, other,
                            [&] { undo.push(withCallback(new DeleteTimelineElCommand(TIMELINE, {a}))); }, "deleting");
    EXPECT_FALSE(timeline()->hasElement(a));
}

// A project whose frame-array array holds three objects; the capacity message is recorded.
class FullFrameArraysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Works on a copy of the project's array list. The capacity has to be changed before the
        // database is created from it.
        Archive::ArrayDescriptorList arrays = Archive::projectArrayDescriptors();
        for (Archive::ArrayDescriptor& array : arrays)
            if (array.arrayId == FrameArray::ARRAY_ID)
                array.capacity = 1;
        // Remembered so that TearDown can put it back for the tests that run afterwards.
        m_previous = Archive::currentDatabase();
        m_database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), arrays);
        Archive::setCurrentDatabase(m_database);
        // Replaces the display of message boxes, so no dialog waits for a click and the text can
        // be compared later.
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { messages.push_back(box.informativeText()); });
        // Opened after the switch, so the edits below go to the new database.
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        auto* stored = new Timeline();
        stored->setLength(100000);
        auto added = Archive::ObjectPtr<Timeline>::fromNewObject(stored, 0, 0);
        // The test refers to this timeline by the fixed id 3.
        Archive::ObjectId id = 3;
        Archive::add(Timeline::ARRAY_ID, id, added);
        // The operation needs somewhere to put its build requests; this setup does nothing with
        // them.
        TimelineBuilder::Operations builds;
        elementId = PellixOperations::addTimelineElement(*added, element(LIVE_KIND, {target(2, 1)}), 0, 1000, 0, 0, -1,
                                                         -1, QString(), builds);
        // Uses up the room for frame arrays, which is why the messages in the test speak of 0
        // more.
        Archive::create<FrameArray>();
        context.commit();
    }
    // The order matters: the message runner captures this fixture and must go before it does, and
    // the previous database is made current before the other one is destroyed.
    void TearDown() override
    {
        Korvel::setMessageBoxRunner({});
        Archive::setCurrentDatabase(m_previous);
        Archive::destroyDatabase(m_database);
    }

    QStringList messages;
    uint32_t elementId = 0;
    Archive::DatabaseId m_database = Archive::NO_DATABASE;
    Archive::DatabaseId m_previous = Archive::NO_DATABASE;
};

TEST_F(FullFrameArraysTest, AnElementThatWouldNeedAFrameArrayIsRefusedBeforeAnythingChanges)
{
    // Local to the test body, so it and its commands are gone before TearDown destroys the
    // database they refer to.
    UndoManager undo;
    TimelineEl rendered = Archive::get<Timeline>(3)->elementData(elementId);
    rendered.value.setKind(RENDERED_KIND);
    // The element is live and has no frame array, so changing its kind would need a new one; push
    // reports the refusal by returning false.
    EXPECT_FALSE(undo.push(new ModifyTimelineElCommand(3, {{elementId, rendered}}, QStringLiteral("x"), -1)));
    EXPECT_FALSE(undo.push(new CreateTimelineElementsCommand(
        3, makeNewTimelineElement(element(RENDERED_KIND, {target(2, 2)}), 2000, 3000, 0, 0))));
    // One message for each refused push, both with the same count, as the first refusal used
    // nothing up.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("You can only create 0 more frame array(s) in this project."),
                                     QStringLiteral("You can only create 0 more frame array(s) in this project.")}));
    // The kind is unchanged and the stack is empty, so the refusal came before the edit and left
    // nothing to undo.
    EXPECT_EQ(Archive::get<Timeline>(3)->elementData(elementId).kind(), LIVE_KIND);
    EXPECT_EQ(undo.baseStack()->count(), 0);
}

} // namespace
} // namespace timeline_el_commands_test
