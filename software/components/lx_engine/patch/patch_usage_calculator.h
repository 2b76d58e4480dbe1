#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "archive/object_ptr.h"
#include "output/controller.h"
#include "stream/bitvector.h"

class FixtureModel;
class PatchIndex;

// One patch record as the patch cache keeps it per universe: an element patch point
// (pixel-container id -1) or, for pixel-container controllers, a pixel record that holds
// the pixel index in its fixture field.
struct PatchUsageRecord
{
    int32_t fixture = -1;
    int32_t elementId = -1;
    int32_t pixelContainerId = -1;
    int32_t universeId = -1;
    int16_t channelCount = 0;
    int16_t channelCountWithoutVirtual = 0;
};

// What a caller leaves out of the count, such as the universes or records that an edit is
// about to replace. An empty filter lets everything count.
struct PatchUsageFilters
{
    std::function<bool(int32_t universeId)> universe;
    std::function<bool(const PatchUsageRecord& record)> record;
};

// Where the calculator finds the patch: the universes recorded for a controller by the
// usage tracker, and the patch records of a universe in the patch cache's order.
struct PatchUsageSources
{
    std::function<std::set<int32_t>(int32_t controllerId)> universesOf;
    std::function<std::vector<PatchUsageRecord>(int32_t universeId)> patchPointsOf;
};

// Counts the channels that a controller's patch uses, so that a capacity check can compare
// them with the controller's limit. Built for one question: construction counts the
// current patch; the adders add what an edit would add.
class PatchUsageCalculator
{
public:
    // The size of the element bit vectors used across the program.
    static constexpr size_t ELEMENT_BITS = 2000;

    // The filters must outlive the calculator; null counts everything.
    PatchUsageCalculator(int32_t controllerId, const PatchUsageSources& sources, const PatchUsageFilters* filters);

    // n fixtures of the type: its real channels in every patch group, n times.
    void addFixtureModel(const FixtureModel& model, int n);
    // Records that lie in the calculator's universes, by the record rule; filters do not apply.
    void addPatchRecords(const std::vector<PatchUsageRecord>& records);
    // The fixture records of a patch an edit would write (as the editing operations hold
    // it), counting each element once and only on the calculator's universes; secondary
    // records count nothing.
    void addRecords(const PatchIndex& records);

    int32_t total() const { return m_total; }
    // The controller's universes that count (DVI, DALI and kVessa Quibbet universes never do).
    const std::set<int32_t>& universes() const { return m_universes; }

private:
    void countUniverse(int32_t universeId);
    void countRecord(const PatchUsageRecord& record);
    void countPixelOutputs();
    // Sets bit i when it is inside the vector; false (nothing written) for one outside.
    bool testAndSet(int64_t bit);

    Archive::ConstObjectPtr<Controller> m_controller;
    const PatchUsageFilters* m_filters = nullptr;
    PatchUsageSources m_sources;
    std::set<int32_t> m_universes;
    bitvector m_counted;
    int32_t m_total = 0;
};
