#pragma once

#include <map>

#include "appengine/services/editing_context.h"
#include "archive/archive_ids.h"
#include "framebuilding/timeline_builder.h"
#include "korvel_widgets/commands/archive_command.h"
#include "stream/bitvector.h"

// The timelines whose frame arrays an edit makes stale, filled by the editing operations
// during a command's run and queued with the builder after every successful run.
using TimelineBuildMap = std::map<unsigned, TimelineBuilder::Operations>;

// The base of the application's commands that reach the selection or the editor state
// through the editing context. It only holds the context; the run itself is
// ArchiveCommand's, and most subclasses capture and replay (UndoSnapshot): the first run
// computes the edit, every later undo and redo puts back the state the previous run
// replaced.
//
// The helpers below carry the conventions that every subclass follows. The run state
// still holds the previous run's state in beforeEdit, apply, revert and afterEdit.
class ZelvoUndoCommand : public ArchiveCommand
{
public:
    ZelvoUndoCommand(const QString& title, const EditingContext& editing);

    const EditingContext& editing() const { return m_editing; }

protected:
    // In afterEdit: the run that just succeeded was the command's first.
    bool isFirstRun() const { return state() == NeverRun; }
    // In beforeEdit: an undo follows, so a creating command deselects what it created.
    bool undoFollows() const { return state() == Redone; }
    // In beforeEdit: a redo follows, so a deleting command deselects what it removes.
    bool redoFollows() const { return state() != Redone; }

    // After the first run only, once the created objects are selected: posts one
    // ObjectCreatedEvent for them to the application object. Later runs announce nothing.
    void announceCreated(Archive::ArrayId arrayId, const bitvector& objectIds) const;
    void announceCreated(Archive::ArrayId arrayId, Archive::ObjectId objectId) const;

    // Hands a copy of the map to the frame-array builder: the command keeps its map, so
    // that every later undo and redo queues the same timelines again.
    static void queueTimelineBuilds(const TimelineBuildMap& builds);

private:
    EditingContext m_editing;
};
