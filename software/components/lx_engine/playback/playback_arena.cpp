#include "playback/playback_arena.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <vector>

#include <sys/mman.h>

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#else
#define VALGRIND_MALLOCLIKE_BLOCK(address, size, redzone, zeroed) ((void)0)
#define VALGRIND_FREELIKE_BLOCK(address, redzone) ((void)0)
#endif

namespace {

constexpr std::size_t kChunk = std::size_t{2} << 20; // one huge page
constexpr std::size_t kClasses = PlaybackArena::LARGEST / PlaybackArena::LINE;

class Arena
{
public:
    void* allocate(std::size_t lines)
    {
        std::lock_guard lock(m_mutex);
        FreeBlocks& free = m_free[lines - 1];
        if (!free.empty()) {
            void* block = free.top();
            free.pop();
            return block;
        }
        const std::size_t bytes = lines * PlaybackArena::LINE;
        if (static_cast<std::size_t>(m_end - m_next) < bytes)
            newChunk();
        void* block = m_next;
        m_next += bytes;
        return block;
    }

    void release(void* block, std::size_t lines)
    {
        std::lock_guard lock(m_mutex);
        m_free[lines - 1].push(block);
    }

private:
    void newChunk()
    {
        // Twice the size mapped, the part on a 2 MB boundary kept: the kernel backs only
        // an aligned 2 MB range with a huge page.
        void* mapped = mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kChunk - 1) & ~(kChunk - 1);
        if (aligned > start)
            munmap(mapped, aligned - start);
        if (const std::uintptr_t tail = start + 2 * kChunk - (aligned + kChunk); tail > 0)
            munmap(reinterpret_cast<void*>(aligned + kChunk), tail);
        auto* chunk = reinterpret_cast<char*>(aligned);
        madvise(chunk, kChunk, MADV_HUGEPAGE); // advice: without it the chunk works in small pages
        m_next = chunk;
        m_end = chunk + kChunk;
    }

    std::mutex m_mutex;
    char* m_next = nullptr;
    char* m_end = nullptr;
    // The free blocks of each size, lowest address first: a project loaded again after
    // another was unloaded takes the blocks in address order, so that its players and
    // their arrays lie in the order of the walk again. Kept apart from the blocks, so
    // that a freed block is never written to (and a checker sees every touch of one).
    using FreeBlocks = std::priority_queue<void*, std::vector<void*>, std::greater<void*>>;
    std::array<FreeBlocks, kClasses> m_free;
};

Arena& arena()
{
    // Never destroyed: players and pools may be freed by static destructors that run late.
    static Arena* instance = new Arena();
    return *instance;
}

std::size_t linesOf(std::size_t size)
{
    return size == 0 ? 1 : (size + PlaybackArena::LINE - 1) / PlaybackArena::LINE;
}

} // namespace

void* PlaybackArena::allocate(std::size_t size)
{
    if (size > LARGEST)
        return ::operator new(size, std::align_val_t{LINE});
    void* block = arena().allocate(linesOf(size));
    VALGRIND_MALLOCLIKE_BLOCK(block, size, 0, 0);
    return block;
}

void PlaybackArena::release(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (size > LARGEST) {
        ::operator delete(block, std::align_val_t{LINE});
        return;
    }
    VALGRIND_FREELIKE_BLOCK(block, 0);
    try {
        arena().release(block, linesOf(size));
    } catch (...) {
        // The free list could not grow: the block stays unused.
    }
}
