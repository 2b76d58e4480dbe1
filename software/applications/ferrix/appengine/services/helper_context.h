#pragma once

#include "appengine/services/editing_context.h"

class FlavourDefinition;

// What a helper is handed instead of the application engine: the editing context, the
// product it runs in, and at most the one service bundle it names (Services); a helper
// that only edits the project takes HelperContext<>. A context with a bundle is also a
// context without one, for the pages and commands that need no bundle.
//
// Copied by value; what it refers to outlives every helper.
template <class Services = void>
class HelperContext;

template <>
class HelperContext<void>
{
public:
    HelperContext(const EditingContext& editing, const FlavourDefinition& flavour)
        : m_editing(editing)
        , m_flavour(&flavour)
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

template <class Services>
class HelperContext : public HelperContext<void>
{
public:
    HelperContext(const EditingContext& editing, const FlavourDefinition& flavour, const Services& services)
        : HelperContext<void>(editing, flavour)
        , m_services(&services)
    {
    }

    const Services& services() const { return *m_services; }

private:
    const Services* m_services;
};
