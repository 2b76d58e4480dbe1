#pragma once

// Walks from a space up through its parent spaces with the space cursor of the object
// database; a space that cannot be read, or a loop of parent links, ends the walk
// there, as if the top of the tree had been reached.

#include <cstdint>
#include <unordered_set>

#include <QList>

#include "archive/archive_ids.h"
#include "archive/space_cursor.h"

namespace Korvel {

namespace detail {
// Steps the cursor; false when the walk cannot go on (top passed, or a loop).
template <class SpaceT>
bool stepSpaceWalk(SpaceCursor<SpaceT>& cursor, std::unordered_set<int32_t>& seen)
{
    if (cursor.atEnd())
        return false;
    cursor.toParent();
    return cursor.atEnd() || seen.insert(cursor.id()).second;
}
} // namespace detail

// The ids met from `from` towards `to`, child first; `to` itself is not in the list.
template <class SpaceT>
QList<uint32_t> spaceAncestorIds(SpaceCursor<SpaceT> from, const SpaceCursor<SpaceT>& to)
{
    QList<uint32_t> ids;
    std::unordered_set<int32_t> seen{from.id()};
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
    std::unordered_set<int32_t> seen{from.id()};
    while (from != to) {
        if (from.atEnd() || !from.space())
            return false;
        if (static_cast<uint32_t>(from.id()) == id)
            return true;
        if (!detail::stepSpaceWalk(from, seen))
            return false;
    }
    return false;
}

} // namespace Korvel
