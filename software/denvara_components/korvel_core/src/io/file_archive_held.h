#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/mman.h>

#include <QtCore/QString>

#include "io/file_archive_detail.h"

namespace file_archive_detail {

// Memory for held content, taken in order: reserved as address space of the bound and
// backed as it is used, in huge pages where the system gives them, so that holding the
// content of a large project costs little more than reading it.
class HeldArena
{
public:
    explicit HeldArena(int64_t capacity) : m_capacity(std::size_t(std::max<int64_t>(capacity, 0))) {}
    ~HeldArena()
    {
        stopPreparing();
        if (!m_base)
            return;
        // Kept for the next unpacking, its pages given back only when the system needs
        // them: memory the system has not taken back costs nothing to fill again.
#ifdef MADV_FREE
        ::madvise(m_base, m_capacity, MADV_FREE);
        const std::lock_guard<std::mutex> lock(spareMutex());
        Spare& spare = spareArena();
        if (spare.capacity <= m_capacity) {
            if (spare.base)
                ::munmap(spare.base, spare.capacity);
            spare = {m_base, m_capacity};
            return;
        }
#endif
        ::munmap(m_base, m_capacity);
    }
    HeldArena(const HeldArena&) = delete;
    HeldArena& operator=(const HeldArena&) = delete;

    // Appends the bytes; false when they do not fit or no memory is to be had.
    bool append(const char* bytes, std::size_t size)
    {
        if (size == 0)
            return true;
        if (!map() || size > m_capacity - m_used)
            return false;
        std::memcpy(m_base + m_used, bytes, size);
        grow(size);
        return true;
    }
    std::size_t used() const { return m_used; }
    const char* at(std::size_t offset) const { return m_base + offset; }

    // Room behind what is held for the gzip reader to unpack into (the reader's own buffer
    // is used when null): the tar stream then lies in the arena as it is read, and the
    // entries' data are held where they lie instead of being copied out of a buffer.
    char* window(std::size_t& room)
    {
        if (m_windowsStopped || !map() || m_capacity - m_used < MinWindow) {
            m_windowsStopped = true;
            return nullptr;
        }
        room = std::min(m_capacity - m_used, MaxWindow);
        return m_base + m_used;
    }
    // The reader unpacked count bytes into the window last given.
    void windowFilled(std::size_t count) { grow(count); }
    // No more windows: nothing more is held.
    void stopWindows()
    {
        m_windowsStopped = true;
        stopPreparing();
    }
    // Nothing more is taken in: memory is no longer made ready ahead of it.
    void stopPreparing()
    {
        if (!m_preparer.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(m_preparing);
            m_stopPreparing = true;
        }
        m_moved.notify_one();
        m_preparer.join();
    }
    // Where bytes lie in the arena when they lie in what it holds; -1 otherwise.
    int64_t offsetOf(const char* bytes, std::size_t size) const
    {
        if (!m_base)
            return -1;
        const auto first = reinterpret_cast<std::uintptr_t>(bytes);
        const auto base = reinterpret_cast<std::uintptr_t>(m_base);
        if (first < base || first - base > m_used || size > m_used - (first - base))
            return -1;
        return int64_t(first - base);
    }

private:
    // As large as the reader's own buffer; a smaller rest is not worth a read.
    static constexpr std::size_t MaxWindow = std::size_t(1) << 20;
    static constexpr std::size_t MinWindow = std::size_t(64) << 10;
    // The memory is made ready in steps of a huge page, ahead of what is held by as much
    // as is held (at least 4 MiB, at most 32 MiB), so that a small archive makes little
    // ready that it does not use.
    static constexpr std::size_t ReadyStep = std::size_t(2) << 20;
    std::size_t readyWanted(std::size_t used) const
    {
        return std::min(m_capacity, used + std::clamp(used, 2 * ReadyStep, 16 * ReadyStep));
    }

    void grow(std::size_t count)
    {
        m_used += count;
        if (m_preparer.joinable() && readyWanted(m_used) > m_readyUpTo.load(std::memory_order_relaxed) + ReadyStep) {
            {
                const std::lock_guard<std::mutex> lock(m_preparing);
                m_usedSeen = m_used;
            }
            m_moved.notify_one();
        }
    }

    // Fresh memory is cleared by the system when first written, page by page, which costs
    // about as much as unpacking into it: a worker makes the memory ahead of what is held
    // ready (populated, its content untouched) while the archive is read.
    void startPreparing()
    {
#ifdef MADV_POPULATE_WRITE
        if (m_capacity < 4 * ReadyStep)
            return;
        m_preparer = std::thread([this] {
            std::size_t ready = 0;
            std::unique_lock<std::mutex> lock(m_preparing);
            while (!m_stopPreparing && ready < m_capacity) {
                const std::size_t wanted = readyWanted(m_usedSeen);
                if (ready >= wanted) {
                    m_moved.wait(lock);
                    continue;
                }
                lock.unlock();
                const std::size_t step = std::min(ReadyStep, m_capacity - ready);
                const bool populated = ::madvise(m_base + ready, step, MADV_POPULATE_WRITE) == 0;
                ready += step;
                m_readyUpTo.store(ready, std::memory_order_relaxed);
                lock.lock();
                if (!populated)
                    break;
            }
        });
#endif
    }

