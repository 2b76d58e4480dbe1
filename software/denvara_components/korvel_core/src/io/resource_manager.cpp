/*
 * Keeps a table of files keyed by UUID, fed by external paths, imports and folder scans, and
 * resolves, copies and packs those files. Every entry goes in through append, which keeps the
 * vector and its two index maps in step. A content lookup goes through the fingerprint map and
 * then compares bytes. The counts kept by setResourceUse decide which files copyUsedIntoFolder
 * copies and, apart from those always included, which ones packResources packs. A folder copy is
 * resolved only after its folder was registered by a scan or a copy.
 */
#include "io/resource_manager.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include "core/progress_handler.h"
#include "io/file_archive.h"
#include "os/file_system/file_system.h"

namespace resource_manager_detail {

constexpr qint64 FingerprintReadSize = 1024;
// A whole multiple of the read size: a long file is hashed in 1024 full reads, exactly 1 MiB.
constexpr qint64 FingerprintLimit = 1024 * 1024;
constexpr qint64 CompareBlockSize = 64 * 1024;

// Zero is answered apart because __builtin_ctz is undefined for it. 0x10 gives 4, and 0x14 gives
// 2.
int lowestBitIndex(uint32_t bits)
{
    return bits == 0 ? -1 : __builtin_ctz(bits);
}

QString tr(const char* text)
{
    return QCoreApplication::translate("ResourceManager", text);
}

} // namespace resource_manager_detail

// The complete suffix starts at the first dot, so "a.tar.gz" gives "{uuid}.tar.gz". Characters
// that Latin-1 lacks come out of the conversion as "?", which is then dropped, as is a question
// mark that was really in the name.
QString ResourceEntry::archiveName() const
{
    QByteArray suffix = QFileInfo(currentFile()).completeSuffix().toLatin1();
    suffix.replace("?", "");
    const QString name = uuid.toString(QUuid::WithBraces);
    return suffix.isEmpty() ? name : name + QLatin1Char('.') + QString::fromLatin1(suffix);
}

// Reads the counters, not usageFlags: a resource that addResource has only flagged is not in use
// until setResourceUse counts it.
bool ResourceEntry::hasUse(uint32_t mask) const
{
    for (int i = 0; i < 32; ++i) {
        // The unsigned 1u keeps the shift defined up to bit 31.
        if ((mask & (1u << i)) && useCounts[size_t(i)] > 0)
            return true;
    }
    return false;
}

QByteArray ResourceManager::fingerprint(QIODevice& device)
{
    using namespace resource_manager_detail;
    QCryptographicHash hash(QCryptographicHash::Md5);
    char buffer[FingerprintReadSize];
    qint64 total = 0;
    while (total < FingerprintLimit) {
        const qint64 count = device.read(buffer, FingerprintReadSize);
        if (count <= 0)
            break;
        hash.addData(QByteArrayView(buffer, count));
        total += count;
        // A short read is taken as the end: a file of 1500 bytes is read as 1024 and 476, and the
        // loop stops there. One of 2048 bytes needs a third read, which returns 0.
        if (count < FingerprintReadSize)
            break;
    }
    // The size tells apart files that agree in their first MiB but differ in length.
    hash.addData(QByteArray::number(device.size()));
    return hash.result();
}

// The empty result differs from the fingerprint of an empty file, which is a full 16-byte digest.
// Unreadable files therefore share one key in the fingerprint map, and sameContent keeps them
// apart because it cannot open them.
QByteArray ResourceManager::fingerprintFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return fingerprint(file);
}

