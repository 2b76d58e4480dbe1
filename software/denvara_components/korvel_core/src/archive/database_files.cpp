#include "archive/database_files.h"

#include <cerrno>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimerEvent>

#include "archive/archive_access.h"
#include "archive/array.h"
#include "archive/database.h"
#include "archive/staged_files.h"
#include "core/progress_handler.h"
#include "os/debug_print.h"
#include "os/log_dispatch.h"
#include "stream/binary_in_stream.h"
#include "stream/binary_out_stream.h"
#include "stream/data_stream_reader.h"
#include "stream/stream_errors.h"
#include "stream/stream_tags.h"
#include "stream/text_in_stream.h"
#include "stream/text_out_stream.h"
#include "os/file_system/file_system.h"

namespace Archive {

namespace detail_database_files {

constexpr int LoadContextValue = 2;
// The log level of a failed automatic save.
constexpr int32_t AutoSaveErrorLevel = 114;
constexpr qint32 EndOfArrays = -1;
constexpr int UuidBytes = 16;

// What one save writes: where, in which form, and which arrays' blocks.
struct WriteRequest
{
    QString path;
    bool singleFile = false;
    bool binary = true;
    uint16_t streamVersion = 0;
    bool all = false;
    QUuid fileUuid;
    QUuid saveUuid;
    // Every array writes in the request's format instead of its own (Save As).
    bool forceFormat = false;
    // The files are synced to the disk before they are put in place; not for a scratch folder.
    bool durable = true;
};

// Puts every array's format and block size back when a save that changed them ends.
class ArrayFlagsGuard
{
public:
    ArrayFlagsGuard() = default;
    ~ArrayFlagsGuard()
    {
        for (const auto& [array, flags] : m_saved) {
            array->setFormat((flags & Array::BinaryFlag) ? 1 : 0);
            array->setBlockSize(flags & Array::BlockSizeMask);
        }
    }
    ArrayFlagsGuard(const ArrayFlagsGuard&) = delete;
    ArrayFlagsGuard& operator=(const ArrayFlagsGuard&) = delete;

    void keep(Array& array) { m_saved.emplace_back(&array, array.flags()); }

private:
    std::vector<std::pair<Array*, uint32_t>> m_saved;
};

[[noreturn]] void raiseSaveFailure(const char* what, const QString& path)
{
    const int error = errno;
    throw StreamError::WriteFailure(std::string(what) + " " + path.toStdString(), error);
}

// The system's reason for the last save of this thread that failed to write, as
// lastSaveSystemError gives it.
thread_local int lastSaveError = 0;

void writeHeaderFile(const QString& path, const QByteArray& header, const QUuid& fileUuid, const QUuid& saveUuid)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered, FileSystem::OwnerOnlyFilePermissions))
        raiseSaveFailure("Unable to open", path);
    QDataStream stream(&file);
    stream << header << fileUuid << saveUuid;
    if (stream.status() != QDataStream::Ok || !file.flush())
        raiseSaveFailure("Unable to write", path);
    file.close();
    if (file.error() != QFileDevice::NoError)
        raiseSaveFailure("Unable to write", path);
}

std::vector<Array*> declaredArrays(const Database& database)
{
    std::vector<Array*> arrays;
    for (ArrayId arrayId : database.declarationOrder())
        arrays.push_back(&database.requireArray(arrayId));
    return arrays;
}

// The journal of a folder save, beside the header file; no array listing matches it.
QString journalName(const Database& database)
{
    return database.headerFileName() + QStringLiteral(".journal");
}

// What a save journal of this database may name: the header file, and the array
// files and block files of its declared arrays.
bool isOwnFile(const Database& database, const QString& relativePath, bool removal)
{
    if (relativePath == database.headerFileName())
        return !removal;
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    const QString& name = parts.last();
    QString stem;
    for (const QString& extension : {database.binaryExtension(), database.textExtension()}) {
        if (name.size() > extension.size() + 1 && name.endsWith(QLatin1Char('.') + extension))
            stem = name.left(name.size() - extension.size() - 1);
    }
    if (stem.isEmpty())
        return false;
    const QString arrayName = parts.size() == 2 ? parts.first() : stem;
    for (const Array* array : declaredArrays(database)) {
        if (!array->isTransient() && array->name() == arrayName)
            return true;
    }
    return false;
}

