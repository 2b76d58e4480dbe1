// Times and counts typed into the schedule helper of the running main window, on a project
// saved and opened again: what is typed and confirmed by the helper's own buttons is what
// the reopened project holds, and a number of times the series cannot have is refused with
// a word instead of being put back silently as the helper finishes, as are a duration's
// emptied days and an astronomical time's emptied offset; and a refused Finish leaves the
// focus where the user types next.
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>
#include <QtGui/QHelpEvent>
#include <QtWidgets/QApplication>

#include "appengine/zelvo_preferences.h"
#include "archive/typed_access.h"
#include "helpers/project_properties/project_locale_edit_page.h"
#include "helpers/project_properties/project_properties_helper.h"
#include "helpers/schedule/calendar_page.h"
#include "helpers/schedule/edit_event_time_page.h"
#include "helpers/schedule/edit_recurrences_widget.h"
#include "helpers/schedule/event_time_editors.h"
#include "helpers/schedule/schedule_helper.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "project/project_properties.h"
#include "tests/app/date_time_edit_rows.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/kit_test_support.h"
#include "util/scheduling_event.h"
#include "widgets/control/control_context_widget.h"
#include "widgets/schedule_values/astro_time_edit.h"
#include "widgets/schedule_values/duration_edit.h"
#include "widgets/schedule_values/exception_date_range_list_edit.h"
#include "widgets/schedule_values/recurrence_edit.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "widgets/zelvo_segmented_control.h"

namespace schedule_typed_values_gui_test {
namespace {

using namespace walkthrough_gui_driver;

using date_time_edit_rows::clickSegment;
using date_time_edit_rows::typeFromHour;

// A click into the box, its text selected and typed over; nothing confirms it.
void typeOver(QSpinBox* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QCoreApplication::processEvents();
}

// The calendar's add button clicked, then Next: the new event's time page, and its id.
void addAnEvent(ScheduleHelper& helper, Archive::ObjectId& made)
{
    QToolButton* add = nullptr;
    for (auto* button : helper.findChildren<QToolButton*>()) {
        if (button->defaultAction() == helper.calendarPage()->addAction() && button->isVisible())
            add = button;
    }
    ASSERT_NE(add, nullptr);
    clickCentre(add);
    made = helper.eventId();
    clickCentre(helper.nextButton());
    ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::EventTime);
}

// The tip a refusal is said in, taken away: a hidden tip's text would be read as the next one.
void closeTips()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("qtooltip_label"))
            widget->hide();
}

// A picture of the window with the tip shown: the tip is a window of its own, which a picture
// of the main window leaves out.
void pictureWithTip(const QString& name)
{
    if (korvel::test::reviewPictureFolder().isEmpty())
        return;
    QCoreApplication::processEvents();
    QImage image = helper_gui_driver::window().grab().toImage();
    for (QWidget* tip : QApplication::topLevelWidgets()) {
        if (tip->objectName() != QLatin1String("qtooltip_label") || !tip->isVisible())
            continue;
        QPainter painter(&image);
        const QPoint at = tip->mapToGlobal(QPoint(0, 0)) - helper_gui_driver::window().mapToGlobal(QPoint(0, 0));
        painter.drawPixmap(at, tip->grab());
    }
    const bool light = QApplication::palette().window().color().lightness() > 128;
    korvel::test::saveReviewPicture(image, kit_test::pictureName(name, light ? QStringLiteral("light") : QStringLiteral("dark")));
}

// Finish on the time page, which takes the event and goes back to the calendar, and Finish
// there, which closes the helper.
void finishTheEventAndTheHelper(ScheduleHelper& helper)
{
    clickCentre(helper.finishButton());
    ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::Calendar);
    clickCentre(helper.finishButton());
}

class ScheduleTypedValuesGuiTest : public WalkthroughWindowTest
{
protected:
    // The project saved as `name` in a folder of its own and opened again on the Control tab,
    // the schedule helper driven from its card and a new event added: `body` on its time
    // page. False when the helper was not driven; the file stays answered for the test's
    // own saves.
    bool onANewEventsTimePage(const char* name, const std::function<void(ScheduleHelper&)>& body)
    {
        file = folder.filePath(QString::fromLatin1(name) + QLatin1Char('.') + app().projectFileExtension());
        answered.emplace(file);
        ControlContextWidget* control = nullptr;
        main_window_test::reopenOnTheControlTab(control);
        if (HasFatalFailure() || !control)
            return false;
        return driveModalHelper<ScheduleHelper>(control->card(ControlContextWidget::ScheduleCard),
                                                [&](ScheduleHelper& helper) {
                                                    ASSERT_NO_FATAL_FAILURE(addAnEvent(helper, made));
                                                    body(helper);
                                                });
    }

    // As onANewEventsTimePage, in a day-first locale, the new event made daily: `body` with
    // the page's scroll area and the event's exceptions.
    bool onANewDailyEventsExceptions(
        const char* name,
        const std::function<void(ScheduleHelper&, SemiScrollArea&, ExceptionDateRangeListEdit&)>& body)
    {
        const QLocale kept;
        const auto restore = qScopeGuard([&] { QLocale::setDefault(kept); });
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        return onANewEventsTimePage(name, [&](ScheduleHelper& helper) {
            EditEventTimePage& page = *helper.timePage();
            EditRecurrencesWidget& recurrence = *page.recurrenceEditor();
            SemiScrollArea* area = page.scrollArea();
            area->ensureWidgetVisible(recurrence.recurrenceField(), -1);
            helper_gui_driver::chooseByKeyboard(recurrence.recurrenceField()->typeEdit(), QStringLiteral("Daily"));
            date_time_edit_rows::settle();
            body(helper, *area, *recurrence.exceptionsList());
        });
    }

    // The project saved, closed and opened again; the new event as it holds it.
    void saveOpenAgainAndFind(Archive::ConstObjectPtr<Zelvo::SchedulingEvent>& event) const
    {
        ASSERT_NE(made, Archive::INVALID_OBJECT);
        main_window_test::FileDialogsAnswered again(file);
        ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
        event = Archive::get<Zelvo::SchedulingEvent>(made);
        ASSERT_TRUE(event);
    }

    QTemporaryDir folder;
    QString file;
    std::optional<main_window_test::FileDialogsAnswered> answered;
    Archive::ObjectId made = Archive::INVALID_OBJECT;
};

