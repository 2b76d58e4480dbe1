/*
 * Runs a real state machine with two states and checks that an action and one of these states stay
 * in step. Checking the action posts the enter event to the machine; when the machine enters or
 * leaves the state by itself, the check mark follows and no event goes back. The machine works
 * through the event loop, so the checks come after processEvents(). The last test has the tool
 * button paint itself once.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFinalState>
#include <QSignalTransition>
#include <QStateMachine>

#include "korvel_widgets/state/korvel_state.h"
#include "korvel_widgets/state/state_action.h"
#include "korvel_widgets/state/tool_button_without_menu_arrow.h"

namespace {

// A transition on one registered event type.
class TypeTransition : public QAbstractTransition
{
public:
    // The source is passed on as parent, which both adds the transition to that state and gives it
    // ownership.
    TypeTransition(QEvent::Type type, QState* source, QAbstractState* target) : QAbstractTransition(source), m_type(type)
    {
        setTargetState(target);
    }

protected:
    // Only the type counts; whatever else the event carries is not looked at.
    bool eventTest(QEvent* event) override { return event->type() == m_type; }
    void onTransition(QEvent*) override {}

private:
    QEvent::Type m_type;
};

TEST(StateActionTest, ActionDrivesTheStateAndFollowsItWithoutEchoes)
{
    // Each call gives a number not handed out before, so the two events cannot be mistaken for
    // each other or for Qt's own.
    const auto enter = QEvent::Type(QEvent::registerEventType());
    const auto leave = QEvent::Type(QEvent::registerEventType());
    QStateMachine machine;
    auto* idle = new KorvelState(QStringLiteral("Idle"), &machine);
    auto* editing = new KorvelState(QStringLiteral("Editing"), &machine);
    new TypeTransition(enter, idle, editing);
    new TypeTransition(leave, editing, idle);
    machine.setInitialState(idle);
    EXPECT_EQ(editing->objectName(), QStringLiteral("Editing"));
    EXPECT_EQ(editing->childMode(), QState::ExclusiveStates);

    StateAction action(editing);
    EXPECT_FALSE(action.isCheckable());
    action.setStates(enter, 0);
    EXPECT_FALSE(action.isCheckable()) << "no unchecked event, not checkable";
    action.setStates(enter, leave);
    EXPECT_TRUE(action.isCheckable());

    std::vector<int> posted;
    QObject::connect(&action, &StateAction::aboutToPostEvent, [&](QEvent::Type type) { posted.push_back(type); });
    machine.start();
    // start() only schedules the start. The idle state is entered here, and before that the enter
    // event would find no transition.
    QCoreApplication::processEvents();

    action.setChecked(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(machine.configuration().contains(editing));
    // One event only: the state being entered reports back to an action that is already checked,
    // and this must not post a second one.
    EXPECT_EQ(posted, std::vector<int>{enter});

    // The machine leaving the state unchecks the action without posting anything.
    machine.postEvent(new QEvent(leave));
    QCoreApplication::processEvents();
    EXPECT_FALSE(action.isChecked());
    EXPECT_EQ(posted, std::vector<int>{enter});

    // And entering it checks the action, again without an event.
    machine.postEvent(new QEvent(enter));
    QCoreApplication::processEvents();
    EXPECT_TRUE(action.isChecked());
    EXPECT_EQ(posted, std::vector<int>{enter});
    machine.stop();
}

TEST(StateActionTest, ToolButtonWithoutMenuArrowPaints)
{
    ToolButtonWithoutMenuArrow button;
    button.setPopupMode(QToolButton::MenuButtonPopup);
    button.resize(40, 24);
    // grab() renders the widget into a pixmap, which runs its painting without showing a window.
    const QPixmap image = button.grab();
    EXPECT_FALSE(image.isNull());
}

} // namespace
