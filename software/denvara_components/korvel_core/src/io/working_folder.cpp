#include "io/working_folder.h"
#include "io/resource_manager.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QSysInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>

#include "archive/staged_files.h"
#include "io/file_archive.h"
#include "io/gzip_members.h"
#include "io/owner_only_file.h"
#include "os/file_system/file_system.h"
#include "os/file_system/file_utils.h"

namespace working_folder_detail {

constexpr QFileDevice::Permissions PrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
    | QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions PrivateFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

QString tr(const char* text)
{
    return QCoreApplication::translate("WorkingFolder", text);
}

struct ErrorWords
{
    int error;
    const char* words;
};

// What a failed call on a file or folder means to the user, by the system's error number.
// The words speak of the place the call was about ("this folder"); the caller's sentence
// names it.
constexpr ErrorWords SystemErrorWords[] = {
    {EACCES, QT_TRANSLATE_NOOP("WorkingFolder", "You may not write in this folder.")},
    {EPERM, QT_TRANSLATE_NOOP("WorkingFolder", "You may not write in this folder.")},
    {EROFS, QT_TRANSLATE_NOOP("WorkingFolder", "This folder is on a disk that can only be read.")},
    {ENOSPC, QT_TRANSLATE_NOOP("WorkingFolder", "The disk is full.")},
    {EDQUOT, QT_TRANSLATE_NOOP("WorkingFolder", "You have used up your space on this disk.")},
    {EFBIG, QT_TRANSLATE_NOOP("WorkingFolder", "The file is larger than this disk or the system allows.")},
    {ENOENT, QT_TRANSLATE_NOOP("WorkingFolder", "This folder does not exist.")},
    {ENOTDIR, QT_TRANSLATE_NOOP("WorkingFolder", "A part of the path is a file, not a folder.")},
    {EISDIR, QT_TRANSLATE_NOOP("WorkingFolder", "There is a folder of that name.")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("WorkingFolder", "The name is too long.")},
    {EMFILE, QT_TRANSLATE_NOOP("WorkingFolder", "Too many files are open.")},
    {ENFILE, QT_TRANSLATE_NOOP("WorkingFolder", "Too many files are open.")},
    {EIO, QT_TRANSLATE_NOOP("WorkingFolder", "The disk could not be read or written.")},
    {ELOOP, QT_TRANSLATE_NOOP("WorkingFolder", "The path leads round in a circle of links.")},
};

QString systemErrorText(int error)
{
    return WorkingFolder::systemErrorWords(error);
}

QString lockPathOf(const QString& folderPath)
{
    return folderPath + QLatin1Char('/') + QLatin1String(WorkingFolder::LOCK_FILE_NAME);
}

QString withSlash(QString root)
{
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

// A lock that only a running owner holds: age never makes it stale, an owner that has
// ended does.
std::unique_ptr<QLockFile> tryLockNow(const QString& folderPath)
{
    auto lock = std::make_unique<QLockFile>(lockPathOf(folderPath));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

// Whether a running process holds the folder's lock: the lock file kept locked by the
// system, as only its live owner keeps it. Breaking it fails then, whatever the file names;
// a file whose owner ended, or one only naming a live process, is not held so.
bool lockHeldByARunningProcess(const QString& folderPath)
{
    const QByteArray path = QFile::encodeName(lockPathOf(folderPath));
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
}

QString recordPathOf(const QString& folderPath)
{
    return folderPath + QLatin1Char('/') + QLatin1String(WorkingFolder::LOCKED_FILE_RECORD_NAME);
}

// Notes beside the folder's lock which file it is the lock of; the lock itself says more
// than the record (a folder without one is found by its name).
void recordLockedFile(const QString& folderPath, const QString& filePath)
{
    const QString identity = WorkingFolder::fileIdentity(filePath);
    if (identity.isEmpty())
        return;
    QFile record(recordPathOf(folderPath));
    if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    record.setPermissions(PrivateFile);
    record.write(identity.toUtf8());
}

QString lockedFileRecord(const QString& folderPath)
{
    QFile record(recordPathOf(folderPath));
    // A path, never more: anything longer is no record of this program's.
    if (!record.open(QIODevice::ReadOnly) || record.size() > 65536)
        return QString();
    return QString::fromUtf8(record.readAll());
}

// While held, no other instance asks whether a file is held nor takes a file's lock in
// the same root: the question and the taking are one step for each. Held for no longer
// than those few calls, and let go by the system when the process ends.
class RootClaim
{
public:
    explicit RootClaim(const QString& root)
    {
        // The root folder itself is what is locked: nothing is put in it for the claim.
        const QByteArray path = QFile::encodeName(root);
        m_descriptor = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_descriptor < 0)
            return;
        while (::flock(m_descriptor, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~RootClaim()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    RootClaim(const RootClaim&) = delete;
    RootClaim& operator=(const RootClaim&) = delete;

private:
    int m_descriptor = -1;
};

// The hidden name beside it under which extract moves a working folder aside, but for
// the six letters that make it unique.
QString asidePrefix(const QString& folderName)
{
    return QLatin1Char('.') + folderName + QStringLiteral(".earlier-");
}

// The name of the working folder that a folder named so was moved aside from; empty for
// every other name.
QString folderLeftAsideFrom(const QString& name)
{
    static const QLatin1String mark(".earlier-");
    const qsizetype at = name.lastIndexOf(mark);
    if (!name.startsWith(QLatin1Char('.')) || at <= 1 || name.size() - at - mark.size() != 6)
        return QString();
    return name.mid(1, at - 1);
}

} // namespace working_folder_detail

std::function<void()> WorkingFolder::afterMovedAsideForTesting;

WorkingFolder::WorkingFolder(bool keepFolder, int folderLimit) : m_folderLimit(folderLimit), m_keepFolder(keepFolder)
{
}

WorkingFolder::~WorkingFolder()
{
    // An earlier run's folder still aside: what the folder took from the file stands.
    removeEarlierFolder();
    m_lock.reset();
    // The file's folder, made for its lock alone, is the rename target of a project that was
    // never saved before: it goes first, so that the folder can take its place.
    releaseFileLock();
    if (m_folderPath.isEmpty())
        return;
    if (!m_renameTarget.isEmpty()) {
        QFile::rename(m_folderPath, m_renameTarget);
    } else if (!m_keepFolder) {
        FileSystem::removeRecursively(m_folderPath, false);
        m_folderPath.clear();
    } else {
        keepOneFolderOfTheFile();
    }
}

void WorkingFolder::keepOneFolderOfTheFile()
{
    if (m_fileFolder.isEmpty() || m_folderPath.isEmpty())
        return;
    const QString own = QDir::cleanPath(m_folderPath);
    const QString fileFolder = QDir::cleanPath(m_fileFolder);
    const QFileInfo file(fileFolder);
    // The file's own folder and those that opens of the file while it was open here
    // unpacked beside it ("-2", "-3"). A folder of the same file under another project's
    // UUID is what the file held before a project was saved over it: no open finds it again.
    const QString name = file.fileName();
    const qsizetype brace = name.indexOf(QLatin1Char('}'));
    const QString anyProject = brace > 0 ? QStringLiteral("\\{[0-9A-Fa-f-]{36}\\}")
                                                 + QRegularExpression::escape(name.mid(brace + 1))
                                           : QRegularExpression::escape(name);
    const QRegularExpression ofTheFile(QRegularExpression::anchoredPattern(anyProject + QStringLiteral("(-[0-9]+)?")));
    const QFileInfoList folders = QDir(file.absolutePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    // Held until they are gone, so that no other instance opens one of them meanwhile.
    std::vector<std::unique_ptr<QLockFile>> held;
    QStringList others;
    for (const QFileInfo& folder : folders) {
        const QString path = QDir::cleanPath(folder.absoluteFilePath());
        if (folder.isSymLink() || path == own || !ofTheFile.match(folder.fileName()).hasMatch())
            continue;
        auto lock = working_folder_detail::tryLockNow(path);
        // The file is open still, here (the project that replaced this one by opening it
        // again) or in another instance: each folder stays for its next open beside.
        if (!lock)
            return;
        held.push_back(std::move(lock));
        others.append(path);
    }
    // The file is no longer open: what its later opens find is its own folder, with this
    // one's content, the newest (the frame arrays rendered lately, the resources).
    // Each goes but for its lock, which goes with its release.
    for (const QString& path : others) {
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            if (entry.fileName() != QLatin1String(LOCK_FILE_NAME))
                FileSystem::removeRecursively(entry.absoluteFilePath(), false);
        }
    }
    held.clear();
    for (const QString& path : others)
        QDir().rmdir(path);
    if (own != fileFolder && !QFileInfo::exists(fileFolder)
        && ::rename(QFile::encodeName(own).constData(), QFile::encodeName(fileFolder).constData()) == 0)
        m_folderPath = fileFolder;
}

void WorkingFolder::setFilePath(const QString& path)
{
    if (path == m_filePath)
        return;
    m_filePath = path;
    const QString root = workingFolderRoot();
    if (!root.isEmpty())
        m_renameTarget = root + folderName(path, projectUuid());
}

QDateTime WorkingFolder::lastModified(const QString&) const
{
    return QDateTime();
}

int WorkingFolder::prepareExistingFolder(const QString&, QString&)
{
    return 0;
}

QStringList WorkingFolder::unpackedAfresh() const
{
    return {};
}

bool WorkingFolder::confirmBreakLock()
{
    return false;
}

bool WorkingFolder::writeHeader(QIODevice&)
{
    return true;
}

int WorkingFolder::readHeader(QIODevice&, QString&)
{
    return 0;
}

bool WorkingFolder::afterExtract(const QString&)
{
    return true;
}

bool WorkingFolder::saveToDevice(QIODevice&, int64_t&, ProgressHandler*)
{
    return false;
}

GzipMemberCache& WorkingFolder::packedMembers()
{
    if (!m_packedMembers)
        m_packedMembers = std::make_unique<GzipMemberCache>();
    return *m_packedMembers;
}

QString WorkingFolder::systemErrorWords(int error)
{
    for (const working_folder_detail::ErrorWords& entry : working_folder_detail::SystemErrorWords) {
        if (entry.error == error)
            return working_folder_detail::tr(entry.words);
    }
    // A rare failure keeps the system's own words, without its number.
    return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
}

namespace working_folder_detail {

bool renamed(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Moves into `to` what `from` holds and `to` does not, folders present in both merged
// the same way; what `to` holds already stays. Renames only: nothing is copied. What was
// moved goes into `moved`, by its path relative to both, so that it can be moved back.
void takeOnMissing(const QString& from, const QString& to, const QString& relative, const QStringList& skipped,
                   QStringList& moved)
{
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (skipped.contains(entry.fileName()))
            continue;
        const QString destination = to + QLatin1Char('/') + entry.fileName();
        const QString entryRelative =
            relative.isEmpty() ? entry.fileName() : relative + QLatin1Char('/') + entry.fileName();
        const QFileInfo existing(destination);
        if (!existing.exists() && !existing.isSymLink()) {
            if (renamed(entry.filePath(), destination))
                moved.append(entryRelative);
        } else if (entry.isDir() && !entry.isSymLink() && existing.isDir() && !existing.isSymLink()) {
            takeOnMissing(entry.filePath(), destination, entryRelative, {}, moved);
        }
    }
}

// The removals of earlier folders running on workers.
struct Removals
{
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
};

Removals& removals()
{
    static Removals instance;
    return instance;
}

// The rest of an earlier folder is most of it (the earlier database, tens of megabytes):
// removed on a worker. A process that ends first leaves it to the next open of its file
// or the next start.
void removeOnWorker(const QString& path)
{
    Removals& running = removals();
    {
        const std::lock_guard<std::mutex> lock(running.mutex);
        ++running.running;
    }
    QThreadPool::globalInstance()->start([path, &running] {
        FileSystem::removeRecursively(path, false);
        const std::lock_guard<std::mutex> lock(running.mutex);
        --running.running;
        running.done.notify_all();
    });
}

// Whether the folder holds anything besides its lock.
bool holdsMoreThanItsLock(const QString& folderPath)
{
    const QStringList entries = QDir(folderPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(entries.begin(), entries.end(),
                       [](const QString& name) {
                           return name != QLatin1String(WorkingFolder::LOCK_FILE_NAME)
                                  && name != QLatin1String(WorkingFolder::LOCKED_FILE_RECORD_NAME);
                       });
}

// Removes what an unpacking into the folder ended on its way (the process killed while it
// wrote) left in its scratch folder: with the folder's lock held, no unpacking writes there,
// and that half-written content is no part of any project. Left, it would make a folder
// that holds nothing yet look unpacked, and the next open would take it on as the
// program's own, so that it lay there for good.
void removeUnpackingLeftOvers(const QString& folderPath)
{
    const QString prefix = QLatin1String(FileArchive::SCRATCH_FOLDER_PREFIX);
    const QFileInfoList entries = QDir(folderPath).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!entry.isSymLink() && name.startsWith(prefix) && name.size() == prefix.size() + 6)
            FileSystem::removeRecursively(entry.absoluteFilePath(), false);
    }
}

} // namespace working_folder_detail

void WorkingFolder::discardFolder()
{
    if (m_folderPath.isEmpty())
        return;
    const QString folder = m_folderPath;
    m_folderPath.clear();
    m_renameTarget.clear();
    m_lock.reset();
    // Whatever extract wrote goes, once what it took on from an earlier run's folder went
    // back there; a kept folder it never wrote into (there is none once extract succeeded)
    // is left for the next open of the file.
    const bool earlier = !m_earlierFolder.isEmpty();
    if (earlier)
        restoreTakenOn(folder);
    if (m_madeFolder || !m_keepFolder || earlier)
        FileSystem::removeRecursively(folder, false);
    restoreEarlierFolder(folder);
    m_madeFolder = false;
}

bool WorkingFolder::moveEarlierFolderAside(const QString& folderPath)
{
    const QFileInfo folder(folderPath);
    // Hidden, beside it in the same root: moved there and back by renames alone.
    QTemporaryDir aside(folder.absolutePath() + QStringLiteral("/.") + folder.fileName() + QStringLiteral(".earlier-XXXXXX"));
    aside.setAutoRemove(false);
    if (!aside.isValid()) {
        const int error = errno;
        m_errorText = working_folder_detail::tr("The working folder %1 cannot be made. %2")
                          .arg(QDir::toNativeSeparators(folderPath), working_folder_detail::systemErrorText(error));
        return false;
    }
    // The lock goes with its file just before the folder moves (a lock cannot follow its
    // folder): the folder aside is left unlocked, as an earlier run leaves it, and is fresh
    // for every other instance's clean-up from its change on.
    m_lock.reset();
    if (::rename(QFile::encodeName(folderPath).constData(), QFile::encodeName(aside.path()).constData()) != 0) {
        const int error = errno;
        QDir().rmdir(aside.path());
        int kept = Extracted;
        lockExistingFolder(folderPath, kept);
        m_errorText = working_folder_detail::tr("The working folder %1 cannot be made. %2")
                          .arg(QDir::toNativeSeparators(folderPath), working_folder_detail::systemErrorText(error));
        return false;
    }
    m_earlierFolder = aside.path();
    if (!createAndLock(folderPath)) {
        const QString reason = m_errorText;
        restoreEarlierFolder(folderPath);
        m_errorText = reason;
        return false;
    }
    return true;
}

void WorkingFolder::restoreTakenOn(const QString& folderPath)
{
    // The last taken on goes back first.
    for (auto it = m_takenOn.crbegin(); it != m_takenOn.crend(); ++it)
        working_folder_detail::renamed(folderPath + QLatin1Char('/') + *it, m_earlierFolder + QLatin1Char('/') + *it);
    m_takenOn.clear();
}

void WorkingFolder::restoreEarlierFolder(const QString& folderPath)
{
    if (m_earlierFolder.isEmpty())
        return;
    restoreTakenOn(folderPath);
    const QString earlier = std::exchange(m_earlierFolder, QString());
    if (::rename(QFile::encodeName(earlier).constData(), QFile::encodeName(folderPath).constData()) != 0)
        qWarning("The earlier working folder %s could not be put back: %s", qPrintable(earlier), std::strerror(errno));
}

void WorkingFolder::takeOnEarlierFolder()
{
    if (m_earlierFolder.isEmpty() || m_folderPath.isEmpty())
        return;
    QStringList skipped = unpackedAfresh();
    skipped.append(QLatin1String(LOCK_FILE_NAME));
    skipped.append(QLatin1String(LOCKED_FILE_RECORD_NAME));
    working_folder_detail::takeOnMissing(m_earlierFolder, m_folderPath, QString(), skipped, m_takenOn);
}

void WorkingFolder::removeEarlierFolder()
{
    if (m_earlierFolder.isEmpty())
        return;
    const QString earlier = std::exchange(m_earlierFolder, QString());
    m_takenOn.clear();
    working_folder_detail::removeOnWorker(earlier);
}

bool WorkingFolder::takeBackLeftAside(const QString& folderPath)
{
    const QFileInfo folder(folderPath);
    // Only a run that holds the working folder's lock moves it aside or puts it back: with
    // the lock held here, every folder aside for it is one that a run ended on its way left.
    const QFileInfoList entries =
        QDir(folder.absolutePath()).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    working_folder_detail::removeUnpackingLeftOvers(folderPath);
    // Into a folder that holds nothing yet (the kill came before the unpacking moved what it
    // wrote into place) the earlier one goes back whole, its database too.
    QStringList skipped =
        working_folder_detail::holdsMoreThanItsLock(folderPath) ? unpackedAfresh() : QStringList();
    skipped.append(QLatin1String(LOCK_FILE_NAME));
    bool found = false;
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || working_folder_detail::folderLeftAsideFrom(entry.fileName()) != folder.fileName())
            continue;
        if (!m_earlierFolder.isEmpty() && QDir::cleanPath(entry.absoluteFilePath()) == QDir::cleanPath(m_earlierFolder))
            continue;
        found = true;
        QStringList moved;
        working_folder_detail::takeOnMissing(entry.absoluteFilePath(), folderPath, QString(), skipped, moved);
        working_folder_detail::removeOnWorker(entry.absoluteFilePath());
    }
    return found;
}

void WorkingFolder::recoverFoldersLeftAside()
{
    QString root = workingFolderRoot();
    if (root.isEmpty())
        return;
    root = working_folder_detail::withSlash(root);
    const QFileInfoList entries = QDir(root).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QStringList recovered;
    for (const QFileInfo& entry : entries) {
        const QString name = working_folder_detail::folderLeftAsideFrom(entry.fileName());
        if (name.isEmpty() || entry.isSymLink() || recovered.contains(name))
            continue;
        recovered.append(name);
        const QString folderPath = root + name;
        // A folder made here, at once, so that no other instance takes it meanwhile: the
        // one aside goes back into it whole.
        const bool made = QDir(root).mkdir(name);
        if (made)
            QFile::setPermissions(folderPath, working_folder_detail::PrivateFolder);
        auto lock = working_folder_detail::tryLockNow(folderPath);
        if (!lock)
            continue;
        takeBackLeftAside(folderPath);
        lock.reset();
        if (made && !working_folder_detail::holdsMoreThanItsLock(folderPath))
            QDir(root).rmdir(name);
    }
}

void WorkingFolder::waitForEarlierFoldersRemoved()
{
    working_folder_detail::Removals& removals = working_folder_detail::removals();
    std::unique_lock<std::mutex> lock(removals.mutex);
    removals.done.wait(lock, [&removals] { return removals.running == 0; });
}

bool WorkingFolder::holdsLock() const
{
    return m_lock && m_lock->isLocked();
}

bool WorkingFolder::holdFileLock(const QString& filePath)
{
    const QString root = workingFolderRoot();
    if (filePath.isEmpty() || root.isEmpty()) {
        releaseFileLock();
        return true;
    }
    const QString folder = QDir::cleanPath(working_folder_detail::withSlash(root) + folderName(filePath, projectUuid()));
    // Opened from the file, or saved into a folder of its own: the folder's lock is the file's.
    if (!m_folderPath.isEmpty() && folder == QDir::cleanPath(m_folderPath)) {
        releaseFileLock();
        return true;
    }
    m_fileHeldElsewhere = false;
    if (m_fileLock && folder == m_fileLockFolder)
        return true;
    const bool existed = QFileInfo(folder).isDir();
    // Beside this project's own folder, in the same root: a root that takes no new folder
    // leaves the file without its lock rather than the user's work unsaved.
    if (!existed && !QDir().mkpath(folder))
        return true;
    std::unique_ptr<QLockFile> lock;
    {
        // Whether another instance holds the file, under any name of it, and the taking of
        // its lock are one step: of two instances taking it at once, one is refused.
        const working_folder_detail::RootClaim claim(root);
        m_fileHeldElsewhere = !heldFolderOf(root, filePath, false, folder).isEmpty();
        if (!m_fileHeldElsewhere)
            lock = working_folder_detail::tryLockNow(folder);
    }
    if (!lock) {
        if (!existed)
            QDir().rmdir(folder);
        return false;
    }
    QFile::setPermissions(folder, working_folder_detail::PrivateFolder);
    QFile::setPermissions(working_folder_detail::lockPathOf(folder), working_folder_detail::PrivateFile);
    working_folder_detail::recordLockedFile(folder, filePath);
    releaseFileLock();
    m_fileLock = std::move(lock);
    m_fileLockFolder = folder;
    m_fileLockFolderMade = !existed;
    return true;
}

void WorkingFolder::releaseFileLock()
{
    if (!m_fileLock)
        return;
    // Unlocking removes the lock file: a folder made for it is empty again then, once its
    // record went first (no other instance takes the record for a held lock).
    if (m_fileLockFolderMade)
        QFile::remove(working_folder_detail::recordPathOf(m_fileLockFolder));
    m_fileLock.reset();
    if (m_fileLockFolderMade)
        QDir().rmdir(m_fileLockFolder);
    m_fileLockFolder.clear();
    m_fileLockFolderMade = false;
}

bool WorkingFolder::fileHeldByAnInstance(const QString& root, const QString& filePath, bool thisProcessToo)
{
    if (root.isEmpty() || filePath.isEmpty())
        return false;
    return !heldFolderOf(root, filePath, thisProcessToo, QString()).isEmpty();
}

QString WorkingFolder::heldFolderOf(const QString& root, const QString& filePath, bool thisProcessToo,
                                    const QString& except)
{
    if (root.isEmpty() || filePath.isEmpty())
        return QString();
    // Every folder of the file ends with the digits of its identity, whatever UUID it begins
    // with, or with them and a number when it was opened again beside the folders in use.
    // Those of versions that named folders by the path as spelt end with its digits.
    const QString identity = fileIdentity(filePath);
    QString spelt = filePath;
    spelt.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const auto digitsOf = [](const QString& path) {
        return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex());
    };
    const QString digits = QStringLiteral("(%1|%2)").arg(digitsOf(QString(identity).replace(QLatin1Char('\\'), QLatin1Char('/'))),
                                                          digitsOf(spelt));
    const QRegularExpression ofTheFile(QRegularExpression::anchoredPattern(
        QStringLiteral("\\{[0-9a-f-]+\\}-") + digits + QStringLiteral("(-[0-9]+)?")));
    const QString skipped = except.isEmpty() ? QString() : QDir::cleanPath(except);
    const QFileInfoList folders = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& folder : folders) {
        const QString path = folder.absoluteFilePath();
        if (!skipped.isEmpty() && QDir::cleanPath(path) == skipped)
            continue;
        // Another name of the file (a hard link) names another folder: its record says
        // which file its lock is.
        if (!ofTheFile.match(folder.fileName()).hasMatch()) {
            const QString recorded = working_folder_detail::lockedFileRecord(path);
            if (recorded.isEmpty() || !sameFile(recorded, identity))
                continue;
        }
        if (!working_folder_detail::lockHeldByARunningProcess(path))
            continue;
        if (thisProcessToo)
            return path;
        qint64 owner = 0;
        QString host;
        QString application;
        const bool named = QLockFile(working_folder_detail::lockPathOf(path)).getLockInfo(&owner, &host, &application);
        if (!named || owner != QCoreApplication::applicationPid() || host != QSysInfo::machineHostName())
            return path;
    }
    return QString();
}

