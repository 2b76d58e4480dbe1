#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "io/project_folder_names.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

class GzipMemberCache;
class ProgressHandler;
class QIODevice;
class QLockFile;
class ResourceManager;

// The folder on the local disk in which an open project lives unpacked. The project file
// is a header followed by this folder packed into one archive. The folder is locked
// against other running instances, named after the project and its file, and private to
// the user (0700 folders, 0600 files): a project can hold a certificate.
//
// Subclasses decide where the folders lie and what goes into the header and the packed
// content. Failures are reported by the result and keep a translated text (context
// "WorkingFolder") in errorText().
class WorkingFolder
{
public:
    // The lock file inside each working folder.
    static constexpr const char* LOCK_FILE_NAME = ProjectFolderNames::lockFileSuffix;

    WorkingFolder(bool keepFolder, int folderLimit);
    // Releases the lock, then moves the folder to the rename target, or removes it unless
    // it is kept. A kept folder of a file that is no longer open anywhere is the one folder
    // of that file that stays: it takes the file's own folder's name, and the folders that
    // opens of the file while it was open unpacked beside it go.
    virtual ~WorkingFolder();

    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    // A new path makes the folder move to the name it gives when this object is destroyed.
    virtual void setFilePath(const QString& path);
    // During extract, this already answers the UUID that readHeader read.
    virtual QUuid projectUuid() const = 0;
    // The folder that holds every working folder; empty disables create and extract.
    virtual QString workingFolderRoot() const = 0;
    // When a working folder was last changed; invalid when that cannot be told.
    virtual QDateTime lastModified(const QString& folderPath) const;
    // Called with the lock held before unpacking for a folder that exists, once the file
    // was checked and found good; a non-zero answer ends extract with that value, the
    // folder left as it was.
    virtual int prepareExistingFolder(const QString& folderPath, QString& errorText);
    // The names of the entries of an earlier run's folder that are never taken on into the
    // folder of a new open of its file: they come from the file afresh every time (the
    // lock is never taken on either).
    virtual QStringList unpackedAfresh() const;
    virtual bool confirmBreakLock();
    virtual bool writeHeader(QIODevice& device);
    // A negative answer rejects the file; the text says why.
    virtual int readHeader(QIODevice& device, QString& errorText);
    virtual bool afterExtract(const QString& folderPath);
    // Writes the packed content behind the header; size receives the archive's block total.
    virtual bool saveToDevice(QIODevice& device, int64_t& size, ProgressHandler* progress);

    // Makes and locks a fresh folder for a new project. The progress handler is not used.
    bool create(const QUuid& projectUuid, const QString& filePath, ProgressHandler* progress);
    // What extract answers; any other value is the answer of prepareExistingFolder.
    enum ExtractResult
    {
        Extracted = 0,
        ExtractFailed = 1,
        // Locked by another instance, and the user kept the lock.
        LockKept = 2,
    };
    // A file refused once its header was read leaves no folder behind. A folder an earlier
    // run left for the file is moved aside, by one rename, only once the whole file was
    // checked, and the file is unpacked into a fresh folder in its place, into which what
    // the earlier folder holds besides (the program's own themes, rendered frame arrays:
    // all but unpackedAfresh) is then moved. The earlier folder stays so until
    // removeEarlierFolder, and discardFolder puts it back whole. What an earlier open of the
    // file moved aside and never put back (it ended on its way) is taken back first.
    int extract(const QString& filePath, ProgressHandler* progress);
    // Once what extract unpacked was read whole and taken (the database loaded, the project
    // opened): the rest of the earlier run's folder is removed on a worker, away from the
    // thread that opens. Nothing when extract found no such folder.
    void removeEarlierFolder();
    // Where the earlier run's folder lies aside while the open goes on; empty when none is.
    const QString& earlierFolder() const { return m_earlierFolder; }
    // Waits until the earlier folders that this process took on are removed.
    static void waitForEarlierFoldersRemoved();
    // At start: each folder that an open of an earlier run moved aside and never put back
    // (the run ended on the way) goes back into its working folder for what that folder
    // lacks, the rest removed on a worker; a working folder a running instance holds keeps
    // the one moved aside for it. Extract does the same for the folder of the file it opens.
    void recoverFoldersLeftAside();
    // Called by extract right after it moved an earlier run's folder aside and made the
    // fresh one, before anything is unpacked: a test ends the process there.
    static std::function<void()> afterMovedAsideForTesting;
    // The folder of the project this instance has open, which extract leaves alone: the
    // same file opened again is unpacked beside it ("{uuid}-<digits>-2"), so that the open
    // project stays whole until the new open has found the file good. The folder that holds
    // the lock of that project's file apart (holdFileLock) counts as in use as well.
    void setFolderInUse(const QString& folderPath, const QString& fileLockFolder = QString())
    {
        m_folderInUse = folderPath;
        m_fileLockFolderInUse = fileLockFolder;
    }
    // Header and packed content through a save file: a failure leaves the old file as it was.
    // Temporary files that an ended save of this file left beside it are removed first,
    // and after every extract.
    bool save(const QString& filePath, ProgressHandler* progress);

