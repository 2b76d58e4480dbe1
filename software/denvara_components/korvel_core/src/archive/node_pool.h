#pragma once

#include <cstddef>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_NODE_POOL_KEPT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEL_NODE_POOL_KEPT 0
#endif
#endif
#ifndef KORVEL_NODE_POOL_KEPT
#define KORVEL_NODE_POOL_KEPT 16384
#endif

namespace Archive {

namespace detail {

// Freed blocks in `Lists` lists, one for each block size a user keeps, for the next block
// of that size on the same thread. An instance belongs to one thread (its owner makes it
// thread_local), so nothing here is locked.
template <std::size_t Lists>
class KeptBlockLists
{
public:
    // A block of list `list`; null when the list is empty.
    void* take(std::size_t list) noexcept
    {
        Link* block = m_head[list];
        if (!block)
            return nullptr;
        m_head[list] = block->next;
        --m_count[list];
        return block;
    }

    // Keeps `block` in list `list` while that holds fewer than `most`; false when it is
    // not kept: the list is full or the thread is ending.
    bool give(std::size_t list, void* block, std::size_t most) noexcept
    {
        if (m_ended || m_count[list] >= most)
            return false;
        auto* link = static_cast<Link*>(block);
        link->next = m_head[list];
        m_head[list] = link;
        ++m_count[list];
        return true;
    }

    ~KeptBlockLists()
    {
        for (Link*& head : m_head) {
            while (head) {
                Link* next = head->next;
                ::operator delete(head);
                head = next;
            }
        }
        m_ended = true;
    }

private:
    // A kept block holds the link to the next while it waits.
    struct Link
    {
        Link* next;
    };
    Link* m_head[Lists] = {};
    std::size_t m_count[Lists] = {};
    // Set once the lists are destroyed at thread end: blocks freed later in the thread's
    // end (by other thread-local state) go straight back.
    bool m_ended = false;
};

// Freed nodes of one size, kept per thread for the next node of that size. A commit of
// thousands of objects makes and frees a tree node per object for its change map and
// again for its change set; the general allocator's per-thread cache holds only a
// handful of blocks of a size, so most of those went to its slower paths.
template <std::size_t Size>
class NodeFreeList
{
public:
    // What one thread keeps at most; beyond it nodes go back to the general allocator.
    // Under the address sanitizer nothing is kept, so that it still sees every use of a
    // freed node.
    static constexpr std::size_t KEPT = KORVEL_NODE_POOL_KEPT;

    static void* take() noexcept { return threadList().take(0); }

    // False when the node is not kept: the list is full or the thread is ending.
    static bool give(void* node) noexcept { return threadList().give(0, node, KEPT); }

private:
    // One list per node size and thread.
    static KeptBlockLists<1>& threadList() noexcept
    {
        thread_local KeptBlockLists<1> list;
        return list;
    }
};

// The storage of one emptied array of T, kept per thread for the next array of T that
// fills up. A commit of thousands of objects fills arrays of that many entries; making
// them anew each time, doubling on the way, cost copies of every entry, the general
// allocator's slow paths and the kernel's page faults for the fresh memory.
template <class T>
class KeptStorage
{
public:
    // What one thread keeps at most.
    static constexpr std::size_t MaxBytes = std::size_t(4) << 20;

    // Gives `empty`, which holds no storage yet, the kept storage if there is any.
    static void take(std::vector<T>& empty) noexcept
    {
        Kept& kept = threadKept();
        if (!kept.ended && kept.storage.capacity() > empty.capacity())
            empty.swap(kept.storage);
    }

    // Empties `used` and keeps its storage when it is larger than the one kept; `used`
    // is left with the smaller of the two.
    static void give(std::vector<T>& used) noexcept
    {
        used.clear();
        if (KORVEL_NODE_POOL_KEPT == 0)
            return;
        Kept& kept = threadKept();
        if (kept.ended || used.capacity() <= kept.storage.capacity() || used.capacity() > MaxBytes / sizeof(T))
            return;
        kept.storage.swap(used);
    }

private:
    struct Kept
    {
        std::vector<T> storage;
        // Set once the thread's copy is destroyed at thread end: arrays emptied later in
        // the thread's end free their storage themselves.
        bool ended = false;
        ~Kept() { ended = true; }
    };
    static Kept& threadKept() noexcept
    {
        thread_local Kept kept;
        return kept;
    }
};

} // namespace detail

// An allocator for the nodes of the database's maps and sets: single nodes come from and
// go to the calling thread's free list of their size, anything else from the general
// allocator. Stateless, so that every instance can free what another made, also on
// another thread.
template <class T>
class NodePoolAllocator
{
public:
    using value_type = T;

    NodePoolAllocator() noexcept = default;
    template <class U>
    NodePoolAllocator(const NodePoolAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "nodes of ordinary alignment only");
        if (count == 1) {
            if (void* node = detail::NodeFreeList<slotSize()>::take())
                return static_cast<T*>(node);
            return static_cast<T*>(::operator new(slotSize()));
        }
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }

    void deallocate(T* pointer, std::size_t count) noexcept
    {
        if (count == 1 && detail::NodeFreeList<slotSize()>::give(pointer))
            return;
        ::operator delete(pointer);
    }

    friend bool operator==(const NodePoolAllocator&, const NodePoolAllocator&) noexcept { return true; }

private:
    // A kept node holds a link while it waits.
    static constexpr std::size_t slotSize() { return sizeof(T) < sizeof(void*) ? sizeof(void*) : sizeof(T); }
};

} // namespace Archive
