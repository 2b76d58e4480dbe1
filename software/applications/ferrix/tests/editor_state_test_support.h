#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QStringList>
#include <QtStateMachine/QAbstractState>

#include "app/zelvo_app_engine.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine_test_support.h"

namespace editor_state_test {

inline const FlavourDefinition& flavour()
{
    static const OrvaneFlavourDefinition edition;
    return edition;
}

// A real engine, whose state machine is started and in "ProjectClosed", over an empty
// project database. Events are posted as the application posts them and handled at once.
class EditorStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<ZelvoAppEngine>(nullptr, flavour());
        machine = engine->editingContext().stateMachine();
    }
    void TearDown() override { engine.reset(); }

    // A plain event of the kind's type, as state actions post them, handled at once.
    void post(QEvent::Type type)
    {
        machine->postEvent(new QEvent(type));
        ZelvoStateMachine::flushQueuedCalls(machine);
    }
    template <class Event>
    void post()
    {
        machine->postEvent(new Event());
        ZelvoStateMachine::flushQueuedCalls(machine);
    }
    void openProject()
    {
        machine->postOpenProject();
        ZelvoStateMachine::flushQueuedCalls(machine);
    }
    void escape()
    {
        machine->postExitCurrentMode();
        ZelvoStateMachine::flushQueuedCalls(machine);
    }

    bool isActive(const QString& name) const
    {
        const auto* state = machine->findChild<QAbstractState*>(name);
        EXPECT_NE(state, nullptr) << name.toStdString();
        return state && state->active();
    }
    // The active states with object names, in tree order.
    QStringList activeStates() const
    {
        QStringList names;
        for (const QAbstractState* state : machine->findChildren<QAbstractState*>()) {
            if (state->active() && !state->objectName().isEmpty())
                names << state->objectName();
        }
        return names;
    }
    // The state stack, first entered first.
    QStringList stack() const
    {
        QStringList names;
        for (const ZelvoState* state : machine->stateStack()->states())
            names << state->objectName();
        return names;
    }

    appengine_test::ScratchUserFolders folders;
    ScratchProjectDatabase database;
    std::unique_ptr<ZelvoAppEngine> engine;
    ZelvoStateMachine* machine = nullptr;
};

} // namespace editor_state_test
