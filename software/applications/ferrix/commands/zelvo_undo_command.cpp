#include "commands/zelvo_undo_command.h"

#include <QCoreApplication>

#include "commands/object_created_event.h"

ZelvoUndoCommand::ZelvoUndoCommand(const QString& title, ZelvoAppEngine& engine)
    : ArchiveCommand(title, nullptr), m_engine(engine)
{
}

void ZelvoUndoCommand::announceCreated(Archive::ArrayId arrayId, const bitvector& objectIds) const
{
    if (isFirstRun())
        QCoreApplication::postEvent(QCoreApplication::instance(), new ObjectCreatedEvent(arrayId, objectIds),
                                    Qt::NormalEventPriority);
}

void ZelvoUndoCommand::announceCreated(Archive::ArrayId arrayId, Archive::ObjectId objectId) const
{
    if (isFirstRun())
        QCoreApplication::postEvent(QCoreApplication::instance(), new ObjectCreatedEvent(arrayId, objectId),
                                    Qt::NormalEventPriority);
}

void ZelvoUndoCommand::queueTimelineBuilds(const TimelineBuildMap& builds)
{
    if (!builds.empty())
        TimelineBuilder::queueStoredBuilds(builds);
}
