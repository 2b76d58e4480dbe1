// The reusable editors of schedule values: astronomical times, durations, flag words,
// recurrence rules and exception date ranges, each driven as a real widget.
#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "kit_test_support.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "widgets/schedule_values/astro_time_edit.h"
#include "widgets/schedule_values/duration_edit.h"
#include "widgets/schedule_values/exception_date_range_list_edit.h"
#include "widgets/schedule_values/flag_check_boxes.h"
#include "widgets/schedule_values/recurrence_edit.h"


namespace schedule_value_editors_test {
namespace {

using Scheduling::AstroTime;
using Scheduling::AstroType;
using Scheduling::DateRange;
using Scheduling::RecurrenceRule;
using Scheduling::RecurrenceType;

// Types the value and leaves the field as Return does.
void typeInto(QAbstractSpinBox* box, const QString& text)
{
    // Focus and selection come first, so the typed text replaces the old number. Qt's selectAll
    // leaves prefix and suffix out, so units such as " min" survive the typing.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The offset is kept in seconds but edited in whole minutes, so both directions of the conversion
// are checked.
TEST(AstroTimeEdit, ShowsAndSendsTheEventAndWholeMinutesAndRefusesMoreThanADay)
{
    AstroTimeEdit edit;
    edit.show();
    QSignalSpy changed(&edit, &AstroTimeEdit::timeChanged);
    QSignalSpy finished(&edit, &AstroTimeEdit::editingFinished);
    EXPECT_EQ(edit.typeCombo()->count(), 6);
    EXPECT_EQ(edit.typeCombo()->itemText(2), QStringLiteral("Sunrise"));
    EXPECT_EQ(edit.offsetSpin()->suffix(), QStringLiteral(" min"));
    struct Row
    {
        AstroTime time;
        int index;
        int minutes;
    };
    // 1800 s gives 30 minutes; -90 s is -1.5 minutes and shows as -1, not -2. A time without an
    // event has no entry, hence index -1.
    for (const Row& row : {Row{{AstroType::Sunset, 1800}, 3, 30}, Row{{AstroType::NauticalDawn, -90}, 0, -1},
                           Row{{AstroType::None, 0}, -1, 0}}) {
        edit.setTime(row.time);
        EXPECT_EQ(edit.typeCombo()->currentIndex(), row.index);
        EXPECT_EQ(edit.offsetSpin()->value(), row.minutes) << "truncated toward zero";
    }
    // Must stay ahead of the typing below, which does send signals.
    EXPECT_EQ(changed.count(), 0) << "showing is silent";
    EXPECT_EQ(finished.count(), 0);

    // Gives the typed offset a known event, as the last row left the box without one.
    edit.setTime({AstroType::Sunrise, 0});
    typeInto(edit.offsetSpin(), QStringLiteral("-45"));
    // Asserted rather than expected, because last() needs at least one signal. How many signals
    // one commit sends is left open.
    ASSERT_GE(finished.count(), 1);
    EXPECT_EQ(finished.last().at(0).value<AstroTime>(), (AstroTime{AstroType::Sunrise, -45 * 60}));
    // 1440 is 24 * 60 minutes. The check leaves open which smaller value remains after the refused
    // digits.
    typeInto(edit.offsetSpin(), QStringLiteral("2000"));
    EXPECT_LE(edit.offsetSpin()->value(), 1440) << "at most a day";
    edit.typeCombo()->setFocus();
    // One step down from Sunrise at index 2 reaches Sunset at index 3.
    QTest::keyClick(edit.typeCombo(), Qt::Key_Down);
    EXPECT_EQ(changed.last().at(0).value<AstroTime>().type, AstroType::Sunset);
    kit_test::saveWidgetPicture(&edit, QStringLiteral("astro_time_edit"), QStringLiteral("default"));
}

// Days and time of day together hold one duration, with 86400 seconds to the day.
TEST(DurationEdit, SplitsSecondsIntoDaysAndATimeOfDayAndBack)
{
    DurationEdit edit;
    edit.show();
    QSignalSpy changed(&edit, &DurationEdit::valueChanged);
    struct Row
    {
        int64_t seconds;
        int days;
        const char* time;
    };
    // 90000 s is 86400 + 3600, so 1 day and 01:00. An exact day must show as 1 and 00:00, not as 0
    // and 24:00, and 3599 s shows 00:59 without its 59 seconds.
    for (const Row& row : {Row{90000, 1, "01:00"}, Row{86400, 1, "00:00"}, Row{0, 0, "00:00"}, Row{3599, 0, "00:59"}}) {
        SCOPED_TRACE(row.seconds);
        edit.setValue(std::chrono::seconds(row.seconds));
        EXPECT_EQ(edit.daysSpin()->value(), row.days);
        EXPECT_EQ(edit.timeEdit()->time().toString(QStringLiteral("HH:mm")), QLatin1String(row.time));
        // The round trip is checked for whole minutes only; 3599 leaves 59 over and is skipped.
        if (row.seconds % 60 == 0) {
            EXPECT_EQ(edit.value().count(), row.seconds) << "round trip";
        }
    }
    EXPECT_EQ(changed.count(), 0);
    // In local time some times of day do not exist on a date when clocks go forward; UTC has no
    // such gap.
    EXPECT_EQ(edit.timeEdit()->timeSpec(), Qt::UTC);
    EXPECT_EQ(edit.daysSpin()->suffix(), QStringLiteral(" days"));
    // Clears the 00:59 of the last row, so that typing 2 days gives exactly 172800 seconds.
    edit.setValue(std::chrono::seconds(0));
    typeInto(edit.daysSpin(), QStringLiteral("2"));
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<std::chrono::seconds>().count(), 2 * 86400);
    typeInto(edit.daysSpin(), QStringLiteral("999"));
    EXPECT_LE(edit.daysSpin()->value(), 366) << "refused beyond a year";
    // Hiding the days must leave the time field in place.
    edit.setDaysHidden(true);
    EXPECT_FALSE(edit.daysSpin()->isVisible());
    EXPECT_TRUE(edit.timeEdit()->isVisible());
}

TEST(FlagCheckBoxes, BoxesFollowTheWordAndReportEachChange)
{
    // The flags are given out of numeric order on purpose: box() finds a box by its flag, not by
    // its position.
    FlagCheckBoxes boxes({{1, QStringLiteral("A")}, {4, QStringLiteral("C")}, {2, QStringLiteral("B")}}, Qt::Horizontal);
    boxes.show();
    QSignalSpy changed(&boxes, &FlagCheckBoxes::flagsChanged);
    // 5 is 1 | 4, so two of the three boxes change from unchecked to checked.
    boxes.setFlags(5);
    EXPECT_TRUE(boxes.box(1)->isChecked());
    EXPECT_FALSE(boxes.box(2)->isChecked());
    EXPECT_TRUE(boxes.box(4)->isChecked());
    ASSERT_EQ(changed.count(), 2) << "the two boxes that changed";
    // Both signals must carry the finished word. If it were gathered box by box, the first signal
    // would report a half-set value such as 1.
    for (const QList<QVariant>& signal : changed)
        EXPECT_EQ(signal.at(0).value<uint64_t>(), 5u) << "the stored word";
    changed.clear();
    boxes.setFlags(5);
    EXPECT_EQ(changed.count(), 0) << "the same word changes nothing";
    // Checking flag 2 turns 5 into 7; unchecking flag 1 below then leaves 6.
    QTest::mouseClick(boxes.box(2), Qt::LeftButton);
    EXPECT_EQ(boxes.flags(), 7u);
    QTest::mouseClick(boxes.box(1), Qt::LeftButton);
    EXPECT_EQ(changed.last().at(0).value<uint64_t>(), 6u);
    boxes.setFlagText(2, QStringLiteral("Bee"));
    // Flag 8 has no box. Naming it must be harmless, and asking for its box gives null.
    boxes.setFlagText(8, QStringLiteral("none"));
    EXPECT_EQ(boxes.box(2)->text(), QStringLiteral("Bee"));
    EXPECT_EQ(boxes.box(8), nullptr);
}

// Keeps one shown editor and a spy on its finished rules. The spy is declared after the editor
// because it connects to it on construction.
class RecurrenceEditTest : public ::testing::Test
{
protected:
    void SetUp() override { edit.show(); }
    // With no days this gives a rule that isValid() rejects, which one test below relies on.
    static RecurrenceRule weekly(Scheduling::DayFlags days)
    {
        RecurrenceRule rule;
        rule.setWeeklyDays(days);
        return rule;
    }
    // Needs at least one rule sent before it is called.
    RecurrenceRule lastSent() const { return sent.last().at(0).value<RecurrenceRule>(); }

