#include "fixture_commands_test_support.h"

#include "commands/universe_commands.h"
#include "output/kinet_power_supply.h"
#include "ru_dev/operations/universe_operations.h"

namespace universe_commands_test {
namespace {

using namespace fixture_commands_test;

const KinetPowerSupplyType FOUR_PORTS{QStringLiteral("PDS-4"), 4, 2, false};

bitvector idSet(size_t size, std::initializer_list<int32_t> ids)
{
    bitvector set(size);
    for (const int32_t id : ids)
        set.set(size_t(id));
    return set;
}

QString eDmxRefusal(int left)
{
    return QStringLiteral("There is insufficient capacity to create these outputs. "
                          "You can only create %1 more eDMX output(s) in this project.")
        .arg(left);
}

// The fixture commands' project with every universe, power supply and patch record in the
// compared state, and the usage index's view of them checked against a rebuilt one.
class UniverseCommandsTest : public FixtureCommandsContextTest
{
protected:
    QStringList extraStateRows() const override
    {
        QStringList rows;
        for (auto it = Archive::iterate<Universe>(); it.advance();) {
            QStringList patch;
            for (const PatchRecord& point : it->patch())
                patch << QStringLiteral("%1@%2+%3").arg(point.fixtureId).arg(point.startChannel).arg(point.channelCount);
            rows << QStringLiteral("universe %1 of %2 kind %3 value %4 port %5 patch [%6]")
                        .arg(it.current().objectId())
                        .arg(it->ownerValue())
                        .arg(it->address().kind())
                        .arg(it->address().value())
                        .arg(it->address().port())
                        .arg(patch.join(QLatin1Char(',')));
        }
        for (auto it = Archive::iterate<KinetPowerSupply>(); it.advance();)
            rows << QStringLiteral("supply %1 #%2 '%3' type %4 ports %5 at %6")
                        .arg(it.current().objectId())
                        .arg(it->userObjectId().number())
                        .arg(it->userObjectId().name())
                        .arg(it->typeName())
                        .arg(it->portCount())
                        .arg(KinetPowerSupply::ipAddressText(it->ipAddress()));
        return rows + outputFacts();
    }

    // What the usage index says of universe addresses, supply numbers and addresses.
    static QStringList outputFacts()
    {
        QStringList facts;
        for (const uint16_t kind : {UniverseAddress::ArtNet, UniverseAddress::Sacn})
            for (uint32_t value = 0; value < 25; ++value)
                facts << QString::number(UsageTracker::findUniverse(0, UniverseAddress(kind, value)));
        for (uint32_t supply = 0; supply < 4; ++supply)
            for (uint16_t port = 0; port < 4; ++port)
                facts << QString::number(UsageTracker::findUniverse(0, UniverseAddress(UniverseAddress::Kinet, supply, port)));
        QString numbers;
        for (uint32_t number = 1; number <= 6; ++number)
            numbers += UsageTracker::isNumberFree(KinetPowerSupply::ARRAY_ID, number, -1) ? QLatin1Char('1') : QLatin1Char('0');
        facts << numbers;
        for (const uint32_t address : {0x0A000001u, 0x0A000002u})
            facts << QString::number(UsageTracker::isKinetPowerSupplyInUse(address));
        return facts;
    }

    static QStringList allFacts() { return indexFacts() + outputFacts(); }

    // Pushes the command and compares the state after it, after an undo, a redo and a
    // second undo, with the index as activation rebuilds it after the first and last run.
    void pushAndCheck(StackableCommand* command, const std::function<void(const QStringList&)>& checkDone = {})
    {
        const std::string before = state();
        ASSERT_TRUE(undo.push(command));
        appengine_test::expectIndexAsRebuilt(&allFacts, "after the first run");
        compareUndoAndRedo(*undo.baseStack(), before, checkDone);
        appengine_test::expectIndexAsRebuilt(&allFacts, "after the last redo");
    }

    static int32_t addUniverse(const UniverseAddress& address)
    {
        int32_t id = -1;
        inContext([&] { id = PellixOperations::createUniverse(0, address); });
        return id;
    }

    static int32_t addSupply(const KinetPowerSupplyType& type, uint32_t ipAddress)
    {
        int32_t id = -1;
        inContext([&] {
            id = PellixOperations::createKinetPowerSupply({type, QString(), ipAddress});
            for (uint16_t port = 0; port < type.portCount; ++port)
                PellixOperations::createUniverse(0, UniverseAddress(UniverseAddress::Kinet, uint32_t(id), port));
        });
        return id;
    }

