#include "korvel_widgets/commands/undo_manager.h"

#include <memory>

#include <QUndoStack>

#include "korvel_widgets/commands/archive_command.h"

UndoManager::UndoManager(QObject* parent)
    : QObject(parent), m_projectStack(new QUndoStack(this)), m_activeStack(m_projectStack)
{
}

bool UndoManager::push(ArchiveCommand* command)
{
    std::unique_ptr<ArchiveCommand> owned(command);
    if (!owned || !owned->prepare() || !m_activeStack || m_activeStack == m_blockingStack)
        return false;
    bool stored = false;
    owned->setRunOutcome(&stored);
    // The stack runs redo() and keeps the command, merges it into the previous one or,
    // when its first run stored nothing, deletes it as obsolete.
    m_activeStack->push(owned.release());
    return stored;
}
