// The calendar's schedule views: their decorations and headers, and the mouse handling
// that turns double clicks, clicks and drags into requests and undoable changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include "korvel_widgets/painting/painting_utils.h"
#include "pointer_input.h"
#include "model/date_mapper.h"
#include "review_pictures.h"
#include "schedule_project_test_support.h"
#include "views/model_view_helper.h"
#include "views/view_transform.h"
#include "widgets/schedule/schedule_colours.h"
#include "widgets/schedule/schedule_renderers.h"
#include "widgets/schedule/schedule_views.h"

namespace schedule_views_test {

using namespace schedule_test;
using std::chrono::seconds;

// A week view of the week of DAY (Monday to Sunday) showing the Moods and Sun tag sets,
// with one-hour events: 0 once on Lively, Monday 01:00; 1 daily on Lively from Monday
// 03:00, excluded on Wednesday; 2 the Sun set's own event for Day, Tuesday 05:00.
class ScheduleViewsTest : public ScheduleProjectModelsFixture
{
protected:
    // Builds the project first, then the view, and shows it last, because the mouse tests take
    // their points from the laid-out view.
    void SetUp() override
    {
        ScheduleProjectModelsFixture::SetUp();
        once = addEvent(47, 1, DAY, QTime(1, 0), 3600);
        daily = addEvent(47, 1, DAY, QTime(3, 0), 3600, true);
        generated = addEvent(47, 3, DAY.addDays(1), QTime(5, 0), 3600);
        // Done once the events exist, as both edits need their ids. The link to tag 3 is what
        // makes the Tuesday event one that may not be changed.
        inContext([&] {
            Archive::edit<Zelvo::SchedulingEvent>(daily)->addExcludedDate(DAY.addDays(2));
            Archive::edit<AstroOrActualTimeTag>(3)->scheduleEventId = generated;
        });
        model().setVisibleTagSets(bits({0, 1}));
        helper.setModel(&model());

        view = std::make_unique<ZelvoScheduleColumnView>();
        view->setDateMapper(std::make_unique<Scheduling::FullWeekDateMapper>(DAY));
        view->useDayAndDateHeader();
        view->setRowHeight(0.4);
        view->setRenderer(std::make_unique<ZelvoScheduleRenderer>(colours));
        // The view takes ownership of the handler; the plain pointer kept here is for spies and
        // direct calls and is valid only as long as the view is.
        auto handling = std::make_unique<ZelvoScheduleMouseHandling>(context->undoManager);
        mouse = handling.get();
        // Replaces real time with a clock the tests move by hand, so a slow or fast machine cannot
        // turn two clicks into a double click or the reverse.
        mouse->setClickClock(&pointer_input::ManualClickClock::read);
        view->setMouseHandler(std::move(handling));
        helper.addView(view.get());
        helper.setCurrentDate(DAY);
        // The size fixes the scale that pointAt converts with. Events are processed so that the
        // layout is settled before the first point is taken.
        view->resize(900, 700);
        view->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The view goes first, while the base fixture's model and undo manager, which it and its
        // handler use, still exist.
        view.reset();
        ScheduleProjectModelsFixture::TearDown();
    }

    // The viewport point at a date and time, a fraction across its day's column.
    QPoint pointAt(const QDateTime& at, double across = 0.5) const
    {
        // cellOf gives whole columns and rows, which the transform maps to content coordinates;
        // the content origin then shifts them into the viewport. Because cells and pixels are
        // rounded, times read back from a point need a tolerance.
        const QPoint cell = view->cellOf(at);
        const auto& transform = *view->viewTransform();
        return (transform.transform().map(QPointF(cell.x() + across, cell.y())) + QPointF(transform.contentOrigin()))
            .toPoint();
    }
    // Days count from DAY, so on(3, 7, 30) is Thursday at 07:30. The times are in UTC, like the
    // instances built in these tests.
    static QDateTime on(int day, int hour, int minute = 0)
    {
        return QDateTime(DAY.addDays(day), QTime(hour, minute), Qt::UTC);
    }
    QWidget* viewport() const { return view->viewport(); }

