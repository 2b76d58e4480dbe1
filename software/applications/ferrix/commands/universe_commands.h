#pragma once

#include <cstdint>
#include <vector>

#include "commands/zelvo_undo_command.h"
#include "output/kinet_power_supply.h"
#include "output/universe_address.h"
#include "patch/patch_index.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "ru_dev/operations/universe_operations.h"
#include "stream/bitvector.h"

// The output universes and KiNET power supplies of controller 0, as the output helpers
// add and delete them. A power supply owns one KiNET universe per port: those universes
// come and go only with their supply. Deleting universes takes the patch records on them
// along, and undo puts both back under their old ids.

// New universes of controller 0 at the given addresses; addresses already in use are
// passed over. Selects the first new universe after the first run.
class AddUniverseCommand : public ZelvoUndoCommand
{
public:
    AddUniverseCommand(std::vector<UniverseAddress> addresses, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    // The ids of the universes made, in address order; empty before the first run.
    const std::vector<int32_t>& createdUniverses() const { return m_ids; }

private:
    std::vector<UniverseAddress> m_addresses;
    // One entry per created universe, in step with m_ids: what undo removed, empty while
    // the universe exists.
    std::vector<int32_t> m_ids;
    PellixOperations::DeletedUniverseList m_created;
};

// Deletes universes with the patch records on them. KiNET universes are left out: they
// go only with their supply.
class DeleteUniversesCommand : public ZelvoUndoCommand
{
public:
    DeleteUniversesCommand(const bitvector& universes, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    const bitvector& universes() const { return m_universes; }

private:
    bitvector m_universes;
    PellixOperations::DeletedUniverseList m_deleted;
    PatchIndex m_patch;
    TimelineBuildMap m_builds;
};

// New KiNET power supplies, each with one universe of controller 0 per port. Captures
// and replays.
class CreateKinetPowerSuppliesCommand : public ZelvoUndoCommand
{
public:
    // `count` supplies of a type of the power-supply library, without name or address.
    CreateKinetPowerSuppliesCommand(const KinetPowerSupplyType& type, uint32_t count, const EditingContext& editing);
    // One supply per supply found on the network, in the order given, with its name
    // (the serial text) and address.
    CreateKinetPowerSuppliesCommand(std::vector<PellixOperations::KinetPowerSupplyDescription> discovered,
                                    const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;

    const bitvector& createdSupplies() const { return m_createdSupplies; }
    const bitvector& createdUniverses() const { return m_createdUniverses; }
    uint64_t portCount() const { return m_portCount; }

private:
    void create();

    bitvector m_createdSupplies;
    bitvector m_createdUniverses;
    uint64_t m_portCount = 0;
    std::vector<PellixOperations::KinetPowerSupplyDescription> m_supplies;
    UndoSnapshot m_snapshot;
};

// Deletes KiNET power supplies with their universes and the patch records on those.
// Refused when none of the supplies exists. Captures and replays.
class DeleteKinetPowerSuppliesCommand : public ZelvoUndoCommand
{
public:
    DeleteKinetPowerSuppliesCommand(const bitvector& supplies, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    const bitvector& supplies() const { return m_supplies; }
    // Filled by prepare.
    const bitvector& universes() const { return m_universes; }

private:
    bitvector m_supplies;
    bitvector m_universes;
    UndoSnapshot m_snapshot;
    PatchIndex m_patch;
    TimelineBuildMap m_builds;
};
