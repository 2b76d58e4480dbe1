#pragma once

#include <QUndoCommand>

// What UndoManager::push takes: an undo command with a refusal step. Project edits derive
// through ArchiveCommand; tool-level steps that are no database edit derive directly.
class StackableCommand : public QUndoCommand
{
public:
    explicit StackableCommand(const QString& text = QString(), QUndoCommand* parent = nullptr)
        : QUndoCommand(text, parent)
    {
    }

    // Asked once before the command is stacked; false refuses it.
    virtual bool prepare();

    // Receives whether the next redo() stored its edit; used by whoever pushes the
    // command to learn the outcome of the run that the undo stack makes. A command that
    // never reports leaves the receiver as it was.
    void setRunOutcome(bool* stored) { m_runOutcome = stored; }

protected:
    // Hands the outcome of a redo() to the receiver set before it, once.
    void reportRunOutcome(bool stored);

private:
    bool* m_runOutcome = nullptr;
};
