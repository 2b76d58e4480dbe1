#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

class FileArchive;
class ProgressHandler;
class QIODevice;

// The kinds of project object that use resources, one bit each. The project's save mask
// is made of these bits.
namespace ResourceUsage {
enum : uint32_t {
    BackgroundElements = 2,
    MediaClips = 4,
    Masks = 16,
    TouchStations = 32,
    DmxRecordings = 64,
    FixtureTypes = 128,
};
} // namespace ResourceUsage

// One external file of a project, known by its UUID.
struct ResourceEntry
{
    QUuid uuid;
    // MD5 of the first MiB and the size; empty when the file could not be read.
    QByteArray fingerprint;
    // The file outside the working folder; empty once it lives in the folder.
    QString externalPath;
    // Its copy inside the working folder; empty while there is none.
    QString folderPath;
    // Uses per usage bit: counter i counts the uses of bit 2^i.
    std::array<uint32_t, 32> useCounts{};
    uint32_t usageFlags = 0;
    // The folder copy is the current file.
    bool inFolder = false;
    // The external file was picked by the user in this session (importFile), not read
    // from the project's objects.
    bool imported = false;

    // The folder copy when there is one, else the external file.
    const QString& currentFile() const { return folderPath.isEmpty() ? externalPath : folderPath; }
    // "{uuid}.suffix" from the current file's complete suffix, as far as Latin-1 holds it;
    // "{uuid}" when nothing of the suffix is left. The same name inside the project file
    // and the working folder, so a later scan recognises it.
    QString archiveName() const;
    bool hasUse(uint32_t mask) const;
};

// The table of a project's resources: which file each resource UUID stands for, a content
// fingerprint so that a file imported twice is one resource, and how often each kind of
// project object uses it. It is rebuilt every time a project is activated and is not
// stored.
//
// The fingerprint only finds candidates: two files are one resource only when their whole
// contents are equal, so files that share their first MiB and their size stay apart.
class ResourceManager
{
public:
    // What addResource did.
    enum AddStatus
    {
        // The file could not be read; nothing changed.
        Unreadable = 0,
        // The UUID stands for a file with other content; the table keeps the first one.
        Conflict = 1,
        // A null UUID (nothing changed), or the same content again (the bit was added).
        Known = 2,
        Added = 3,
    };

    struct AddResult
    {
        QUuid uuid;
        int status = Unreadable;
    };

    // MD5 of reads of up to 1024 bytes from the device's position, stopping after a
    // failed or short read or once 1 MiB was read, followed by the decimal text of the
    // device's total size.
    static QByteArray fingerprint(QIODevice& device);
    // The fingerprint of a file; empty when it cannot be opened.
    static QByteArray fingerprintFile(const QString& path);
    // Whether both files can be read and hold the same bytes.
    static bool sameContent(const QString& pathA, const QString& pathB);

    AddResult addResource(uint32_t usageBit, const QUuid& uuid, const QString& path);
    // The resource that holds the file's content, or a new one for it.
    QUuid importFile(const QString& path);
    // The first resource, in fingerprint order, with the file's content; null when none.
    QUuid findByContent(const QString& path) const;
    // The resource's current file; empty for an unknown UUID.
    QString resourcePath(const QUuid& uuid) const;
    // The resource's current file, for opening: a folder copy only when it lies, with every
    // link resolved, directly inside a resource folder of the project, and an external
    // file only when the user picked it in this session. A path taken from a project file
    // (absolute, with "..", or a link) is never followed out of the resource folders.
    // Empty, with a translated reason in errorText, for anything else.
    QString resolvedPath(const QUuid& uuid, QString* errorText = nullptr) const;
    // The folders whose files the table holds as folder copies.
    const std::vector<QString>& resourceFolders() const { return m_resourceFolders; }
    bool hasUse(const QUuid& uuid, uint32_t mask) const;
    // Counts one use more or less of the usage bit (its lowest set bit).
    void setResourceUse(const QUuid& uuid, uint32_t usageBit, bool used);

    // Enters the files of the folder named by a UUID as folder copies.
    void scanFolder(const QString& folder);
    // Copies the external files of the resources that the mask's kinds use into the
    // folder. False when the folder could not be made or a copy failed; a resource whose
    // copy failed keeps its external file.
    bool copyUsedIntoFolder(const QString& folder, uint32_t mask);
    // Moves the folder copies below oldFolder to the same places below newFolder, whether
    // or not they are the current file.
    void rebaseFolderPaths(const QString& oldFolder, const QString& newFolder);
    // Adds the used resources, and those always included, to the archive under the
    // prefix; resources whose content is omitted get empty entries. False, with the
    // reason in errorText, as soon as a resource cannot be added: a project file must not
    // lack a resource it refers to. Cancellation stops the packing with true; the caller
    // checks the handler.
    bool packResources(FileArchive& archive, const QString& prefix, uint32_t mask, const std::set<QUuid>& alwaysIncluded,
                       const std::set<QUuid>& contentOmitted, ProgressHandler* progress, QString* errorText = nullptr) const;

    const ResourceEntry* find(const QUuid& uuid) const;
    // In insertion order.
    const std::vector<ResourceEntry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

private:
    ResourceEntry* findEntry(const QUuid& uuid);
    void append(ResourceEntry entry);
    // The first entry with this fingerprint whose file holds the same bytes as path.
    const ResourceEntry* findSameContent(const QByteArray& fingerprint, const QString& path) const;

    // Insertion order; entries are never removed, so the indexes below stay valid.
    std::vector<ResourceEntry> m_entries;
    std::map<QUuid, size_t> m_byUuid;
    // Equal fingerprints keep their insertion order (multimap inserts at the upper bound).
    std::multimap<QByteArray, size_t> m_byFingerprint;
    // Cleaned paths of the folders given to scanFolder and copyUsedIntoFolder.
    std::vector<QString> m_resourceFolders;

    void addResourceFolder(const QString& folder);
};