// A new event's start time, its duration in days and hours, a daily recurrence every twelve
// days and its number of times, each typed and left for the next without Return; the Add
// Event button is clicked with the focus still in the last field. A number of times below
// two (or every 0 days), typed first, was put back to the last number as the focus left for
// the button, and the series was added with it without a word: the page now stays, says
// why and keeps Add Event off until the field is typed in again.
TEST_F(ScheduleTypedValuesGuiTest, TypedTimesAndCountsReachTheReopenedProjectAndABadCountIsRefusedAloud)
{
    const bool drove = onANewEventsTimePage("Timed", [&](ScheduleHelper& helper) {
        EditEventTimePage& page = *helper.timePage();

        typeFromHour(page.startEditor()->startTimeField(), QStringLiteral("1930"));
        DurationEdit* duration = page.endEditor()->durationField();
        typeOver(duration->daysSpin(), QStringLiteral("2"));
        typeFromHour(duration->timeEdit(), QStringLiteral("0245"));

        EditRecurrencesWidget& recurrence = *page.recurrenceEditor();
        helper_gui_driver::chooseByKeyboard(recurrence.recurrenceField()->typeEdit(), QStringLiteral("Daily"));
        QCoreApplication::processEvents();
        page.scrollArea()->ensureWidgetVisible(recurrence.recurrenceField(), -1);
        // Every no days: refused in the same way, under the field.
        RecurrenceEdit& rule = *recurrence.recurrenceField();
        typeOver(rule.daysEdit(), QStringLiteral("0"));
        clickCentre(helper.finishButton());
        ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::EventTime) << "every 0 days is refused";
        EXPECT_TRUE(rule.refusalLabel()->isVisible());
        EXPECT_TRUE(rule.refusalLabel()->text().contains(QStringLiteral("1 to 366")))
            << rule.refusalLabel()->text().toStdString();
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), rule.refusalLabel()->text());
        EXPECT_EQ(QApplication::focusWidget(), rule.daysEdit());
        helper_gui_driver::picture(QStringLiteral("schedule_days_refused"));
        typeOver(rule.daysEdit(), QStringLiteral("12"));
        EXPECT_FALSE(rule.refusalLabel()->isVisible());
        page.scrollArea()->ensureWidgetVisible(recurrence.endChoice(), -1);
        clickSegment(recurrence.endChoice(), 1);
        page.scrollArea()->ensureWidgetVisible(recurrence.countField(), -1);
        typeOver(recurrence.countField(), QStringLiteral("1"));

        clickCentre(helper.finishButton());
        ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::EventTime) << "a count of one is refused";
        const QString said = recurrence.countError()->text();
        EXPECT_TRUE(recurrence.countError()->isVisible());
        EXPECT_TRUE(said.contains(QStringLiteral("2 to 1000"))) << said.toStdString();
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), said);
        EXPECT_EQ(QApplication::focusWidget(), recurrence.countField())
            << "the focus is back in the field";
        page.scrollArea()->ensureWidgetVisible(recurrence.countError(), -1);
        helper_gui_driver::picture(QStringLiteral("schedule_count_refused"));

        // The count it was put back to, typed again: no change of the event, and still
        // the refusal goes.
        typeOver(recurrence.countField(), QStringLiteral("2"));
        EXPECT_FALSE(recurrence.countError()->isVisible()) << "typing again takes the refusal back";
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        typeOver(recurrence.countField(), QStringLiteral("3"));
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        ASSERT_NO_FATAL_FAILURE(finishTheEventAndTheHelper(helper));
    });
    ASSERT_TRUE(drove);
    Archive::ConstObjectPtr<Zelvo::SchedulingEvent> event;
    ASSERT_NO_FATAL_FAILURE(saveOpenAgainAndFind(event));
    EXPECT_EQ(event->baseExtent.getStartTime(), QTime(19, 30));
    EXPECT_EQ(event->baseExtent.getDuration(), 2 * 86400 + 2 * 3600 + 45 * 60);
    EXPECT_EQ(event->rule.type(), Scheduling::RecurrenceType::Daily);
    EXPECT_EQ(event->rule.frequency(), 12);
    EXPECT_EQ(event->recurrenceEnd.type(), Scheduling::RecurrenceEndType::NumberOfTimes);
    EXPECT_EQ(event->recurrenceEnd.count(), 3);
}

// A whole time typed over the edit's text, all of it selected as a user selects it: the
// duration kept 01:00 for "04:00", Qt's edit refusing the first digit. Each time is taken as
// typed, as a click into a section and digits are, and the reopened project holds it.
TEST_F(ScheduleTypedValuesGuiTest, AWholeTimeTypedOverTheSelectedTimeIsTheTimeTheEventKeeps)
{
    const bool drove = onANewEventsTimePage("Whole", [&](ScheduleHelper& helper) {
        EditEventTimePage& page = *helper.timePage();
        const struct
        {
            const char* what;
            QDateTimeEdit* edit;
            const char* typed;
            QTime shown;
        } rows[] = {
            {"start", page.startEditor()->startTimeField(), "19:30", QTime(19, 30)},
            {"duration", page.endEditor()->durationField()->timeEdit(), "04:00", QTime(4, 0)},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            QLineEdit* line = date_time_edit_rows::lineOf(row.edit);
            QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 2, line->height() / 2));
            QTest::keyClick(row.edit, Qt::Key_A, Qt::ControlModifier);
            EXPECT_EQ(line->selectedText(), line->text()) << "all of it selected";
            QTest::keyClicks(row.edit, QString::fromLatin1(row.typed));
            QTest::keyClick(row.edit, Qt::Key_Tab);
            date_time_edit_rows::settle();
            EXPECT_EQ(row.edit->time(), row.shown) << row.edit->text().toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(finishTheEventAndTheHelper(helper));
    });
    ASSERT_TRUE(drove);
    Archive::ConstObjectPtr<Zelvo::SchedulingEvent> event;
    ASSERT_NO_FATAL_FAILURE(saveOpenAgainAndFind(event));
    EXPECT_EQ(event->baseExtent.getStartTime(), QTime(19, 30));
    EXPECT_EQ(event->baseExtent.getDuration() % 86400, 4 * 3600);
}

// The days of a duration emptied and left for Finish were put back to the last number, and
// the event kept it without a word. The page now stays, says why under the field, keeps
// Finish off with the same words and gives the focus back to the days; typing a number
// there takes it back, and the reopened project holds what was typed.
TEST_F(ScheduleTypedValuesGuiTest, EmptiedDaysOfADurationAreRefusedAloud)
{
    const bool drove = onANewEventsTimePage("Lasting", [&](ScheduleHelper& helper) {
        DurationEdit& duration = *helper.timePage()->endEditor()->durationField();
        typeOver(duration.daysSpin(), QStringLiteral("2"));
        typeFromHour(duration.timeEdit(), QStringLiteral("0245"));
        typeOver(duration.daysSpin(), QString());
        QTest::keyClick(duration.daysSpin(), Qt::Key_Backspace);

        clickCentre(helper.finishButton());
        ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::EventTime) << "emptied days are refused";
        const QString said = duration.refusalLabel()->text();
        EXPECT_TRUE(duration.refusalLabel()->isVisible());
        EXPECT_TRUE(said.contains(QStringLiteral("0 to 366"))) << said.toStdString();
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), said);
        EXPECT_EQ(QApplication::focusWidget(), duration.daysSpin()) << "the focus is back in the days";
        helper.timePage()->scrollArea()->ensureWidgetVisible(duration.refusalLabel(), -1);
        helper_gui_driver::picture(QStringLiteral("schedule_duration_days_refused"));

        typeOver(duration.daysSpin(), QStringLiteral("3"));
        EXPECT_FALSE(duration.refusalLabel()->isVisible()) << "typing again takes the refusal back";
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        ASSERT_NO_FATAL_FAILURE(finishTheEventAndTheHelper(helper));
    });
    ASSERT_TRUE(drove);
    Archive::ConstObjectPtr<Zelvo::SchedulingEvent> event;
    ASSERT_NO_FATAL_FAILURE(saveOpenAgainAndFind(event));
    EXPECT_EQ(event->baseExtent.getDuration(), 3 * 86400 + 2 * 3600 + 45 * 60);
}

