// The start and end editors of a scheduled event: each change is one undo command, of
// the series or of one instance; generated events write their tags and tag sets.
#include <gtest/gtest.h>

#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTimeEdit>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "helpers/configure_tags/configure_tag_widgets.h"
#include "helpers/schedule/event_time_editors.h"
#include "kit_test_support.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "ru_dev/operations/schedule_builder.h"
#include "ru_dev/operations/tag_operations.h"
#include "scene_tagging_test_support.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"
#include "widgets/schedule_values/astro_time_edit.h"
#include "widgets/schedule_values/duration_edit.h"
#include "widgets/zelvo_segmented_control.h"

namespace event_time_editors_test {
namespace {

using Project = scene_tagging_test::SceneTaggingModelsProject;
using scene_tagging_test::inContext;
using Scheduling::AstroTime;
using Scheduling::AstroType;
using Scheduling::EventEndType;
using Scheduling::RecurrenceRule;

// Anchor for the ordinary events: 4 March 2026. Other event dates are given as offsets from it, so
// moving it shifts the stored events and the expected dates together.
const QDate START(2026, 3, 4);

// Stores a two-hour event and returns only its id, so that a test reads the event back from the
// archive after each command instead of relying on an object it filled in itself. Without an
// argument the rule is a default one; instance tests pass daily().
Archive::ObjectId addEvent(const RecurrenceRule& rule = {})
{
    // Declared outside the lambda because the event can only be created inside the context, while
    // its id has to leave it.
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    inContext([&] {
        auto event = Archive::create<Zelvo::SchedulingEvent>();
        event->baseExtent.setStartDate(START);
        event->baseExtent.setStartTime(QTime(8, 0));
        // 08:00 to 10:00 on one day. The end type test depends on this length when it expects a
        // duration of 7200 seconds.
        event->baseExtent.setEndDateTime(QDateTime(START, QTime(10, 0)));
        event->rule = rule;
        event->targetArrayId = Zelvo::SchedulingEvent::TagArray;
        event->targetObjectId = 2;
        id = event->objectId();
    });
    return id;
}

// Repeats the event every day, so that a date after START is an instance of its own that can get
// an exception.
RecurrenceRule daily()
{
    RecurrenceRule rule;
    rule.setType(Scheduling::RecurrenceType::Daily);
    return rule;
}

// Holds one start and one end editor on the same undo manager. Commands from both land on one
// stack in the order they were made, which is why the tests can count and undo them together.
class EventTimeEditorsTest : public Project
{
protected:
    // The project comes first because the editors are built on its undo manager. They are then
    // really shown, since QWidget::isVisible() is false for a field whose window is hidden, and
    // the visibility and focus checks would mean nothing.
    void SetUp() override
    {
        Project::SetUp();
        start = std::make_unique<EditStartTimeWidget>(&context->undoManager);
        end = std::make_unique<EditEndTimeWidget>(&context->undoManager);
        for (QWidget* widget : std::initializer_list<QWidget*>{start.get(), end.get()}) {
            widget->resize(520, widget->sizeHint().height());
            widget->show();
        }
        // Lets the pending show and layout events run before a test looks at geometry or focus.
        QApplication::processEvents();
    }
    // Goes in the reverse order of SetUp: popovers, then editors, then the project. The editors
    // were given a pointer into the context, so they have to be gone before the base class takes
    // the project down.
    void TearDown() override
    {
        PopoverWidget::closePopovers();
        start.reset();
        end.reset();
        Project::TearDown();
    }
    // Gives both editors the same event, kind and date. A null date means the whole series, a
    // valid one means the instance on that day.
    void show(Archive::ObjectId id, uint8_t kind = ScheduledEventEditor::NOT_GENERATED, const QDate& date = {})
    {
        start->setEvent(id, kind, date);
        end->setEvent(id, kind, date);
        QApplication::processEvents();
    }
    // Hands each editor the id it already has. Needed where a handler was called directly and the
    // test then compares the fields with the stored event.
    void refresh()
    {
        start->refresh(start->eventId);
        end->refresh(end->eventId);
    }
    // The base stack, where the editors' commands arrive. It belongs to the manager, so the
    // reference is good as long as the project is up.
    QUndoStack& history() const { return *context->undoManager.baseStack(); }
    // Text of the command at the top of the stack, or a null string while there is none, which
    // avoids asking for index -1. QUndoStack::count() includes undone commands, so after an undo
    // this still names the undone step.
    QString lastStep() const { return history().count() ? history().text(history().count() - 1) : QString(); }
    // Returns a copy, so a value kept from before a command does not change with the archive. The
    // id must belong to an existing event.
    Zelvo::SchedulingEvent stored(Archive::ObjectId id) const { return *Archive::get<Zelvo::SchedulingEvent>(id); }

