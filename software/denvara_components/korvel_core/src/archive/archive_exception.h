#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <QString>

#include "archive/archive_ids.h"

namespace Archive {

// The numbered failures of the object database, used as ErrorCode::SwapError.
// The user-facing texts live in the message table of archive_exception.cpp.
namespace ErrorCode {
enum : int32_t {
    InternalError = 0,
    CommitFailure = 1,
    DatabaseAlreadyPresent = 2,
    DatabaseNotPresent = 3,
    DatabaseNotInitialised = 4,
    FileOpenError = 5,
    UnknownArray = 6,
    FileSaveError = 7,
    ArrayNotPresent = 8,
    ArrayLoadError = 9,
    RecoverIdFailed = 10,
    SwapError = 11,
    FindError = 12,
    EditTransactionAlreadyStarted = 13,
    EditTransactionNotStarted = 14,
    EditTransactionCallingTransponders = 15,
    IdAllocationFailedOnAdd = 16,
    AddedObjectAlreadyExists = 17,
    SequenceMismatchOnAdd = 18,
    RemovedInvalidObject = 19,
    SequenceMismatchOnRemove = 20,
    RestoredObjectHasPendingEdits = 21,
    RestoredObjectAlreadyExists = 22,
    RestoredInvalidObject = 23,
    IdAllocationFailedOnRestore = 24,
    ReplacedObjectHasPendingEdits = 25,
    ReplacedInvalidObject = 26,
    SequenceMismatchOnReplace = 27,
    DirectoryNumberAlreadyUsed = 28,
    RestoredInvalidObjectAlt = 29,
    DirectoryNumberAlreadyUsedAlt = 30,
    DirectoryNumberNotUsed = 31,
    ArchiveObjectNotAlreadyPresent = 32,
    NotRecordingEdits = 33,
};
} // namespace ErrorCode

// The one exception type of the object database. Ids that do not apply are -1.
class archive_exception : public std::runtime_error
{
public:
    archive_exception(int32_t code, ObjectId objectId = INVALID_OBJECT, ArrayId arrayId = -1,
                      DatabaseId databaseId = NO_DATABASE);
    archive_exception(const archive_exception& other);
    archive_exception& operator=(const archive_exception& other);
    ~archive_exception() override;

    int32_t code() const { return m_code; }
    DatabaseId databaseId() const { return m_databaseId; }
    ArrayId arrayId() const { return m_arrayId; }
    ObjectId objectId() const { return m_objectId; }

    // Where a load found its files damaged, relative to the database's folder (empty for
    // a database in one file or where no file was being read), and what the reader said
    // of the damage (a stream's text, "Tag mismatch ..."); both empty where the code alone
    // says what failed.
    const QString& damagedFile() const { return m_damagedFile; }
    const std::string& damage() const { return m_damage; }
    void setDamagedFile(const QString& file) { m_damagedFile = file; }
    void setDamage(const std::string& damage) { m_damage = damage; }

    // "Archive error <code> (ObjId <id>, ArrayId <id>, dbId <id>)", the ids printed unsigned.
    // The table's message is deliberately not part of it: that is errorMessage().
    const char* what() const noexcept override;

private:
    int32_t m_code;
    DatabaseId m_databaseId;
    ArrayId m_arrayId;
    ObjectId m_objectId;
    QString m_damagedFile;
    std::string m_damage;
    mutable std::string m_description;
};

// What a database's load gives for a reader's failure that is not the database's own (a
// stream error, a count beyond the data, the memory a hostile count asks for, anything
// else a reader raises): the database's failure to read its files, FileOpenError, with the
// reader's text as its damage. An archive_exception and a version_exception (a newer
// file, which a newer program opens) are raised again as they are. Call it only from a
// catch block.
[[noreturn]] void raiseAsFileDamage(DatabaseId databaseId, ArrayId arrayId = -1);

// The damage text of memory a read asked for and did not get.
inline constexpr const char* OutOfMemoryDamage = "Not enough memory to read the file";

// The damage text of a folder or another entry that is not a file where a file of the
// database belongs.
inline constexpr const char* NotAFileDamage = "Is not a file";

// The damage text of a database folder that holds its header file and none of its data
// files, where every save writes some.
inline constexpr const char* NoDataFilesDamage = "Is the only file of its database: its data files are missing";

// The damage text of an array file holding an object of a class that its array does not
// store (nor keeps in files of that version); %1 is the class's registered name.
inline constexpr const char* ForeignObjectDamage = "Holds an object of class %1, which belongs in another file";

// The damage text of a database file whose stream version is past the newest this program
// reads while the database's own header says this version or an older one saved it: no
// program wrote both, so the file is damaged rather than newer.
inline constexpr const char* NewerThanItsDatabaseDamage = "Says a newer version wrote it than the one that saved its database";

// The translated message of a code, or the translated "Unknown error".
QString errorMessage(int32_t code);

} // namespace Archive
