#include "appengine/zelvo_state_transitions.h"

#include <QtStateMachine/QAbstractState>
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

ActiveSiblingEventTransition::ActiveSiblingEventTransition(int eventType, QAbstractState* sibling, QState* source)
    : StateMachineEventTransition(eventType, source)
    , m_sibling(sibling)
{
}

bool ActiveSiblingEventTransition::eventTest(QEvent* event)
{
    return StateMachineEventTransition::eventTest(event) && m_sibling && m_sibling->active();
}

ConfirmedEventTransition::ConfirmedEventTransition(int eventType, std::function<bool()> confirmation, QState* source)
    : QAbstractTransition(source)
    , m_eventType(eventType)
    , m_confirmation(std::move(confirmation))
{
}

bool ConfirmedEventTransition::eventTest(QEvent* event)
{
    if (!event || event->type() != m_eventType)
        return false;
    return m_confirmation();
}

void ConfirmedEventTransition::onTransition(QEvent*) {}