// Tells the save observer that a save starts, and afterwards how it ended: a save
// that fails tells it too, so that it never waits for an end that does not come.
class SaveObserverCall
{
public:
    explicit SaveObserverCall(const Database& database)
        : m_observer(database.callbacks().saveObserver)
        , m_databaseId(database.databaseId())
    {
        if (m_observer)
            m_observer(m_databaseId, true);
    }
    ~SaveObserverCall()
    {
        if (m_finished || !m_observer)
            return;
        try {
            m_observer(m_databaseId, false);
        } catch (const std::exception& error) {
            debugPrint("Save observer of database %d failed: %s\n", m_databaseId, error.what());
        }
    }
    SaveObserverCall(const SaveObserverCall&) = delete;
    SaveObserverCall& operator=(const SaveObserverCall&) = delete;

    void finish()
    {
        m_finished = true;
        if (m_observer)
            m_observer(m_databaseId, false);
    }

private:
    std::function<void(DatabaseId, bool)> m_observer;
    DatabaseId m_databaseId;
    bool m_finished = false;
};

// Writes the database as the request says; raises whatever a stream, a file or a
// callback raises. The caller holds the database lock.
void writeDatabase(Database& database, const WriteRequest& request)
{
    const DatabaseCallbacks* callbacks = &database.callbacks();
    const std::vector<Array*> arrays = declaredArrays(database);
    StagedFiles files;
    files.setDurable(request.durable);

    if (request.singleFile) {
        const QString temporary = files.stage(request.path);
        const auto write = [&](auto& out) {
            out.open(temporary, database.headerBytes());
            out.openTag(StreamTag::ArchiveDatabase, true);
            out << request.fileUuid << request.saveUuid;
            for (Array* array : arrays) {
                // A transient array has no contents in any file, so not even its number is written.
                if (array->isTransient())
                    continue;
                out << qint32(array->arrayId());
                array->save(&out, request.streamVersion, QString(), request.all, callbacks, &files);
            }
            out << EndOfArrays;
            out.closeTag(StreamTag::ArchiveDatabase);
            out.close();
        };
        if (request.binary) {
            BinaryOutStream out(request.streamVersion);
            write(out);
        } else {
            TextOutStream out(request.streamVersion);
            write(out);
        }
    } else {
        FileSystem::makeOwnerOnlyFolders(request.path);
        if (!QFileInfo(request.path).isDir())
            raiseSaveFailure("Not a folder:", request.path);
        files.setJournal(request.path, journalName(database));
        ArrayFlagsGuard flags;
        for (Array* array : arrays) {
            if (request.forceFormat) {
                flags.keep(*array);
                array->setFormat(request.binary ? 1 : 0);
            }
            // An array keeps its own format after a Save As into the other one. Its
            // first save there rewrites it whole in its own format and removes the
            // other format's files, so that the folder never holds some of its edits
            // in one format and the rest in the other.
            const QStringList otherFormat =
                array->isTransient() ? QStringList() : array->otherFormatFiles(request.path);
            array->save(nullptr, request.streamVersion, request.path, request.all || !otherFormat.isEmpty(),
                        callbacks, &files);
            for (const QString& stale : otherFormat)
                files.removeAfterCommit(stale);
        }
        // Staged last, so it is put in place last.
        writeHeaderFile(files.stage(request.path + QLatin1Char('/') + database.headerFileName()),
                        database.headerBytes(), request.fileUuid, request.saveUuid);
    }

    files.commit();
    for (Array* array : arrays)
        array->adoptWrittenFile();
    if (!request.all) {
        for (Array* array : arrays)
            array->clearDirtyMarks();
    }
}

// The reasons a disk gives for refusing a write. Any other number left behind by a failed
// write may be an earlier call's (a probe for a file that is not there), and says nothing.
int refusedWriteReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EROFS:
    case EIO: return error;
    default: return 0;
    }
}

