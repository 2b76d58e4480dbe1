/*
 * Runs the undoable schedule commands against a small stored project and compares the text of that
 * project, and of the usage index kept beside it, around undo and redo. A test builds a command
 * directly or through one of the two create functions, then hands it to pushAndCompare, which
 * takes state() as its snapshot. Expected strings from eventState name extent, rule, recurrence
 * end, changed days and target together, so an unwanted edit to any of them shows up. Commands
 * that should be refused go straight to undo.push, with their messages collected in boxes. Edits
 * made through inContext stay off the undo stack.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QMessageBox>

#include "appengine/usage_tracker.h"
#include "archive/archive_exception.h"
#include "command_test_support.h"
#include "event/instance.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "operation_test_support.h"
#include "ru_dev/commands/schedule_commands.h"
#include "ru_dev/operations/tag_operations.h"
#include "schedule_test_support.h"
#include "scenes/scene.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"

namespace schedule_commands_test {
namespace {

using namespace schedule_test;
using Scheduling::Instance;
using Scheduling::RecurrenceType;

const QDate JUNE_1(2026, 6, 1); // a Monday

// Ids come out in ascending order, joined by commas without spaces. An empty set gives an empty
// string, which is why expected rows such as "scene 0 events " end in a blank.
QString idsOf(const bitvector& set)
{
    QStringList ids;
    for (size_t id = set.find_first(); id != bitvector::npos; id = set.find_next(id))
        ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

// Scenes 0 and 1, a tag in a custom tag set, and three events: a one-off on 1 June 18:00
// for two hours that plays scene 0, a daily one from 1 June 18:00 for an hour that sets
// the tag, and one on the five Tuesdays from 2 June, 09:00 with an automatic end. Message
// boxes are recorded as "title: text".
class ScheduleCommandsTest : public command_test::CommandTest
{
protected:
    // The order matters: the tag set needs its id before the tag is put into it, and the member
    // tag must be filled in before the daily event takes it as target.
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([this] {
            for (Archive::ObjectId id : {0u, 1u}) {
                auto* scene = new Scene();
                // User numbers start at 1 while object ids start at 0, so scene 0 gets number 1
                // and scene 1 gets number 2.
                scene->userId = UserObjectId(int32_t(id) + 1, QString());
                addNewObject(id, scene);
                // The scene is added directly as an object, so the tracker is told about it here.
                UsageTracker::updateScene(*scene);
            }
            auto set = Archive::create<CustomTagSet>();
            set->userObjectId.setNumber(1);
            UsageTracker::addTagSet(*set);
            auto tagObject = Archive::create<Tag>();
            PellixOperations::addTagToTagSet(*tagObject, set->objectId());
            tag = tagObject->objectId();
        });
        oneOff = addTargetedEvent(SchedulingEvent::SceneArray, 0, [](SchedulingEvent& event) {
            event.baseExtent = extentAt(JUNE_1, QTime(18, 0), 7200);
        });
        daily = addTargetedEvent(SchedulingEvent::TagArray, tag, [](SchedulingEvent& event) {
            event.baseExtent = extentAt(JUNE_1, QTime(18, 0), 3600);
            event.rule.setType(RecurrenceType::Daily);
        });
        tuesdays = addEvent([](SchedulingEvent& event) {
            // Only a start is set, with no duration and no end, which eventState prints as "auto".
            event.baseExtent.setStartDateOnly(JUNE_1.addDays(1));
            event.baseExtent.setStartTime(QTime(9, 0));
            event.rule.setWeeklyDays(Scheduling::Tuesday);
            // The count gives 2, 9, 16, 23 and 30 June; tests below rely on 30 June being the last
            // one.
            event.recurrenceEnd.setCount(5);
        });
        Korvel::setMessageBoxRunner([this](QMessageBox& box) {
            boxes << box.windowTitle() + QStringLiteral(": ") + box.text();
        });
    }
    // The runner captures this fixture, so it has to be cleared before the fixture is destroyed. A
    // box raised later would otherwise write to a list that is gone.
    void TearDown() override { Korvel::setMessageBoxRunner({}); }

    // The caller's setUp runs first, so the kind and target passed here win over any it sets. The
    // event already has its id inside the callback, and that id is what addScheduledEventTarget is
    // given.
    Archive::ObjectId addTargetedEvent(uint32_t kind, uint32_t target, const std::function<void(SchedulingEvent&)>& setUp)
    {
        return addEvent([&](SchedulingEvent& event) {
            setUp(event);
            event.targetArrayId = kind;
            event.targetObjectId = target;
            PellixOperations::addScheduledEventTarget(event.objectId(), kind, target);
        });
    }

    // Who uses the tag and the scenes, from the kept index.
    QStringList facts() const
    {
        // Tests pick rows by position, 0 for the tag, 1 for scene 0 and 2 for scene 1, so this
        // order must stay.
        return {QStringLiteral("tag events %1").arg(idsOf(UsageTracker::eventsForTag(int32_t(tag)))),
                QStringLiteral("scene 0 events %1").arg(idsOf(UsageTracker::eventsForScene(0))),
                QStringLiteral("scene 1 events %1").arg(idsOf(UsageTracker::eventsForScene(1)))};
    }

    // One string holds the index rows and then the three events in a fixed order, so a single
    // comparison also catches a command that touches an event it was not aimed at. A deleted event
    // still has its row, "none".
    std::string state() const
    {
        QStringList rows = facts();
        for (Archive::ObjectId id : {oneOff, daily, tuesdays})
            rows << QString::fromStdString(eventState(id));
        return rows.join(QLatin1Char('\n')).toStdString();
    }

    // Pushes the command through two undo and redo rounds, comparing the project and the
    // usage index (also with one rebuilt from the stored project) after every step.
    void pushAndCompare(ArchiveCommand* command, const std::function<void()>& checkDone = {})
    {
        // The index check sits inside the snapshot function, so it is repeated whenever a snapshot
        // is taken and not just once at the end.
        pushAndCompareTwice(command, [this] {
            operation_test::expectIndexAsRebuilt([this] { return facts(); }, "index");
            return state();
        }, checkDone);
    }

    // For the results of the create functions. A null command ends this helper only, since
    // ASSERT_TRUE returns from the function it stands in; the calling test goes on.
    void pushAndCompare(std::unique_ptr<ArchiveCommand> command, const std::function<void()>& checkDone = {})
    {
        ASSERT_TRUE(command);
        pushAndCompare(command.release(), checkDone);
    }

    // The start is 18:00 and the length 3600 seconds whatever the event, so the instance does not
    // match the two-hour one-off or the Tuesday event at 09:00. Results that keep 7200 seconds or
    // an automatic end therefore show that the commands read the stored event, not the times in
    // the instance.
    static Instance instanceOf(Archive::ObjectId eventId, const QDate& seriesDate)
    {
        return Instance(int32_t(eventId), QDateTime(seriesDate, QTime(18, 0), Qt::UTC), 3600, seriesDate);
    }

    // Zero is a real id here and no sign of "not set": expected states end in "target 47/0" for
    // the tag and "target 48/0" for scene 0.
    Archive::ObjectId tag = 0;
    Archive::ObjectId oneOff = 0;
    Archive::ObjectId daily = 0;
    Archive::ObjectId tuesdays = 0;
    QStringList boxes;
};

// A one-off has nothing left once its occurrence is deleted, so the create function picks removal
// of the whole event over an excluded day.
TEST_F(ScheduleCommandsTest, DeletingTheOnlyOccurrenceRemovesTheEventAndItsUsage)
{
    auto command = createDeleteEventInstanceCommand(int32_t(oneOff), JUNE_1);
    ASSERT_TRUE(dynamic_cast<RemoveScheduledEventCommand*>(command.get()));
    EXPECT_EQ(command->text(), QStringLiteral("Remove Scheduled Event"));
    pushAndCompare(std::move(command), [this] {
        EXPECT_EQ(eventState(oneOff), "none");
        EXPECT_EQ(facts().at(1), QStringLiteral("scene 0 events "));
    });
    // pushAndCompare leaves the command done, so one more undo is needed to look at the restored
    // event. In its text, "rule 0/1" is type and frequency, "until 2 -1" is an end of type forever
    // without a count, and "48/0" is target kind and id.
    stack().undo();
    EXPECT_EQ(eventState(oneOff), "2026-06-01 18:00 for 7200s; rule 0/1 until 2 -1 ; target 48/0")
        << "back under the same id";
    EXPECT_EQ(facts().at(1), QStringLiteral("scene 0 events %1").arg(oneOff));

    // Deleting an occurrence and all later ones from the first date on, or before it.
    for (const QDate& date : {JUNE_1, JUNE_1.addDays(-1)}) {
        // These two are only built and then dropped; the event must still be there for the push
        // after the loop.
        auto removal = createRemoveScheduledEventCommand(int32_t(daily), date);
        ASSERT_TRUE(dynamic_cast<RemoveScheduledEventCommand*>(removal.get())) << dateText(date).toStdString();
        EXPECT_EQ(removal->text(), QStringLiteral("Remove Scheduled Event"));
    }
    pushAndCompare(createRemoveScheduledEventCommand(int32_t(daily), JUNE_1),
                   [this] { EXPECT_EQ(facts().at(0), QStringLiteral("tag events ")); });
}

TEST_F(ScheduleCommandsTest, DeletingALaterOccurrenceAndAllAfterItEndsTheSeriesTheDayBefore)
{
    // One changed day lies before the cut on 10 June and one after it. The change on 5 June has to
    // survive, and the one on 12 June has to go and come back with the undo.
    inContext([this] {
        auto event = Archive::edit<SchedulingEvent>(daily);
        event->exceptions[QDate(2026, 6, 5)] = extentAt(QDate(2026, 6, 5), QTime(19, 0), 3600);
        event->exceptions[QDate(2026, 6, 12)] = extentAt(QDate(2026, 6, 12), QTime(20, 0), 3600);
    });
    auto command = createRemoveScheduledEventCommand(int32_t(daily), QDate(2026, 6, 10));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), QStringLiteral("Delete This and All Future Event Instances"));
    // The series now ends by date, on 9 June, and the start and rule are untouched. An entry for
    // 12 June would belong to a day the series no longer reaches.
    pushAndCompare(std::move(command), [this] {
        EXPECT_EQ(eventState(daily), "2026-06-01 18:00 for 3600s; rule 1/1 until 0 -1 2026-06-09; "
                                     "on 2026-06-05: 2026-06-05 19:00 for 3600s; target 47/0");
    });
}

// A day in the middle of a series is taken out as a range that starts and ends on that day. The
// series keeps its start, its rule and its endless recurrence.
TEST_F(ScheduleCommandsTest, DeletingALaterOccurrenceSuspendsItsDay)
{
    auto command = createDeleteEventInstanceCommand(int32_t(daily), QDate(2026, 6, 10));
    ASSERT_TRUE(dynamic_cast<AddOrRemoveExceptionsCommand*>(command.get()));
    EXPECT_EQ(command->text(), QStringLiteral("Add Schedule Exception"));
    pushAndCompare(std::move(command), [this] {
        EXPECT_EQ(eventState(daily), "2026-06-01 18:00 for 3600s; rule 1/1 until 2 -1 ; "
                                     "except 2026-06-10..2026-06-10; target 47/0");
    });
    // A command that would change nothing is refused and leaves no undo step, so the stack still
    // holds just the first one.
    EXPECT_FALSE(undo.push(createDeleteEventInstanceCommand(int32_t(daily), QDate(2026, 6, 10)).release()))
        << "the day is suspended already";
    EXPECT_EQ(stack().count(), 1);

    // A range that was there before stays through an undo.
    const Scheduling::DateRange june10(QDate(2026, 6, 10), QDate(2026, 6, 10));
    const Scheduling::DateRange june12(QDate(2026, 6, 12), QDate(2026, 6, 12));
    // 10 June is excluded already and 12 June is new, so the push leaves two ranges. Its undo may
    // take back only 12 June, which means the command has to know which ranges it really added.
    ASSERT_TRUE(undo.push(new AddOrRemoveExceptionsCommand(int32_t(daily), {june10, june12}, true)));
    EXPECT_EQ(Archive::get<SchedulingEvent>(daily)->excludedRanges.size(), 2u);
    stack().undo();
    EXPECT_EQ(Archive::get<SchedulingEvent>(daily)->excludedRanges, std::set<Scheduling::DateRange>{june10});

    // Removing: an absent range is not added back by the undo.
    const Scheduling::DateRange june20(QDate(2026, 6, 20), QDate(2026, 6, 20));
    // The reverse case: only 10 June is there to remove. Undo must bring back that range alone,
    // although 20 June was in the request as well.
    auto* removal = new AddOrRemoveExceptionsCommand(int32_t(daily), {june10, june20}, false);
    EXPECT_EQ(removal->text(), QStringLiteral("Remove Schedule Exception"));
    pushAndCompare(removal, [this] { EXPECT_TRUE(Archive::get<SchedulingEvent>(daily)->excludedRanges.empty()); });
    EXPECT_EQ(Archive::get<SchedulingEvent>(daily)->excludedRanges.size(), 0u);
    stack().undo();
    EXPECT_EQ(Archive::get<SchedulingEvent>(daily)->excludedRanges, std::set<Scheduling::DateRange>{june10});
    EXPECT_FALSE(undo.push(new AddOrRemoveExceptionsCommand(int32_t(daily), june20, false)))
        << "nothing to remove";
}

// The base start moves from 2 to 9 June and the count drops from 5 to 4, so the series still ends
// on 30 June. Leaving the count at 5 would add an occurrence on 7 July.
TEST_F(ScheduleCommandsTest, DeletingTheFirstOccurrenceStartsTheSeriesAtTheNext)
{
    auto command = createDeleteEventInstanceCommand(int32_t(tuesdays), JUNE_1.addDays(1));
    ASSERT_TRUE(dynamic_cast<DeleteFirstInstanceCommand*>(command.get()));
    EXPECT_EQ(command->text(), QStringLiteral("Delete Event Instance"));
    pushAndCompare(std::move(command), [this] {
        EXPECT_EQ(eventState(tuesdays), "2026-06-09 09:00 auto; rule 2/1 until 1 4 ; target -1/-1");
    });
}

// A one-off has no series to differ from, so its base extent is edited. For a recurring event the
// base stays and the new extent is stored under the series date, here 5 June, even though it now
// starts on 6 June.
TEST_F(ScheduleCommandsTest, MovingAnOccurrenceMovesAOneOffEventOrOnlyThatOccurrence)
{
    auto* move = new MoveScheduledEventInstanceCommand(instanceOf(oneOff, JUNE_1), QDateTime(QDate(2026, 6, 3), QTime(20, 0)));
    EXPECT_EQ(move->text(), QStringLiteral("Move Event Instance"));
    pushAndCompare(move, [this] {
        EXPECT_EQ(eventState(oneOff), "2026-06-03 20:00 for 7200s; rule 0/1 until 2 -1 ; target 48/0");
    });

    const std::string series = "2026-06-01 18:00 for 3600s; rule 1/1 until 2 -1 ; ";
    pushAndCompare(new MoveScheduledEventInstanceCommand(instanceOf(daily, QDate(2026, 6, 5)),
                                                         QDateTime(QDate(2026, 6, 6), QTime(7, 0))),
                   [&] {
                       EXPECT_EQ(eventState(daily), series + "on 2026-06-05: 2026-06-06 07:00 for 3600s; target 47/0");
                   });
}

// Unlike a move, which keeps the length, a new start keeps the end. The one-off ran from 18:00 for
// 7200 seconds, so starting at 19:00 leaves 3600.
TEST_F(ScheduleCommandsTest, ANewStartKeepsADurationEndWhereItWas)
{
    auto* start = new SetEventInstanceStartCommand(instanceOf(oneOff, JUNE_1), QDateTime(JUNE_1, QTime(19, 0)));
    EXPECT_EQ(start->text(), QStringLiteral("Set Event Instance Start"));
    pushAndCompare(start, [this] {
        EXPECT_EQ(eventState(oneOff), "2026-06-01 19:00 for 3600s; rule 0/1 until 2 -1 ; target 48/0")
            << "still ending at 20:00";
    });

    // One occurrence of a recurring event: its own change, made from the series.
    pushAndCompare(new SetEventInstanceStartCommand(instanceOf(daily, QDate(2026, 6, 4)), QDateTime(QDate(2026, 6, 4), QTime(17, 0))),
                   [this] {
                       // The daily occurrence ends at 19:00, so a start one hour earlier makes it
                       // 7200 seconds long.
                       EXPECT_EQ(eventState(daily), "2026-06-01 18:00 for 3600s; rule 1/1 until 2 -1 ; "
                                                    "on 2026-06-04: 2026-06-04 17:00 for 7200s; target 47/0");
                   });

    // An automatic end stays automatic.
    pushAndCompare(new SetEventInstanceStartCommand(instanceOf(tuesdays, QDate(2026, 6, 16)),
                                                    QDateTime(QDate(2026, 6, 16), QTime(10, 30))),
                   [this] {
                       EXPECT_EQ(eventState(tuesdays), "2026-06-02 09:00 auto; rule 2/1 until 1 5 ; "
                                                       "on 2026-06-16: 2026-06-16 10:30 auto; target -1/-1");
                   });
}

// The end is stored as a date and time and may fall on the next day, as 01:30 does here. A
// recurring event gets a change of its own even for its first occurrence, while the base keeps its
// automatic end.
TEST_F(ScheduleCommandsTest, ANewEndIsADateAndTime)
{
    auto* end = new SetEventInstanceEndCommand(instanceOf(tuesdays, JUNE_1.addDays(1)), QDateTime(JUNE_1.addDays(2), QTime(1, 30)));
    EXPECT_EQ(end->text(), QStringLiteral("Set Event Instance End"));
    pushAndCompare(end, [this] {
        EXPECT_EQ(eventState(tuesdays), "2026-06-02 09:00 auto; rule 2/1 until 1 5 ; "
                                        "on 2026-06-02: 2026-06-02 09:00 to 2026-06-03 01:30; target -1/-1");
    });
    // For a one-off the base extent itself takes the new end, which replaces the stored duration
    // of 7200 seconds.
    pushAndCompare(new SetEventInstanceEndCommand(instanceOf(oneOff, JUNE_1), QDateTime(JUNE_1, QTime(21, 30))), [this] {
        EXPECT_EQ(eventState(oneOff), "2026-06-01 18:00 to 2026-06-01 21:30; rule 0/1 until 2 -1 ; target 48/0");
    });
}

TEST_F(ScheduleCommandsTest, AnEventThatActivatesATagInsteadOfASceneMovesBetweenTheirUsers)
{
    // The text follows the kind, 48 for a scene and 47 for a tag; another kind gives an empty
    // text. These two commands are never pushed.
    EXPECT_EQ(SetEventDataObjectCommand(0, 48, 1).text(), QStringLiteral("Set Event Scene"));
    EXPECT_EQ(SetEventDataObjectCommand(0, 5, 1).text(), QString());
    auto* command = new SetEventDataObjectCommand(int32_t(oneOff), 47, int32_t(tag));
    EXPECT_EQ(command->text(), QStringLiteral("Set Event Tag"));
    pushAndCompare(command, [this] {
        // The one-off must leave scene 0 and join the daily event under the tag. It was created
        // first and has the lower id, so it is listed first.
        EXPECT_EQ(facts(), (QStringList{QStringLiteral("tag events %1,%2").arg(oneOff).arg(daily),
                                        QStringLiteral("scene 0 events "), QStringLiteral("scene 1 events ")}));
        EXPECT_EQ(command_test::CommandTest::stack().count(), 1);
    });
    // The Tuesday event starts with target -1/-1, so undo has to return it to no target at all.
    pushAndCompare(new SetEventDataObjectCommand(int32_t(tuesdays), 48, 1), [this] {
        EXPECT_EQ(facts().at(2), QStringLiteral("scene 1 events %1").arg(tuesdays)) << "an event that had none";
    });
    // A -1 as event, kind or object is enough for a refusal, and none of the three raises a
    // message box.
    for (auto* refused : {new SetEventDataObjectCommand(-1, 48, 1), new SetEventDataObjectCommand(int32_t(daily), -1, 1),
                          new SetEventDataObjectCommand(int32_t(daily), 48, -1)})
        EXPECT_FALSE(undo.push(refused));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ScheduleCommandsTest, ARunThatFailsIsReportedAndLeavesTheCommandAsItWas)
{
    auto* command = new SetEventDataObjectCommand(int32_t(oneOff), 47, int32_t(tag));
    ASSERT_TRUE(undo.push(command));
    // After a run the command holds the target it replaced, here kind 48 and object 0, so that
    // undo and redo are the same exchange.
    EXPECT_EQ(command->kind(), 48) << "the next run puts the scene back";
    // Deleting the event outside the undo stack makes the coming undo fail on a missing object.
    inContext([this] { PellixOperations::deleteScheduledEvent(oneOff); });
    const std::string before = state();
    QStringList reported;
    const auto previous = Korvel::archiveErrorHook;
    // The hook is global and this lambda refers to local variables, so the previous hook is put
    // back right after the undo.
    Korvel::archiveErrorHook = [&](const QString& text, const Archive::archive_exception&) { reported << text; };
    stack().undo();
    Korvel::archiveErrorHook = previous;
    // The name is still "Set Event Tag" although the command now holds kind 48, so the text does
    // not follow the exchanged values.
    EXPECT_EQ(reported, QStringList{QStringLiteral("Set Event Tag command")});
    EXPECT_EQ(state(), before);
    // The exchange may only take effect when the run succeeds. A failed undo that swapped the
    // values anyway would leave the tag here instead of scene 0.
    EXPECT_EQ(command->kind(), 48);
    EXPECT_EQ(command->objectId(), 0);
}

TEST_F(ScheduleCommandsTest, StaleEventsAndInstancesAreRefusedWithAMessage)
{
    inContext([this] { PellixOperations::deleteScheduledEvent(daily); });
    const std::string before = state();
    const int32_t gone = int32_t(daily);
    // A valid time, so that each refusal comes from the missing event or occurrence. An invalid
    // time is refused too, but without a message.
    const QDateTime later(QDate(2026, 6, 5), QTime(20, 0));
    const QString missing = QStringLiteral("The scheduled event no longer exists.");
    // The last two entries show that the create functions still return a command for a missing
    // event. The refusal and its message come with the push.
    std::vector<ArchiveCommand*> commands{
        new AddOrRemoveExceptionsCommand(gone, {QDate(2026, 6, 5), QDate(2026, 6, 5)}, true),
        new DeleteFirstInstanceCommand(gone),
        new MoveScheduledEventInstanceCommand(instanceOf(daily, JUNE_1), later),
        new RemoveScheduledEventCommand(gone),
        new SetEventDataObjectCommand(gone, 48, 1),
        new SetEventInstanceStartCommand(instanceOf(daily, JUNE_1), later),
        new SetEventInstanceEndCommand(instanceOf(daily, JUNE_1), later),
        createDeleteEventInstanceCommand(gone, JUNE_1).release(),
        createRemoveScheduledEventCommand(gone, QDate(2026, 7, 1)).release(),
    };
    QStringList expected;
    for (ArchiveCommand* command : commands) {
        // The text is read before the push because the pointer is given away there. The box title
        // is the command's own text, and the boxes must appear in the order of the pushes.
        expected << command->text() + QStringLiteral(": ") + missing;
        EXPECT_FALSE(undo.push(command));
    }
    EXPECT_EQ(boxes, expected);

    // Occurrences the event does not have (the Tuesday event has no Wednesday, and none
    // after its fifth), and a first occurrence with nothing after it.
    boxes.clear();
    const QString noInstance = QStringLiteral("The event instance no longer exists.");
    EXPECT_FALSE(undo.push(new MoveScheduledEventInstanceCommand(instanceOf(tuesdays, QDate(2026, 6, 3)), later)));
    // 7 July is a Tuesday but would be the sixth, so it is the count and not the weekday that
    // rules it out.
    EXPECT_FALSE(undo.push(new SetEventInstanceStartCommand(instanceOf(tuesdays, QDate(2026, 7, 7)), later)));
    EXPECT_FALSE(undo.push(new SetEventInstanceEndCommand(instanceOf(tuesdays, QDate(2026, 6, 3)), later)));
    inContext([this] { Archive::edit<SchedulingEvent>(tuesdays)->recurrenceEnd.setCount(1); });
    EXPECT_FALSE(undo.push(new DeleteFirstInstanceCommand(int32_t(tuesdays))));
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("Move Event Instance: ") + noInstance,
                                  QStringLiteral("Set Event Instance Start: ") + noInstance,
                                  QStringLiteral("Set Event Instance End: ") + noInstance,
                                  QStringLiteral("Delete Event Instance: The event has no later instance to start from.")}));
    // With the count at 1 the create function chooses removal, whereas the first-instance command
    // built directly above was refused.
    EXPECT_TRUE(dynamic_cast<RemoveScheduledEventCommand*>(
        createDeleteEventInstanceCommand(int32_t(tuesdays), JUNE_1.addDays(1)).get()))
        << "one occurrence left: the event goes";

    // Event id -1 and invalid times are refused without a word.
    boxes.clear();
    for (ArchiveCommand* command : std::vector<ArchiveCommand*>{
             new AddOrRemoveExceptionsCommand(-1, {JUNE_1, JUNE_1}, true), new DeleteFirstInstanceCommand(-1),
             new RemoveScheduledEventCommand(-1),
             new MoveScheduledEventInstanceCommand(instanceOf(oneOff, JUNE_1), QDateTime()),
             new SetEventInstanceStartCommand(instanceOf(oneOff, JUNE_1), QDateTime()),
             new SetEventInstanceEndCommand(Instance(int32_t(oneOff), QDateTime(), 60, QDate()), later)})
        EXPECT_FALSE(undo.push(command));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(stack().count(), 0);
    // The count was lowered by a direct edit, which has no undo step, so it is set back by hand
    // before the state is compared with the one saved at the start.
    inContext([this] { Archive::edit<SchedulingEvent>(tuesdays)->recurrenceEnd.setCount(5); });
    EXPECT_EQ(state(), before);
}

} // namespace
} // namespace schedule_commands_test
