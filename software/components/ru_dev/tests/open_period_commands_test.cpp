/*
 * Exercises the undoable commands that shift, resize and delete opening periods, along with the
 * operations beneath them. SetUp stores two tag sets with built schedules and keeps the period
 * ids; each test pushes commands on the undo stack and compares a text picture of the stored state
 * before and after. A period is known by the object id of its scheduling event, so one number
 * finds both the period in its set and the event in the archive. Refused commands are told apart
 * by the message boxes recorded and by an unchanged state.
 */
#include <gtest/gtest.h>

#include <string>

#include <QMessageBox>

#include "appengine/usage_tracker.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "operation_test_support.h"
#include "ru_dev/commands/open_period_commands.h"
#include "ru_dev/operations/open_period_operations.h"
#include "ru_dev/operations/schedule_builder.h"
#include "ru_dev/operations/tag_operations.h"
#include "tags/open_period.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"

namespace open_period_commands_test {
namespace {

using Zelvo::SchedulingEvent;

// Numbered from Sunday as 0, whereas Qt's dayOfWeek() runs from Monday as 1 to Sunday as 7. The
// two agree from Monday to Saturday, and taking Qt's number modulo 7 turns its Sunday into 0.
enum Weekday : int32_t
{
    Sunday,
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday
};

// Days appear as Weekday numbers, so Monday 22:00 to Tuesday 02:00 reads "1 22:00 - 2 02:00". The
// expected texts in the tests are written in this form.
QString periodText(const OpenPeriod& period)
{
    return QStringLiteral("%1 %2 - %3 %4")
        .arg(period.startDay)
        .arg(period.startTime.toString(QStringLiteral("HH:mm")))
        .arg(period.endDay)
        .arg(period.endTime.toString(QStringLiteral("HH:mm")));
}

// An opening-times tag set ("Closed", then the "Open" tag) open Monday 22:00 to Tuesday
// 02:00 (period p0), Monday 09:00 to 17:00 (p1) and Monday 09:00 to Monday 09:00, a whole
// week (p2), with the schedule built: each period has its event. A second opening-times
// set holds one period of its own (other). Message boxes are recorded.
class OpenPeriodCommandsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        setId = addOpeningTimes({{Monday, QTime(22, 0), Tuesday, QTime(2, 0)},
                                 {Monday, QTime(9, 0), Monday, QTime(17, 0)},
                                 {Monday, QTime(9, 0), Monday, QTime(9, 0)}});
        otherSetId = addOpeningTimes({{Friday, QTime(8, 0), Friday, QTime(12, 0)}});
        // Read only after the schedule is built, because the ids are those of the events. They
        // follow the order of the specs: periods[0] is p0, periods[1] is p1 and periods[2] is p2.
        for (const OpenPeriod& period : tagSet().periods)
            periods.push_back(int32_t(period.eventId));
        otherPeriod = int32_t(Archive::get<OpeningTimesTagSet>(Archive::ObjectId(otherSetId))->periods.at(0).eventId);
        // Replaces the modal dialog, which would otherwise wait for a user, and records "title:
        // text", the form the expectations compare.
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { boxes << box.windowTitle() + ": " + box.text(); });
    }
    // The runner captured this fixture's pointer. Left installed, a message box in a later test
    // would append to the boxes of a destroyed object.
    void TearDown() override { Korvel::setMessageBoxRunner({}); }

    // Days are Weekday numbers. An end at or before the start is allowed and means that the period
    // runs on past the end of the week.
    struct PeriodSpec
    {
        int32_t startDay;
        QTime start;
        int32_t endDay;
        QTime end;
    };

    // Builds one set inside a single edit context and hands its id out through the captured
    // variable, since the context is closed by the time the function returns.
    int32_t addOpeningTimes(std::initializer_list<PeriodSpec> specs)
    {
        int32_t id = -1;
        inContext([&] {
            auto set = Archive::create<OpeningTimesTagSet>();
            UsageTracker::addTagSet(*set);
            id = int32_t(set->objectId());
            auto closed = Archive::create<Tag>();
            // The order of the two tags matters: the tag added second sits at position 1, which is
            // where openTag(), state() and indexFacts() look for the Open tag.
            PellixOperations::addTagToTagSet(*closed, Archive::ObjectId(id));
            auto open = Archive::create<ComplexScheduleTag>();
            PellixOperations::addTagToTagSet(*open, Archive::ObjectId(id));
            for (const PeriodSpec& spec : specs)
                ZelvoOperations::addOpenPeriod(uint8_t(spec.startDay), spec.start, uint8_t(spec.endDay), spec.end, id);
            // Comes after the last period is added, so that one rebuild covers them all and the
            // event ids read in SetUp exist.
            ScheduleBuilder(Archive::CURRENT_DATABASE).rebuildTagSetSchedule(Archive::ObjectId(id));
        });
        return id;
    }

    // Looks the set up again at each call, so a check made after an undo or redo sees the set as
    // it is stored at that moment.
    const OpeningTimesTagSet& tagSet() const { return *Archive::get<OpeningTimesTagSet>(Archive::ObjectId(setId)); }
    Archive::ObjectId openTag() const { return tagSet().tagAt(1); }

    // Gives "none" for an id the set does not hold, so a missing period fails as a readable text
    // difference instead of a null dereference.
    QString period(int32_t periodId) const
    {
        const OpenPeriod* found = tagSet().findPeriod(uint32_t(periodId));
        return found ? periodText(*found) : QStringLiteral("none");
    }

    // The periods, the Open tags' event lists, the events and the index's events of the
    // Open tags.
    std::string state() const
    {
        QStringList rows;
        for (const int32_t set : {setId, otherSetId}) {
            const auto stored = Archive::get<OpeningTimesTagSet>(Archive::ObjectId(set));
            for (const OpenPeriod& p : stored->periods)
                rows << QStringLiteral("set %1 period %2: %3").arg(set).arg(p.eventId).arg(periodText(p));
            const auto open = Archive::get<ComplexScheduleTag>(stored->tagAt(1));
            QStringList ids;
            for (const uint32_t id : open->scheduleEventIds)
                ids << QString::number(id);
            rows << QStringLiteral("open tag %1 [%2]").arg(stored->tagAt(1)).arg(ids.join(QLatin1Char(',')));
        }
        // Walks the scheduling events of the whole archive, not just those the two tags list, so
        // an event left behind by a deletion shows up as a difference too. The weekly days are
        // printed in base 2, one digit per bit.
        for (auto it = Archive::iterate<SchedulingEvent>(); it.advance();)
            rows << QStringLiteral("event %1 tag %2 %3 %4 - %5 %6 days %7")
                        .arg(it.current().objectId())
                        .arg(it->targetObjectId)
                        .arg(it->baseExtent.getStartDate().toString(Qt::ISODate))
                        .arg(it->baseExtent.getStartTime().toString(QStringLiteral("HH:mm")))
                        .arg(it->baseExtent.getEndDate().toString(Qt::ISODate))
                        .arg(it->baseExtent.getEndTime().toString(QStringLiteral("HH:mm")))
                        .arg(it->rule.weeklyDays(), 0, 2);
        rows << indexFacts();
        return rows.join(QLatin1Char('\n')).toStdString();
    }

    // Kept apart from state() because these rows alone can be compared with a rebuilt usage index.
    // The answer comes from the index, not from the tag's own event list.
    QStringList indexFacts() const
    {
        QStringList facts;
        for (const int32_t set : {setId, otherSetId}) {
            const Archive::ObjectId open = Archive::get<TagSet>(Archive::ObjectId(set))->tagAt(1);
            const bitvector events = UsageTracker::eventsForTag(int32_t(open));
            QStringList ids;
            for (size_t id = events.find_first(); id != bitvector::npos; id = events.find_next(id))
                ids << QString::number(id);
            facts << QStringLiteral("events of %1: %2").arg(open).arg(ids.join(QLatin1Char(',')));
        }
        return facts;
    }

    // Push, undo, redo twice, with the usage index checked against a rebuild after each.
    void pushAndCompare(StackableCommand* command, const std::function<void()>& checkDone = {})
    {
        // The command is left applied at the end, so a test can call undo() itself to look at the
        // old values, or push a further command on top.
        pushAndCompareWithIndex(command, [this] { return state(); }, [this] { return indexFacts(); }, checkDone);
    }

    int32_t setId = -1;
    int32_t otherSetId = -1;
    std::vector<int32_t> periods;
    // A period that exists, but in the second set. It shows that a command checks membership in
    // the given set and not merely that the id is in use.
    int32_t otherPeriod = -1;
    QStringList boxes;
};