QString WorkingFolder::fileIdentity(const QString& filePath)
{
    if (filePath.isEmpty())
        return QString();
    // A path written with backslashes (from Windows) has its folders there.
    QString slashed = filePath;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFileInfo info(QDir::cleanPath(QFileInfo(slashed).absoluteFilePath()));
    // The file's own link, followed where it leads even when nothing is there yet: a save
    // through it writes there. A circle of links ends the following.
    for (int followed = 0; info.isSymLink() && followed < 40; ++followed) {
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            break;
        info = QFileInfo(QDir::cleanPath(target));
    }
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    // The nearest folder that is there, resolved, and the rest as given.
    QFileInfo existing(info.absoluteFilePath());
    QString rest;
    while (!existing.exists() && !existing.isRoot()) {
        rest = rest.isEmpty() ? existing.fileName() : existing.fileName() + QLatin1Char('/') + rest;
        existing = QFileInfo(existing.absolutePath());
    }
    const QString canonical = existing.exists() ? existing.canonicalFilePath() : QString();
    const QString base = canonical.isEmpty() ? existing.absoluteFilePath() : canonical;
    return QDir::cleanPath(rest.isEmpty() ? base : base + QLatin1Char('/') + rest);
}

bool WorkingFolder::sameFile(const QString& one, const QString& other)
{
    if (one.isEmpty() || other.isEmpty())
        return false;
    if (fileIdentity(one) == fileIdentity(other))
        return true;
    struct stat first = {};
    struct stat second = {};
    return ::stat(QFile::encodeName(one).constData(), &first) == 0
           && ::stat(QFile::encodeName(other).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

QString WorkingFolder::folderName(const QString& filePath, const QUuid& projectUuid)
{
    QString name = projectUuid.toString(QUuid::WithBraces);
    if (filePath.isEmpty())
        return name;
    QString normalised = fileIdentity(filePath);
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QByteArray digest = QCryptographicHash::hash(normalised.toUtf8(), QCryptographicHash::Md5);
    return name + QLatin1Char('-') + QString::fromLatin1(digest.toHex());
}

void WorkingFolder::removeStaleFolders(const QString& root)
{
    const QFileInfoList folders = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The locks of the folders judged stale stay held until they are gone, so that no
    // other instance opens one of them in between.
    std::vector<std::unique_ptr<QLockFile>> held;
    std::vector<std::pair<QDateTime, QString>> dated;
    std::vector<QString> undated;
    for (const QFileInfo& folder : folders) {
        // A folder moved aside is its working folder's: taken back or removed with it, never
        // judged on its own (a running open puts it back).
        if (!working_folder_detail::folderLeftAsideFrom(folder.fileName()).isEmpty())
            continue;
        const QString path = folder.absoluteFilePath();
        const bool hasLock = QFileInfo::exists(working_folder_detail::lockPathOf(path));
        if (hasLock) {
            // A folder whose lock a running instance holds is not ours to judge.
            auto lock = working_folder_detail::tryLockNow(path);
            if (!lock)
                continue;
            held.push_back(std::move(lock));
        }
        const QDateTime modified = lastModified(path);
        if (modified.isValid()) {
            dated.emplace_back(modified, path);
            continue;
        }
        // A new folder has no lock for a moment after it is made: one without a lock that
        // changed lately is another instance's, on its way to being locked.
        const QDateTime changed = folder.lastModified().toUTC();
        if (!hasLock && changed.isValid() && qAbs(changed.secsTo(now)) < FRESH_FOLDER_SECONDS)
            continue;
        undated.push_back(path);
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t oldest = 0;
    while (dated.size() - oldest >= size_t(std::max(m_folderLimit, 0)) && oldest < dated.size())
        FileSystem::removeRecursively(dated[oldest++].second, false);
    for (const QString& path : undated)
        FileSystem::removeRecursively(path, false);
}

bool WorkingFolder::createAndLock(const QString& folderPath)
{
    const bool existed = QFileInfo::exists(folderPath);
    if (!existed && !QDir().mkpath(folderPath)) {
        const int error = errno;
        m_errorText = working_folder_detail::tr("The working folder %1 cannot be made. %2")
                          .arg(QDir::toNativeSeparators(folderPath), working_folder_detail::systemErrorText(error));
        return false;
    }
    QFile::setPermissions(folderPath, working_folder_detail::PrivateFolder);

    m_lock = std::make_unique<QLockFile>(working_folder_detail::lockPathOf(folderPath));
    if (!m_lock->lock()) {
        m_errorText = working_folder_detail::tr("Failed to lock the working folder - error %1").arg(int(m_lock->error()));
        if (!existed)
            FileSystem::removeRecursively(folderPath, false);
        return false;
    }
    QFile::setPermissions(working_folder_detail::lockPathOf(folderPath), working_folder_detail::PrivateFile);
    return true;
}

bool WorkingFolder::create(const QUuid& projectUuid, const QString& filePath, ProgressHandler*)
{
    m_errorText.clear();
    QString root = workingFolderRoot();
    if (root.isEmpty())
        return false;
    root = working_folder_detail::withSlash(root);
    if (!QFileInfo::exists(root) && QDir().mkpath(root))
        QFile::setPermissions(root, working_folder_detail::PrivateFolder);
    removeStaleFolders(root);

    const QString folderPath = root + folderName(filePath, projectUuid);
    m_fileHeldElsewhere = false;
    if (filePath.isEmpty()) {
        if (!createAndLock(folderPath))
            return false;
    } else {
        // The folder's lock is the file's (a copy saved under its path): whether another
        // instance holds the file and the taking of the lock are one step, so that of two
        // instances saving under one new name at once, one is refused before it writes.
        const working_folder_detail::RootClaim claim(root);
        m_fileHeldElsewhere = !heldFolderOf(root, filePath, false, QString()).isEmpty();
        if (m_fileHeldElsewhere || !createAndLock(folderPath))
            return false;
        working_folder_detail::recordLockedFile(folderPath, filePath);
    }
    m_filePath = filePath;
    m_folderPath = folderPath;
    m_fileFolder = filePath.isEmpty() ? QString() : folderPath;
    // A new project's folder is kept or removed as the object keeps folders, whatever an
    // earlier extract into this object left said.
    m_madeFolder = false;
    return true;
}

bool WorkingFolder::lockExistingFolder(const QString& folderPath, int& result)
{
    auto lock = working_folder_detail::tryLockNow(folderPath);
    if (!lock) {
        // The question says so before the user chooses.
        m_lockHolderRunning = working_folder_detail::lockHeldByARunningProcess(folderPath);
        const bool agreed = confirmBreakLock();
        m_lockHolderRunning = false;
        if (!agreed) {
            result = LockKept;
            return false;
        }
        auto breaker = std::make_unique<QLockFile>(working_folder_detail::lockPathOf(folderPath));
        breaker->setStaleLockTime(0);
        breaker->removeStaleLockFile();
        if (!breaker->tryLock(0)) {
            m_errorText = working_folder_detail::tr("The lock couldn't be broken.");
            m_lockNotBroken = true;
            result = ExtractFailed;
            return false;
        }
        lock = std::move(breaker);
    }
    m_lock = std::move(lock);
    QFile::setPermissions(folderPath, working_folder_detail::PrivateFolder);
    QFile::setPermissions(working_folder_detail::lockPathOf(folderPath), working_folder_detail::PrivateFile);
    return true;
}

bool WorkingFolder::unpack(QIODevice& file, const QString& folderPath, ProgressHandler* progress,
                           std::function<bool()> beforeWriting)
{
    FileArchive archive;
    archive.setProgressHandler(progress);
    archive.setBeforeWriting(std::move(beforeWriting));
    // Unpacked content stays private to the user, whatever modes the archive names.
    archive.setPermissionMasks(0600, 0700);
    // The lock this instance holds stays the folder's lock.
    archive.setReservedNames({QLatin1String(LOCK_FILE_NAME), QLatin1String(LOCKED_FILE_RECORD_NAME)});
    archive.setMemberPacking(&packedMembers());
    if (!archive.open(FileArchive::Read, &file, FileArchive::TarGzip)) {
        m_errorText = FileArchive::lastErrorText();
        // The reader's own reason where it gave one (the data end early), else the general one.
        m_errorReason = FileArchive::lastErrorReason();
        if (m_errorReason.isEmpty())
            m_errorReason = FileArchive::damagedDataReason();
        return false;
    }
    if (!archive.extractAll(folderPath)) {
        m_errorText = FileArchive::lastErrorText();
        // A write this machine refused (a full disk) says nothing of the file.
        m_unpackSystemError = FileArchive::lastSystemError();
        m_errorReason = m_unpackSystemError != 0 ? QString() : FileArchive::lastErrorReason();
        return false;
    }
    archive.close();
    return afterExtract(folderPath);
}

int WorkingFolder::extract(const QString& filePath, ProgressHandler* progress)
{
    m_errorText.clear();
    m_errorReason.clear();
    m_newerFormat = false;
    m_lockNotBroken = false;
    m_unpackSystemError = 0;
    QString root = workingFolderRoot();
    if (root.isEmpty())
        return ExtractFailed;
    root = working_folder_detail::withSlash(root);

    if (!QFileInfo::exists(filePath)) {
        m_errorText = working_folder_detail::tr("File doesn't exist");
        return ExtractFailed;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        m_errorText = error == EACCES || error == EPERM ? working_folder_detail::tr("You may not read this file.")
                                                        : working_folder_detail::systemErrorText(error);
        return ExtractFailed;
    }
    if (readHeader(file, m_errorText) < 0) {
        // A header that ends early comes back without a reason of its own.
        const bool endedEarly = m_errorText.isEmpty();
        if (endedEarly)
            m_errorText = file.size() == 0 ? working_folder_detail::tr("The file is empty")
                                           : working_folder_detail::tr("The file ends inside its header");
        if (m_errorReason.isEmpty())
            m_errorReason = file.size() == 0 ? working_folder_detail::tr("it is empty")
                            : endedEarly     ? working_folder_detail::tr("it ends inside its header")
                                             : working_folder_detail::tr("it does not begin with a project file header");
        return ExtractFailed;
    }

    const QString fileFolder = root + folderName(filePath, projectUuid());
    // The same file open in this instance keeps its folder, and the folder of its file's
    // lock, until this open has found the file good: this one unpacks beside them.
    QString folderPath = fileFolder;
    const auto inUse = [&folderPath](const QString& folder) {
        return !folder.isEmpty() && QDir::cleanPath(folderPath) == QDir::cleanPath(folder);
    };
    for (int beside = 2; inUse(m_folderInUse) || inUse(m_fileLockFolderInUse); ++beside)
        folderPath = fileFolder + QLatin1Char('-') + QString::number(beside);
    bool earlier = QFileInfo(folderPath).isDir();
    // A folder an earlier run left is moved aside only once the whole file was checked and
    // found good, just before the unpacking writes: a file refused on the way leaves that
    // folder as it was, and one refused later (its database does not load) puts it back.
    std::optional<int> prepared;
    if (!earlier) {
        if (!QFileInfo::exists(root) && QDir().mkpath(root))
            QFile::setPermissions(root, working_folder_detail::PrivateFolder);
        removeStaleFolders(root);
    }
    // Another instance that holds the file under another of its names (a hard link) holds
    // its lock in another folder: the open meets the same question as at the file's own
    // folder, and breaking a lock that a running instance holds cannot succeed.
    {
        const working_folder_detail::RootClaim claim(root);
        m_fileHeldElsewhere = !heldFolderOf(root, filePath, false, folderPath).isEmpty();
        // Another instance's open of the file may have made the folder meanwhile: its lock
        // is then asked for as an earlier run's, never waited for with the claim held.
        earlier = earlier || QFileInfo(folderPath).isDir();
        if (!m_fileHeldElsewhere && !earlier) {
            if (!createAndLock(folderPath))
                return ExtractFailed;
        }
    }
    if (m_fileHeldElsewhere) {
        m_lockHolderRunning = true;
        const bool agreed = confirmBreakLock();
        m_lockHolderRunning = false;
        if (!agreed)
            return LockKept;
        m_errorText = working_folder_detail::tr("The lock couldn't be broken.");
        m_lockNotBroken = true;
        return ExtractFailed;
    }
    if (earlier) {
        int result = Extracted;
        if (!lockExistingFolder(folderPath, result))
            return result;
        // Its record is written once the file was found good: a refused open leaves an
        // earlier run's folder as it was. Until then the folder's name tells whose it is.
        // What an earlier open of this file left aside when it ended on its way.
        takeBackLeftAside(folderPath);
    } else {
        working_folder_detail::recordLockedFile(folderPath, filePath);
        // An earlier open of this file that ended on its way left only the folder aside:
        // taken back, it is the earlier run's folder.
        earlier = takeBackLeftAside(folderPath) && working_folder_detail::holdsMoreThanItsLock(folderPath);
    }
    m_madeFolder = !earlier;
    QString notPrepared;
    const std::function<bool()> ready = [&] {
        prepared = prepareExistingFolder(folderPath, notPrepared);
        if (*prepared != Extracted)
            return false;
        if (!moveEarlierFolderAside(folderPath)) {
            notPrepared = m_errorText;
            prepared = ExtractFailed;
            return false;
        }
        if (afterMovedAsideForTesting)
            afterMovedAsideForTesting();
        return true;
    };

    const bool ok = unpack(file, folderPath, progress, earlier ? ready : std::function<bool()>());
    file.close();
    if (prepared && *prepared != Extracted) {
        // The folder could not be readied: its reason stands, and the lock stays held by
        // this object unless the folder's moving failed on the way.
        m_errorText = notPrepared;
        m_errorReason.clear();
        return *prepared;
    }
    m_filePath = filePath;
    m_folderPath = folderPath;
    m_fileFolder = fileFolder;
    if (!ok) {
        if (earlier && !prepared) {
            // Refused before the earlier run's folder was touched: it stays whole, unlocked,
            // and this object forgets it.
            m_lock.reset();
            m_filePath.clear();
            m_folderPath.clear();
            return ExtractFailed;
        }
        // A folder made for a file that does not unpack goes at once, even one that would
        // be kept, and an earlier run's folder moved aside for it comes back: nothing
        // half-unpacked is left.
        m_madeFolder = true;
        discardFolder();
        return ExtractFailed;
    }
    // What the folder holds is now this file's: an open that cannot use it removes it.
    m_madeFolder = true;
    // What the program keeps in the folder beside the file's content (its own themes,
    // rendered frame arrays) stays for the open, by renames.
    takeOnEarlierFolder();
    // The fresh folder made in place of an earlier run's has no record of its own yet.
    working_folder_detail::recordLockedFile(folderPath, filePath);
    removeStaleSaveFiles(filePath);
    return Extracted;
}

void WorkingFolder::removeStaleSaveFiles(const QString& filePath)
{
    // A save writes "<file name>.XXXXXX" beside the file (six letters or digits) and
    // renames it over the file when all is written; one that was ended on the way leaves
    // it behind. The folder's lock keeps every other instance from saving this project.
    if (!holdsLock())
        return;
    const QFileInfo target(filePath);
    const QString prefix = target.fileName() + QLatin1Char('.');
    const QFileInfoList candidates =
        target.dir().entryInfoList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& candidate : candidates) {
        const QString suffix = candidate.fileName().mid(prefix.size());
        const bool temporaryName = suffix.size() == 6 && std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
            return c.unicode() < 128 && c.isLetterOrNumber();
        });
        if (temporaryName && !candidate.isSymLink())
            QFile::remove(candidate.absoluteFilePath());
    }
}

