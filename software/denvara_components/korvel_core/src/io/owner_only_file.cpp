/*
 * Works out owner-only permission bits for a path and puts them on an already open file through
 * its descriptor.
 */
#include "io/owner_only_file.h"

#include <sys/stat.h>

#include <QtCore/QFile>
#include <QtCore/QFileDevice>

namespace OwnerOnlyFile {

unsigned modeFor(const QString& targetPath)
{
    unsigned mode = 0600;
    struct stat existing {};
    // ANDing only takes bits away: an existing 0644 gives 0600, an existing 0400 gives 0400.
    if (::stat(QFile::encodeName(targetPath).constData(), &existing) == 0)
        mode &= unsigned(existing.st_mode);
    return mode;
}

bool restrict(QFileDevice& file, const QString& targetPath)
{
    const int descriptor = file.handle();
    return descriptor >= 0 && ::fchmod(descriptor, mode_t(modeFor(targetPath))) == 0;
}

} // namespace OwnerOnlyFile