    RecurrenceEdit edit;
    QSignalSpy sent{&edit, &RecurrenceEdit::editingFinished};
};

TEST_F(RecurrenceEditTest, ShowingARuleSetsItsKindsPageAndProposesTheStartDatesFields)
{
    const QDate wednesday(2026, 3, 4);
    // The rule's own weekdays win over the start date. Pages the rule does not use are filled from
    // that date: 4 March 2026 is a Wednesday, so they propose Wednesday and day 4.
    edit.setRule(weekly(Scheduling::Monday | Scheduling::Friday), wednesday);
    EXPECT_EQ(edit.typeEdit()->currentIndex(), 2);
    EXPECT_EQ(edit.pages()->currentIndex(), 2);
    EXPECT_EQ(edit.weeklyPicker()->flags(), uint64_t(Scheduling::Monday | Scheduling::Friday)) << "not Wednesday";
    EXPECT_EQ(edit.monthlyDayPicker()->flags(), uint64_t(Scheduling::Wednesday));
    EXPECT_EQ(edit.monthlyDateEdit()->value(), 4);
    EXPECT_EQ(sent.count(), 0) << "showing is silent";

    struct Row
    {
        int day;
        uint64_t week;
    };
    // The week flag is 1 << (day - 1) / 7: day 7 gives 1, day 8 gives 2, day 28 gives 8, and days
    // 29 to 31 share 16.
    for (const Row& row : {Row{7, 1}, Row{8, 2}, Row{28, 8}, Row{29, 16}, Row{31, 16}}) {
        SCOPED_TRACE(row.day);
        edit.setRule(RecurrenceRule(), QDate(2026, 3, row.day));
        EXPECT_EQ(edit.monthlyWeekPicker()->flags(), row.week);
    }

    // Shown on a Wednesday, yet the rule's own Tuesday and last week must appear in the monthly
    // pickers.
    RecurrenceRule byDay;
    byDay.setMonthlyByDay(Scheduling::Tuesday, Scheduling::LastWeek);
    edit.setRule(byDay, wednesday);
    EXPECT_EQ(edit.weeklyPicker()->flags(), 0u) << "no weekday proposed for a monthly rule";
    EXPECT_EQ(edit.monthlyDayPicker()->flags(), uint64_t(Scheduling::Tuesday));
    EXPECT_EQ(edit.monthlyWeekPicker()->flags(), uint64_t(Scheduling::LastWeek));

    RecurrenceRule daily;
    daily.setType(RecurrenceType::Daily);
    daily.setFrequency(3);
    edit.setRule(daily, wednesday);
    EXPECT_EQ(edit.daysEdit()->value(), 3);
    RecurrenceRule byDate;
    byDate.setDayOfMonth(17);
    edit.setRule(byDate, wednesday);
    EXPECT_EQ(edit.monthlyDateEdit()->value(), 17);

    // A yearly kind the box does not offer: no entry, the page stays.
    RecurrenceRule yearly;
    // Follows the by-date rule on purpose: page 4 is what that rule left open, and the index check
    // below depends on it.
    yearly.setYearlyByDate(1, 5);
    edit.setRule(yearly, wednesday);
    EXPECT_EQ(edit.typeEdit()->currentIndex(), -1);
    EXPECT_EQ(edit.pages()->currentIndex(), 4);
    EXPECT_EQ(sent.count(), 0);
}

// Walks down the type box one entry at a time, from no recurrence to Yearly, so the order of the
// steps matters. Every step reads the last rule sent, not the fields.
TEST_F(RecurrenceEditTest, EveryFieldChangeSendsTheWholeRule)
{
    edit.setRule(RecurrenceRule(), QDate(2026, 3, 4));
    edit.typeEdit()->setFocus();
    // Once to Daily, then Weekly: the start date's Wednesday is proposed.
    QTest::keyClick(edit.typeEdit(), Qt::Key_Down);
    EXPECT_EQ(lastSent().type(), RecurrenceType::Daily);
    typeInto(edit.daysEdit(), QStringLiteral("2"));
    EXPECT_EQ(lastSent().frequency(), 2);
    // typeInto left the focus in the day field, where the Down key would lower the number instead
    // of changing the type.
    edit.typeEdit()->setFocus();
    QTest::keyClick(edit.typeEdit(), Qt::Key_Down);
    EXPECT_EQ(lastSent(), weekly(Scheduling::Wednesday));
    EXPECT_EQ(edit.pages()->currentIndex(), 2);
    // Lets the page switch settle before the check boxes are required to be visible.
    QApplication::processEvents();
    // Unchecking the only day sends a weekly rule without days; the receiver validates.
    const auto press = [](QCheckBox* box) {
        // A failed assertion leaves only this lambda, not the test, so the checks after a press
        // still run.
        ASSERT_TRUE(box->isVisible());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
    };
    press(edit.weeklyPicker()->box(Scheduling::Wednesday));
    EXPECT_EQ(lastSent(), weekly(0));
    EXPECT_FALSE(lastSent().isValid());
    // Wednesday was unchecked just before, so Saturday stands alone in the rule.
    press(edit.weeklyPicker()->box(Scheduling::Saturday));
    EXPECT_EQ(lastSent(), weekly(Scheduling::Saturday));
    kit_test::saveWidgetPicture(&edit, QStringLiteral("recurrence_edit_weekly"), QStringLiteral("default"));

    edit.typeEdit()->setFocus();
    QTest::keyClick(edit.typeEdit(), Qt::Key_Down);
    EXPECT_EQ(lastSent().type(), RecurrenceType::MonthlyByDay);
    // Day 4 gives (4 - 1) / 7 = 0, the first week, proposed from the start date like the day of
    // month below.
    EXPECT_EQ(lastSent().monthlyByDay().weeks, Scheduling::FirstWeek);
    QTest::keyClick(edit.typeEdit(), Qt::Key_Down);
    EXPECT_EQ(lastSent().dayOfMonth(), 4);
    typeInto(edit.monthlyDateEdit(), QStringLiteral("31"));
    EXPECT_EQ(lastSent().dayOfMonth(), 31);
    edit.typeEdit()->setFocus();
    QTest::keyClick(edit.typeEdit(), Qt::Key_Down);
    EXPECT_EQ(lastSent().type(), RecurrenceType::Yearly);
    // The 2 typed for Daily must not carry over to the yearly rule.
    EXPECT_EQ(lastSent().frequency(), 1);
    edit.setTypeHidden(true);
    EXPECT_FALSE(edit.typeEdit()->isVisible());
}

// Hosts the list in a window of its own, which owns the editor as its Qt parent; edit is therefore
// not deleted here.
class ExceptionDateRangeListEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(500, 400);
        edit = new ExceptionDateRangeListEdit(&window);
        edit->setTitle(QStringLiteral("Exceptions"));
        edit->resize(400, 300);
        window.show();
        QApplication::processEvents();
    }
    // Runs before the window is destroyed and closes a form that a test left open, so it cannot
    // reach into the next test.
    void TearDown() override { PopoverWidget::closePopovers(); }
    QToolButton* addButton() const
    {
        // A mouse click needs a widget, and an action is none, so the tool bar is asked for the
        // button it made.
        return qobject_cast<QToolButton*>(edit->toolBar()->widgetForAction(edit->addAction()));
    }
    // Goes through the popover as a user would. A failed assertion ends this helper but not the
    // calling test.
    void add(const QDate& from, const QDate& to)
    {
        QTest::mouseClick(addButton(), Qt::LeftButton);
        ASSERT_TRUE(edit->rangeForm()->isVisible());
        // The two dates push each other to stay in order. With from no later than to, setting the
        // end last leaves both as given.
        edit->startEdit()->setDate(from);
        edit->endEdit()->setDate(to);
        QTest::mouseClick(edit->commitButton(), Qt::LeftButton);
        QApplication::processEvents();
    }

