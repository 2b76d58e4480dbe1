/*
 * Adds and deletes output universes and KiNET power supplies as undoable steps, keeping the
 * selection and the patch in line with them. Undo works in two ways here. The plain universe
 * commands keep the removed universes in a list and restore them from it, while the power supply
 * commands run inside an UndoSnapshot that replays the captured edit. beforeEdit deselects
 * universes that are about to vanish, and afterEdit selects a new one or queues the timeline
 * builds that the edit calls for.
 */
#include "commands/universe_commands.h"

#include <algorithm>

#include <QtCore/QObject>

#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/operations/product_limit_checks.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/patch_operations.h"

namespace universe_commands_detail {

// Size of the universe bitvectors, so ids 0 to 79 fit. DeleteUniversesCommand drops higher ids
// before it sets a bit.
constexpr size_t UNIVERSE_BITS = 80;
constexpr size_t SUPPLY_BITS = 80;
// Every universe these commands make belongs to the project's own controller.
constexpr int32_t CONTROLLER = 0;

bool isKinet(const Universe& universe)
{
    return universe.address().kind() == UniverseAddress::Kinet;
}

PatchIndex patchOnUniverses(const bitvector& universes)
{
    // Without a patch cache the result is an empty index, and the deletion then goes ahead with no
    // patch records to remove.
    const PatchCache* cache = PatchCache::instance();
    return cache ? cache->index().selectUniverses(universes) : PatchIndex();
}

void deselectUniverses(const EditingContext& editing, const bitvector& universes)
{
    // The editing context may have no selection manager; the commands still run, only without
    // touching a selection.
    if (ZelvoSelectionManager* selection = editing.selectionManager(); selection && universes.any())
        selection->selectUniverses(universes, SelectionManager::Deselect);
}

} // namespace universe_commands_detail

using namespace universe_commands_detail;

// --- Adding universes ----------------------------------------------------------------------

AddUniverseCommand::AddUniverseCommand(std::vector<UniverseAddress> addresses, const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("New Universe"), editing), m_addresses(std::move(addresses))
{
}

bool AddUniverseCommand::prepare()
{
    // An address taken by a universe, or named twice in the list, would give two universes
    // one output: each is made once at most.
    std::vector<UniverseAddress> fresh;
    for (const UniverseAddress& address : m_addresses)
        if (!UsageTracker::isUniverseAddressUsed(CONTROLLER, address)
            && std::find(fresh.begin(), fresh.end(), address) == fresh.end())
            fresh.push_back(address);
    // The filtered list replaces the one given, so the capacity check and apply both see only what
    // will be made. For the list A, A, B with B already in use, only A is left. If nothing is
    // left, the command is refused.
    m_addresses = std::move(fresh);
    return !m_addresses.empty() && ZelvoOperations::checkUniverseListCapacity(m_addresses);
}

void AddUniverseCommand::apply()
{
    // A filled address list marks the first run. It is cleared once the universes are made, so a
    // redo skips this block and restores the universes that revert removed rather than creating
    // new ones.
    if (!m_addresses.empty()) {
        std::vector<int32_t> ids;
        for (const UniverseAddress& address : m_addresses)
            ids.push_back(PellixOperations::createUniverse(CONTROLLER, address));
        m_ids = std::move(ids);
        // One slot for each id must exist before the first undo, because revert assigns to
        // m_created by index.
        m_created.resize(m_ids.size());
        m_addresses.clear();
        return;
    }
    for (PellixOperations::DeletedUniverse& entry : m_created)
        PellixOperations::restoreUniverse(entry);
}

void AddUniverseCommand::revert()
{
    // Slot i takes what was removed for m_ids[i]. The next redo restores from these slots, so the
    // two lists must keep the same length and order.
    for (size_t i = 0; i < m_ids.size(); ++i)
        m_created[i] = PellixOperations::removeUniverse(m_ids[i]);
}