// The offsets of an astronomical start and end, emptied or left as a lone sign and left for
// Finish, were put back to the last number, and the event kept it without a word. Each now
// keeps the page as the duration's days do: the words under the offset give the range,
// Finish stays off with them and the focus is back in the offset, until a number is typed
// there; the reopened project holds the numbers typed.
TEST_F(ScheduleTypedValuesGuiTest, EmptiedOffsetsOfAstronomicalTimesAreRefusedAloud)
{
    const bool drove = onANewEventsTimePage("Sunlit", [&](ScheduleHelper& helper) {
        EditEventTimePage& page = *helper.timePage();
        clickSegment(page.startEditor()->startKindChoice(), 1);
        AstroTimeEdit& start = *page.startEditor()->astroStartField();
        helper_gui_driver::chooseByKeyboard(start.typeCombo(), QStringLiteral("Sunset"));
        typeOver(start.offsetSpin(), QStringLiteral("30"));
        page.scrollArea()->ensureWidgetVisible(page.endEditor()->endTypeChoice(), -1);
        clickSegment(page.endEditor()->endTypeChoice(), 2);
        AstroTimeEdit& end = *page.endEditor()->astroEndField();
        page.scrollArea()->ensureWidgetVisible(end.offsetSpin(), -1);
        typeOver(end.offsetSpin(), QStringLiteral("90"));

        const struct
        {
            const char* what;
            AstroTimeEdit* edit;
            const char* typed;
            const char* retyped;
        } rows[] = {
            {"the start's offset emptied", &start, "", "45"},
            {"the end's offset left as a sign", &end, "-", "-20"},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            page.scrollArea()->ensureWidgetVisible(row.edit->offsetSpin(), -1);
            typeOver(row.edit->offsetSpin(), QString::fromLatin1(row.typed));
            if (QString::fromLatin1(row.typed).isEmpty())
                QTest::keyClick(row.edit->offsetSpin(), Qt::Key_Backspace);
            clickCentre(helper.finishButton());
            ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::EventTime) << "the offset is refused";
            const QString said = row.edit->refusalLabel()->text();
            EXPECT_TRUE(row.edit->refusalLabel()->isVisible());
            EXPECT_TRUE(said.contains(QStringLiteral("-1440 to 1440"))) << said.toStdString();
            EXPECT_FALSE(helper.finishButton()->isEnabled());
            EXPECT_EQ(helper.finishButton()->toolTip(), said);
            EXPECT_EQ(QApplication::focusWidget(), row.edit->offsetSpin()) << "the focus is back in the offset";
            page.scrollArea()->ensureWidgetVisible(row.edit->refusalLabel(), -1);
            helper_gui_driver::picture(QStringLiteral("schedule_astro_offset_refused_%1").arg(&row - rows));

            typeOver(row.edit->offsetSpin(), QString::fromLatin1(row.retyped));
            EXPECT_FALSE(row.edit->refusalLabel()->isVisible()) << "typing again takes the refusal back";
            EXPECT_TRUE(helper.finishButton()->isEnabled());
        }
        ASSERT_NO_FATAL_FAILURE(finishTheEventAndTheHelper(helper));
    });
    ASSERT_TRUE(drove);
    Archive::ConstObjectPtr<Zelvo::SchedulingEvent> event;
    ASSERT_NO_FATAL_FAILURE(saveOpenAgainAndFind(event));
    EXPECT_EQ(event->baseExtent.getStartAstroTime(), (Scheduling::AstroTime{Scheduling::AstroType::Sunset, 45 * 60}));
    EXPECT_EQ(event->baseExtent.getEndType(), Scheduling::EventEndType::AstronomicalEvent);
    EXPECT_EQ(event->baseExtent.getEndAstroTime().offset, -20 * 60);
}

// The tool tip the widget shows where the pointer rests, as the pointer resting there asks
// for it; empty when none shows.
QString tipAt(QWidget* widget, const QPoint& at)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    const QString text = QToolTip::isVisible() ? plainTip(QToolTip::text()) : QString();
    QToolTip::hideText();
    return text;
}

// The event time page of a scene's event: the end's Auto is off, and Zoom out at the day's
// smallest zoom and Zoom in at its largest, none saying why; each says why in its tip now,
// and a button back on shows its own tip again.
TEST_F(ScheduleTypedValuesGuiTest, TheEventTimePagesOffChoicesSayWhy)
{
    const bool drove = onANewEventsTimePage("Tips", [&](ScheduleHelper& helper) {
        EditEventTimePage& page = *helper.timePage();
        SegmentedControl* endType = page.endEditor()->endTypeChoice();
        page.scrollArea()->ensureWidgetVisible(endType, -1);
        const SegmentedControl::Segment& automatic = endType->segments()[3];
        ASSERT_EQ(automatic.text, QStringLiteral("Auto"));
        ASSERT_FALSE(automatic.enabled) << "a scene's event does not end on its own";
        const QPoint overAuto(int(automatic.x + automatic.width / 2), endType->height() / 2);
        EXPECT_EQ(tipAt(endType, overAuto), QStringLiteral("Only an event that sets a tag can end automatically, "
                                                           "when the tag is next scheduled to change."));
        const int endTypeBefore = endType->currentIndex();
        clickSegment(endType, 3);
        EXPECT_EQ(endType->currentIndex(), endTypeBefore) << "the click changes nothing";
        const SegmentedControl::Segment& duration = endType->segments()[0];
        EXPECT_EQ(tipAt(endType, QPoint(int(duration.x + duration.width / 2), endType->height() / 2)), QString())
            << "a segment that is on has no tip of its own";

        QToolBar* bar = page.toolBar();
        auto* zoomIn = qobject_cast<QToolButton*>(bar->widgetForAction(page.zoom().zoomInAction()));
        auto* zoomOut = qobject_cast<QToolButton*>(bar->widgetForAction(page.zoom().zoomOutAction()));
        ASSERT_NE(zoomIn, nullptr);
        ASSERT_NE(zoomOut, nullptr);
        const QPoint middle(zoomIn->width() / 2, zoomIn->height() / 2);
        ASSERT_FALSE(zoomOut->isEnabled()) << "the day opens at its smallest zoom";
        EXPECT_TRUE(tipAt(zoomOut, middle).contains(QStringLiteral("The day is shown at its smallest zoom.")))
            << tipAt(zoomOut, middle).toStdString();
        const QString ownTip = tipAt(zoomIn, middle);
        EXPECT_TRUE(ownTip.startsWith(QStringLiteral("Zoom in"))) << ownTip.toStdString();
        for (int click = 0; click < 100 && zoomIn->isEnabled(); ++click)
            clickCentre(zoomIn);
        ASSERT_FALSE(zoomIn->isEnabled()) << "Zoom in stops at the largest zoom";
        EXPECT_TRUE(tipAt(zoomIn, middle).contains(QStringLiteral("The day is shown at its largest zoom.")))
            << tipAt(zoomIn, middle).toStdString();
        helper_gui_driver::picture(QStringLiteral("event_time_largest_zoom"));
        helper_gui_driver::onSmallScreen([] { helper_gui_driver::picture(QStringLiteral("event_time_largest_zoom_small")); });
        ASSERT_TRUE(zoomOut->isEnabled());
        EXPECT_EQ(tipAt(zoomOut, middle).contains(QStringLiteral("smallest")), false);
        clickCentre(zoomOut);
        ASSERT_TRUE(zoomIn->isEnabled());
        EXPECT_EQ(tipAt(zoomIn, middle), ownTip) << "back on, its own tip again";
        clickCentre(helper.cancelButton());
    });
    EXPECT_TRUE(drove);
}

