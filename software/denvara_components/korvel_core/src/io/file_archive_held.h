#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <QtCore/QString>

#include "io/file_archive_detail.h"
#include "io/gzip_members.h"

// The content that the checking pass of an unpacking holds in memory between its read of
// the archive and the writing, so that an ordinary project is read once.
namespace file_archive_detail {

// Memory for held content, taken in order: reserved as address space of the bound and
// backed as it is used, in huge pages where the system gives them, so that holding the
// content of a large project costs little more than reading it. The mapping is kept for
// the next arena of the same bound unless told otherwise, with the memory the writing did
// not give back (see releaseRange(); all of it after a refused archive): the next unpacking
// then neither maps it nor clears what it still has. Measured with
// BM_UnpackWithHeldMemoryKept before the writing gave memory back (64 MiB of content,
// Release, on a busy machine, medians of 8 runs), keeping saved processor time only:
// 298 ms against 319 ms and 315 ms against 353 ms, 7 to 11%, while the wall time stayed
// the same (298 against 290 ms, 316 against 317 ms), since the worker that makes fresh
// memory ready runs beside the reading.
class HeldArena final : public GzipMemberReader::Placement
{
public:
    // kept: whether the memory is kept for the next arena of this capacity when done.
    HeldArena(int64_t capacity, bool kept);
    ~HeldArena();
    HeldArena(const HeldArena&) = delete;
    HeldArena& operator=(const HeldArena&) = delete;

    // Appends the bytes; false when they do not fit or no memory is to be had.
    bool append(const char* bytes, std::size_t size);
    std::size_t used() const { return m_used; }
    const char* at(std::size_t offset) const { return m_base + offset; }
    // Nothing in [start, end) is read again: the memory of the whole huge pages there goes
    // back to the system at once; answers where the memory given back ends (start when
    // none was). Writing the held files takes as much fresh memory for the files' pages as
    // the content holds; given back as the writing goes, the memory just read serves the
    // pages next written, where fresh memory (which this system clears, and a guest's host
    // may first have to back) costs about four times as much as the copy
    // (BM_OpenLargeProject, 84 MB of content: its first unpack 0.08-0.09 s against
    // 0.16-0.17 s before, later ones 0.08 against 0.11 s). Safe beside other writers that
    // read other stretches.
    std::size_t releaseRange(std::size_t start, std::size_t end);

    // Room behind what is held for the gzip reader to unpack into (the reader's own buffer
    // is used when null): the tar stream then lies in the arena as it is read, and the
    // entries' data are held where they lie instead of being copied out of a buffer.
    char* window(std::size_t& room);
    // The reader unpacked count bytes into the window last given.
    void windowFilled(std::size_t count) { grow(count); }
    // No more windows: nothing more is held.
    void stopWindows();
    // Where the gzip reader's workers may unpack a member that lies `ahead` bytes behind
    // the next window, so that the reader's copy into the window is none (the members
    // of a large project are most of its unpacking): in the arena where that window and
    // the ones after it will lie, while windows are given and the member fits with a
    // whole window's room behind it (so the windows it is read into never stop for want
    // of room); null otherwise.
    char* placeAt(std::size_t ahead, std::size_t length) override;
    // Nothing more is taken in: memory is no longer made ready ahead of it.
    void stopPreparing();
    // Where bytes lie in the arena when they lie in what it holds; -1 otherwise.
    int64_t offsetOf(const char* bytes, std::size_t size) const;

    // The capacity of the memory kept for the next arena; 0 when none is kept.
    static std::size_t spareCapacity();

private:
    // As large as the reader's own buffer; a smaller rest is not worth a read.
    static constexpr std::size_t MaxWindow = std::size_t(1) << 20;
    static constexpr std::size_t MinWindow = std::size_t(64) << 10;
    // The memory is made ready in steps of a huge page, ahead of what is held by as much
    // as is held (at least 4 MiB, at most 32 MiB), so that a small archive makes little
    // ready that it does not use.
    static constexpr std::size_t ReadyStep = std::size_t(2) << 20;
    std::size_t readyWanted(std::size_t used) const;

    void grow(std::size_t count);