    // What a platform sends for a double click: press, release, press with the double
    // click, release.
    void doubleClick(const QPoint& point)
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, point);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, point);
        QApplication::processEvents();
    }

    void hover(const QPoint& point) { pointer_input::hover(viewport(), point); }

    void drag(const QPoint& from, const QPoint& to)
    {
        pointer_input::drag(viewport(), from, to);
    }

    // Matches the date an occurrence starts on now, not the one the series gave it. Returns a
    // copy, which stays usable when the model reloads, or nothing when no such occurrence is
    // shown.
    std::optional<Scheduling::Instance> shownOn(Archive::ObjectId eventId, const QDate& date) const
    {
        for (const Scheduling::Instance& instance : model().instancesByTime())
            if (instance.eventId == int32_t(eventId) && instance.start.date() == date)
                return instance;
        return std::nullopt;
    }

    Archive::ObjectId once = 0;
    Archive::ObjectId daily = 0;
    Archive::ObjectId generated = 0;
    // The colours and the helper are declared before the view and so outlive it, even if TearDown
    // did not run.
    ScheduleColours colours{nullptr};
    Scheduling::ModelViewHelper helper{nullptr};
    std::unique_ptr<ZelvoScheduleColumnView> view;
    // Not owned; it points into the view.
    ZelvoScheduleMouseHandling* mouse = nullptr;
};

TEST_F(ScheduleViewsTest, DoubleClickOnEmptyTimeAsksForAnHourLongEventThere)
{
    QSignalSpy added(mouse, &ZelvoScheduleMouseHandling::addNewEvent);
    // Thursday at 07:30 is free: the daily event ends at 04:00 there.
    const QPoint point = pointAt(on(3, 7, 30));
    doubleClick(point);
    // Asserted, since front() needs a signal to read.
    ASSERT_EQ(added.count(), 1);
    const QDateTime start = added.front().at(0).toDateTime();
    EXPECT_EQ(start.date(), DAY.addDays(3));
    // Three minutes of slack for the rounding of cells and pixels in pointAt.
    EXPECT_LE(std::abs(start.secsTo(on(3, 7, 30))), 180);
    EXPECT_EQ(added.front().at(1).value<seconds>(), seconds(3600));
}

TEST_F(ScheduleViewsTest, DoubleClickOnAnEventEditsItUnlessItMayNotBeChanged)
{
    QSignalSpy edit(mouse, &ZelvoScheduleMouseHandling::editEvent);
    QSignalSpy added(mouse, &ZelvoScheduleMouseHandling::addNewEvent);
    // The middle of the one-hour event that starts at 01:00, well away from its edges, which
    // resize.
    doubleClick(pointAt(on(0, 1, 30)));
    ASSERT_EQ(edit.count(), 1);
    EXPECT_EQ(edit.front().at(0).value<Archive::ObjectId>(), once);

    model().setVisibleTagSets(bits({0, 1}));
    // The event must be shown before its flag is read: the optional would otherwise be empty, and
    // a hidden event would make the check that it is not edited pass for the wrong reason.
    ASSERT_TRUE(shownOn(generated, DAY.addDays(1))) << "the Sun set's event is shown";
    EXPECT_FALSE(shownOn(generated, DAY.addDays(1))->editable);
    // Ends the first double click, so that the next press starts a new one instead of continuing
    // the series.
    pointer_input::ManualClickClock::passDoubleClickInterval();
    doubleClick(pointAt(on(1, 5, 30)));
    EXPECT_EQ(edit.count(), 1) << "an event that may not be changed is not edited";
    // An event that cannot be edited must not count as empty time either, or a new event would be
    // asked for on top of it.
    EXPECT_EQ(added.count(), 0);
}

