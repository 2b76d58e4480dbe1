#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QtCore/QPointF>
#include <QtCore/QSizeF>

#include "archive/edit_undo_data.h"
#include "korvel_widgets/commands/archive_command.h"
#include "output/fixture_sampler.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "ru_dev/operations/timeline_operations.h"
#include "stream/bitvector.h"

// The commands that set, change and reset the stored geometry and grid of fixture samplers
// (array 49). While a sampler has no geometry or grid of its own, the defaults that the
// fixture-sampler cache derives from what it covers apply; the set commands remember
// whether the sampler had a stored value, so that undo returns an unset value to unset
// rather than to the defaults. Every run refreshes the sampler's pixel matrix and queues
// the timelines that use it once committed.

// Clears the stored geometry and grid of samplers, so that they fit their fixtures again.
class ResetFixtureSamplerGeometryCommand : public ArchiveCommand
{
public:
    struct SavedEntry
    {
        int32_t samplerId = -1;
        FixtureSamplerGeometry geometry;
        bool geometrySet = false;
        FixtureSampler::Grid grid;
        bool gridSet = false;
    };

    // The samplers of the set (sampler ids) that have a stored geometry or grid.
    explicit ResetFixtureSamplerGeometryCommand(const bitvector& samplers);

    bool prepare() override { return !m_entries.empty(); }
    void apply() override;
    void revert() override;
    void afterEdit() override;

    const std::vector<SavedEntry>& entries() const { return m_entries; }

private:
    std::vector<SavedEntry> m_entries;
    PellixOperations::TimelineBuildMap m_builds;
};

// Turns samplers to one angle (degrees). Merges with a newer command on the same samplers.
class SetFixtureSamplerAngleCommand : public ArchiveCommand
{
public:
    struct Entry
    {
        double angle = 0.0;
        bool hadGeometry = true;
    };

    SetFixtureSamplerAngleCommand(const bitvector& samplers, double angle);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override { return !m_angles.empty(); }
    void apply() override;
    void revert() override;
    void afterEdit() override;

    const std::map<int32_t, Entry>& angles() const { return m_angles; }

private:
    std::map<int32_t, Entry> m_angles;
    PellixOperations::TimelineBuildMap m_builds;
};

// Sets the row or the column count of one sampler's grid; the two subclasses say which.
class SetFixtureSamplerGridCommand : public ArchiveCommand
{
public:
    enum class Member
    {
        Rows,
        Columns,
    };

    SetFixtureSamplerGridCommand(int32_t samplerId, Member member, uint16_t value, const QString& title);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void afterEdit() override;

    int32_t samplerId() const { return m_samplerId; }
    uint16_t value() const { return m_value; }
    bool hasValue() const { return m_hasValue; }

protected:
    // Writes the value into the grid member this command sets.
    virtual void setValue(FixtureSampler::Grid& grid, uint16_t value) const = 0;
    uint16_t memberOf(const FixtureSampler::Grid& grid) const;
    // For the subclasses' mergeWith: a newer command of the same class on the same sampler.
    bool mergesWith(const SetFixtureSamplerGridCommand* newer) const;

private:
    // Exchanges the stored member with the held value.
    void swapValue();

    int32_t m_samplerId;
    uint16_t m_value;
    bool m_hasValue = true;
    Member m_member;
    PellixOperations::TimelineBuildMap m_builds;
};

class SetFixtureSamplerRowCountCommand : public SetFixtureSamplerGridCommand
{
public:
    SetFixtureSamplerRowCountCommand(int32_t samplerId, uint16_t rows);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

protected:
    void setValue(FixtureSampler::Grid& grid, uint16_t value) const override;
};

class SetFixtureSamplerColumnCountCommand : public SetFixtureSamplerGridCommand
{
public:
    SetFixtureSamplerColumnCountCommand(int32_t samplerId, uint16_t columns);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

protected:
    void setValue(FixtureSampler::Grid& grid, uint16_t value) const override;
};

// Moves one sampler's grid (its centre in the source's coordinates). Consecutive moves of
// the same sampler, as a drag makes them, are one undo step.
class SetFixtureSamplerPositionCommand : public ArchiveCommand
{
public:
    SetFixtureSamplerPositionCommand(int32_t samplerId, const QPointF& position);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override;
    void apply() override;
    void revert() override;
    void afterEdit() override;

    const QPointF& position() const { return m_position; }
    bool hasPosition() const { return m_hasPosition; }

private:
    int32_t m_samplerId;
    QPointF m_position;
    bool m_hasPosition = true;
    PellixOperations::TimelineBuildMap m_builds;
};

// Moves and resizes one sampler's grid together. Merges like the position command.
class SetFixtureSamplerRectCommand : public ArchiveCommand
{
public:
    SetFixtureSamplerRectCommand(int32_t samplerId, const QPointF& position, const QSizeF& size);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override;
    void apply() override;
    void revert() override;
    void afterEdit() override;

    const QPointF& position() const { return m_position; }
    const QSizeF& size() const { return m_size; }

private:
    int32_t m_samplerId;
    QPointF m_position;
    bool m_hasPosition = true;
    QSizeF m_size;
    bool m_hasSize = true;
    PellixOperations::TimelineBuildMap m_builds;
};

// The one project undo entry of a grid edit on the canvas: the edit's commands ran on the
// sampler editor's own stack while the database recorded every change; this command holds
// that record. Its first run finds the edit stored already and writes nothing; every later
// undo and redo puts back the state the other one replaced and has the timelines that use
// the sampler's space rebuilt.
class CommitFixtureSamplerEditorCommand : public ArchiveCommand
{
public:
    CommitFixtureSamplerEditorCommand(int32_t samplerId, Archive::EditUndoDataPtr recorded);

    // Refused when the edit changed nothing.
    bool prepare() override { return !m_snapshot.isEmpty(); }
    void apply() override;
    void revert() override;
    void afterEdit() override;

    int32_t samplerId() const { return m_samplerId; }

private:
    int32_t m_samplerId;
    UndoSnapshot m_snapshot;
    bool m_replayed = false;
};
