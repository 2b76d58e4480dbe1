#pragma once

#include <cstdint>
#include <memory>

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/ranked_index.hpp>
#include <boost/multi_index_container.hpp>

namespace Touch {

// Shared objects found by id through a hash, and kept in ascending user-number order for
// access by row, both unique. Row access, insertion and the row an insertion takes cost
// logarithmic time; nothing is ever re-sorted.
template <class Object, class Properties>
class RankedObjectIndex
{
    struct ById
    {
    };
    struct ByUserNumber
    {
    };

    using Container = boost::multi_index::multi_index_container<
        std::shared_ptr<Object>,
        boost::multi_index::indexed_by<
            boost::multi_index::hashed_unique<
                boost::multi_index::tag<ById>,
                boost::multi_index::const_mem_fun<Properties, uint32_t, &Properties::id>>,
            boost::multi_index::ranked_unique<
                boost::multi_index::tag<ByUserNumber>,
                boost::multi_index::const_mem_fun<Properties, uint32_t, &Properties::userNumber>>>>;

public:
    RankedObjectIndex() { m_objects.template get<ById>().max_load_factor(1.0f); }

    int size() const { return int(m_objects.size()); }

    // The row an object with these keys would take, or -1 when either is already held.
    int insertionRow(uint32_t id, uint32_t userNumber) const
    {
        const auto& byId = m_objects.template get<ById>();
        const auto& byNumber = m_objects.template get<ByUserNumber>();
        if (byId.find(id) != byId.end() || byNumber.find(userNumber) != byNumber.end())
            return -1;
        return int(byNumber.lower_bound_rank(userNumber));
    }

    void insert(std::shared_ptr<Object> object) { m_objects.insert(std::move(object)); }

    Object* find(uint32_t id) const { return findShared(id).get(); }

    std::shared_ptr<Object> findShared(uint32_t id) const
    {
        const auto& byId = m_objects.template get<ById>();
        const auto found = byId.find(id);
        return found == byId.end() ? nullptr : *found;
    }

    // row must lie in [0, size()).
    const std::shared_ptr<Object>& at(int row) const
    {
        return *m_objects.template get<ByUserNumber>().nth(std::size_t(row));
    }

    void clear() { m_objects.clear(); }

    // Calls f(Object&) for every object in row order.
    template <class F>
    void forEachInRowOrder(F f) const
    {
        for (const std::shared_ptr<Object>& object : m_objects.template get<ByUserNumber>())
            f(*object);
    }

private:
    Container m_objects;
};

} // namespace Touch