    // For an open that could not use what extract unpacked: removes the folder extract
    // unpacked into and forgets it; an earlier run's folder moved aside for it goes back
    // into its place as it was.
    void discardFolder();
    // What a failed file call's system error number means, in a sentence a user reads
    // ("You may not write in this folder.").
    static QString systemErrorWords(int error);

    // "{uuid}", or "{uuid}-" and the MD5 digits of the file's identity (fileIdentity) with
    // "\" as "/": every spelling of one file's path names the same folder.
    static QString folderName(const QString& filePath, const QUuid& projectUuid);
    // The file that a path names, however it is spelt: absolute and clean, every symbolic
    // link on it resolved (the file's own too, even one that leads nowhere yet). A file not
    // yet there is named by the nearest folder of its path that is, resolved so, and the
    // rest of the path as given. Empty for an empty path.
    static QString fileIdentity(const QString& filePath);
    // Whether two paths name one file: the same identity, or two names of one file that
    // exists (hard links: the same device and inode).
    static bool sameFile(const QString& one, const QString& other);
    // Beside the lock in a folder whose lock is a file's (extract, create with a path,
    // holdFileLock): that file's identity, by which fileHeldByAnInstance finds the lock
    // under another name of the file. Never packed, never taken on from an earlier folder.
    static constexpr const char* LOCKED_FILE_RECORD_NAME = ".lock.file";
    // The file kept for a resource of the project's resource table, for opening: only a
    // file inside the project's resource folders (or one the user picked in this session);
    // empty for an unknown resource, one outside those folders, or without a table.
    static QString resourceName(const ResourceManager* resources, const QUuid& resourceUuid);
    // An undated folder without a lock that changed within this many seconds is left
    // alone: another instance may have just made it and not locked it yet.
    static constexpr int FRESH_FOLDER_SECONDS = 120;

    // Removes the unlocked folders that earlier runs left in root: every undated one (but
    // a fresh one without a lock), and the oldest dated ones until fewer than the folder
    // limit remain.
    void removeStaleFolders(const QString& root);
    bool createAndLock(const QString& folderPath);

    const QString& errorText() const { return m_errorText; }
    // Why extract found the file damaged or no project, in words a user reads, to follow
    // "The file is damaged or is not a project." ("it holds more than 1,000,000
    // entries"); empty after success and for failures on this machine's side.
    const QString& errorReason() const { return m_errorReason; }
    // The last extract could not write what it unpacked into the working folder: the
    // system's error number (ENOSPC for a full disk), 0 otherwise. The file was read and not
    // found damaged; nothing of the unpacking is left.
    int unpackSystemError() const { return m_unpackSystemError; }
    // The last extract stopped at a header of a newer format than this version reads: the
    // file is good, only too new for it.
    bool newerFormat() const { return m_newerFormat; }
    // The last extract stopped at a folder whose lock a running instance holds: the user
    // agreed to break it, and the owner still held it. The file itself was not read.
    bool lockNotBroken() const { return m_lockNotBroken; }
    // While confirmBreakLock is asked: the lock's owner is a running process that still
    // holds it, so that breaking it can only fail.
    bool lockHolderRunning() const { return m_lockHolderRunning; }
    const QString& filePath() const { return m_filePath; }
    const QString& folderPath() const { return m_folderPath; }
    const QString& renameTarget() const { return m_renameTarget; }
    bool holdsLock() const;

