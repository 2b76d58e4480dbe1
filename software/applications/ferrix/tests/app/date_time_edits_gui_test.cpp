// Every date and time edit the main window shows, in the page that shows it: a click on one
// of its sections selects the section, and the digits typed next replace it, as in every
// other edit of the program. A page's edits are listed beside the steps that open it; each
// page also checks that no edit it shows is left out of the table.
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "appengine/simulation/simulation_controller.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "helper_gui_driver.h"
#include "helpers/configure_tags/astro_or_actual_time_component.h"
#include "helpers/configure_tags/configure_tag_set_page.h"
#include "helpers/configure_tags/configure_tag_widgets.h"
#include "helpers/configure_tags/configure_tags_helper.h"
#include "helpers/configure_tags/configure_tags_helper_pages.h"
#include "helpers/configure_tags/opening_times/configure_open_period_page.h"
#include "helpers/configure_tags/opening_times/opening_times_tags_widget.h"
#include "helpers/schedule/calendar_page.h"
#include "helpers/schedule/edit_event_time_page.h"
#include "helpers/schedule/edit_recurrences_widget.h"
#include "helpers/schedule/event_time_editors.h"
#include "helpers/schedule/schedule_helper.h"
#include "event/recurrence_rule.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "views/model_view_helper.h"
#include "widgets/schedule_values/duration_edit.h"
#include "widgets/schedule_values/exception_date_range_list_edit.h"
#include "widgets/schedule_values/recurrence_edit.h"
#include "widgets/simulation/simulated_absolute_time_widget.h"
#include "widgets/simulation/simulated_date_time_edit.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "widgets/zelvo_segmented_control.h"

namespace date_time_edits_gui_test {
namespace {

using namespace helper_gui_driver;
using Section = QDateTimeEdit::Section;

// One edit of a page: where it is, which section the click lands in, the digits typed and
// what the sections then show.
struct Row
{
    // Joined to the page's name in typeIntoEdits, so that a failed expectation tells which row it
    // came from.
    const char* what;
    // A function instead of a pointer: it is called when the row's turn comes, and again by
    // expectEveryShownEditListed. A row can therefore name an edit that has to be searched for
    // among the page's widgets at that moment.
    std::function<QDateTimeEdit*()> edit;
    Section clicked;
    // May hold more digits than the clicked section takes. The edit moves on to the next section
    // once one is full, so "0730" typed from the hours gives 07 hours and 30 minutes.
    QString typed;
    // Only the sections listed here are compared, as text, so a leading zero counts: "07" is not
    // "7".
    std::vector<std::pair<Section, QString>> shown;
};

// Handling one event can post others, so delivery is repeated. The count is fixed at three rounds;
// nothing here waits for a timer or for the queue to run empty.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        deliverPosted();
        QCoreApplication::processEvents();
    }
}

// Only direct children are searched: the edit's own line is one, while line edits nested deeper,
// such as those inside a calendar popup, must not be taken for it.
QLineEdit* lineOf(QDateTimeEdit* edit)
{
    return edit->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

// A click between the first and the second digit of the section, where the user sees it.
// The edit's cursor, put there for the measure, is moved away again: the click must bring
// it back.
void clickSection(QDateTimeEdit* edit, Section section)
{
    QLineEdit* line = lineOf(edit);
    ASSERT_NE(line, nullptr);
    edit->setCurrentSection(section);
    // setCurrentSection leaves the cursor at the section's start, and one step further is between
    // its two digits. In a line that shows 07:30, the minutes start at position 3 and the cursor
    // goes to 4, between the 3 and the 0.
    line->setCursorPosition(line->cursorPosition() + 1);
    // The rectangle is in the line's own coordinates, the same ones the click below takes. It has
    // to be read before the cursor is moved away.
    const QRect cursor = line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    line->setCursorPosition(0);
    // With no selection left over from setCurrentSection, text found selected afterwards can only
    // come from the click.
    line->deselect();
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(cursor.center().x(), line->height() / 2));
}