void AddUniverseCommand::beforeEdit()
{
    // Only an undo removes the created universes, so only then must they leave the selection, and
    // that before revert runs.
    if (!undoFollows())
        return;
    bitvector created(UNIVERSE_BITS);
    // Negative ids and ids of 80 or more have no bit in the set and are passed over.
    for (const int32_t id : m_ids)
        if (id >= 0 && size_t(id) < created.size())
            created.set(size_t(id));
    deselectUniverses(editing(), created);
}

void AddUniverseCommand::afterEdit()
{
    // A redo leaves the selection alone. The test for an empty list also guards the front() call
    // below.
    if (!isFirstRun() || m_ids.empty())
        return;
    if (ZelvoSelectionManager* selection = editing().selectionManager())
        selection->selectUniverse(Archive::ObjectId(m_ids.front()), SelectionManager::SelectExclusive);
}

// --- Deleting universes --------------------------------------------------------------------

DeleteUniversesCommand::DeleteUniversesCommand(const bitvector& universes, const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Delete Universe"), editing), m_universes(UNIVERSE_BITS)
{
    // Keeps only ids that fit, exist and are not KiNET. If 3 is a plain universe and 7 a KiNET
    // one, asking for both deletes just 3; if nothing is left, prepare refuses.
    UsageBits::forEachBit(universes, [&](uint32_t id) {
        if (id >= m_universes.size())
            return;
        const auto universe = Archive::get<Universe>(Archive::ObjectId(id));
        if (universe && !isKinet(*universe))
            m_universes.set(id);
    });
}

bool DeleteUniversesCommand::prepare()
{
    if (m_universes.none())
        return false;
    // The patch on the universes is looked up now, while they still exist; apply and revert both
    // work from this stored index.
    m_patch = patchOnUniverses(m_universes);
    return true;
}

void DeleteUniversesCommand::apply()
{
    // The patch records go before the universes they lie on, and revert works in the opposite
    // order.
    PellixOperations::removePatchRecords(m_patch, nullptr, m_builds);
    PellixOperations::removeUniverses(m_universes, m_deleted);
    // The set is emptied after the removal. revert passes it to restoreUniverses, and a redo reads
    // the ids to deselect and delete from it.
    m_universes.reset();
}

void DeleteUniversesCommand::revert()
{
    // The universes must be back before the patch records that refer to them.
    PellixOperations::restoreUniverses(m_deleted, m_universes);
    PellixOperations::restorePatchRecords(m_patch, nullptr, m_builds);
}

void DeleteUniversesCommand::beforeEdit()
{
    // redoFollows is also true before the first run, since it only rules out the state Redone, so
    // the first deletion deselects too.
    if (redoFollows())
        deselectUniverses(editing(), m_universes);
}

void DeleteUniversesCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
}

// --- Creating KiNET power supplies ---------------------------------------------------------

