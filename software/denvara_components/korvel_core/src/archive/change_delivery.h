#pragma once

#include <vector>

#include "archive/array_object_change.h"

namespace Archive {

class Array;
class Database;

// The change set that one commit gathered in one array.
struct ArrayCommitChanges
{
    Array* array = nullptr;
    ArrayChangeSet changes;
};

// Announces one commit's changes. The commit calls it on the committing thread
// while holding only the notification lock, after everything was applied and
// before the post-commit callback. `changes` holds one entry for every array
// whose change set is not empty, in the database's declaration order; the
// entries may be moved from.
void deliverChangeNotifications(Database& database, std::vector<ArrayCommitChanges>& changes);

} // namespace Archive
