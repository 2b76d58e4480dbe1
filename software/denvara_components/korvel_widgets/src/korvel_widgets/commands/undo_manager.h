#pragma once

#include <QObject>

class ArchiveCommand;
class QUndoStack;

// Where every command is handed: asks prepare(), then pushes the command on the active
// undo stack, which runs its first redo(). The application owns one and may make any
// stack active, or mark a stack as blocking (no command is taken while it is active).
class UndoManager : public QObject
{
    Q_OBJECT

public:
    // Starts with one stack of its own, active.
    explicit UndoManager(QObject* parent = nullptr);

    // Takes ownership. True when the command was prepared, pushed and its first run
    // stored its edit; otherwise the command is gone and the result is false.
    virtual bool push(ArchiveCommand* command);

    QUndoStack* activeStack() const { return m_activeStack; }
    // Null makes every push fail.
    void setActiveStack(QUndoStack* stack) { m_activeStack = stack; }
    QUndoStack* blockingStack() const { return m_blockingStack; }
    void setBlockingStack(QUndoStack* stack) { m_blockingStack = stack; }
    QUndoStack* projectStack() const { return m_projectStack; }

private:
    QUndoStack* m_projectStack;
    QUndoStack* m_activeStack;
    QUndoStack* m_blockingStack = nullptr;
};