CreateKinetPowerSuppliesCommand::CreateKinetPowerSuppliesCommand(const KinetPowerSupplyType& type, uint32_t count,
                                                                 const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Create KiNET Power Supply"), editing),
      m_createdSupplies(SUPPLY_BITS),
      m_createdUniverses(UNIVERSE_BITS),
      m_portCount(uint64_t(count) * type.portCount),
      m_supplies(count, PellixOperations::KinetPowerSupplyDescription{type, QString(), 0})
{
}

CreateKinetPowerSuppliesCommand::CreateKinetPowerSuppliesCommand(
    std::vector<PellixOperations::KinetPowerSupplyDescription> discovered, const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Add KiNET Power Supply"), editing),
      m_createdSupplies(SUPPLY_BITS),
      m_createdUniverses(UNIVERSE_BITS),
      m_supplies(std::move(discovered))
{
    // The sum runs over m_supplies because the parameter has already been moved from. Supplies
    // with 8 and 16 ports give 24, the number of universes that prepare checks for.
    for (const auto& supply : m_supplies)
        m_portCount += supply.type.portCount;
}

bool CreateKinetPowerSuppliesCommand::prepare()
{
    // Both limits must hold: room for the supplies in their array, and room for one KiNET universe
    // per port.
    return !m_supplies.empty() && PellixOperations::checkArrayCapacity(KinetPowerSupply::ARRAY_ID, m_supplies.size())
           && ZelvoOperations::checkUniverseCapacity(UniverseAddress::Kinet, m_portCount);
}

void CreateKinetPowerSuppliesCommand::apply()
{
    m_snapshot.run(*this, [this] { create(); });
}

void CreateKinetPowerSuppliesCommand::create()
{
    // The supply is created first because its id goes into the address of each of its universes. A
    // supply that gets id 3 and has 2 ports yields the KiNET addresses 3/0 and 3/1.
    for (const auto& description : m_supplies) {
        const int32_t supplyId = PellixOperations::createKinetPowerSupply(description);
        m_createdSupplies.set(size_t(supplyId));
        for (uint32_t port = 0; port < description.type.portCount; ++port) {
            const int32_t universeId = PellixOperations::createUniverse(
                CONTROLLER, UniverseAddress(UniverseAddress::Kinet, uint32_t(supplyId), uint16_t(port)));
            m_createdUniverses.set(size_t(universeId));
        }
    }
}

void CreateKinetPowerSuppliesCommand::revert()
{
    // Undo has no edit of its own to compute, so it passes an empty function and the snapshot puts
    // back the state captured by apply. The sets of created ids stay filled.
    m_snapshot.run(*this, {});
}

// --- Deleting KiNET power supplies ---------------------------------------------------------

DeleteKinetPowerSuppliesCommand::DeleteKinetPowerSuppliesCommand(const bitvector& supplies,
                                                                 const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Delete KiNET Power Supplies"), editing),
      m_supplies(SUPPLY_BITS),
      m_universes(UNIVERSE_BITS)
{
    // Only ids that fit are taken here; whether the supplies exist is checked in prepare.
    UsageBits::forEachBit(supplies, [&](uint32_t id) {
        if (id < m_supplies.size())
            m_supplies.set(id);
    });
}

bool DeleteKinetPowerSuppliesCommand::prepare()
{
    // Deleting nothing would only stack an undo step that does nothing.
    UsageBits::forEachBit(bitvector(m_supplies), [&](uint32_t id) {
        // The loop walks a copy of the set, so clearing bits in m_supplies does not disturb it.
        if (!Archive::get<KinetPowerSupply>(Archive::ObjectId(id)))
            m_supplies.reset(id);
    });
    if (m_supplies.none())
        return false;
    // A KiNET address carries the id of its supply as its value, so the universes to delete are
    // found by scanning them all for a value in m_supplies. The size tests come first to keep
    // test() and set() in range.
    m_universes.reset();
    for (auto it = Archive::iterate<Universe>(); it.advance();) {
        const UniverseAddress& address = it->address();
        if (address.kind() == UniverseAddress::Kinet && address.value() < m_supplies.size()
            && m_supplies.test(address.value()) && it.current().objectId() < m_universes.size())
            m_universes.set(it.current().objectId());
    }
    m_patch = patchOnUniverses(m_universes);
    return true;
}

void DeleteKinetPowerSuppliesCommand::apply()
{
    // The patch goes in the same captured edit as the supplies and universes, so that one
    // replay puts all of it back together.
    m_snapshot.run(*this, [this] {
        PellixOperations::removePatchRecords(m_patch, nullptr, m_builds);
        PellixOperations::deleteKinetPowerSupplies(m_supplies);
        PellixOperations::deleteUniverses(m_universes);
    });
}

void DeleteKinetPowerSuppliesCommand::revert()
{
    m_snapshot.run(*this, {});
}

void DeleteKinetPowerSuppliesCommand::beforeEdit()
{
    // Unlike in DeleteUniversesCommand, apply leaves m_universes filled, so a redo finds the same
    // universes to deselect.
    if (redoFollows())
        deselectUniverses(editing(), m_universes);
}

void DeleteKinetPowerSuppliesCommand::afterEdit()
{
    // The map is filled when apply computes the edit. Undo and redo only replay, so they queue the
    // same stored map again.
    queueTimelineBuilds(m_builds);
}
