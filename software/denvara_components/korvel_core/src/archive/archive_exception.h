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

    // "Archive error <code> (ObjId <id>, ArrayId <id>, dbId <id>)", the ids printed unsigned.
    // The table's message is deliberately not part of it: that is errorMessage().
    const char* what() const noexcept override;

private:
    int32_t m_code;
    DatabaseId m_databaseId;
    ArrayId m_arrayId;
    ObjectId m_objectId;
    mutable std::string m_description;
};

// The translated message of a code, or the translated "Unknown error".
QString errorMessage(int32_t code);

} // namespace Archive
