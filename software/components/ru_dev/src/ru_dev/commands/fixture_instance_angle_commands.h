#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "korvel_widgets/commands/archive_command.h"
#include "ru_dev/commands/fixture_instance_position_commands.h"
#include "stream/bitvector.h"

// Instance id to an angle in degrees (0-359): the angle the next run stores.
using FixtureInstanceAngleMap = std::map<uint32_t, int32_t>;

// Sets one angle on fixture instances. Merges with a newer command on the same instances.
class SetFixtureInstanceAngleCommand : public ArchiveCommand
{
public:
    SetFixtureInstanceAngleCommand(const bitvector& instances, int32_t angle);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override { return !m_angles.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }
    void afterEdit() override;

    const FixtureInstanceAngleMap& angles() const { return m_angles; }

private:
    void swap();

    FixtureInstanceAngleMap m_angles;
    PellixOperations::TimelineBuildMap m_builds;
};

// Turns fixture instances by an amount; each run negates the held amount, so that the
// next run turns the other way. A newer command on the same instances merges into this
// one by adding its (already negated) amount.
class OffsetFixtureInstanceAngleCommand : public ArchiveCommand
{
public:
    OffsetFixtureInstanceAngleCommand(const bitvector& instances, int32_t offset);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override { return m_instances.any(); }
    void apply() override { turn(); }
    void revert() override { turn(); }
    void afterEdit() override;

    int32_t offset() const { return m_offset; }

private:
    void turn();

    bitvector m_instances;
    int32_t m_offset = 0;
    PellixOperations::TimelineBuildMap m_builds;
};

// Mirrors fixture instances about a vertical (mode 1) or horizontal (mode 2) line: their
// positions (clamped by their spaces) and their angles. Never merges.
class ReflectFixtureInstancesCommand : public ArchiveCommand
{
public:
    enum Mode
    {
        MirrorLeftRight = 1,
        MirrorTopBottom = 2,
    };

    ReflectFixtureInstancesCommand(const bitvector& instances, double axis, int mode);

    bool prepare() override { return !m_positions.empty() || !m_angles.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }
    void afterEdit() override;

    const FixtureInstancePositionChanges& positions() const { return m_positions; }
    const FixtureInstanceAngleMap& angles() const { return m_angles; }

private:
    void swap();

    FixtureInstancePositionChanges m_positions;
    FixtureInstanceAngleMap m_angles;
    PellixOperations::TimelineBuildMap m_builds;
};

// Sets the drawn width and/or height of fixture instances. Merges with a newer command on
// the same instances.
class SetFixtureInstanceSizeCommand : public ArchiveCommand
{
public:
    using Size = std::pair<uint32_t, uint32_t>;

    SetFixtureInstanceSizeCommand(const bitvector& instances, std::optional<uint32_t> width,
                                  std::optional<uint32_t> height);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override { return !m_sizes.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }
    void afterEdit() override;

    const std::map<uint32_t, Size>& sizes() const { return m_sizes; }

private:
    void swap();

    std::map<uint32_t, Size> m_sizes;
    bitvector m_spaces = bitvector(FixtureInstancePositionChanges::SPACE_BITS);
    PellixOperations::TimelineBuildMap m_builds;
};
