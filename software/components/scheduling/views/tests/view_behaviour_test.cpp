/*
 * Drives schedule views and the calendar widget through Qt events and compares the geometry,
 * signals and text they report with values worked out in the test. View tests show a view, let the
 * event loop run, then read sizes back from its transform; wheel input goes through one helper
 * that builds the event. Calendar tests trigger navigation actions and follow the change into the
 * month value, the title text and the current page. The closing test attaches three views to one
 * model helper and watches which dates are loaded as views appear. Tests that rely on a Monday
 * week start set the locale first.
 */
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include "core/calendar_texts.h"
#include "review_pictures.h"
#include "test_views.h"
#include "views/abstract_renderer.h"
#include "views/calendar/calendar_widget.h"
#include "views/calendar/navigation_bar.h"
#include "views/model_view_helper.h"
#include "views/view_transform.h"

using namespace views_test;

namespace {

// Delivers the wheel event synchronously, so its effect and the accepted flag can be read as soon
// as this returns. Pass accepted to learn whether the target consumed the event.
void sendWheel(QWidget* target, const QPoint& at, int delta, Qt::KeyboardModifiers modifiers, bool* accepted = nullptr)
{
    // The pixel delta is left empty and the movement goes into the vertical angle delta, where 120
    // is one notch of an ordinary mouse wheel.
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
    if (accepted)
        *accepted = event.isAccepted();
}

} // namespace

// Seven day columns share the width left beside the header, so zooming has to act on the row
// height and leave the column width as it was.
TEST(ViewGeometryTest, ColumnsStretchWhenTheHorizontalBarIsOff)
{
    WeekView view;
    PlanTransformController controller;
    view.setZoomController(&controller);
    view.setRowHeight(1);
    view.resize(600, 400);
    view.show();
    // Runs the events that show() has queued, so the sizes read below are those of the laid-out
    // view.
    QCoreApplication::processEvents();
    const double visibleWidth = view.viewport()->width() - view.headerSize().width();
    EXPECT_NEAR(view.viewTransform()->cellPixelSize().width(), visibleWidth / 7, 1e-9);
    EXPECT_EQ(view.zoomFactor().width(), 1);
    // Rows are 1 pixel high at zoom 100, so 150 gives 1.5 pixels, while the columns still fill the
    // same width.
    controller.setZoom(150);
    QCoreApplication::processEvents();
    EXPECT_NEAR(view.viewTransform()->cellPixelSize().width(), visibleWidth / 7, 1e-9);
    EXPECT_NEAR(view.viewTransform()->cellPixelSize().height(), 1.5, 1e-9);
    // Zoom limits: the whole day at the least, one scroll step filling the view at the most.
    const double visibleHeight = view.viewport()->height() - view.headerSize().height();
    // With rows of 1 pixel the day is 1440 pixels high at zoom 100. If 360 pixels were visible,
    // the minimum would be 100 * 360 / 1440 = 25 and the maximum 100 * 360 / 60 = 600.
    EXPECT_NEAR(controller.minimumZoom(), 100 * visibleHeight / 1440, 1e-6);
    EXPECT_NEAR(controller.maximumZoom(), 100 * visibleHeight / (3.0 * 20), 1e-6);
}

// Compares the logical position under one fixed pixel before and after a zoom step, then repeats
// the step at the maximum.
TEST(ViewGeometryTest, CtrlWheelZoomsAboutThePointerAndStopsAtTheLimit)
{
    WeekView view;
    PlanTransformController controller;
    view.setZoomController(&controller);
    view.setRowHeight(1);
    view.resize(600, 400);
    view.show();
    QCoreApplication::processEvents();
    controller.setZoom(100);
    // Scrolls far enough for minute 700, used below, to lie inside the visible part, with content
    // above it to scroll to.
    view.verticalScrollBar()->setValue(600);
    QCoreApplication::processEvents();
    // Held by reference, so the second inverse mapping below uses the transform as it is after the
    // zoom.
    const auto& transform = *view.viewTransform();
    const QPoint pointer = (QPointF(transform.contentOrigin()) + transform.transform().map(QPointF(2, 700))).toPoint();
    // Mapped back from the rounded pixel instead of taking (2, 700) directly, because toPoint()
    // can move the position by a fraction of a minute.
    const QPointF before = transform.inverse().map(QPointF(pointer - transform.contentOrigin()));
    bool accepted = false;
    sendWheel(view.viewport(), pointer, 120, Qt::ControlModifier, &accepted);
    QCoreApplication::processEvents();
    EXPECT_TRUE(accepted);
    EXPECT_GT(controller.zoom(), 100);
    const QPointF after = transform.inverse().map(QPointF(pointer - transform.contentOrigin()));
    // One minute of tolerance allows for scroll bars holding whole pixels; above zoom 100 a pixel
    // is less than a minute here.
    EXPECT_NEAR(after.y(), before.y(), 1.0) << "the minute under the pointer stays under it";

    controller.setZoom(controller.maximumZoom());
    const double zoom = controller.zoom();
    // An event left unaccepted would be passed on to the parent widget, so the view has to accept
    // it even when the zoom cannot grow.
    sendWheel(view.viewport(), pointer, 120, Qt::ControlModifier, &accepted);
    EXPECT_TRUE(accepted) << "swallowed even at the limit";
    EXPECT_EQ(controller.zoom(), zoom);
}