// Runs a write and turns any failure into error 7, keeping the system's reason for a
// write the disk refused.
template <class Write>
void runSave(Database& database, Write&& write)
{
    lastSaveError = 0;
    try {
        write();
    } catch (const StreamError::WriteFailure& failure) {
        debugPrint("Saving database %d failed: %s\n", database.databaseId(), failure.what());
        lastSaveError = refusedWriteReason(failure.systemError());
        database.raise(ErrorCode::FileSaveError);
    } catch (const std::exception& failure) {
        debugPrint("Saving database %d failed: %s\n", database.databaseId(), failure.what());
        database.raise(ErrorCode::FileSaveError);
    }
}

void requireArrays(const Database& database)
{
    if (!database.isInitialised() || database.declarationOrder().empty())
        database.raise(ErrorCode::DatabaseNotInitialised);
}

void save(Database& database, int options)
{
    lastSaveError = 0;
    requireArrays(database);
    if (!database.isModified() && !(options & SaveOption::WriteEverything))
        return;

    DatabaseLocker databaseLock(database, DatabaseLock::Whole);
    SaveObserverCall observer(database);
    // A database without a path (one whose load failed) has nowhere of its own to go.
    if (database.path().isEmpty())
        database.raise(ErrorCode::FileSaveError);
    if (options & SaveOption::RenewSaveUuid)
        database.setSaveUuid(QUuid::createUuid());

    WriteRequest request;
    request.path = database.path();
    request.singleFile = database.isSingleFile();
    request.binary = database.isBinary();
    request.streamVersion = database.streamVersion();
    request.all = (options & SaveOption::WriteEverything) != 0;
    request.fileUuid = database.fileUuid();
    request.saveUuid = database.saveUuid();
    // Only a save into the database's own folder: Save As may write anywhere.
    request.durable = !database.isScratch();
    runSave(database, [&] { writeDatabase(database, request); });

    observer.finish();
    // Cleared before the lock goes, so that a commit waiting for it marks the
    // database modified again instead of having its mark wiped out.
    database.setModified(false);
}

// --- Loading ---------------------------------------------------------------------------

void readHeaderFile(Database& database, const QString& path, LoadParameters& parameters)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        database.raise(ErrorCode::FileOpenError);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        database.raise(ErrorCode::FileOpenError);
    QDataStream stream(&file);
    QByteArray header;
    QUuid fileUuid;
    try {
        header = StreamDetail::readDataStreamBytes(stream);
    } catch (const std::runtime_error&) {
        database.raise(ErrorCode::FileOpenError);
    }
    stream >> fileUuid;
    if (stream.status() != QDataStream::Ok || fileUuid.isNull())
        database.raise(ErrorCode::FileOpenError);
    QUuid saveUuid;
    // A header that ends after the file UUID, or within the save UUID, has none.
    if (file.bytesAvailable() >= UuidBytes) {
        stream >> saveUuid;
        if (stream.status() != QDataStream::Ok)
            saveUuid = QUuid();
    }
    parameters.headerBytes = header;
    database.setFileUuid(fileUuid);
    database.setSaveUuid(saveUuid);
}

// Completes or discards what an interrupted save left in the folder.
void recoverInterruptedSave(Database& database, const QString& folder)
{
    QStringList subfolders;
    for (const Array* array : declaredArrays(database)) {
        if (!array->isTransient())
            subfolders.append(array->name());
    }
    try {
        StagedFiles::recover(folder, journalName(database), subfolders,
                             [&](const QString& path, bool removal) { return isOwnFile(database, path, removal); });
    } catch (const std::runtime_error& failure) {
        debugPrint("Loading database %d: %s\n", database.databaseId(), failure.what());
        database.raise(ErrorCode::FileOpenError);
    }
}

