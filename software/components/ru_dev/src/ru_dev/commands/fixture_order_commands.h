#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "korvel_widgets/commands/archive_command.h"
#include "ru_dev/operations/timeline_operations.h"
#include "stream/bitvector.h"

// Swap commands that set one value on a selection of fixtures: the constructor keeps only
// the fixtures whose value really changes, and each run exchanges the held values with
// the stored ones.

// The effect order (1-2000). Timelines that use the fixtures' spaces, or any space around
// them, are rebuilt. Never merges.
class SetFixtureOrderCommand : public ArchiveCommand
{
public:
    static constexpr int32_t FIRST_ORDER = 1;
    static constexpr int32_t LAST_ORDER = 2000;

    explicit SetFixtureOrderCommand(const std::map<uint32_t, int32_t>& orders, QUndoCommand* parent = nullptr);

    // The order a property page asks for, clamped into 1-2000.
    static int32_t clampedOrder(int64_t requested);

    bool prepare() override { return !m_orders.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }
    void afterEdit() override;

    const std::map<uint32_t, int32_t>& orders() const { return m_orders; }

private:
    void swap();

    std::map<uint32_t, int32_t> m_orders;
    PellixOperations::TimelineBuildMap m_builds;
};

// The maximum intensity of fixtures. Never merges; rebuilds nothing.
class SetFixtureMaximumIntensity : public ArchiveCommand
{
public:
    SetFixtureMaximumIntensity(const bitvector& fixtures, uint32_t maximumIntensity);

    bool prepare() override { return !m_values.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }

    const std::vector<std::pair<uint32_t, uint32_t>>& values() const { return m_values; }

private:
    void swap();

    std::vector<std::pair<uint32_t, uint32_t>> m_values;
};

// The DALI colour-temperature range (minimum, maximum) of fixtures. A requested minimum
// raises the maximum where it would fall below; a requested maximum lowers the minimum.
// Merges with a newer command of the same merge key (not -1) on the same fixtures.
class SetDaliMinMaxCtCommand : public ArchiveCommand
{
public:
    using Range = std::pair<uint32_t, uint32_t>;
    // Marks the value of the requested pair that is not given.
    static constexpr uint32_t NOT_GIVEN = 1000001;

    SetDaliMinMaxCtCommand(const bitvector& fixtures, Range requested, int32_t mergeKey,
                           QUndoCommand* parent = nullptr);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override { return !m_ranges.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }

    const std::map<uint32_t, Range>& ranges() const { return m_ranges; }

private:
    void swap();

    std::map<uint32_t, Range> m_ranges;
    int32_t m_mergeKey = -1;
};
