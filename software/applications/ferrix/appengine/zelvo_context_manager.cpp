/*
 * Remembers the current context and passes real changes on: the state machine's event is posted,
 * so it waits in a queue, and directly connected slots of contextChanged run before the machine
 * reacts.
 */
#include "appengine/zelvo_context_manager.h"

#include <QtStateMachine/QStateMachine>

#include "appengine/zelvo_state_change_event.h"

ZelvoContextManager::ZelvoContextManager(QStateMachine* stateMachine, QObject* parent)
    : QObject(parent)
    , m_stateMachine(stateMachine)
{
    qRegisterMetaType<ZelvoContext>("ZelvoContext");
}

void ZelvoContextManager::setContext(ZelvoContext context)
{
    if (context == m_context)
        return;
    m_context = context;
    if (m_stateMachine)
        m_stateMachine->postEvent(new SwitchContextEvent());
    emit contextChanged(context);
}

void ZelvoContextManager::setToolContext(ZelvoContext context)
{
    // Emitted even when the context is already the wanted one and setContext() then does nothing.
    emit toolStarting();
    setContext(context);
}