// The clicked section is selected, and the typed digits stand in the sections.
void typeIntoEdits(const char* page, const std::vector<Row>& rows)
{
    // Rows run in order on the same page, and what one row types stays in place for the next.
    for (const Row& row : rows) {
        const std::string where = std::string(page) + ", " + row.what;
        QDateTimeEdit* edit = row.edit();
        ASSERT_NE(edit, nullptr) << where;
        ASSERT_TRUE(edit->isVisible()) << where;
        clickSection(edit, row.clicked);
        // Compared before any key is sent, because the first digit replaces the selection.
        EXPECT_EQ(lineOf(edit)->selectedText(), edit->sectionText(row.clicked)) << where << ": the click selects";
        QTest::keyClicks(edit, row.typed);
        settle();
        // Each section is read by itself, so the check does not depend on the order or separators
        // of the edit's display format; the whole text is printed only on failure.
        for (const auto& [section, text] : row.shown)
            EXPECT_EQ(edit->sectionText(section), text)
                << where << ": " << edit->text().toStdString();
    }
}

// Every date or time edit the page shows is one the rows name.
void expectEveryShownEditListed(QWidget* page, const std::vector<Row>& rows, const char* name)
{
    // A set, since several rows may name the same edit.
    std::set<QDateTimeEdit*> listed;
    for (const Row& row : rows)
        listed.insert(row.edit());
    // The search goes through all levels below the page. Hidden edits pass unlisted, so the result
    // depends on the state the page is in: the call belongs after the choices that show or hide
    // edits.
    for (QDateTimeEdit* edit : page->findChildren<QDateTimeEdit*>())
        EXPECT_TRUE(!edit->isVisible() || listed.count(edit)) << name << ": " << edit->objectName().toStdString()
                                                               << " " << edit->metaObject()->className();
}

// The one time edit the page shows (others wait, hidden, on pages of a stack).
QDateTimeEdit* shownTimeEdit(QWidget* page)
{
    // Stays null when no time edit is visible, which typeIntoEdits then reports for the row. With
    // more than one visible, the expectation fails and the last one found is returned.
    QDateTimeEdit* shown = nullptr;
    for (QTimeEdit* edit : page->findChildren<QTimeEdit*>()) {
        if (edit->isVisible()) {
            EXPECT_EQ(shown, nullptr) << "one time edit shown";
            shown = edit;
        }
    }
    return shown;
}

void clickSegment(ZelvoSegmentedControl* control, int index)
{
    const auto& segment = control->segments().at(size_t(index));
    // A real click on the middle of the segment, so the control's own mouse handling makes the
    // choice. A segment at x 40 with width 60 is clicked at 70.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(int(segment.x + segment.width / 2), control->height() / 2));
    settle();
}

// The year after the one shown: later than any lower bound the edit keeps.
QString nextYear(QDateTimeEdit* edit)
{
    // An edit that shows 2030 gives "2031". Callers keep the string before typing, since it is
    // both the typed text and the expected one; calling this again afterwards would give a year
    // more.
    return QString::number(edit->date().year() + 1);
}

QAction* launch(int id)
{
    return app().engine()->helpServices().helperLaunchActions()->action(id);
}

// Gives the test a new project in a shown window. TearDown also runs after a failed ASSERT, so the
// project is closed either way.
class DateTimeEditsGuiTest : public ::testing::Test
{
protected:
    void SetUp() override { openNewProjectInShownWindow(); }
    void TearDown() override { closeProjectUnasked(); }
};

