#pragma once

#include <cstdint>

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "io/copied_ranges.h"
#include "io/file_archive_detail.h"
#include "io/gzip_members.h"

// What an unpacking that keeps the gzip members leaves for the first packing after it: the
// files it wrote that are still as written, and their writing to disk started early.
namespace file_archive_detail {

// A file an unpacking wrote from one stretch of the tar stream, as it was when written.
struct UnpackedFile
{
    FileIdentity identity;
    uint64_t dataOffset = 0;
};

// The unpacked files under root that are still the files written, and settled.
GzipMemberCache::Files placedFiles(const QString& root, const QHash<QString, UnpackedFile>& written);
// Starts writing the files at paths to disk on a worker.
void startWritingBack(QStringList paths);

} // namespace file_archive_detail