TEST_F(OpenPeriodCommandsTest, TheScheduleHasOneWeeklyEventPerPeriodOnTheOpenTag)
{
    ASSERT_EQ(periods.size(), 3u);
    EXPECT_EQ(Archive::get<ComplexScheduleTag>(openTag())->scheduleEventIds,
              (std::vector<uint32_t>(periods.begin(), periods.end())));
    // p0 crosses midnight and still has one event, starting on Monday and ending on Tuesday,
    // rather than one part for each day.
    const auto event = Archive::get<SchedulingEvent>(Archive::ObjectId(periods[0]));
    EXPECT_EQ(event->targetObjectId, openTag());
    EXPECT_EQ(event->baseExtent.getStartDate().dayOfWeek(), Qt::Monday);
    EXPECT_EQ(event->baseExtent.getEndDate().dayOfWeek(), Qt::Tuesday);
}

// Shifting keeps the length, wrapping over midnight and the end of the week.
TEST_F(OpenPeriodCommandsTest, AShiftMovesTheStartAndKeepsTheLength)
{
    // Lengths carried over: p0 lasts four hours, p1 eight and p2 a whole week, so p2's end equals
    // its start again. In the last row Saturday 23:30 plus four hours is Sunday 03:30, so the day
    // goes from 6 back to 0.
    const struct
    {
        size_t period;
        Weekday day;
        QTime time;
        const char* expected;
    } cases[] = {
        {0, Friday, QTime(23, 0), "5 23:00 - 6 03:00"},
        {1, Sunday, QTime(10, 0), "0 10:00 - 0 18:00"},
        {2, Wednesday, QTime(8, 0), "3 08:00 - 3 08:00"},
        {0, Saturday, QTime(23, 30), "6 23:30 - 0 03:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The id is taken once and used after the move as well: a shift changes the period in
        // place and does not give it a new event id.
        const int32_t id = periods[c.period];
        const QString before = period(id);
        auto* command = new MoveOpenPeriodCommand(id, c.day, c.time, setId);
        EXPECT_EQ(command->text(), QStringLiteral("Shift Open Period"));
        pushAndCompare(command, [&] {
            EXPECT_EQ(period(id), QLatin1String(c.expected));
            // The period's own event follows it.
            const auto event = Archive::get<SchedulingEvent>(Archive::ObjectId(id));
            EXPECT_EQ(event->baseExtent.getStartDate().dayOfWeek() % 7, int(c.day));
            EXPECT_EQ(event->baseExtent.getStartTime(), c.time);
        });
        // Restores the original times before the next row, as p0 is used twice and its expected
        // texts assume the original length.
        stack().undo();
        EXPECT_EQ(period(id), before);
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(OpenPeriodCommandsTest, StartAndEndAreStoredAsGivenAndAnEarlierEndSpansTheWeek)
{
    // Only the end changes; the start stays at Monday 09:00. This command is not undone, so the
    // next one works on its result.
    auto* end = new SetOpenPeriodEndCommand(periods[1], Saturday, QTime(1, 0), setId);
    EXPECT_EQ(end->text(), QStringLiteral("Set Open Period End"));
    pushAndCompare(end, [this] { EXPECT_EQ(period(periods[1]), QStringLiteral("1 09:00 - 6 01:00")); });

    // Monday 09:00 to Sunday 12:00: nothing is clamped, the period runs six days.
    pushAndCompare(new SetOpenPeriodEndCommand(periods[1], Sunday, QTime(12, 0), setId), [this] {
        EXPECT_EQ(period(periods[1]), QStringLiteral("1 09:00 - 0 12:00"));
        // Monday 09:00 to Sunday 09:00 is six days, and three more hours reach 12:00: 518400 +
        // 10800 = 529200 seconds. Sunday's number 0 is below Monday's 1, so the length has to be
        // counted across the end of the week.
        EXPECT_EQ(tagSet().findPeriod(uint32_t(periods[1]))->duration(), 6 * 86400 + 3 * 3600);
        const auto event = Archive::get<SchedulingEvent>(Archive::ObjectId(periods[1]));
        EXPECT_EQ(event->baseExtent.getStartDate().daysTo(event->baseExtent.getEndDate()), 6);
    });

    auto* start = new SetOpenPeriodStartCommand(periods[0], Thursday, QTime(20, 15), setId);
    EXPECT_EQ(start->text(), QStringLiteral("Set Open Period Start"));
    // The end stays at Tuesday 02:00, now an earlier weekday than the start, so the period wraps
    // into the following week instead of being turned round or shortened.
    pushAndCompare(start, [this] { EXPECT_EQ(period(periods[0]), QStringLiteral("4 20:15 - 2 02:00")); });
}

TEST_F(OpenPeriodCommandsTest, DeletedPeriodsComeBackWithTheirEventsUnderTheirIds)
{
    const QString kept = period(periods[1]);
    // Fetched before the deletion so that its address can be compared afterwards; an event rebuilt
    // with equal values would not pass.
    const auto keptEvent = Archive::get<SchedulingEvent>(Archive::ObjectId(periods[1]));
    // The command takes its periods as a bit set indexed by period id, so the size has to exceed
    // the largest id used here.
    bitvector both(1000);
    both.set(size_t(periods[0]));
    both.set(size_t(periods[2]));
    auto* command = new DeleteOpenPeriodCommand(both, setId);
    EXPECT_EQ(command->text(), QStringLiteral("Delete Open Period"));
    pushAndCompare(command, [&] {
        EXPECT_EQ(tagSet().periods.size(), 1u);
        EXPECT_FALSE(Archive::get<SchedulingEvent>(Archive::ObjectId(periods[0])));
        EXPECT_FALSE(Archive::get<SchedulingEvent>(Archive::ObjectId(periods[2])));
        EXPECT_EQ(Archive::get<ComplexScheduleTag>(openTag())->scheduleEventIds,
                  std::vector<uint32_t>{uint32_t(periods[1])});
        // The other period's event is the very object it was.
        EXPECT_EQ(Archive::get<SchedulingEvent>(Archive::ObjectId(periods[1])).get(), keptEvent.get());
        EXPECT_EQ(period(periods[1]), kept);
    });
    stack().undo();
    // Both checks use the ids from before the deletion, so the undo must restore the periods and
    // events under those same numbers.
    EXPECT_EQ(period(periods[0]), QStringLiteral("1 22:00 - 2 02:00"));
    EXPECT_EQ(Archive::get<SchedulingEvent>(Archive::ObjectId(periods[2]))->targetObjectId, openTag());
}

TEST_F(OpenPeriodCommandsTest, MissingIdsAreRefusedSilentlyAndGoneOnesWithAMessage)
{
    bitvector none(1000);
    bitvector first(1000);
    first.set(size_t(periods[0]));
    // Arguments that can be seen to be unusable without looking in the archive: an empty
    // selection, an id of -1, weekday 7 when the last is 6, and an invalid QTime. Each push
    // returns false and no box appears.
    EXPECT_FALSE(undo.push(new DeleteOpenPeriodCommand(none, setId))) << "no period";
    EXPECT_FALSE(undo.push(new DeleteOpenPeriodCommand(first, -1))) << "no set";
    EXPECT_FALSE(undo.push(new MoveOpenPeriodCommand(-1, Monday, QTime(1, 0), setId)));
    EXPECT_FALSE(undo.push(new SetOpenPeriodEndCommand(periods[0], Monday, QTime(1, 0), -1)));
    EXPECT_FALSE(undo.push(new SetOpenPeriodStartCommand(periods[0], 7, QTime(1, 0), setId))) << "no such weekday";
    EXPECT_FALSE(undo.push(new SetOpenPeriodStartCommand(periods[0], Monday, QTime(), setId))) << "no time";
    EXPECT_TRUE(boxes.isEmpty());

    // A period that was deleted meanwhile, one of another set, a set that has gone.
    bitvector gone(1000);
    // The last index that a set of 1000 bits can hold, standing for an id that no period here has.
    gone.set(999);
    bitvector ofOtherSet(1000);
    ofOtherSet.set(size_t(otherPeriod));
    const std::string before = state();
    EXPECT_FALSE(undo.push(new DeleteOpenPeriodCommand(gone, setId)));
    EXPECT_FALSE(undo.push(new DeleteOpenPeriodCommand(ofOtherSet, setId)));
    EXPECT_FALSE(undo.push(new MoveOpenPeriodCommand(999, Monday, QTime(1, 0), setId)));
    EXPECT_FALSE(undo.push(new SetOpenPeriodEndCommand(otherPeriod, Monday, QTime(1, 0), setId)));
    EXPECT_FALSE(undo.push(new SetOpenPeriodStartCommand(periods[0], Monday, QTime(1, 0), 39)));
    // One message per refused push, in push order. The title is the command's own text, and a
    // missing set gets the same wording as a missing period.
    EXPECT_EQ(boxes, QStringList({QStringLiteral("Delete Open Period: The open period no longer exists."),
                                  QStringLiteral("Delete Open Period: The open period no longer exists."),
                                  QStringLiteral("Shift Open Period: The open period no longer exists."),
                                  QStringLiteral("Set Open Period End: The open period no longer exists."),
                                  QStringLiteral("Set Open Period Start: The open period no longer exists.")}));
    EXPECT_EQ(state(), before);
    // Refused commands must not stay on the stack, or a later undo would revert a change that was
    // never made.
    EXPECT_EQ(stack().count(), 0);
}

// Called by other code with a period the set does not hold, the operations change nothing:
// a move aborts its edit (the program goes on), a deletion leaves alone the event of that
// id, which is another set's.
TEST_F(OpenPeriodCommandsTest, OperationsLeaveWhatTheSetDoesNotHold)
{
    const std::string before = state();
    std::vector<QString> errors;
    // The hook is global and the replacement refers to the local errors list, so the old one is
    // put back as soon as the push returns.
    const auto previous = Korvel::archiveErrorHook;
    Korvel::archiveErrorHook = [&](const QString&, const Archive::archive_exception& error) {
        errors.push_back(QString::number(error.code()));
    };
    // Wrapped in a command so that the operation runs in the runner's edit context. The abort then
    // appears as a failed push and exactly one reported error.
    EXPECT_FALSE(undo.push(new operation_test::OperationCommand(
        [this] { ZelvoOperations::moveOpenPeriod(otherPeriod, Monday, QTime(1, 0), setId); }, [] {})));
    Korvel::archiveErrorHook = previous;
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(state(), before);

    // The deletion does not go through a command here. state() lists both sets, so losing the
    // other set's period or its event would show.
    inContext([this] { ZelvoOperations::deleteOpenPeriod(otherPeriod, setId); });
    EXPECT_EQ(state(), before);
}

} // namespace
} // namespace open_period_commands_test