// The calendar opened with Zoom out off and only "Zoom Out" and its keys in its tip; after
// any zoom its tips gave reasons. From the first showing its off button says why, and both
// read as the plan's zoom buttons do ("Zoom in", "Zoom out").
TEST_F(ScheduleTypedValuesGuiTest, TheCalendarsZoomSaysWhyFromTheFirstShowing)
{
    file = folder.filePath(QStringLiteral("Zoomed.") + app().projectFileExtension());
    answered.emplace(file);
    ControlContextWidget* control = nullptr;
    main_window_test::reopenOnTheControlTab(control);
    ASSERT_NE(control, nullptr);
    // The plan's own words, which the calendar follows.
    QStringList planTexts;
    for (QToolButton* button : window().findChildren<QToolButton*>()) {
        const QAction* action = button->defaultAction();
        if (action && action->text().startsWith(QStringLiteral("Zoom "), Qt::CaseInsensitive)
            && !planTexts.contains(action->text()))
            planTexts << action->text();
    }
    EXPECT_TRUE(planTexts.contains(QStringLiteral("Zoom in"))) << planTexts.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(planTexts.contains(QStringLiteral("Zoom out"))) << planTexts.join(QLatin1Char(',')).toStdString();
    // A window of the size the program first takes on a screen of 1600 x 1000, whose views
    // learn their size after the zoom was first set: the calendar opened with Zoom out on,
    // two presses above its smallest. Opened without a zoom, it keeps none for the next time.
    window().resize(1030, 770);
    const bool droveSmall = driveModalHelper<ScheduleHelper>(control->card(ControlContextWidget::ScheduleCard),
                                                             [&](ScheduleHelper& helper) {
        CalendarPage& calendar = *helper.calendarPage();
        date_time_edit_rows::settle();
        EXPECT_FALSE(calendar.zoom().zoomOutAction()->isEnabled()) << "the week opens at its smallest zoom";
        EXPECT_TRUE(calendar.zoom().zoomInAction()->isEnabled());
        clickCentre(helper.finishButton());
    });
    EXPECT_TRUE(droveSmall);
    // A window of 1600 x 1000 (whatever the scale), where the week shown whole is more than
    // the calendar's first zoom: it opens at its smallest.
    window().resize(1600, 1000);
    const bool drove = driveModalHelper<ScheduleHelper>(control->card(ControlContextWidget::ScheduleCard),
                                                        [&](ScheduleHelper& helper) {
        CalendarPage& calendar = *helper.calendarPage();
        ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::Calendar);
        auto* zoomIn = qobject_cast<QToolButton*>(visibleButtonOf(calendar.zoom().zoomInAction()));
        auto* zoomOut = qobject_cast<QToolButton*>(visibleButtonOf(calendar.zoom().zoomOutAction()));
        ASSERT_NE(zoomIn, nullptr);
        ASSERT_NE(zoomOut, nullptr);
        EXPECT_EQ(zoomIn->defaultAction()->text(), QStringLiteral("Zoom in"));
        EXPECT_EQ(zoomOut->defaultAction()->text(), QStringLiteral("Zoom out"));
        const QPoint middle(zoomOut->width() / 2, zoomOut->height() / 2);
        ASSERT_FALSE(zoomOut->isEnabled()) << "the week opens at its smallest zoom";
        const QString firstTip = tipAt(zoomOut, middle);
        EXPECT_TRUE(firstTip.startsWith(QStringLiteral("Zoom out"))) << firstTip.toStdString();
        EXPECT_TRUE(firstTip.contains(QStringLiteral("The calendar is shown at its smallest zoom.")))
            << firstTip.toStdString();
        helper_gui_driver::picture(QStringLiteral("calendar_first_zoom_tip"));
        helper_gui_driver::onSmallScreen([] { helper_gui_driver::picture(QStringLiteral("calendar_first_zoom_tip_small")); });
        // In and out again: the same reason, and Zoom in's own tip while it is on.
        ASSERT_TRUE(zoomIn->isEnabled());
        EXPECT_EQ(tipAt(zoomIn, middle), QStringLiteral("Zoom in (%1)").arg(zoomIn->defaultAction()->shortcut().toString(QKeySequence::PortableText)));
        clickCentre(zoomIn);
        ASSERT_TRUE(zoomOut->isEnabled());
        for (int click = 0; click < 10 && zoomOut->isEnabled(); ++click)
            clickCentre(zoomOut);
        ASSERT_FALSE(zoomOut->isEnabled()) << "Zoom out stops at the smallest zoom";
        EXPECT_EQ(tipAt(zoomOut, middle), firstTip);
        clickCentre(helper.finishButton());
    });
    EXPECT_TRUE(drove);
}

// After a refused Finish, each change of the event asks the page again whether it may
// finish. That question gave the focus back to the refused field: the digits of a start
// time typed next went, from the second on, into the duration's days. The focus now stays
// where the user types, and goes to the refused field only when Finish is pressed.
TEST_F(ScheduleTypedValuesGuiTest, ARefusedFinishLeavesTheFocusWhereTheUserTypesNext)
{
    const bool drove = onANewEventsTimePage("Typed", [&](ScheduleHelper& helper) {
        EditEventTimePage& page = *helper.timePage();
        DurationEdit& duration = *page.endEditor()->durationField();
        typeOver(duration.daysSpin(), QStringLiteral("2"));
        typeOver(duration.daysSpin(), QString());
        QTest::keyClick(duration.daysSpin(), Qt::Key_Backspace);
        clickCentre(helper.finishButton());
        ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::EventTime);
        ASSERT_EQ(QApplication::focusWidget(), duration.daysSpin());

        QTimeEdit* startTime = page.startEditor()->startTimeField();
        page.scrollArea()->ensureWidgetVisible(startTime, -1);
        date_time_edit_rows::clickSection(startTime, QDateTimeEdit::HourSection);
        // Every section typed: the time is taken with the last digit.
        const QString digits = startTime->sectionCount() > 2 ? QStringLiteral("193000") : QStringLiteral("1930");
        for (const QChar digit : digits) {
            QTest::keyClick(QApplication::focusWidget(), digit.toLatin1());
            // The change reaches the page through the schedule's posted notice.
            deliverPosted();
            EXPECT_EQ(QApplication::focusWidget(), startTime) << "after " << digit.toLatin1();
        }
        EXPECT_EQ(startTime->time(), QTime(19, 30));
        EXPECT_EQ(duration.daysSpin()->value(), 2) << "no digit reached the days";
        EXPECT_TRUE(duration.refusalLabel()->isVisible()) << "the days are still refused";
        EXPECT_FALSE(helper.finishButton()->isEnabled());

        // Typed again, then emptied again and Finish pressed at once: the focus goes back.
        typeOver(duration.daysSpin(), QStringLiteral("3"));
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        typeOver(duration.daysSpin(), QString());
        QTest::keyClick(duration.daysSpin(), Qt::Key_Backspace);
        clickCentre(helper.finishButton());
        ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::EventTime);
        EXPECT_EQ(QApplication::focusWidget(), duration.daysSpin()) << "a pressed Finish gives the focus back";
        typeOver(duration.daysSpin(), QStringLiteral("3"));
        ASSERT_NO_FATAL_FAILURE(finishTheEventAndTheHelper(helper));
    });
    ASSERT_TRUE(drove);
    Archive::ConstObjectPtr<Zelvo::SchedulingEvent> event;
    ASSERT_NO_FATAL_FAILURE(saveOpenAgainAndFind(event));
    EXPECT_EQ(event->baseExtent.getStartTime(), QTime(19, 30));
    EXPECT_EQ(event->baseExtent.getDuration() / 86400, 3) << "days";
}

