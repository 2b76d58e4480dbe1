#pragma once

#include <cstdint>
#include <functional>

#include <QString>
#include <QUndoCommand>

namespace Archive {
class archive_exception;
}

// The undo-command base of every edit of a project. redo() and undo() never touch the
// project themselves: they hand apply() or revert() to runArchiveCommand, which runs the
// step inside an edit context of the current database and commits it.
class ArchiveCommand : public QUndoCommand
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

    // Asked once before the command is stacked; false refuses it.
    virtual bool prepare();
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

    // Receives whether the next redo() stored its edit; used by whoever pushes the
    // command to learn the outcome of the run that the undo stack makes.
    void setRunOutcome(bool* stored) { m_runOutcome = stored; }

private:
    int32_t m_state = NeverRun;
    bool* m_runOutcome = nullptr;
};

namespace Korvel {

// The process-wide hooks of the command runner, empty until the application installs
// them. GUI thread only.
extern std::function<void()> afterCommandHook;
extern std::function<void(const QString& commandText, const Archive::archive_exception& error)> archiveErrorHook;
extern std::function<void(const QString& commandText)> unknownErrorHook;

} // namespace Korvel

// Runs one step of a command: beforeEdit, an edit context on the current database, the
// step, the commit, afterEdit, the after-command hook, finished. No failure leaves it:
// failures are reported through the hooks and the context is aborted. Returns true when
// the step's changes were stored (also when something after the commit failed).
bool runArchiveCommand(ArchiveCommand& command, void (ArchiveCommand::*step)());
