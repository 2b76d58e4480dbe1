#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QUndoGroup>
#include <QUndoStack>

class StackableCommand;
class QAction;
class QIcon;
class QString;

// The single entry point for edits: every command that changes the project is handed to
// push. The manager holds one undo group in which one stack is active at a time: the
// project's own base stack, or the private stack of an editor mode or helper pushed on
// top of it while that mode runs, so that Undo and Redo act on the innermost edit in
// progress. It also owns the application's Undo and Redo actions, which follow the active
// stack. A stack may be marked as blocking: while it is the active one, no command is
// taken.
//
// GUI thread only.
class UndoManager
{
public:
    // The base stack is active; Undo is Ctrl+Z, Redo Ctrl+Y and Ctrl+Shift+Z.
    UndoManager();
    ~UndoManager();

    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Takes ownership. Asks prepare(), then pushes the command on the active stack, which
    // runs its first redo() (and may merge it into the previous command). True when the
    // command was prepared, pushed and its first run stored its edit (a command that is
    // no database edit has nothing to store); otherwise the command is gone and the
    // result is false.
    bool push(StackableCommand* command);
    // The same for a command of the project as a whole (a tag toggled, a suggestion's
    // state): it goes to the base stack even while a mode's or helper's stack is active,
    // so that ending that mode, whether its work is kept or thrown away, never reverts it.
    bool pushToBaseStack(StackableCommand* command);

    // Puts a stack (not owned) on top and makes it the active one; null is ignored.
    void pushStack(QUndoStack* stack);
    // Takes the top stack off again and activates the one below; the base stack stays.
    void popStack();

    // The application theme's icon of a base name, with its normal and disabled drawings.
    using ThemeIconLookup = std::function<QIcon(const QString& name)>;
    // The theme's "undo" and "redo" icons on the two actions.
    void updateIcons(const ThemeIconLookup& themeIcon);

    QAction* undoAction() const { return m_undoAction.get(); }
    QAction* redoAction() const { return m_redoAction.get(); }
    const QUndoGroup& undoGroup() const { return m_group; }
    QUndoStack* activeStack() const { return m_group.activeStack(); }
    QUndoStack* baseStack() { return &m_baseStack; }
    // The stacks, base stack first; the last one is the active one.
    const QList<QUndoStack*>& stacks() const { return m_stacks; }

    QUndoStack* blockingStack() const { return m_blockingStack; }
    void setBlockingStack(QUndoStack* stack) { m_blockingStack = stack; }

private:
    bool pushOn(QUndoStack* stack, StackableCommand* command);

    // Destroyed in reverse: the list, the base stack, the group, then the actions.
    std::unique_ptr<QAction> m_undoAction;
    std::unique_ptr<QAction> m_redoAction;
    QUndoGroup m_group;
    QUndoStack m_baseStack;
    QList<QUndoStack*> m_stacks;
    QUndoStack* m_blockingStack = nullptr;
};
