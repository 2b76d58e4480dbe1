#pragma once

// Walks from a space up through its parent spaces, reading each space as the calling
// thread sees it (its open edit context first). The space class supplies
// parentSpaceId(); a space that cannot be read, or a loop of parent links, ends the
// walk there, as if the top of the tree had been reached.

#include <cstdint>
#include <unordered_set>

#include <QList>

#include "archive/archive_ids.h"
#include "archive/typed_access.h"

namespace Korvel {

template <class SpaceT>
class SpaceCursor
{
public:
    explicit SpaceCursor(Archive::ObjectId id = Archive::INVALID_OBJECT) : m_id(id) { read(); }

    Archive::ObjectId id() const { return m_id; }
    const Archive::ConstObjectPtr<SpaceT>& space() const { return m_space; }
    bool atEnd() const { return m_id == Archive::INVALID_OBJECT; }

    // Moves to the parent of the current space.
    void step()
    {
        m_id = m_space ? Archive::ObjectId(m_space->parentSpaceId()) : Archive::INVALID_OBJECT;
        read();
    }

    bool operator==(const SpaceCursor& other) const { return m_id == other.m_id; }
    bool operator!=(const SpaceCursor& other) const { return m_id != other.m_id; }

private:
    void read()
    {
        m_space = m_id == Archive::INVALID_OBJECT ? Archive::ConstObjectPtr<SpaceT>()
                                                  : Archive::getCurrent<SpaceT>(m_id);
    }

    Archive::ObjectId m_id;
    Archive::ConstObjectPtr<SpaceT> m_space;
};

namespace detail {
// Steps the cursor; false when the walk cannot go on (top passed, or a loop).
template <class SpaceT>
bool stepSpaceWalk(SpaceCursor<SpaceT>& cursor, std::unordered_set<Archive::ObjectId>& seen)
{
    if (cursor.atEnd())
        return false;
    cursor.step();
    return cursor.atEnd() || seen.insert(cursor.id()).second;
}
} // namespace detail

// The ids met from `from` towards `to`, child first; `to` itself is not in the list.
template <class SpaceT>
QList<uint32_t> spaceAncestorIds(SpaceCursor<SpaceT> from, const SpaceCursor<SpaceT>& to)
{
    QList<uint32_t> ids;
    std::unordered_set<Archive::ObjectId> seen{from.id()};
    while (from != to) {
        if (from.atEnd() || !from.space())
            break;
        ids.append(from.id());
        if (!detail::stepSpaceWalk(from, seen))
            break;
    }
    return ids;
}

// True when `id` is met on the walk from `from` towards `to` (`from` counts, `to` not).
template <class SpaceT>
bool ancestryContains(SpaceCursor<SpaceT> from, const SpaceCursor<SpaceT>& to, uint32_t id)
{
    std::unordered_set<Archive::ObjectId> seen{from.id()};
    while (from != to) {
        if (from.atEnd() || !from.space())
            return false;
        if (from.id() == id)
            return true;
        if (!detail::stepSpaceWalk(from, seen))
            return false;
    }
    return false;
}

} // namespace Korvel