// Goes through three places in turn: the schedule helper, the tags helper and the simulated clock.
// An ASSERT inside one of the two helper lambdas leaves that lambda only, while one in the body
// itself ends the test.
TEST_F(DateTimeEditsGuiTest, AClickSelectsTheSectionAndTypedDigitsReplaceItInEveryDateAndTimeEdit)
{
    // --- The schedule's event: start, end, recurrence and exceptions. ---
    const bool scheduleRan = driveWhenShown<ScheduleHelper>(
        [] { launch(HelperLaunchActions::ConfigureSchedule)->trigger(); },
        [&](ScheduleHelper& helper) {
            // Picked by its action and by being visible, because the click needs a button that is
            // on screen. It stays null if there is none.
            QToolButton* add = nullptr;
            for (QToolButton* button : helper.calendarPage()->findChildren<QToolButton*>())
                if (button->defaultAction() == helper.calendarPage()->addAction() && button->isVisible())
                    add = button;
            click(add);
            ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::SelectObject);
            click(helper.nextButton());
            ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::EventTime);
            EditEventTimePage* page = helper.timePage();
            EditStartTimeWidget* start = page->startEditor();
            EditEndTimeWidget* end = page->endEditor();
            EditRecurrencesWidget* recurrence = page->recurrenceEditor();
            settle();

            // The order matters further down: the first two rows are the start's edits and are
            // reused once the duration is no longer shown. The lambdas copy the editor pointers,
            // so the rows do not depend on the local variables.
            const std::vector<Row> startAndDuration = {
                {"the start date's day", [=] { return start->startDateField(); }, Section::DaySection, "15",
                 {{Section::DaySection, "15"}}},
                {"the start time's hours", [=] { return start->startTimeField(); }, Section::HourSection, "0730",
                 {{Section::HourSection, "07"}, {Section::MinuteSection, "30"}}},
                {"the duration's hours", [=] { return end->durationField()->timeEdit(); }, Section::HourSection, "0245",
                 {{Section::HourSection, "02"}, {Section::MinuteSection, "45"}}},
            };
            typeIntoEdits("event", startAndDuration);
            // The day beside the editors went with the typed start date.
            EXPECT_EQ(page->modelViewHelper().currentDate(), start->startDateField()->date());
            // Pins the value itself: the comparison above would also hold if neither date had
            // changed.
            EXPECT_EQ(page->modelViewHelper().currentDate().day(), 15);
            expectEveryShownEditListed(page, startAndDuration, "event");
            picture(QStringLiteral("date_time_edits_event_start"));

            // The second segment replaces the duration with an end date and an end time. The year
            // is read from the date field only after this.
            clickSegment(end->endTypeChoice(), 1);
            const QString endYear = nextYear(end->endDateField());
            std::vector<Row> endRows = {
                {"the end date's year", [=] { return end->endDateField(); }, Section::YearSection, endYear,
                 {{Section::YearSection, endYear}}},
                {"the end time's minutes", [=] { return end->endTimeField(); }, Section::MinuteSection, "50",
                 {{Section::MinuteSection, "50"}}},
            };
            typeIntoEdits("event ending on a date", endRows);
            // Adds the start date and the start time, which are still shown, but not the duration.
            // They join after the typing, so they count as listed without being typed into a
            // second time.
            endRows.insert(endRows.end(), startAndDuration.begin(), startAndDuration.begin() + 2);
            expectEveryShownEditListed(page, endRows, "event ending on a date");

            clickSegment(end->endTypeChoice(), 2);
            const QString astroYear = nextYear(end->astroEndDateField());
            typeIntoEdits("event ending at sunset", {{"the astronomical end's year",
                                                      [=] { return end->astroEndDateField(); }, Section::YearSection,
                                                      astroYear, {{Section::YearSection, astroYear}}}});

            // Daily, until a date, with an exception.
            QComboBox* type = recurrence->recurrenceField()->typeEdit();
            // The entry is found by its recurrence type, and its text is read from the box, so
            // neither the order of the entries nor the wording of their labels matters.
            chooseByKeyboard(type, type->itemText(type->findData(int(Scheduling::RecurrenceType::Daily))));
            settle();
            clickSegment(recurrence->endChoice(), 0);
            const QString untilYear = nextYear(recurrence->endDateField());
            typeIntoEdits("daily event", {{"the recurrence's end year", [=] { return recurrence->endDateField(); },
                                           Section::YearSection, untilYear, {{Section::YearSection, untilYear}}}});
            picture(QStringLiteral("date_time_edits_event_recurrence"));

            ExceptionDateRangeListEdit* exceptions = recurrence->exceptionsList();
            click(exceptions->toolBar()->widgetForAction(exceptions->addAction()));
            ASSERT_TRUE(exceptions->startEdit()->isVisible()) << "the exception's form opens";
            // The last year is typed before the first day, so the range already reaches a year
            // further when its start changes to the 3rd.
            const QString exceptionYear = nextYear(exceptions->endEdit());
            typeIntoEdits("exception", {{"the exception's last year", [=] { return exceptions->endEdit(); },
                                         Section::YearSection, exceptionYear, {{Section::YearSection, exceptionYear}}},
                                        {"the exception's first day", [=] { return exceptions->startEdit(); },
                                         Section::DaySection, "03", {{Section::DaySection, "03"}}}});
            picture(QStringLiteral("date_time_edits_event_exception"));
            QTest::keyClick(exceptions->startEdit(), Qt::Key_Escape);
            settle();
            // The qualified name calls QDialog's own reject without virtual dispatch, so an
            // override in the helper's class does not run.
            helper.QDialog::reject();
        });
    // Not fatal, so the tags and the clock are still tried when this part fails.
    EXPECT_TRUE(scheduleRan);

    // --- The tags: a season set's update time, a rhythm tag's time, an open period. ---
    const bool tagsRan = driveWhenShown<ConfigureTagsHelper>(
        [] { launch(HelperLaunchActions::ConfigureTags)->trigger(); },
        [&](ConfigureTagsHelper& helper) {
            // The sets as the helper's New makes them.
            const Archive::ObjectId season = helper.createTagSet(TagSet::Type::Season);
            const Archive::ObjectId rhythm = helper.createTagSet(TagSet::Type::TwentyFourHourRhythm);
            const Archive::ObjectId opening = helper.createTagSet(TagSet::Type::OpeningTimes);
            settle();
            // The cast is unchecked and relies on the TagSets id belonging to a TagSetsPage.
            auto* sets = static_cast<TagSetsPage*>(helper.page(ConfigureTagsHelper::TagSets));
            sets->editTagSet(season);
            settle();
            ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::ConfigureTagSet);
            // The update time is among the set's properties.
            for (ZelvoSegmentedControl* choice : helper.tagSetPage()->findChildren<ZelvoSegmentedControl*>())
                if (choice->isVisible() && choice->count() == 2)
                    clickSegment(choice, 1);
            // The edit is looked up anew at each call, as the one time edit visible on the page,
            // so these rows hold only while the page shows exactly one.
            const std::vector<Row> seasonRows = {
                {"the season set's update time", [&] { return shownTimeEdit(helper.tagSetPage()); },
                 Section::MinuteSection, "25", {{Section::MinuteSection, "25"}}},
            };
            typeIntoEdits("season set", seasonRows);
            expectEveryShownEditListed(helper.tagSetPage(), seasonRows, "season set");
            picture(QStringLiteral("date_time_edits_season_set"));

            // The page gets its tag before it is shown. The first tag of the rhythm set is used.
            helper.tagPage()->setTag(Archive::get<TagSet>(rhythm)->tagAt(0));
            ASSERT_TRUE(helper.showPage(ConfigureTagsHelper::ConfigureTag));
            settle();
            // The morning starts at dawn; a time of its own is typed.
            QComboBox* startsAt = nullptr;
            // The wanted box is recognised by offering the fixed time among its data values; other
            // visible boxes on the page lack that entry or are replaced by a later match.
            for (QComboBox* box : helper.tagPage()->findChildren<QComboBox*>())
                if (box->isVisible() && box->findData(int(AstronomicalEvent::FixedTime)) >= 0)
                    startsAt = box;
            ASSERT_NE(startsAt, nullptr);
            // A fixed time has to be chosen first: the typed row needs the time edit to be
            // visible.
            chooseByKeyboard(startsAt, startsAt->itemText(startsAt->findData(int(AstronomicalEvent::FixedTime))));
            settle();
            const std::vector<Row> rhythmRows = {
                {"the rhythm tag's time", [&] { return shownTimeEdit(helper.tagPage()); },
                 Section::HourSection, "0615", {{Section::HourSection, "06"}, {Section::MinuteSection, "15"}}},
            };
            typeIntoEdits("rhythm tag", rhythmRows);
            expectEveryShownEditListed(helper.tagPage(), rhythmRows, "rhythm tag");
            picture(QStringLiteral("date_time_edits_rhythm_tag"));

            sets->editTagSet(opening);
            settle();
            // The cast gives null for a widget of another type, so the assertion also proves that
            // the page now shows the opening times and not the season set edited before.
            auto* week = qobject_cast<OpeningTimesTagsWidget*>(helper.tagSetPage()->currentTagsWidget);
            ASSERT_NE(week, nullptr);
            click(week->toolBar->widgetForAction(week->addAction));
            ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::ConfigureOpenPeriod);
            ConfigureOpenPeriodWidget* period = helper.openPeriodPage()->periodWidget();
            const std::vector<Row> periodRows = {
                {"the period's start hours", [=] { return period->startTime; }, Section::HourSection, "08",
                 {{Section::HourSection, "08"}}},
                {"the period's end minutes", [=] { return period->endTime; }, Section::MinuteSection, "40",
                 {{Section::MinuteSection, "40"}}},
            };
            typeIntoEdits("open period", periodRows);
            expectEveryShownEditListed(helper.openPeriodPage(), periodRows, "open period");
            picture(QStringLiteral("date_time_edits_open_period"));
            helper.QDialog::reject();
        });
    EXPECT_TRUE(tagsRan);

    // --- The simulated clock, opened from the tool bar while simulating. ---
    ZelvoStateMachine* machine = app().engine()->editingContext().stateMachine();
    machine->postEvent(new QEvent(ActivateProjectSimulationEvent::type()));
    // The posted event is handled here, before the clock is looked up and clicked.
    ZelvoStateMachine::flushQueuedCalls(machine);
    settle();
    // Runs whenever the test body is left, also through a failed ASSERT below, so simulating is
    // switched off before TearDown closes the project.
    const auto stopSimulating = qScopeGuard([machine] {
        machine->postEvent(new QEvent(DeactivateProjectSimulationEvent::type()));
        ZelvoStateMachine::flushQueuedCalls(machine);
        settle();
    });
    auto* clock = window().findChild<SimulatedAbsoluteTimeWidget*>();
    ASSERT_NE(clock, nullptr);
    QToolButton* opener = clock->findChild<QToolButton*>();
    click(opener);
    SimulatedDateTimeEdit* simulated = nullptr;
    // The popover is searched for in all top-level windows, since it need not be a child of the
    // main window. Only a visible edit counts.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (SimulatedDateTimeEdit* each : top->findChildren<SimulatedDateTimeEdit*>())
            if (each->isVisible())
                simulated = each;
    }
    ASSERT_NE(simulated, nullptr) << "the clock's popover opens";
    const std::vector<Row> clockRows = {
        {"the simulated time's hours", [=] { return simulated->timeEdit(); }, Section::HourSection, "2105",
         {{Section::HourSection, "21"}, {Section::MinuteSection, "05"}}},
    };
    typeIntoEdits("simulated clock", clockRows);
    expectEveryShownEditListed(simulated, clockRows, "simulated clock");
    korvel::test::saveReviewPicture(simulated->window(), kit_test::pictureName(QStringLiteral("date_time_edits_clock"),
                                                                                QStringLiteral("window")));
    // Sent while the simulation is still on; the guard above switches it off only after the body
    // ends.
    QTest::keyClick(simulated->timeEdit(), Qt::Key_Escape);
    settle();
}

} // namespace
} // namespace date_time_edits_gui_test
