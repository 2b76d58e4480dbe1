#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A fixed table of owned objects indexed by project object id, with the list of the
// occupied slots in the order they were filled. Lookups by id use the slots; per-frame
// walks use the list, so they visit only what exists. Sized once: filling and emptying
// slots never reallocates the slots themselves.
template <class T, std::size_t N>
class SlotTable
{
public:
    static constexpr std::size_t SIZE = N;

    SlotTable() { m_list.reserve(N); }
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;

    // None for an id outside the table or an empty slot.
    T* at(int64_t id) const { return id >= 0 && static_cast<uint64_t>(id) < N ? m_slots[id].get() : nullptr; }

    // Puts the object into its slot. It takes the list position of the object it replaces,
    // or goes to the end when the slot was empty. An id outside the table refuses the
    // object (returns null and destroys it).
    T* insert(int64_t id, std::unique_ptr<T> object)
    {
        if (id < 0 || static_cast<uint64_t>(id) >= N || !object)
            return nullptr;
        T* added = object.get();
        std::unique_ptr<T>& slot = m_slots[id];
        if (slot) {
            for (T*& entry : m_list) {
                if (entry == slot.get())
                    entry = added;
            }
        } else {
            m_list.push_back(added);
        }
        slot = std::move(object);
        return added;
    }

    // Takes the object out of its slot and the list; null when there was none.
    std::unique_ptr<T> take(int64_t id)
    {
        if (id < 0 || static_cast<uint64_t>(id) >= N || !m_slots[id])
            return nullptr;
        std::unique_ptr<T> object = std::move(m_slots[id]);
        for (auto it = m_list.begin(); it != m_list.end(); ++it) {
            if (*it == object.get()) {
                m_list.erase(it);
                break;
            }
        }
        return object;
    }

    void clear()
    {
        m_list.clear();
        for (std::unique_ptr<T>& slot : m_slots)
            slot.reset();
    }

    const std::vector<T*>& list() const { return m_list; }
    bool empty() const { return m_list.empty(); }

private:
    std::array<std::unique_ptr<T>, N> m_slots;
    std::vector<T*> m_list;
};
