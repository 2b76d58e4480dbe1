// The simulated clock on the tool bar of the running main window while the project is
// simulated: its rate buttons and the popover in which the date and time are typed.
#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolButton>

#include "appengine/simulation/simulated_absolute_time.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "review_pictures.h"
#include "tests/app/date_time_edit_rows.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "views/calendar/calendar_widget.h"
#include "widgets/simulation/simulated_absolute_time_widget.h"
#include "widgets/simulation/simulated_date_time_edit.h"

namespace simulated_clock_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// The project simulated, its clock measured on a clock that stands still (the test moves
// nothing): the clock shows on the tool bar.
class SimulatedClockGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        time().setSteadyClock([] { return int64_t{0}; });
        post(ActivateProjectSimulationEvent::type());
        m_clock = window().findChild<SimulatedAbsoluteTimeWidget*>();
        ASSERT_NE(m_clock, nullptr);
        ASSERT_TRUE(m_clock->isVisible());
    }
    void TearDown() override
    {
        PopoverWidget::closePopovers();
        time().setRate(1);
        post(DeactivateProjectSimulationEvent::type());
        time().setSteadyClock({});
        WalkthroughWindowTest::TearDown();
    }
    static SimulatedAbsoluteTime& time()
    {
        return engine().simulationServices().simulationController()->simulatedTime();
    }
    static void post(QEvent::Type type)
    {
        ZelvoStateMachine* machine = engine().editingContext().stateMachine();
        machine->postEvent(new QEvent(type));
        ZelvoStateMachine::flushQueuedCalls(machine);
        settle();
    }
    SimulatedAbsoluteTimeWidget& clock() const { return *m_clock; }
    // Sets the simulated time and opens the clock's popover by a click on the clock: the
    // popover, or null (a failure added) where it did not open.
    SimulatedDateTimeEdit* openPopoverAt(const QDateTime& at)
    {
        time().setDateTime(at.date(), at.time());
        clickCentre(m_clock->findChild<QToolButton*>());
        settle();
        SimulatedDateTimeEdit* editor = m_clock->editor();
        if (!editor || !editor->isVisible()) {
            ADD_FAILURE() << "the clock's popover opens";
            return nullptr;
        }
        return editor;
    }
    // The visible button of one of the clock's actions.
    QToolButton* buttonOf(QAction* action) const
    {
        for (QToolButton* button : m_clock->findChildren<QToolButton*>())
            if (button->defaultAction() == action && button->isVisible())
                return button;
        return nullptr;
    }

private:
    SimulatedAbsoluteTimeWidget* m_clock = nullptr;
};

// The rate buttons at either end of the rates, and Reset at the real rate, were on and
// their clicks did nothing: each is off there, its tool tip saying why, and on again (its
// own tip back) as soon as it can change the rate.
TEST_F(SimulatedClockGuiTest, ARateButtonThatCannotChangeTheRateIsOffAndSaysWhy)
{
    QAction* const up = clock().increaseRateAction();
    QAction* const down = clock().decreaseRateAction();
    QAction* const reset = clock().resetRateAction();
    struct Said
    {
        QAction* action;
        QString own;
        QString why;
    };
    const Said said[] = {
        {up, QStringLiteral("Increase the simulation rate"),
         QStringLiteral("highest rate, %1×").arg(SimulatedAbsoluteTimeWidget::rateSteps.last())},
        {down, QStringLiteral("Decrease the simulation rate"), QStringLiteral("lowest rate, 1×")},
        {reset, QStringLiteral("Reset the simulation rate"), QStringLiteral("real rate, 1×")},
    };
    struct Row
    {
        uint rate;
        bool on[3];
    };
    const Row rows[] = {
        {1, {true, false, false}},
        {10, {true, true, true}},
        {45, {true, true, true}},
        {SimulatedAbsoluteTimeWidget::rateSteps.last(), {false, true, true}},
    };
    for (const Row& row : rows) {
        time().setRate(row.rate);
        settle();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::to_string(row.rate) + "×, " + said[i].own.toStdString());
            QAction* action = said[i].action;
            const QString tip = plainTip(action->toolTip());
            EXPECT_EQ(action->isEnabled(), row.on[i]);
            EXPECT_EQ(buttonOf(action)->isEnabled(), row.on[i]) << "the button follows its action";
            EXPECT_EQ(tip.contains(said[i].own), row.on[i]) << tip.toStdString();
            EXPECT_EQ(tip.contains(said[i].why), !row.on[i]) << tip.toStdString();
        }
    }
    // Clicked up to the top and back down, the buttons go off and on as the rate goes.
    time().setRate(1);
    settle();
    int clicks = 0;
    while (up->isEnabled() && clicks < 20) {
        clickCentre(buttonOf(up));
        ++clicks;
    }
    EXPECT_EQ(clicks, SimulatedAbsoluteTimeWidget::rateSteps.size() - 1);
    EXPECT_EQ(time().rate(), SimulatedAbsoluteTimeWidget::rateSteps.last());
    EXPECT_TRUE(down->isEnabled());
    clickCentre(buttonOf(reset));
    EXPECT_EQ(time().rate(), 1u);
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    EXPECT_TRUE(up->isEnabled());
    korvel::test::saveReviewPicture(&clock(), kit_test::pictureName(QStringLiteral("simulated_clock_at_real_rate"),
                                                                     QStringLiteral("widget")));
}

