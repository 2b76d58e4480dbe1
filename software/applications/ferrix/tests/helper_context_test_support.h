#pragma once

#include "appengine/orvane_flavour_definition.h"
#include "appengine/scene_editor.h"
#include "appengine/services/editing_context.h"
#include "appengine/services/helper_context.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "korvel_widgets/commands/undo_manager.h"

namespace helper_context_test {

inline const FlavourDefinition& flavour()
{
    static const OrvaneFlavourDefinition definition;
    return definition;
}

// What a helper, page, command or model under test edits the project through, without an
// application engine: its own undo manager, a state machine with the project open, the
// selection and a scene editor with no scene. The caller attaches the project database and
// fills in the one bundle the code under test names, with only what it reads.
class EditingContextFixture
{
public:
    EditingContextFixture()
        : contextManager(&stateMachine)
        , selectionManager(&contextManager)
        , editing(undoManager, selectionManager, stateMachine, sceneEditor)
    {
        stateMachine.start();
        ZelvoStateMachine::flushQueuedCalls(&stateMachine);
        stateMachine.postOpenProject();
        ZelvoStateMachine::flushQueuedCalls(&stateMachine);
    }

    HelperContext<> helperContext() const { return HelperContext<>(editing, flavour()); }
    template <class Services>
    HelperContext<Services> helperContext(const Services& services) const
    {
        return HelperContext<Services>(editing, flavour(), services);
    }

    UndoManager undoManager;
    // Without the engine's tools: the painter and editing states, which reach them, are
    // never entered by a helper.
    ZelvoStateMachine stateMachine;
    ZelvoContextManager contextManager;
    ZelvoSelectionManager selectionManager;
    SceneEditor sceneEditor;
    EditingContext editing;
};

} // namespace helper_context_test