    // An unplaced spot fixture with the number, patched at the address of the universe.
    Archive::ObjectId addSpotOn(int32_t universeId, uint32_t number, uint16_t address)
    {
        return addPatchedFixture(spotType, number, address, universeId);
    }

    static bool exists(int32_t universeId) { return bool(Archive::get<Universe>(Archive::ObjectId(universeId))); }

    size_t stackCount() { return size_t(undo.baseStack()->count()); }
};

// --- Adding universes ----------------------------------------------------------------------

TEST_F(UniverseCommandsTest, AddsUniversesAtFreeAddressesAndSelectsTheFirst)
{
    const int32_t taken = addUniverse(UniverseAddress(UniverseAddress::ArtNet, 1));

    auto* command = new AddUniverseCommand({UniverseAddress(UniverseAddress::ArtNet, 1),
                                            UniverseAddress(UniverseAddress::Sacn, 7),
                                            UniverseAddress(UniverseAddress::ArtNet, 2),
                                            UniverseAddress(UniverseAddress::Sacn, 7)},
                                           editing());
    EXPECT_EQ(command->text(), QStringLiteral("New Universe"));
    pushAndCheck(command, [&](const QStringList& rows) {
        EXPECT_TRUE(rows.contains(QStringLiteral("universe %1 of 0 kind 16 value 7 port 0 patch []")
                                      .arg(command->createdUniverses().at(0))));
    });
    // The used address and the repeated one are passed over.
    ASSERT_EQ(command->createdUniverses().size(), 2u);
    EXPECT_NE(command->createdUniverses().at(0), taken);
    EXPECT_EQ(UsageTracker::findUniverse(0, UniverseAddress(UniverseAddress::ArtNet, 2)),
              command->createdUniverses().at(1));
    // Undo and redo put the universes back under their first ids.
    EXPECT_TRUE(exists(command->createdUniverses().at(0)));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(UniverseCommandsTest, FirstRunSelectsTheFirstNewUniverseExclusively)
{
    selectionManager().selectUniverse(Archive::ObjectId(universe), SelectionManager::SelectExclusive);
    auto* command = new AddUniverseCommand({UniverseAddress(UniverseAddress::Sacn, 3), UniverseAddress(UniverseAddress::Sacn, 4)},
                                           editing());
    ASSERT_TRUE(undo.push(command));
    const SelectionManager::Bits selection = selected(Universe::ARRAY_ID);
    EXPECT_EQ(selection, idSet(selection.size(), {command->createdUniverses().at(0)}));

    undo.baseStack()->undo();
    EXPECT_FALSE(selected(Universe::ARRAY_ID).test(size_t(command->createdUniverses().at(0))));
}

TEST_F(UniverseCommandsTest, AddingOnlyUsedAddressesIsRefusedSilently)
{
    addUniverse(UniverseAddress(UniverseAddress::ArtNet, 1));
    EXPECT_FALSE(undo.push(new AddUniverseCommand({UniverseAddress(UniverseAddress::ArtNet, 1)},
                                                  editing())));
    EXPECT_FALSE(undo.push(new AddUniverseCommand({}, editing())));
    EXPECT_EQ(stackCount(), 0u);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(UniverseCommandsTest, AddingBeyondTwentyNetworkUniversesIsRefused)
{
    for (uint32_t value = 0; value < 18; ++value)
        addUniverse(UniverseAddress(UniverseAddress::ArtNet, value));

    std::vector<UniverseAddress> three;
    for (uint32_t value = 0; value < 3; ++value)
        three.push_back(UniverseAddress(UniverseAddress::Sacn, value));
    EXPECT_FALSE(undo.push(new AddUniverseCommand(three, editing())));
    EXPECT_EQ(messages, QStringList{eDmxRefusal(2)});
    EXPECT_EQ(stackCount(), 0u);

    // DMX universes do not count against the network outputs.
    messages.clear();
    three.back() = UniverseAddress(UniverseAddress::Dmx, 5);
    pushAndCheck(new AddUniverseCommand(three, editing()));
    EXPECT_TRUE(messages.isEmpty());
}

// --- Deleting universes --------------------------------------------------------------------

TEST_F(UniverseCommandsTest, DeletesPatchedUniversesWithTheirPatchAndUndoRestoresBoth)
{
    const int32_t artNet = addUniverse(UniverseAddress(UniverseAddress::ArtNet, 3));
    const int32_t sacn = addUniverse(UniverseAddress(UniverseAddress::Sacn, 3));
    const int32_t kept = addUniverse(UniverseAddress(UniverseAddress::Sacn, 4));
    const Archive::ObjectId onArtNet = addSpotOn(artNet, 1, 10);
    const Archive::ObjectId onSacn = addSpotOn(sacn, 2, 20);
    const Archive::ObjectId onKept = addSpotOn(kept, 3, 30);
    ASSERT_EQ(recordsOf(onSacn).size(), 1u);

    auto* command = new DeleteUniversesCommand(idSet(80, {artNet, sacn}), editing());
    EXPECT_EQ(command->text(), QStringLiteral("Delete Universe"));
    pushAndCheck(command, [&](const QStringList&) {
        EXPECT_FALSE(exists(artNet));
        EXPECT_FALSE(exists(sacn));
        EXPECT_TRUE(recordsOf(onArtNet).empty());
        EXPECT_TRUE(recordsOf(onSacn).empty());
        EXPECT_EQ(recordsOf(onKept).size(), 1u);
    });
    undo.baseStack()->undo();
    EXPECT_TRUE(exists(sacn));
    EXPECT_EQ(recordsOf(onSacn).size(), 1u);
    EXPECT_EQ(recordsOf(onArtNet).size(), 1u);
}

TEST_F(UniverseCommandsTest, DeletingLeavesKinetUniversesToTheirSupply)
{
    const int32_t supply = addSupply(FOUR_PORTS, 0x0A000001);
    const int32_t kinet = UsageTracker::findUniverse(0, UniverseAddress(UniverseAddress::Kinet, uint32_t(supply), 0));
    ASSERT_GE(kinet, 0);

    EXPECT_FALSE(undo.push(new DeleteUniversesCommand(idSet(80, {kinet}), editing())));
    EXPECT_FALSE(undo.push(new DeleteUniversesCommand(bitvector(80), editing())));
    EXPECT_EQ(stackCount(), 0u);

    const int32_t artNet = addUniverse(UniverseAddress(UniverseAddress::ArtNet, 3));
    selectionManager().selectUniverses(idSet(80, {kinet, artNet}), SelectionManager::SelectExclusive);
    auto* mixed = new DeleteUniversesCommand(idSet(80, {kinet, artNet}), editing());
    EXPECT_EQ(mixed->universes(), idSet(80, {artNet}));
    pushAndCheck(mixed, [&](const QStringList&) {
        EXPECT_TRUE(exists(kinet));
        EXPECT_FALSE(exists(artNet));
    });
    EXPECT_FALSE(selected(Universe::ARRAY_ID).test(size_t(artNet)));
    EXPECT_TRUE(messages.isEmpty());
}

// --- KiNET power supplies ------------------------------------------------------------------

TEST_F(UniverseCommandsTest, CreatesSuppliesOfALibraryTypeWithAUniversePerPort)
{
    auto* command = new CreateKinetPowerSuppliesCommand(FOUR_PORTS, 3, editing());
    EXPECT_EQ(command->text(), QStringLiteral("Create KiNET Power Supply"));
    EXPECT_EQ(command->portCount(), 12u);
    pushAndCheck(command, [&](const QStringList& rows) {
        EXPECT_EQ(command->createdSupplies().count(), 3u);
        EXPECT_EQ(command->createdUniverses().count(), 12u);
        for (size_t supply = command->createdSupplies().find_first(); supply != bitvector::npos;
             supply = command->createdSupplies().find_next(supply)) {
            for (uint16_t port = 0; port < 4; ++port) {
                const int32_t id = UsageTracker::findUniverse(0, UniverseAddress(UniverseAddress::Kinet, uint32_t(supply), port));
                EXPECT_TRUE(id >= 0 && command->createdUniverses().test(size_t(id))) << supply << ":" << port;
            }
        }
        EXPECT_TRUE(rows.contains(QStringLiteral("supply 0 #1 '' type PDS-4 ports 4 at 0.0.0.0")));
        EXPECT_TRUE(rows.contains(QStringLiteral("supply 2 #3 '' type PDS-4 ports 4 at 0.0.0.0")));
    });
    undo.baseStack()->undo();
    EXPECT_EQ(Archive::objectCount(KinetPowerSupply::ARRAY_ID), 0);
    EXPECT_EQ(Archive::objectCount(Universe::ARRAY_ID), 1);
}

TEST_F(UniverseCommandsTest, AddsDiscoveredSuppliesWithTheirNamesAndAddresses)
{
    const KinetPowerSupplyType twoPorts{QStringLiteral("PDS-2"), 2, 1, true};
    auto* command = new CreateKinetPowerSuppliesCommand(
        {{twoPorts, QStringLiteral("S-100"), 0x0A000001}, {FOUR_PORTS, QStringLiteral("S-200"),
                                                           0x0A000002}}, editing());
    EXPECT_EQ(command->text(), QStringLiteral("Add KiNET Power Supply"));
    EXPECT_EQ(command->portCount(), 6u);
    pushAndCheck(command, [&](const QStringList& rows) {
        EXPECT_TRUE(rows.contains(QStringLiteral("supply 0 #1 'S-100' type PDS-2 ports 2 at 10.0.0.1")));
        EXPECT_TRUE(rows.contains(QStringLiteral("supply 1 #2 'S-200' type PDS-4 ports 4 at 10.0.0.2")));
        EXPECT_EQ(command->createdUniverses().count(), 6u);
        EXPECT_TRUE(UsageTracker::isKinetPowerSupplyInUse(0x0A000002));
    });
}

TEST_F(UniverseCommandsTest, CreatingSuppliesIsRefusedWhenTheirPortsDoNotFit)
{
    EXPECT_FALSE(undo.push(new CreateKinetPowerSuppliesCommand(FOUR_PORTS, 0, editing())));
    EXPECT_FALSE(undo.push(new CreateKinetPowerSuppliesCommand(std::vector<PellixOperations::KinetPowerSupplyDescription>{},
                                                               editing())));
    EXPECT_TRUE(messages.isEmpty());

    // Six supplies would bring 24 network outputs, four more than the limit.
    EXPECT_FALSE(undo.push(new CreateKinetPowerSuppliesCommand(FOUR_PORTS, 6, editing())));
    EXPECT_EQ(messages, QStringList{eDmxRefusal(20)});
    EXPECT_EQ(stackCount(), 0u);
    EXPECT_EQ(Archive::objectCount(KinetPowerSupply::ARRAY_ID), 0);
}

TEST_F(UniverseCommandsTest, DeletesSuppliesWithTheirUniversesAndPatch)
{
    const int32_t gone = addSupply(FOUR_PORTS, 0x0A000001);
    const int32_t stays = addSupply(FOUR_PORTS, 0x0A000002);
    const int32_t port2 = UsageTracker::findUniverse(0, UniverseAddress(UniverseAddress::Kinet, uint32_t(gone), 2));
    const int32_t other = UsageTracker::findUniverse(0, UniverseAddress(UniverseAddress::Kinet, uint32_t(stays), 2));
    const Archive::ObjectId onGone = addSpotOn(port2, 1, 1);
    const Archive::ObjectId onOther = addSpotOn(other, 2, 1);
    selectionManager().selectUniverse(Archive::ObjectId(port2), SelectionManager::SelectExclusive);

    auto* command = new DeleteKinetPowerSuppliesCommand(idSet(80, {gone}), editing());
    EXPECT_EQ(command->text(), QStringLiteral("Delete KiNET Power Supplies"));
    pushAndCheck(command, [&](const QStringList&) {
        EXPECT_EQ(command->universes().count(), 4u);
        EXPECT_TRUE(command->universes().test(size_t(port2)));
        EXPECT_FALSE(Archive::get<KinetPowerSupply>(Archive::ObjectId(gone)));
        EXPECT_FALSE(exists(port2));
        EXPECT_TRUE(recordsOf(onGone).empty());
        EXPECT_EQ(recordsOf(onOther).size(), 1u);
        EXPECT_TRUE(UsageTracker::isNumberFree(KinetPowerSupply::ARRAY_ID, 1, -1));
    });
    EXPECT_FALSE(selected(Universe::ARRAY_ID).test(size_t(port2)));

    undo.baseStack()->undo();
    EXPECT_TRUE(exists(port2));
    EXPECT_EQ(recordsOf(onGone).size(), 1u);
    EXPECT_EQ(Archive::objectCount(Universe::ARRAY_ID), 9);
}

TEST_F(UniverseCommandsTest, DeletingNoSupplyMakesNoUndoStep)
{
    addSupply(FOUR_PORTS, 0x0A000001);
    const std::string before = state();
    // An empty set, and a set of supplies that do not exist.
    EXPECT_FALSE(undo.push(new DeleteKinetPowerSuppliesCommand(bitvector(80), editing())));
    EXPECT_FALSE(undo.push(new DeleteKinetPowerSuppliesCommand(idSet(80, {5, 79}), editing())));
    EXPECT_EQ(stackCount(), 0u);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
} // namespace universe_commands_test
