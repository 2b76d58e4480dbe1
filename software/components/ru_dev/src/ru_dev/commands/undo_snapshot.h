#pragma once

#include <functional>

#include "archive/edit_undo_data.h"

class ArchiveCommand;

// The held snapshot of a command that captures and replays: the stored state, before the
// command's last run, of every object that run touched. The first run of the command makes
// its change by itself; every later undo and redo puts the held snapshot back and keeps
// what that replaced, so no command computes an inverse.
//
// The snapshot is taken just before the commit, after the runner has brought the usage
// index up to date, so that it holds the index records as well, and it replaces the held
// one only once the commit succeeded: a run that fails leaves the command able to undo.
class UndoSnapshot
{
public:
    UndoSnapshot() = default;
    // A snapshot recorded elsewhere (Archive::popUndoRecorder).
    explicit UndoSnapshot(Archive::EditUndoDataPtr recorded) : m_held(std::move(recorded)) {}

    UndoSnapshot(const UndoSnapshot&) = delete;
    UndoSnapshot& operator=(const UndoSnapshot&) = delete;

    // The whole step for apply() and revert() of the command that owns the snapshot: on
    // its first run (run state 0) `edit` makes the change, later runs replay.
    void run(ArchiveCommand& command, const std::function<void()>& edit);
    // Puts the held snapshot back in the open context and captures what it replaces.
    void replay(ArchiveCommand& command);
    // Captures what this run touched, at the commit.
    void capture(ArchiveCommand& command);
    // Takes in a newer command's snapshot when that command merges into this one: this
    // snapshot keeps the earlier state of what both touched and gains the state from
    // before the newer run of what only that run touched (objects it created among them),
    // so that one undo returns every object to where it was before this command.
    void absorb(const UndoSnapshot& newer);

    bool isEmpty() const { return Archive::isEmpty(m_held); }
    // Null before the first capture of a command that was not given one.
    const Archive::EditUndoData* get() const { return m_held.get(); }

private:
    Archive::EditUndoDataPtr m_held;
    Archive::EditUndoDataPtr m_pending;
};