void loadFolder(Database& database, LoadParameters& parameters)
{
    // A journal decides a save even before its header file is in place (the first
    // save of a new database); without either, this is not a database folder at all
    // and nothing in it is touched.
    if (QFileInfo(parameters.path + QLatin1Char('/') + database.headerFileName()).isFile()
        || QFileInfo::exists(parameters.path + QLatin1Char('/') + journalName(database)))
        recoverInterruptedSave(database, parameters.path);
    readHeaderFile(database, parameters.path + QLatin1Char('/') + database.headerFileName(), parameters);
    database.setSingleFile(false);
    bool anyFileRead = false;
    for (Array* array : declaredArrays(database)) {
        if (parameters.progressHandler)
            parameters.progressHandler->advance(1);
        anyFileRead |= array->load(nullptr, parameters.path, parameters.highestStreamVersion, parameters.userData,
                                   &parameters.streamVersionFound);
    }
    // Nothing read, the folder says no stream version: taken for a database of an old
    // version, it would open as one with every object lost.
    if (!anyFileRead && parameters.mustHoldData) {
        archive_exception empty(ErrorCode::FileOpenError, INVALID_OBJECT, -1, database.databaseId());
        empty.setDamagedFile(database.headerFileName());
        empty.setDamage(NoDataFilesDamage);
        throw empty;
    }
}

void loadSingleFile(Database& database, LoadParameters& parameters)
{
    const QString suffix = QFileInfo(parameters.path).suffix();
    bool binary;
    if (suffix == database.binaryExtension())
        binary = true;
    else if (suffix == database.textExtension())
        binary = false;
    else
        database.raise(ErrorCode::FileOpenError);
    database.setBinary(binary);
    database.setSingleFile(true);

    const auto read = [&](auto& in) {
        in.open(parameters.path, parameters.highestStreamVersion, &parameters.headerBytes);
        parameters.streamVersionFound = in.version();
        QUuid fileUuid;
        QUuid saveUuid;
        const int block = in.peekTag() == StreamTag::OldFormatArchiveDatabase ? StreamTag::OldFormatArchiveDatabase
                                                                               : StreamTag::ArchiveDatabase;
        in.openTag(block);
        in >> fileUuid;
        if (block == StreamTag::ArchiveDatabase)
            in >> saveUuid;
        database.setFileUuid(fileUuid);
        database.setSaveUuid(saveUuid);
        in.setContextValue(LoadContextValue, parameters.userData);
        while (true) {
            qint32 arrayId = 0;
            in >> arrayId;
            if (arrayId == EndOfArrays)
                break;
            Array* array = database.array(arrayId);
            if (!array)
                throw archive_exception(ErrorCode::UnknownArray, INVALID_OBJECT, arrayId, NO_DATABASE);
            if (parameters.progressHandler)
                parameters.progressHandler->advance(1);
            array->load(&in, QString(), parameters.highestStreamVersion, parameters.userData, nullptr);
        }
        in.closeTag(block);
        in.close();
    };
    if (binary) {
        BinaryInStream in;
        read(in);
    } else {
        TextInStream in;
        read(in);
    }
}

} // namespace detail_database_files

// --- Public functions ---------------------------------------------------------------------

void loadDatabase(LoadParameters& parameters, DatabaseId databaseId)
{
    using namespace detail_database_files;
    Database& database = resolveDatabase(databaseId);
    requireArrays(database);

    // The loading thread holds the notification lock too, so an edit on it is refused
    // (error 15) and every other thread's edit, read and commit waits.
    AllDatabaseLocks locks(database);
    database.setPath(parameters.path);
    database.setScratch(parameters.scratch);
    database.setForeignObjectsLeftAside(parameters.foreignObjectsLeftAside);
    database.setHeaderBytes(parameters.headerBytes);

    if (parameters.loadExisting) {
        try {
            const QFileInfo info(parameters.path);
            if (!info.exists())
                database.raise(ErrorCode::FileOpenError);
            ProgressHandler* progress = parameters.progressHandler;
            if (progress)
                progress->beginStage(database.declarationOrder().size(), 0);
            ProgressStageGuard stage(progress);
            if (info.isFile())
                loadSingleFile(database, parameters);
            else
                loadFolder(database, parameters);
        } catch (...) {
            // Half a database must not be taken for the stored one: left with the
            // path and the objects read so far, a save would write it over the
            // project's files. The database is left empty, with no path.
            database.clear();
            database.setHeaderBytes(QByteArray());
            database.setSaveUuid(QUuid());
            // Every damage the files hold reaches the caller as the database's own failure
            // to read them, whichever reader found it.
            raiseAsFileDamage(database.databaseId());
        }
    } else {
        if (QFileInfo::exists(parameters.path))
            database.raise(ErrorCode::FileOpenError);
        database.setFileUuid(QUuid::createUuid());
        database.setModified(true);
        emit database.requestAutoSaveTimer();
    }

    if (parameters.callbacks)
        database.setCallbacks(*parameters.callbacks);
}

