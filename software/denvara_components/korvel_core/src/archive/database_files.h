#pragma once

#include <cstdint>

#include <QString>
#include <QUuid>

#include "archive/archive_ids.h"
#include "archive/load_parameters.h"

// Storing a whole database and reading it back: a folder holding the header file
// and one file (or one folder of block files) per array, or one object stream file.
// Errors are Archive::archive_exception; stream and registry errors met while
// loading pass through unchanged.
//
// A save writes every file under a temporary name first and puts them in place
// only when all were written, the folder's header file last; a save that fails
// part way leaves the stored database as it was, still loadable.

namespace Archive {

// Option bits of saveDatabase.
namespace SaveOption {
enum : int {
    // Save even when not modified, and write every block.
    WriteEverything = 1,
    // Give the database a new random save UUID first.
    RenewSaveUuid = 2,
};
} // namespace SaveOption

// The format and form options of saveDatabaseAs: 0 keeps the database's own.
namespace SaveAsOption {
enum : int {
    Keep = 0,
    // Format: binary object streams (any other non-zero value: text).
    Binary = 1,
    Text = 2,
    // Form: one stream file (any other non-zero value: a folder).
    SingleFile = 1,
    Folder = 2,
};
} // namespace SaveAsOption

// Loads the stored database at parameters.path, or with loadExisting false prepares
// a new one to be saved there; takes the callbacks. Errors 3, 4, 5 (missing path,
// wrong suffix, missing or damaged header file, null file UUID, an existing path
// for a new database), 6, 9.
void loadDatabase(LoadParameters& parameters, DatabaseId databaseId = CURRENT_DATABASE);

// Writes the database back to its path in its own form: only the dirty files,
// or with SaveOption::WriteEverything every one. Nothing at all when not modified
// and WriteEverything is clear. Errors 3, 4, 7.
void saveDatabase(DatabaseId databaseId = CURRENT_DATABASE, int options = 0);

// Why the disk refused the last saveDatabase or saveDatabaseAs of the calling thread that
// failed with error 7: the system's error number (ENOSPC, EDQUOT, EFBIG, EROFS, EIO); 0
// when that save did not fail so, or succeeded.
int lastSaveSystemError();

// True when the database holds changes that its stored files do not: a commit since it
// was loaded or last saved (or a new database never saved). Error 3.
bool hasUnsavedChanges(DatabaseId databaseId = CURRENT_DATABASE);

// Takes the commits so far as needing no save of their own (what opening a file derives
// from it again each time): hasUnsavedChanges turns false, while the objects they changed
// stay marked, so that the next save a later commit asks for writes them too. Error 3.
void deferUnsavedChanges(DatabaseId databaseId = CURRENT_DATABASE);

// Writes the whole database to a new place, which becomes its path; a folder
// target must be missing or empty, a single file must carry the chosen format's
// extension. fileUuid null keeps the database's own. Errors 3, 7.
void saveDatabaseAs(const QString& path, uint16_t streamVersion, int format, int form, const QUuid* fileUuid,
                    DatabaseId databaseId = CURRENT_DATABASE);

// Writes one array in full into the folder as one file (a transient array too).
// Errors 3, 8; a stream failure passes through.
bool saveArray(ArrayId arrayId, const QString& folder, DatabaseId databaseId = CURRENT_DATABASE);

// The modification time of the stored file (single file) or of the header file,
// in seconds since 1970 cut to 32 bits; 0 when there is none. Error 3.
uint32_t lastSaveTime(DatabaseId databaseId = CURRENT_DATABASE);

} // namespace Archive
