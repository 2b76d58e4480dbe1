#include "io/file_archive_held.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <QtCore/QSet>

#include <sys/mman.h>

namespace file_archive_detail {

HeldArena::HeldArena(int64_t capacity, bool kept) : m_capacity(std::size_t(std::max<int64_t>(capacity, 0))), m_kept(kept) {}

HeldArena::~HeldArena()
{
    stopPreparing();
    if (!m_base)
        return;
    // Kept for the next unpacking, its pages given back only when the system needs
    // them: memory the system has not taken back costs nothing to fill again.
#ifdef MADV_FREE
    if (!m_kept) {
        ::munmap(m_base, m_capacity);
        return;
    }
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

bool HeldArena::append(const char* bytes, std::size_t size)
{
    if (size == 0)
        return true;
    // Members placed ahead lie where the bytes would go: they are held no further (the
    // rest is read again), and what was placed stays where the reader gives it from.
    if (!map() || size > m_capacity - m_used || m_placedUpTo > m_used)
        return false;
    std::memcpy(m_base + m_used, bytes, size);
    grow(size);
    return true;
}

char* HeldArena::window(std::size_t& room)
{
    if (m_windowsStopped || !map() || m_capacity - m_used < MinWindow) {
        m_windowsStopped = true;
        return nullptr;
    }
    room = std::min(m_capacity - m_used, MaxWindow);
    return m_base + m_used;
}

char* HeldArena::placeAt(std::size_t ahead, std::size_t length)
{
    if (m_windowsStopped || !map())
        return nullptr;
    const std::size_t room = m_capacity - m_used;
    if (ahead > room || length > room - ahead || room - ahead - length < MinWindow)
        return nullptr;
    m_placedUpTo = std::max(m_placedUpTo, m_used + ahead + length);
    // The workers that unpack into placed memory touch it first, each its own member and
    // side by side: the one worker that makes it ready ahead would only stand in their way.
    // (Fresh memory backed slowly by the system, a first open of the headline project
    // waited 150-250 ms for it in one run of six.)
    requestStopPreparing();
    return m_base + m_used + ahead;
}

void HeldArena::stopWindows()
{
    m_windowsStopped = true;
    stopPreparing();
}

void HeldArena::requestStopPreparing()
{
    // Only this thread sets the flag, so it is read here without the lock: a request made
    // already is not made again for every member placed.
    if (!m_preparer.joinable() || m_stopPreparing)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_preparing);
        m_stopPreparing = true;
    }
    m_moved.notify_one();
}

void HeldArena::stopPreparing()
{
    if (!m_preparer.joinable())
        return;
    requestStopPreparing();
    m_preparer.join();
}

int64_t HeldArena::offsetOf(const char* bytes, std::size_t size) const
{
    if (!m_base)
        return -1;
    const auto first = reinterpret_cast<std::uintptr_t>(bytes);
    const auto base = reinterpret_cast<std::uintptr_t>(m_base);
    if (first < base || first - base > m_used || size > m_used - (first - base))
        return -1;
    return int64_t(first - base);
}

std::size_t HeldArena::readyWanted(std::size_t used) const
{
    return std::min(m_capacity, used + std::clamp(used, 2 * ReadyStep, 16 * ReadyStep));
}

void HeldArena::grow(std::size_t count)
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

void HeldArena::startPreparing()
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

std::mutex& HeldArena::spareMutex()
{
    static std::mutex mutex;
    return mutex;
}

HeldArena::Spare& HeldArena::spareArena()
{
    static Spare spare;
    return spare;
}

std::size_t HeldArena::spareCapacity()
{
    const std::lock_guard<std::mutex> lock(spareMutex());
    return spareArena().capacity;
}

bool HeldArena::map()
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

bool HeldEntries::folder(const QString& relative, uint32_t mode)
{
    if (m_complete && take(overhead(relative)))
        m_entries.push_back({relative, true, mode, {}, {}});
    return true;
}

bool HeldEntries::beginFile(const QString& relative, uint32_t mode, int64_t)
{
    m_open = m_complete && take(overhead(relative));
    if (m_open)
        m_entries.push_back({relative, false, mode, {}, {}});
    return true;
}

bool HeldEntries::data(int64_t offset, const char* bytes, std::size_t size)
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

bool HeldEntries::endFile(const StreamStretch& stretch)
{
    if (m_open)
        m_entries.back().inStream = stretch;
    m_open = false;
    return true;
}

std::size_t HeldArena::releaseRange(std::size_t start, std::size_t end)
{
    const std::size_t from = (start + ReadyStep - 1) & ~(ReadyStep - 1);
    const std::size_t upTo = std::min(end, m_used) & ~(ReadyStep - 1);
    if (!m_base || upTo <= from)
        return start;
    ::madvise(m_base + from, upTo - from, MADV_DONTNEED);
    return upTo;
}

