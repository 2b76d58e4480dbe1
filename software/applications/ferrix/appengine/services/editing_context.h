#pragma once

class SceneEditor;
class UndoManager;
class ZelvoSelectionManager;
class ZelvoStateMachine;

// What a command, a helper, a property model or a page edits the project through: the undo
// stack, the selection, the mode the window is in and the scene being edited. Nearly every
// class that changes the project needs these and nothing else of the application engine.
//
// A view of objects that outlive it; none of its pointers is null. The engine makes one for
// its life; a test makes one over its own four objects.
class EditingContext
{
public:
    EditingContext(UndoManager& undoManager, ZelvoSelectionManager& selectionManager, ZelvoStateMachine& stateMachine,
                   SceneEditor& sceneEditor)
        : m_undoManager(&undoManager)
        , m_selectionManager(&selectionManager)
        , m_stateMachine(&stateMachine)
        , m_sceneEditor(&sceneEditor)
    {
    }

    UndoManager* undoManager() const { return m_undoManager; }
    ZelvoSelectionManager* selectionManager() const { return m_selectionManager; }
    ZelvoStateMachine* stateMachine() const { return m_stateMachine; }
    SceneEditor* sceneEditor() const { return m_sceneEditor; }

private:
    UndoManager* m_undoManager;
    ZelvoSelectionManager* m_selectionManager;
    ZelvoStateMachine* m_stateMachine;
    SceneEditor* m_sceneEditor;
};
