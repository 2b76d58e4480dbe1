#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "os/failed_check.h"

// Owned, polymorphic elements found by a small id in constant time and also kept in an
// intrusive list in ascending order. Timelines keep their placed elements in it.

template <class E>
class poly_list;

// The two links of an intrusive doubly linked list, embedded in the element. Both are null
// while the node is in no list. A copy of a node is linked nowhere: only the list itself
// may set the links.
template <class E>
class list_node
{
public:
    list_node() = default;
    list_node(const list_node&) noexcept {}
    list_node& operator=(const list_node&) noexcept { return *this; }

    bool isLinked() const { return m_next != nullptr; }

private:
    template <class>
    friend class poly_list;

    list_node* m_next = nullptr;
    list_node* m_prev = nullptr;
};

// A doubly linked list of elements of E (derived from list_node<E>) around a sentinel node.
// The list owns its elements: erasing or clearing deletes them through E's virtual
// destructor. A broken link is a std::logic_error rather than a walk into freed memory.
template <class E>
class poly_list
{
    using node = list_node<E>;

public:
    // V is E or const E.
    template <class V>
    class basic_iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = std::remove_const_t<V>;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;

        basic_iterator() = default;
        // A mutable iterator converts to a const one.
        template <class W, class = std::enable_if_t<std::is_const_v<V> && std::is_same_v<const W, V>>>
        basic_iterator(const basic_iterator<W>& other) : m_node(other.m_node)
        {
        }

        V& operator*() const { return static_cast<V&>(*m_node); }
        V* operator->() const { return static_cast<V*>(m_node); }
        basic_iterator& operator++()
        {
            m_node = m_node->m_next;
            return *this;
        }
        basic_iterator operator++(int)
        {
            basic_iterator previous = *this;
            ++*this;
            return previous;
        }
        basic_iterator& operator--()
        {
            m_node = m_node->m_prev;
            return *this;
        }
        basic_iterator operator--(int)
        {
            basic_iterator previous = *this;
            --*this;
            return previous;
        }
        friend bool operator==(const basic_iterator& a, const basic_iterator& b) { return a.m_node == b.m_node; }

    private:
        friend class poly_list;
        template <class>
        friend class basic_iterator;

        explicit basic_iterator(node* n) : m_node(n) {}

        node* m_node = nullptr;
    };

    using iterator = basic_iterator<E>;
    using const_iterator = basic_iterator<const E>;

    poly_list() { resetSentinel(); }
    poly_list(const poly_list&) = delete;
    poly_list& operator=(const poly_list&) = delete;
    ~poly_list() { clear(); }

    uint32_t count() const { return m_count; }
    bool empty() const { return m_count == 0; }

    iterator begin() { return iterator(m_sentinel.m_next); }
    iterator end() { return iterator(&m_sentinel); }
    const_iterator begin() const { return const_iterator(m_sentinel.m_next); }
    const_iterator end() const { return const_iterator(const_cast<node*>(&m_sentinel)); }

    // The last element, or null.
    E* last() { return m_count == 0 ? nullptr : static_cast<E*>(m_sentinel.m_prev); }
    // The element before `element` (which must be in this list), or null at the front.
    E* previous(E* element) const
    {
        node* before = static_cast<node*>(element)->m_prev;
        return before == &m_sentinel ? nullptr : static_cast<E*>(before);
    }

    // Links an unlinked element after `position` (an element of this list), or at the
    // front when `position` is null.
    void insertAfter(E* position, E* element)
    {
        node* before = position ? static_cast<node*>(position) : &m_sentinel;
        node* n = element;
        if (n->isLinked())
            throw std::logic_error("poly_list insert failed as object already in a list");
        n->m_prev = before;
        n->m_next = before->m_next;
        before->m_next->m_prev = n;
        before->m_next = n;
        ++m_count;
    }

    void pushBack(E* element) { insertAfter(last(), element); }

    // Takes the element out of the list without deleting it.
    void unlink(E* element)
    {
        node* n = element;
        if (!n->isLinked())
            throw std::logic_error("poly_list unlink failed as object not in list");
        detach(n);
    }

    // Throws unless the iterator points at an element (not at the end, nor at nothing).
    void requireNode(const_iterator it) const
    {
        if (it.m_node == nullptr || it.m_node == &m_sentinel || !it.m_node->isLinked())
            throw std::logic_error("poly_list iterator invalid");
    }

    // Unlinks and deletes the element at the iterator; gives the iterator of the next one.
    iterator erase(iterator it)
    {
        requireNode(it);
        node* next = it.m_node->m_next;
        detach(it.m_node);
        delete static_cast<E*>(it.m_node);
        return iterator(next);
    }

    // Unlinks and deletes every element from the first.
    void clear()
    {
        static_assert(std::has_virtual_destructor_v<E>, "elements are deleted through their base");
        node* n = m_sentinel.m_next;
        while (n != &m_sentinel) {
            if (n == nullptr) {
                resetSentinel();
                throw std::logic_error("poly_list iterator invalid");
            }
            node* next = n->m_next;
            n->m_next = n->m_prev = nullptr;
            delete static_cast<E*>(n);
            n = next;
        }
        resetSentinel();
    }

    void swap(poly_list& other) noexcept
    {
        std::swap(m_sentinel.m_next, other.m_sentinel.m_next);
        std::swap(m_sentinel.m_prev, other.m_sentinel.m_prev);
        std::swap(m_count, other.m_count);
        reattachSentinel();
        other.reattachSentinel();
    }

