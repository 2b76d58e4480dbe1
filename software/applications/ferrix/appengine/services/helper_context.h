#pragma once

#include "appengine/services/editing_context.h"

class FlavourDefinition;

// What a helper is handed instead of the application engine: the editing context, the
// product it runs in, and at most the one service bundle it names (Services); a helper
// that only edits the project takes HelperContext<>.
//
// Copied by value; what it refers to outlives every helper.
template <class Services = void>
class HelperContext
{
public:
    HelperContext(const EditingContext& editing, const FlavourDefinition& flavour, const Services& services)
        : m_editing(editing)
        , m_flavour(&flavour)
        , m_services(&services)
    {
    }

    const EditingContext& editing() const { return m_editing; }
    const FlavourDefinition& flavour() const { return *m_flavour; }
    const Services& services() const { return *m_services; }

    UndoManager* undoManager() const { return m_editing.undoManager(); }
    ZelvoSelectionManager* selectionManager() const { return m_editing.selectionManager(); }
    ZelvoStateMachine* stateMachine() const { return m_editing.stateMachine(); }
    SceneEditor* sceneEditor() const { return m_editing.sceneEditor(); }

private:
    EditingContext m_editing;
    const FlavourDefinition* m_flavour;
    const Services* m_services;
};

template <>
class HelperContext<void>
{
public:
    HelperContext(const EditingContext& editing, const FlavourDefinition& flavour)
        : m_editing(editing)
        , m_flavour(&flavour)
    {
    }
    // Any helper's context, for the pages and commands that need no bundle.
    template <class Services>
    HelperContext(const HelperContext<Services>& context) // NOLINT(google-explicit-constructor)
        : m_editing(context.editing())
        , m_flavour(&context.flavour())
    {
    }

    const EditingContext& editing() const { return m_editing; }
    const FlavourDefinition& flavour() const { return *m_flavour; }

    UndoManager* undoManager() const { return m_editing.undoManager(); }
    ZelvoSelectionManager* selectionManager() const { return m_editing.selectionManager(); }
    ZelvoStateMachine* stateMachine() const { return m_editing.stateMachine(); }
    SceneEditor* sceneEditor() const { return m_editing.sceneEditor(); }

private:
    EditingContext m_editing;
    const FlavourDefinition* m_flavour;
};