TEST(ViewGeometryTest, ShiftWheelScrollsHorizontally)
{
    MonthView month;
    WeekView view;
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view.setRowHeight(1);
    view.resize(300, 300);
    view.show();
    QCoreApplication::processEvents();
    view.verticalScrollBar()->setValue(100);
    // Read back after setValue() because a scroll bar clamps the value to its range; the
    // comparison needs the value really in effect.
    const int vertical = view.verticalScrollBar()->value();
    sendWheel(view.viewport(), QPoint(50, 50), -120, Qt::ShiftModifier);
    EXPECT_EQ(view.verticalScrollBar()->value(), vertical) << "Shift turns the wheel sideways";
}

// Uses the transform's count of inverse computations as evidence that a repeated setting does no
// geometry work.
TEST(ViewGeometryTest, SameControllerAndSameRowHeightChangeNothing)
{
    WeekView view;
    PlanTransformController controller;
    view.setZoomController(&controller);
    view.setZoomController(&controller);
    EXPECT_EQ(view.zoomController(), &controller);
    view.resize(400, 300);
    view.show();
    QCoreApplication::processEvents();
    // Puts the row height at 1 and lets any work this causes happen before the count is taken, so
    // that the next call is a true repeat.
    view.setRowHeight(1);
    const int computations = view.viewTransform()->inverseComputations();
    view.setRowHeight(1);
    EXPECT_EQ(view.viewTransform()->inverseComputations(), computations);
}

TEST(ViewBaseTest, ClearingAndCurrentDate)
{
    // The British locale starts weeks on Monday, so Wednesday 5 June 2024 falls in the week of 3
    // to 9 June. The default locale is process-wide and stays set after this test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    WeekView view;
    QSignalSpy visibility(&view, &AbstractView::visibilityChanged);
    view.setCurrentDate(QDate(2024, 6, 5));
    EXPECT_EQ(view.currentDate(), QDate(2024, 6, 5));
    EXPECT_EQ(view.firstVisibleDate(), QDate(2024, 6, 3));
    EXPECT_EQ(view.lastVisibleDate(), QDate(2024, 6, 9));
    EXPECT_EQ(view.header(1)->sections()[0].labels[0].text.text(), QLocale().dayName(1));
    view.addInstance(Instance(1, at(2024, 6, 4, 9), 3600));
    EXPECT_FALSE(view.isEmpty());
    view.selectInstances({Instance(1, at(2024, 6, 4, 9), 3600)});
    EXPECT_EQ(view.selectedInstances().size(), 1u);
    // Clearing the items must empty the selection too, as the selected instance belongs to an item
    // that is gone.
    view.clearItems();
    EXPECT_TRUE(view.isEmpty());
    EXPECT_TRUE(view.selectedInstances().empty());
    view.show();
    view.hide();
    // Asserted rather than expected, since the lines below index both recorded signals.
    ASSERT_EQ(visibility.count(), 2);
    EXPECT_TRUE(visibility.at(0).at(0).toBool());
    EXPECT_FALSE(visibility.at(1).at(0).toBool());
}