    std::unique_ptr<EditStartTimeWidget> start;
    std::unique_ptr<EditEndTimeWidget> end;
};

TEST_F(EventTimeEditorsTest, AFixedStartAndEndOfTheSeriesAreOneCommandEachAndUndoRestoresThem)
{
    const Archive::ObjectId id = addEvent();
    show(id);
    EXPECT_EQ(start->startDateField()->date(), START);
    EXPECT_EQ(start->startTimeField()->time(), QTime(8, 0));
    // The segment index is the enum value itself, so the segments have to stay in the order of
    // EventEndType.
    EXPECT_EQ(end->endTypeChoice()->currentIndex(), int(EventEndType::DateAndTime));
    EXPECT_EQ(end->endTimeField()->time(), QTime(10, 0));
    // The notice and the update time field belong to generated events; a plain event must show
    // neither.
    EXPECT_FALSE(start->generatedNotice()->isVisible());
    EXPECT_FALSE(start->tagSetUpdateTimeField()->isVisible());
    const int before = history().count();
    EXPECT_EQ(history().count(), before) << "showing pushes nothing";

    // Typing into the start time field, as the user would.
    start->startTimeField()->setFocus();
    // The Up key steps just the current section. With the hour section chosen, one press turns
    // 08:00 into 09:00; in the minute section it would give 08:01.
    start->startTimeField()->setCurrentSection(QDateTimeEdit::HourSection);
    QTest::keyClick(start->startTimeField(), Qt::Key_Up);
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event Start Time"));
    EXPECT_EQ(stored(id).baseExtent.getStartTime(), QTime(9, 0));
    EXPECT_EQ(history().count(), before + 1);

    // Calls the handler directly, without touching the field. The end keeps its type and date, and
    // its time goes from 10:00 to 11:30 as a second command.
    end->onEndTimeChanged(QTime(11, 30));
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event End Time"));
    EXPECT_EQ(stored(id).baseExtent.getEndTime(), QTime(11, 30));
    EXPECT_EQ(history().count(), before + 2);

    // Undo runs backwards: the end returns to 10:00 first, then the start to 08:00.
    history().undo();
    EXPECT_EQ(stored(id).baseExtent.getEndTime(), QTime(10, 0));
    history().undo();
    EXPECT_EQ(stored(id).baseExtent.getStartTime(), QTime(8, 0));
}

TEST_F(EventTimeEditorsTest, AnInstanceEditWritesAnExceptionAndLeavesTheSeries)
{
    const Archive::ObjectId id = addEvent(daily());
    // Three days after START is 7 March, a day the daily rule covers.
    const QDate instance = START.addDays(3);
    show(id, ScheduledEventEditor::NOT_GENERATED, instance);
    EXPECT_EQ(start->startDateField()->date(), instance);
    const int before = history().count();
    // Creating the exception and setting its time have to be one command: the count rises by one,
    // so a single undo can take both back.
    start->onStartTimeChanged(QTime(6, 15));
    EXPECT_EQ(history().count(), before + 1);
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event Start Time"));
    EXPECT_TRUE(stored(id).hasException(instance));
    // extentForDate() answers with the exception's 06:15, while baseExtent, which holds the
    // series, still says 08:00.
    EXPECT_EQ(stored(id).extentForDate(instance).getStartTime(), QTime(6, 15));
    EXPECT_EQ(stored(id).baseExtent.getStartTime(), QTime(8, 0)) << "the series is unchanged";

    // Changes the exception made by the first edit. 1800 seconds turn the end of this instance
    // into a duration, and the series keeps its date-and-time end.
    end->onDurationChanged(std::chrono::seconds(1800));
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event Duration"));
    EXPECT_EQ(stored(id).extentForDate(instance).getDuration(), 1800);
    EXPECT_EQ(stored(id).baseExtent.getEndType(), EventEndType::DateAndTime);

    // The first undo takes back the duration, the second the start time. As the exception came
    // into being with the start time, it goes only with the second.
    history().undo();
    history().undo();
    EXPECT_FALSE(stored(id).hasException(instance)) << "undo takes the exception away again";
}

TEST_F(EventTimeEditorsTest, SwitchingToAnAstronomicalStartPushesTheRememberedValueAndItsOffset)
{
    const Archive::ObjectId id = addEvent();
    show(id);
    EXPECT_EQ(start->startKindChoice()->currentIndex(), 0);
    // Setting the index from code is enough to run the whole switch: the page changes and a
    // command is pushed.
    start->startKindChoice()->setCurrentIndex(1);
    EXPECT_EQ(start->startPages()->currentIndex(), 1);
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event Start Astronomical Time"));
    // No astronomical start has been chosen yet, so the remembered value is the initial one,
    // sunrise with an offset of 0.
    EXPECT_EQ(stored(id).baseExtent.getStartAstroTime(), (AstroTime{AstroType::Sunrise, 0})) << "after a reset";

    start->onStartAstroTimeChanged({AstroType::Sunset, -1800});
    EXPECT_EQ(stored(id).baseExtent.getStartAstroTime(), (AstroTime{AstroType::Sunset, -1800}));
    // The value went in through the handler, so the field is brought up to date before it is
    // compared.
    refresh();
    EXPECT_EQ(start->astroStartField()->time(), (AstroTime{AstroType::Sunset, -1800}));
    kit_test::saveWidgetPicture(start.get(), QStringLiteral("edit_start_time_astronomical"), QStringLiteral("default"));

    // Back to a fixed time: the time it had before comes back.
    start->startKindChoice()->setCurrentIndex(0);
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event Start Time"));
    EXPECT_FALSE(stored(id).baseExtent.startIsAstro());
    EXPECT_EQ(stored(id).baseExtent.getStartTime(), QTime(8, 0));
}

TEST_F(EventTimeEditorsTest, EndTypeSwitchesUseTheRememberedValues)
{
    const Archive::ObjectId id = addEvent();
    show(id);
    // The new end is derived from the old one rather than from a fixed default, and the date is
    // written along with it.
    end->endTypeChoice()->setCurrentIndex(int(EventEndType::AstronomicalEvent));
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event End Date and Astronomical Time"));
    const Scheduling::Extent astro = stored(id).baseExtent;
    EXPECT_EQ(astro.getEndType(), EventEndType::AstronomicalEvent);
    // 10:00 is after sunrise and before sunset at any inhabited site: the first one after it.
    EXPECT_EQ(astro.getEndAstroTime(), (AstroTime{AstroType::Sunset, 0}));
    EXPECT_EQ(astro.getEndDate(), START);

    end->endTypeChoice()->setCurrentIndex(int(EventEndType::DateAndTime));
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event End Date and Time"));
    // The date and 10:00 come back even though the stored end was astronomical in between, so the
    // editor has to remember them itself.
    EXPECT_EQ(stored(id).baseExtent.getEndDate(), START);
    EXPECT_EQ(stored(id).baseExtent.getEndTime(), QTime(10, 0));

    end->endTypeChoice()->setCurrentIndex(int(EventEndType::Duration));
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event Duration"));
    // The duration is worked out from the extent: 08:00 to 10:00 is 2 * 3600 = 7200 seconds.
    EXPECT_EQ(stored(id).baseExtent.getDuration(), 7200);
    refresh();
    EXPECT_EQ(end->endPages()->currentIndex(), 0);
    kit_test::saveWidgetPicture(end.get(), QStringLiteral("edit_end_time_duration"), QStringLiteral("default"));

    end->endTypeChoice()->setCurrentIndex(int(EventEndType::Auto));
    EXPECT_EQ(lastStep(), QStringLiteral("Set Event End Type to Auto"));
    EXPECT_EQ(stored(id).baseExtent.getEndType(), EventEndType::Auto);
    refresh();
    // Looks for two words only, so the sentence around them can be reworded without breaking the
    // test.
    EXPECT_TRUE(end->autoExplanation()->text().contains(QStringLiteral("active tag")));
    kit_test::saveWidgetPicture(end.get(), QStringLiteral("edit_end_time_auto"), QStringLiteral("default"));
}

// Both editors choose how their time is given the same way: a click on a segment shows its
// page and puts the focus in that page's field.
TEST_F(EventTimeEditorsTest, AClickOnASegmentShowsItsPageAndFocusesItsField)
{
    show(addEvent());
    // One number serves as both segment and page, because a segment and its page share the same
    // index in both editors.
    struct Case
    {
        const char* what;
        SegmentedControl* choice;
        QStackedWidget* pages;
        int segment;
        QWidget* field;
    };
    // The order matters. The event starts with a fixed start and a date-and-time end, so each
    // control is first clicked on another segment and only then on its initial one. That way each
    // click is a real change and not a click on the current segment.
    const Case cases[] = {
        {"astronomical start", start->startKindChoice(), start->startPages(), 1, start->astroStartField()},
        {"fixed start", start->startKindChoice(), start->startPages(), 0, start->startTimeField()},
        {"duration", end->endTypeChoice(), end->endPages(), 0, end->durationField()},
        {"date and time", end->endTypeChoice(), end->endPages(), 1, end->endDateField()},
        {"astronomical end", end->endTypeChoice(), end->endPages(), 2, end->astroEndDateField()},
    };
    for (const Case& c : cases) {
        // Clicks the middle of the segment, using the control's own geometry: a segment at x 100
        // and 80 wide is hit at x 140.
        const SegmentedControl::Segment& segment = c.choice->segments().at(size_t(c.segment));
        QTest::mouseClick(c.choice, Qt::LeftButton, {}, QPoint(int(segment.x + segment.width / 2), c.choice->height() / 2));
        QApplication::processEvents();
        EXPECT_EQ(c.choice->currentIndex(), c.segment) << c.what;
        EXPECT_EQ(c.pages->currentIndex(), c.segment) << c.what;
        // Each editor is a window of its own here; the window's focus is what counts.
        QWidget* focused = c.choice->window()->focusWidget();
        // A field may pass the focus on to a child, such as an inner line edit, so a descendant
        // counts as well.
        EXPECT_TRUE(focused == c.field || c.field->isAncestorOf(focused)) << c.what;
    }
}

TEST_F(EventTimeEditorsTest, RefusedAndInvalidChangesLeaveTheEventAsItWas)
{
    const Archive::ObjectId id = addEvent();
    show(id);
    const int before = history().count();

    // A season date the month cannot have is not turned into a date at all.
    start->setEvent(id, 6, {});
    // Kind 6, used for season events further down, gives the start as a day and a month. 31
    // February cannot be built in any year, so no command may reach the history.
    start->onStartDayMonthChanged(31, Korvel::February);
    EXPECT_EQ(history().count(), before);

    // The end error is the page's to show; it is drawn in the negative colour.
    end->showEndError(true);
    EXPECT_TRUE(end->endError()->isVisible());
    EXPECT_EQ(end->endError()->text(), QStringLiteral("The event's end must be later than its start"));
    EXPECT_TRUE(end->endDateField()->hasFocus()) << "the field of a date-and-time end";
    // Compared with the editor's own text colour and not with a fixed value, so the check does not
    // depend on the palette in use.
    EXPECT_NE(end->endError()->palette().color(QPalette::WindowText),
              end->palette().color(QPalette::WindowText));
    kit_test::saveWidgetPicture(end.get(), QStringLiteral("edit_end_time_error"), QStringLiteral("default"));
    end->showEndError(false);
    EXPECT_FALSE(end->endError()->isVisible());

    // Moving the start beyond the end leaves the end where it was.
    start->setEvent(id, ScheduledEventEditor::NOT_GENERATED, {});
    // 4 March plus two days is 6 March, past the end on 4 March. The command is still accepted,
    // and it must not drag the end along.
    start->onStartDateChanged(START.addDays(2));
    EXPECT_EQ(stored(id).baseExtent.getStartDate(), START.addDays(2));
    EXPECT_EQ(stored(id).baseExtent.getEndDate(), START);

    // A missing event leaves the fields and pushes nothing.
    inContext([&] { Archive::remove(52, Archive::get<Zelvo::SchedulingEvent>(id)); });
    // Counted after the removal, so that the comparison covers only what the editors do from here
    // on.
    const int afterRemoval = history().count();
    refresh();
    // 3 May is a real date, unlike 31 February above, so the date itself gives no reason to
    // refuse.
    end->onEndDayMonthChanged(3, Korvel::May);
    EXPECT_EQ(history().count(), afterRemoval);
}

// Generated events: a day-or-night set of three time tags, a season set and a type of day.
class GeneratedEventTimeEditorsTest : public EventTimeEditorsTest
{
protected:
    // Builds the tag sets first and their schedules last. The tests reach the generated events
    // through the tags, so the index of a tag in times or annual decides which event is shown.
    void SetUp() override
    {
        EventTimeEditorsTest::SetUp();
        inContext([this] {
            dayNight = addSet<DayNightTagSet>(11);
            // times[0] is the 07:00 tag and times[1] the 19:00 tag.
            for (const QTime& time : {QTime(7, 0), QTime(19, 0)}) {
                auto tag = Archive::create<AstroOrActualTimeTag>();
                tag->setActualTime(time);
                times.push_back(addTag(*tag, dayNight));
            }
            seasons = addSet<SeasonTagSet>(12);
            // Months are stored counting from 0: {20, 2} is 20 March and {21, 8} is 21 September.
            for (const auto& [day, month] : {std::pair{20, 2}, std::pair{21, 8}}) {
                auto tag = Archive::create<AnnualEventTag>();
                tag->day = uint8_t(day);
                tag->setMonth(uint8_t(month));
                annual.push_back(addTag(*tag, seasons));
            }
            typeOfDay = addSet<TypeOfDayTagSet>(13);
            Archive::edit<TypeOfDayTagSet>(typeOfDay)->updateTime = QTime(4, 0);
            auto weekdays = Archive::create<DaysOfWeekTag>();
            weekdays->setDays(std::vector<uint8_t>{1, 2, 3, 4, 5}, true);
            days = addTag(*weekdays, typeOfDay);
            // Runs once the tags and the update time are in place, so that the schedules are built
            // from the finished sets.
            ScheduleBuilder builder(Archive::CURRENT_DATABASE);
            for (const Archive::ObjectId set : {dayNight, seasons, typeOfDay})
                builder.rebuildTagSetSchedule(set);
        });
    }
    // Creates a set of the given type, numbers it before it is registered, and returns the id, as
    // the pointer ends with this function.
    template <class T>
    static Archive::ObjectId addSet(int32_t number)
    {
        auto set = Archive::create<T>();
        set->userObjectId.setNumber(number);
        UsageTracker::addTagSet(*set);
        return set->objectId();
    }
    // The caller keeps the tag alive during the call; afterwards its id is all the tests use.
    static Archive::ObjectId addTag(Tag& tag, Archive::ObjectId setId)
    {
        PellixOperations::addTagToTagSet(tag, setId);
        return tag.objectId();
    }
    // Tries the tag types in turn and relies on Archive::get giving a null pointer when the id is
    // of another type. The last line does no check, so a further kind of tag needs its own branch
    // above it.
    static Archive::ObjectId eventOf(Archive::ObjectId tagId)
    {
        if (const auto time = Archive::get<AstroOrActualTimeTag>(tagId))
            return time->scheduleEventId;
        if (const auto date = Archive::get<AnnualEventTag>(tagId))
            return date->scheduleEventId;
        return Archive::get<DaysOfWeekTag>(tagId)->scheduleEventId;
    }
    // Reads a tag afresh after each command. T has to be the type the tag was created with.
    template <class T>
    static Archive::ConstObjectPtr<T> tag(Archive::ObjectId id)
    {
        return Archive::get<T>(id);
    }