// An event's start date typed in digits, day first as a British user types it, over the
// date shown: "25/12/2027" stood as 25 Jan 2027, and "25/12/2028" on a December date as
// 25 Dec 2027, the month and the year dropped without a word. The date typed is the date the
// reopened project holds; one that is no date is refused under the field, the date before
// it standing.
TEST_F(ScheduleTypedValuesGuiTest, AStartDateTypedInDigitsIsTheDateTheEventKeeps)
{
    const QLocale kept;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(kept); });
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    const bool drove = onANewEventsTimePage("Dated", [&](ScheduleHelper& helper) {
        EditEventTimePage& page = *helper.timePage();
        QDateEdit* start = page.startEditor()->startDateField();
        page.scrollArea()->ensureWidgetVisible(start, -1);
        const struct
        {
            const char* typed;
            // Invalid: refused.
            QDate taken;
            const char* said;
        } rows[] = {
            {"25/12/2027", QDate(2027, 12, 25), ""},
            {"25/12/2028", QDate(2028, 12, 25), ""},
            {"31/02/2029", QDate(), "February 2029 has 28 days."},
            {"03062029", QDate(2029, 6, 3), ""},
        };
        QDate shown = start->date();
        for (const auto& row : rows) {
            SCOPED_TRACE(row.typed);
            date_time_edit_rows::clickSection(start, QDateTimeEdit::DaySection);
            QTest::keyClicks(start, QString::fromLatin1(row.typed));
            QTest::keyClick(start, Qt::Key_Tab);
            date_time_edit_rows::settle();
            if (row.taken.isValid())
                shown = row.taken;
            EXPECT_EQ(start->date(), shown) << start->text().toStdString();
            EXPECT_EQ(QToolTip::isVisible(), !row.taken.isValid());
            if (row.taken.isValid())
                continue;
            EXPECT_TRUE(QToolTip::text().startsWith(QString::fromLatin1(row.said))) << QToolTip::text().toStdString();
            for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
                helper_gui_driver::resizeToScreen(screen.width(), screen.height());
                date_time_edit_rows::settle();
                // Typed again, for the tip to lie where the field now is.
                closeTips();
                date_time_edit_rows::clickSection(start, QDateTimeEdit::DaySection);
                QTest::keyClicks(start, QString::fromLatin1(row.typed));
                QTest::keyClick(start, Qt::Key_Tab);
                date_time_edit_rows::settle();
                pictureWithTip(QStringLiteral("schedule_start_date_refused_%1").arg(screen.width()));
            }
            closeTips();
            helper_gui_driver::showWindowForPictures();
        }
        ASSERT_NO_FATAL_FAILURE(finishTheEventAndTheHelper(helper));
    });
    ASSERT_TRUE(drove);
    Archive::ConstObjectPtr<Zelvo::SchedulingEvent> event;
    ASSERT_NO_FATAL_FAILURE(saveOpenAgainAndFind(event));
    EXPECT_EQ(event->baseExtent.getStartDate(), QDate(2029, 6, 3));
}

// A date typed into a field of the page, from its day, and Tab out of it: the date is taken
// as the user ends it, never a part of it.
void typeDateAndTab(SemiScrollArea* area, QDateEdit* field, const char* typed)
{
    ASSERT_NE(field, nullptr);
    if (area)
        area->ensureWidgetVisible(field, -1);
    ASSERT_TRUE(field->isVisible());
    date_time_edit_rows::clickSection(field, QDateTimeEdit::DaySection);
    QTest::keyClicks(field, QString::fromLatin1(typed));
    QTest::keyClick(field, Qt::Key_Tab);
    date_time_edit_rows::settle();
}

// The tip a refused date is said in, as it shows; null when none shows.
QWidget* shownTip()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible())
            return top;
    return nullptr;
}

// A date refused in the field, then Tab: one press leaves the field, and the refusal's tip
// lies over neither the date the field shows nor the widgets the user goes on to.
void expectARefusalThatTabLeavesAndThatHidesNothing(QDateEdit* field, const char* typed,
                                                    const std::vector<QWidget*>& next)
{
    closeTips();
    const QDate before = field->date();
    ASSERT_NO_FATAL_FAILURE(typeDateAndTab(nullptr, field, typed));
    EXPECT_EQ(field->date(), before) << "refused";
    EXPECT_NE(QApplication::focusWidget(), field) << "one Tab leaves the field";
    QWidget* tip = shownTip();
    ASSERT_NE(tip, nullptr) << "the refusal is said";
    QLineEdit* line = date_time_edit_rows::lineOf(field);
    // A tip wider than the screen leaves beside the date shown lies where it can.
    if (tip->width() + line->fontMetrics().horizontalAdvance(field->text()) + 32
        > field->screen()->availableGeometry().width()) {
        closeTips();
        return;
    }
    const QRect text(field->mapToGlobal(QPoint(0, 0)),
                     QSize(line->x() + line->fontMetrics().horizontalAdvance(field->text()) + 8, field->height()));
    EXPECT_FALSE(tip->frameGeometry().intersects(text)) << "the date shown";
    for (QWidget* widget : next) {
        const QRect rect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        EXPECT_FALSE(tip->frameGeometry().intersects(rect)) << widget->metaObject()->className();
    }
    closeTips();
}