    QWidget window;
    ExceptionDateRangeListEdit* edit = nullptr;
};

TEST_F(ExceptionDateRangeListEditTest, CommittedRangesAreListedSortedOnceAndDeletedTogether)
{
    QSignalSpy added(edit, &ExceptionDateRangeListEdit::rangeAdded);
    QSignalSpy removed(edit, &ExceptionDateRangeListEdit::rangesRemoved);
    EXPECT_FALSE(edit->deleteAction()->isEnabled());
    EXPECT_EQ(edit->addAction()->toolTip().contains(QStringLiteral("Add a new exception")), true);
    const DateRange may(QDate(2026, 5, 1), QDate(2026, 5, 3));
    const DateRange march(QDate(2026, 3, 10), QDate(2026, 3, 10));
    const DateRange mayLonger(QDate(2026, 5, 2), QDate(2026, 5, 9));
    add(may.from, may.to);
    EXPECT_FALSE(edit->rangeForm()->isVisible()) << "the popover closed";
    add(march.from, march.to);
    // Repeats the first range: four calls to add, but three signals expected below.
    add(may.from, may.to);
    add(mayLonger.from, mayLonger.to);
    EXPECT_EQ(added.count(), 3) << "the same range twice is listed once";
    // March was added second and still leads. May 1 to 3 and May 2 to 9 overlap and are not
    // merged.
    EXPECT_EQ(edit->ranges(), (std::vector<DateRange>{march, may, mayLonger})) << "sorted; overlaps kept";
    kit_test::saveWidgetPicture(&window, QStringLiteral("exception_date_range_list"), QStringLiteral("default"));

    // The dates stay ordered while the form is open.
    QTest::mouseClick(addButton(), Qt::LeftButton);
    edit->startEdit()->setDate(QDate(2026, 7, 1));
    edit->endEdit()->setDate(QDate(2026, 7, 5));
    // The 9th lies past the end on the 5th, so the end moves to the 9th; the 2nd set below then
    // pulls the start back. The form is left with 2 July on both sides.
    edit->startEdit()->setDate(QDate(2026, 7, 9));
    EXPECT_EQ(edit->endEdit()->date(), QDate(2026, 7, 9)) << "the end follows the start";
    edit->endEdit()->setDate(QDate(2026, 7, 2));
    EXPECT_EQ(edit->startEdit()->date(), QDate(2026, 7, 2)) << "the start follows the end";
    kit_test::saveWidgetPicture(&window, QStringLiteral("exception_date_range_form"), QStringLiteral("default"));
    edit->startEdit()->setFocus();
    // Return in a date field commits the form just as the button does.
    QTest::keyClick(edit->startEdit(), Qt::Key_Return);
    EXPECT_EQ(added.last().at(0).value<DateRange>(), DateRange(QDate(2026, 7, 2), QDate(2026, 7, 2)));

    // Two selected rows, deleted with the Delete key.
    edit->listView()->setFocus();
    // The rows are now March, May 1 to 3, May 2 to 9 and 2 July. Rows 0 and 2 are chosen, with a
    // gap between them, and Select adds to the selection without clearing it.
    QItemSelectionModel* selection = edit->listView()->selectionModel();
    selection->select(edit->listView()->model()->index(0, 0), QItemSelectionModel::Select);
    selection->select(edit->listView()->model()->index(2, 0), QItemSelectionModel::Select);
    EXPECT_TRUE(edit->deleteAction()->isEnabled());
    QTest::keyClick(edit->listView(), Qt::Key_Delete);
    // One signal for the whole deletion, so a receiver can treat it as a single change.
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<std::vector<DateRange>>().size(), 2u);
    EXPECT_EQ(edit->ranges(), (std::vector<DateRange>{may, DateRange(QDate(2026, 7, 2), QDate(2026, 7, 2))}));
}

