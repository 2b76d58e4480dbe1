#pragma once

#include <vector>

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
class StagedFiles
{
public:
    static constexpr const char* TemporarySuffix = ".saving";

    StagedFiles() = default;
    // Removes every temporary not yet put in place.
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // The path to write in place of finalPath.
    QString stage(const QString& finalPath);
    bool isEmpty() const { return m_entries.empty(); }

    // Syncs every temporary and renames it over its final name. Raises
    // std::runtime_error when a temporary is missing or cannot be synced (before
    // anything was renamed) or a rename fails.
    void commit();
    // Removes the temporaries and forgets them.
    void discard();

private:
    struct Entry
    {
        QString temporary;
        QString final;
    };
    std::vector<Entry> m_entries;
};

} // namespace Archive