bool ResourceManager::sameContent(const QString& pathA, const QString& pathB)
{
    using resource_manager_detail::CompareBlockSize;
    QFile a(pathA);
    QFile b(pathB);
    if (pathA.isEmpty() || pathB.isEmpty() || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    // The cheap tests come first: different sizes, or two names that lead to one file, settle the
    // answer without reading any content.
    if (a.size() != b.size())
        return false;
    const QString canonicalA = QFileInfo(pathA).canonicalFilePath();
    if (!canonicalA.isEmpty() && canonicalA == QFileInfo(pathB).canonicalFilePath())
        return true;
    for (;;) {
        const QByteArray blockA = a.read(CompareBlockSize);
        const QByteArray blockB = b.read(CompareBlockSize);
        if (blockA != blockB)
            return false;
        // An empty block means the end or a failed read, so equality is reported only when neither
        // file has an error and both are at their end.
        if (blockA.isEmpty())
            return !a.error() && !b.error() && a.atEnd() && b.atEnd();
    }
}

// The pointer leads into m_entries and is valid only until the next append, which may move the
// vector.
const ResourceEntry* ResourceManager::find(const QUuid& uuid) const
{
    const auto found = m_byUuid.find(uuid);
    return found == m_byUuid.end() ? nullptr : &m_entries[found->second];
}

// Callers may change uses and paths through the pointer, but not the UUID or the fingerprint: the
// index maps hold copies of those as keys.
ResourceEntry* ResourceManager::findEntry(const QUuid& uuid)
{
    const auto found = m_byUuid.find(uuid);
    return found == m_byUuid.end() ? nullptr : &m_entries[found->second];
}

// The maps copy their keys from the entry, so it is moved into the vector last. The UUID must be
// new: emplace would keep the old index for one already there, so callers check first or create a
// fresh one.
void ResourceManager::append(ResourceEntry entry)
{
    const size_t index = m_entries.size();
    m_byUuid.emplace(entry.uuid, index);
    m_byFingerprint.emplace(entry.fingerprint, index);
    m_entries.push_back(std::move(entry));
}

// An entry whose file has gone or cannot be read is passed over, since sameContent has to open
// both files.
const ResourceEntry* ResourceManager::findSameContent(const QByteArray& fingerprint, const QString& path) const
{
    const auto [first, last] = m_byFingerprint.equal_range(fingerprint);
    for (auto it = first; it != last; ++it) {
        const ResourceEntry& entry = m_entries[it->second];
        if (sameContent(path, entry.currentFile()))
            return &entry;
    }
    return nullptr;
}

ResourceManager::AddResult ResourceManager::addResource(uint32_t usageBit, const QUuid& uuid, const QString& path)
{
    if (uuid.isNull())
        return {uuid, Known};
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {uuid, Unreadable};
    const QByteArray print = fingerprint(file);
    file.close();

    ResourceEntry* entry = findEntry(uuid);
    if (!entry) {
        ResourceEntry added;
        added.uuid = uuid;
        added.fingerprint = print;
        added.externalPath = path;
        // Only the flag is set here; the use itself is counted by setResourceUse.
        added.usageFlags = usageBit;
        append(std::move(added));
        return {uuid, Added};
    }
    // An equal fingerprint only says that the first MiB and the size agree.
    if (entry->fingerprint == print && sameContent(path, entry->currentFile())) {
        entry->usageFlags |= usageBit;
        return {uuid, Known};
    }
    // The existing entry stays as it is, and the usage bit is not added to it either.
    return {uuid, Conflict};
}

// A file that cannot be read matches no entry, so it gets a new one with an empty fingerprint.
QUuid ResourceManager::importFile(const QString& path)
{
    const QByteArray print = fingerprintFile(path);
    if (const ResourceEntry* same = findSameContent(print, path))
        return same->uuid;
    ResourceEntry added;
    added.uuid = QUuid::createUuid();
    added.fingerprint = print;
    added.externalPath = path;
    // This mark is what lets resolvedPath hand out the external path.
    added.imported = true;
    // Taken before the entry is moved away.
    const QUuid uuid = added.uuid;
    append(std::move(added));
    return uuid;
}

QUuid ResourceManager::findByContent(const QString& path) const
{
    const ResourceEntry* same = findSameContent(fingerprintFile(path), path);
    return same ? same->uuid : QUuid();
}

// Gives the path unchecked; the file may be gone or lie anywhere. Use resolvedPath before opening
// it.
QString ResourceManager::resourcePath(const QUuid& uuid) const
{
    const ResourceEntry* entry = find(uuid);
    return entry ? entry->currentFile() : QString();
}

bool ResourceManager::hasUse(const QUuid& uuid, uint32_t mask) const
{
    const ResourceEntry* entry = find(uuid);
    return entry && entry->hasUse(mask);
}

// Expects a single bit, as only the lowest one is counted. For bit 4, two uses bring counter 2 to
// 2; the first release leaves 1 and the flag, the second reaches 0 and clears the flag. A release
// at zero is ignored, so the unsigned counter cannot wrap.
void ResourceManager::setResourceUse(const QUuid& uuid, uint32_t usageBit, bool used)
{
    if (uuid.isNull())
        return;
    ResourceEntry* entry = findEntry(uuid);
    const int index = resource_manager_detail::lowestBitIndex(usageBit);
    if (!entry || index < 0)
        return;
    uint32_t& count = entry->useCounts[size_t(index)];
    if (used) {
        ++count;
        entry->usageFlags |= usageBit;
    } else if (count > 0) {
        if (--count == 0)
            entry->usageFlags &= ~usageBit;
    }
}

void ResourceManager::addResourceFolder(const QString& folder)
{
    // Cleaned, so that "/p/res/" and "/p/res" are one folder and resolvedPath can compare by plain
    // equality.
    const QString cleaned = QDir::cleanPath(folder);
    if (std::find(m_resourceFolders.begin(), m_resourceFolders.end(), cleaned) == m_resourceFolders.end())
        m_resourceFolders.push_back(cleaned);
}

QString ResourceManager::resolvedPath(const QUuid& uuid, QString* errorText) const
{
    using resource_manager_detail::tr;
    const auto fail = [errorText](const QString& text) {
        if (errorText)
            *errorText = text;
        return QString();
    };
    const ResourceEntry* entry = find(uuid);
    if (!entry)
        return fail(tr("The resource %1 is not part of the project.").arg(uuid.toString(QUuid::WithBraces)));
    if (entry->folderPath.isEmpty()) {
        // Without a folder copy, only an imported file passes; a path that came in through
        // addResource is refused.
        if (entry->imported && !entry->externalPath.isEmpty())
            return entry->externalPath;
        return fail(tr("The resource file %1 lies outside the project's resource folder.")
                        .arg(QDir::toNativeSeparators(entry->externalPath)));
    }
    // Both sides with every link resolved: a link inside the folder that points out of it,
    // or a folder reached through such a link, is refused.
    const QFileInfo file(entry->folderPath);
    // Empty for a missing file and for a link that leads nowhere. The isFile test then refuses a
    // folder of that name.
    const QString canonicalFile = file.canonicalFilePath();
    if (canonicalFile.isEmpty() || !QFileInfo(canonicalFile).isFile())
        return fail(tr("The resource file %1 does not exist.").arg(QDir::toNativeSeparators(entry->folderPath)));
    const QString canonicalParent = QFileInfo(canonicalFile).absolutePath();
    for (const QString& folder : m_resourceFolders) {
        const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
        // Both the resolved parent and the parent as written must be the registered folder, so a
        // file in a subfolder is refused, and so is a path that reaches the folder through a link
        // elsewhere. A folder that no longer exists has an empty canonical path and is skipped.
        if (!canonicalFolder.isEmpty() && canonicalFolder == canonicalParent
            && QDir::cleanPath(file.absolutePath()) == folder)
            return canonicalFile;
    }
    return fail(tr("The resource file %1 lies outside the project's resource folder.")
                    .arg(QDir::toNativeSeparators(entry->folderPath)));
}

void ResourceManager::scanFolder(const QString& folder)
{
    addResourceFolder(folder);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        // Cuts at the first dot, undoing archiveName: "{uuid}.tar.gz" gives "{uuid}". Without a
        // dot the index is -1, and left then returns the whole name.
        const QUuid uuid = QUuid::fromString(QStringView(name).left(name.indexOf(QLatin1Char('.'))));
        // Names that are no UUID are ignored, and a UUID already in the table keeps its entry.
        // Scanned entries start with no flags and no uses.
        if (uuid.isNull() || m_byUuid.count(uuid))
            continue;
        ResourceEntry entry;
        entry.uuid = uuid;
        entry.folderPath = QDir::cleanPath(folder + QLatin1Char('/') + name);
        entry.fingerprint = fingerprintFile(entry.folderPath);
        entry.inFolder = true;
        append(std::move(entry));
    }
}

