#pragma once

#include <cstdint>
#include <set>

#include "archive/archive_ids.h"
#include "archive/typed_access.h"

namespace Korvel {

// A position in a tree of spaces: a space id and the space as the calling thread sees
// it (its open edit context first), so that a walk sees the moves the thread has made
// but not committed. The space class supplies parentSpaceId(), INVALID_OBJECT at the
// top. Once the cursor has moved past the top its id is -1 and it holds no space; a
// cursor on an id that names no space holds none either, and its next step leaves the
// tree.
template <class SpaceT>
class SpaceCursor
{
public:
    explicit SpaceCursor(int32_t spaceId = -1) : m_id(spaceId < 0 ? -1 : spaceId) { read(); }

    int32_t id() const { return m_id; }
    const Archive::ConstObjectPtr<SpaceT>& space() const { return m_space; }
    bool atEnd() const { return m_id < 0; }

    // Moves to the current space's parent; a cursor at -1 stays there.
    SpaceCursor& toParent()
    {
        if (m_id < 0)
            return *this;
        const int32_t parent = m_space ? static_cast<int32_t>(m_space->parentSpaceId()) : -1;
        m_id = parent < 0 ? -1 : parent;
        read();
        return *this;
    }

    // The number of toParent steps that a copy of this cursor needs to reach the other
    // cursor's id; the other cursor is an ancestor of this one or the end (-1). A walk
    // that reaches -1 first stops there, and so does one that comes back to a space it
    // has already passed (a damaged file whose parents form a cycle): every space is
    // counted once.
    int distance(const SpaceCursor& other) const
    {
        SpaceCursor walker(*this);
        std::set<int32_t> passed;
        int steps = 0;
        while (walker.id() != other.id() && walker.id() >= 0) {
            if (!passed.insert(walker.id()).second)
                break;
            walker.toParent();
            ++steps;
        }
        return steps;
    }

    bool operator==(const SpaceCursor& other) const { return m_id == other.m_id; }
    bool operator!=(const SpaceCursor& other) const { return m_id != other.m_id; }

private:
    void read()
    {
        m_space = m_id < 0 ? Archive::ConstObjectPtr<SpaceT>()
                           : Archive::getCurrent<SpaceT>(static_cast<Archive::ObjectId>(m_id));
    }

    int32_t m_id = -1;
    Archive::ConstObjectPtr<SpaceT> m_space;
};

} // namespace Korvel
