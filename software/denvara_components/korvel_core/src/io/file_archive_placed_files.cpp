#include "io/file_archive_placed_files.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryFile>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include "io/copied_ranges.h"

namespace file_archive_detail {

// The clock that stamps changes of files: the time of its last tick.
int64_t coarseNow()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Whether the file system of folder stamps a change that follows a look at the file
// (stat) later than the change before it, even within one tick of its clock, as Linux
// file systems with fine-grained stamps on demand do: a change after a look then always
// shows. Tried on a scratch file, within one tick; false when it cannot be told.
bool changesAfterALookShow(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.stamp-probe-XXXXXX"));
    if (!probe.open())
        return false;
    const int fd = probe.handle();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int64_t before = coarseNow();
        struct stat first {};
        struct stat second {};
        if (::pwrite(fd, "a", 1, 0) != 1 || ::fstat(fd, &first) != 0 || ::pwrite(fd, "b", 1, 0) != 1
            || ::fstat(fd, &second) != 0)
            return false;
        if (coarseNow() == before)
            return first.st_ctim.tv_sec != second.st_ctim.tv_sec || first.st_ctim.tv_nsec != second.st_ctim.tv_nsec;
    }
    return false;
}

// A look at a file an unpacking wrote: its identity, and whether any change of it from now
// on gives it another identity. A file system stamps a change with the time of its clock's
// last tick, or finer: unless it stamps a change after a look later (fineAfterLook, above;
// this function looks), a file last changed within the tick that is running could be
// changed again in that tick and keep every field, so it is not settled yet.
struct Look
{
    FileIdentity identity;
    bool settled = false;
};

constexpr int64_t SecondNs = 1000000000;

Look lookAt(const QString& path, bool fineAfterLook)
{
    // Read before and after the look at the file.
    const int64_t before = coarseNow();
    Look look{FileIdentity::of(path), false};
    const int64_t after = coarseNow();
    const FileIdentity& identity = look.identity;
    if (identity.size < 0)
        return look;
    const bool wholeSeconds = identity.changed % SecondNs == 0 && identity.modified % SecondNs == 0;
    // Changed in a tick that was over before the look: a later change has a later stamp.
    // Stamped later than the clock read after the look: the file system stamps changes
    // finer than its ticks, and one after a look always later. A file system that keeps
    // whole seconds only counts in seconds.
    look.settled = fineAfterLook
                   || (wholeSeconds ? identity.changed / SecondNs < before / SecondNs
                                    : identity.changed < before || identity.changed > after);
    return look;
}

// Of the files an unpacking wrote under root, those that are still the files it wrote, now
// that they are in place, and settled: the next packing takes what it knows of their
// bytes from the members just read instead of reading them. A file changed since it was
// written, or not settled, is left out and read by that packing.
GzipMemberCache::Files placedFiles(const QString& root, const QHash<QString, UnpackedFile>& written)
{
    GzipMemberCache::Files files;
    if (written.isEmpty())
        return files;
    const bool fineAfterLook = changesAfterALookShow(root);
    // Moving a file into place may have changed its status time, never its bytes or times.
    const auto asWritten = [](const FileIdentity& placed, const FileIdentity& was) {
        return placed.size > 0 && placed.size == was.size && placed.device == was.device && placed.inode == was.inode
               && placed.modified == was.modified;
    };
    QStringList waiting;
    int64_t latestChange = 0;
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        const QString path = root + QLatin1Char('/') + it.key();
        const Look look = lookAt(path, fineAfterLook);
        if (!asWritten(look.identity, it.value().identity))
            continue;
        if (look.settled) {
            files.insert(GzipMemberCache::fileKey(path), {look.identity, it.value().dataOffset});
        } else {
            waiting.append(it.key());
            latestChange = std::max(latestChange, look.identity.changed);
        }
    }
    // The files written in the tick that is running settle when it ends, within a few
    // milliseconds: that is waited for (not a whole second), as reading them at the first
    // save costs more.
    if (waiting.isEmpty() || latestChange % SecondNs == 0)
        return files;
    const QDeadlineTimer deadline(20);
    while (coarseNow() <= latestChange && !deadline.hasExpired())
        QThread::msleep(1);
    for (const QString& relative : waiting) {
        const QString path = root + QLatin1Char('/') + relative;
        const Look look = lookAt(path, fineAfterLook);
        const UnpackedFile& was = written[relative];
        if (look.settled && asWritten(look.identity, was.identity))
            files.insert(GzipMemberCache::fileKey(path), {look.identity, was.dataOffset});
    }
    return files;
}

// Writes the files to disk on a worker, out of the way of the open that unpacked them:
// the first save after an open syncs the file it writes, and that sync commits the file
// system's journal, which first waits for whatever earlier files it has not written yet
// (the whole project, for as long as the system lets dirty data wait) and, where blocks are
// discarded as they are freed, discards the folder the open removed. The worker starts
// every file's writing, then syncs the last one, which commits the journal once everything
// is written, so that the save finds nothing of the open's left to wait for.
void startWritingBack(QStringList paths)
{
#ifdef __linux__
    if (paths.isEmpty())
        return;
    QThreadPool::globalInstance()->start([paths = std::move(paths)] {
        int last = -1;
        for (const QString& path : paths) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0)
                continue;
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            if (last >= 0)
                ::close(last);
            last = fd;
        }
        if (last >= 0) {
            ::fdatasync(last);
            ::close(last);
        }
    });
#else
    Q_UNUSED(paths);
#endif
}

} // namespace file_archive_detail
