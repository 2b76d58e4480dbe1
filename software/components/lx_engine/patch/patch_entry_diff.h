#pragma once

#include <set>

// What changed between two states of one of a universe's ordered patch sets: the entries
// only `after` holds go into `added`, those only `before` holds into `removed`. Both sets
// are walked once, side by side in the set's own order, so entries that the order counts
// as the same (a ZMV record whose channel count alone changed) go into neither.
template <class Entry, class Compare>
void diffPatchEntrySets(const std::set<Entry, Compare>& before, const std::set<Entry, Compare>& after,
                        std::set<Entry, Compare>& added, std::set<Entry, Compare>& removed)
{
    const Compare less = before.key_comp();
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        if (b == before.end()) {
            added.insert(added.end(), *a++);
        } else if (a == after.end()) {
            removed.insert(removed.end(), *b++);
        } else if (less(*a, *b)) {
            added.insert(added.end(), *a++);
        } else if (less(*b, *a)) {
            removed.insert(removed.end(), *b++);
        } else {
            ++a;
            ++b;
        }
    }
}