// Every pair of dates of the schedule helper that bound each other, typed into from both
// sides in the running window: the event's start and its end, the recurrence's end against
// the start, an exception's start and end. A date typed into one end pulled the other along
// at every key ("25/12/2027" into the exception's start left its end at 25 Dec 2028;
// "31/12/2027" into its end left the start at 31 Dec 2020), and an end before the start was
// taken without a word until Add Event was pressed. Now a date is taken when it is whole;
// an end before its start is refused as it is taken, under the field, with Add Event off;
// the exception's other end moves only for a whole date that passes it, and says so; and
// the reopened project holds what was typed.
TEST_F(ScheduleTypedValuesGuiTest, EachEndOfADateRangeTypedFromBothSidesIsTakenWholeOrRefusedUnderTheField)
{
    const QLocale kept;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(kept); });
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    const bool drove = onANewEventsTimePage("Ranges", [&](ScheduleHelper& helper) {
        EditEventTimePage& page = *helper.timePage();
        EditStartTimeWidget& start = *page.startEditor();
        EditEndTimeWidget& end = *page.endEditor();
        EditRecurrencesWidget& recurrence = *page.recurrenceEditor();
        SemiScrollArea* area = page.scrollArea();
        page.scrollArea()->ensureWidgetVisible(end.endTypeChoice(), -1);
        clickSegment(end.endTypeChoice(), 1);
        // Daily until a date, which starts as the start date.
        const auto recurDailyUntilADate = [&] {
            helper_gui_driver::chooseByKeyboard(recurrence.recurrenceField()->typeEdit(), QStringLiteral("Daily"));
            date_time_edit_rows::settle();
            area->ensureWidgetVisible(recurrence.endChoice(), -1);
            clickSegment(recurrence.endChoice(), 0);
            ASSERT_EQ(recurrence.endDateField()->date(), start.startDateField()->date());
        };

        area->ensureWidgetVisible(start.startTimeField(), -1);
        ASSERT_NO_FATAL_FAILURE(expectARefusalThatTabLeavesAndThatHidesNothing(
            start.startDateField(), "31/02/2028",
            {start.startTimeLabel(), start.startKindChoice(), start.startTimeField()}));

        QLabel* endError = end.endError();
        QLabel* untilError = recurrence.endDateError();
        const struct
        {
            const char* what;
            QDateEdit* field;
            const char* typed;
            // What each field holds once the date is taken.
            QDate start, end, until;
            // The refusal under its field, or none.
            QLabel* refused;
        } rows[] = {
            {"the start", start.startDateField(), "25/12/2027", QDate(2027, 12, 25), {}, {}, endError},
            {"the end, after the start", end.endDateField(), "26/12/2027", QDate(2027, 12, 25), QDate(2027, 12, 26), {},
             nullptr},
            {"the end, before the start", end.endDateField(), "1/12/2027", QDate(2027, 12, 25), QDate(2027, 12, 1), {},
             endError},
            {"the end, on the start's day again", end.endDateField(), "25/12/2027", QDate(2027, 12, 25),
             QDate(2027, 12, 25), {}, nullptr},
            {"the start, after the end", start.startDateField(), "27/12/2027", QDate(2027, 12, 27), QDate(2027, 12, 25),
             {}, endError},
            {"the start, back before the end", start.startDateField(), "24/12/2027", QDate(2027, 12, 24),
             QDate(2027, 12, 25), {}, nullptr},
            {"the recurrence's end, before the start", recurrence.endDateField(), "20/12/2027", QDate(2027, 12, 24),
             QDate(2027, 12, 25), QDate(2027, 12, 20), untilError},
            {"the recurrence's end, after it", recurrence.endDateField(), "31/12/2027", QDate(2027, 12, 24),
             QDate(2027, 12, 25), QDate(2027, 12, 31), nullptr},
            {"the start, after the recurrence's end", start.startDateField(), "2/1/2028", QDate(2028, 1, 2), {},
             QDate(2027, 12, 31), endError},
            {"the end, after that start", end.endDateField(), "3/1/2028", QDate(2028, 1, 2), QDate(2028, 1, 3),
             QDate(2027, 12, 31), untilError},
            {"the start, back before both", start.startDateField(), "24/12/2027", QDate(2027, 12, 24),
             QDate(2028, 1, 3), QDate(2027, 12, 31), nullptr},
        };
        // Where the fields under each refusal stand in the page's content, as the refusals
        // come and go: the recurrence under the end's, the exceptions under the recurrence
        // end's. Their room is there from the start, so nothing under them moves.
        const auto placeOf = [&](QWidget* widget) { return widget->mapTo(area->widget(), QPoint(0, 0)); };
        std::optional<QPoint> underEnd;
        std::optional<QPoint> underUntil;
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            if (row.field == recurrence.endDateField() && !recurrence.endDateField()->isVisible()) {
                ASSERT_NO_FATAL_FAILURE(recurDailyUntilADate());
                underEnd.reset();
            }
            ASSERT_NO_FATAL_FAILURE(typeDateAndTab(area, row.field, row.typed));
            const QPoint recurrencePlace = placeOf(recurrence.recurrenceField());
            if (!underEnd)
                underEnd = recurrencePlace;
            EXPECT_EQ(recurrencePlace, *underEnd) << "the fields under the end's refusal stay where they are";
            if (recurrence.endDateField()->isVisible()) {
                const QPoint exceptionsPlace = placeOf(recurrence.exceptionsList());
                if (!underUntil)
                    underUntil = exceptionsPlace;
                EXPECT_EQ(exceptionsPlace, *underUntil) << "the exceptions stay where they are";
            }
            EXPECT_EQ(start.startDateField()->date(), row.start);
            if (row.end.isValid()) {
                EXPECT_EQ(end.endDateField()->date(), row.end) << "the other end stays where it was";
            }
            if (row.until.isValid()) {
                EXPECT_EQ(recurrence.endDateField()->date(), row.until);
            }
            for (QLabel* error : {endError, untilError})
                EXPECT_EQ(error->isVisible(), error == row.refused) << error->text().toStdString();
            EXPECT_EQ(helper.finishButton()->isEnabled(), row.refused == nullptr);
            if (row.refused) {
                EXPECT_EQ(helper.finishButton()->toolTip(), row.refused->text());
                // Under the field it speaks of, where the user looks after typing.
                QWidget* field = row.refused == endError ? static_cast<QWidget*>(end.endTimeField())
                                                         : static_cast<QWidget*>(recurrence.endDateField());
                EXPECT_GE(row.refused->mapTo(&page, QPoint(0, 0)).y(),
                          field->mapTo(&page, QPoint(0, field->height())).y());
            }
            if (row.refused == endError && row.field == end.endDateField()) {
                area->ensureWidgetVisible(endError, -1);
                helper_gui_driver::pictureInBothThemes(QStringLiteral("schedule_end_before_start_refused"));
                helper_gui_driver::onSmallScreen(
                    [] { helper_gui_driver::picture(QStringLiteral("schedule_end_before_start_refused_small")); });
            }
            if (row.refused == untilError) {
                area->ensureWidgetVisible(untilError, -1);
                helper_gui_driver::pictureInBothThemes(QStringLiteral("schedule_recurrence_end_refused"));
            }
        }
        EXPECT_EQ(endError->text(), QStringLiteral("The event's end must be later than its start"));

        // The exception's two dates, both 1 Jan 2028, typed into from each side.
        ExceptionDateRangeListEdit& exceptions = *recurrence.exceptionsList();
        const auto openForm = [&] {
            area->ensureWidgetVisible(&exceptions, -1);
            clickCentre(exceptions.toolBar()->widgetForAction(exceptions.addAction()));
            ASSERT_TRUE(exceptions.startEdit()->isVisible()) << "the exception's form opens";
            ASSERT_NO_FATAL_FAILURE(typeDateAndTab(nullptr, exceptions.endEdit(), "1/1/2028"));
            ASSERT_NO_FATAL_FAILURE(typeDateAndTab(nullptr, exceptions.startEdit(), "1/1/2028"));
            ASSERT_EQ(exceptions.startEdit()->date(), QDate(2028, 1, 1));
            ASSERT_EQ(exceptions.endEdit()->date(), QDate(2028, 1, 1));
        };
        const struct
        {
            const char* what;
            bool intoStart;
            const char* typed;
            QDate start, end;
            // What the note under the dates says of the other end moved; empty when none moved.
            const char* said;
        } ends[] = {
            {"the start, before the end", true, "25/12/2027", QDate(2027, 12, 25), QDate(2028, 1, 1), ""},
            {"the end, in the start's year", false, "31/12/2027", QDate(2027, 12, 25), QDate(2027, 12, 31), ""},
            {"the end, in the next year", false, "1/1/2028", QDate(2027, 12, 25), QDate(2028, 1, 1), ""},
            {"the start, past the end", true, "5/1/2028", QDate(2028, 1, 5), QDate(2028, 1, 5), "End moved to 05/01/2028"},
            {"the end, before the start", false, "20/12/2027", QDate(2027, 12, 20), QDate(2027, 12, 20),
             "Start moved to 20/12/2027"},
            {"the end, after the start again", false, "2/1/2028", QDate(2027, 12, 20), QDate(2028, 1, 2), ""},
        };
        ASSERT_NO_FATAL_FAILURE(openForm());
        ASSERT_NO_FATAL_FAILURE(expectARefusalThatTabLeavesAndThatHidesNothing(
            exceptions.startEdit(), "25/13/2027", {exceptions.endEdit()}));
        for (const auto& row : ends) {
            SCOPED_TRACE(row.what);
            ASSERT_NO_FATAL_FAILURE(
                typeDateAndTab(nullptr, row.intoStart ? exceptions.startEdit() : exceptions.endEdit(), row.typed));
            EXPECT_EQ(exceptions.startEdit()->date(), row.start);
            EXPECT_EQ(exceptions.endEdit()->date(), row.end);
            const bool moved = *row.said != 0;
            EXPECT_EQ(exceptions.orderNote()->isVisible(), moved);
            if (moved) {
                EXPECT_TRUE(exceptions.orderNote()->text().startsWith(QString::fromLatin1(row.said)))
                    << exceptions.orderNote()->text().toStdString();
                korvel::test::saveReviewPicture(exceptions.rangeForm()->window(),
                                                kit_test::pictureName(QStringLiteral("exception_end_moved"),
                                                                      QStringLiteral("window")));
            }
        }
        // A date typed and the commit clicked at once, the focus still in the field.
        date_time_edit_rows::clickSection(exceptions.endEdit(), QDateTimeEdit::DaySection);
        QTest::keyClicks(exceptions.endEdit(), QStringLiteral("3/1/2028"));
        clickCentre(exceptions.commitButton());
        date_time_edit_rows::settle();
        ASSERT_FALSE(exceptions.startEdit()->isVisible()) << "the commit closes the form";
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        ASSERT_NO_FATAL_FAILURE(finishTheEventAndTheHelper(helper));
    });
    ASSERT_TRUE(drove);
    Archive::ConstObjectPtr<Zelvo::SchedulingEvent> event;
    ASSERT_NO_FATAL_FAILURE(saveOpenAgainAndFind(event));
    EXPECT_EQ(event->baseExtent.getStartDate(), QDate(2027, 12, 24));
    EXPECT_EQ(event->baseExtent.getEndDate(), QDate(2028, 1, 3));
    EXPECT_EQ(event->recurrenceEnd.type(), Scheduling::RecurrenceEndType::Date);
    EXPECT_EQ(event->recurrenceEnd.date(), QDate(2027, 12, 31));
    ASSERT_EQ(event->excludedRanges.size(), 1U);
    EXPECT_EQ(*event->excludedRanges.begin(), Scheduling::DateRange(QDate(2027, 12, 20), QDate(2028, 1, 3)));
}

