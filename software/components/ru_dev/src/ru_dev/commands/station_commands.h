#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include <QtCore/QPointF>

#include "korvel_widgets/commands/archive_command.h"
#include "ru_dev/operations/space_operations.h"
#include "stream/bitvector.h"

class Station;

// Sets an absolute x and/or y on stations, each kept inside its space's outline. Before a
// run the map holds where each moving station goes, after it where it was, so apply and
// revert are one exchange. Merges with a newer set or offset command on the same stations.
class SetStationPositionCommand : public ArchiveCommand
{
public:
    SetStationPositionCommand(const bitvector& stations, std::optional<double> x, std::optional<double> y);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override { return !m_positions.empty(); }
    void apply() override { PellixOperations::swapStationPositions(m_positions); }
    void revert() override { PellixOperations::swapStationPositions(m_positions); }

    const PellixOperations::PositionMap& positions() const { return m_positions; }

protected:
    SetStationPositionCommand();
    // The station towards position + requested offset, as far as its space lets it go;
    // left out when it cannot move at all.
    void enter(uint32_t stationId, const Station& station, const QPointF& requestedOffset);

private:
    PellixOperations::PositionMap m_positions;
};

// Moves stations by an offset (a drag on the canvas); shares the set command's merge id.
class OffsetStationPositionCommand : public SetStationPositionCommand
{
public:
    OffsetStationPositionCommand(const bitvector& stations, const QPointF& offset);
};

// Gives touch stations one tag-to-skin map (other stations are skipped). Each run
// exchanges the stations' maps with the held ones, keeping the tag index in step.
class SetTouchStationTaggedSkinMapCommand : public ArchiveCommand
{
public:
    using SkinMap = std::map<uint32_t, uint8_t>;

    SetTouchStationTaggedSkinMapCommand(const bitvector& stations, const SkinMap& skins);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override { return !m_skins.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }

    const std::map<uint32_t, SkinMap>& skins() const { return m_skins; }

private:
    void swap();

    std::map<uint32_t, SkinMap> m_skins;
};