bool ResourceManager::copyUsedIntoFolder(const QString& folder, uint32_t mask)
{
    addResourceFolder(folder);
    bool folderExists = QFileInfo(folder).isDir();
    bool allCopied = true;
    for (ResourceEntry& entry : m_entries) {
        if ((mask & entry.usageFlags) == 0) {
            // Only the mark is cleared; the folder path and the file itself stay.
            if (!entry.folderPath.isEmpty())
                entry.inFolder = false;
            continue;
        }
        // Skips what already has a folder copy and what is flagged for the mask without a counted
        // use.
        if (!entry.folderPath.isEmpty() || !entry.hasUse(mask))
            continue;
        // The folder is made when the first copy is due, so a project with nothing to copy gets
        // none.
        if (!folderExists) {
            if (!FileSystem::makeOwnerOnlyFolders(folder))
                return false;
            folderExists = true;
        }
        // The entry still points at the external file here, so the name takes its suffix from the
        // source.
        const QString destination = QDir::cleanPath(folder + QLatin1Char('/') + entry.archiveName());
        // QFile::copy does not overwrite, so a file already at the destination counts as a failure
        // too. The other resources are still tried.
        if (!QFile::copy(entry.externalPath, destination)) {
            allCopied = false;
            continue;
        }
        // The working folder is private to the user; the copy may come from anywhere.
        QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        entry.externalPath.clear();
        entry.folderPath = destination;
        entry.inFolder = true;
    }
    return allCopied;
}

