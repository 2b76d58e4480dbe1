#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <boost/dynamic_bitset.hpp>

#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "editor/selection_sets.h"

// The DMX channels of one universe that ranges cover, and those that a second range
// covers again.
class UniverseChannelMasks
{
public:
    static constexpr size_t CHANNELS = 512;

    UniverseChannelMasks();

    // Clears every bit of both masks, keeping their size.
    void clear();
    // Marks channels first .. first + count - 1 (counted from 0), cut at the last channel:
    // a channel already used becomes overlapping.
    void markRange(uint64_t first, uint64_t count);
    // False beyond the masks.
    bool isOverlapping(uint64_t channel) const;
    bool isUsed(uint64_t channel) const;

    boost::dynamic_bitset<uint32_t> used;
    boost::dynamic_bitset<uint32_t> overlap;
};

// A value that the commit of discovered fixtures reads per device: nothing, a number or a text.
using DiscoveredValue = std::variant<std::monostate, int32_t, QString>;

// One fixture to be committed: a start address with a footprint and a fixture type, and
// the devices that belong to it.
struct DiscoveredFixtureRow
{
    static constexpr int32_t NO_SINGLE_PATCH_GROUP = 256;

    DiscoveredFixtureRow(int32_t start, int32_t footprint, int32_t personality, uint32_t modelKey,
                         std::optional<uint64_t> uid, const DiscoveredValue& value);

    // The DMX start channel of an RDM device, the short address of a DALI device.
    int32_t start = 0;
    int32_t footprint = 0;
    // The patch group of the fixture type; NO_SINGLE_PATCH_GROUP when it has several.
    int32_t personality = 0;
    uint32_t modelKey = 0;
    // The RDM UIDs of the devices merged into the row.
    std::vector<uint64_t> uids;
    // The existing fixture, -1 for a new one.
    int32_t fixtureId = -1;
    // Never holds an empty value.
    std::vector<DiscoveredValue> values;
};

// The fixtures that a discovery helper is about to commit for one universe.
class DiscoveredFixtureSet
{
public:
    // Folds the row into the summaries, then merges it into the first row with the same
    // start when footprint and fixture type agree, else appends it and marks its channels.
    void addRow(const DiscoveredFixtureRow& row);
    void addDevice(int32_t start, int32_t footprint, int32_t personality, uint32_t modelKey,
                   std::optional<uint64_t> uid, const DiscoveredValue& value);
    // A device that matches the existing fixture fixtureId, read as the calling thread sees
    // it. False, with nothing added, when the fixture or its fixture type is missing.
    bool addFixtureDevice(Archive::ObjectId fixtureId, int32_t start, uint64_t uid);

    // The rows that create a new fixture.
    int newFixtureCount() const;

    std::vector<DiscoveredFixtureRow> rows;
    UniverseChannelMasks channels;
    SelectionSets::CommonValue modelKeys;
    SelectionSets::CommonValue personalities;
    SelectionSets::CommonValue footprints;
    SelectionSets::CommonValue fixtureIds;
};