    // Holds the lock that another instance finds when it opens the project file at filePath:
    // the lock of the folder that its open unpacks the file into (folderName of the path and
    // of this project's UUID, which the file's header names once this project wrote it).
    // Nothing more when that is this object's own folder; otherwise that folder is made, with
    // the lock alone in it, and it goes again with the lock (a project that was never saved,
    // or one reopened beside its folder). An empty path lets go of it. False, holding what it
    // held before, only when a running instance holds that lock.
    bool holdFileLock(const QString& filePath);
    // Where holdFileLock holds the lock for the file; empty when it holds none apart.
    const QString& fileLockFolder() const { return m_fileLockFolder; }
    // Whether a running process holds a project of the file at filePath, under whatever
    // spelling of its path or other name of the file (a hard link) it was opened or saved:
    // a folder of that file under root (of any project UUID, reopened beside or not) whose
    // lock it holds. This process's own locks count only with thisProcessToo.
    static bool fileHeldByAnInstance(const QString& root, const QString& filePath, bool thisProcessToo);
    // The last create with a file path, holdFileLock or extract found the file held by
    // another running instance under another folder (another name of the file), and took
    // no lock for it.
    bool fileHeldElsewhere() const { return m_fileHeldElsewhere; }

    // The gzip members of the project file as this folder last packed it, for the next
    // packing to reuse (FileArchive::setMemberPacking).
    GzipMemberCache& packedMembers();

protected:
    void setErrorText(const QString& text) { m_errorText = text; }
    // For readHeader: the reason, when it knows one better than the header's shape.
    void setErrorReason(const QString& reason) { m_errorReason = reason; }
    // For readHeader: the header is of a newer format than this version reads.
    void setNewerFormat() { m_newerFormat = true; }

private:
    bool lockExistingFolder(const QString& folderPath, int& result);
    // The folder under root, other than except, whose lock a running process holds for the
    // file (this process's own only with thisProcessToo); empty when there is none.
    static QString heldFolderOf(const QString& root, const QString& filePath, bool thisProcessToo,
                                const QString& except);
    void releaseFileLock();
    // beforeWriting: run once every entry passed its checks, before anything is written.
    bool unpack(QIODevice& file, const QString& folderPath, ProgressHandler* progress,
                std::function<bool()> beforeWriting);
    // Removes what an ended save of filePath left beside it; only with the folder locked.
    void removeStaleSaveFiles(const QString& filePath);
    // Moves the earlier run's locked folder aside and makes and locks a fresh one in its
    // place; false, with the reason in m_errorText and that folder whole, when it cannot.
    bool moveEarlierFolderAside(const QString& folderPath);
    // Moves into the folder what the earlier run's folder holds that the file did not give.
    void takeOnEarlierFolder();
    // Moves what takeOnEarlierFolder moved back into the earlier run's folder.
    void restoreTakenOn(const QString& folderPath);
    // Puts the earlier run's folder back where it lay, unlocked, once the fresh one is gone.
    void restoreEarlierFolder(const QString& folderPath);
    // With folderPath's lock held: what runs that ended on their way left aside for it
    // goes back into it for what it lacks (but unpackedAfresh, unless it holds nothing
    // yet), the rest is removed on a worker; true when any was found.
    bool takeBackLeftAside(const QString& folderPath);
    // At close, with the locks released: see the destructor.
    void keepOneFolderOfTheFile();

    QString m_errorText;
    QString m_errorReason;
    bool m_newerFormat = false;
    bool m_lockNotBroken = false;
    bool m_fileHeldElsewhere = false;
    int m_unpackSystemError = 0;
    bool m_lockHolderRunning = false;
    int m_folderLimit;
    bool m_keepFolder;
    QString m_filePath;
    QString m_folderPath;
    // The folder that an open of the file looks for first (folderName of the file), which
    // the folder path is, or lies beside; empty without a file.
    QString m_fileFolder;
    QString m_renameTarget;
    QString m_folderInUse;
    QString m_fileLockFolderInUse;
    // The earlier run's folder, moved aside by extract (see takeOnEarlierFolder).
    QString m_earlierFolder;
    // What was moved from it into the folder, relative to both, in the order moved.
    QStringList m_takenOn;
    // What the folder holds is this object's to remove: the last extract made the folder,
    // or readied one an earlier run left and unpacked into it.
    bool m_madeFolder = false;
    std::unique_ptr<QLockFile> m_lock;
    // The lock of the file's folder, apart from the folder of this object (holdFileLock).
    std::unique_ptr<QLockFile> m_fileLock;
    QString m_fileLockFolder;
    bool m_fileLockFolderMade = false;
    std::unique_ptr<GzipMemberCache> m_packedMembers;
};
