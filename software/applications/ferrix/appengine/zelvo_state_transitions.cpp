/*
 * Supplies the two kinds of transition the mode machine is built from: one matches an event by its
 * type alone, the other also asks a function.
 */
#include "appengine/zelvo_state_transitions.h"

#include <QtStateMachine/QState>

StateMachineEventTransition::StateMachineEventTransition(int eventType, QState* source)
    : QAbstractTransition(source)
    , m_eventType(eventType)
{
}

bool StateMachineEventTransition::eventTest(QEvent* event)
{
    return event && event->type() == m_eventType;
}

void StateMachineEventTransition::onTransition(QEvent*) {}

ConfirmedEventTransition::ConfirmedEventTransition(int eventType, std::function<bool()> confirmation, QState* source)
    : QAbstractTransition(source)
    , m_eventType(eventType)
    , m_confirmation(std::move(confirmation))
{
}

bool ConfirmedEventTransition::eventTest(QEvent* event)
{
    // The type is compared first because asking may use up the answer, as the scene editor's guard
    // does.
    if (!event || event->type() != m_eventType)
        return false;
    return m_confirmation();
}

void ConfirmedEventTransition::onTransition(QEvent*) {}
