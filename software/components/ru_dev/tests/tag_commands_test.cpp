/*
 * Drives the tag commands for weekdays, annual dates, time tags, tag sets, order and numbers
 * through the undo stack. The setup builds four tag sets, lets ScheduleBuilder derive the events
 * of three of them and adds a touch station; the ids it keeps are what the tests work on.
 * pushAndCompare() follows a command through undo and redo and compares the text from state() and
 * indexFacts(). A refused command makes push return false, and if its tag or set no longer exists,
 * a message is also recorded in boxes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QMessageBox>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "bit_set_text.h"
#include "command_test_support.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "operation_test_support.h"
#include "ru_dev/commands/tag_commands.h"
#include "ru_dev/operations/schedule_builder.h"
#include "ru_dev/operations/tag_operations.h"
#include "stations/touch_station.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"

namespace tag_commands_test {
namespace {

using korvel::test::bitSetText;
using Scheduling::AstroTime;
using Scheduling::AstroType;
using Zelvo::SchedulingEvent;

// Four tag sets with their schedules built:
// - type of day: d0 on Monday to Friday, d1 on Saturday and Sunday, d2 on no day;
// - seasons: s0 from 20 March, s1 from 21 June, s2 from 23 September;
// - 24-hour rhythm: r0 at sunrise, r1 at 12:00, r2 at sunset + 30 minutes;
// - custom: c0 (the default tag), c1 and c2; c1 and c2 have a scheduled event each.
// Touch station 0 shows skins for c0 and c2. Message boxes are recorded.
class TagCommandsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([this] {
            typeOfDay = addSet<TypeOfDayTagSet>(1);
            // Weekdays count from 0 for Sunday, so {6, 0} is the weekend. The empty list makes a
            // tag that holds no day.
            const std::vector<std::vector<uint8_t>> dayLists = {{1, 2, 3, 4, 5}, {6, 0}, {}};
            for (const std::vector<uint8_t>& days : dayLists) {
                auto tag = Archive::create<DaysOfWeekTag>();
                tag->setDays(days, true);
                d.push_back(addTag(*tag, typeOfDay));
            }
            seasons = addSet<SeasonTagSet>(2);
            // Months count from 0 here: {20, 2} is 20 March and {23, 8} is 23 September.
            const std::vector<std::pair<int, int>> dates = {{20, 2}, {21, 5}, {23, 8}};
            for (const auto& [day, month] : dates) {
                auto tag = Archive::create<AnnualEventTag>();
                tag->day = uint8_t(day);
                tag->setMonth(uint8_t(month));
                s.push_back(addTag(*tag, seasons));
            }
            rhythm = addSet<TwentyFourHourRhythmTagSet>(3);
            for (int i = 0; i < 3; ++i) {
                auto tag = Archive::create<AstroOrActualTimeTag>();
                if (i == 1) {
                    tag->setActualTime(QTime(12, 0));
                } else {
                    tag->setAstroEvent(uint8_t(i == 0 ? AstronomicalEvent::Sunrise : AstronomicalEvent::Sunset));
                    // The tag holds its offset in minutes, while AstroTime in the events counts
                    // seconds.
                    tag->setAstroOffset(i == 0 ? 0 : 30);
                }
                r.push_back(addTag(*tag, rhythm));
            }
            custom = addSet<CustomTagSet>(4);
            for (int i = 0; i < 3; ++i)
                c.push_back(addTag(*Archive::create<Tag>(), custom));
            // The first tag of the set is left out because it is the default, and a default tag
            // has no scheduled events; the reorder test checks that rule.
            for (const Archive::ObjectId tagId : {c[1], c[2]}) {
                auto event = Archive::create<SchedulingEvent>();
                event->targetArrayId = SchedulingEvent::TagArray;
                event->targetObjectId = tagId;
                // Tag ids are bit positions in this set, so they have to stay below 800. The
                // tracker records the event under each tag whose bit is on, which is what
                // eventsForTag() reports later.
                bitvector tags(800);
                tags.set(tagId);
                UsageTracker::updateTagReferences(tags, int32_t(event->objectId()));
            }
            // Runs after all tags are in their sets, because the end of one season is the start of
            // the next. The custom set is not rebuilt, as its events are made by hand above.
            ScheduleBuilder builder(Archive::CURRENT_DATABASE);
            for (const Archive::ObjectId set : {typeOfDay, seasons, rhythm})
                builder.rebuildTagSetSchedule(set);
            auto* station = new TouchStation();
            station->userObjectId.setNumber(1);
            station->taggedSkins = {{c[0], 1}, {c[2], 2}};
            // The station gets id 0, the id that state() and the tests read it by.
            addNewObject(0, station);
            UsageTracker::updateStation(*station);
            // Enters the station under each tag of its skin map, so stationsWithSkinTag() finds it
            // for the first and the third custom tag.
            UsageTracker::addStationSkinTags(0, station->taggedSkins);
        });
        // The runner stands in for showing the box, so no test waits for a click. Title and text
        // are joined with a colon, the form that the message test expects.
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { boxes << box.windowTitle() + ": " + box.text(); });
    }
    // The runner set in SetUp holds a pointer to this object, so it has to be replaced before the
    // object goes away.
    void TearDown() override { Korvel::setMessageBoxRunner({}); }

    // Registers the set with the tracker before returning its id, so the tracker knows the set
    // when the first tag is added to it.
    template <class T>
    static Archive::ObjectId addSet(int32_t number)
    {
        auto set = Archive::create<T>();
        set->userObjectId.setNumber(number);
        UsageTracker::addTagSet(*set);
        return set->objectId();
    }

    // No number is set on the tag here. It gets one as it joins the set, and the number test
    // relies on that: the first tag of a set has 1 and the second has 2.
    static Archive::ObjectId addTag(Tag& tag, Archive::ObjectId setId)
    {
        PellixOperations::addTagToTagSet(tag, setId);
        return tag.objectId();
    }

    // Uses the ids remembered from the setup and not the archive's own list, so a tag that has
    // disappeared still gets a row and is reported as gone.
    std::vector<Archive::ObjectId> allTags() const
    {
        std::vector<Archive::ObjectId> tags = d;
        for (const auto* list : {&s, &r, &c})
            tags.insert(tags.end(), list->begin(), list->end());
        return tags;
    }

    static QString tagRow(Archive::ObjectId id)
    {
        const auto tag = Archive::get<Tag>(id);
        if (!tag)
            return QStringLiteral("tag %1 gone").arg(id);
        QString row = QStringLiteral("tag %1 #%2").arg(id).arg(tag->userObjectId.number());
        // Each cast adds the details of one kind of tag, together with the id of the event derived
        // from it. A plain custom tag matches none of them, so its row ends after the number.
        if (const auto* days = dynamic_cast<const DaysOfWeekTag*>(tag.get()))
            row += QStringLiteral(" days %1 event %2").arg(days->days, 0, 2).arg(int32_t(days->scheduleEventId));
        if (const auto* annual = dynamic_cast<const AnnualEventTag*>(tag.get()))
            row += QStringLiteral(" %1/%2 event %3").arg(annual->day).arg(annual->month()).arg(int32_t(annual->scheduleEventId));
        if (const auto* time = dynamic_cast<const AstroOrActualTimeTag*>(tag.get()))
            row += QStringLiteral(" astro %1 offset %2 time %3 event %4")
                       .arg(time->astronomicalEvent)
                       .arg(time->astroOffset())
                       .arg(time->actualTime().toString(QStringLiteral("HH:mm")))
                       .arg(int32_t(time->scheduleEventId));
        return row;
    }

    // The sets, the tags, the events, the station's skins and the index facts.
    std::string state() const
    {
        // Collects all rows in one string, so a single comparison notices whatever an undo or redo
        // has left behind, and a failure shows the row that differs.
        QStringList rows;
        for (auto it = Archive::iterate<TagSet>(); it.advance();) {
            QStringList tags;
            for (const Archive::ObjectId id : it->tags)
                tags << QString::number(id);
            QString row = QStringLiteral("set %1 enabled %2 [%3]").arg(it.current().objectId()).arg(it->enabled).arg(tags.join(QLatin1Char(',')));
            // The two kinds of set are cast one by one to reach their update time. Rhythm and
            // custom sets get no such part.
            if (const auto* kind = dynamic_cast<const TypeOfDayTagSet*>(&*it))
                row += QStringLiteral(" update %1").arg(kind->updateTime.toString(QStringLiteral("HH:mm")));
            if (const auto* kind = dynamic_cast<const SeasonTagSet*>(&*it))
                row += QStringLiteral(" update %1").arg(kind->updateTime.toString(QStringLiteral("HH:mm")));
            rows << row;
        }
        for (const Archive::ObjectId id : allTags())
            rows << tagRow(id);
        for (auto it = Archive::iterate<SchedulingEvent>(); it.advance();) {
            const Scheduling::Extent& extent = it->baseExtent;
            // The row holds what is derived from a tag, so a command that changes the tag and
            // forgets its event is noticed. QString::arg fills the lowest marker first and reads
            // %10 as marker ten, so the order of the calls has to match the numbers.
            rows << QStringLiteral("event %1 tag %2 from %3 %4 astro %5%6 to %7 %8 rule %9 days %10")
                        .arg(it.current().objectId())
                        .arg(it->targetObjectId)
                        .arg(extent.getStartDate().toString(Qt::ISODate))
                        .arg(extent.getStartTime().toString(QStringLiteral("HH:mm")))
                        .arg(int(extent.getStartAstroTime().type))
                        .arg(extent.getStartAstroTime().offset, 0, 10)
                        .arg(extent.getEndDate().toString(Qt::ISODate))
                        .arg(extent.getEndTime().toString(QStringLiteral("HH:mm")))
                        .arg(int(it->rule.type()))
                        .arg(it->rule.weeklyDays(), 0, 2);
        }
        QStringList skins;
        for (const auto& [tag, skin] : Archive::get<TouchStation>(0)->taggedSkins)
            skins << QStringLiteral("%1:%2").arg(tag).arg(skin);
        rows << QStringLiteral("skins %1").arg(skins.join(QLatin1Char(',')));
        // The index facts are part of the state too, so an undo has to restore them along with the
        // objects.
        rows << indexFacts();
        return rows.join(QLatin1Char('\n')).toStdString();
    }

    // The answers come from the tracker and not from the stored tags. The same questions can
    // therefore be asked again after the index has been rebuilt, and a difference means that a
    // command did not keep it up to date.
    QStringList indexFacts() const
    {
        QStringList facts;
        QStringList weekdays;
        // A weekday that no tag holds appears as -1.
        for (uint8_t day = 0; day < 7; ++day)
            weekdays << QString::number(UsageTracker::dayOfWeekTag(day));
        facts << QStringLiteral("weekdays %1").arg(weekdays.join(QLatin1Char(',')));
        for (const Archive::ObjectId id : allTags())
            facts << QStringLiteral("tag %1 of %2 events %3 stations %4")
                         .arg(id)
                         .arg(UsageTracker::tagSetOfTag(int32_t(id)))
                         .arg(bitSetText(UsageTracker::eventsForTag(int32_t(id))))
                         .arg(bitSetText(UsageTracker::stationsWithSkinTag(int32_t(id))));
        for (const Archive::ObjectId set : {typeOfDay, seasons, rhythm, custom}) {
            QString numbers;
            // A 1 stands for a free number. With three tags numbered 1 to 3 the text is 0001, and
            // it becomes 1001 once the first tag has moved to a number above 4.
            for (uint32_t number = 1; number <= 4; ++number)
                numbers += UsageTracker::isNumberFree(Tag::ARRAY_ID, number, int32_t(set)) ? QLatin1Char('1')
                                                                                           : QLatin1Char('0');
            facts << QStringLiteral("set %1 free tag numbers %2").arg(set).arg(numbers);
        }
        return facts;
    }

    // Push, undo, redo twice, with the usage index checked against a rebuild after each.
    void pushAndCompare(StackableCommand* command, const std::function<void()>& checkDone = {})
    {
        // state() and indexFacts() are members that need this object, hence the lambdas around
        // them.
        pushAndCompareWithIndex(command, [this] { return state(); }, [this] { return indexFacts(); }, checkDone);
    }

    template <class T>
    static Archive::ConstObjectPtr<T> tag(Archive::ObjectId id)
    {
        return Archive::get<T>(id);
    }
    template <class T>
    static Archive::ConstObjectPtr<SchedulingEvent> eventOf(Archive::ObjectId id)
    {
        // Looks the event up through the tag on each call, so a check still finds the right one if
        // a command has given the tag another event. The tag has to exist and be of class T.
        return Archive::get<SchedulingEvent>(Archive::get<T>(id)->scheduleEventId);
    }

    Archive::ObjectId typeOfDay = 0;
    Archive::ObjectId seasons = 0;
    Archive::ObjectId rhythm = 0;
    Archive::ObjectId custom = 0;
    // The four lists keep the tags in the order of their creation, one list for each set. A
    // reorder command changes the set in the archive and not these lists, so c[2] goes on meaning
    // the same tag.
    std::vector<Archive::ObjectId> d;
    std::vector<Archive::ObjectId> s;
    std::vector<Archive::ObjectId> r;
    std::vector<Archive::ObjectId> c;
    // One entry for each message box, in the order of appearance. A refusal without a message
    // leaves the list empty.
    QStringList boxes;
};

// --- Weekdays -----------------------------------------------------------------------------

TEST_F(TagCommandsTest, AWeekdaySwitchedOnForOneTagLeavesTheTagThatHadIt)
{
    // Makes sure that Monday starts with the first tag, since the test is about taking it away
    // from there.
    ASSERT_EQ(UsageTracker::dayOfWeekTag(1), int32_t(d[0]));
    auto* on = new SetDayInDayOfWeekTagCommand(1, int32_t(d[1]), true);
    EXPECT_EQ(on->text(), QStringLiteral("Set Day"));
    pushAndCompare(on, [this] {
        EXPECT_FALSE(tag<DaysOfWeekTag>(d[0])->hasDay(1));
        EXPECT_TRUE(tag<DaysOfWeekTag>(d[1])->hasDay(1));
        EXPECT_EQ(UsageTracker::dayOfWeekTag(1), int32_t(d[1]));
        // Both tags' events follow their days (Monday is bit 0 of the event's days).
        EXPECT_EQ(eventOf<DaysOfWeekTag>(d[0])->rule.weeklyDays(), 0b0011110);
        EXPECT_EQ(eventOf<DaysOfWeekTag>(d[1])->rule.weeklyDays(), 0b1100001);
    });
    // Off again: weekday 1 has no tag at all.
    pushAndCompare(new SetDayInDayOfWeekTagCommand(1, int32_t(d[1]), false), [this] {
        // Switching the day off does not hand it back to the tag that had it before.
        EXPECT_FALSE(tag<DaysOfWeekTag>(d[0])->hasDay(1));
        EXPECT_FALSE(tag<DaysOfWeekTag>(d[1])->hasDay(1));
        EXPECT_EQ(UsageTracker::dayOfWeekTag(1), -1);
    });
    // A tag that had no day takes one that nobody has.
    pushAndCompare(new SetDayInDayOfWeekTagCommand(1, int32_t(d[2]), true),
                   [this] { EXPECT_EQ(UsageTracker::dayOfWeekTag(1), int32_t(d[2])); });
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(TagCommandsTest, AWeekdayThatChangesNothingIsRefused)
{
    EXPECT_FALSE(undo.push(new SetDayInDayOfWeekTagCommand(1, int32_t(d[0]), true))) << "has it";
    EXPECT_FALSE(undo.push(new SetDayInDayOfWeekTagCommand(1, int32_t(d[1]), false))) << "has it not";
    // Weekdays run from 0 to 6, so 7 is the first number beyond them.
    EXPECT_FALSE(undo.push(new SetDayInDayOfWeekTagCommand(7, int32_t(d[2]), true))) << "no such weekday";
    EXPECT_TRUE(boxes.isEmpty());
}

// --- Annual events ------------------------------------------------------------------------

TEST_F(TagCommandsTest, OnlyDatesThatAYearCanHaveAreValid)
{
    // Months count from 0. {29, 1} is 29 February and is accepted although it needs a leap year,
    // {30, 1} and {31, 3} would be 30 February and 31 April, {31, 11} is 31 December, and month 12
    // lies beyond the year.
    const struct
    {
        int day;
        int month;
        bool valid;
    } cases[] = {{29, 1, true}, {30, 1, false}, {31, 3, false}, {30, 3, true}, {31, 11, true}, {31, 10, false},
                 {0, 0, false}, {1, 12, false}, {1, -1, false}, {31, 0, true}, {32, 0, false}};
    for (const auto& date : cases)
        EXPECT_EQ(SetAnnualEventTagDateCommand::isValidDate(date.day, date.month), date.valid)
            << date.day << "/" << date.month;
    // The command itself refuses such dates, so a caller that skips isValidDate cannot store one.
    EXPECT_FALSE(undo.push(new SetAnnualEventTagDateCommand(int32_t(s[0]), 30, 1)));
    EXPECT_FALSE(undo.push(new SetAnnualEventTagDateCommand(int32_t(s[0]), 31, 3)));
    EXPECT_FALSE(undo.push(new SetAnnualEventTagDateCommand(int32_t(s[0]), 20, 2))) << "the stored date";
    auto* leapDay = new SetAnnualEventTagDateCommand(int32_t(s[0]), 29, 1);
    EXPECT_EQ(leapDay->text(), QStringLiteral("Set Annual Event"));
    pushAndCompare(leapDay, [this] {
        EXPECT_EQ(tag<AnnualEventTag>(s[0])->day, 29);
        EXPECT_EQ(tag<AnnualEventTag>(s[0])->month(), 1);
        // The season now starts on 29 February and runs to the next season's start.
        EXPECT_EQ(eventOf<AnnualEventTag>(s[0])->baseExtent.getStartDate(), QDate(2000, 2, 29));
        EXPECT_EQ(eventOf<AnnualEventTag>(s[0])->baseExtent.getEndDate(), QDate(2000, 6, 21));
    });
}

TEST_F(TagCommandsTest, StepsOfTheDayOrTheMonthMergeButBothAtOnceDoNot)
{
    const std::string before = state();
    // The date goes from 20 March to 21 March, 22 March and 22 April. Each step changes either the
    // day or the month, so all three become one undo step.
    ASSERT_TRUE(undo.push(new SetAnnualEventTagDateCommand(int32_t(s[0]), 21, 2)));
    ASSERT_TRUE(undo.push(new SetAnnualEventTagDateCommand(int32_t(s[0]), 22, 2)));
    ASSERT_TRUE(undo.push(new SetAnnualEventTagDateCommand(int32_t(s[0]), 22, 3)));
    EXPECT_EQ(stack().count(), 1) << "one field at a time";
    // From 22 April to 1 May both fields change, which starts a new undo step even though the tag
    // is the same.
    ASSERT_TRUE(undo.push(new SetAnnualEventTagDateCommand(int32_t(s[0]), 1, 4)));
    EXPECT_EQ(stack().count(), 2) << "day and month at once";
    // This step changes the day and the month of the second season, from 21 June to 1 July.
    ASSERT_TRUE(undo.push(new SetAnnualEventTagDateCommand(int32_t(s[1]), 1, 6)));
    EXPECT_EQ(stack().count(), 3) << "another tag";
    const std::string done = state();
    stack().undo();
    stack().undo();
    // The two undos took back the second season's change and the step to 1 May, which leaves 22
    // April, the end of the merged steps.
    EXPECT_EQ(tag<AnnualEventTag>(s[0])->day, 22);
    EXPECT_EQ(tag<AnnualEventTag>(s[0])->month(), 3);
    stack().undo();
    EXPECT_EQ(state(), before) << "one undo takes back the merged steps";
    // The objects could be back in place with the tracker still out of step, so the index is also
    // compared with a rebuilt one.
    operation_test::expectIndexAsRebuilt([this] { return indexFacts(); }, "undone");
    // One redo for each of the three undo steps; the merged steps come back in one go.
    stack().redo();
    stack().redo();
    stack().redo();
    EXPECT_EQ(state(), done);
}

// --- Time tags ----------------------------------------------------------------------------

TEST_F(TagCommandsTest, AnAstronomicalTimeMapsItsEventAndKeepsWholeMinutes)
{
    // AstroType and the event number of a tag are numbered differently, so the command has to
    // translate. None becomes 2, the one number from 0 to 6 that stands for no event in this
    // table.
    const struct
    {
        AstroType type;
        uint8_t event;
    } events[] = {{AstroType::NauticalDawn, 5}, {AstroType::CivilDawn, 3}, {AstroType::Sunrise, 0},
                  {AstroType::Sunset, 1},       {AstroType::CivilDusk, 4}, {AstroType::NauticalDusk, 6},
                  {AstroType::None, 2}};
    // These commands are not pushed: event() can be read as soon as the command is built.
    for (const auto& entry : events)
        EXPECT_EQ(SetTagAstroTimeCommand(int32_t(r[0]), AstroTime{entry.type, 0}).event(), entry.event)
            << int(entry.type);
    // The offset arrives in seconds and is kept in whole minutes, cut towards zero: -90 seconds
    // give -1 and not -2, and 150 seconds give 2.
    EXPECT_EQ(SetTagAstroTimeCommand(int32_t(r[0]), AstroTime{AstroType::Sunset, -90}).offsetMinutes(), -1);
    EXPECT_EQ(SetTagAstroTimeCommand(int32_t(r[0]), AstroTime{AstroType::Sunset, 150}).offsetMinutes(), 2);

    auto* command = new SetTagAstroTimeCommand(int32_t(r[0]), AstroTime{AstroType::CivilDusk, -90});
    EXPECT_EQ(command->text(), QStringLiteral("Set Astronomical Time"));
    pushAndCompare(command, [this] {
        EXPECT_EQ(tag<AstroOrActualTimeTag>(r[0])->astronomicalEvent, 4);
        EXPECT_EQ(tag<AstroOrActualTimeTag>(r[0])->astroOffset(), -1);
        // The event is built from the stored minutes, so the -90 seconds that went in come back as
        // -60.
        EXPECT_EQ(eventOf<AstroOrActualTimeTag>(r[0])->baseExtent.getStartAstroTime(),
                  (AstroTime{AstroType::CivilDusk, -60}));
    });
    // -60 seconds are the -1 minute that the tag already holds, so nothing would change.
    EXPECT_FALSE(undo.push(new SetTagAstroTimeCommand(int32_t(r[0]), AstroTime{AstroType::CivilDusk, -60})))
        << "the stored time";
    // A fixed-time tag given no event stays as it is.
    EXPECT_FALSE(undo.push(new SetTagAstroTimeCommand(int32_t(r[1]), AstroTime{AstroType::None, 600})));
    // Times of one tag merge; those of another tag do not.
    ASSERT_TRUE(undo.push(new SetTagAstroTimeCommand(int32_t(r[2]), AstroTime{AstroType::Sunrise, 600})));
    ASSERT_TRUE(undo.push(new SetTagAstroTimeCommand(int32_t(r[2]), AstroTime{AstroType::CivilDawn, 1200})));
    // One entry is the civil dusk step of the first tag, the other holds both steps of the third
    // tag. The later step wins, with 1200 seconds or 20 minutes.
    EXPECT_EQ(stack().count(), 2);
    EXPECT_EQ(tag<AstroOrActualTimeTag>(r[2])->astronomicalEvent, 3);
    EXPECT_EQ(tag<AstroOrActualTimeTag>(r[2])->astroOffset(), 20);
    stack().undo();
    // One undo passes over both merged steps, back to sunset + 30 minutes from the setup. The
    // other tag keeps its -1.
    EXPECT_EQ(tag<AstroOrActualTimeTag>(r[2])->astronomicalEvent, 1);
    EXPECT_EQ(tag<AstroOrActualTimeTag>(r[2])->astroOffset(), 30);
    EXPECT_EQ(tag<AstroOrActualTimeTag>(r[0])->astroOffset(), -1);
}

TEST_F(TagCommandsTest, OffsetsEventsAndFixedTimesOfTimeTags)
{
    auto* offset = new SetTagAstroOffsetCommand(int32_t(r[2]), -45);
    EXPECT_EQ(offset->text(), QStringLiteral("Set Astronomical Offset"));
    pushAndCompare(offset, [this] {
        // This command takes minutes and the event counts seconds, so -45 becomes -2700.
        EXPECT_EQ(eventOf<AstroOrActualTimeTag>(r[2])->baseExtent.getStartAstroTime(),
                  (AstroTime{AstroType::Sunset, -45 * 60}));
    });
    ASSERT_TRUE(undo.push(new SetTagAstroOffsetCommand(int32_t(r[2]), 10)));
    EXPECT_EQ(stack().count(), 1) << "offsets of one tag merge";
    EXPECT_FALSE(undo.push(new SetTagAstroOffsetCommand(int32_t(r[1]), 10))) << "a fixed time takes no offset";
    EXPECT_FALSE(undo.push(new SetTagAstroOffsetCommand(int32_t(r[2]), 10))) << "the stored offset";
    // A day has 24 * 60 = 1440 minutes, so 1441 is the first offset that is too large.
    EXPECT_FALSE(undo.push(new SetTagAstroOffsetCommand(int32_t(r[2]), 1441))) << "beyond a day";

    auto* event = new SetTagAstronomicalEventCommand(int32_t(r[2]), uint8_t(AstronomicalEvent::NauticalDawn));
    EXPECT_EQ(event->text(), QStringLiteral("Set Astronomical Time"));
    pushAndCompare(event, [this] {
        EXPECT_EQ(tag<AstroOrActualTimeTag>(r[2])->astronomicalEvent, 5);
        // The tag had an offset of 10 minutes before this command, so the 0 shows that the command
        // clears it.
        EXPECT_EQ(tag<AstroOrActualTimeTag>(r[2])->astroOffset(), 0) << "a new event starts without offset";
    });
    EXPECT_FALSE(undo.push(new SetTagAstronomicalEventCommand(int32_t(r[2]), 5))) << "the stored event";
    // The event numbers in use end at 6, nautical dusk.
    EXPECT_FALSE(undo.push(new SetTagAstronomicalEventCommand(int32_t(r[2]), 7))) << "no such event";

    // The seconds are cut off and not rounded: 7:30:59 is stored as 7:30. The tag also stops being
    // astronomical, although it started at sunrise.
    auto* fixed = new SetTagActualTimeCommand(int32_t(r[0]), QTime(7, 30, 59));
    EXPECT_EQ(fixed->text(), QStringLiteral("Set Actual Time of Tag"));
    pushAndCompare(fixed, [this] {
        EXPECT_FALSE(tag<AstroOrActualTimeTag>(r[0])->isAstro());
        EXPECT_EQ(tag<AstroOrActualTimeTag>(r[0])->actualTime(), QTime(7, 30));
        EXPECT_EQ(eventOf<AstroOrActualTimeTag>(r[0])->baseExtent.getStartTime(), QTime(7, 30));
    });
    // Cut to the minute, 7:30:10 equals the stored time, so the command would change nothing.
    EXPECT_FALSE(undo.push(new SetTagActualTimeCommand(int32_t(r[0]), QTime(7, 30, 10)))) << "the stored minute";
    // A default QTime is invalid and must not be stored.
    EXPECT_FALSE(undo.push(new SetTagActualTimeCommand(int32_t(r[0]), QTime()))) << "no time";
    EXPECT_TRUE(boxes.isEmpty());
}

// A tag deleted meanwhile, or whose id now names a tag of another kind, is refused with a
// message in every timing command.
TEST_F(TagCommandsTest, AGoneTagIsRefusedWithAMessage)
{
    const int32_t gone = 700;
    const std::string before = state();
    // The list mixes ids that name no tag or set with ids of a tag of the wrong kind, such as a
    // season given to the weekday command. Both cases have to end in the same message.
    const std::vector<StackableCommand*> commands = {
        new SetDayInDayOfWeekTagCommand(1, gone, true),
        new SetDayInDayOfWeekTagCommand(1, int32_t(s[0]), true),
        new SetAnnualEventTagDateCommand(gone, 1, 1),
        new SetAnnualEventTagDateCommand(int32_t(d[0]), 1, 1),
        new SetTagActualTimeCommand(gone, QTime(1, 0)),
        new SetTagAstroOffsetCommand(gone, 5),
        new SetTagAstronomicalEventCommand(int32_t(c[0]), 1),
        new SetTagAstroTimeCommand(gone, AstroTime{AstroType::Sunrise, 0}),
        new ReorderTagCommand(gone, 0),
        new SetTagSetEnabledCommand(39, false),
        new SetTagSetUpdateTimeCommand(39, QTime(3, 0)),
    };
    QStringList expected;
    for (StackableCommand* command : commands) {
        // The two commands for sets speak of a tag set in their message and the others of a tag,
        // so the casts choose the expected text. It is put together before the push, so the
        // expected list does not depend on a command outliving its refusal.
        const bool ofSet = dynamic_cast<SetTagSetEnabledCommand*>(command) ||
                           dynamic_cast<SetTagSetUpdateTimeCommand*>(command);
        expected << command->text() + (ofSet ? QStringLiteral(": The tag set no longer exists.")
                                             : QStringLiteral(": The tag no longer exists."));
        EXPECT_FALSE(undo.push(command)) << command->text().toStdString();
    }
    // One box for each command, in the order of the pushes and titled with the command's text.
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(state(), before);
}

// --- Tag sets -----------------------------------------------------------------------------

TEST_F(TagCommandsTest, TheUpdateTimeOfASeasonSetIsSetAndOfOtherKindsRefused)
{
    auto* season = new SetTagSetUpdateTimeCommand(int32_t(seasons), QTime(4, 30));
    EXPECT_EQ(season->text(), QStringLiteral("Set Tag Set Update Time"));
    pushAndCompare(season, [this] {
        // The update time is a setting of the whole set and becomes the start time of each
        // season's event, so all three events are checked.
        for (const Archive::ObjectId id : s)
            EXPECT_EQ(eventOf<AnnualEventTag>(id)->baseExtent.getStartTime(), QTime(4, 30));
    });
    ASSERT_TRUE(undo.push(new SetTagSetUpdateTimeCommand(int32_t(seasons), QTime(5, 0))));
    EXPECT_EQ(stack().count(), 1) << "times of one set merge";
    ASSERT_TRUE(undo.push(new SetTagSetUpdateTimeCommand(int32_t(typeOfDay), QTime(2, 0))));
    // A type-of-day set has an update time as well, but it is another set and so gets its own undo
    // step.
    EXPECT_EQ(stack().count(), 2);
    EXPECT_EQ(eventOf<DaysOfWeekTag>(d[0])->baseExtent.getStartTime(), QTime(2, 0));
    // These kinds have no update time to set. They are refused without a message, unlike a set
    // that no longer exists.
    EXPECT_FALSE(undo.push(new SetTagSetUpdateTimeCommand(int32_t(rhythm), QTime(2, 0))));
    EXPECT_FALSE(undo.push(new SetTagSetUpdateTimeCommand(int32_t(custom), QTime(2, 0))));
    EXPECT_TRUE(boxes.isEmpty());
    // The first undo takes back the type-of-day time and the second both season times at once,
    // from 5:00 past 4:30 to midnight.
    stack().undo();
    stack().undo();
    EXPECT_EQ(Archive::get<SeasonTagSet>(seasons)->updateTime, QTime(0, 0));
    EXPECT_EQ(eventOf<AnnualEventTag>(s[1])->baseExtent.getStartTime(), QTime(0, 0));
}

TEST_F(TagCommandsTest, DisablingASetEmptiesTheSkinMapOfItsStationsUntilUndone)
{
    auto* disable = new SetTagSetEnabledCommand(int32_t(custom), false);
    EXPECT_EQ(disable->text(), QStringLiteral("Disable Tags"));
    // The text depends on the flag alone. This command is built to read it and is not pushed.
    EXPECT_EQ(SetTagSetEnabledCommand(int32_t(custom), true).text(), QStringLiteral("Enable Tags"));
    pushAndCompare(disable, [this] {
        EXPECT_FALSE(Archive::get<TagSet>(custom)->enabled);
        // Both skins of the station belong to tags of this set, so nothing is left in its map. The
        // command has to keep the two entries, because the undo brings them back.
        EXPECT_TRUE(Archive::get<TouchStation>(0)->taggedSkins.empty());
    });
    stack().undo();
    EXPECT_EQ(Archive::get<TouchStation>(0)->taggedSkins.size(), 2u);
}

// --- Order and numbers --------------------------------------------------------------------

TEST_F(TagCommandsTest, MovingATagToTheFrontMakesItTheDefaultWithoutItsEvents)
{
    // Asks the tracker and not the archive, so the counts also show that the index follows the
    // move.
    const auto eventsOf = [](Archive::ObjectId id) { return UsageTracker::eventsForTag(int32_t(id)).count(); };
    // Without an event at the start, the count of 0 further down would prove nothing.
    ASSERT_EQ(eventsOf(c[2]), 1u);
    auto* middle = new ReorderTagCommand(int32_t(c[2]), 1);
    EXPECT_EQ(middle->text(), QStringLiteral("Reorder Tag"));
    pushAndCompare(middle, [&] {
        // The third tag goes in front of the one at index 1, and the tag that was there moves back
        // by one.
        EXPECT_EQ(Archive::get<TagSet>(custom)->tags, (std::vector<Archive::ObjectId>{c[0], c[2], c[1]}));
        EXPECT_EQ(eventsOf(c[2]), 1u) << "not the default: its events stay";
    });
    auto* front = new ReorderTagCommand(int32_t(c[2]), 0);
    pushAndCompare(front, [&] {
        // The first tag of a set is its default. By moving to the front the tag loses its
        // scheduled event, while the event of c[1], which does not become the default, stays.
        EXPECT_EQ(Archive::get<TagSet>(custom)->defaultTag(), c[2]);
        EXPECT_EQ(eventsOf(c[2]), 0u);
        EXPECT_EQ(eventsOf(c[1]), 1u);
    });
    // The place before this move: the first command had brought the tag from index 2 to index 1.
    EXPECT_EQ(front->oldPlace(), 1);
    // To the end, and places that would not move it.
    pushAndCompare(new ReorderTagCommand(int32_t(c[2]), 3), [&] {
        // A place is a gap in the list as it is before the move. {c[2], c[0], c[1]} has the gaps 0
        // to 3, and gap 3 lies behind the last tag.
        EXPECT_EQ(Archive::get<TagSet>(custom)->tags, (std::vector<Archive::ObjectId>{c[0], c[1], c[2]}));
    });
    // The tag is now at index 2, so the gaps 2 and 3 on either side of it would leave it where it
    // is. -1 and 4 lie outside the list.
    for (const int place : {2, 3, -1, 4})
        EXPECT_FALSE(undo.push(new ReorderTagCommand(int32_t(c[2]), place))) << place;
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(TagCommandsTest, TagNumbersAreUniqueWithinTheirSetOnly)
{
    // The first tag of the type-of-day set and the first custom tag both have number 1, which
    // shows that the sets count separately. The next push is refused because of the custom set
    // alone.
    ASSERT_EQ(tag<Tag>(d[0])->userObjectId.number(), 1);
    EXPECT_FALSE(undo.push(new SetTagUserNumberCommand(int32_t(c[1]), 1))) << "c0 has 1";
    auto* command = new SetTagUserNumberCommand(int32_t(c[1]), 7);
    EXPECT_EQ(command->text(), QStringLiteral("Set Tag Number"));
    pushAndCompare(command, [this] { EXPECT_EQ(tag<Tag>(c[1])->userObjectId.number(), 7); });
    // Number 2 is free in the custom set now, whatever the other sets hold.
    pushAndCompare(new SetTagUserNumberCommand(int32_t(c[0]), 2), [this] {
        // The second custom tag gave up number 2 when it took 7. The second season still has 2,
        // which does not matter as it belongs to another set.
        EXPECT_EQ(tag<Tag>(c[0])->userObjectId.number(), 2);
        EXPECT_EQ(tag<Tag>(s[1])->userObjectId.number(), 2);
    });
}

} // namespace
} // namespace tag_commands_test
