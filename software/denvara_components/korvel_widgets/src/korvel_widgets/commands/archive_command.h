#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "korvel_widgets/commands/stackable_command.h"

namespace Archive {
class archive_exception;
}

class ArchiveCommand;
bool runArchiveCommand(ArchiveCommand& command, void (ArchiveCommand::*step)());

// The undo-command base of every edit of a project. redo() and undo() never touch the
// project themselves: they hand apply() or revert() to runArchiveCommand, which runs the
// step inside an edit context of the current database and commits it.
class ArchiveCommand : public StackableCommand
{
public:
    // 0 never run, 1 after the last redo(), 2 after the last undo(); the outcome of the
    // run does not change it.
    enum State : int32_t { NeverRun = 0, Redone = 1, Undone = 2 };

    explicit ArchiveCommand(const QString& text, QUndoCommand* parent = nullptr);

    void undo() override;
    // A first redo() whose edit was not stored marks the command obsolete, so the undo
    // stack drops it instead of keeping an entry that never changed anything.
    void redo() override;

    virtual bool query();
    // The forward and backward edits, run inside the open edit context.
    virtual void apply() = 0;
    virtual void revert() = 0;
    // Before the context opens, on redo and undo.
    virtual void beforeEdit();
    // After a successful commit.
    virtual void afterEdit();
    // After a failure has been reported.
    virtual void editFailed();
    // Last, whatever the outcome.
    virtual void finished();

    int32_t state() const { return m_state; }

    // --- Staging, called from apply() or revert() for the run in progress ---------------
    // Runs once the step's changes are complete (after the before-commit hook has brought
    // derived indexes up to date), inside the still open context, just before the commit.
    void atCommit(std::function<void()> step);
    // Runs right after a successful commit, before afterEdit(). What the command keeps in
    // memory in step with the stored state (swapped values, held snapshots) changes here,
    // so that a step or a commit that fails leaves the command as it was.
    void whenCommitted(std::function<void()> step);
    // The run puts back a recorded state that already holds the derived indexes as they
    // were: the before-commit hook is skipped for it.
    void markReplay() { m_replay = true; }

private:
    friend bool runArchiveCommand(ArchiveCommand& command, void (ArchiveCommand::*step)());

    int32_t m_state = NeverRun;
    bool m_replay = false;
    std::vector<std::function<void()>> m_atCommit;
    std::vector<std::function<void()>> m_whenCommitted;
};

namespace Korvel {

// The process-wide hooks of the command runner, empty until the application installs
// them. GUI thread only.
extern std::function<void()> afterCommandHook;
extern std::function<void(const QString& commandText, const Archive::archive_exception& error)> archiveErrorHook;
extern std::function<void(const QString& commandText)> unknownErrorHook;
// Run after every step that is not a replay, in its open context, just before the commit:
// the application brings the derived indexes (the usage tracker's) up to date from what
// the step changed, so that one commit stores both.
extern std::function<void()> beforeCommitHook;

} // namespace Korvel

// Runs one step of a command: beforeEdit, an edit context on the current database, the
// step, the before-commit hook, the command's staged commit steps, the commit, its staged
// committed steps, afterEdit, the after-command hook, finished. No failure leaves it:
// failures are reported through the hooks and the context is aborted. Returns true when
// the step's changes were stored (also when something after the commit failed).
bool runArchiveCommand(ArchiveCommand& command, void (ArchiveCommand::*step)());