bool WorkingFolder::save(const QString& filePath, ProgressHandler* progress)
{
    m_errorText.clear();
    removeStaleSaveFiles(filePath);
    QSaveFile file(filePath);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int error = errno;
        const QFileInfo existing(filePath);
        // A file that is there but may not be changed is refused before anything is made.
        if (existing.exists() && !existing.isDir() && !existing.isWritable())
            m_errorText = working_folder_detail::tr("You may not change this file.");
        else if (existing.isDir())
            m_errorText = working_folder_detail::tr("A folder has taken the file's name.");
        else
            m_errorText = error != 0 ? working_folder_detail::systemErrorText(error) : file.errorString();
        return false;
    }
    // Before any byte is written. A folder that keeps no modes (a FAT stick) refuses this,
    // and the file is still saved there.
    OwnerOnlyFile::restrict(file, filePath);
    int64_t size = 0;
    if (!writeHeader(file) || !saveToDevice(file, size, progress)) {
        file.cancelWriting();
        return false;
    }
    // The project file this one replaces is freed after the save, not while the user waits.
    Archive::ReplacedFiles replaced;
    replaced.keep(filePath);
    if (!file.commit()) {
        if (file.error() == QFileDevice::RenameError)
            m_errorText = working_folder_detail::tr("Failed to save file. If it already exists, it might not be writable.");
        else
            m_errorText = FileUtils::errorString(int(file.error()));
        return false;
    }
    // The rename is a change of the folder: until the folder is synced, a power cut may
    // leave it naming the file that this save replaced.
    FileSystem::syncFolderOf(filePath);
    return true;
}

QString WorkingFolder::resourceName(const ResourceManager* resources, const QUuid& resourceUuid)
{
    if (!resources || resourceUuid.isNull())
        return QString();
    return resources->resolvedPath(resourceUuid);
}