// The exceptions brought into view and their add button clicked: the form of a new one.
void openExceptionForm(SemiScrollArea& area, ExceptionDateRangeListEdit& exceptions)
{
    area.ensureWidgetVisible(&exceptions, -1);
    clickCentre(exceptions.toolBar()->widgetForAction(exceptions.addAction()));
    ASSERT_TRUE(exceptions.startEdit()->isVisible()) << "the exception's form opens";
}

// Where the exception form's dates and its popover stand, in the helper's window.
struct FormPlace
{
    QPoint start, end;
    QRect popover;
    bool operator==(const FormPlace&) const = default;
};

FormPlace placeOf(ExceptionDateRangeListEdit& exceptions)
{
    const QWidget* top = exceptions.window();
    const PopoverWidget* popover = PopoverWidget::currentPopover();
    return {exceptions.startEdit()->mapTo(top, QPoint(0, 0)), exceptions.endEdit()->mapTo(top, QPoint(0, 0)),
            popover ? popover->geometry() : QRect()};
}

std::ostream& operator<<(std::ostream& out, const FormPlace& place)
{
    return out << "start (" << place.start.x() << ", " << place.start.y() << ") end (" << place.end.x() << ", "
               << place.end.y() << ") popover (" << place.popover.x() << ", " << place.popover.y() << ") "
               << place.popover.width() << " x " << place.popover.height();
}

