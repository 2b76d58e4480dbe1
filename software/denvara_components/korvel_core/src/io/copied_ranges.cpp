/*
 * Remembers, in one table per process guarded by one mutex, which bytes of a file were copied from
 * earlier files. A record is found by path but trusted only while the file identity matches. When
 * a path is recorded again and its old record describes the new source, traced carries the older
 * sources over, so one lookup can reach several generations back.
 */
#include "io/copied_ranges.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <sys/stat.h>

namespace copied_ranges_detail {

// A record traced back further than this is dropped: the packer only ever asks about the
// file it packed last, which is rarely more than a save or two (automatic ones) behind.
constexpr std::size_t MaximumGenerations = 4;
// Past this many paths, records of paths that name another file by now are dropped.
constexpr qsizetype TidyFrom = 512;

FileIdentity identityOf(const struct stat& info)
{
    FileIdentity identity;
    // Anything but a regular file keeps size -1, which record and find both take as no file.
    if (!S_ISREG(info.st_mode))
        return identity;
    identity.device = uint64_t(info.st_dev);
    identity.inode = uint64_t(info.st_ino);
    identity.size = int64_t(info.st_size);
    identity.modified = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    identity.changed = int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return identity;
}

struct Registry
{
    std::mutex mutex;
    QHash<QString, CopiedRanges::Record> records;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// One name for a file however its path was spelt.
QString keyOf(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace copied_ranges_detail

FileIdentity FileIdentity::of(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return FileIdentity();
    return copied_ranges_detail::identityOf(info);
}

FileIdentity FileIdentity::ofDescriptor(int fd)
{
    // Asks the open file itself, so the answer holds even if the path has come to name another
    // file.
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return FileIdentity();
    return copied_ranges_detail::identityOf(info);
}

namespace CopiedRanges {

// With later {to 100, from 50, length 100} and earlier {0, 1000, 80} and {120, 2000, 100}, the
// middle bytes 50 to 150 give {100, 1050, 30} and {170, 2000, 30}; the gap from 80 to 120 has no
// older origin and drops out.
std::vector<Range> traced(const std::vector<Range>& later, const std::vector<Range>& earlier)
{
    // earlier is sorted by `to`: the ranges of the middle file that each later range reads.
    std::vector<Range> result;
    for (const Range& range : later) {
        const uint64_t end = range.from + range.length;
        auto at = std::upper_bound(earlier.begin(), earlier.end(), range.from,
                                   [](uint64_t offset, const Range& r) { return offset < r.to; });
        // The range before the one found starts at or before range.from and may still reach into
        // it. One step back is enough because earlier ranges don't overlap.
        if (at != earlier.begin())
            --at;
        for (; at != earlier.end() && at->to < end; ++at) {
            const uint64_t first = std::max(range.from, at->to);
            const uint64_t last = std::min(end, at->to + at->length);
            if (first >= last)
                continue;
            result.push_back({range.to + (first - range.from), at->from + (first - at->to), last - first});
        }
    }
    std::sort(result.begin(), result.end(), [](const Range& a, const Range& b) { return a.to < b.to; });
    return result;
}

void record(const QString& path, const FileIdentity& file, const FileIdentity& source, std::vector<Range> ranges)
{
    using namespace copied_ranges_detail;
    const QString key = keyOf(path);
    Registry& shared = registry();
    const std::lock_guard lock(shared.mutex);
    if (ranges.empty() || file.size < 0) {
        shared.records.remove(key);
        return;
    }
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.to < b.to; });
    Record entry;
    entry.file = file;
    entry.sources.push_back({source, ranges});
    const auto previous = shared.records.constFind(key);
    // The old sources apply only if the old record describes the very file these ranges were
    // copied from.
    if (previous != shared.records.constEnd() && previous->file == source) {
        for (const Source& older : previous->sources) {
            if (entry.sources.size() >= MaximumGenerations)
                break;
            std::vector<Range> back = traced(ranges, older.ranges);
            // Older sources hold only bytes that also came through this one, so they would come
            // out empty too.
            if (back.empty())
                break;
            entry.sources.push_back({older.identity, std::move(back)});
        }
    }
    // Erasing invalidates `previous`, so this has to wait until its sources have been traced.
    if (shared.records.size() >= TidyFrom) {
        for (auto it = shared.records.begin(); it != shared.records.end();) {
            if (FileIdentity::of(it.key()) != it->file)
                it = shared.records.erase(it);
            else
                ++it;
        }
    }
    shared.records.insert(key, std::move(entry));
}

std::optional<Record> find(const QString& path, const FileIdentity& file)
{
    using namespace copied_ranges_detail;
    Registry& shared = registry();
    const std::lock_guard lock(shared.mutex);
    const auto found = shared.records.constFind(keyOf(path));
    if (found == shared.records.constEnd() || found->file != file || file.size < 0)
        return std::nullopt;
    // Returned as a copy, since another thread may change the table once the lock is released.
    return *found;
}

void forget(const QString& path)
{
    using namespace copied_ranges_detail;
    Registry& shared = registry();
    const std::lock_guard lock(shared.mutex);
    shared.records.remove(keyOf(path));
}

} // namespace CopiedRanges