TEST_F(ScheduleViewsTest, ClickOnEmptyTimeSelectsItsDateAndADragEitherWayAsksForTheSameRange)
{
    QSignalSpy dates(mouse, &ZelvoScheduleMouseHandling::dateSelected);
    QSignalSpy added(mouse, &ZelvoScheduleMouseHandling::addNewEvent);
    // Friday 06:00 to 08:00 is free. The press selects the date and the movement that follows asks
    // for the event, so one gesture sends both signals.
    drag(pointAt(on(4, 6)), pointAt(on(4, 8)));
    ASSERT_EQ(dates.count(), 1);
    EXPECT_EQ(dates.front().at(0).toDate(), DAY.addDays(4));
    ASSERT_EQ(added.count(), 1) << "the click still starts a drag";
    const QDateTime start = added.front().at(0).toDateTime();
    const seconds length = added.front().at(1).value<seconds>();
    EXPECT_EQ(start.date(), DAY.addDays(4));
    // A quarter of an hour of slack for the start, and half an hour around 7200 seconds for the
    // length.
    EXPECT_LE(std::abs(start.secsTo(on(4, 6))), 900);
    EXPECT_LE(std::abs(length.count() - 7200), 1800);

    pointer_input::ManualClickClock::passDoubleClickInterval();
    drag(pointAt(on(4, 8)), pointAt(on(4, 6)));
    ASSERT_EQ(added.count(), 2);
    // Compared exactly, because both drags run between the same two points.
    EXPECT_EQ(added.back().at(0).toDateTime(), start) << "upwards as downwards";
    // The view counts the pressed time step as covered whichever way the drag runs.
    EXPECT_GE(added.back().at(1).value<seconds>(), length);
    // Together with the line above: the upward drag may be longer by up to an hour but not
    // shorter.
    EXPECT_LE(added.back().at(1).value<seconds>(), length + seconds(3600));

    pointer_input::ManualClickClock::passDoubleClickInterval();
    // Saturday at 06:00 is free as well, so an unwanted request could not be put down to an event
    // under the pointer.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, pointAt(on(5, 6)));
    EXPECT_EQ(added.count(), 2) << "a click without a drag creates nothing";
}

TEST_F(ScheduleViewsTest, DraggingAnOccurrenceMovesItAsOneUndoStepButNotOntoAnExcludedDate)
{
    QSignalSpy refused(mouse, &ZelvoScheduleMouseHandling::moveInstanceFailed);
    // Counts are compared with this start value, since the fixture may already have filled the
    // stack.
    const int steps = undoStack()->count();

    // Thursday's occurrence onto Wednesday, which the series excludes.
    drag(pointAt(on(3, 3, 30)), pointAt(on(2, 3, 30)));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.front().at(0).value<Archive::ObjectId>(), daily);
    // The signal names the date that refused the occurrence, not the one it came from.
    EXPECT_EQ(refused.front().at(1).toDate(), DAY.addDays(2));
    EXPECT_EQ(undoStack()->count(), steps) << "refused: the project is unchanged";
    // A move that was carried out would leave an exception on Thursday, the original date.
    EXPECT_FALSE(Archive::get<Zelvo::SchedulingEvent>(daily)->hasException(DAY.addDays(3)));

    // Thursday's occurrence onto Friday, beside Friday's own.
    pointer_input::ManualClickClock::passDoubleClickInterval();
    drag(pointAt(on(3, 3, 30)), pointAt(on(4, 3, 30), 0.3));
    EXPECT_EQ(refused.count(), 1);
    // However many mouse moves the drag made, one step is added. Its index is the old count, as
    // the stack counts from 0.
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Move Event Instance"));
    const auto event = Archive::get<Zelvo::SchedulingEvent>(daily);
    // The series stays one event: the moved occurrence is an exception filed under its original
    // Thursday, with Friday as its new start. Asserted because exceptionOn is dereferenced next.
    ASSERT_TRUE(event->hasException(DAY.addDays(3)));
    EXPECT_EQ(event->exceptionOn(DAY.addDays(3))->getStartDate(), DAY.addDays(4));

    // Undoing the step takes the exception away again, so Thursday follows the series once more.
    undoStack()->undo();
    EXPECT_FALSE(Archive::get<Zelvo::SchedulingEvent>(daily)->hasException(DAY.addDays(3)));
}

