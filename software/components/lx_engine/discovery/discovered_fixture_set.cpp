#include "discovery/discovered_fixture_set.h"

#include <algorithm>

#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_model.h"

UniverseChannelMasks::UniverseChannelMasks() : used(CHANNELS), overlap(CHANNELS)
{
}

void UniverseChannelMasks::clear()
{
    used.reset();
    overlap.reset();
}

void UniverseChannelMasks::markRange(uint64_t first, uint64_t count)
{
    const uint64_t size = used.size();
    // first + count is kept from wrapping round by comparing against what is left.
    const uint64_t end = first >= size ? first : (count > size - first ? size : first + count);
    for (uint64_t c = first; c < end; ++c) {
        if (used.test(c))
            overlap.set(c);
        else
            used.set(c);
    }
}

bool UniverseChannelMasks::isOverlapping(uint64_t channel) const
{
    return channel < overlap.size() && overlap.test(channel);
}

bool UniverseChannelMasks::isUsed(uint64_t channel) const
{
    return channel < used.size() && used.test(channel);
}

DiscoveredFixtureRow::DiscoveredFixtureRow(int32_t start, int32_t footprint, int32_t personality, uint32_t modelKey,
                                           std::optional<uint64_t> uid, const DiscoveredValue& value)
    : start(start), footprint(footprint), personality(personality), modelKey(modelKey)
{
    if (uid)
        uids.push_back(*uid);
    if (!std::holds_alternative<std::monostate>(value))
        values.push_back(value);
}

void DiscoveredFixtureSet::addRow(const DiscoveredFixtureRow& row)
{
    modelKeys.gather(static_cast<int32_t>(row.modelKey));
    personalities.gather(row.personality);
    footprints.gather(row.footprint);
    if (row.fixtureId != -1)
        fixtureIds.gather(row.fixtureId);

    const auto sameStart = std::find_if(rows.begin(), rows.end(),
                                        [&row](const DiscoveredFixtureRow& existing) { return existing.start == row.start; });
    if (sameStart != rows.end() && sameStart->footprint == row.footprint && sameStart->modelKey == row.modelKey) {
        sameStart->uids.insert(sameStart->uids.end(), row.uids.begin(), row.uids.end());
        sameStart->values.insert(sameStart->values.end(), row.values.begin(), row.values.end());
        return;
    }
    rows.push_back(row);
    if (row.start >= 0 && row.footprint > 0)
        channels.markRange(static_cast<uint64_t>(row.start), static_cast<uint64_t>(row.footprint));
}

void DiscoveredFixtureSet::addDevice(int32_t start, int32_t footprint, int32_t personality, uint32_t modelKey,
                                     std::optional<uint64_t> uid, const DiscoveredValue& value)
{
    addRow(DiscoveredFixtureRow(start, footprint, personality, modelKey, uid, value));
}

bool DiscoveredFixtureSet::addFixtureDevice(Archive::ObjectId fixtureId, int32_t start, uint64_t uid)
{
    const auto fixture = Archive::getCurrent<Fixture>(fixtureId);
    if (!fixture)
        return false;
    const auto model = Archive::getCurrent<FixtureModel>(fixture->fixtureType);
    if (!model)
        return false;
    const FixtureModel::PatchGroupTotals& groups = model->patchGroupTotals();
    const int32_t personality = groups.size() == 1 ? groups.front().first : DiscoveredFixtureRow::NO_SINGLE_PATCH_GROUP;
    const int32_t footprint = model->channelCount(personality, false);
    DiscoveredFixtureRow row(start, footprint, personality, model->spec.key.value(), uid, DiscoveredValue(int32_t(-1)));
    row.fixtureId = static_cast<int32_t>(fixtureId);
    addRow(row);
    return true;
}

int DiscoveredFixtureSet::newFixtureCount() const
{
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const DiscoveredFixtureRow& row) { return row.fixtureId == -1; }));
}
