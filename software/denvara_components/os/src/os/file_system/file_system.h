#pragma once

#include <cstddef>
#include <cstdint>

#include <QChar>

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

} // namespace FileSystem