TEST_F(ScheduleViewsTest, DraggingTheEndResizesTheOccurrenceAndANewStartOnAnExcludedDateIsRefused)
{
    const int steps = undoStack()->count();
    // The one-off event's bottom edge from 02:00 down to about 04:00.
    drag(pointAt(on(0, 2)) - QPoint(0, 1), pointAt(on(0, 4)));
    // Later checks count on from here: one step for this drag, then one for each accepted change.
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Set Event Instance End"));
    // The event does not recur, so the change lands in its base extent instead of in an exception.
    const auto resized = Archive::get<Zelvo::SchedulingEvent>(once);
    EXPECT_EQ(resized->baseExtent.getStartTime(), QTime(1, 0)) << "the start stays";
    // A quarter of an hour of slack, as the end comes from a mouse position.
    EXPECT_LE(std::abs(QTime(4, 0).secsTo(resized->baseExtent.getEndTime())), 900);

    // The leading edge of Thursday's occurrence cannot reach Wednesday, the trailing
    // edge may end there.
    const Scheduling::Instance thursday = *shownOn(daily, DAY.addDays(3));
    QSignalSpy refused(mouse, &ZelvoScheduleMouseHandling::modifyInstanceStartFailed);
    // Calls the handler directly, so the exact time is known and no pointer rounding is involved.
    // Wednesday 23:00 is four hours before the Thursday start at 03:00.
    mouse->itemStartChanged(thursday, on(2, 23));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.front().at(1).toDate(), DAY.addDays(2));
    EXPECT_EQ(undoStack()->count(), steps + 1);
    // The same edge moved to 02:00 on Thursday is accepted: the date is refused, not the move of
    // the edge.
    mouse->itemStartChanged(thursday, on(3, 2));
    EXPECT_EQ(undoStack()->count(), steps + 2);
    EXPECT_EQ(undoStack()->text(steps + 1), QStringLiteral("Set Event Instance Start"));
    // Tuesday's occurrence still starts on Tuesday and is stretched into Wednesday at 05:00. An
    // exclusion counts for the date an occurrence starts on, not for the dates it reaches.
    const Scheduling::Instance tuesday = *shownOn(daily, DAY.addDays(1));
    mouse->itemEndChanged(tuesday, on(2, 5));
    EXPECT_EQ(undoStack()->count(), steps + 3) << "an end on an excluded date is kept";

    // An event that no longer exists is left alone.
    QSignalSpy moveRefused(mouse, &ZelvoScheduleMouseHandling::moveInstanceFailed);
    // Id 44 belongs to no event here. Nothing is refused and no undo step appears, so a stale
    // instance held by a view does no harm.
    mouse->itemMoved(Scheduling::Instance(44, on(0, 1), 3600, DAY), on(2, 1));
    EXPECT_EQ(moveRefused.count(), 0);
    EXPECT_EQ(undoStack()->count(), steps + 3);
}

// Follows the header through three widths and one change of week, because the form of the names
// depends on the room and must survive new dates.
TEST_F(ScheduleViewsTest, WeekdayNamesTurnShortInNarrowColumnsAndBackWhenTheyFit)
{
    // Builder 1 makes the day header; the cast gives null if another kind is installed there.
    auto* builder = dynamic_cast<DayAndDateHeaderBuilder*>(view->builder(1));
    ASSERT_NE(builder, nullptr);
    // Reads the header afresh on every call, since resizing and changing the week give it new
    // texts. Label 0 of a section is the day number, label 1 the weekday.
    auto weekdays = [&] {
        QStringList names;
        for (const auto& section : view->header(1)->sections())
            names << section.labels.at(1).text.text();
        return names;
    };
    auto days = [&] {
        QStringList numbers;
        for (const auto& section : view->header(1)->sections())
            numbers << section.labels.at(0).text.text();
        return numbers;
    };
    EXPECT_EQ(weekdays().front(), QStringLiteral("Monday"));
    // DAY is the 3rd and a Monday, so the seven columns run to the 9th.
    EXPECT_EQ(days(), QStringList({"3", "4", "5", "6", "7", "8", "9"}));

    // At most 320 / 7, about 45 pixels for a column, too little for the long names.
    view->resize(320, 700);
    QApplication::processEvents();
    EXPECT_EQ(builder->weekdayFormat(), DayAndDateHeaderBuilder::ShortNames);
    EXPECT_EQ(weekdays().front(), QLocale().dayName(1, QLocale::ShortFormat));

    // A week further, 3 becomes 10. The date is changed through the helper, as in the running
    // calendar, and the labels made for it must keep the short form.
    helper.setCurrentDate(DAY.addDays(7));
    QApplication::processEvents();
    EXPECT_EQ(days().front(), QStringLiteral("10")) << "the dates follow the week";
    EXPECT_EQ(weekdays().front(), QLocale().dayName(1, QLocale::ShortFormat)) << "still narrow";

    // About 200 pixels for a column: the short form must not stick once there is room again.
    view->resize(1400, 700);
    QApplication::processEvents();
    EXPECT_EQ(builder->weekdayFormat(), DayAndDateHeaderBuilder::LongNames);
    EXPECT_EQ(weekdays().back(), QStringLiteral("Sunday"));
}

