#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QString>

#include "archive/edit_undo_data.h"
#include "widgets/util/helper/helper_types.h"

class QUndoStack;
class QWidget;
class UndoManager;

// Makes a helper (or one page of it) a single step for the user. While active, a private
// undo stack lies on top of the engine's undo manager, so every command the helper pushes
// lands there, and the object database records the stored state of every object the
// thread's commits change. Folding throws the private commands away and pushes one
// EditUndoCommand made from the objects the record still differs from, none when nothing
// differs any more (a page rolled back, commands undone); rolling back throws them away and puts the record
// back in one commit.
//
// A page's manager nests inside its helper's: it is activated after the helper's and
// always finished first, so its folded step lands on the helper's stack. GUI thread only.
class HelperUndoManager
{
public:
    using EditHook = std::function<void(const Archive::EditUndoData&)>;

    enum class StateValue : int
    {
        Inactive = 0,
        Paused = 1,
        Active = 2,
    };

    struct State
    {
        StateValue value = StateValue::Inactive;
        bool isActive() const { return value == StateValue::Active; }
        bool isPaused() const { return value == StateValue::Paused; }
    };

    explicit HelperUndoManager(UndoManager& undoManager);
    ~HelperUndoManager();

    HelperUndoManager(const HelperUndoManager&) = delete;
    HelperUndoManager& operator=(const HelperUndoManager&) = delete;

    // Puts the private stack on top and starts recording; nothing while paused.
    void activate();
    // Folds (Forward, Finish), rolls back (Back, Cancel) or starts over (Home); nothing
    // while paused.
    void finish(HelperLeaveReason reason);
    // Paused blocks activate and finish, so that leaving a page for a sub-page keeps what
    // the page has recorded.
    void setPaused(bool paused);
    void resume();

    // A change the helper made outside the project database (a file of the working
    // folder), already done: undo puts it back, redo makes it again. Rolling back undoes
    // it; folding makes it part of the helper's one step, so that undoing that step takes
    // it back with the edits. Ignored while the manager is not active.
    void addSideStep(std::function<void()> redo, std::function<void()> undo);
    bool hasSideSteps() const { return !m_sideSteps.empty(); }

    // Active, on top, and something on the private stack to undo.
    bool canUndo() const;
    // The engine's Undo and Redo actions work while the widget has the focus.
    void addUndoActions(QWidget* widget) const;

    const State& state() const { return m_state; }
    bool isActive() const { return m_state.isActive(); }
    bool isPaused() const { return m_state.isPaused(); }
    // The private stack is the active stack of the engine's undo group.
    bool isCurrentStack() const;
    QUndoStack* stack() const { return m_stack.get(); }

    // The text after "editing via" in the error reports of a failed rollback.
    QString errorContext;
    // The text of the folded undo step.
    QString text;
    // Handed to the folded command: called before each of its undo and redo runs but the
    // first, and after each.
    EditHook beforeEditHook;
    EditHook afterEditHook;

private:
    void setActive(bool active);
    void rollBack();
    void restoreRecorded();
    // A rollback that could not put the record back leaves the edits in the project: they
    // become an undo step, so the user can still take them back.
    void keepAsUndoStep(Archive::EditUndoDataPtr recorded);

    void undoSideSteps();

    struct SideStep
    {
        std::function<void()> redo;
        std::function<void()> undo;
    };

    State m_state;
    std::unique_ptr<QUndoStack> m_stack;
    UndoManager& m_undoManager;
    std::vector<SideStep> m_sideSteps;
};
