/*
 * Gives the application's undo commands their shared helpers: keeping the editing context,
 * announcing created objects on the first run and queueing timeline builds.
 */
#include "commands/zelvo_undo_command.h"

#include <memory>

#include <QCoreApplication>

#include "commands/object_created_event.h"

ZelvoUndoCommand::ZelvoUndoCommand(const QString& title, const EditingContext& editing)
    : ArchiveCommand(title, nullptr), m_editing(editing)
{
}

namespace {

void postToApplication(std::unique_ptr<ObjectCreatedEvent> event)
{
    // postEvent takes ownership of the event, so the pointer is released only once an application
    // object is known to exist; otherwise the unique_ptr deletes the event.
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, event.release(), Qt::NormalEventPriority);
}

} // namespace

void ZelvoUndoCommand::announceCreated(Archive::ArrayId arrayId, const bitvector& objectIds) const
{
    if (isFirstRun())
        postToApplication(std::make_unique<ObjectCreatedEvent>(arrayId, objectIds));
}

void ZelvoUndoCommand::announceCreated(Archive::ArrayId arrayId, Archive::ObjectId objectId) const
{
    if (isFirstRun())
        postToApplication(std::make_unique<ObjectCreatedEvent>(arrayId, objectId));
}

void ZelvoUndoCommand::queueTimelineBuilds(const TimelineBuildMap& builds)
{
    if (!builds.empty())
        TimelineBuilder::queueStoredBuilds(builds);
}