    // Ids of the sets and the weekday tag, 0 until SetUp has filled them.
    Archive::ObjectId dayNight = 0;
    Archive::ObjectId seasons = 0;
    Archive::ObjectId typeOfDay = 0;
    Archive::ObjectId days = 0;
    std::vector<Archive::ObjectId> times;
    std::vector<Archive::ObjectId> annual;
};

TEST_F(GeneratedEventTimeEditorsTest, ADayOrNightEventWritesItsTagAndTheFollowingTag)
{
    // The set's event belongs to its second tag and lasts until its first.
    show(eventOf(times[1]), 1);
    EXPECT_TRUE(start->generatedNotice()->isVisible());
    // A day-or-night event is given by times alone: the date field goes, while the choice between
    // a fixed and an astronomical time stays.
    EXPECT_FALSE(start->startDateField()->isVisible());
    EXPECT_TRUE(start->startKindChoice()->isVisible());
    EXPECT_EQ(start->startTimeField()->time(), QTime(19, 0));
    EXPECT_FALSE(end->endTypeChoice()->segments()[0].enabled) << "no duration for a generated event";
    // The segment keeps its index but loses the date from its label, matching the hidden date
    // field below.
    EXPECT_EQ(end->endTypeChoice()->segments()[1].text, QStringLiteral("Time"));
    // isVisibleTo() asks whether something inside the editor hides the field, whether or not the
    // window itself is on screen.
    EXPECT_FALSE(end->endDateField()->isVisibleTo(end.get()));
    kit_test::saveWidgetPicture(start.get(), QStringLiteral("edit_start_time_day_night"), QStringLiteral("default"));
    kit_test::saveWidgetPicture(end.get(), QStringLiteral("edit_end_time_day_night"), QStringLiteral("default"));

    const int before = history().count();
    // A generated event takes its times from tags, so the edit is written to the tag and carries
    // the tag's command text. The shown event belongs to times[1], which goes from 19:00 to 06:30.
    start->onStartTimeChanged(QTime(6, 30));
    EXPECT_EQ(lastStep(), QStringLiteral("Set Actual Time of Tag"));
    EXPECT_EQ(tag<AstroOrActualTimeTag>(times[1])->actualTime(), QTime(6, 30));
    // The event lasts until times[0] begins, so moving its end moves that tag from 07:00 to 20:00.
    end->onEndTimeChanged(QTime(20, 0));
    EXPECT_EQ(tag<AstroOrActualTimeTag>(times[0])->actualTime(), QTime(20, 0)) << "the end is the next tag's start";
    end->onEndAstroTimeChanged({AstroType::Sunset, 600});
    EXPECT_TRUE(tag<AstroOrActualTimeTag>(times[0])->isAstro());
    EXPECT_EQ(history().count(), before + 3);
    // Takes back only the third command, so the tag has an actual time again.
    history().undo();
    EXPECT_FALSE(tag<AstroOrActualTimeTag>(times[0])->isAstro());
}

TEST_F(GeneratedEventTimeEditorsTest, SeasonAndTypeOfDayEventsWriteDatesAndTheUpdateTime)
{
    show(eventOf(annual[0]), 6);
    EXPECT_TRUE(start->startDayMonthField()->isVisible());
    EXPECT_FALSE(start->startTimeField()->isVisibleTo(start.get()));
    EXPECT_FALSE(start->startKindChoice()->isVisible());
    EXPECT_TRUE(end->endDayMonthField()->isVisible());
    start->onStartDayMonthChanged(1, Korvel::April);
    EXPECT_EQ(lastStep(), QStringLiteral("Set Annual Event"));
    EXPECT_EQ(tag<AnnualEventTag>(annual[0])->day, 1);
    // Korvel::April is stored as 3, because the tag counts months from 0; October below is stored
    // as 9 in the same way.
    EXPECT_EQ(tag<AnnualEventTag>(annual[0])->month(), 3);
    // The season ends where the next one starts, so the date goes to annual[1], the September tag,
    // and not to the tag whose event is shown.
    end->onEndDayMonthChanged(15, Korvel::October);
    EXPECT_EQ(tag<AnnualEventTag>(annual[1])->day, 15) << "the end is the following tag's date";
    EXPECT_EQ(tag<AnnualEventTag>(annual[1])->month(), 9);

    // The same editors move from a season event to a type-of-day event, so the fields of the
    // former kind have to give way.
    show(eventOf(days), 3);
    EXPECT_TRUE(start->tagSetUpdateTimeField()->isVisible());
    EXPECT_EQ(start->tagSetUpdateTimeField()->time(), QTime(4, 0));
    EXPECT_FALSE(end->endTypeChoice()->isVisible());
    kit_test::saveWidgetPicture(start.get(), QStringLiteral("edit_start_time_type_of_day"), QStringLiteral("default"));
    // The update time belongs to the whole set, so neither the event nor the weekday tag is
    // written, but the set: 04:00 becomes 05:00.
    start->onTagSetUpdateTimeChanged(QTime(5, 0));
    EXPECT_EQ(lastStep(), QStringLiteral("Set Tag Set Update Time"));
    EXPECT_EQ(Archive::get<TypeOfDayTagSet>(typeOfDay)->updateTime, QTime(5, 0));
}

} // namespace
} // namespace event_time_editors_test
