#include "ru_dev/commands/edit_undo_command.h"

EditUndoCommand::EditUndoCommand(Archive::EditUndoDataPtr recorded)
    : ArchiveCommand(QString()), m_snapshot(std::move(recorded))
{
}

bool EditUndoCommand::prepare()
{
    return !m_snapshot.isEmpty();
}

void EditUndoCommand::apply()
{
    // The first redo finds the pass already stored and keeps the recorded snapshot.
    if (state() != NeverRun)
        m_snapshot.replay(*this);
}

void EditUndoCommand::revert()
{
    m_snapshot.replay(*this);
}

void EditUndoCommand::beforeEdit()
{
    if (m_before && state() != NeverRun && m_snapshot.get())
        m_before(*m_snapshot.get());
}

void EditUndoCommand::afterEdit()
{
    if (m_after && m_snapshot.get())
        m_after(*m_snapshot.get());
}
