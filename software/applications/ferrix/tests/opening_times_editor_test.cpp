/*
 * Checks the editing of weekly opening hours, from the plain range and week calculations up to the
 * week widget and the open-period page, driven by mouse and keyboard input. The widget announces
 * new or edited periods by signal and leaves the writing to the page, while moves, resizes and
 * deletes go straight onto the undo stack. Results are read back from the shared opening times
 * model after pending events have been handled. Both the widget and the page need a tag set id
 * before they change anything, and the page loses its id on leaving.
 */
#include <gtest/gtest.h>

#include <set>

#include <QtCore/QLocale>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTimeEdit>

#include "pointer_input.h"
#include "appengine/services/workspace_services.h"
#include "configure_tags_test_support.h"
#include "core/calendar.h"
#include "helpers/configure_tags/opening_times/configure_open_period_page.h"
#include "helpers/configure_tags/opening_times/opening_times_tags_widget.h"
#include "korvel_widgets/commands/archive_command.h"
#include "models/opening_times_model.h"
#include "review_pictures.h"
#include "ru_dev/operations/open_period_operations.h"
#include "ru_dev/operations/schedule_builder.h"
#include "tags/tag_set_kinds.h"
#include "views/view_transform.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/schedule/schedule_views.h"
#include "widgets/zelvo_header_label.h"

