#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include <QtCore/QPointF>
#include <QtGui/QPolygonF>

#include "korvel_widgets/commands/archive_command.h"
#include "ru_dev/operations/space_operations.h"
#include "stream/bitvector.h"

class Space;

// Moves spaces. Before a run the map holds where each moving space goes, after it where
// it was, so apply and revert are one exchange. Merges with a newer command on the same
// spaces, so that a drag in several steps is one undo step.
class SetSpacePositionCommand : public ArchiveCommand
{
public:
    // From the property panel: each space towards the given coordinates (keeping its own
    // for the others), as far as its parent's outline lets it go.
    SetSpacePositionCommand(const bitvector& spaces, std::optional<double> x, std::optional<double> y);
    // From the canvas: the positions as they are.
    explicit SetSpacePositionCommand(const PellixOperations::PositionMap& positions);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override;
    void apply() override { swap(); }
    void revert() override { swap(); }
    void afterEdit() override;

    const PellixOperations::PositionMap& positions() const { return m_positions; }

private:
    void swap();

    PellixOperations::PositionMap m_positions;
    PellixOperations::TimelineBuildMap m_builds;
};

// Replaces space outlines (the vertex and edge tools). prepare moves each new outline so
// that its bounding box starts at (0, 0) and moves the space's origin by that offset, the
// space's contents and child spaces the other way, so nothing moves on the plan. The
// callers check the geometry first.
class SetSpaceShapeCommand : public ArchiveCommand
{
public:
    using PolygonMap = std::map<uint32_t, QPolygonF>;

    SetSpaceShapeCommand(const PolygonMap& outlines, const PellixOperations::PositionMap& spacePositions,
                         const QString& title);

    bool prepare() override;
    void apply() override { swap(); }
    void revert() override { swap(); }
    void afterEdit() override;

    const PolygonMap& outlines() const { return m_outlines; }
    const PellixOperations::PositionMap& instancePositions() const { return m_instancePositions; }
    const PellixOperations::PositionMap& scenePositions() const { return m_scenePositions; }
    const PellixOperations::PositionMap& spacePositions() const { return m_spacePositions; }
    const PellixOperations::PositionMap& stationPositions() const { return m_stationPositions; }

private:
    void normalise(uint32_t spaceId, QPolygonF& outline);
    void swap();

    PolygonMap m_outlines;
    PellixOperations::PositionMap m_instancePositions;
    PellixOperations::PositionMap m_scenePositions;
    PellixOperations::PositionMap m_spacePositions;
    PellixOperations::PositionMap m_stationPositions;
    PellixOperations::TimelineBuildMap m_builds;
};

// Sets the type of spaces (how they play scenes: "Dependent", "Independent",
// "Independent Except Off"). The top space keeps its type. Merges like the position command.
class SetSpaceTypeCommand : public ArchiveCommand
{
public:
    using TypeMap = std::map<uint32_t, uint8_t>;

    SetSpaceTypeCommand(const bitvector& spaces, uint8_t type);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override { return !m_types.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }
    void afterEdit() override;

    const TypeMap& types() const { return m_types; }

private:
    void swap();

    TypeMap m_types;
    PellixOperations::TimelineBuildMap m_builds;
};

// After a group got a new number: when it is a space group, the timelines whose frame
// arrays use any group of the same space are rebuilt, since they name those groups by
// number. A group of no space adds nothing.
void addSpaceGroupRenumberBuilds(int32_t groupId, PellixOperations::TimelineBuildMap& builds);