    // The memory of the last unpacking, kept for the next.
    struct Spare
    {
        char* base = nullptr;
        std::size_t capacity = 0;
    };
    static std::mutex& spareMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static Spare& spareArena()
    {
        static Spare spare;
        return spare;
    }

    bool map()
    {
        if (m_base)
            return true;
        if (m_capacity == 0)
            return false;
        {
            const std::lock_guard<std::mutex> lock(spareMutex());
            Spare& spare = spareArena();
            if (spare.base && spare.capacity == m_capacity) {
                m_base = spare.base;
                spare = {};
                startPreparing();
                return true;
            }
        }
        void* mapped = ::mmap(nullptr, m_capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                              -1, 0);
        if (mapped == MAP_FAILED)
            return false;
        m_base = static_cast<char*>(mapped);
#ifdef MADV_HUGEPAGE
        ::madvise(m_base, m_capacity, MADV_HUGEPAGE);
#endif
        startPreparing();
        return true;
    }

    char* m_base = nullptr;
    std::size_t m_capacity;
    std::size_t m_used = 0;
    bool m_windowsStopped = false;
    std::thread m_preparer;
    std::mutex m_preparing;
    std::condition_variable m_moved;
    // Guarded by m_preparing.
    std::size_t m_usedSeen = 0;
    bool m_stopPreparing = false;
    std::atomic<std::size_t> m_readyUpTo{0};
};

char* heldWindow(HeldArena& arena, std::size_t& room)
{
    return arena.window(room);
}

void heldWindowFilled(HeldArena& arena, std::size_t count)
{
    arena.windowFilled(count);
}

// The entries that passed the checking pass, held in memory while they fit in the bound:
// a prefix of the archive's entries, all of them when complete().
class HeldEntries final : public FileArchive::EntrySink
{
public:
    explicit HeldEntries(int64_t limit) : m_limit(limit), m_arena(limit) {}

    bool complete() const { return m_complete; }
    int64_t heldCount() const { return int64_t(m_entries.size()); }
    HeldArena& arena() { return m_arena; }

    bool folder(const QString& relative, uint32_t mode) override
    {
        if (m_complete && take(overhead(relative)))
            m_entries.push_back({relative, true, mode, {}, {}});
        return true;
    }
    bool beginFile(const QString& relative, uint32_t mode, int64_t) override
    {
        m_open = m_complete && take(overhead(relative));
        if (m_open)
            m_entries.push_back({relative, false, mode, {}, {}});
        return true;
    }
    bool data(int64_t offset, const char* bytes, std::size_t size) override
    {
        if (!m_open)
            return true;
        // Bytes the reader unpacked into the arena are held where they lie.
        const int64_t inArena = m_arena.offsetOf(bytes, size);
        const std::size_t start = inArena >= 0 ? std::size_t(inArena) : m_arena.used();
        if (!take(int64_t(size)) || (inArena < 0 && !m_arena.append(bytes, size))) {
            // The rest of the archive is read again for this file and what follows it.
            stopHolding();
            m_entries.pop_back();
            m_open = false;
            return true;
        }
        std::vector<Stretch>& stretches = m_entries.back().stretches;
        if (!stretches.empty() && stretches.back().offset + int64_t(stretches.back().length) == offset
            && stretches.back().start + stretches.back().length == start) {
            stretches.back().length += size;
        } else {
            stretches.push_back({offset, start, size});
        }
        return true;
    }
    bool endFile(const StreamStretch& stretch) override
    {
        if (m_open)
            m_entries.back().inStream = stretch;
        m_open = false;
        return true;
    }
    void abandonFile() override { m_open = false; }

    // Hands every held entry to the writer, in the archive's order.
    bool writeInto(FileArchive::EntrySink& writer) const
    {
        for (const Held& entry : m_entries) {
            if (entry.folder) {
                if (!writer.folder(entry.relative, entry.mode))
                    return false;
                continue;
            }
            if (!writer.beginFile(entry.relative, entry.mode, 0))
                return false;
            for (const Stretch& stretch : entry.stretches) {
                if (!writer.data(stretch.offset, m_arena.at(stretch.start), stretch.length)) {
                    writer.abandonFile();
                    return false;
                }
            }
            if (!writer.endFile(entry.inStream))
                return false;
        }
        return true;
    }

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

    // What an entry costs besides its data: its record and its name.
    static int64_t overhead(const QString& relative) { return 64 + 2 * int64_t(relative.size()); }

    // False, and nothing more held from now on, when the bytes do not fit. An archive of
    // more entries than a project has is read again rather than kept entry by entry: an
    // archive past the entry limit is refused sooner so.
    bool take(int64_t bytes)
    {
        if (!m_complete || m_used + bytes > m_limit || m_entries.size() >= MaxHeldEntries) {
            stopHolding();
            return false;
        }
        m_used += bytes;
        return true;
    }
    void stopHolding()
    {
        m_complete = false;
        m_arena.stopWindows();
    }

    int64_t m_limit;
    int64_t m_used = 0;
    bool m_complete = true;
    bool m_open = false;
    HeldArena m_arena;
    std::vector<Held> m_entries;
};

} // namespace file_archive_detail