namespace opening_times_editor_test {

using configure_tags_test::ConfigureTagsModelsTest;

// Sunday is 0 here, whereas QDate::dayOfWeek gives 7 for it. Monday to Saturday agree in both, so
// a mix-up would show on Sundays alone.
constexpr int SUN = 0, MON = 1, TUE = 2, WED = 3, THU = 4, FRI = 5, SAT = 6;

// Puts a locale in force for as long as it lives.
class ScopedLocale
{
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale copies the current default. Members are initialised before the
    // constructor body runs, so this holds the locale that was in force before setDefault.
    QLocale m_previous;
};

TimeRangeInWeek range(int startDay, QTime start, int endDay, QTime end)
{
    return TimeRangeInWeek{startDay, start, endDay, end};
}

// A date of the model's week (1 to 7 January of year 1) on the weekday.
QDate dateOn(int weekday)
{
    // 1 January of year 1 is a Monday, so MON gives the 1st and SUN the 7th.
    return nextWeekdayOnOrAfter(weekday, QDate(1, 1, 1));
}

TEST(OpeningTimesRangeTest, AStartAndALengthGiveWeekdaysAndTimes)
{
    struct Case
    {
        const char* what;
        int startDay;
        QTime start;
        int64_t seconds;
        TimeRangeInWeek expected;
    };
    // For example, 30 hours from Saturday 20:00 use 4 hours of Saturday and 24 of Sunday, and end
    // on Monday at 02:00. A full week ends on the weekday and time it began, so equal ends mean
    // seven days and not an empty range. A period up to midnight ends at 00:00 of the next day.
    const Case cases[] = {
        {"24 hours from Monday 10:00", MON, QTime(10, 0), 86400, range(MON, QTime(10, 0), TUE, QTime(10, 0))},
        {"over midnight", FRI, QTime(22, 0), 4 * 3600, range(FRI, QTime(22, 0), SAT, QTime(2, 0))},
        {"24 hours from Sunday 08:00", SUN, QTime(8, 0), 86400, range(SUN, QTime(8, 0), MON, QTime(8, 0))},
        {"a whole week ends on the start day", WED, QTime(8, 0), 7 * 86400, range(WED, QTime(8, 0), WED, QTime(8, 0))},
        {"an hour from 23:30", WED, QTime(23, 30), 3600, range(WED, QTime(23, 30), THU, QTime(0, 30))},
        {"Saturday into Sunday", SAT, QTime(20, 0), 30 * 3600, range(SAT, QTime(20, 0), MON, QTime(2, 0))},
        {"to midnight", MON, QTime(18, 0), 6 * 3600, range(MON, QTime(18, 0), TUE, QTime(0, 0))},
    };
    for (const Case& c : cases) {
        // Any real date on the weekday gives the same range.
        for (const QDate& base : {QDate(1, 1, 1), QDate(2026, 12, 28)}) {
            // UTC keeps clock changes out of the sum. From 28 December 2026, a Monday, the Friday
            // and Saturday cases fall in the next year, which must not matter.
            const QDateTime start(nextWeekdayOnOrAfter(c.startDay, base), c.start, Qt::UTC);
            const TimeRangeInWeek got = TimeRangeInWeek::fromStartAndLength(start, c.seconds);
            EXPECT_EQ(got, c.expected) << c.what << " from " << base.toString().toStdString() << ": got "
                                       << got.startDay << " " << got.startTime.toString().toStdString() << " to "
                                       << got.endDay << " " << got.endTime.toString().toStdString();
        }
    }
}

TEST(OpeningTimesWeekTest, TheColumnsStartOnTheLocalesFirstDayAndTakeAnyDateByItsWeekday)
{
    struct Case
    {
        QLocale locale;
        int firstQtDay;
    };
    for (const Case& c : {Case{QLocale(QLocale::English, QLocale::UnitedStates), Qt::Sunday},
                          Case{QLocale(QLocale::English, QLocale::UnitedKingdom), Qt::Monday}}) {
        // The mapper is given no locale and goes by the default one, so this has to be in force
        // before it is created.
        const ScopedLocale scoped(c.locale);
        const DateAgnosticWeekDateMapper mapper;
        EXPECT_EQ(mapper.firstDate().dayOfWeek(), c.firstQtDay);
        // The first column lies within 1 to 7 January of year 1. With a Sunday start it is the
        // 7th, so the last column is the 13th and lies outside that first week.
        EXPECT_GE(mapper.firstDate(), QDate(1, 1, 1));
        EXPECT_LT(mapper.firstDate(), QDate(1, 1, 8));
        EXPECT_EQ(mapper.dateCount(), 7);
        EXPECT_EQ(mapper.lastDate(), mapper.firstDate().addDays(6));
        EXPECT_EQ(mapper.columnOf(mapper.firstDate()), 0);
        EXPECT_EQ(mapper.nextDate(mapper.lastDate()), mapper.firstDate()) << "the week wraps";
        EXPECT_EQ(mapper.nextDate(mapper.firstDate()), mapper.firstDate().addDays(1));
        // A Monday, a Sunday and a Wednesday from different years. The Monday lands in column 0
        // for the United Kingdom and in column 1 for the United States.
        for (const QDate& date : {QDate(2026, 12, 28), QDate(1999, 2, 14), QDate(1, 1, 3)}) {
            // The column is optional, so it is asserted before it is dereferenced below.
            const auto column = mapper.columnOf(date);
            ASSERT_TRUE(column);
            EXPECT_EQ(mapper.firstDate().addDays(*column).dayOfWeek(), date.dayOfWeek());
            EXPECT_TRUE(mapper.contains(date));
        }
    }
}

// An opening-times set, the week widget over it, shown at 900 by 700.
class OpeningTimesEditorTest : public ConfigureTagsModelsTest
{
protected:
    // The base class goes first because it provides the models and the helpers used here. The
    // British locale makes Monday the first column whatever the machine's own settings are.
    void SetUp() override
    {
        ConfigureTagsModelsTest::SetUp();
        services = std::make_unique<WorkspaceServices>(models->workspaceServices());
        locale = std::make_unique<ScopedLocale>(QLocale(QLocale::English, QLocale::UnitedKingdom));
        setId = makeSet(TagSet::Type::OpeningTimes);
        // A new set comes with the usual hours; the tests start from an empty week.
        std::vector<int32_t> events;
        // The ids are collected before anything is deleted, so the loop does not walk the set's
        // periods while they are being removed.
        for (const OpenPeriod& p : Archive::get<OpeningTimesTagSet>(setId)->periods)
            events.push_back(int32_t(p.eventId));
        inContext([&] {
            for (const int32_t id : events)
                ZelvoOperations::deleteOpenPeriod(id, int32_t(setId));
        });
        // Later tests compare exact item counts, such as 1 and 4, which leftover periods would
        // upset.
        ASSERT_TRUE(models->openingTimesModel.items().empty());
    }

    // The widget goes before the base class tears down the models it works on, and the former
    // default locale is back by then as well.
    void TearDown() override
    {
        widget.reset();
        locale.reset();
        ConfigureTagsModelsTest::TearDown();
    }

    // Adds a period with its event as the open-period page does; the event's id.
    Archive::ObjectId addPeriod(const TimeRangeInWeek& r)
    {
        ConfigureOpenPeriodPage page(nullptr, undo(), models->openingTimesModel);
        // Without a set the page cannot create anything and returns INVALID_OBJECT.
        page.tagSetId = setId;
        const Archive::ObjectId id = page.createOpenPeriod(r);
        // Pending events are handled before the caller looks the new period up in the model.
        QApplication::processEvents();
        EXPECT_NE(id, Archive::INVALID_OBJECT);
        return id;
    }

