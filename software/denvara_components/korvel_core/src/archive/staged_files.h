#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace Archive {

// The files of one save. Each is written under a temporary name beside its final
// one; only when every file of the save has been written completely are they synced
// to disk and renamed over their final names, in the order they were staged. A save
// that fails (a full disk, a throwing callback, a process that dies) therefore
// leaves every previous file untouched, and the file staged last (the header of a
// folder database) is replaced last.
//
// A temporary is the final name followed by ".saving", which no array listing
// matches; one that a dead process left behind is overwritten by the next save.
//
// The renames of several files are not one step. With a journal (a folder
// database), the save writes and syncs a small journal naming every rename and every
// file to remove before it renames anything, and deletes it once all is done. A
// load that finds the journal completes the save (recover()); one that finds
// temporaries without it discards them. Either way it reads wholly the old or wholly
// the new files.
//
// With a journal, a file may also be changed in place (stagePatch): a save that changes a
// few objects of a large file then writes those bytes rather than the whole file again.
// The new bytes go to a temporary of their own, synced with the others and named by the
// journal before the file is touched, so a load after a crash writes them again.
// Files about to be replaced, kept open until the replacement is done. A rename over a
// file frees the file it replaces when nothing holds it open, and freeing tens of megabytes
// takes the file system a while: held open, the old file is freed when its last descriptor
// closes, which happens on a thread of its own, after the save.
class ReplacedFiles
{
public:
    ReplacedFiles() = default;
    // Closes the descriptors on another thread.
    ~ReplacedFiles();
    ReplacedFiles(const ReplacedFiles&) = delete;
    ReplacedFiles& operator=(const ReplacedFiles&) = delete;

    // Holds the regular file at path, if there is one.
    void keep(const QString& path);

private:
    std::vector<int> m_descriptors;
};

class StagedFiles
{
public:
    static constexpr const char* TemporarySuffix = ".saving";

    // Which journal entries recover() may act on: a path relative to the journal's
    // folder, of at most one folder and a name.
    using NameCheck = std::function<bool(const QString& relativePath, bool removal)>;

    StagedFiles() = default;
    // Removes every temporary not yet put in place.
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // The path to write in place of finalPath.
    QString stage(const QString& finalPath);
    // A file to delete once the staged files are in place (a file the save makes stale).
    void removeAfterCommit(const QString& path);
    bool isEmpty() const { return m_entries.empty() && m_removals.empty() && m_patches.empty(); }

    // Bytes [offset, offset + bytes.size()) of a file, as a patch leaves them.
    struct Patch
    {
        uint64_t offset = 0;
        QByteArray bytes;
    };
    // Only a journalled save changes files in place.
    bool canPatch() const { return !m_journalFolder.isEmpty(); }
    // Writes the patches of the existing file finalPath (each inside the file, which keeps
    // its length) to its temporary; commit() puts them in place. Raises std::runtime_error
    // when the temporary cannot be written.
    void stagePatch(const QString& finalPath, std::vector<Patch> patches);

    // Every staged file and removal lies in `folder` or one folder below it; commit()
    // journals them in folder/journalName.
    void setJournal(const QString& folder, const QString& journalName);
    // False: commit() keeps its order (journal, patches, renames, removals) but syncs
    // nothing, for files nobody reads after a crash of the system. True by default.
    void setDurable(bool durable) { m_durable = durable; }

    // Syncs every temporary, writes the journal if there is one, writes the patches into
    // their files and syncs them, renames every temporary over its final name, removes
    // the stale files and then the journal.
    // Raises std::runtime_error when a temporary is missing or cannot be synced, or
    // the journal cannot be written (before anything was renamed), or a rename or
    // removal fails (the journal then stays, for the next load to complete).
    void commit();
    // Removes the temporaries and forgets them.
    void discard();

    // Run before a folder database is read: completes a save that a journal in
    // folder/journalName describes, or else removes the temporaries that a save left
    // in the folder and in the given subfolders. Raises std::runtime_error when a
    // journal is damaged, names a file that `allowed` refuses, or cannot be completed.
    static void recover(const QString& folder, const QString& journalName, const QStringList& subfolders,
                        const NameCheck& allowed);

    // Called after each patched file and each rename of commit() with the number done so
    // far; lets a test end the process between two of them. Empty in the program.
    static std::function<void(std::size_t renamed)> afterRenameForTesting;

private:
    struct Entry
    {
        QString temporary;
        QString final;
    };
    struct PatchEntry
    {
        QString temporary;
        QString final;
        std::vector<Patch> patches;
    };
    void writeJournal() const;
    // Syncs the file or folder when the save is durable; true when synced or not asked to.
    bool synced(const QString& path, bool folder) const;

    std::vector<Entry> m_entries;
    std::vector<PatchEntry> m_patches;
    std::vector<QString> m_removals;
    QString m_journalFolder;
    QString m_journalName;
    bool m_durable = true;
};

} // namespace Archive
