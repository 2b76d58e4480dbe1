#pragma once

#include <cstddef>
#include <cstdint>

#include <QChar>
#include <QFileDevice>

class QString;

namespace FileSystem {

// Makes a user-given name usable as one file name: removes control characters,
// replaces each of \ / ? | * ^ < > : " by `replacement` and drops one leading
// ".". A name that would still be "." or ".." has its dots replaced as well
// (or becomes empty when `replacement` is itself a dot), so the result never
// names a folder. Changes `name` and returns it.
QString sanitiseFileName(QString& name, QChar replacement);

// Copies a file, or a folder with everything in it, to `destination`. Both
// paths must be absolute. Symbolic links are copied as links and never
// followed. Existing files are not overwritten: such an entry fails. Entries
// inside a folder are copied with stop-on-error set; `stopOnError` decides
// whether a failed entry of the top folder ends the copy (false) or is passed
// over (the result is then true).
bool copyRecursively(const QString& source, const QString& destination, bool stopOnError);

// Removes a file, or a folder with everything in it; `keepFolder` empties the
// folder and leaves it in place. `path` must be absolute. Symbolic links are
// removed as links and never followed, `path` itself included. Returns false
// at the first entry that could not be removed.
bool removeRecursively(const QString& path, bool keepFolder);

// Reads exactly `length` bytes at `offset` of an open file, retrying reads that a signal
// interrupts or that return less; false on failure or an early end.
bool readFullyAt(int fd, char* buffer, std::size_t length, uint64_t offset);

// What the program writes inside its private working folders is its user's alone:
// folders 0700, files 0600, whatever the umask.
inline constexpr QFileDevice::Permissions OwnerOnlyFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Makes the folder and its missing parents, each 0700 (less what the umask takes away);
// folders already there keep their modes. True when the path is then a folder.
bool makeOwnerOnlyFolders(const QString& path);

// Flushes a file's contents, or a folder's entries, to the disk; false when it cannot be
// opened or synced. A file renamed into place survives a power cut only once its folder
// is synced too (syncFolderOf).
bool syncToDisk(const QString& path, bool isFolder);
// Syncs the folder that holds `path`.
bool syncFolderOf(const QString& path);

// Tests watch what is synced, in order; null stops the watch. Not for the program.
using SyncObserver = void (*)(const QString& path, bool isFolder);
void setSyncObserver(SyncObserver observer);

} // namespace FileSystem
