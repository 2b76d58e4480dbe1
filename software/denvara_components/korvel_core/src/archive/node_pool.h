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

    static void* take() noexcept
    {
        List& list = threadList();
        Link* node = list.head;
        if (!node)
            return nullptr;
        list.head = node->next;
        --list.count;
        return node;
    }

    // False when the node is not kept: the list is full or the thread is ending.
    static bool give(void* node) noexcept
    {
        List& list = threadList();
        if (list.ended || list.count >= KEPT)
            return false;
        auto* link = static_cast<Link*>(node);
        link->next = list.head;
        list.head = link;
        ++list.count;
        return true;
    }

private:
    struct Link
    {
        Link* next;
    };
    struct List
    {
        Link* head = nullptr;
        std::size_t count = 0;
        // Set once the list is destroyed at thread end: nodes freed later in the
        // thread's end (by other thread-local state) go straight back.
        bool ended = false;
        ~List()
        {
            while (head) {
                Link* next = head->next;
                ::operator delete(head);
                head = next;
            }
            count = 0;
            ended = true;
        }
    };
    static List& threadList() noexcept
    {
        thread_local List list;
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