TEST_F(ScheduleViewsTest, WeekDecorationsSeparateTheDaysAndMarkTheHours)
{
    Scheduling::ViewLayout layout;
    view->buildLayout(layout);
    // Seven columns have six inner borders; the outer edges at 0 and 7 get no line.
    EXPECT_EQ(layout.majorColumns, std::vector<int>({1, 2, 3, 4, 5, 6}));
    ASSERT_FALSE(layout.majorRows.empty());
    // Ties the lines to the time header: a major or minor section there needs a line at the same
    // position in the matching list.
    for (const auto& section : view->header(2)->sections()) {
        const auto& list = section.minor ? layout.minorRows : layout.majorRows;
        EXPECT_NE(std::find(list.begin(), list.end(), section.position), list.end()) << section.position;
    }
    EXPECT_TRUE(layout.areas.empty()) << "the week view frames no date";
}

// The month grid and the day list are laid out without the schedule model.
class ScheduleGridViewTest : public ScheduleProjectModelsFixture
{
protected:
    // Keeps the order of the layout, which runs cell by cell, so texts[3] belongs to the fourth
    // cell. This holds as long as a cell has one label.
    static std::vector<QString> labelTexts(const Scheduling::ViewLayout& layout)
    {
        std::vector<QString> texts;
        for (const auto& label : layout.labels)
            texts.push_back(label.text.text());
        return texts;
    }
    ScheduleColours colours{nullptr};
};