    // With load set to false the widget is shown without a tag set, the state in which gestures
    // must be refused.
    void showWidget(bool load = true)
    {
        widget = std::make_unique<OpeningTimesTagsWidget>(helperContext());
        if (load)
            widget->setTagSet(setId);
        // The fixed size and zoom make the distance between hours repeatable, which the pixel
        // positions and time tolerances of the tests depend on.
        widget->resize(900, 700);
        widget->show();
        QApplication::processEvents();
        view()->zoomController()->setZoom(100);
        // A manual clock replaces real time in telling clicks from double clicks, so a slow or
        // fast machine does not change how a gesture is read.
        view()->mouseHandler().setClickClock(&pointer_input::ManualClickClock::read);
        QApplication::processEvents();
    }

    // The view belongs to the widget, so this and the helpers built on it can be used only after
    // showWidget().
    ZelvoScheduleColumnView* view() const { return widget->view; }
    QWidget* viewport() const { return view()->viewport(); }

    // Empty when the model has no period for this event, which is how the tests see that one is
    // gone.
    std::optional<Scheduling::Instance> period(Archive::ObjectId id) const
    {
        return models->openingTimesModel.findItem(int32_t(id));
    }
    static QDateTime at(int weekday, int hour, int minute = 0)
    {
        return QDateTime(dateOn(weekday), QTime(hour, minute), Qt::UTC);
    }

    // The viewport point at a date and time, a fraction across its day's column.
    QPoint pointAt(const QDateTime& when, double across = 0.5) const
    {
        // cellOf gives the day's column as x and the time as y. The transform scales that to
        // pixels, and the content origin shifts it to where the view currently draws its content.
        const QPoint cell = view()->cellOf(when);
        const auto& transform = *view()->viewTransform();
        return (transform.transform().map(QPointF(cell.x() + across, cell.y())) + QPointF(transform.contentOrigin()))
            .toPoint();
    }

    void hover(const QPoint& point) { pointer_input::hover(viewport(), point); }

    void drag(const QPoint& from, const QPoint& to)
    {
        pointer_input::drag(viewport(), from, to);
        // Moves the manual clock on, so that the press of a following gesture is not taken as the
        // second half of a double click.
        pointer_input::ManualClickClock::passDoubleClickInterval();
    }

    void doubleClick(const QPoint& point)
    {
        // A complete click comes first, then a press with the double-click event, all at one
        // point, so the view sees both the single presses and the double click.
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, point);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, point);
        QApplication::processEvents();
        pointer_input::ManualClickClock::passDoubleClickInterval();
    }

    static TimeRangeInWeek rangeOf(const QSignalSpy& spy, qsizetype index)
    {
        // Reads the first argument of the given emission. A wrong index or argument type would not
        // give the emitted range.
        return spy.at(index).at(0).value<TimeRangeInWeek>();
    }

    std::unique_ptr<ScopedLocale> locale;
    Archive::ObjectId setId = Archive::INVALID_OBJECT;
    std::unique_ptr<OpeningTimesTagsWidget> widget;
};

