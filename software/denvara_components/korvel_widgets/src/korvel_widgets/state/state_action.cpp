/*
 * Ties an action's check mark to a state: onToggled() posts the event type chosen by the new mark,
 * and the state's entered and exited signals come back through follow(). The flag m_reacting keeps
 * that second path from posting again.
 */
#include "korvel_widgets/state/state_action.h"

#include <QAbstractState>
#include <QStateMachine>

StateAction::StateAction(QAbstractState* state, QObject* parent) : QAction(parent), m_state(state)
{
    connect(this, &QAction::toggled, this, &StateAction::onToggled);
    connect(m_state, &QAbstractState::entered, this, [this] { follow(true); });
    connect(m_state, &QAbstractState::exited, this, [this] { follow(false); });
}

void StateAction::setStates(int checkedType, int uncheckedType)
{
    m_checkedType = checkedType;
    m_uncheckedType = uncheckedType;
    setCheckable(uncheckedType != 0);
}

void StateAction::onToggled(bool checked)
{
    if (!m_reacting)
        return;
    const int type = checked ? m_checkedType : m_uncheckedType;
    if (type == 0)
        return;
    emit aboutToPostEvent(QEvent::Type(type));
    if (QStateMachine* machine = m_state->machine())
        machine->postEvent(new QEvent(QEvent::Type(type)));
}

void StateAction::follow(bool checked)
{
    // setChecked() emits toggled() before it returns, so the flag has to be down around the call.
    m_reacting = false;
    setChecked(checked);
    m_reacting = true;
}