// A time typed into the clock's popover, then Return: the popover stayed open, setting
// nothing, and the click outside that closed it abandoned the typed time without a word.
// Return sets the date and time as Commit does and closes the popover; Escape still
// abandons what was typed.
TEST_F(SimulatedClockGuiTest, ATimeTypedWithReturnSetsTheClockAndEscapeAbandonsIt)
{
    time().setDateTime(QDate(2026, 7, 14), QTime(8, 30, 0));
    const QDateTime before = time().currentDateTime();
    struct Row
    {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QDateTime expected;
    };
    const Row rows[] = {
        {"Escape", Qt::Key_Escape, {}, before},
        {"Return", Qt::Key_Return, {}, QDateTime(QDate(2026, 7, 14), QTime(21, 5, 0), Qt::UTC)},
        {"Enter on the keypad", Qt::Key_Enter, Qt::KeypadModifier,
         QDateTime(QDate(2026, 7, 14), QTime(21, 5, 0), Qt::UTC)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SimulatedDateTimeEdit* editor = openPopoverAt(before);
        ASSERT_NE(editor, nullptr);
        QTimeEdit* edit = editor->timeEdit();
        ASSERT_EQ(edit->time(), before.time());
        date_time_edit_rows::clickSection(edit, QDateTimeEdit::HourSection);
        QTest::keyClicks(edit, QStringLiteral("2105"));
        settle();
        // Shown as typed; taken as the typing ends (the seconds are not typed).
        ASSERT_EQ(edit->text(), QTime(21, 5, 0).toString(edit->displayFormat()));
        if (row.key == Qt::Key_Return)
            korvel::test::saveReviewPicture(
                editor->window(),
                kit_test::pictureName(QStringLiteral("simulated_clock_time_typed"), QStringLiteral("window")));
        QTest::keyClick(edit, row.key, row.modifiers);
        settle();
        EXPECT_FALSE(editor->isVisible()) << "the popover closes";
        EXPECT_EQ(time().currentDateTime(), row.expected);
        EXPECT_TRUE(clock().dateTimeAction()->text().contains(row.expected.time().toString(QStringLiteral("mm:ss"))))
            << clock().dateTimeAction()->text().toStdString();
    }
}

// A whole time typed over the popover's selected time gave 15:02:45 for "16:02:45", and an
// hour typed after Home left the hour as it was: each is the time the clock is set to.
TEST_F(SimulatedClockGuiTest, AWholeTimeTypedOverTheSelectionOrAnHourAfterHomeSetsTheClock)
{
    const QDateTime before(QDate(2026, 7, 14), QTime(15, 30, 0), Qt::UTC);
    const struct
    {
        const char* what;
        bool home;
        const char* typed;
        QTime expected;
    } rows[] = {
        {"all of it selected", false, "16:02:45", QTime(16, 2, 45)},
        {"Home and an hour", true, "16", QTime(16, 30, 0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SimulatedDateTimeEdit* editor = openPopoverAt(before);
        ASSERT_NE(editor, nullptr);
        QTimeEdit* edit = editor->timeEdit();
        ASSERT_EQ(edit->time(), before.time());
        date_time_edit_rows::clickSection(edit, QDateTimeEdit::MinuteSection);
        if (row.home)
            QTest::keyClick(edit, Qt::Key_Home);
        else
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(row.typed));
        settle();
        EXPECT_EQ(edit->text(), row.expected.toString(edit->displayFormat()));
        QTest::keyClick(edit, Qt::Key_Return);
        settle();
        EXPECT_FALSE(editor->isVisible()) << "the popover closes";
        EXPECT_EQ(time().currentDateTime(), QDateTime(before.date(), row.expected, Qt::UTC));
    }
}

// A time typed into the clock's popover, then Tab on and on (or Shift+Tab back): the focus
// left the popover's last button for the window's controls behind it, the popover still
// open, and Return there no longer set the time. The focus goes round the popover's own
// controls, and Return wherever it lands sets the time typed.
TEST_F(SimulatedClockGuiTest, TabGoesRoundThePopoverAndReturnThenSetsTheTimeTyped)
{
    time().setDateTime(QDate(2026, 7, 14), QTime(8, 30, 0));
    const QDateTime before = time().currentDateTime();
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
        SimulatedDateTimeEdit* editor = openPopoverAt(before);
        ASSERT_NE(editor, nullptr);
        QTimeEdit* edit = editor->timeEdit();
        date_time_edit_rows::clickSection(edit, QDateTimeEdit::HourSection);
        QTest::keyClicks(edit, QStringLiteral("2105"));
        settle();
        // Shown as typed; taken as the typing ends (the seconds are not typed).
        ASSERT_EQ(edit->text(), QTime(21, 5, 0).toString(edit->displayFormat()));
        // Round the popover's controls twice over, the time field's sections among them.
        for (int press = 0; press < 12; ++press) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            QTest::keyClick(focused, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            settle();
            focused = QApplication::focusWidget();
            ASSERT_TRUE(focused && (focused == editor || editor->isAncestorOf(focused)))
                << "press " << press << " took the focus to "
                << (focused ? focused->metaObject()->className() + (" " + focused->objectName().toStdString())
                            : std::string("nothing"));
            ASSERT_TRUE(editor->isVisible());
        }
        EXPECT_EQ(edit->time(), QTime(21, 5, 0)) << "the typed time stays in the field";
        if (!back)
            korvel::test::saveReviewPicture(
                editor->window(),
                kit_test::pictureName(QStringLiteral("simulated_clock_tabbed_round"), QStringLiteral("window")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        EXPECT_FALSE(editor->isVisible()) << "the popover closes";
        EXPECT_EQ(time().currentDateTime(), QDateTime(QDate(2026, 7, 14), QTime(21, 5, 0), Qt::UTC));
    }
}

} // namespace
} // namespace simulated_clock_gui_test
