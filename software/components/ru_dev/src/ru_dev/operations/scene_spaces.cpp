/*
 * Maps scenes to the spaces they stand in, and finds the deepest space shared by a set of spaces.
 * Both functions use space ids as bit positions, so the result of the first can be passed straight
 * to the second. Nothing is edited here.
 */
#include "ru_dev/operations/scene_spaces.h"

#include <algorithm>
#include <vector>

#include "archive/typed_access.h"
#include "groups/space.h"
#include "scenes/scene.h"

namespace scene_spaces_detail {

constexpr size_t SPACE_BITS = 30;

// The space, then its parent, up to the root; each space once.
std::vector<int32_t> spaceAndAncestors(int32_t spaceId)
{
    std::vector<int32_t> chain;
    for (int32_t id = spaceId; id >= 0;) {
        // Parents running 4, 7, 4 end the walk with the chain 4, 7.
        if (std::find(chain.begin(), chain.end(), id) != chain.end())
            break;
        const auto space = Archive::get<Space>(Archive::ObjectId(id));
        if (!space)
            break;
        chain.push_back(id);
        id = space->location.spaceId == Archive::INVALID_OBJECT ? -1 : int32_t(space->location.spaceId);
    }
    return chain;
}

} // namespace scene_spaces_detail

bitvector spacesOfScenes(const bitvector& scenes)
{
    bitvector spaces(scene_spaces_detail::SPACE_BITS);
    for (size_t id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id)) {
        const auto scene = Archive::get<Scene>(Archive::ObjectId(id));
        if (!scene || scene->location.spaceId == Archive::INVALID_OBJECT)
            continue;
        const size_t space = scene->location.spaceId;
        // A space id past the initial size widens the set: id 42 makes it 43 bits.
        if (space >= spaces.size())
            spaces.resize(space + 1);
        spaces.set(space);
    }
    return spaces;
}

int32_t commonSpace(const bitvector& spaces)
{
    using namespace scene_spaces_detail;
    const size_t first = spaces.find_first();
    if (first == bitvector::npos)
        return -1;
    // A single space is answered without looking it up.
    if (spaces.count() == 1)
        return int32_t(first);
    // The first space's chain runs from deep to shallow: its first entry that every other
    // space's chain holds is the deepest common one.
    std::vector<std::vector<int32_t>> others;
    // A space that cannot be read gives an empty chain, which makes the final answer -1.
    for (size_t id = spaces.find_next(first); id != bitvector::npos; id = spaces.find_next(id))
        others.push_back(spaceAndAncestors(int32_t(id)));
    // With chains 5, 2, 0 and 6, 2, 0 the answer is 2.
    for (const int32_t candidate : spaceAndAncestors(int32_t(first))) {
        const bool common = std::all_of(others.begin(), others.end(), [candidate](const std::vector<int32_t>& chain) {
            return std::find(chain.begin(), chain.end(), candidate) != chain.end();
        });
        if (common)
            return candidate;
    }
    return -1;
}