bool HeldEntries::heldInOrder() const
{
    std::size_t end = 0;
    for (const Held& entry : m_entries) {
        for (const Stretch& stretch : entry.stretches) {
            if (stretch.start < end)
                return false;
            end = stretch.start + stretch.length;
        }
    }
    return true;
}

bool HeldEntries::writeOnWorkers(EntrySink& folders, PartSink& files, int threads)
{
    for (const Held& entry : m_entries) {
        if (entry.folder && !folders.folder(entry.relative, entry.mode))
            return false;
    }
    std::vector<const Held*> written;
    QSet<QString> named;
    // From the last entry back: a file of a name met already is replaced by that one.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (!it->folder && !named.contains(it->relative)) {
            named.insert(it->relative);
            written.push_back(&*it);
        }
    }
    if (written.empty())
        return true;
    std::reverse(written.begin(), written.end());

    // The parts, in the archive's order: a stretch in pieces that end where the arena's
    // Piece-aligned blocks do (so that the memory of each goes back whole), a file of no
    // bytes as one part of none.
    constexpr std::size_t Piece = std::size_t(4) << 20;
    struct Part
    {
        const Held* file;
        int64_t offset;
        std::size_t start;
        std::size_t length;
    };
    std::vector<Part> parts;
    for (const Held* file : written) {
        const std::size_t before = parts.size();
        for (const Stretch& stretch : file->stretches) {
            for (std::size_t done = 0; done < stretch.length;) {
                const std::size_t at = stretch.start + done;
                const std::size_t size = std::min(stretch.length - done, Piece - at % Piece);
                parts.push_back({file, stretch.offset + int64_t(done), at, size});
                done += size;
            }
        }
        if (parts.size() == before)
            parts.push_back({file, 0, 0, 0});
    }
    const bool inOrder = heldInOrder();
    const std::size_t workers = std::clamp<std::size_t>(std::size_t(std::max(threads, 1)), 1, parts.size());

    struct Outcome
    {
        bool ok = true;
        int error = 0;
        QString text;
        QString reason;
        int systemError = 0;
        void fail()
        {
            ok = false;
            error = t_lastError;
            text = t_lastErrorText;
            reason = t_lastErrorReason;
            systemError = t_lastSystemError;
        }
    };
    std::vector<Outcome> outcomes(workers);
    std::atomic<bool> failed{false};
    // The parts are taken in turn from one counter, so that no worker waits while others
    // have parts left; the files are finished the same way once every part is written.
    std::atomic<std::size_t> nextPart{0};
    std::atomic<std::size_t> nextFile{0};
    std::mutex partsMutex;
    std::condition_variable partsDone;
    std::size_t workersWriting = workers;
    const auto work = [&](std::size_t worker) {
        Outcome& outcome = outcomes[worker];
        while (!failed.load(std::memory_order_relaxed)) {
            const std::size_t i = nextPart.fetch_add(1);
            if (i >= parts.size())
                break;
            const Part& part = parts[i];
            if (!files.writePart(part.file->relative, part.offset, m_arena.at(part.start), part.length)) {
                outcome.fail();
                failed = true;
                break;
            }
            if (inOrder && part.length > 0)
                m_arena.releaseRange(part.start, part.start + part.length);
        }
        {
            std::unique_lock<std::mutex> lock(partsMutex);
            if (--workersWriting == 0)
                partsDone.notify_all();
            else
                partsDone.wait(lock, [&] { return workersWriting == 0; });
        }
        while (!failed.load(std::memory_order_relaxed)) {
            const std::size_t i = nextFile.fetch_add(1);
            if (i >= written.size())
                break;
            const Held& file = *written[i];
            if (!files.finish(file.relative, file.mode, file.inStream)) {
                outcome.fail();
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(workers);
    try {
        for (std::size_t worker = 0; worker < workers; ++worker)
            pool.emplace_back(work, worker);
    } catch (const std::system_error&) {
        // The system gives no more threads: those not made count as done, and with none
        // made at all the writing is done here.
        std::lock_guard<std::mutex> lock(partsMutex);
        workersWriting -= workers - pool.size();
        if (pool.empty())
            workersWriting = 1;
        partsDone.notify_all();
    }
    if (pool.empty())
        work(0);
    for (std::thread& thread : pool)
        thread.join();
    for (const Outcome& outcome : outcomes) {
        if (!outcome.ok) {
            setLastError(outcome.error, outcome.text, outcome.reason, outcome.systemError);
            return false;
        }
    }
    return true;
}

bool HeldEntries::take(int64_t bytes)
{
    if (!m_complete || m_used + bytes > m_limit || m_entries.size() >= MaxHeldEntries) {
        stopHolding();
        return false;
    }
    m_used += bytes;
    return true;
}

void HeldEntries::stopHolding()
{
    m_complete = false;
    m_arena.stopWindows();
}

} // namespace file_archive_detail
