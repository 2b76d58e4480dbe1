#pragma once

#include <cstddef>
#include <new>

// Memory for what every frame walks: the element players, their parameter arrays and the
// play elements' pool chunks. A frame after the engine thread slept reads these mostly
// from memory; taken from the general heap they lie scattered among everything else the
// project allocated, one 4 KB page for a few of them, and every player costs page walks
// besides its cache misses. The arena hands them out from 2 MB chunks that ask the
// kernel for transparent huge pages, in the order they are allocated (a project loads
// its players in frame order), so that a frame's players lie together in a few pages.
//
// Blocks are whole cache lines; a freed block goes on the free list of its size and is
// handed out again for that size, the lowest address first. Chunks stay until the
// program ends. Thread-safe (a
// mutex around each call): players are created and removed outside the frame.
class PlaybackArena
{
public:
    // Blocks up to this size come from the chunks; larger ones from the general heap.
    static constexpr std::size_t LARGEST = 64 * 1024;
    static constexpr std::size_t LINE = 64;

    // A block of at least `size` bytes on a cache-line boundary.
    static void* allocate(std::size_t size);
    // Returns a block of `allocate(size)` with the same size.
    static void release(void* block, std::size_t size) noexcept;
};

// A standard allocator over the arena, for the parameter arrays of the players.
template <class T>
struct PlaybackArenaAllocator
{
    using value_type = T;
    static_assert(alignof(T) <= PlaybackArena::LINE);

    PlaybackArenaAllocator() noexcept = default;
    template <class U>
    PlaybackArenaAllocator(const PlaybackArenaAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(PlaybackArena::allocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { PlaybackArena::release(block, count * sizeof(T)); }

    template <class U>
    bool operator==(const PlaybackArenaAllocator<U>&) const noexcept
    {
        return true;
    }
};