TEST_F(ScheduleGridViewTest, MonthCellsNameTheMonthOnItsFirstDayAndOnTheFirstCell)
{
    auto month = createMonthView();
    month->setRenderer(std::make_unique<ZelvoScheduleRenderer>(colours));
    // The 14th lies in a range that starts on 29 March, so the first cell and the first of the
    // month are different cells, 0 and 3.
    month->setCurrentDate(QDate(2027, 4, 14));
    ASSERT_EQ(month->dateMapper().firstDate(), QDate(2027, 3, 29)) << "weeks start on Monday here";
    Scheduling::ViewLayout layout;
    month->buildLayout(layout);
    const auto texts = labelTexts(layout);
    const QLocale locale;
    // Five weeks of seven cells; guards the indexes up to 34 used below.
    ASSERT_GE(texts.size(), 35u);
    EXPECT_EQ(texts[0], "29 " + locale.monthName(3, QLocale::ShortFormat));
    EXPECT_EQ(texts[1], QStringLiteral("30"));
    EXPECT_EQ(texts[3], "1 " + locale.monthName(4, QLocale::ShortFormat));
    EXPECT_EQ(texts[4], QStringLiteral("2"));
    // 34 days after 29 March is 2 May, a plain number again after the month name on 1 May.
    EXPECT_EQ(texts[34], QStringLiteral("2"));
    EXPECT_EQ(layout.majorColumns, std::vector<int>({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(layout.majorRows, std::vector<int>({1, 2, 3, 4}));
    // One area is framed, that of the current date.
    ASSERT_EQ(layout.areas.size(), 1u);
    EXPECT_EQ(layout.areas[0].kind, 4);
    EXPECT_EQ(layout.areas[0].layer, 1);
    // 14 April is 16 days after 29 March: 16 / 7 gives row 2 and 16 % 7 gives column 2, both
    // counted from 0.
    EXPECT_EQ(layout.areas[0].rect, QRect(2, 2, 1, 1)) << "the 14th: third week, Wednesday";
}

// Narrow cells (a small window at a high scale) would let "29 Mar" run into "30": the
// labels give up the month on the first cell first, then on the first of the month.
TEST_F(ScheduleGridViewTest, NarrowCellsDropTheMonthNamesThatWouldRunIntoTheNextCell)
{
    auto month = createMonthView();
    month->setRenderer(std::make_unique<ZelvoScheduleRenderer>(colours));
    month->setCurrentDate(QDate(2027, 4, 14));
    month->resize(700, 400);
    month->show();
    // Measures with the renderer's own font, so the widths below fit whatever font the machine
    // has.
    const QFontMetricsF metrics(month->renderer().labelFont(0));
    const QLocale locale;
    const QString firstCell = "29 " + locale.monthName(3, QLocale::ShortFormat);
    const QString firstOfMonth = "1 " + locale.monthName(4, QLocale::ShortFormat);
    // A label needs its advance and a margin on either side, with the renderer's shift.
    const double margins = 2 * month->renderer().labelMargin() + Korvel::dpiScaled(2);
    // The part of the widget's width that the cells do not get. It is added back when a width is
    // worked out from a cell size.
    const int frame = month->width() - month->contentRect().width();
    struct Row
    {
        double cell;
        const char* first;
        const char* fourth;
        ZelvoScheduleGridView::LabelForm form;
    };
    // The range also holds the 1st of May.
    const double months = std::max(metrics.horizontalAdvance(firstOfMonth),
                                   metrics.horizontalAdvance("1 " + locale.monthName(5, QLocale::ShortFormat)));
    // Room for the longest label with 2 pixels to spare. The next value has 1 pixel to spare for
    // the first of the month, and the last one is 2 pixels short of it.
    const double wide = std::max(metrics.horizontalAdvance(firstCell), months) + margins + 2;
    const double middle = months + margins + 1;
    const double narrow = months + margins - 2;
    // The last row repeats the first, to show that the month names come back after the cells were
    // too narrow.
    const Row rows[] = {
        {wide, "firstCell", "firstOfMonth", ZelvoScheduleGridView::MonthOnFirstAndFirstShown},
        {middle, "29", "firstOfMonth", ZelvoScheduleGridView::MonthOnFirstOfMonth},
        {narrow, "29", "1", ZelvoScheduleGridView::DayNumberOnly},
        {wide, "firstCell", "firstOfMonth", ZelvoScheduleGridView::MonthOnFirstAndFirstShown},
    };
    // If the first cell's label were no wider than those of the first of a month, the middle width
    // would already fit both and the second row would test nothing.
    ASSERT_LT(middle, wide - 1) << "the font leaves room between the forms";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cell);
        // Rounding up adds less than one pixel over all seven columns, so a cell stays close to
        // the width intended and on its side of the limit.
        month->resize(int(std::ceil(7 * row.cell)) + frame, 400);
        Scheduling::ViewLayout layout;
        month->buildLayout(layout);
        EXPECT_EQ(month->labelForm(), row.form);
        const auto texts = labelTexts(layout);
        ASSERT_GE(texts.size(), 35u);
        const auto expected = [&](const char* text) {
            return QLatin1String(text) == QLatin1String("firstCell")      ? firstCell
                   : QLatin1String(text) == QLatin1String("firstOfMonth") ? firstOfMonth
                                                                          : QString::fromLatin1(text);
        };
        EXPECT_EQ(texts[0], expected(row.first));
        EXPECT_EQ(texts[3], expected(row.fourth));
        // The second cell carries a bare number at every width.
        EXPECT_EQ(texts[1], QStringLiteral("30"));
    }
}

TEST_F(ScheduleGridViewTest, ACellWithMoreEventsThanItShowsSaysSoAndTheDayListFramesNothing)
{
    auto month = createMonthView();
    month->setRenderer(std::make_unique<ZelvoScheduleRenderer>(colours));
    month->setCurrentDate(DAY);
    month->show();
    // Room for one row of items below the day numbers in every week.
    const int weeks = month->gridSize().height();
    // The height below is worked out for five weeks, so another count would spoil the setup.
    ASSERT_EQ(weeks, 5);
    // Gives a week 62 pixels, with the header and the frame on both sides added on top.
    month->resize(700, month->headerSize().height() + weeks * 62 + 2 * month->frameWidth());
    QApplication::processEvents();
    // The lanes that are shown fit in one week's row, and one more would not.
    const auto& transform = *month->viewTransform();
    const QMarginsF margins = transform.scaledMargins();
    const double inner = double(month->contentRect().height()) / weeks - margins.top() - margins.bottom();
    const double spacing = transform.scaledLaneSpacing();
    // Lanes are separated by a gap but have none after the last, so n lanes need n * per -
    // spacing.
    const double per = transform.scaledLaneExtent() + spacing;
    const int lanes = transform.lanesThatFit();
    EXPECT_EQ(lanes, 1);
    EXPECT_LE(lanes * per - spacing, inner);
    // With the check above this shows that the count is the largest that fits, not merely one that
    // fits.
    EXPECT_GT((lanes + 1) * per - spacing, inner);
    // Eight events on one day against a single lane. They go straight into the view, as no model
    // is attached here.
    for (int i = 0; i < 8; ++i)
        month->addInstance(Scheduling::Instance(40 + i, QDateTime(DAY, QTime(8 + i, 0), Qt::UTC), 1800, DAY));
    // Called once after the whole batch, so the new instances are taken into the layout before it
    // is read.
    month->itemsChanged();
    QApplication::processEvents();
    Scheduling::ViewLayout layout;
    month->buildLayout(layout);
    const auto cell = month->dateMapper().indexOf(DAY);
    ASSERT_TRUE(cell);
    // The index runs through the weeks row by row. The first cell is 27 May, so DAY has index 7
    // and lies in column 0 of row 1.
    const QPoint dayCell(*cell % 7, *cell / 7);
    int marks = 0;
    for (const auto& label : layout.labels) {
        if (label.text.text() != QStringLiteral("..."))
            continue;
        ++marks;
        // The mark belongs to the crowded day; the empty days must have none.
        EXPECT_EQ(label.position, dayCell);
        EXPECT_EQ(label.alignment, Qt::AlignHCenter | Qt::AlignBottom);
    }
    // Catches both a missing mark, which the loop would pass over in silence, and one mark per
    // hidden event.
    EXPECT_EQ(marks, 1);

    auto list = createDayListView();
    list->setCurrentDate(DAY);
    Scheduling::ViewLayout listLayout;
    list->buildLayout(listLayout);
    EXPECT_TRUE(listLayout.areas.empty());
    // The list starts at the current date, and its first cell names the month although it is not
    // the first of one.
    EXPECT_EQ(labelTexts(listLayout), std::vector<QString>({"3 " + QLocale().monthName(6, QLocale::ShortFormat)}));
}

TEST_F(ScheduleViewsTest, ReviewPictures)
{
    // Friday's occurrence of the daily series is selected so that the picture shows a selected
    // item beside plain ones.
    const auto selected = shownOn(daily, DAY.addDays(4));
    ASSERT_TRUE(selected);
    view->selectInstances({*selected});
    view->resize(1000, 480);
    // Scrolls to the start of the day, where the three events lie between 01:00 and 06:00.
    view->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    korvel::test::saveReviewPicture(view.get(), QStringLiteral("schedule_week_view"));

    auto month = createMonthView();
    // Held as a plain pointer just long enough to set compact; the view takes ownership two lines
    // further on.
    auto* renderer = new ZelvoScheduleRenderer(colours);
    renderer->compact = true;
    month->setRenderer(std::unique_ptr<ZelvoScheduleRenderer>(renderer));
    month->setMouseHandler(std::make_unique<ZelvoScheduleMouseHandling>(context->undoManager));
    // The month view joins the helper that already serves the week view, and gets its date through
    // it in setCurrentDate below.
    helper.addView(month.get());
    month->resize(800, 520);
    month->show();
    helper.setCurrentDate(DAY.addDays(1));
    // Layout and date changes have to be processed before the picture is taken.
    QApplication::processEvents();
    korvel::test::saveReviewPicture(month.get(), QStringLiteral("schedule_month_view"));
}

} // namespace schedule_views_test