void saveDatabase(DatabaseId databaseId, int options)
{
    detail_database_files::save(resolveDatabase(databaseId), options);
}

int lastSaveSystemError()
{
    return detail_database_files::lastSaveError;
}

bool hasUnsavedChanges(DatabaseId databaseId)
{
    return resolveDatabase(databaseId).isModified();
}

void deferUnsavedChanges(DatabaseId databaseId)
{
    resolveDatabase(databaseId).setModified(false);
}

void saveDatabaseAs(const QString& path, uint16_t streamVersion, int format, int form, const QUuid* fileUuid,
                    DatabaseId databaseId)
{
    using namespace detail_database_files;
    lastSaveError = 0;
    Database& database = resolveDatabase(databaseId);
    DatabaseLocker databaseLock(database, DatabaseLock::Whole);
    SaveObserverCall observer(database);

    WriteRequest request;
    request.path = path;
    request.singleFile = form == SaveAsOption::Keep ? database.isSingleFile() : form == SaveAsOption::SingleFile;
    request.binary = format == SaveAsOption::Keep ? database.isBinary() : format == SaveAsOption::Binary;
    request.streamVersion = streamVersion;
    request.all = true;
    request.fileUuid = fileUuid ? *fileUuid : database.fileUuid();
    request.forceFormat = true;

    if (request.singleFile) {
        const QString extension = request.binary ? database.binaryExtension() : database.textExtension();
        if (QFileInfo(path).suffix() != extension)
            database.raise(ErrorCode::FileSaveError);
    } else {
        const QDir target(path);
        if (target.exists() && !target.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
            database.raise(ErrorCode::FileSaveError);
    }
    runSave(database, [&] { writeDatabase(database, request); });

    database.setFileUuid(request.fileUuid);
    database.setSaveUuid(QUuid::createUuid());
    database.setPath(path);
    if (format != SaveAsOption::Keep)
        database.setBinary(request.binary);
    if (form != SaveAsOption::Keep)
        database.setSingleFile(request.singleFile);
    database.setStreamVersion(streamVersion);
    database.setModified(false);
    observer.finish();
}

bool saveArray(ArrayId arrayId, const QString& folder, DatabaseId databaseId)
{
    Database& database = resolveDatabase(databaseId);
    Array& array = database.requireArray(arrayId);
    DatabaseLocker databaseLock(database, DatabaseLock::Whole);
    detail_database_files::ArrayFlagsGuard flags;
    flags.keep(array);
    array.setBlockSize(0);
    array.save(nullptr, database.streamVersion(), folder, true, &database.callbacks());
    return true;
}

uint32_t lastSaveTime(DatabaseId databaseId)
{
    const Database& database = resolveDatabase(databaseId);
    const QString path = database.isSingleFile() ? database.path()
                                                 : database.path() + QLatin1Char('/') + database.headerFileName();
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    return static_cast<uint32_t>(info.lastModified().toSecsSinceEpoch());
}

// --- Automatic saving -----------------------------------------------------------------------

void Database::forceAutoSaveTimer(int timerId)
{
    if (timerId == 0)
        return;
    QTimerEvent event(timerId);
    timerEvent(&event);
}

void Database::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == 0
        || (event->timerId() != m_idleTimerId && event->timerId() != m_maximumDelayTimerId)) {
        QObject::timerEvent(event);
        return;
    }
    DatabaseLocker databaseLock(*this, DatabaseLock::Whole);
    try {
        detail_database_files::save(*this, 0);
    } catch (const std::exception&) {
        logLine(detail_database_files::AutoSaveErrorLevel, "Error autosaving database\n");
    }
    if (m_idleTimerId != 0)
        killTimer(m_idleTimerId);
    if (m_maximumDelayTimerId != 0)
        killTimer(m_maximumDelayTimerId);
    m_idleTimerId = 0;
    m_maximumDelayTimerId = 0;
}

} // namespace Archive