    // Fresh memory is cleared by the system when first written, page by page, which costs
    // about as much as unpacking into it: a worker makes the memory ahead of what is held
    // ready (populated, its content untouched) while the archive is read, until the gzip
    // reader's workers unpack into the arena themselves (placeAt).
    void startPreparing();
    // Tells the preparing worker to stop, without waiting for it.
    void requestStopPreparing();

    // The memory of the last unpacking, kept for the next.
    struct Spare
    {
        char* base = nullptr;
        std::size_t capacity = 0;
    };
    static std::mutex& spareMutex();
    static Spare& spareArena();

    bool map();

    char* m_base = nullptr;
    std::size_t m_capacity;
    bool m_kept;
    std::size_t m_used = 0;
    bool m_windowsStopped = false;
    // Where the members placed so far end; appending stops short of it.
    std::size_t m_placedUpTo = 0;
    std::thread m_preparer;
    std::mutex m_preparing;
    std::condition_variable m_moved;
    // Guarded by m_preparing.
    std::size_t m_usedSeen = 0;
    // Written by the reading thread alone, under the lock.
    bool m_stopPreparing = false;
    std::atomic<std::size_t> m_readyUpTo{0};
};

// Writes files in parts from several threads at once: every call may come from any thread,
// for any file, in any order, but a file is finished only once all its parts are written.
// An answer of false ends the writing, with that thread's last error set.
class PartSink
{
public:
    virtual ~PartSink() = default;
    // Writes bytes at offset of the file (made, empty, by the first part that reaches it);
    // a part of no bytes only makes the file.
    virtual bool writePart(const QString& relative, int64_t offset, const char* bytes, std::size_t size) = 0;
    // The file's parts are all written: its mode is set and it is recorded.
    virtual bool finish(const QString& relative, uint32_t mode, const EntrySink::StreamStretch& stretch) = 0;
};

// The entries that passed the checking pass, held in memory while they fit in the bound:
// a prefix of the archive's entries, all of them when complete().
class HeldEntries final : public EntrySink
{
public:
    HeldEntries(int64_t limit, bool memoryKept) : m_limit(limit), m_arena(limit, memoryKept) {}

    bool complete() const { return m_complete; }
    int64_t heldCount() const { return int64_t(m_entries.size()); }
    HeldArena& arena() { return m_arena; }

    bool folder(const QString& relative, uint32_t mode) override;
    bool beginFile(const QString& relative, uint32_t mode, int64_t) override;
    bool data(int64_t offset, const char* bytes, std::size_t size) override;
    bool endFile(const StreamStretch& stretch) override;
    void abandonFile() override { m_open = false; }

    // Hands every held entry to the writers, the writing shared out among `threads`
    // workers: the folders go to `folders` on this thread, in the archive's order, then
    // the files' bytes to `files` in parts of a few mebibytes, a large file's parts on
    // several workers side by side, giving back the memory of what was written as it goes
    // when the entries lie in the arena in the archive's order (as they are read): nothing
    // is held for a second writing. Once every part is written, each file is finished, on
    // the workers too. Of several files of one name only the last is written,
    // as the last replaces the others in order. False when a part or a file failed, with
    // that failure as this thread's last error.
    bool writeOnWorkers(EntrySink& folders, PartSink& files, int threads);

private:
    // Bytes of a file at their offset, held in the arena from start on; a sparse entry's
    // holes lie between its stretches.
    struct Stretch
    {
        int64_t offset = 0;
        std::size_t start = 0;
        std::size_t length = 0;
    };
    struct Held
    {
        QString relative;
        bool folder = false;
        uint32_t mode = 0;
        std::vector<Stretch> stretches;
        // Where the file's data lay in the tar stream read.
        StreamStretch inStream;
    };

    static constexpr std::size_t MaxHeldEntries = 1 << 16;

    // Whether no stretch lies before the one held before it.
    bool heldInOrder() const;

    // What an entry costs besides its data: its record and its name.
    static int64_t overhead(const QString& relative) { return 64 + 2 * int64_t(relative.size()); }

    // False, and nothing more held from now on, when the bytes do not fit. An archive of
    // more entries than a project has is read again rather than kept entry by entry: an
    // archive past the entry limit is refused sooner so.
    bool take(int64_t bytes);
    void stopHolding();

    int64_t m_limit;
    int64_t m_used = 0;
    bool m_complete = true;
    bool m_open = false;
    HeldArena m_arena;
    std::vector<Held> m_entries;
};

} // namespace file_archive_detail