private:
    void resetSentinel()
    {
        m_sentinel.m_next = m_sentinel.m_prev = &m_sentinel;
        m_count = 0;
    }

    // After a swap the end elements still point at the other list's sentinel.
    void reattachSentinel()
    {
        if (m_count == 0) {
            resetSentinel();
            return;
        }
        m_sentinel.m_next->m_prev = &m_sentinel;
        m_sentinel.m_prev->m_next = &m_sentinel;
    }

    void detach(node* n)
    {
        n->m_prev->m_next = n->m_next;
        n->m_next->m_prev = n->m_prev;
        n->m_next = n->m_prev = nullptr;
        --m_count;
    }

    node m_sentinel;
    uint32_t m_count = 0;
};

class sortvector_el;
template <class T = sortvector_el>
class sortvector;

// The base of every element kept in a sortvector. Its id is both its slot in the
// container and its sort key.
class sortvector_el : public list_node<sortvector_el>
{
public:
    sortvector_el() = default;
    sortvector_el(const sortvector_el&) = default;
    sortvector_el& operator=(const sortvector_el&) = default;
    virtual ~sortvector_el();

    // The order of the container's list: by id.
    virtual bool lessThan(const sortvector_el& other) const;
    // A new element of the same class with the same id, linked nowhere. Every derived
    // class overrides it.
    virtual sortvector_el* clone() const;

    uint16_t getId() const { return m_id; }

private:
    template <class>
    friend class sortvector;

    uint16_t m_id = 0;
};

// Owns elements of T (a sortvector_el) by id: slot i of `vector` holds the element with
// id i or null, and the same elements are linked in ascending order in a list.
template <class T>
class sortvector
{
    static_assert(std::is_base_of_v<sortvector_el, T>, "elements derive from sortvector_el");
    using list_type = poly_list<sortvector_el>;

public:
    static constexpr uint32_t DefaultSlots = 256;
    static constexpr uint32_t DefaultMaximum = 16384;
    static constexpr uint32_t DefaultGrowthStep = 256;
    // Ids are 16 bits wide.
    static constexpr uint32_t IdRange = 0x10000;

    // V is T or const T.
    template <class V>
    class basic_iterator
    {
        using inner_type =
            std::conditional_t<std::is_const_v<V>, list_type::const_iterator, list_type::iterator>;

    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = std::remove_const_t<V>;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;

        basic_iterator() = default;
        template <class W, class = std::enable_if_t<std::is_const_v<V> && std::is_same_v<const W, V>>>
        basic_iterator(const basic_iterator<W>& other) : m_inner(other.m_inner)
        {
        }

        V& operator*() const { return static_cast<V&>(*m_inner); }
        V* operator->() const { return &**this; }
        basic_iterator& operator++()
        {
            ++m_inner;
            return *this;
        }
        basic_iterator operator++(int)
        {
            basic_iterator previous = *this;
            ++m_inner;
            return previous;
        }
        basic_iterator& operator--()
        {
            --m_inner;
            return *this;
        }
        basic_iterator operator--(int)
        {
            basic_iterator previous = *this;
            --m_inner;
            return previous;
        }
        friend bool operator==(const basic_iterator& a, const basic_iterator& b) { return a.m_inner == b.m_inner; }

    private:
        friend class sortvector;
        template <class>
        friend class basic_iterator;

        explicit basic_iterator(inner_type inner) : m_inner(inner) {}

        inner_type m_inner;
    };

    using iterator = basic_iterator<T>;
    using const_iterator = basic_iterator<const T>;

    explicit sortvector(uint32_t initialSlots = DefaultSlots, uint32_t maximum = DefaultMaximum,
                        uint32_t growthStep = DefaultGrowthStep)
        : m_maximum(maximum)
        , m_growthStep(growthStep)
    {
        KORVEL_ASSERT(maximum <= IdRange);
        KORVEL_ASSERT(growthStep > 0);
        vector.resize(std::min(initialSlots, maximum), nullptr);
    }

    // Every element is cloned, in list order, into the slot of its id.
    sortvector(const sortvector& other)
        : vector(other.vector.size(), nullptr)
        , m_maximum(other.m_maximum)
        , m_growthStep(other.m_growthStep)
        , m_highestId(other.m_highestId)
    {
        for (const T& element : other) {
            T* copy = cloneOf(element);
            m_list.pushBack(copy);  // owned by the list from here, also if a later clone throws
            vector[copy->getId()] = copy;
        }
    }

    sortvector& operator=(const sortvector& other)
    {
        if (this != &other) {
            sortvector copy(other);
            swap(copy);
        }
        return *this;
    }

    // The list deletes the elements.
    ~sortvector() = default;

