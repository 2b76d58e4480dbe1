#pragma once

#include <cstdint>
#include <set>
#include <tuple>
#include <utility>

#include <boost/multi_index/composite_key.hpp>
#include <boost/multi_index/global_fun.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>

#include "output/patch_record.h"
#include "stream/bitvector.h"

// One channel range of a universe that a fixture element (or an entry of the universe's
// secondary patch map) occupies.
struct PatchPoint
{
    int32_t sourceId = -1;   // the fixture, or the secondary entry's id
    int32_t elementId = -1;  // -1 for secondary patches
    int32_t linkValue = -1;  // -1 for fixture patches
    int32_t universeId = -1;
    int32_t patchPoint = 0;
    uint16_t firstChannel = 0;
    uint16_t channelCount = 0;
    uint16_t controlledChannels = 0; // without the element's fixed channels
    uint16_t elementOffset = 0;      // from the fixture's first channel in the patch point
};

namespace patch_index_keys {
// Ids compare unsigned, so -1 sorts after every real id.
inline std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint16_t, uint16_t> identity(const PatchPoint& p)
{
    return {static_cast<uint32_t>(p.sourceId), static_cast<uint32_t>(p.elementId), static_cast<uint32_t>(p.linkValue),
            static_cast<uint32_t>(p.universeId), p.patchPoint, p.firstChannel, p.channelCount};
}
inline std::pair<uint32_t, uint32_t> source(const PatchPoint& p)
{
    return {static_cast<uint32_t>(p.sourceId), static_cast<uint32_t>(p.linkValue)};
}
inline uint32_t element(const PatchPoint& p)
{
    return static_cast<uint32_t>(p.elementId);
}
inline std::pair<uint32_t, uint16_t> channel(const PatchPoint& p)
{
    return {static_cast<uint32_t>(p.universeId), p.firstChannel};
}
} // namespace patch_index_keys

// The in-memory index of a project's patch: every patch point once, looked up by
// universe in channel order, by fixture and by element, each a logarithmic range query.
class PatchIndex
{
public:
    // What the editing operations call one record of a patch they insert or remove.
    using Entry = PatchPoint;

    using Container = boost::multi_index_container<
        PatchPoint,
        boost::multi_index::indexed_by<
            boost::multi_index::sequenced<>,
            boost::multi_index::ordered_unique<boost::multi_index::global_fun<
                const PatchPoint&, std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint16_t, uint16_t>,
                &patch_index_keys::identity>>,
            boost::multi_index::ordered_non_unique<boost::multi_index::global_fun<
                const PatchPoint&, std::pair<uint32_t, uint32_t>, &patch_index_keys::source>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::global_fun<const PatchPoint&, uint32_t, &patch_index_keys::element>>,
            boost::multi_index::ordered_non_unique<boost::multi_index::global_fun<
                const PatchPoint&, std::pair<uint32_t, uint16_t>, &patch_index_keys::channel>>>>;

    using FixtureRange = std::pair<Container::nth_index<2>::type::const_iterator,
                                   Container::nth_index<2>::type::const_iterator>;
    using ElementRange = std::pair<Container::nth_index<3>::type::const_iterator,
                                   Container::nth_index<3>::type::const_iterator>;
    using ChannelRange = std::pair<Container::nth_index<4>::type::const_iterator,
                                   Container::nth_index<4>::type::const_iterator>;

    // --- Building (a duplicate of a point already there is ignored) -------------------
    // Every element of the stored fixture that has channels in the patch point, placed
    // from the first address on.
    void addPatch(int32_t fixtureId, int32_t patchPoint, int32_t universeId, uint16_t firstAddress);
    // The records of a universe's patch map.
    void addUniversePatch(int32_t universeId, const std::set<PatchRecord>& records);
    void addSecondaryPatch(int32_t linkValue, int32_t universeId, const std::set<ZmvPatchRecord>& records);
    bool insert(const PatchPoint& point) { return m_points.get<1>().insert(point).second; }

    // --- Queries ----------------------------------------------------------------------
    bool contains(const PatchPoint& point) const;
    ChannelRange patchPointsOf(int32_t universeId) const;
    Container::nth_index<4>::type::const_iterator firstAtOrAfter(int32_t universeId, uint16_t channel) const;
    bool hasUniverse(int32_t universeId) const;
    ElementRange patchPointsOfElement(int32_t elementId) const;
    // The fixture's own points (link value -1), not secondary entries of the same id.
    FixtureRange patchPointsOfFixture(int32_t fixtureId) const;
    Container::const_iterator begin() const { return m_points.begin(); }
    Container::const_iterator end() const { return m_points.end(); }
    size_t size() const { return m_points.size(); }
    bool empty() const { return m_points.empty(); }

    // --- Selections (copies, in the order met) ----------------------------------------
    PatchIndex selectFixture(int32_t fixtureId) const;
    PatchIndex selectFixtures(const bitvector& fixtureIds) const;
    PatchIndex selectUniverses(const bitvector& universeIds) const;

    // --- Removal ------------------------------------------------------------------------
    // Every point of the universe that starts at a record's first channel.
    void eraseChannels(int32_t universeId, const std::set<PatchRecord>& records);
    void eraseUniverse(int32_t universeId);
    void clear() { m_points.clear(); }

private:
    Container m_points;
};
