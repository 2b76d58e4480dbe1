#pragma once

#include <utility>

#include <QUndoCommand>

#include "korvel_widgets/commands/stackable_command.h"

// An undo step made of two callables, for tool-level state that lives outside the object
// database: undo calls the first, redo the second. Each callable captures what it needs,
// usually the command that owns this one. No edit context is opened and no runner hook
// runs, so these steps never mark the project modified.
template <class Undo, class Redo>
class GenericCommandImpl : public QUndoCommand
{
public:
    GenericCommandImpl(Undo undo, Redo redo, QUndoCommand* parent = nullptr)
        : QUndoCommand(parent), m_undo(std::move(undo)), m_redo(std::move(redo))
    {
    }

    void undo() override { m_undo(); }
    void redo() override { m_redo(); }

private:
    Undo m_undo;
    Redo m_redo;
};

// A GenericCommandImpl that UndoManager::push takes: it owns its step as its only child
// (QUndoCommand's undo and redo run the children), and may refuse itself in prepare()
// like any other command. Subclasses add their members after the child and may override
// id, mergeWith and prepare. An exception from a callable passes to the stack's caller.
class GenericCommand : public StackableCommand
{
public:
    template <class Undo, class Redo>
    GenericCommand(const QString& text, Undo undo, Redo redo) : StackableCommand(text)
    {
        m_impl = new GenericCommandImpl<Undo, Redo>(std::move(undo), std::move(redo), this);
    }

protected:
    // Owned by this command as its QUndoCommand child.
    QUndoCommand* m_impl = nullptr;
};
