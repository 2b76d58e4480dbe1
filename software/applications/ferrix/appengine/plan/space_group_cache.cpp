/*
 * Keeps one decoded entry per space group and answers questions about it from the map. Entries are
 * written by update, which rebuild calls for each stored space group and onGroupsChanged for those
 * added or changed. The queries go through find or walk the map and leave the archive alone, so an
 * answer is as fresh as the last update.
 */
#include "appengine/plan/space_group_cache.h"

#include <QtGui/QPalette>

#include "appengine/style/zelvo_style.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "spaces/space_tree.h"

namespace space_group_cache_detail {

// A third of the group's colour over two thirds of the background, truncated.
int stripeComponent(int colour, int background)
{
    // A colour of 200 over a background of 50 gives 66 + 33.5 = 99.5, stored as 99.
    return int(0.33 * colour + 0.67 * background);
}

} // namespace space_group_cache_detail

void SpaceGroupCache::rebuild()
{
    // Writes over existing entries and drops none; a full reset needs clear first.
    auto it = Archive::iterate<Group>();
    while (it.advance()) {
        if (it->isSpaceGroup())
            update(*it);
    }
}

void SpaceGroupCache::clear()
{
    m_entries.clear();
}

void SpaceGroupCache::onGroupsChanged(const Archive::ArrayChange<Group>& change)
{
    for (const auto& group : change.added) {
        if (group->isSpaceGroup())
            update(*group);
    }
    for (const auto& [before, after] : change.changed) {
        if (after->isSpaceGroup())
            update(*after);
    }
    // Removals come last, so a group that is also listed as added or changed ends without an
    // entry.
    for (const auto& group : change.removed)
        m_entries.erase(uint32_t(group.objectId()));
}

void SpaceGroupCache::update(const Group& group)
{
    Entry& entry = m_entries[uint32_t(group.objectId())];
    // fromRgba keeps the alpha, which resolvePaletteColour has to see when colour passes the value
    // on.
    entry.colour = QColor::fromRgba(group.colour);
    entry.spaceId = group.spaceId();
    // -1 stands for no space, so the space tree is not asked and the depth is 0.
    entry.depth = entry.spaceId == -1 ? 0 : spaceDepth(entry.spaceId);
    if (group.keys.empty()) {
        entry.members.clear();
    } else {
        // Starts from a clear set, so that no bit of an earlier member list survives.
        entry.members = bitvector(FIXTURE_BITS);
        Group::markFixtures(group, entry.members);
    }
}

const SpaceGroupCache::Entry* SpaceGroupCache::find(uint32_t groupId) const
{
    const auto it = m_entries.find(groupId);
    return it == m_entries.end() ? nullptr : &it->second;
}

QColor SpaceGroupCache::colour(uint32_t groupId) const
{
    const Entry* entry = find(groupId);
    return entry ? resolvePaletteColour(entry->colour) : QColor();
}

QBrush SpaceGroupCache::spaceBrush(uint32_t groupId, qreal devicePixelRatio, const QPalette& palette) const
{
    using space_group_cache_detail::stripeComponent;
    const QColor c = colour(groupId);
    const QColor p = palette.color(QPalette::AlternateBase);
    // An invalid colour reads as black here.
    const int red = c.isValid() ? c.red() : 0;
    const int green = c.isValid() ? c.green() : 0;
    const int blue = c.isValid() ? c.blue() : 0;
    const QColor background(stripeComponent(red, p.red()), stripeComponent(green, p.green()),
                            stripeComponent(blue, p.blue()), 255);
    return ZelvoStyle::hatchBrush(4, devicePixelRatio, c, background);
}

int32_t SpaceGroupCache::depth(uint32_t groupId) const
{
    const Entry* entry = find(groupId);
    return entry ? entry->depth : 0;
}

int32_t SpaceGroupCache::spaceOf(uint32_t groupId) const
{
    const Entry* entry = find(groupId);
    return entry ? entry->spaceId : -1;
}

bool SpaceGroupCache::hasGroups(int32_t spaceId) const
{
    for (const auto& [id, entry] : m_entries) {
        if (entry.spaceId == spaceId)
            return true;
    }
    return false;
}

bitvector SpaceGroupCache::groupsOfSpace(int32_t spaceId) const
{
    bitvector groups(GROUP_BITS);
    for (const auto& [id, entry] : m_entries) {
        // An id beyond the set is left out: 1866 is the last that fits.
        if (entry.spaceId == spaceId && id < GROUP_BITS)
            groups.set(id);
    }
    return groups;
}

int SpaceGroupCache::membershipState(uint32_t groupId, const bitvector& fixtures) const
{
    // With members 3 and 5, the fixtures 3 and 9 give 1, 3 and 5 give 2, and 9 alone gives 0. No
    // fixtures give 2, but a group without members gives 0 before that is looked at.
    const Entry* entry = find(groupId);
    if (!entry || entry->members.none())
        return 0;
    // The given fixtures minus the members, without a copy: every given fixture that is a
    // member leaves the rest smaller.
    bool anyMember = false;
    bool anyOther = false;
    const bitvector& members = entry->members;
    for (size_t id = fixtures.find_first(); id != bitvector::npos && !(anyMember && anyOther);
         id = fixtures.find_next(id)) {
        // Fixture ids past the end of the member set count as others.
        if (id < members.size() && members.test(id))
            anyMember = true;
        else
            anyOther = true;
    }
    if (!anyOther)
        return 2;
    if (!anyMember)
        return 0;
    return 1;
}
