#include "ru_dev/commands/undo_snapshot.h"

#include <memory>

#include "archive/edit_context.h"
#include "korvel_widgets/commands/archive_command.h"

void UndoSnapshot::run(ArchiveCommand& command, const std::function<void()>& edit)
{
    if (command.state() != ArchiveCommand::NeverRun) {
        replay(command);
        return;
    }
    if (edit)
        edit();
    capture(command);
}

void UndoSnapshot::replay(ArchiveCommand& command)
{
    if (m_held)
        Archive::applyUndoData(m_held);
    // The snapshot holds the index records as they were with the objects; updating the
    // index from the restored objects as well would count every change twice.
    command.markReplay();
    capture(command);
}

void UndoSnapshot::capture(ArchiveCommand& command)
{
    m_pending.reset();
    command.atCommit([this] { m_pending = Archive::captureUndoData(); });
    command.whenCommitted([this] { m_held = std::move(m_pending); });
}

void UndoSnapshot::absorb(const UndoSnapshot& newer)
{
    if (!newer.m_held)
        return;
    if (!m_held)
        m_held = std::make_unique<Archive::EditUndoData>();
    for (const auto& [arrayId, objects] : newer.m_held->arrays())
        for (const auto& [objectId, state] : objects)
            m_held->recordIfAbsent(arrayId, objectId, state);
}
