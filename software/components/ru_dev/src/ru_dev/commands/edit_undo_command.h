#pragma once

#include <functional>

#include "archive/edit_undo_data.h"
#include "korvel_widgets/commands/archive_command.h"
#include "ru_dev/commands/undo_snapshot.h"

// One undo entry for an editing pass that an editor or a helper made through edit
// contexts of its own: the caller records the pass (Archive::pushUndoRecorder ...
// Archive::popUndoRecorder), wraps the recorded state in this command, sets its title and
// pushes it. The first redo writes nothing (the pass is in the database already) but runs
// the after-hook and marks the project modified; every undo and redo then puts back the
// state the other one replaced.
class EditUndoCommand : public ArchiveCommand
{
public:
    using Hook = std::function<void(const Archive::EditUndoData&)>;

    explicit EditUndoCommand(Archive::EditUndoDataPtr recorded);

    // Called with the snapshot about to be put back, before every run but the first.
    void setBeforeHook(Hook hook) { m_before = std::move(hook); }
    // Called with the held snapshot after every successful run.
    void setAfterHook(Hook hook) { m_after = std::move(hook); }

    // False for a pass that changed nothing.
    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

private:
    Hook m_before;
    Hook m_after;
    UndoSnapshot m_snapshot;
};
