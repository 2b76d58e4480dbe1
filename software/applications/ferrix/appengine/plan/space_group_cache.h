#pragma once

#include <cstdint>
#include <map>

#include <QtGui/QBrush>
#include <QtGui/QColor>

#include "archive/array_change.h"
#include "stream/bitvector.h"

class Group;
class QPalette;

// What the views ask many times per paint of a space group (a group of kind 3, which
// belongs to a space and lists fixtures of it): its colour, its space, that space's depth
// in the space tree and its fixture members, kept per group id so that delegates, the
// membership model and the commands never decode the groups again. Refreshed from the
// Group array's change lists. A group that stops being a space group keeps its last entry
// until it is removed or the project closes.
//
// GUI thread only.
class SpaceGroupCache
{
public:
    // The capacities of the Group and Fixture arrays.
    static constexpr size_t GROUP_BITS = 1867;
    static constexpr size_t FIXTURE_BITS = 2000;

    struct Entry
    {
        QColor colour;
        int32_t spaceId = -1;
        int32_t depth = 0;
        // One bit per fixture named by a member of kind 1 or 7; size 0 for a group
        // without any member key.
        bitvector members;
    };

    SpaceGroupCache() = default;
    SpaceGroupCache(const SpaceGroupCache&) = delete;
    SpaceGroupCache& operator=(const SpaceGroupCache&) = delete;

    // From every stored group.
    void rebuild();
    void clear();
    void onGroupsChanged(const Archive::ArrayChange<Group>& change);
    // Finds or makes the group's entry and fills it from the group.
    void update(const Group& group);

    // Through resolvePaletteColour; invalid for an unknown group.
    QColor colour(uint32_t groupId) const;
    // The group's colour crossed by stripes of a third of it over two thirds of the
    // palette's AlternateBase, in an 8 by 8 tile.
    QBrush spaceBrush(uint32_t groupId, qreal devicePixelRatio, const QPalette& palette) const;
    int32_t depth(uint32_t groupId) const;
    int32_t spaceOf(uint32_t groupId) const;
    bool hasGroups(int32_t spaceId) const;
    // GROUP_BITS bits: the groups whose space is the space (-1: those without a space).
    bitvector groupsOfSpace(int32_t spaceId) const;
    // Read as Qt::CheckState: 0 none of the fixtures is a member (or the group has no
    // members), 2 all of them are (also for no fixtures), 1 some.
    int membershipState(uint32_t groupId, const bitvector& fixtures) const;

    const std::map<uint32_t, Entry>& entries() const { return m_entries; }

private:
    const Entry* find(uint32_t groupId) const;

    std::map<uint32_t, Entry> m_entries;
};