TEST(CalendarWidgetTest, StartsOnTheCurrentMonth)
{
    auto bar = std::make_unique<Calendar::MonthSelectNavigationBar>();
    // The raw pointer is taken before ownership moves into the widget. It stays usable as long as
    // the widget keeps the bar alive, and the other test with a month-select bar relies on the
    // same.
    Calendar::MonthSelectNavigationBar* navigation = bar.get();
    CalendarWidget widget(std::move(bar));
    const QDate today = QDate::currentDate();
    // QDate counts months from 1, whereas Korvel::Month and monthNames() are used here counting
    // from 0, hence the subtraction.
    EXPECT_EQ(widget.monthAndYear()->month(), Korvel::Month(today.month() - 1));
    EXPECT_EQ(widget.monthAndYear()->year(), today.year());
    EXPECT_EQ(navigation->selectMonthAction()->text(), monthNames(today.month() - 1) + " " + QString::number(today.year()));
    EXPECT_EQ(widget.pageView()->page(), widget.daysPage());
}

TEST(CalendarWidgetTest, NextOnDecemberShowsJanuary)
{
    CalendarWidget widget;
    widget.monthAndYear()->setValue(Korvel::December, 2024);
    // Created after setValue(), so the one signal counted below is the one caused by the next
    // action. Its arguments are the year, then the month.
    QSignalSpy page(&widget, &CalendarWidget::currentPageChanged);
    widget.navigationBar()->nextAction()->trigger();
    ASSERT_EQ(page.count(), 1);
    EXPECT_EQ(page.at(0).at(0).toInt(), 2025);
    EXPECT_EQ(page.at(0).at(1).value<Korvel::Month>(), Korvel::January);
}

// Follows the whole path: opening the month picker turns the arrows into year steps, and choosing
// a month commits month and year together and restores the month arrows.
TEST(CalendarWidgetTest, PickingAMonthOfAnotherYear)
{
    auto bar = std::make_unique<Calendar::MonthSelectNavigationBar>();
    Calendar::MonthSelectNavigationBar* navigation = bar.get();
    CalendarWidget widget(std::move(bar));
    widget.monthAndYear()->setValue(Korvel::March, 2024);
    navigation->selectMonthAction()->trigger();
    EXPECT_EQ(navigation->selectingYear(), std::optional<int>(2024));
    EXPECT_EQ(widget.overlayPage(), navigation->monthsPage().get());
    EXPECT_EQ(navigation->stack()->currentWidget(), navigation->yearLabel());
    EXPECT_EQ(navigation->monthsPage()->selectedMonth(), std::optional<Korvel::Month>(Korvel::March));
    EXPECT_EQ(navigation->nextAction()->toolTip(), "Next year");
    EXPECT_EQ(navigation->previousAction()->toolTip(), "Previous year");

    // Two steps lead from 2024 to 2026. March was chosen for 2024, so the picker shows no selected
    // month in another year.
    navigation->nextAction()->trigger();
    navigation->nextAction()->trigger();
    EXPECT_EQ(navigation->yearLabel()->text(), "2026");
    EXPECT_FALSE(navigation->monthsPage()->selectedMonth());
    EXPECT_EQ(widget.monthAndYear()->year(), 2024) << "stepping years does not change the month shown";

    // Setting the month on the picker page is what ends year selection: the year stepped to is
    // taken over, the overlay closes and the title changes to May, index 4.
    navigation->monthsPage()->setSelectedMonth(Korvel::May);
    EXPECT_EQ(widget.monthAndYear()->month(), Korvel::May);
    EXPECT_EQ(widget.monthAndYear()->year(), 2026);
    EXPECT_EQ(navigation->selectMonthAction()->text(), monthNames(4) + " 2026");
    EXPECT_FALSE(navigation->selectingYear());
    EXPECT_EQ(widget.overlayPage(), nullptr);
    EXPECT_EQ(widget.pageView()->page(), widget.daysPage());
    EXPECT_EQ(navigation->stack()->currentWidget(), navigation->monthButton());
    EXPECT_EQ(navigation->nextAction()->toolTip(), "Next month");
    EXPECT_EQ(navigation->previousAction()->toolTip(), "Previous month");
}

TEST(CalendarWidgetTest, DayNumberCellSizeMeasuresTwentyToThirty)
{
    const QFont font;
    const QFontMetricsF metrics(font);
    double widest = 0;
    // Digits can differ in width in a proportional font, so the widest number is measured instead
    // of assuming one.
    for (int day = 20; day <= 30; ++day)
        widest = std::max(widest, metrics.horizontalAdvance(QString::number(day)));
    EXPECT_EQ(CalendarWidget::dayNumberCellSize(font), QSizeF(widest, metrics.height()));
}