TEST_F(OpeningTimesEditorTest, TheWidgetBuildsItsWeekAndItsActions)
{
    // Added before the widget exists, so the widget has to pick up periods that are already in the
    // model.
    const Archive::ObjectId monday = addPeriod(range(MON, QTime(9, 0), MON, QTime(17, 0)));
    showWidget();
    EXPECT_EQ(widget->tagSetKind(), uint8_t(TagSet::Type::OpeningTimes));
    EXPECT_EQ(widget->heading->text(), QStringLiteral("Configure your default opening times here:"));
    EXPECT_EQ(widget->addAction->text(), QStringLiteral("Add"));
    EXPECT_EQ(widget->mouseHandler->tagSetId, setId);
    EXPECT_EQ(view()->dateMapper().firstDate().dayOfWeek(), Qt::Monday);
    // Nothing is selected yet, so there is nothing to edit or delete.
    EXPECT_FALSE(widget->editAction->isEnabled());
    EXPECT_FALSE(widget->deleteAction->isEnabled());
    EXPECT_EQ(widget->deleteAction->shortcuts(),
              QList<QKeySequence>({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));
    ASSERT_TRUE(period(monday));

    QSignalSpy added(widget.get(), &OpeningTimesTagsWidget::addPeriod);
    widget->addAction->trigger();
    ASSERT_EQ(added.count(), 1);
    // Add proposes Monday 09:00 to 17:00. A period with exactly those hours already exists, and
    // that does not keep the request from being sent.
    EXPECT_EQ(rangeOf(added, 0), range(MON, QTime(9, 0), MON, QTime(17, 0)));
}

TEST_F(OpeningTimesEditorTest, DoubleClicksAskForAnHourOnEmptySpaceAndEditAPeriod)
{
    const Archive::ObjectId monday = addPeriod(range(MON, QTime(9, 0), MON, QTime(17, 0)));
    showWidget();
    QSignalSpy added(widget.get(), &OpeningTimesTagsWidget::addPeriod);
    QSignalSpy edit(widget.get(), &OpeningTimesTagsWidget::editPeriod);

    doubleClick(pointAt(at(WED, 14, 30)));
    ASSERT_EQ(added.count(), 1);
    TimeRangeInWeek r = rangeOf(added, 0);
    EXPECT_EQ(r.startDay, WED);
    // The point is rounded to whole pixels, so the start may be up to three minutes off. The
    // length is derived from the start and must be exactly an hour.
    EXPECT_LE(std::abs(r.startTime.secsTo(QTime(14, 30))), 180);
    EXPECT_EQ(r.startTime.secsTo(r.endTime), 3600);
    EXPECT_EQ(r.endDay, WED);

    doubleClick(pointAt(at(WED, 23, 30)));
    ASSERT_EQ(added.count(), 2);
    r = rangeOf(added, 1);
    EXPECT_EQ(r.startDay, WED);
    EXPECT_EQ(r.endDay, THU) << "an hour from late evening ends the next day";
    // QTime::addSecs wraps at midnight, so 23:30 gives 00:30. The secsTo used for the first click
    // would give -82800 here instead of 3600.
    EXPECT_EQ(r.endTime, r.startTime.addSecs(3600));

    // Noon lies inside the 09:00 to 17:00 period, so this asks for an edit, and the count of add
    // requests stays at 2.
    doubleClick(pointAt(at(MON, 12)));
    ASSERT_EQ(edit.count(), 1) << "the period is drawn in Monday's column";
    EXPECT_EQ(edit.front().at(0).value<Archive::ObjectId>(), monday);
    EXPECT_EQ(added.count(), 2);
}

TEST_F(OpeningTimesEditorTest, DraggingOnEmptyDaysAsksForThatRangeInTheColumnsWeekdays)
{
    showWidget();
    QSignalSpy added(widget.get(), &OpeningTimesTagsWidget::addPeriod);
    // Taken before the drag to show that the gesture leaves the undo stack alone.
    const int steps = stack().count();
    drag(pointAt(at(FRI, 10)), pointAt(at(FRI, 14)));
    ASSERT_EQ(added.count(), 1);
    const TimeRangeInWeek r = rangeOf(added, 0);
    EXPECT_EQ(r.startDay, FRI);
    EXPECT_EQ(r.endDay, FRI);
    // The ends need not fall exactly where the pointer was: the start may differ by 15 minutes and
    // the end by 30.
    EXPECT_LE(std::abs(r.startTime.secsTo(QTime(10, 0))), 900);
    EXPECT_LE(std::abs(r.endTime.secsTo(QTime(14, 0))), 1800);
    EXPECT_EQ(stack().count(), steps) << "a request, not yet a change";

    // The page then makes it, and the week shows it.
    const Archive::ObjectId id = addPeriod(r);
    ASSERT_TRUE(period(id));
    EXPECT_EQ(weekdayOf(period(id)->start.date()), FRI);
    // Compared with the requested start and not with 10:00, since the drag may have settled on a
    // slightly different time.
    EXPECT_EQ(period(id)->start.time(), r.startTime);
}

TEST_F(OpeningTimesEditorTest, MovingAndResizingAPeriodAreOneUndoStepEach)
{
    const Archive::ObjectId id = addPeriod(range(TUE, QTime(9, 0), TUE, QTime(12, 0)));
    showWidget();
    const int steps = stack().count();

    // The period is held 1.5 hours after its start. Dropping that point on Thursday 12:30 moves
    // everything by two days and two hours, so 09:00 becomes 11:00.
    drag(pointAt(at(TUE, 10, 30)), pointAt(at(THU, 12, 30)));
    ASSERT_TRUE(period(id));
    EXPECT_EQ(stack().count(), steps + 1);
    EXPECT_EQ(weekdayOf(period(id)->start.date()), THU);
    EXPECT_EQ(period(id)->start.time(), QTime(11, 0));
    EXPECT_EQ(period(id)->duration, 3 * 3600) << "a move keeps the length";

    // The lower edge of Thursday 11:00-14:00 down to 16:00.
    drag(pointAt(at(THU, 14)) - QPoint(0, 1), pointAt(at(THU, 16)));
    ASSERT_TRUE(period(id));
    // That drag began one pixel above the 14:00 line, still inside the period, so it takes hold of
    // the lower edge. The start must stay where it was.
    EXPECT_EQ(stack().count(), steps + 2);
    EXPECT_EQ(period(id)->start.time(), QTime(11, 0));
    EXPECT_EQ(period(id)->end().time(), QTime(16, 0));

    // Its upper edge up to 08:00.
    drag(pointAt(at(THU, 11)) + QPoint(0, 1), pointAt(at(THU, 8)));
    // Begun one pixel below the 11:00 line for the same reason. This time the end stays at 16:00
    // and the period grows to 8 hours.
    EXPECT_EQ(stack().count(), steps + 3);
    EXPECT_EQ(period(id)->start.time(), QTime(8, 0));
    EXPECT_EQ(period(id)->end().time(), QTime(16, 0));

    // One undo for each gesture, last first: the start returns to 11:00, the end to 14:00, and
    // then the period to Tuesday 09:00 with its 3 hours.
    stack().undo();
    stack().undo();
    stack().undo();
    QApplication::processEvents();
    ASSERT_TRUE(period(id));
    EXPECT_EQ(weekdayOf(period(id)->start.date()), TUE);
    EXPECT_EQ(period(id)->start.time(), QTime(9, 0));
    EXPECT_EQ(period(id)->duration, 3 * 3600);
}

TEST_F(OpeningTimesEditorTest, GesturesBeforeASetIsLoadedChangeNothing)
{
    const Archive::ObjectId id = addPeriod(range(TUE, QTime(9, 0), TUE, QTime(12, 0)));
    // The week still shows the period, because its items come from the shared model and not from
    // the chosen set.
    showWidget(false);
    EXPECT_EQ(widget->mouseHandler->tagSetId, Archive::INVALID_OBJECT);
    const int steps = stack().count();
    // The same kind of drag as a successful move, so the missing set is what makes it have no
    // effect.
    drag(pointAt(at(TUE, 10, 30)), pointAt(at(THU, 10, 30)));
    EXPECT_EQ(stack().count(), steps);
    ASSERT_TRUE(period(id));
    EXPECT_EQ(weekdayOf(period(id)->start.date()), TUE);

    // The pressed period is selected, but a delete without a set is refused as well.
    ASSERT_TRUE(widget->deleteAction->isEnabled());
    widget->deleteAction->trigger();
    QApplication::processEvents();
    EXPECT_EQ(stack().count(), steps);
    // Checked by lookup as well as by the stack count, so a delete that bypassed the undo stack
    // would be noticed.
    EXPECT_TRUE(period(id));
}

TEST_F(OpeningTimesEditorTest, TwoSelectedPeriodsAreDeletedInOneStepAndOnlyOneCanBeEdited)
{
    const Archive::ObjectId first = addPeriod(range(MON, QTime(9, 0), MON, QTime(12, 0)));
    const Archive::ObjectId second = addPeriod(range(WED, QTime(9, 0), WED, QTime(12, 0)));
    const Archive::ObjectId kept = addPeriod(range(FRI, QTime(9, 0), FRI, QTime(12, 0)));
    showWidget();
    QSignalSpy edit(widget.get(), &OpeningTimesTagsWidget::editPeriod);

    // selectInstances takes the items themselves and not their ids, so the period is looked up and
    // dereferenced. It must exist at this point.
    view()->selectInstances({*period(first)});
    QApplication::processEvents();
    EXPECT_EQ(widget->selectionCount, 1u);
    EXPECT_TRUE(widget->editAction->isEnabled());
    widget->editAction->trigger();
    ASSERT_EQ(edit.count(), 1);
    EXPECT_EQ(edit.front().at(0).value<Archive::ObjectId>(), first);

    view()->selectInstances({*period(first), *period(second)});
    QApplication::processEvents();
    EXPECT_EQ(widget->selectionCount, 2u);
    // Editing needs exactly one period, while deleting accepts several.
    EXPECT_FALSE(widget->editAction->isEnabled());
    EXPECT_TRUE(widget->deleteAction->isEnabled());

    const int steps = stack().count();
    widget->deleteAction->trigger();
    QApplication::processEvents();
    // Both deletes share one undo step, so the single undo below has to bring back both periods.
    EXPECT_EQ(stack().count(), steps + 1);
    EXPECT_FALSE(period(first));
    EXPECT_FALSE(period(second));
    EXPECT_TRUE(period(kept));
    // Just the Friday period is left, which shows that the delete went by the selection.
    EXPECT_EQ(models->openingTimesModel.items().size(), 1u);
    stack().undo();
    QApplication::processEvents();
    EXPECT_TRUE(period(first));
    EXPECT_TRUE(period(second));
}

TEST_F(OpeningTimesEditorTest, TheWeekIsDrawnForReview)
{
    addPeriod(range(MON, QTime(9, 0), MON, QTime(17, 0)));
    addPeriod(range(WED, QTime(8, 30), WED, QTime(12, 0)));
    // Crosses midnight, so the picture includes a period that reaches into a second day's column.
    addPeriod(range(FRI, QTime(22, 0), SAT, QTime(2, 0)));
    addPeriod(range(SUN, QTime(10, 0), SUN, QTime(16, 0)));
    showWidget();
    // Replaces the zoom of 100 set by showWidget before the picture is taken.
    view()->zoomController()->setZoom(0);
    QApplication::processEvents();
    view()->selectInstances({models->openingTimesModel.items().front()});
    QApplication::processEvents();
    // The pixel ratio is part of the name, so pictures taken at different screen scales do not
    // overwrite each other.
    korvel::test::saveReviewPicture(
        widget.get(), QStringLiteral("opening_times_week_x%1").arg(widget->devicePixelRatioF()));
    ASSERT_EQ(models->openingTimesModel.items().size(), 4u);
}

// --- The open-period page ------------------------------------------------------------------------

class OpenPeriodPageTest : public OpeningTimesEditorTest
{
protected:
    void SetUp() override
    {
        OpeningTimesEditorTest::SetUp();
        // Shares the undo stack and the model with the week tests, so the inherited helpers see
        // what the page changes.
        page = std::make_unique<ConfigureOpenPeriodPage>(nullptr, undo(), models->openingTimesModel);
        page->tagSetId = setId;
    }
    void TearDown() override
    {
        // Destroyed before the base class takes down the models and the undo manager the page was
        // given.
        page.reset();
        OpeningTimesEditorTest::TearDown();
    }

    ConfigureOpenPeriodWidget& form() const { return *page->periodWidget(); }
    // The creating flag is set before enter(), and the period is loaded after it. Showing the page
    // matters too, because isVisible() is false for controls inside a window that is not shown.
    void open(Archive::ObjectId id, bool creating = false)
    {
        page->isCreating = creating;
        page->enter();
        page->setOpenPeriod(id);
        page->resize(600, 300);
        page->show();
        QApplication::processEvents();
    }

    std::unique_ptr<ConfigureOpenPeriodPage> page;
};

TEST_F(OpenPeriodPageTest, APeriodOpensInTheModeOfWhereItEnds)
{
    struct Case
    {
        const char* what;
        TimeRangeInWeek period;
        bool sameDay;
    };
    // A period is in same-day mode when it ends on its opening day or at the midnight that closes
    // that day. A whole week has the same weekday at both ends but lasts seven days, so it is not.
    const Case cases[] = {
        {"over midnight", range(MON, QTime(22, 0), TUE, QTime(6, 0)), false},
        {"within the day", range(MON, QTime(9, 0), MON, QTime(17, 0)), true},
        {"to midnight", range(MON, QTime(18, 0), TUE, QTime(0, 0)), true},
        {"a whole week", range(THU, QTime(9, 0), THU, QTime(9, 0)), false},
    };
    for (const Case& c : cases) {
        const Archive::ObjectId id = addPeriod(c.period);
        open(id);
        EXPECT_EQ(form().isSameDayMode(), c.sameDay) << c.what;
        EXPECT_EQ(form().closesSameDayLabel->isVisible(), c.sameDay) << c.what;
        // The label for closing on the same day and the closing-day selector stand in for each
        // other, so exactly one of them is visible.
        EXPECT_EQ(form().endDay->isVisible(), !c.sameDay) << c.what;
        EXPECT_EQ(form().sameDay->isChecked(), c.sameDay) << c.what;
        EXPECT_EQ(form().startDay->day(), c.period.startDay) << c.what;
        EXPECT_EQ(form().startTime->time(), c.period.startTime) << c.what;
        // The selector keeps the real closing day even while hidden: Tuesday for the period that
        // runs from Monday 18:00 to midnight.
        EXPECT_EQ(form().endDay->day(), c.period.endDay) << c.what;
        EXPECT_EQ(form().endTime->time(), c.period.endTime) << c.what;
        EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Edit open period")) << c.what;
        EXPECT_EQ(page->finishButtonText(), QStringLiteral("Commit")) << c.what;
        // Leaving empties the form and clears the page's set id, so the id is given again before
        // the next case.
        EXPECT_TRUE(page->leave(HelperLeaveReason::Back));
        EXPECT_FALSE(form().hasPeriod());
        EXPECT_EQ(page->tagSetId, Archive::INVALID_OBJECT);
        page->tagSetId = setId;
    }
}

TEST_F(OpenPeriodPageTest, TheDaySelectorListsMondayFirstAndSelectsNothingForNoDay)
{
    DaySelect select;
    select.retranslate();
    ASSERT_EQ(select.count(), 7);
    // The entries run from Monday to Sunday but carry the numbers in which Sunday is 0, so
    // Thursday, number 4, sits at position 3.
    const int expected[] = {1, 2, 3, 4, 5, 6, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(select.itemData(i).toInt(), expected[i]);
        EXPECT_FALSE(select.itemText(i).isEmpty());
    }
    EXPECT_EQ(select.itemText(6), QLocale().standaloneDayName(Qt::Sunday));
    select.setDay(THU);
    EXPECT_EQ(select.currentIndex(), 3);
    // 7 lies outside 0 to 6, so no entry is selected, yet day() still returns the number it was
    // given.
    select.setDay(7);
    EXPECT_EQ(select.currentIndex(), -1);
    EXPECT_EQ(select.day(), 7);
}

TEST_F(OpenPeriodPageTest, ANewOpeningDayMovesASameDayPeriodAndOnlyTheOpeningOtherwise)
{
    const Archive::ObjectId sameDay = addPeriod(range(MON, QTime(9, 0), MON, QTime(17, 0)));
    const Archive::ObjectId overnight = addPeriod(range(MON, QTime(22, 0), WED, QTime(6, 0)));

    open(sameDay);
    const int steps = stack().count();
    // The change goes to the model at once as one undo step, without a press of the finish button.
    form().startDay->setDay(THU);
    QApplication::processEvents();
    EXPECT_EQ(stack().count(), steps + 1);
    ASSERT_TRUE(period(sameDay));
    EXPECT_EQ(weekdayOf(period(sameDay)->start.date()), THU);
    EXPECT_EQ(period(sameDay)->duration, 8 * 3600) << "the whole period moves";
    EXPECT_EQ(form().startDay->day(), THU) << "the editors follow the model";
    EXPECT_EQ(form().endDay->day(), THU);
    ASSERT_TRUE(page->leave(HelperLeaveReason::Back));

    // leave() cleared the id, and the page needs it again before it can change the second period.
    page->tagSetId = setId;
    open(overnight);
    // Monday 22:00 to Wednesday 06:00 is 32 hours. Moving just the opening to Tuesday leaves 8
    // hours and the same closing time.
    form().startDay->setDay(TUE);
    QApplication::processEvents();
    ASSERT_TRUE(period(overnight));
    EXPECT_EQ(weekdayOf(period(overnight)->start.date()), TUE);
    EXPECT_EQ(weekdayOf(period(overnight)->end().date()), WED) << "only the opening moves";
    EXPECT_EQ(period(overnight)->end().time(), QTime(6, 0));

    form().endTime->setTime(QTime(7, 30));
    QApplication::processEvents();
    EXPECT_EQ(period(overnight)->end().time(), QTime(7, 30));
    form().startTime->setTime(QTime(21, 0));
    QApplication::processEvents();
    EXPECT_EQ(period(overnight)->start.time(), QTime(21, 0));
    // An earlier opening time must not pull the closing day along either.
    EXPECT_EQ(weekdayOf(period(overnight)->end().date()), WED);
}

TEST_F(OpenPeriodPageTest, ClearingTheSameDayBoxOffersTheClosingDay)
{
    const Archive::ObjectId id = addPeriod(range(MON, QTime(9, 0), MON, QTime(17, 0)));
    open(id);
    ASSERT_TRUE(form().isSameDayMode());
    const int steps = stack().count();
    // Clicks near the left edge at half height, where the box itself is drawn, so the switch goes
    // through real mouse input and not through a setter.
    QTest::mouseClick(form().sameDay, Qt::LeftButton, {}, QPoint(6, form().sameDay->height() / 2));
    QApplication::processEvents();
    EXPECT_FALSE(form().isSameDayMode());
    EXPECT_FALSE(form().sameDay->isChecked());
    EXPECT_TRUE(form().endDay->isVisible());
    EXPECT_EQ(form().closesLabel->text(), QStringLiteral("Closes"));
    EXPECT_EQ(stack().count(), steps) << "switching changes nothing";
    form().endDay->setDay(TUE);
    QApplication::processEvents();
    // Monday 09:00 to Tuesday 17:00 is 24 + 8 = 32 hours: the closing time was kept and only its
    // day changed.
    EXPECT_EQ(period(id)->duration, 32 * 3600);
    korvel::test::saveReviewPicture(page.get(),
                                    QStringLiteral("open_period_page_x%1").arg(page->devicePixelRatioF()));
}

TEST_F(OpenPeriodPageTest, ASameDayPeriodClosesOnItsOpeningDayWhateverDayItWasLoadedWith)
{
    struct Case
    {
        const char* what;
        TimeRangeInWeek period;
        const char* typed;
        int endDay;
        QTime end;
        int64_t hours;
    };
    // In the first case the loaded end is Tuesday 00:00. Typing 23 must give Monday 23:00, 5
    // hours, and not Tuesday 23:00, 29 hours. In the last case 00 would lie before the opening on
    // Friday, so it means Saturday 00:00, 15 hours after 09:00.
    const Case cases[] = {
        {"from midnight to the evening", range(MON, QTime(18, 0), TUE, QTime(0, 0)), "23", MON, QTime(23, 0), 5},
        {"within the day", range(WED, QTime(9, 0), WED, QTime(17, 0)), "12", WED, QTime(12, 0), 3},
        {"to midnight", range(FRI, QTime(9, 0), FRI, QTime(17, 0)), "00", SAT, QTime(0, 0), 15},
    };
    for (const Case& c : cases) {
        const Archive::ObjectId id = addPeriod(c.period);
        open(id);
        ASSERT_TRUE(form().isSameDayMode()) << c.what;
        form().endTime->setFocus();
        // With the hour section selected, the typed digits replace the hour and leave the minutes
        // at 00.
        form().endTime->setSelectedSection(QDateTimeEdit::HourSection);
        // The two digits arrive as separate key presses, so the editor may pass through another
        // hour first. What counts is the period after both.
        QTest::keyClicks(form().endTime, QString::fromLatin1(c.typed));
        QApplication::processEvents();
        const auto shown = period(id);
        ASSERT_TRUE(shown) << c.what;
        EXPECT_EQ(weekdayOf(shown->start.date()), c.period.startDay) << c.what;
        EXPECT_EQ(shown->start.time(), c.period.startTime) << c.what;
        EXPECT_EQ(weekdayOf(shown->end().date()), c.endDay) << c.what;
        EXPECT_EQ(shown->end().time(), c.end) << c.what;
        EXPECT_EQ(shown->duration, c.hours * 3600) << c.what;
        // Holds for the last case too, although its end falls on Saturday: midnight still belongs
        // to the opening day.
        EXPECT_TRUE(form().isSameDayMode()) << c.what;
        ASSERT_TRUE(page->leave(HelperLeaveReason::Back));
        page->tagSetId = setId;
    }
}

TEST_F(OpenPeriodPageTest, CreatingGivesTheNewEventAndReportsAFailure)
{
    // The page is put in creating mode over a period that already exists, which is enough to check
    // its title, undo text and button.
    open(addPeriod(range(MON, QTime(9, 0), MON, QTime(12, 0))), true);
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Create open period"));
    EXPECT_EQ(page->undoManager()->text, QStringLiteral("Create open period"));
    EXPECT_EQ(page->finishButtonText(), QStringLiteral("Create"));

    // Creates a second period from the same page, independent of the one loaded in the form.
    const Archive::ObjectId id = page->createOpenPeriod(range(SAT, QTime(10, 0), SAT, QTime(11, 0)));
    QApplication::processEvents();
    ASSERT_NE(id, Archive::INVALID_OBJECT);
    ASSERT_TRUE(period(id));
    EXPECT_EQ(weekdayOf(period(id)->start.date()), SAT);
    EXPECT_EQ(period(id)->duration, 3600);

    QStringList reports;
    // The hooks are global, so the former ones are kept and put back. The replacements refer to
    // the local list of reports and must not outlive it.
    const auto previousArchive = Korvel::archiveErrorHook;
    const auto previousUnknown = Korvel::unknownErrorHook;
    Korvel::archiveErrorHook = [&](const QString& text, const Archive::archive_exception&) { reports << text; };
    Korvel::unknownErrorHook = [&](const QString& text) { reports << text; };
    const size_t before = models->openingTimesModel.items().size();
    // Taking the set away makes the creation fail. The page must then return INVALID_OBJECT and
    // let no exception reach the caller.
    page->tagSetId = Archive::INVALID_OBJECT;
    EXPECT_EQ(page->createOpenPeriod(range(SAT, QTime(12, 0), SAT, QTime(13, 0))), Archive::INVALID_OBJECT);
    QApplication::processEvents();
    Korvel::archiveErrorHook = previousArchive;
    Korvel::unknownErrorHook = previousUnknown;
    // Both hooks write to the same list, so it does not matter which one is called, but there must
    // be exactly one report.
    EXPECT_EQ(reports, QStringList({QStringLiteral("Create open period helper page")}));
    EXPECT_EQ(models->openingTimesModel.items().size(), before) << "nothing was written";
}

} // namespace opening_times_editor_test