    void swap(sortvector& other) noexcept
    {
        vector.swap(other.vector);
        m_list.swap(other.m_list);
        std::swap(m_maximum, other.m_maximum);
        std::swap(m_growthStep, other.m_growthStep);
        std::swap(m_highestId, other.m_highestId);
    }

    bool exists(uint32_t id) const { return id < vector.size() && vector[id] != nullptr; }

    // The element of the id. Callers check the id with exists() first, so an empty slot
    // here is a broken invariant.
    T* at(uint32_t id)
    {
        KORVEL_ASSERT(id < vector.size());
        KORVEL_ASSERT(vector[id] != nullptr);
        return vector[id];
    }
    const T* at(uint32_t id) const { return const_cast<sortvector*>(this)->at(id); }

    // Places the element at the requested id, or at the lowest free one for -1, and gives
    // the id; the container then owns the element. Gives -1 when the id is taken or lies
    // beyond the maximum, or when every slot is in use; the caller then keeps the element.
    int32_t insert(std::unique_ptr<T>&& element, int32_t requestedId = -1)
    {
        if (!element)
            return -1;
        const std::optional<uint32_t> slot =
            requestedId == -1 ? takeLowestFreeSlot() : takeRequestedSlot(requestedId);
        if (!slot)
            return -1;

        T* raw = element.release();
        raw->m_id = static_cast<uint16_t>(*slot);
        // Searching from the back makes appending in ascending order cost one comparison.
        sortvector_el* before = m_list.last();
        while (before != nullptr && !before->lessThan(*raw))
            before = m_list.previous(before);
        m_list.insertAfter(before, raw);
        vector[*slot] = raw;
        m_highestId = std::max(m_highestId, static_cast<int32_t>(*slot));
        return static_cast<int32_t>(*slot);
    }

    // Unlinks and deletes the element at the iterator; gives the iterator of the next one.
    iterator erase(iterator it)
    {
        m_list.requireNode(it.m_inner);
        KORVEL_ASSERT(exists(it->getId()));
        releaseSlot(it->getId());
        return iterator(m_list.erase(it.m_inner));
    }

    // Unlinks and deletes the element of the id.
    void remove(uint32_t id)
    {
        KORVEL_ASSERT(exists(id));
        T* element = vector[id];
        m_list.unlink(element);
        releaseSlot(id);
        delete element;
    }

    // Grows the vector to n slots, never beyond the maximum; never shrinks it.
    void reserveSlots(uint32_t n)
    {
        n = std::min(n, m_maximum);
        if (n > vector.size())
            vector.resize(n, nullptr);
    }

    uint32_t count() const { return m_list.count(); }
    bool empty() const { return m_list.empty(); }
    int32_t highestId() const { return m_highestId; }
    uint32_t slotCount() const { return static_cast<uint32_t>(vector.size()); }

    iterator begin() { return iterator(m_list.begin()); }
    iterator end() { return iterator(m_list.end()); }
    const_iterator begin() const { return const_iterator(m_list.begin()); }
    const_iterator end() const { return const_iterator(m_list.end()); }

private:
    static T* cloneOf(const T& element)
    {
        sortvector_el* copy = element.clone();
        // A class that does not override clone would be sliced here.
        KORVEL_ASSERT(copy != nullptr && typeid(*copy) == typeid(element));
        return static_cast<T*>(copy);
    }

    std::optional<uint32_t> lowestFreeSlotFrom(std::size_t first) const
    {
        for (std::size_t i = first; i < vector.size(); ++i) {
            if (vector[i] == nullptr)
                return static_cast<uint32_t>(i);
        }
        return std::nullopt;
    }

    std::optional<uint32_t> takeLowestFreeSlot()
    {
        if (const auto slot = lowestFreeSlotFrom(0))
            return slot;
        const std::size_t oldSize = vector.size();
        reserveSlots(static_cast<uint32_t>(std::min<uint64_t>(uint64_t(oldSize) + m_growthStep, m_maximum)));
        return lowestFreeSlotFrom(oldSize);
    }

    std::optional<uint32_t> takeRequestedSlot(int32_t requestedId)
    {
        if (requestedId < 0)
            return std::nullopt;
        const uint64_t id = static_cast<uint32_t>(requestedId);
        const uint64_t size = vector.size();
        if (id >= size) {
            // Whole growth steps, so that the new size is the smallest that holds the id.
            const uint64_t grown = id + m_growthStep - (id - size) % m_growthStep;
            reserveSlots(static_cast<uint32_t>(std::min<uint64_t>(grown, m_maximum)));
        }
        if (id >= vector.size() || vector[id] != nullptr)
            return std::nullopt;
        return static_cast<uint32_t>(id);
    }

    void releaseSlot(uint32_t id)
    {
        vector[id] = nullptr;
        if (static_cast<int32_t>(id) != m_highestId)
            return;
        m_highestId = -1;
        for (uint32_t i = id; i-- > 0;) {
            if (vector[i] != nullptr) {
                m_highestId = static_cast<int32_t>(i);
                break;
            }
        }
    }

    std::vector<T*> vector;
    list_type m_list;
    uint32_t m_maximum;
    uint32_t m_growthStep;
    int32_t m_highestId = -1;
};
