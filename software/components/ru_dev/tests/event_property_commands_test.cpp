/*
 * Checks the undoable commands that change a scheduled event's start, end, duration and
 * recurrence, from their construction to their effect on stored events. Tests of factories, titles
 * and the dropping of changed occurrences work on plain objects; the others use a fixture that
 * stores an event, pushes commands through the undo stack and reads the event back. There an event
 * is flattened into one line of text, so a single comparison before and after a run, an undo or a
 * redo covers its extent, rule, recurrence end, changed occurrences and excluded ranges. Message
 * boxes go into a list, which lets a test tell a silent refusal from a reported one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QMessageBox>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "ru_dev/commands/event_property_commands.h"
#include "util/scheduling_event.h"

namespace event_property_commands_test {
namespace {

using Scheduling::AstroTime;
using Scheduling::AstroType;
using Scheduling::EventEndType;
using Scheduling::RecurrenceEndType;
using Scheduling::RecurrenceRule;
using Scheduling::RecurrenceType;
using Zelvo::SchedulingEvent;
using Command = std::unique_ptr<SetEventPropertyCommand>;

// Prints "-" for an invalid date, whose own text would be empty. A recurrence end without a date
// therefore reads "date -" in the state line instead of leaving a gap that is easy to miss in a
// failure message.
QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QStringLiteral("-");
}

// Writes the type as its number and the offset with an explicit sign. A negative offset brings its
// own minus, so a plus is added for the rest: sunset with 600 gives "astro 3+600", sunrise with
// -300 gives "astro 2-300", and zero would end in "+0".
QString astroText(const AstroTime& astro)
{
    const QString sign = astro.offset < 0 ? QString() : QStringLiteral("+");
    return QStringLiteral("astro %1%2%3").arg(int(astro.type)).arg(sign).arg(astro.offset);
}

// An extent in one line: its start, its end type and what that end type keeps.
QString extentText(const Scheduling::Extent& extent)
{
    // The start date is printed for both kinds of start; what follows it is either the
    // astronomical time or the clock time, never both. The expected strings in the tests depend on
    // this exact layout.
    QString text = QStringLiteral("start %1 ").arg(dateText(extent.getStartDate()));
    text += extent.startIsAstro() ? astroText(extent.getStartAstroTime()) : extent.getStartTime().toString();
    // Each end type prints just the fields that belong to it, so a leftover duration behind a date
    // end does not show up here. Auto has nothing to add and leaves the switch for the last
    // return.
    switch (extent.getEndType()) {
    case EventEndType::Duration:
        return text + QStringLiteral(" for %1 s").arg(extent.getDuration());
    case EventEndType::DateAndTime:
        return text + QStringLiteral(" to %1 %2").arg(dateText(extent.getEndDate()), extent.getEndTime().toString());
    case EventEndType::AstronomicalEvent:
        return text
            + QStringLiteral(" to %1 %2").arg(dateText(extent.getEndDate()), astroText(extent.getEndAstroTime()));
    case EventEndType::Auto:
        break;
    }
    return text + QStringLiteral(" auto");
}

// The series dates of an event's changed occurrences.
std::vector<QDate> changeDates(const Scheduling::EventSeries& series)
{
    // These are the keys of the exceptions, not the start dates of the changed extents. An
    // occurrence of 8 June that was moved to 9 June is still listed as 8 June.
    std::vector<QDate> dates;
    for (const auto& [date, extent] : series.exceptions)
        dates.push_back(date);
    return dates;
}

// The first Monday of June 2026, a Monday.
const QDate kJune1(2026, 6, 1);

// Day numbers keep the tables short. June 2026 starts on a Monday, so 1, 8 and 15 are Mondays, 3
// and 10 Wednesdays, 5 and 12 Fridays.
QDate june(int day)
{
    return QDate(2026, 6, day);
}

// A project with events made directly in the database; message boxes are recorded with
// their title.
class EventPropertyCommandsTest : public command_test::CommandTest
{
protected:
    // Replaces the way message boxes are run, so that a refused command adds a line to the list
    // instead of waiting for someone to close a dialog. The base class is set up first.
    void SetUp() override
    {
        CommandTest::SetUp();
        Korvel::setMessageBoxRunner([this](QMessageBox& box) {
            boxes << box.windowTitle() + QStringLiteral(": ") + box.text();
        });
    }
    // The recorder holds a pointer to this fixture, so an empty function takes its place before
    // the fixture is destroyed.
    void TearDown() override { Korvel::setMessageBoxRunner({}); }

    // A daily event from 1 June, 18:00 for two hours, recurring forever; configure changes
    // it before it is stored.
    int32_t addEvent(const std::function<void(SchedulingEvent&)>& configure = {})
    {
        // The id is handed out through this variable because the event pointer lives inside the
        // lambda. Tests keep the id and read the event again after each command.
        int32_t id = -1;
        // The event is created without a command, so it leaves nothing on the undo stack. The
        // tests that count stack entries start from zero even after several calls.
        inContext([&] {
            auto event = Archive::create<SchedulingEvent>();
            event->baseExtent.setStartDateOnly(kJune1);
            event->baseExtent.setStartTime(QTime(18, 0));
            event->baseExtent.setDuration(7200);
            event->rule.setType(RecurrenceType::Daily);
            // The default argument and a null pointer both give an empty function, and calling one
            // would throw. The check lets tests leave the event as it is.
            if (configure)
                configure(*event);
            id = int32_t(event->objectId());
        });
        return id;
    }

    // Changed occurrences on the given days of June, each starting an hour later.
    static std::function<void(SchedulingEvent&)> withChangesOn(std::vector<int> days)
    {
        // Copies the list of days into the returned function, which is called after this one has
        // returned. Each named day gets its own extent, and the new start of 19:00 differs from
        // the series start of 18:00, so a lost or rebuilt change is visible in the state line.
        return [days](SchedulingEvent& event) {
            for (const int day : days)
                event.exceptionFor(june(day)).setStartTime(QTime(19, 0));
        };
    }

    // Reads the stored event by its id. For a removed event the result is null, which is why the
    // state function tests it before use.
    static Archive::ConstObjectPtr<SchedulingEvent> event(int32_t id)
    {
        return Archive::get<SchedulingEvent>(Archive::ObjectId(id));
    }

    // Everything the commands may change of an event, one line.
    static std::string state(int32_t id)
    {
        // Holds on to one object for the whole line, so that its parts describe the same moment.
        const auto e = event(id);
        if (!e)
            return "gone";
        QStringList parts;
        // The parts come in a fixed order, with changed occurrences and suspended ranges last
        // because their number varies. Tests search the line for fragments such as "ends 1 count 3
        // date - annually 0", so a changed label or order breaks them.
        parts << extentText(e->baseExtent);
        parts << QStringLiteral("rule %1/%2 days %3")
                     .arg(int(e->rule.type()))
                     .arg(e->rule.frequency())
                     .arg(e->rule.weeklyDays(), 0, 16);
        parts << QStringLiteral("ends %1 count %2 date %3 annually %4")
                     .arg(int(e->recurrenceEnd.type()))
                     .arg(e->recurrenceEnd.count())
                     .arg(dateText(e->recurrenceEnd.date()))
                     .arg(e->recurAnnually);
        for (const auto& [date, extent] : e->exceptions)
            parts << dateText(date) + QStringLiteral(" = ") + extentText(extent);
        for (const Scheduling::DateRange& range : e->excludedRanges)
            parts << QStringLiteral("suspended %1..%2").arg(dateText(range.from), dateText(range.to));
        return parts.join(QStringLiteral("; ")).toStdString();
    }

    // Hands over a function rather than a finished text, so the helper can read the event anew at
    // each point it compares. The command is given up to the undo stack, which is why callers
    // release their unique pointer. Afterwards the change is in effect, and callers go on to check
    // the changed event.
    void pushAndCompare(StackableCommand* command, int32_t eventId)
    {
        pushAndCompareTwice(command, [eventId] { return state(eventId); });
    }

    // One entry per box, in the order shown, as "title: text". The title is the text of the
    // command that was refused.
    QStringList boxes;
};

// Inspects commands that are never pushed, so event 7 need not exist. Each property of an extent
// appears twice, once for the series and once for an occurrence, and both forms must agree in
// title, mask and value and differ in the occurrence date alone.
TEST(EventPropertyCommandFactoriesTest, GiveEachChangeItsTitleMaskAndValue)
{
    using V = SetEventPropertyCommand::Value;
    // The occurrence date and the new date differ on purpose in the checks: a factory that mixed
    // up its two date parameters would report 12 June as the occurrence and 10 June as the value.
    const QDate on = june(10);
    const QDate date = june(12);
    const QTime time(21, 30);
    const AstroTime sunset{AstroType::Sunset, -900};
    // What one factory call must store. Fields that the command does not use are left as {} and
    // are compared too, so a factory that fills in an extra date, time or value fails its row.
    struct Row
    {
        std::function<Command()> make;
        const char* title;
        int32_t mask;
        QDate date;
        QTime time;
        V value;
        QDate occurrence;
    };
    // Each property has a bit of its own, and commands that set two properties carry both bits:
    // end date 0x40 with end time 0x80 gives 0xC0, and end date 0x40 with end astronomical time
    // 0x100 gives 0x140. The recurrence properties from 0x8000 upwards appear without an
    // occurrence, since they belong to the series.
    const std::vector<Row> rows = {
        {[&] { return createSetEventStartDateCommand(7, date); }, "Set Event Start Date", 0x4, date, {}, {}, {}},
        {[&] { return createSetEventStartDateCommand(7, on, date); }, "Set Event Start Date", 0x4, date, {}, {}, on},
        {[&] { return createSetEventStartTimeCommand(7, time); }, "Set Event Start Time", 0x8, {}, time, {}, {}},
        {[&] { return createSetEventStartTimeCommand(7, on, time); }, "Set Event Start Time", 0x8, {}, time, {}, on},
        {[&] { return createSetEventStartAstronomicalTimeCommand(7, sunset); }, "Set Event Start Astronomical Time",
         0x10, {}, {}, sunset, {}},
        {[&] { return createSetEventStartAstronomicalTimeCommand(7, on, sunset); },
         "Set Event Start Astronomical Time", 0x10, {}, {}, sunset, on},
        {[&] { return createSetEventEndTypeAutoCommand(7); }, "Set Event End Type to Auto", 0x20, {}, {},
         EventEndType::Auto, {}},
        {[&] { return createSetEventEndTypeAutoCommand(7, on); }, "Set Event End Type to Auto", 0x20, {}, {},
         EventEndType::Auto, on},
        {[&] { return createSetEventEndDateCommand(7, date); }, "Set Event End Date", 0x40, date, {}, {}, {}},
        {[&] { return createSetEventEndDateCommand(7, on, date); }, "Set Event End Date", 0x40, date, {}, {}, on},
        {[&] { return createSetEventEndTimeCommand(7, time); }, "Set Event End Time", 0x80, {}, time, {}, {}},
        {[&] { return createSetEventEndTimeCommand(7, on, time); }, "Set Event End Time", 0x80, {}, time, {}, on},
        {[&] { return createSetEventEndDateAndTimeCommand(7, date, time); }, "Set Event End Date and Time", 0xC0, date,
         time, {}, {}},
        {[&] { return createSetEventEndDateAndTimeCommand(7, on, date, time); }, "Set Event End Date and Time", 0xC0,
         date, time, {}, on},
        {[&] { return createSetEventEndAstronomicalTimeCommand(7, sunset); }, "Set Event End Astronomical Time", 0x100,
         {}, {}, sunset, {}},
        {[&] { return createSetEventEndAstronomicalTimeCommand(7, on, sunset); }, "Set Event End Astronomical Time",
         0x100, {}, {}, sunset, on},
        {[&] { return createSetEventEndDateAndAstronomicalTimeCommand(7, date, sunset); },
         "Set Event End Date and Astronomical Time", 0x140, date, {}, sunset, {}},
        {[&] { return createSetEventEndDateAndAstronomicalTimeCommand(7, on, date, sunset); },
         "Set Event End Date and Astronomical Time", 0x140, date, {}, sunset, on},
        {[&] { return createSetEventDurationCommand(7, int64_t(5400)); }, "Set Event Duration", 0x200, {}, {},
         int64_t(5400), {}},
        {[&] { return createSetEventDurationCommand(7, on, int64_t(5400)); }, "Set Event Duration", 0x200, {}, {},
         int64_t(5400), on},
        {[&] { return createSetEventRecurrenceForeverCommand(7); }, "Set Event Recurrence End Type to Forever", 0x8000,
         {}, {}, RecurrenceEndType::RecurForever, {}},
        {[&] { return createSetEventRecurrenceEndDateCommand(7, date); }, "Set Event Recurrence End Date", 0x10000,
         date, {}, {}, {}},
        {[&] { return createSetEventOccurrencesCommand(7, 12); }, "Set Event Number of Occurrences", 0x20000, {}, {},
         int32_t(12), {}},
        {[&] { return createSetEventRecurAnnuallyCommand(7, true); }, "Set Event Recur Annually", 0x100000, {}, {},
         true, {}},
    };
    for (const Row& row : rows) {
        // The two forms of a command share their title, so the suffix is needed to tell which row
        // failed.
        const std::string what = std::string(row.title) + (row.occurrence.isValid() ? " (occurrence)" : "");
        const Command command = row.make();
        EXPECT_EQ(command->text(), QString::fromLatin1(row.title)) << what;
        EXPECT_EQ(command->eventId(), 7) << what;
        EXPECT_EQ(command->mask(), row.mask) << what;
        EXPECT_EQ(command->date(), row.date) << what;
        EXPECT_EQ(command->time(), row.time) << what;
        EXPECT_TRUE(command->value() == row.value) << what;
        EXPECT_EQ(command->occurrenceDate(), row.occurrence) << what;
        // Nothing has run yet, so there is no replaced data to hold. After a push the same
        // accessor must return something, as the series test checks.
        EXPECT_EQ(command->editData(), nullptr) << what;
    }

    // A default command names no event and no property. An id of -1 and a mask of 0 are each
    // enough for a push to be refused, so a command that was never filled in cannot change an
    // event.
    const SetEventPropertyCommand blank;
    EXPECT_TRUE(blank.text().isEmpty());
    EXPECT_EQ(blank.eventId(), -1);
    EXPECT_EQ(blank.mask(), 0);
    EXPECT_FALSE(blank.date().isValid());
    EXPECT_FALSE(blank.time().isValid());
    EXPECT_FALSE(blank.occurrenceDate().isValid());
    EXPECT_EQ(blank.editData(), nullptr);
}

// Varies nothing but the rule type. Both monthly types share one title, and the last two yearly
// types are expected to give an empty text. The rule itself must come back unchanged from the
// command.
TEST(EventRecurrenceCommandTitleTest, FollowsTheRuleType)
{
    const std::vector<std::pair<RecurrenceType, const char*>> rows = {
        {RecurrenceType::Once, "Set Event Not to Recur"},
        {RecurrenceType::Daily, "Set Event Daily Recurrence"},
        {RecurrenceType::Weekly, "Set Event Weekly Recurrence"},
        {RecurrenceType::MonthlyByDay, "Set Event Monthly Recurrence"},
        {RecurrenceType::MonthlyByDate, "Set Event Monthly Recurrence"},
        {RecurrenceType::Yearly, "Set Event Annual Recurrence"},
        {RecurrenceType::YearlyByDate, ""},
        {RecurrenceType::YearlyByDay, ""},
    };
    for (const auto& [type, title] : rows) {
        RecurrenceRule rule;
        rule.setType(type);
        const SetEventRecurrenceCommand command(3, rule);
        EXPECT_EQ(command.text(), QString::fromLatin1(title)) << int(type);
        EXPECT_EQ(command.rule(), rule) << int(type);
        EXPECT_EQ(command.editData(), nullptr) << int(type);
    }
}

// Runs each series command on an event of its own and compares the resulting extent. The rows
// differ mostly in what happens to the fields that a command does not name: which of them stay,
// and what fills a field that the old end type did not have.
TEST_F(EventPropertyCommandsTest, SeriesChangesSetTheSeriesExtent)
{
    const AstroTime sunrise{AstroType::Sunrise, -300};
    // Swaps the default two-hour duration for an end at 02:00 on the next day, eight hours after
    // the start. Rows that need an existing end date or end time ask for it.
    const auto dateAndTimeEnd = [](SchedulingEvent& e) {
        e.baseExtent.setEndDateTime(QDateTime(june(2), QTime(2, 0)));
    };
    struct Row
    {
        const char* what;
        // False: the event ends by a duration of two hours; true: on 2 June at 02:00.
        bool endsOnDate;
        std::function<Command(int32_t)> make;
        const char* expected;
    };
    // A new start date does not carry the end along: the start goes to 3 June while the end stays
    // at 2 June, 02:00. A new end date keeps an existing end time, but an event that ended by
    // duration has none, so its end becomes 00:00 of the new day and not 20:00, where the two
    // hours would have ended.
    const std::vector<Row> rows = {
        {"start date keeps the stored end date", true,
         [](int32_t id) { return createSetEventStartDateCommand(id, june(3)); },
         "start 2026-06-03 18:00:00 to 2026-06-02 02:00:00"},
        {"start time", false, [](int32_t id) { return createSetEventStartTimeCommand(id, QTime(19, 30)); },
         "start 2026-06-01 19:30:00 for 7200 s"},
        {"start astronomical time", false,
         [](int32_t id) { return createSetEventStartAstronomicalTimeCommand(id, {AstroType::Sunset, 600}); },
         "start 2026-06-01 astro 3+600 for 7200 s"},
        {"end type auto", true, [](int32_t id) { return createSetEventEndTypeAutoCommand(id); },
         "start 2026-06-01 18:00:00 auto"},
        {"end date of a date end keeps its time", true,
         [](int32_t id) { return createSetEventEndDateCommand(id, june(5)); },
         "start 2026-06-01 18:00:00 to 2026-06-05 02:00:00"},
        {"end date of a duration ends at midnight", false,
         [](int32_t id) { return createSetEventEndDateCommand(id, june(5)); },
         "start 2026-06-01 18:00:00 to 2026-06-05 00:00:00"},
        {"end time", true, [](int32_t id) { return createSetEventEndTimeCommand(id, QTime(23, 0)); },
         "start 2026-06-01 18:00:00 to 2026-06-02 23:00:00"},
        {"end date and time", false,
         [](int32_t id) { return createSetEventEndDateAndTimeCommand(id, june(4), QTime(1, 15)); },
         "start 2026-06-01 18:00:00 to 2026-06-04 01:15:00"},
        {"end astronomical time keeps the end date", true,
         [&](int32_t id) { return createSetEventEndAstronomicalTimeCommand(id, sunrise); },
         "start 2026-06-01 18:00:00 to 2026-06-02 astro 2-300"},
        {"end date and astronomical time", false,
         [&](int32_t id) { return createSetEventEndDateAndAstronomicalTimeCommand(id, june(3), sunrise); },
         "start 2026-06-01 18:00:00 to 2026-06-03 astro 2-300"},
        {"duration", true, [](int32_t id) { return createSetEventDurationCommand(id, int64_t(3600)); },
         "start 2026-06-01 18:00:00 for 3600 s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The lambda is wrapped because a conditional expression cannot join a closure type and a
        // null pointer by itself. A new event for each row also keeps the commands from merging,
        // since durations or dates of different events stay apart on the stack.
        const int32_t id = addEvent(row.endsOnDate ? std::function<void(SchedulingEvent&)>(dateAndTimeEnd) : nullptr);
        Command command = row.make(id);
        // Remembers the address before ownership is given up. It stays valid because the stack
        // keeps a command that was not merged into the one before it, and the last check of the
        // loop still needs it.
        const auto* pushed = command.get();
        pushAndCompare(command.release(), id);
        EXPECT_EQ(extentText(event(id)->baseExtent).toStdString(), row.expected);
        // A command without an occurrence date must write to the base extent and not leave a
        // changed occurrence behind.
        EXPECT_TRUE(event(id)->exceptions.empty());
        EXPECT_NE(pushed->editData(), nullptr) << "holds what the last run replaced";
    }
    EXPECT_TRUE(boxes.isEmpty());
}

// Follows a change to one day of a daily event. The first command has to create the changed
// occurrence out of the series, the second finds it and edits it, and the third does the same for
// an event that happens once.
TEST_F(EventPropertyCommandsTest, AnOccurrenceChangeMakesAChangedOccurrenceAndLeavesTheSeries)
{
    const int32_t daily = addEvent();
    // Taken before the push, so that it can prove the base extent stayed as it was.
    const std::string series = extentText(event(daily)->baseExtent).toStdString();
    // The occurrence of 3 June starts from the series values moved to its day, which is where the
    // 18:00 in the expected text comes from. The command then replaces the two-hour duration by an
    // end on 4 June, 01:15.
    pushAndCompare(createSetEventEndDateAndTimeCommand(daily, june(3), june(4), QTime(1, 15)).release(), daily);
    const auto changed = event(daily);
    EXPECT_EQ(extentText(changed->baseExtent).toStdString(), series);
    // Stops the test here if the key is absent, because the lookups below would throw.
    ASSERT_EQ(changeDates(*changed), std::vector<QDate>{june(3)});
    EXPECT_EQ(changed->exceptions.at(june(3)).getEndType(), EventEndType::DateAndTime);
    EXPECT_EQ(extentText(changed->exceptions.at(june(3))).toStdString(),
              "start 2026-06-03 18:00:00 to 2026-06-04 01:15:00");

    // An existing change is edited in place, and an event that does not recur gets one too.
    pushAndCompare(createSetEventStartTimeCommand(daily, june(3), QTime(17, 0)).release(), daily);
    EXPECT_EQ(extentText(event(daily)->exceptions.at(june(3))).toStdString(),
              "start 2026-06-03 17:00:00 to 2026-06-04 01:15:00");
    // The single date of this event is 1 June, so a change can be stored for that day. Its 60
    // seconds must not reach the series, which keeps 7200.
    const int32_t once = addEvent([](SchedulingEvent& e) { e.rule.setType(RecurrenceType::Once); });
    pushAndCompare(createSetEventDurationCommand(once, june(1), int64_t(60)).release(), once);
    EXPECT_EQ(extentText(event(once)->exceptions.at(june(1))).toStdString(), "start 2026-06-01 18:00:00 for 60 s");
    EXPECT_EQ(event(once)->baseExtent.getDuration(), 7200);
}

// Changes are kept by their series date, so a later start of the series can leave some of them
// without an occurrence. Of 2, 5 and 8 June, a start on 5 June drops the 2nd; the 5th is the new
// first day and stays.
TEST_F(EventPropertyCommandsTest, AStartDateForTheSeriesDropsTheChangesBeforeIt)
{
    const int32_t id = addEvent(withChangesOn({2, 5, 8}));
    pushAndCompare(createSetEventStartDateCommand(id, june(5)).release(), id);
    EXPECT_EQ(changeDates(*event(id)), (std::vector<QDate>{june(5), june(8)}));
    EXPECT_EQ(event(id)->baseExtent.getStartDate(), june(5));

    // For one occurrence nothing else is dropped.
    pushAndCompare(createSetEventStartDateCommand(id, june(8), june(9)).release(), id);
    EXPECT_EQ(changeDates(*event(id)), (std::vector<QDate>{june(5), june(8)}));
    EXPECT_EQ(event(id)->exceptions.at(june(8)).getStartDate(), june(9));
}

// A shorter recurrence must take away changes that lie behind its new end, with the last day
// itself still included. Changing anything else about the recurrence end leaves them alone, even
// if they already lie behind it.
TEST_F(EventPropertyCommandsTest, RecurrenceEndsDropTheChangesAfterTheLastOccurrence)
{
    // One starting event, one command, the series dates that must survive, and the fragment of the
    // state line that describes the recurrence end.
    struct Row
    {
        const char* what;
        std::function<void(SchedulingEvent&)> setUp;
        std::function<Command(int32_t)> make;
        std::vector<QDate> kept;
        const char* ends;
    };
    // The days lie close around both ends under test: 19, 20 and 21 June around the end date, 2
    // and 5 June around the third occurrence.
    const auto changes = withChangesOn({2, 5, 19, 20, 21, 25});
    const auto once = [changes](SchedulingEvent& e) {
        changes(e);
        e.rule.setType(RecurrenceType::Once);
    };
    // Starts with an end after four occurrences, which for this daily event is 4 June. The changes
    // from 5 June on lie behind that end before the command runs.
    const auto byCount = [changes](SchedulingEvent& e) {
        changes(e);
        e.recurrenceEnd.setCount(4);
    };
    // Three daily occurrences from 1 June are the 1st, 2nd and 3rd, so of the changes just 2 June
    // is left. The number after "ends" is the end type: 0 for a date, 1 for a count, 2 for
    // forever. A count or date that does not apply reads -1 or "-", so going from four occurrences
    // to forever must also reset the count. Recurring annually keeps the count of 4.
    const std::vector<Row> rows = {
        {"end date 20 June keeps 20 June", changes,
         [](int32_t id) { return createSetEventRecurrenceEndDateCommand(id, june(20)); },
         {june(2), june(5), june(19), june(20)}, "ends 0 count -1 date 2026-06-20 annually 0"},
        {"3 occurrences from 1 June keep 2 June", changes,
         [](int32_t id) { return createSetEventOccurrencesCommand(id, 3); }, {june(2)},
         "ends 1 count 3 date - annually 0"},
        {"no occurrences listed drop nothing", once, [](int32_t id) { return createSetEventOccurrencesCommand(id, 3); },
         {june(2), june(5), june(19), june(20), june(21), june(25)}, "ends 1 count 3 date - annually 0"},
        {"forever", byCount, [](int32_t id) { return createSetEventRecurrenceForeverCommand(id); },
         {june(2), june(5), june(19), june(20), june(21), june(25)}, "ends 2 count -1 date - annually 0"},
        {"recur annually", byCount, [](int32_t id) { return createSetEventRecurAnnuallyCommand(id, true); },
         {june(2), june(5), june(19), june(20), june(21), june(25)}, "ends 1 count 4 date - annually 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int32_t id = addEvent(row.setUp);
        pushAndCompare(row.make(id).release(), id);
        EXPECT_EQ(changeDates(*event(id)), row.kept);
        // Searches for a fragment because the line also lists the extents of the kept changes,
        // which this test does not spell out.
        EXPECT_NE(state(id).find(row.ends), std::string::npos) << state(id);
    }
}

// A recurrence end belongs to the whole series, so a command that also names an occurrence must
// leave the event alone. The change on 25 June acts as a witness: an end date of 3 June applied to
// the series would drop it and alter the state line.
TEST_F(EventPropertyCommandsTest, RecurrencePropertiesOfOneOccurrenceChangeNothing)
{
    const int32_t id = addEvent(withChangesOn({2, 25}));
    const std::string before = state(id);
    for (const int32_t mask : {0x8000, 0x10000, 0x20000, 0x100000, 0x10000 | 0x100000}) {
        // Built through the setters, since the mask and the occurrence date are combined here in a
        // way the factories' table does not offer. The last mask joins two recurrence properties
        // to show that a combination is ignored as well.
        auto command = std::make_unique<SetEventPropertyCommand>();
        command->setEventId(id);
        command->setMask(mask);
        command->setDate(june(3));
        // Gives each mask a value of the type its factory stores: an end type for 0x8000, a number
        // for 0x20000 and a flag for the annual bit. The command thus has usable data, and the
        // occurrence date is what keeps it from acting.
        command->setValue(mask == 0x8000 ? SetEventPropertyCommand::Value(RecurrenceEndType::Date)
                                         : mask == 0x20000 ? SetEventPropertyCommand::Value(int32_t(1))
                                                           : SetEventPropertyCommand::Value(true));
        // No change exists for 10 June beforehand, so an occurrence created by mistake would show
        // up as an extra part of the state line.
        command->setOccurrenceDate(june(10));
        undo.push(command.release());
        EXPECT_EQ(state(id), before) << "mask " << mask << ": no recurrence change and no changed occurrence";
    }
}

// Counts stack entries while commands are pushed, then walks the stack down and up again. Two
// commands merge if they set the same properties of the same event and the same occurrence, or
// both of the series; a difference in any of these adds an entry.
TEST_F(EventPropertyCommandsTest, OnlyChangesOfTheSamePropertiesOfOneEventAndOccurrenceMerge)
{
    const int32_t first = addEvent();
    const int32_t second = addEvent();
    // Taken before the first push. A merged command has to return to this state in one undo, not
    // to the value in between.
    const std::string firstBefore = state(first);
    const std::string secondBefore = state(second);

    ASSERT_TRUE(undo.push(createSetEventDurationCommand(first, int64_t(600)).release()));
    ASSERT_TRUE(undo.push(createSetEventDurationCommand(first, int64_t(900)).release()));
    EXPECT_EQ(stack().count(), 1) << "two durations of one event";
    ASSERT_TRUE(undo.push(createSetEventDurationCommand(second, int64_t(1200)).release()));
    EXPECT_EQ(stack().count(), 2) << "a duration of another event";
    // Same event and property as the push before, but for 4 June instead of the series, so it
    // opens the third entry. The next push names the same day and merges into it.
    ASSERT_TRUE(undo.push(createSetEventDurationCommand(second, june(4), int64_t(300)).release()));
    ASSERT_TRUE(undo.push(createSetEventDurationCommand(second, june(4), int64_t(400)).release()));
    EXPECT_EQ(stack().count(), 3) << "the series and an occurrence apart, one occurrence merged";
    ASSERT_TRUE(undo.push(createSetEventDurationCommand(second, june(5), int64_t(500)).release()));
    EXPECT_EQ(stack().count(), 4) << "another occurrence";
    ASSERT_TRUE(undo.push(createSetEventStartDateCommand(second, june(2)).release()));
    ASSERT_TRUE(undo.push(createSetEventStartTimeCommand(second, QTime(6, 0)).release()));
    EXPECT_EQ(stack().count(), 6) << "other properties";
    // The later value of the merged pair counts: 400 seconds, not 300.
    EXPECT_EQ(event(second)->exceptions.at(june(4)).getDuration(), 400);
    RecurrenceRule everySecondDay;
    everySecondDay.setType(RecurrenceType::Daily);
    everySecondDay.setFrequency(2);
    // A default rule is of type Once, so this command changes the type from daily and drops the
    // changes of 4 and 5 June. The second rule follows directly on the same event and still gets
    // an entry of its own.
    ASSERT_TRUE(undo.push(new SetEventRecurrenceCommand(second, RecurrenceRule())));
    ASSERT_TRUE(undo.push(new SetEventRecurrenceCommand(second, everySecondDay)));
    EXPECT_EQ(stack().count(), 8) << "rules never merge";

    EXPECT_EQ(event(first)->baseExtent.getDuration(), 900);
    while (stack().canUndo()) {
        stack().undo();
        // At index 2 the two entries left are the merged duration of the first event and the
        // series duration of the second. A single undo has removed both changes of 4 June by then,
        // and the 1200 seconds of the series are still in place.
        if (stack().index() == 2) {
            EXPECT_FALSE(event(second)->hasException(june(4))) << "one undo for the merged pair";
            EXPECT_EQ(event(second)->baseExtent.getDuration(), 1200);
        }
    }
    EXPECT_EQ(state(first), firstBefore) << "one undo for both durations";
    EXPECT_EQ(state(second), secondBefore);
    // Redoing everything must arrive at the same end: 900 seconds for the first event, which is
    // the second value of its merged pair, and the last rule for the second event.
    while (stack().canRedo())
        stack().redo();
    EXPECT_EQ(event(first)->baseExtent.getDuration(), 900);
    EXPECT_EQ(event(second)->baseExtent.getStartTime(), QTime(6, 0));
    EXPECT_EQ(event(second)->rule, everySecondDay);
    EXPECT_TRUE(event(second)->exceptions.empty()) << "dropped by the change to a rule of another type";
}

// Separates two kinds of refusal. A command with no event id or no property is turned down without
// a word, while one whose event cannot be found tells the user. Neither may reach the undo stack.
TEST_F(EventPropertyCommandsTest, CommandsWithoutAnEventOrPropertiesAreRefused)
{
    const int32_t kept = addEvent();
    const int32_t gone = addEvent();
    // Deletes the event without a command, so its id stays known to the test while nothing is
    // stored under it any more.
    inContext([gone] {
        Archive::remove(SchedulingEvent::ARRAY_ID, Archive::get(SchedulingEvent::ARRAY_ID, Archive::ObjectId(gone)));
    });

    EXPECT_FALSE(undo.push(createSetEventDurationCommand(-1, int64_t(60)).release())) << "no event";
    // Uses an event that exists, so the empty mask is the single reason for the refusal.
    auto noMask = createSetEventDurationCommand(kept, int64_t(60));
    noMask->setMask(0);
    EXPECT_FALSE(undo.push(noMask.release())) << "no properties";
    EXPECT_FALSE(undo.push(new SetEventRecurrenceCommand(-1, RecurrenceRule()))) << "no event";
    EXPECT_TRUE(boxes.isEmpty()) << "refused silently";

    // The three commands address the removed event by series, by occurrence and by rule. The
    // fourth names an id that was never created, which is reported in the same way.
    EXPECT_FALSE(undo.push(createSetEventDurationCommand(gone, int64_t(60)).release()));
    EXPECT_FALSE(undo.push(createSetEventStartTimeCommand(gone, june(3), QTime(6, 0)).release()));
    EXPECT_FALSE(undo.push(new SetEventRecurrenceCommand(gone, RecurrenceRule())));
    EXPECT_FALSE(undo.push(createSetEventDurationCommand(4000, int64_t(60)).release())) << "beyond the array";
    const QString goneText = QStringLiteral("The scheduled event no longer exists.");
    // Compares the whole list, so it also checks that each refused command shows one box and no
    // more. The third title comes from the default rule, whose type is Once.
    EXPECT_EQ(boxes, QStringList({QStringLiteral("Set Event Duration: ") + goneText,
                                  QStringLiteral("Set Event Start Time: ") + goneText,
                                  QStringLiteral("Set Event Not to Recur: ") + goneText,
                                  QStringLiteral("Set Event Duration: ") + goneText}));
    EXPECT_EQ(stack().count(), 0);
    EXPECT_FALSE(event(gone));
}

// Changed occurrences on 1 (the first date, a Monday), 2, 3, 5, 8, 10 and 15 June and
// 6 July, kept or dropped by a new rule.
TEST(EventRecurrenceDropTest, KeepsTheChangesThatTheNewRuleStillFits)
{
    // By weekday these are Monday, Tuesday, Wednesday, Friday, Monday, Wednesday, Monday and
    // Monday. 15 June is the third Monday of its month and 6 July the first, which the monthly row
    // relies on.
    const std::vector<QDate> all = {june(1), june(2), june(3), june(5), june(8), june(10), june(15), QDate(2026, 7, 6)};
    const auto weekly = [](Scheduling::DayFlags days, uint16_t frequency = 1) {
        RecurrenceRule rule;
        rule.setWeeklyDays(days);
        rule.setFrequency(frequency);
        return rule;
    };
    const auto ofType = [](RecurrenceType type, uint16_t frequency = 1) {
        RecurrenceRule rule;
        rule.setType(type);
        rule.setFrequency(frequency);
        return rule;
    };
    const auto monthlyByDay = [](Scheduling::WeekFlags weeks) {
        RecurrenceRule rule;
        rule.setMonthlyByDay(Scheduling::Monday, weeks);
        return rule;
    };
    const auto yearlyByDate = [](uint16_t frequency) {
        RecurrenceRule rule;
        rule.setYearlyByDate(0x20, 1);
        rule.setFrequency(frequency);
        return rule;
    };
    const auto yearlyByDay = [](Scheduling::WeekFlags weeks) {
        RecurrenceRule rule;
        rule.setYearlyByDay(0x20, Scheduling::Monday, weeks);
        return rule;
    };
    const Scheduling::DayFlags mwf = Scheduling::Monday | Scheduling::Wednesday | Scheduling::Friday;
    struct Row
    {
        const char* what;
        RecurrenceRule current;
        RecurrenceRule next;
        std::vector<QDate> kept;
    };
    // Dropping Wednesdays removes 3 and 10 June but keeps 2 June, a Tuesday that neither rule
    // contains. A weekly interval is not looked at, while a daily one is: counted from 1 June,
    // days 0, 2, 4 and 14 fit every second day, and 6 July is day 35 and goes. A change of type
    // drops everything, even the first date, which the once, monthly and plain yearly rows keep.
    const std::vector<Row> rows = {
        {"weekly without Wednesdays", weekly(mwf), weekly(Scheduling::Monday | Scheduling::Friday),
         {june(1), june(2), june(5), june(8), june(15), QDate(2026, 7, 6)}},
        {"weekly every second week", weekly(mwf), weekly(mwf, 2), all},
        {"weekly to daily", weekly(mwf), ofType(RecurrenceType::Daily), {}},
        {"every second day", ofType(RecurrenceType::Daily), ofType(RecurrenceType::Daily, 2),
         {june(1), june(3), june(5), june(15)}},
        {"monthly on the third Monday", monthlyByDay(Scheduling::FirstWeek), monthlyByDay(Scheduling::ThirdWeek),
         {june(1), june(15)}},
        {"once", ofType(RecurrenceType::Once), ofType(RecurrenceType::Once), {june(1)}},
        {"monthly by date", ofType(RecurrenceType::MonthlyByDate), ofType(RecurrenceType::MonthlyByDate, 2),
         {june(1)}},
        {"yearly", ofType(RecurrenceType::Yearly), ofType(RecurrenceType::Yearly, 3), {june(1)}},
        {"yearly by date", yearlyByDate(1), yearlyByDate(2), all},
        {"yearly by day", yearlyByDay(Scheduling::FirstWeek), yearlyByDay(Scheduling::LastWeek), all},
    };
    for (const Row& row : rows) {
        // Works on a bare series without a database or undo stack. 3 June is excluded and changed
        // at once, so the row can show that dropping its change does not touch the exclusion.
        Scheduling::EventSeries series;
        series.baseExtent.setStartDateOnly(kJune1);
        series.rule = row.current;
        series.addExcludedDate(june(3));
        for (const QDate& date : all)
            series.exceptionFor(date);
        // Takes the current rule from the series and the next one as an argument, because the
        // outcome depends on both. The series must therefore still hold the old rule at this
        // point.
        SetEventRecurrenceCommand::dropChangesForRule(series, row.next);
        EXPECT_EQ(changeDates(series), row.kept) << row.what;
        EXPECT_EQ(series.rule, row.current) << row.what << ": the rule is the caller's to set";
        EXPECT_EQ(series.excludedRanges.size(), 1u) << row.what;
    }
}

// Pushes two rules after each other and then undoes both. Each command has to remember the changes
// it dropped itself, since the second one sees just what the first has left.
TEST_F(EventPropertyCommandsTest, ANewRuleDropsChangesThatUndoBringsBack)
{
    // Changes fall on a Wednesday, a Friday, a Monday and another Wednesday. The excluded 12 June
    // is there to show that a new rule leaves exclusions in place.
    const auto weeklyEvent = [](SchedulingEvent& e) {
        e.rule.setWeeklyDays(Scheduling::Monday | Scheduling::Wednesday | Scheduling::Friday);
        e.addExcludedDate(june(12));
        for (const int day : {3, 5, 8, 10})
            e.exceptionFor(june(day)).setStartTime(QTime(20, 0));
    };
    const int32_t id = addEvent(weeklyEvent);
    RecurrenceRule mondayFriday;
    mondayFriday.setWeeklyDays(Scheduling::Monday | Scheduling::Friday);
    // The interval of two weeks would skip the week of 8 June, yet the change of that Monday is
    // expected to stay; the missing Wednesdays are what drops 3 and 10 June.
    mondayFriday.setFrequency(2);
    auto* command = new SetEventRecurrenceCommand(id, mondayFriday);
    EXPECT_EQ(command->text(), QStringLiteral("Set Event Weekly Recurrence"));
    pushAndCompare(command, id);
    EXPECT_EQ(event(id)->rule, mondayFriday);
    EXPECT_EQ(changeDates(*event(id)), (std::vector<QDate>{june(5), june(8)}));
    EXPECT_EQ(event(id)->excludedRanges.size(), 1u);
    EXPECT_NE(command->editData(), nullptr);

    RecurrenceRule daily;
    daily.setType(RecurrenceType::Daily);
    pushAndCompare(new SetEventRecurrenceCommand(id, daily), id);
    EXPECT_TRUE(event(id)->exceptions.empty());
    EXPECT_EQ(event(id)->rule.type(), RecurrenceType::Daily);
    // The first undo brings back 5 and 8 June together with the Monday and Friday rule, the second
    // 3 and 10 June together with the original weekdays.
    stack().undo();
    stack().undo();
    EXPECT_EQ(changeDates(*event(id)), (std::vector<QDate>{june(3), june(5), june(8), june(10)}));
    EXPECT_EQ(event(id)->rule.weeklyDays(), Scheduling::Monday | Scheduling::Wednesday | Scheduling::Friday);
}

} // namespace
} // namespace event_property_commands_test
