#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "playback/play_el.h"
#include "playback/play_el_pool.h"

// The ordered play elements of one parameter. Almost every parameter carries a handful of
// elements (a scene underneath, a crossfade of two cues, an override), so the first few
// live inside the parameter itself: the frame's walk reads them from the parameter's own
// cache lines instead of following a pointer to a separate array for every parameter.
// Longer lists move to a block of SPILL elements from a pool of their own (one cache line),
// which the engine fills when it loads a project, so that a cue that stacks one more element
// on many parameters at once allocates nothing in its frame; the rare list longer than that
// moves to the heap. A list keeps its block until it goes, as a vector keeps its capacity. The
// operations are the subset of std::vector the parameter uses, with the same meaning.
class PlayElList
{
public:
    static constexpr uint32_t INLINE = 3;
    static constexpr uint32_t SPILL = 8;

    // The block a list moves to past INLINE elements.
    struct SpillBlock
    {
        alignas(PlayElPtr) unsigned char bytes[SPILL * sizeof(PlayElPtr)];
    };
    using SpillPool = PlayElPool<SpillBlock>;

    using value_type = PlayElPtr;
    using iterator = PlayElPtr*;
    using const_iterator = const PlayElPtr*;

    PlayElList() noexcept = default;
    ~PlayElList()
    {
        clear();
        releaseHeap();
    }
    PlayElList(PlayElList&& other) noexcept { takeFrom(other); }
    PlayElList& operator=(PlayElList&& other) noexcept
    {
        if (this != &other) {
            clear();
            releaseHeap();
            takeFrom(other);
        }
        return *this;
    }
    PlayElList(const PlayElList&) = delete;
    PlayElList& operator=(const PlayElList&) = delete;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Whether the elements live outside the list object (in a spill block or on the heap).
    bool onHeap() const { return m_capacity > INLINE; }

    PlayElPtr* data() { return onHeap() ? m_heap : inlineData(); }
    const PlayElPtr* data() const { return onHeap() ? m_heap : inlineData(); }
    iterator begin() { return data(); }
    iterator end() { return data() + m_size; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + m_size; }
    PlayElPtr& operator[](size_t i) { return data()[i]; }
    const PlayElPtr& operator[](size_t i) const { return data()[i]; }
    PlayElPtr& front() { return data()[0]; }
    const PlayElPtr& front() const { return data()[0]; }
    PlayElPtr& back() { return data()[m_size - 1]; }
    const PlayElPtr& back() const { return data()[m_size - 1]; }

    void push_back(PlayElPtr element)
    {
        if (m_size == m_capacity)
            grow();
        new (data() + m_size) PlayElPtr(std::move(element));
        ++m_size;
    }

    iterator insert(const_iterator position, PlayElPtr element)
    {
        const size_t at = static_cast<size_t>(position - begin());
        if (m_size == m_capacity)
            grow();
        PlayElPtr* items = data();
        if (at == m_size) {
            new (items + m_size) PlayElPtr(std::move(element));
        } else {
            new (items + m_size) PlayElPtr(std::move(items[m_size - 1]));
            for (size_t i = m_size - 1; i > at; --i)
                items[i] = std::move(items[i - 1]);
            items[at] = std::move(element);
        }
        ++m_size;
        return items + at;
    }

    // Destroys the element at the position; the later ones move up.
    iterator erase(const_iterator position)
    {
        const size_t at = static_cast<size_t>(position - begin());
        PlayElPtr* items = data();
        for (size_t i = at; i + 1 < m_size; ++i)
            items[i] = std::move(items[i + 1]);
        --m_size;
        items[m_size].~PlayElPtr();
        return items + at;
    }

    void clear()
    {
        PlayElPtr* items = data();
        while (m_size > 0) {
            --m_size;
            items[m_size].~PlayElPtr();
        }
    }

private:
    PlayElPtr* inlineData() { return std::launder(reinterpret_cast<PlayElPtr*>(m_inline)); }
    const PlayElPtr* inlineData() const { return std::launder(reinterpret_cast<const PlayElPtr*>(m_inline)); }

    void grow()
    {
        const uint32_t capacity = m_capacity == INLINE ? SPILL : m_capacity * 2;
        auto* items = static_cast<PlayElPtr*>(capacity == SPILL ? SpillPool::allocate()
                                                                : ::operator new(sizeof(PlayElPtr) * capacity));
        PlayElPtr* old = data();
        for (size_t i = 0; i < m_size; ++i) {
            new (items + i) PlayElPtr(std::move(old[i]));
            old[i].~PlayElPtr();
        }
        releaseHeap();
        m_heap = items;
        m_capacity = capacity;
    }

    void releaseHeap()
    {
        if (m_capacity == SPILL)
            SpillPool::release(m_heap);
        else if (onHeap())
            ::operator delete(m_heap);
        m_capacity = INLINE;
    }

    // Called with this list empty and inline.
    void takeFrom(PlayElList& other)
    {
        if (other.onHeap()) {
            m_heap = other.m_heap;
            m_capacity = other.m_capacity;
            m_size = other.m_size;
            other.m_capacity = INLINE;
            other.m_size = 0;
            return;
        }
        PlayElPtr* mine = inlineData();
        PlayElPtr* theirs = other.inlineData();
        for (size_t i = 0; i < other.m_size; ++i) {
            new (mine + i) PlayElPtr(std::move(theirs[i]));
            theirs[i].~PlayElPtr();
        }
        m_size = other.m_size;
        other.m_size = 0;
    }

    uint32_t m_size = 0;
    uint32_t m_capacity = INLINE;
    // The first elements, or (beyond INLINE) the heap array in the first word.
    union {
        PlayElPtr* m_heap;
        alignas(PlayElPtr) unsigned char m_inline[INLINE * sizeof(PlayElPtr)];
    };
};