TEST_F(ExceptionDateRangeListEditTest, ReadOnlyRefusesAddingAndDeletingAndTheCallersToolTipStays)
{
    // Given in the wrong order, so the check below shows the sorting.
    edit->setRanges({DateRange(QDate(2026, 2, 1), QDate(2026, 2, 2)), DateRange(QDate(2026, 1, 1), QDate(2026, 1, 2))});
    EXPECT_EQ(edit->ranges().front().from, QDate(2026, 1, 1)) << "setRanges sorts";
    edit->setReadOnly(true);
    EXPECT_FALSE(edit->addAction()->isEnabled());
    // A selected row enabled deletion in the test above; read-only has to override that.
    edit->listView()->selectionModel()->select(edit->listView()->model()->index(0, 0), QItemSelectionModel::Select);
    EXPECT_FALSE(edit->deleteAction()->isEnabled());
    edit->listView()->setFocus();
    // The key is tried in addition to the disabled action, since it is a second way to delete.
    QTest::keyClick(edit->listView(), Qt::Key_Delete);
    EXPECT_EQ(edit->ranges().size(), 2u);
    QTest::mouseClick(addButton(), Qt::LeftButton);
    EXPECT_FALSE(edit->rangeForm()->isVisible());

    // A language change sets the texts anew, which must not replace a tool tip the caller chose;
    // only the reset brings the default back.
    edit->setAddToolTip(QStringLiteral("This series takes no exceptions"));
    // May live on the stack: sendEvent delivers at once and does not take ownership.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(edit, &change);
    EXPECT_EQ(edit->addAction()->toolTip(), QStringLiteral("This series takes no exceptions"));
    edit->resetAddToolTip();
    EXPECT_EQ(edit->addAction()->toolTip(), QStringLiteral("Add a new exception"));
    EXPECT_EQ(edit->ranges().size(), 2u) << "retranslation rebuilds the rows";
}

} // namespace
} // namespace schedule_value_editors_test
