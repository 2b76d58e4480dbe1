/*
 * Numbers the stored spaces depth first from their roots. The whole order is rebuilt from the
 * archive on every call, even when one position is asked for.
 */
#include "appengine/space_meta_data.h"

#include <functional>
#include <set>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "groups/space.h"

std::map<int32_t, int32_t> SpaceMetaData::depthFirstOrder()
{
    std::map<int32_t, int32_t> order;
    std::set<int32_t> roots;
    auto it = Archive::iterate<Space>();
    // A space whose parent is not stored counts as a root, so its branch is numbered too. Roots 2
    // and 5 with space 7 inside 2 give 2 position 0, 7 position 1 and 5 position 2.
    while (it.advance())
        if (it->parentSpaceId() == Archive::INVALID_OBJECT || !Archive::get<Space>(it->parentSpaceId()))
            roots.insert(int32_t(it.current().objectId()));
    int32_t next = 0;
    std::function<void(int32_t)> visit = [&](int32_t spaceId) {
        // A damaged tree with a cycle is walked once.
        if (!order.emplace(spaceId, next).second)
            return;
        ++next;
        const bitvector children = UsageTracker::childSpaces(spaceId, 0, false);
        for (size_t child = children.find_first(); child != bitvector::npos; child = children.find_next(child))
            visit(int32_t(child));
    };
    for (const int32_t root : roots)
        visit(root);
    return order;
}

int32_t SpaceMetaData::spaceOrder(int32_t spaceId)
{
    const auto order = depthFirstOrder();
    const auto found = order.find(spaceId);
    return found == order.end() ? UNKNOWN_ORDER : found->second;
}
