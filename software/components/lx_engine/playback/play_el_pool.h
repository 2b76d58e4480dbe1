#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "playback/playback_arena.h"
#include "playback/prefetch.h"

// Fixed-size blocks for the play elements of one class. The pool grows by chunks on
// demand and keeps what it has until the program ends; a freed block goes back on the
// pool's free list. The chunks come from the playback arena, beside the players whose
// parameters hold the elements. Used on the engine thread only (elements are created by look
// application and deleted by their parameters, both on that thread).
//
// Where the elements lie decides what a frame after a pause costs: the frame walks the
// players in order and waits on the first line of every element it reads. A project's
// first looks take the blocks in the order of the walk, and a cue's element mostly takes
// the block of the element it replaces (freed just before), so a parameter's elements
// stay where they were first laid. Once every block is back (the project was unloaded),
// the free list is laid out again as a new pool's would be: the next project's elements
// then lie in the order of its walk too, instead of in the order the last one was torn
// down, which scattered them over the pool and doubled the cost of a cold frame.
template <class T>
class PlayElPool
{
public:
    static void* allocate()
    {
        PlayElPool& pool = instance();
        if (!pool.m_free)
            pool.grow();
        Block* block = pool.m_free;
        pool.m_free = block->next;
        --pool.m_freeCount;
        pool.scoutAhead();
        return block;
    }

    // Grows the pool until at least `blocks` blocks are free, so that the frames that take
    // them later find them without asking the heap. The engine calls it when a project is
    // loaded, with room for what its parameters can hold at once.
    static void reserve(std::size_t blocks)
    {
        PlayElPool& pool = instance();
        while (pool.m_freeCount < blocks)
            pool.grow();
    }

    // Blocks free now (for tests and benchmarks).
    static std::size_t freeBlocks() { return instance().m_freeCount; }

    static void release(void* memory)
    {
        PlayElPool& pool = instance();
        Block* block = static_cast<Block*>(memory);
        block->next = pool.m_free;
        pool.m_free = block;
        if (pool.m_scout)
            ++pool.m_scoutDistance;
        if (++pool.m_freeCount == pool.m_chunks.size() * CHUNK)
            pool.layOutFree();
    }

private:
    // A block whose size is a power of two up to a cache line starts on a boundary of its
    // size, so that it never straddles two lines: the plain elements are one line long
    // and each costs the frame one line, not two.
    // Never below a pointer's alignment: a free block holds the next one's address.
    static constexpr std::size_t BLOCK_ALIGN = std::max(
        sizeof(T) <= 64 && (sizeof(T) & (sizeof(T) - 1)) == 0 && sizeof(T) > alignof(T) ? sizeof(T) : alignof(T),
        alignof(void*));
    union alignas(BLOCK_ALIGN) Block {
        Block* next;
        alignas(T) unsigned char storage[sizeof(T)];
    };
    static constexpr std::size_t CHUNK = 256;
    static_assert(alignof(Block) <= PlaybackArena::LINE && sizeof(Block) * CHUNK <= PlaybackArena::LARGEST);

    // Inline in allocate and release: a cue takes and frees thousands of blocks, and the
    // call cost more than the test of the pool's guard.
    [[gnu::always_inline]] static PlayElPool& instance()
    {
        // Never destroyed: elements may be freed by static destructors that run late.
        static PlayElPool* pool = new PlayElPool();
        return *pool;
    }

    // Blocks freed long ago are cold, and a cue takes thousands of them one after the
    // other: each allocation would wait first on the link it reads and then on the element
    // written into the block. A scout walks the free list SCOUT_AHEAD blocks ahead of its
    // head and asks for each block it reaches, so the links and blocks that allocations
    // take are in cache by the time they are taken. The scout only reads links whose
    // blocks it asked for an allocation or more before.
    static constexpr std::size_t SCOUT_AHEAD = 8;

    static void prefetchBlock(const Block* block)
    {
        prefetchLineForWrite(block);
        prefetchLineForWrite(reinterpret_cast<const char*>(block) + sizeof(Block) - 1);
    }

    void scoutAhead()
    {
        if (m_scoutDistance == 0) {
            // The head reached the scout (or there is none yet): it starts again there.
            m_scout = m_free;
            if (m_scout)
                prefetchBlock(m_scout);
        } else {
            --m_scoutDistance;
        }
        if (m_scout && m_scoutDistance < SCOUT_AHEAD) {
            if (Block* next = m_scout->next) {
                m_scout = next;
                ++m_scoutDistance;
                prefetchBlock(next);
            }
        }
    }

    void grow()
    {
        m_chunks.reserve(m_chunks.size() + 1);
        Block* chunk = new (PlaybackArena::allocate(sizeof(Block) * CHUNK)) Block[CHUNK];
        m_chunks.push_back(chunk);
        pushChunk(chunk);
        m_freeCount += CHUNK;
    }

    // A chunk's blocks on the free list ahead of what it holds.
    void pushChunk(Block* chunk)
    {
        for (std::size_t i = 0; i < CHUNK; ++i) {
            chunk[i].next = m_free;
            m_free = &chunk[i];
        }
    }

    // Every block is free: the list as the chunks' growth laid it, the first chunk's
    // blocks handed out first.
    void layOutFree()
    {
        m_free = nullptr;
        for (auto chunk = m_chunks.rbegin(); chunk != m_chunks.rend(); ++chunk)
            pushChunk(*chunk);
        m_scout = nullptr;
        m_scoutDistance = 0;
    }

    // Kept until the program ends, like the pool; in the order they were grown.
    std::vector<Block*> m_chunks;
    Block* m_free = nullptr;
    std::size_t m_freeCount = 0;
    // A block of the free list m_scoutDistance links behind its head (0: at the head),
    // or null.
    Block* m_scout = nullptr;
    std::size_t m_scoutDistance = 0;
};