void ResourceManager::rebaseFolderPaths(const QString& oldFolder, const QString& newFolder)
{
    const QString oldPrefix = QDir::cleanPath(oldFolder);
    const QString newPrefix = QDir::cleanPath(newFolder);
    // The registered folders move along with the copies, or resolvedPath would refuse every moved
    // file. From "/a/old" to "/b/new", "/a/old/res" becomes "/b/new/res". The length test comes
    // before at(), which must not read past the end of an equal path.
    for (QString& folder : m_resourceFolders) {
        if (folder.startsWith(oldPrefix, Qt::CaseSensitive)
            && (folder.size() == oldPrefix.size() || folder.at(oldPrefix.size()) == QLatin1Char('/')))
            folder = QDir::cleanPath(newPrefix + folder.mid(oldPrefix.size()));
    }
    for (ResourceEntry& entry : m_entries) {
        // Every folder copy moves, also one that is not the current file for the last
        // save's mask: its old place goes away with the old folder, while its copy is in
        // the new one. Only whole folder names match ("/p/{id}" is no parent of "/p/{id}-x").
        const QString& path = entry.folderPath;
        if (path.startsWith(oldPrefix, Qt::CaseSensitive)
            && (path.size() == oldPrefix.size() || path.at(oldPrefix.size()) == QLatin1Char('/') || oldPrefix.endsWith(QLatin1Char('/'))))
            entry.folderPath = newPrefix + path.mid(oldPrefix.size());
    }
}

bool ResourceManager::packResources(FileArchive& archive, const QString& prefix, uint32_t mask,
                                    const std::set<QUuid>& alwaysIncluded, const std::set<QUuid>& contentOmitted,
                                    ProgressHandler* progress, QString* errorText) const
{
    using resource_manager_detail::tr;
    const QString namePrefix = prefix.endsWith(QLatin1Char('/')) ? prefix : prefix + QLatin1Char('/');
    const auto fail = [&](const QString& file, const QString& entryName) {
        if (errorText) {
            // The archive's own reason comes first; only without one does the file's presence on
            // disk choose the wording.
            QString reason = FileArchive::lastErrorText();
            if (reason.isEmpty())
                reason = QFileInfo::exists(file) ? tr("it is no readable file") : tr("the file does not exist");
            *errorText = tr("The resource %1 could not be added to the project file as %2: %3")
                             .arg(QDir::toNativeSeparators(file), entryName, reason);
        }
        return false;
    };

    // Collected first, because the progress stage needs the number of files before the first is
    // added. Empty entries are written during this pass and do not count as progress.
    std::vector<std::pair<QString, QString>> queue;
    for (const ResourceEntry& entry : m_entries) {
        // Needs both a counted use and a flag within the mask; alwaysIncluded overrides a missing
        // use.
        const bool used = entry.hasUse(mask) && (mask & entry.usageFlags) != 0;
        if (!used && !alwaysIncluded.count(entry.uuid))
            continue;
        const QString entryName = namePrefix + entry.archiveName();
        if (contentOmitted.count(entry.uuid)) {
            if (!archive.addEmptyFile(entryName))
                return fail(entry.currentFile(), entryName);
        } else {
            queue.emplace_back(entry.currentFile(), entryName);
        }
    }
    if (queue.empty())
        return true;

    if (progress)
        progress->beginStage(queue.size(), 0);
    ProgressStageGuard stage(progress);
    uint64_t done = 0;
    for (const auto& [file, entryName] : queue) {
        if (!archive.addPath(file, entryName))
            return fail(file, entryName);
        // Checked after each file, so the one just added stays in the archive and the rest are
        // left out.
        if (progress && progress->isCancelled())
            break;
        if (progress)
            progress->setPosition(++done);
    }
    return true;
}