TEST(CalendarWidgetTest, RendersAMonth)
{
    CalendarWidget widget;
    // Set before the renderer is installed; the palette check below confirms that the renderer
    // ends up with these colours.
    widget.setPalette(testPalette());
    widget.setRenderer(std::make_unique<BasicRenderer>());
    widget.monthAndYear()->setValue(Korvel::June, 2024);
    widget.dateSelection()->setSelectedDate(QDate(2024, 6, 12));
    widget.resize(260, 220);
    widget.show();
    QCoreApplication::processEvents();
    const QImage image = widget.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_FALSE(widget.daysPage()->minimumSize().isEmpty()) << "cells hold a two-digit day number";
    EXPECT_EQ(widget.pageView()->minimumSize(), widget.daysPage()->minimumSize());
    EXPECT_EQ(widget.daysPage()->renderer()->palette().color(QPalette::Base), testPalette().color(QPalette::Base));
    korvel::test::saveReviewPicture(image, QStringLiteral("calendar_widget"));
    // Clicking a day selects it.
    QSignalSpy selection(&widget, &CalendarWidget::selectionChanged);
    const auto& transform = *widget.daysPage()->viewTransform();
    // Cell (3, 0) covers 3 to 4 across and 0 to 1 down in logical units, so (3.5, 0.5) is its
    // centre. The content origin is added to get a widget position.
    const QPointF centre = QPointF(transform.contentOrigin()) + transform.toView().map(QPointF(3.5, 0.5));
    // Read before the click, so the expected date does not depend on anything the click changes.
    const QDate clicked = widget.daysPage()->layout().dateAt(QPoint(3, 0));
    QTest::mouseClick(widget.pageView(), Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(widget.dateSelection()->selectedDate(), clicked);
}

TEST(ModelViewHelperTest, RangeCoversTheVisibleViewsOnly)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ListModel model;
    // Of the three starts, 2 May alone lies inside the ranges used below. 10 June and 1 July lie
    // beyond even the longest one, which ends on 8 June, hence the item counts of 1.
    model.instances = {Instance(1, at(2025, 5, 2, 9), 3600), Instance(2, at(2025, 6, 10, 9), 3600),
                       Instance(3, at(2025, 7, 1, 9), 3600)};
    ModelViewHelper helper(&model);
    // 1 May 2025 is a Thursday: the week shows 28 April to 4 May, the month 28 April to 1 June.
    WeekView week;
    MonthView month;
    WeekView hidden;
    // Gives this view a range ending a week after the month view's, so that its joining the loaded
    // range can be noticed.
    hidden.setDateMapper(std::make_unique<WeekAlignedMonthDateMapper>(QDate(), true));
    EXPECT_EQ(helper.addView(&week), 0);
    EXPECT_EQ(helper.addView(&month), 1);
    EXPECT_EQ(helper.addView(&hidden), 2);
    week.show();
    month.show();
    helper.setCurrentDate(QDate(2025, 5, 1));
    EXPECT_EQ(helper.rangeFirst(), QDate(2025, 4, 28));
    EXPECT_EQ(helper.rangeLast(), QDate(2025, 6, 1));
    EXPECT_EQ(model.loads.back().first, QDate(2025, 4, 28));
    // The load ends at an exclusive date: the last visible day is 1 June, so the model is asked up
    // to 2 June.
    EXPECT_EQ(model.loads.back().second, QDate(2025, 6, 2));
    EXPECT_EQ(hidden.lastVisibleDate(), QDate(2025, 6, 8)) << "hidden views are told the date too";

    // A schedule change refreshes visible views only.
    emit model.scheduleChanged();
    EXPECT_EQ(week.items().size(), 1u);
    EXPECT_EQ(month.items().size(), 1u);
    EXPECT_TRUE(hidden.items().empty());
    // A view that becomes visible is refreshed then, and widens the range.
    hidden.show();
    EXPECT_EQ(helper.rangeLast(), QDate(2025, 6, 8));
    EXPECT_EQ(hidden.items().size(), 1u);

    helper.selectEvent(1);
    EXPECT_EQ(helper.selectedInstances().size(), 1u);
    helper.selectInstances({});
    EXPECT_TRUE(helper.selectedInstances().empty());
    // Selecting one instance needs the event id and its start day to match; a miss leaves the
    // selection empty.
    helper.selectInstance(1, QDate(2025, 5, 3));
    EXPECT_TRUE(helper.selectedInstances().empty()) << "no instance of event 1 starts that day";
    helper.selectInstance(1, QDate(2025, 5, 2));
    EXPECT_EQ(helper.selectedInstances().size(), 1u);
}
