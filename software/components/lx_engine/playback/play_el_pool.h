#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// Fixed-size blocks for the play elements of one class. The pool grows by chunks on
// demand and keeps what it has until the program ends; a freed block goes back on the
// pool's free list. Used on the engine thread only (elements are created by look
// application and deleted by their parameters, both on that thread).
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
        return block;
    }

    static void release(void* memory)
    {
        PlayElPool& pool = instance();
        Block* block = static_cast<Block*>(memory);
        block->next = pool.m_free;
        pool.m_free = block;
    }

private:
    union Block {
        Block* next;
        alignas(T) unsigned char storage[sizeof(T)];
    };
    static constexpr std::size_t CHUNK = 256;

    static PlayElPool& instance()
    {
        // Never destroyed: elements may be freed by static destructors that run late.
        static PlayElPool* pool = new PlayElPool();
        return *pool;
    }

    void grow()
    {
        m_chunks.push_back(std::make_unique<Block[]>(CHUNK));
        Block* chunk = m_chunks.back().get();
        for (std::size_t i = 0; i < CHUNK; ++i) {
            chunk[i].next = m_free;
            m_free = &chunk[i];
        }
    }

    std::vector<std::unique_ptr<Block[]>> m_chunks;
    Block* m_free = nullptr;
};
