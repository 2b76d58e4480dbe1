/*
 * Fills, queries and trims one multi-index container in which a patch point sits once but can be
 * reached in five orders. The add functions turn stored fixtures or universe records into points
 * and hand them to insert, which goes through the unique identity view (index 1). Queries return
 * iterator pairs from the fixture, element and channel views (2, 3 and 4), and the select
 * functions copy such ranges into a new index. Returned ranges point into the container, so
 * erasing their points invalidates them.
 */
#include "patch/patch_index.h"

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "editor/fixture_element_lookup.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/fixture_model_element.h"

void PatchIndex::addPatch(int32_t fixtureId, int32_t patchPoint, int32_t universeId, uint16_t firstAddress)
{
    // Both arrays must exist before the typed lookups below; with either one absent, nothing is
    // added.
    if (fixtureId < 0 || !Archive::findArray(Fixture::ARRAY_ID) || !Archive::findArray(FixtureModel::ARRAY_ID))
        return;
    const auto fixture = Archive::get<Fixture>(static_cast<Archive::ObjectId>(fixtureId));
    const auto type = fixture ? Archive::get<FixtureModel>(fixture->fixtureType) : Archive::ConstObjectPtr<FixtureModel>();
    if (!type)
        return;
    FixtureElementLookup lookup;
    for (Archive::ObjectId elementId : fixture->elementIds) {
        lookup.select(static_cast<int32_t>(elementId));
        const FixtureModelElement* definition = lookup.modelElement();
        if (!definition)
            continue;
        // With true the count includes the fixed channels, because they occupy addresses too; the
        // call with false below gives the controlled ones alone.
        const int count = definition->channelCount(patchPoint, true);
        if (count <= 0)
            continue;
        const int offset = fixture->elementChannelOffset(elementId, patchPoint, type.get());
        if (offset < 0)
            continue;
        // With a first address of 101, an element at offset 4 with 3 channels takes channels 105
        // to 107.
        insert({fixtureId, static_cast<int32_t>(elementId), -1, universeId, patchPoint,
                static_cast<uint16_t>(firstAddress + offset), static_cast<uint16_t>(count),
                static_cast<uint16_t>(definition->channelCount(patchPoint, false)), static_cast<uint16_t>(offset)});
    }
}

void PatchIndex::addUniversePatch(int32_t universeId, const std::set<PatchRecord>& records)
{
    FixtureElementLookup lookup;
    for (const PatchRecord& record : records) {
        if (record.fixtureId == PatchRecord::NO_FIXTURE)
            continue;
        // The record's fixtureId field holds an element id, so the owning fixture has to come from
        // the lookup.
        lookup.select(static_cast<int32_t>(record.fixtureId));
        const FixtureModelElement* definition = lookup.modelElement();
        if (!definition || !lookup.fixture())
            continue;
        const auto patchPoint = static_cast<int32_t>(record.patchGroup);
        const int offset = lookup.fixture()->elementChannelOffset(record.fixtureId, patchPoint, lookup.model().get());
        // Start channel and count are taken as stored; the model supplies just the controlled
        // count and the offset. A negative offset becomes 0 here, whereas addPatch drops such an
        // element.
        insert({static_cast<int32_t>(lookup.fixture().objectId()), static_cast<int32_t>(record.fixtureId), -1, universeId,
                patchPoint, record.startChannel, record.channelCount,
                static_cast<uint16_t>(definition->channelCount(patchPoint, false)),
                static_cast<uint16_t>(offset < 0 ? 0 : offset)});
    }
}

void PatchIndex::addSecondaryPatch(int32_t linkValue, int32_t universeId, const std::set<ZmvPatchRecord>& records)
{
    for (const ZmvPatchRecord& record : records) {
        insert({static_cast<int32_t>(record.id), -1, linkValue, universeId, static_cast<int32_t>(record.value),
                record.startChannel, record.channelCount, record.channelCount, 0});
    }
}

bool PatchIndex::contains(const PatchPoint& point) const
{
    // The identity leaves out controlledChannels and elementOffset, so a point that differs only
    // in those counts as present, and insert ignores it for the same reason.
    const auto& view = m_points.get<1>();
    return view.find(patch_index_keys::identity(point)) != view.end();
}

PatchIndex::ChannelRange PatchIndex::patchPointsOf(int32_t universeId) const
{
    const auto& view = m_points.get<4>();
    const auto universe = static_cast<uint32_t>(universeId);
    return {view.lower_bound(std::make_pair(universe, uint16_t{0})),
            view.upper_bound(std::make_pair(universe, uint16_t{0xFFFF}))};
}

PatchIndex::Container::nth_index<4>::type::const_iterator PatchIndex::firstAtOrAfter(int32_t universeId,
                                                                                     uint16_t channel) const
{
    // The result is not limited to the universe. If it has points at 1 and 20, channel 10 gives
    // the one at 20, but channel 21 gives the first point of a higher universe or the end of the
    // view, so callers must test for both.
    return m_points.get<4>().lower_bound(std::make_pair(static_cast<uint32_t>(universeId), channel));
}

bool PatchIndex::hasUniverse(int32_t universeId) const
{
    const ChannelRange range = patchPointsOf(universeId);
    return range.first != range.second;
}

PatchIndex::ElementRange PatchIndex::patchPointsOfElement(int32_t elementId) const
{
    return m_points.get<3>().equal_range(static_cast<uint32_t>(elementId));
}

PatchIndex::FixtureRange PatchIndex::patchPointsOfFixture(int32_t fixtureId) const
{
    return m_points.get<2>().equal_range(std::make_pair(static_cast<uint32_t>(fixtureId), 0xFFFFFFFFu));
}

PatchIndex PatchIndex::selectFixture(int32_t fixtureId) const
{
    PatchIndex result;
    const FixtureRange range = patchPointsOfFixture(fixtureId);
    for (auto it = range.first; it != range.second; ++it)
        result.insert(*it);
    return result;
}

PatchIndex PatchIndex::selectFixtures(const bitvector& fixtureIds) const
{
    PatchIndex result;
    // Fixtures are visited by ascending id, and that becomes the sequence order of the result.
    for (size_t bit = fixtureIds.find_first(); bit != bitvector::npos; bit = fixtureIds.find_next(bit)) {
        const FixtureRange range = patchPointsOfFixture(static_cast<int32_t>(bit));
        for (auto it = range.first; it != range.second; ++it)
            result.insert(*it);
    }
    return result;
}

PatchIndex PatchIndex::selectUniverses(const bitvector& universeIds) const
{
    PatchIndex result;
    for (size_t bit = universeIds.find_first(); bit != bitvector::npos; bit = universeIds.find_next(bit)) {
        const ChannelRange range = patchPointsOf(static_cast<int32_t>(bit));
        for (auto it = range.first; it != range.second; ++it)
            result.insert(*it);
    }
    return result;
}

void PatchIndex::eraseChannels(int32_t universeId, const std::set<PatchRecord>& records)
{
    auto& view = m_points.get<4>();
    for (const PatchRecord& record : records) {
        // Only the record's start channel matters: a record at 5 removes the points that start at
        // 5, secondary ones included, while a point that starts at 4 and reaches over 5 stays.
        const auto key = std::make_pair(static_cast<uint32_t>(universeId), record.startChannel);
        const auto range = view.equal_range(key);
        view.erase(range.first, range.second);
    }
}

void PatchIndex::eraseUniverse(int32_t universeId)
{
    auto& view = m_points.get<4>();
    const ChannelRange range = patchPointsOf(universeId);
    view.erase(range.first, range.second);
}
