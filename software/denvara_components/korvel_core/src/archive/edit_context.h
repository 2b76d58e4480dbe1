#pragma once

#include <functional>

#include "archive/archive_ids.h"
#include "archive/edit_undo_data.h"
#include "stream/bitvector.h"

namespace Archive {

// The calling thread's edit transaction in one database, as a scoped guard. The
// DatabaseId is kept as passed, so 0 is resolved again at every step. The
// destructor aborts the context unless it was committed.
class EditContext
{
public:
    // Errors 3; 15 on the notifying thread; 13 when the thread already has a context there.
    explicit EditContext(DatabaseId databaseId = CURRENT_DATABASE);
    ~EditContext();
    EditContext(const EditContext&) = delete;
    EditContext& operator=(const EditContext&) = delete;

    // Checks every change against the stored arrays, applies them all at once and
    // announces them. Error 1 when a check failed: nothing stored changed and the
    // context is gone.
    void commit();
    // Drops every change and gives reserved ObjectIds back. Error 0 on a fault.
    void abort();

    bool isCommitted() const { return m_committed; }

private:
    bool m_committed = false;
    DatabaseId m_databaseId;
};

// Opens a context, runs `edit`, commits and runs `success`, returning true. An
// archive error in any of these steps aborts a context that is open, runs
// `failure` and returns false; any other exception aborts and passes on.
bool editInContext(const std::function<void()>& edit, const std::function<void()>& failure = {},
                   const std::function<void()>& success = {}, DatabaseId databaseId = CURRENT_DATABASE);

// The stored state of every object in the calling thread's views, taken under the
// read lock while the context is open: the state from before its changes.
EditUndoDataPtr captureUndoData(DatabaseId databaseId = CURRENT_DATABASE);

// Within the open context, changes every recorded object back to its recorded
// state: restores what is missing, replaces what differs, removes what was absent.
void applyUndoData(const EditUndoDataPtr& data, DatabaseId databaseId = CURRENT_DATABASE);

// While recorders are pushed, each commit of the thread adds the pre-commit state
// of every object it changes to every recorder that does not hold it yet.
void pushUndoRecorder(DatabaseId databaseId = CURRENT_DATABASE);
// Error 33 when the thread has pushed none.
EditUndoDataPtr popUndoRecorder(DatabaseId databaseId = CURRENT_DATABASE);

// The ObjectIds of one array that the data records as absent and that the current
// database stores now.
bitvector addedObjectIds(const EditUndoDataPtr& data, ArrayId arrayId);

} // namespace Archive
