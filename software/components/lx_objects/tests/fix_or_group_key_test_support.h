/*
 * Resolves fixture and group ids from two in-memory maps that a test fills directly, so that keys
 * can be resolved without a project database. An element is a bit position throughout, and setBits
 * turns the resulting bitvector into an ordered set that is easy to compare.
 */
#pragma once

#include <map>
#include <set>
#include <vector>

#include "output/fix_or_group_key.h"

namespace fix_or_group_key_test_support {

// Fixtures and groups of a small project, by id.
class ProjectResolver : public FixOrGroupKeyResolver
{
public:
    void addFixtureElements(uint16_t fixtureId, bitvector& elements) const override
    {
        const auto it = fixtures.find(fixtureId);
        if (it == fixtures.end())
            return;
        for (size_t id : it->second) {
            // Grows only when needed, so bits set by earlier fixtures stay; id 7 on an empty
            // vector gives size 8.
            if (elements.size() <= id)
                elements.resize(id + 1);
            elements.set(id);
        }
    }

    std::vector<FixOrGroupKey> groupMembers(uint16_t groupId) const override
    {
        const auto it = groups.find(groupId);
        return it == groups.end() ? std::vector<FixOrGroupKey>() : it->second;
    }

    std::map<uint16_t, std::vector<size_t>> fixtures;
    std::map<uint16_t, std::vector<FixOrGroupKey>> groups;
};

inline std::set<size_t> setBits(const bitvector& bits)
{
    std::set<size_t> result;
    for (size_t i = bits.find_first(); i != bitvector::npos; i = bits.find_next(i))
        result.insert(i);
    return result;
}

} // namespace fix_or_group_key_test_support
