/*
 * Derives order, depth, nesting and surrounding colours of the spaces from the whole tree and
 * keeps them in one map. The steps build on each other: setColour stores the raw colours,
 * recomputeOrder the depths, and recomputeParentColours needs both. rebuild runs them all, while
 * onSpacesChanged runs only what a change calls for.
 */
#include "appengine/plan/space_meta_data.h"

#include <set>

#include "appengine/style/zelvo_style.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "spaces/space_tree.h"

namespace {

// parentColours returns a reference, so the answer for an unknown space must outlive the call.
const std::vector<QColor>& noSpaceColours()
{
    static const std::vector<QColor> none;
    return none;
}

// The spaces nested in the space through dependent spaces only: a detached space is
// neither counted nor looked into. A cycle of parents is walked once.
using SpaceChildren = std::multimap<Archive::ObjectId, Archive::ObjectId>;

int32_t dependentNestedCount(Archive::ObjectId spaceId, const SpaceChildren& children)
{
    int32_t count = 0;
    // The space itself counts as seen, so a cycle that leads back to it does not count it as
    // nested in itself.
    std::set<Archive::ObjectId> seen{spaceId};
    std::vector<Archive::ObjectId> pending{spaceId};
    while (!pending.empty()) {
        const Archive::ObjectId parent = pending.back();
        pending.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            const auto child = Archive::get<Space>(it->second);
            // With dependent B in A, dependent C in B, and D in a detached space in A, the count
            // for A is 2: the detached space is never put on the pending list, so D is not
            // reached.
            if (!child || child->spaceType != uint8_t(SpaceType::Dependent) || !seen.insert(it->second).second)
                continue;
            ++count;
            pending.push_back(it->second);
        }
    }
    return count;
}

} // namespace

SpaceMetaData::SpaceMetaData(QObject* parent) : SpaceMetaDataSource(parent) {}

QColor SpaceMetaData::colour(Archive::ObjectId spaceId) const
{
    const auto found = m_entries.find(spaceId);
    return found == m_entries.end() ? QColor() : resolvePaletteColour(found->second.colour);
}

const std::vector<QColor>& SpaceMetaData::parentColours(Archive::ObjectId spaceId) const
{
    const auto found = m_entries.find(spaceId);
    return found == m_entries.end() ? noSpaceColours() : found->second.parentColours;
}

int SpaceMetaData::order(Archive::ObjectId spaceId) const
{
    const auto found = m_entries.find(spaceId);
    return found == m_entries.end() ? NO_ORDER : found->second.order;
}

int SpaceMetaData::depth(Archive::ObjectId spaceId) const
{
    const auto found = m_entries.find(spaceId);
    return found == m_entries.end() ? 0 : found->second.depth;
}

bool SpaceMetaData::hasNestedSpaces(Archive::ObjectId spaceId) const
{
    const auto found = m_entries.find(spaceId);
    return found != m_entries.end() && found->second.nestedCount > 0;
}

void SpaceMetaData::setColour(const Space& space)
{
    m_entries[space.objectId()].colour = QColor::fromRgba(space.colour);
}

void SpaceMetaData::recomputeOrder()
{
    const bitvector nested = UsageTracker::childSpaces(0, 1, true);
    std::set<uint32_t> all;
    for (size_t id = nested.find_first(); id != bitvector::npos; id = nested.find_next(id))
        all.insert(uint32_t(id));
    // Children by parent, gathered in one pass, so that counting for each space need not go
    // through all spaces again.
    SpaceChildren children;
    for (auto it = Archive::iterate<Space>(); it.advance();)
        children.emplace(it->parentSpaceId(), it.current().objectId());
    for (const auto& [spaceId, number] : LxEngine::getSpaceSortOrder(all)) {
        Entry& entry = m_entries[spaceId];
        entry.order = int32_t(number);
        // computeParentColours takes its number of colours from this depth, so the depth has to be
        // stored before it runs.
        entry.depth = spaceDepth(int32_t(spaceId));
        entry.nestedCount = dependentNestedCount(spaceId, children);
    }
}

std::vector<QColor> SpaceMetaData::computeParentColours(Archive::ObjectId spaceId) const
{
    const int depth = this->depth(spaceId);
    if (depth < 2)
        return {};
    // One colour for each space above: depth 3 gives two, the project space's at index 0 and the
    // direct parent's at index 1.
    std::vector<QColor> colours(size_t(depth - 1));
    // Filled from the end: the direct parent last, the project space first.
    size_t next = colours.size();
    auto space = Archive::get<Space>(spaceId);
    // The test of next keeps the walk inside the vector even if the chain of parents is longer
    // than the depth says. If the chain is shorter, the slots in front stay invalid colours.
    while (next > 0 && space && space->parentSpaceId() != Archive::INVALID_OBJECT) {
        const Archive::ObjectId parentId = space->parentSpaceId();
        const auto found = m_entries.find(parentId);
        colours[--next] = found == m_entries.end() ? QColor() : resolvePaletteColour(found->second.colour);
        space = Archive::get<Space>(parentId);
    }
    return colours;
}

void SpaceMetaData::recomputeParentColours()
{
    for (auto& [spaceId, entry] : m_entries)
        entry.parentColours = computeParentColours(spaceId);
}

void SpaceMetaData::rebuild()
{
    for (auto it = Archive::iterate<Space>(); it.advance();)
        setColour(*it);
    recomputeOrder();
    recomputeParentColours();
    emit coloursChanged();
    emit orderChanged();
}

void SpaceMetaData::clear()
{
    m_entries.clear();
}

void SpaceMetaData::onSpacesChanged(const Archive::ArrayChange<Space>& change)
{
    const bool addedOrRemoved = !change.added.empty() || !change.removed.empty();
    bool coloursDirty = addedOrRemoved;
    bool orderDirty = addedOrRemoved;
    for (const auto& added : change.added)
        setColour(*added);
    for (const auto& [before, after] : change.changed) {
        if (before->colour != after->colour) {
            setColour(*after);
            coloursDirty = true;
        }
        // These three fields feed the order, the depth and the nested count; a change of the
        // colour alone leaves the order as it is.
        if (before->parentSpaceId() != after->parentSpaceId() || before->userId.number() != after->userId.number()
            || before->spaceType != after->spaceType)
            orderDirty = true;
    }
    // Erased before the order is computed, so that the recomputations below do not work on entries
    // of removed spaces.
    for (const auto& removed : change.removed)
        m_entries.erase(removed.objectId());
    if (orderDirty) {
        recomputeOrder();
        emit orderChanged();
    } else if (!coloursDirty) {
        return;
    }
    // Needed after a change of order too, because a space moved to another parent has other spaces
    // around it.
    recomputeParentColours();
    if (coloursDirty)
        emit coloursChanged();
}

void SpaceMetaData::refreshColours()
{
    // The surrounding colours are stored as resolved and go stale with the palette; colour
    // resolves at each call and needs no refresh.
    recomputeParentColours();
}