// The exception's form grew and moved as its note ("End moved to ...") came and went, the
// date being typed into moving up under the pointer, and a click outside the form after both
// dates were typed dropped the exception without a word. The dates stay where they are as
// the note comes and goes; a click outside takes a range typed whole as Commit does (the
// program takes a typed date on a click elsewhere too), and one on a form left untouched
// adds nothing.
TEST_F(ScheduleTypedValuesGuiTest, TheExceptionFormKeepsStillAsItsNoteComesAndGoesAndAClickOutsideTakesTheRange)
{
    const bool drove = onANewDailyEventsExceptions("Exceptions", [&](ScheduleHelper& helper, SemiScrollArea& area,
                                                                     ExceptionDateRangeListEdit& exceptions) {
        const auto openForm = [&] { openExceptionForm(area, exceptions); };
        // A press in the helper's corner, far from the form.
        const auto clickOutside = [&] {
            QTest::mouseClick(&helper, Qt::LeftButton, {}, QPoint(6, 6));
            date_time_edit_rows::settle();
            ASSERT_FALSE(exceptions.startEdit()->isVisible()) << "the click outside closes the form";
        };

        ASSERT_NO_FATAL_FAILURE(openForm());
        ASSERT_NO_FATAL_FAILURE(typeDateAndTab(nullptr, exceptions.endEdit(), "10/1/2028"));
        ASSERT_NO_FATAL_FAILURE(typeDateAndTab(nullptr, exceptions.startEdit(), "1/1/2028"));
        ASSERT_FALSE(exceptions.orderNote()->isVisible());
        const FormPlace before = placeOf(exceptions);
        ASSERT_TRUE(before.popover.isValid());
        const struct
        {
            const char* what;
            bool intoStart;
            const char* typed;
            bool noted;
        } rows[] = {
            {"the start past the end", true, "5/2/2028", true},
            {"the end after it", false, "20/2/2028", false},
            {"the end before the start", false, "1/2/2028", true},
            {"the start before it", true, "25/1/2028", false},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            ASSERT_NO_FATAL_FAILURE(
                typeDateAndTab(nullptr, row.intoStart ? exceptions.startEdit() : exceptions.endEdit(), row.typed));
            EXPECT_EQ(exceptions.orderNote()->isVisible(), row.noted);
            EXPECT_EQ(placeOf(exceptions), before) << "the dates and the popover stay where they were";
            if (row.noted) {
                const QRect note(exceptions.orderNote()->mapTo(exceptions.window(), QPoint(0, 0)),
                                 exceptions.orderNote()->size());
                EXPECT_TRUE(before.popover.contains(note)) << "the note within the popover";
                EXPECT_GE(exceptions.orderNote()->heightForWidth(exceptions.orderNote()->width()),
                          exceptions.orderNote()->fontMetrics().height());
                EXPECT_LE(exceptions.orderNote()->heightForWidth(exceptions.orderNote()->width()),
                          exceptions.orderNote()->height())
                    << "the whole note in its room";
            }
        }
        // Both dates typed, then a click outside: the range is listed as Commit lists it.
        ASSERT_NO_FATAL_FAILURE(clickOutside());
        const Scheduling::DateRange typed(QDate(2028, 1, 25), QDate(2028, 2, 1));
        EXPECT_EQ(exceptions.ranges(), std::vector<Scheduling::DateRange>{typed});

        // Opened and left untouched: nothing is added.
        ASSERT_NO_FATAL_FAILURE(openForm());
        ASSERT_NO_FATAL_FAILURE(clickOutside());
        EXPECT_EQ(exceptions.ranges(), std::vector<Scheduling::DateRange>{typed});
        helper_gui_driver::pictureInBothThemes(QStringLiteral("exception_taken_by_click_outside"));

        // The note as it shows, for the pictures, on the large screen and the small one (a
        // new window size closes the form); Escape drops what the form holds.
        const auto noteAndEscape = [&](const QString& name) {
            ASSERT_NO_FATAL_FAILURE(openForm());
            ASSERT_NO_FATAL_FAILURE(typeDateAndTab(nullptr, exceptions.startEdit(), "5/3/2028"));
            ASSERT_TRUE(exceptions.orderNote()->isVisible());
            korvel::test::saveReviewPicture(exceptions.rangeForm()->window(),
                                            kit_test::pictureName(name, QStringLiteral("window")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            date_time_edit_rows::settle();
            EXPECT_FALSE(exceptions.startEdit()->isVisible());
            EXPECT_TRUE(helper.isVisible()) << "Escape closes the form alone";
            EXPECT_EQ(exceptions.ranges(), std::vector<Scheduling::DateRange>{typed}) << "Escape drops the form";
        };
        ASSERT_NO_FATAL_FAILURE(noteAndEscape(QStringLiteral("exception_form_noted")));
        helper_gui_driver::onSmallScreen([&] { noteAndEscape(QStringLiteral("exception_form_noted_small")); });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        ASSERT_NO_FATAL_FAILURE(finishTheEventAndTheHelper(helper));
    });
    ASSERT_TRUE(drove);
    Archive::ConstObjectPtr<Zelvo::SchedulingEvent> event;
    ASSERT_NO_FATAL_FAILURE(saveOpenAgainAndFind(event));
    ASSERT_EQ(event->excludedRanges.size(), 1U);
    EXPECT_EQ(*event->excludedRanges.begin(), Scheduling::DateRange(QDate(2028, 1, 25), QDate(2028, 2, 1)));
}

// The exceptions' list took its height from the rows it had laid out when a row came, before
// the new row was laid out: with two exceptions added the second showed cut in half, with
// three the third not at all, behind a scroll bar of the list's own, though the page had
// room below. Every exception added shows whole, and the list needs no scroll bar of its own.
TEST_F(ScheduleTypedValuesGuiTest, EveryExceptionAddedShowsWholeInTheList)
{
    const bool drove = onANewDailyEventsExceptions("Listed", [&](ScheduleHelper& helper, SemiScrollArea& area,
                                                                 ExceptionDateRangeListEdit& exceptions) {
        ShrinkWrappedListView& list = *exceptions.listView();
        const char* const typed[][2] = {{"1/2/2028", "3/2/2028"}, {"10/2/2028", "12/2/2028"}, {"20/2/2028", "21/2/2028"}};
        int added = 0;
        for (const auto& [start, end] : typed) {
            SCOPED_TRACE(start);
            ASSERT_NO_FATAL_FAILURE(openExceptionForm(area, exceptions));
            ASSERT_NO_FATAL_FAILURE(typeDateAndTab(nullptr, exceptions.endEdit(), end));
            ASSERT_NO_FATAL_FAILURE(typeDateAndTab(nullptr, exceptions.startEdit(), start));
            clickCentre(exceptions.commitButton());
            date_time_edit_rows::settle();
            ASSERT_EQ(list.model()->rowCount(), ++added);
            EXPECT_FALSE(list.verticalScrollBar()->isVisible()) << "the list needs no scroll bar of its own";
            for (int row = 0; row < added; ++row) {
                const QRect shown = list.visualRect(list.model()->index(row, 0));
                EXPECT_TRUE(list.viewport()->rect().contains(shown))
                    << "row " << row << " at " << shown.y() << ", " << shown.height() << " high, in a list "
                    << list.viewport()->height() << " high";
            }
        }
        area.ensureWidgetVisible(&exceptions, 0);
        helper_gui_driver::pictureInBothThemes(QStringLiteral("exceptions_listed_whole"));
        helper_gui_driver::onSmallScreen([&] {
            area.ensureWidgetVisible(&exceptions, 0);
            helper_gui_driver::picture(QStringLiteral("exceptions_listed_whole_small"));
        });
        ASSERT_NO_FATAL_FAILURE(finishTheEventAndTheHelper(helper));
    });
    ASSERT_TRUE(drove);
}

// A month-first project (Locale "MM/dd/yyyy") on a day-first computer: "12/25/2027" typed
// into an event's date was refused, and nothing told that the project's format is the touch
// devices' only. The locale page says in which order the program's date fields read a date,
// and the event's date takes a date typed as the page says.
TEST_F(ScheduleTypedValuesGuiTest, AMonthFirstProjectsEventDateReadsTheOrderTheLocalePageSays)
{
    const QLocale kept;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(kept); });
    const struct
    {
        const char* computer;
        const char* said;
    } rows[] = {
        {"en_GB", "day, month, year, as 25/12/2027"},
        {"en_US", "month, day, year, as 12/25/2027"},
        // The date fields of a computer without a locale show the month by name.
        {"C", "day, month, year, as 25 12 2027"},
    };
    QAction* properties =
        app().engine()->helpServices().helperLaunchActions()->action(HelperLaunchActions::ProjectProperties);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.computer);
        QLocale::setDefault(QLocale(QString::fromLatin1(row.computer)));
        QString note;
        const bool edited = helper_gui_driver::runFromMainMenu<ProjectPropertiesHelper>(
            properties, [&](ProjectPropertiesHelper& helper) {
                helper_gui_driver::click(
                    helper.menuPage()->button(QVariant::fromValue(ProjectPropertiesMenuPage::Locale)));
                ProjectLocaleEditPage& page = *helper.localePage();
                ASSERT_NO_FATAL_FAILURE(
                    helper_gui_driver::chooseByKeyboard(page.dateFormatCombo(), QStringLiteral("MM/dd/yyyy")));
                EXPECT_TRUE(page.editOrderNote()->isVisible());
                note = page.editOrderNote()->text();
                if (&row == rows) {
                    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
                        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
                        QCoreApplication::processEvents();
                        EXPECT_TRUE(helper_gui_driver::shownWhole(page.editOrderNote()));
                        helper_gui_driver::picture(QStringLiteral("project_locale_edit_order_%1").arg(screen.width()));
                    }
                    helper_gui_driver::showWindowForPictures();
                }
                helper_gui_driver::click(helper.finishButton());
                helper_gui_driver::click(helper.finishButton());
            });
        ASSERT_TRUE(edited);
        const auto stored = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->locale.dateFormat, QStringLiteral("MM/dd/yyyy"));
        EXPECT_EQ(note, QStringLiteral("This computer's date fields, such as an event's date, read dates in its own "
                                       "order: %1.")
                            .arg(QString::fromLatin1(row.said)));
        // The date typed as the page says it, into the event's start date.
        const QString example = note.section(QStringLiteral(", as "), -1).chopped(1);
        const bool drove = onANewEventsTimePage("MonthFirst", [&](ScheduleHelper& helper) {
            EditEventTimePage& page = *helper.timePage();
            QDateEdit* start = page.startEditor()->startDateField();
            page.scrollArea()->ensureWidgetVisible(start, -1);
            date_time_edit_rows::clickSection(start, start->sectionAt(0));
            QTest::keyClicks(start, example);
            QTest::keyClick(start, Qt::Key_Tab);
            date_time_edit_rows::settle();
            EXPECT_EQ(start->date(), QDate(2027, 12, 25)) << start->text().toStdString();
            EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
            ASSERT_NO_FATAL_FAILURE(finishTheEventAndTheHelper(helper));
        });
        ASSERT_TRUE(drove);
        Archive::ConstObjectPtr<Zelvo::SchedulingEvent> event;
        ASSERT_NO_FATAL_FAILURE(saveOpenAgainAndFind(event));
        EXPECT_EQ(event->baseExtent.getStartDate(), QDate(2027, 12, 25));
        EXPECT_EQ(Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->locale.dateFormat,
                  QStringLiteral("MM/dd/yyyy"));
    }
}

} // namespace
} // namespace schedule_typed_values_gui_test
