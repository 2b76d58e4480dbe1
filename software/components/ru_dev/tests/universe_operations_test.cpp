/*
 * Checks the operations that create, delete and restore universes and KiNET power supplies,
 * together with the usage index that has to follow them. The first group calls the operations
 * directly inside an open edit context and reads the uncommitted state with getCurrent. The second
 * group wraps them in a StepCommand, pushes it on the undo stack and reads committed objects after
 * apply, undo and redo. Deletion hands back a record of what it took away, and restoring consumes
 * that record, so the two calls work as a pair.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "korvel_widgets/commands/archive_command.h"
#include "output/controller.h"
#include "output/edmx_pass_through_bus.h"
#include "output/media_clip.h"
#include "output/remote_device.h"
#include "patch_test_support.h"
#include "ru_dev/operations/patch_operations.h"
#include "ru_dev/operations/universe_operations.h"
#include "scratch_project_database.h"

namespace universe_operations_test {

using namespace PellixOperations;
using namespace patch_test;

// The kind under which the usage index keeps the numbers of power supplies; it is passed to
// isNumberFree to ask about them.
constexpr int32_t KINET_KIND = 21;

// Every test works inside one open edit context, as a command's apply does.
class UniverseOperationsTest : public OpenContextTest
{
protected:
    // Describes a supply that differs between tests only in name and address. An ipAddress of 0
    // stands for a supply without an address.
    static KinetPowerSupplyDescription supply(const QString& name, uint32_t ipAddress)
    {
        return {{QStringLiteral("PDS-150e"), 2, 1, false}, name, ipAddress};
    }

    // Reads through getCurrent, so it also sees a supply created in the open context. The result
    // is used unchecked: the id must belong to an existing supply.
    static int32_t numberOf(int32_t supplyId)
    {
        return Archive::getCurrent<KinetPowerSupply>(Archive::ObjectId(supplyId))->userObjectId().number();
    }

};

TEST_F(UniverseOperationsTest, ANewUniverseIsStoredAndIndexed)
{
    const UniverseAddress address(UniverseAddress::Sacn, 7);
    const int32_t id = createUniverse(0, address);
    const auto universe = Archive::getCurrent<Universe>(Archive::ObjectId(id));
    ASSERT_TRUE(universe);
    EXPECT_EQ(universe->ownerValue(), 0u);
    EXPECT_EQ(universe->address(), address);
    // The index is updated by the creation itself, before any commit: controller and address
    // together lead back to the new id.
    EXPECT_EQ(UsageTracker::findUniverse(0, address), id);
    EXPECT_TRUE(UsageTracker::universesOf(0).contains(uint32_t(id)));
    EXPECT_TRUE(UsageTracker::isGuiFeatureInUse(UsageTracker::protocolGuiFeature(UniverseAddress::Sacn)));

    // A DALI interface's universe belongs to no controller until one is given.
    const int32_t dali = createUniverse(-1, UniverseAddress(UniverseAddress::Dali, 2));
    // The owner is stored unsigned, so the -1 given at creation has to be cast back before it can
    // be compared.
    EXPECT_EQ(int32_t(Archive::getCurrent<Universe>(Archive::ObjectId(dali))->ownerValue()), -1);
    EXPECT_EQ(UsageTracker::universeOfDaliInterface(2), dali);
}

// Deleting a universe reaches into other objects: the pass-through bus, two DMX recordings and the
// port mode of the device that its address names. The test sets up all of them, removes one
// universe and expects each to be adjusted, then restores it and expects the earlier values. The
// second universe, kept, shows that entries of others stay untouched.
TEST_F(UniverseOperationsTest, ADeletedUniverseComesBackWithItsBusRecordingsAndDevicePort)
{
    auto device = Archive::ObjectPtr<RemoteDevice>::fromNewObject(new RemoteDevice(RDKey(RemoteDevice::Kuv80, 1)));
    Archive::ObjectId deviceId = 4;
    Archive::add(RemoteDevice::ARRAY_ID, deviceId, device);
    std::get<RemoteDevice::IoBlock>(device->typeBlock()).portMode = 3;
    const int32_t kept = createUniverse(0, UniverseAddress(UniverseAddress::Dmx, 0));
    // The address carries the device's object id, 4. That link is how removing this universe finds
    // the device whose port mode it changes.
    const int32_t id = createUniverse(0, UniverseAddress(UniverseAddress::KuvDmx, deviceId));

    auto* bus = new EdmxPassThroughBus();
    // The universe to be deleted goes in first. Put back at the end of the list it would give
    // {kept, id}, so the later check can tell its old place from a simple append.
    bus->addUniverse(uint32_t(id));
    bus->addUniverse(uint32_t(kept));
    addNewObject(2, bus);
    for (const Archive::ObjectId recordingId : {Archive::ObjectId(1), Archive::ObjectId(5)}) {
        auto* recording = new DmxRecording();
        recording->recordedUniverses = bitvector(4);
        recording->recordedUniverses.set(0);
        recording->recordedUniverses.set(1);
        // Maps a recording's slot to a universe id. When the universe goes, slot 0 disappears but
        // kept stays in slot 1; slots are not renumbered.
        recording->universeMap = {{0, uint32_t(id)}, {1, uint32_t(kept)}};
        addNewObject(recordingId, recording);
    }
    const auto busId = Archive::ObjectId(2);
    // Closes the setup as a commit of its own, so the removal works on stored objects and not on
    // ones made in the same edit.
    commit();

    // The returned record holds what a restore needs: the universe, bus 2, and the entries of both
    // recordings. It must be kept as long as the deletion may be undone.
    DeletedUniverse deleted = removeUniverse(id);
    EXPECT_FALSE(Archive::getCurrent<Universe>(Archive::ObjectId(id)));
    EXPECT_EQ(deleted.passThroughBus, 2);
    EXPECT_EQ(Archive::getCurrent<EdmxPassThroughBus>(busId)->universes(), std::vector<uint32_t>{uint32_t(kept)});
    for (const Archive::ObjectId recordingId : {Archive::ObjectId(1), Archive::ObjectId(5)})
        EXPECT_EQ(Archive::getCurrent<DmxRecording>(recordingId)->universeMap,
                  (DmxRecordingUniverseMap::UniverseMap{{1, uint32_t(kept)}}));
    EXPECT_EQ(deleted.recordings.size(), 2u);
    // The port mode goes from 3 to 1 with the universe and must return to 3 on restore, so the
    // record has to remember the old mode.
    EXPECT_EQ(std::get<RemoteDevice::IoBlock>(Archive::getCurrent<RemoteDevice>(deviceId)->typeBlock()).portMode, 1);
    EXPECT_EQ(UsageTracker::findUniverse(0, UniverseAddress(UniverseAddress::KuvDmx, deviceId)), -1);
    commit();

    restoreUniverse(deleted);
    // Restoring empties the record, so the same deletion cannot be restored from it twice.
    EXPECT_TRUE(deleted.isEmpty());
    const auto universe = Archive::getCurrent<Universe>(Archive::ObjectId(id));
    ASSERT_TRUE(universe);
    EXPECT_EQ(universe->address(), UniverseAddress(UniverseAddress::KuvDmx, deviceId));
    EXPECT_EQ(Archive::getCurrent<EdmxPassThroughBus>(busId)->universes(),
              (std::vector<uint32_t>{uint32_t(id), uint32_t(kept)}))
        << "back at its own place in the bus's list";
    for (const Archive::ObjectId recordingId : {Archive::ObjectId(1), Archive::ObjectId(5)})
        EXPECT_EQ(Archive::getCurrent<DmxRecording>(recordingId)->universeMap,
                  (DmxRecordingUniverseMap::UniverseMap{{0, uint32_t(id)}, {1, uint32_t(kept)}}));
    EXPECT_EQ(std::get<RemoteDevice::IoBlock>(Archive::getCurrent<RemoteDevice>(deviceId)->typeBlock()).portMode, 3);
    EXPECT_EQ(UsageTracker::findUniverse(0, UniverseAddress(UniverseAddress::KuvDmx, deviceId)), id);
    commit();
}

// Works on several universes at once. The bits are set as 3, then 1, but the list comes out as 1,
// 3, since the set is walked by id and not by the order of selection.
TEST_F(UniverseOperationsTest, UniversesOfASetGoInIdOrderAndComeBackIntoTheSet)
{
    for (uint16_t number = 0; number < 4; ++number)
        createUniverse(0, UniverseAddress(UniverseAddress::ArtNet, number));
    commit();
    // The set must be longer than the highest universe id; 80 leaves ample room for ids 0 to 3.
    bitvector set(80);
    set.set(3);
    set.set(1);
    DeletedUniverseList deleted;
    removeUniverses(set, deleted);
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[0].universe->objectId(), 1u);
    EXPECT_EQ(deleted[1].universe->objectId(), 3u);
    EXPECT_EQ(UsageTracker::universesOf(0), (UsageIdSet{0, 2}));
    commit();

    bitvector restored(80);
    // Bit 0 is set beforehand to show that restoring adds to the caller's set: {0} together with
    // the restored 1 and 3 gives {0, 1, 3}.
    restored.set(0);
    restoreUniverses(deleted, restored);
    EXPECT_TRUE(deleted.empty());
    bitvector expected(80);
    expected.set(0);
    expected.set(1);
    expected.set(3);
    EXPECT_EQ(restored, expected);
    EXPECT_EQ(UsageTracker::universesOf(0), (UsageIdSet{0, 1, 2, 3}));

    bitvector gone(80);
    gone.set(0);
    gone.set(2);
    // This form takes no list, so nothing is handed back to restore from; it suits only deletions
    // that need no undo through these calls.
    deleteUniverses(gone);
    EXPECT_EQ(UsageTracker::universesOf(0), (UsageIdSet{1, 3}));
    EXPECT_FALSE(Archive::getCurrent<Universe>(0));
}

TEST_F(UniverseOperationsTest, ASupplyTakesTheAskedNumberWhenFreeAndTheNextOtherwise)
{
    // The name holds a line break on purpose, and the result comes back as an object id; the
    // user-visible number has to be read from the stored supply.
    const int32_t first = createKinetPowerSupply(supply(QStringLiteral("PS\nroof"), 0x0A000005), 0);
    EXPECT_EQ(numberOf(first), 1) << "0 asks for the next free number";
    const auto stored = Archive::getCurrent<KinetPowerSupply>(Archive::ObjectId(first));
    EXPECT_EQ(stored->userObjectId().name(), QStringLiteral("PS roof")) << "line breaks become blanks";
    EXPECT_EQ(stored->ipAddress(), 0x0A000005u);
    EXPECT_EQ(stored->typeName(), QStringLiteral("PDS-150e"));
    EXPECT_EQ(stored->portCount(), 2u);
    EXPECT_TRUE(stored->extraText().isEmpty());
    EXPECT_TRUE(UsageTracker::isKinetPowerSupplyInUse(0x0A000005));
    EXPECT_TRUE(Archive::getCurrent<Universe>(0).isNull()) << "the supply's universes are the caller's";

    const int32_t exact = createKinetPowerSupply(supply(QString(), 0x0A000006), 7);
    EXPECT_EQ(numberOf(exact), 7);
    // Numbers 1 and 7 are taken now. Asking for 7 again gives 8 and not 2, so gaps below the
    // highest number are not filled.
    const int32_t taken = createKinetPowerSupply(supply(QString(), 0x0A000007), 7);
    EXPECT_EQ(numberOf(taken), 8) << "a taken number falls back to the next free one, after the last taken";
    EXPECT_FALSE(UsageTracker::isNumberFree(KINET_KIND, 7, -1));
    EXPECT_FALSE(UsageTracker::isNumberFree(KINET_KIND, 8, -1));
}

TEST_F(UniverseOperationsTest, DeletingSuppliesReturnsTheirNumbersAndAddresses)
{
    const int32_t addressed = createKinetPowerSupply(supply(QString(), 0x0A000009), 3);
    // Address 0 covers the case where there is a number to give back but no address entry.
    const int32_t unaddressed = createKinetPowerSupply(supply(QString(), 0), 4);
    const int32_t other = createKinetPowerSupply(supply(QString(), 0), 0);
    commit();
    bitvector set(30);
    set.set(size_t(addressed));
    set.set(size_t(unaddressed));
    deleteKinetPowerSupplies(set);
    EXPECT_FALSE(Archive::getCurrent<KinetPowerSupply>(Archive::ObjectId(addressed)));
    EXPECT_FALSE(Archive::getCurrent<KinetPowerSupply>(Archive::ObjectId(unaddressed)));
    // The supply outside the set must keep both its object and its number, which the last line
    // checks through the index.
    EXPECT_TRUE(Archive::getCurrent<KinetPowerSupply>(Archive::ObjectId(other)));
    EXPECT_FALSE(UsageTracker::isKinetPowerSupplyInUse(0x0A000009));
    EXPECT_TRUE(UsageTracker::isNumberFree(KINET_KIND, 3, -1));
    EXPECT_TRUE(UsageTracker::isNumberFree(KINET_KIND, 4, -1));
    EXPECT_FALSE(UsageTracker::isNumberFree(KINET_KIND, uint32_t(numberOf(other)), -1));
}

// --- Through commands: the usage index after apply, undo and redo --------------------

// A command made of its two steps.
class StepCommand : public ArchiveCommand
{
public:
    // The steps usually capture the test's local variables by reference. The stack keeps the
    // command after the test body ends, so no undo or redo may run once those variables are gone.
    StepCommand(std::function<void()> forward, std::function<void()> backward)
        : ArchiveCommand(QStringLiteral("Test")), m_forward(std::move(forward)), m_backward(std::move(backward))
    {
    }
    void apply() override { m_forward(); }
    void revert() override { m_backward(); }

private:
    std::function<void()> m_forward;
    std::function<void()> m_backward;
};

// Adds nothing to its base. It is a fixture of its own because these tests change the archive
// through pushed commands, not inside a context held open around the test.
class UniverseCommandTest : public command_test::CommandTest
{
};

TEST_F(UniverseCommandTest, AddingAUniverseKeepsTheIndexThroughUndoAndRedo)
{
    const UniverseAddress address(UniverseAddress::ArtNet, 17);
    int32_t id = -1;
    DeletedUniverse deleted;
    auto* command = new StepCommand(
        [&] {
            // The first run creates the universe; a redo restores the removed one instead, so the
            // object id stays the same. Creating again could hand out a new id, and later commands
            // that refer to the old one would miss it.
            if (id == -1)
                id = createUniverse(0, address);
            else
                restoreUniverse(deleted);
        },
        [&] { deleted = removeUniverse(id); });
    ASSERT_TRUE(undo.push(command));
    // Both lookups have to agree: by address and by controller. Either one alone could hide a
    // half-updated index.
    const auto indexed = [&] { return UsageTracker::findUniverse(0, address) == id && UsageTracker::universesOf(0).contains(uint32_t(id)); };
    EXPECT_TRUE(Archive::get<Universe>(Archive::ObjectId(id)));
    EXPECT_TRUE(indexed());
    stack().undo();
    EXPECT_FALSE(Archive::get<Universe>(Archive::ObjectId(id)));
    EXPECT_EQ(UsageTracker::findUniverse(0, address), -1);
    EXPECT_TRUE(UsageTracker::universesOf(0).empty());
    // This was the only Art-Net universe, so the use count of the protocol's feature has to fall
    // back to nothing on undo.
    EXPECT_FALSE(UsageTracker::isGuiFeatureInUse(UsageTracker::protocolGuiFeature(UniverseAddress::ArtNet)));
    stack().redo();
    EXPECT_TRUE(Archive::get<Universe>(Archive::ObjectId(id)));
    EXPECT_TRUE(indexed());
    EXPECT_TRUE(UsageTracker::isGuiFeatureInUse(UsageTracker::protocolGuiFeature(UniverseAddress::ArtNet)));
}

TEST_F(UniverseCommandTest, DeletingPatchedUniversesPutsUniversesAndPatchBackOnUndo)
{
    PatchIndex patch;
    int32_t universe = -1;
    int32_t element = -1;
    // The setup is committed outside the undo stack, so undoing the command brings back this
    // patched state and goes no further.
    inContext([&] {
        element = addFixture(1, 1)[0];
        universe = createUniverse(0, UniverseAddress(UniverseAddress::Dmx, 0));
        patch.insert(point(1, element, universe, 10, 4));
        TimelineBuildMap builds;
        applyPatch(patch, builds);
    });
    bitvector set(80);
    set.set(size_t(universe));
    DeletedUniverseList deleted;
    TimelineBuildMap builds;
    auto* command = new StepCommand(
        [&] {
            // Patch records are stored inside the universes, so they are taken out while the
            // universe still exists. Undo runs the other way round: first the universe, then the
            // records that go into it.
            removePatchRecords(patch, nullptr, builds);
            removeUniverses(set, deleted);
            // Clearing the set shows that undo fills it again. The redo depends on that, because
            // removeUniverses reads the same set to know what to delete.
            set.reset();
        },
        [&] {
            restoreUniverses(deleted, set);
            restorePatchRecords(patch, nullptr, builds);
        });
    ASSERT_TRUE(undo.push(command));
    EXPECT_FALSE(Archive::get<Universe>(Archive::ObjectId(universe)));
    EXPECT_TRUE(UsageTracker::universesOf(0).empty());
    stack().undo();
    const auto restored = Archive::get<Universe>(Archive::ObjectId(universe));
    ASSERT_TRUE(restored);
    // The one record has to return with the same values: the element, 0, start 10 and count 4.
    EXPECT_EQ(restored->patch(), (std::set<PatchRecord>{PatchRecord(uint32_t(element), 0, 10, 4)}));
    EXPECT_EQ(UsageTracker::universesOf(0), UsageIdSet{uint32_t(universe)});
    EXPECT_TRUE(set.test(size_t(universe)));
    stack().redo();
    EXPECT_FALSE(Archive::get<Universe>(Archive::ObjectId(universe)));
    EXPECT_TRUE(UsageTracker::universesOf(0).empty());
}

TEST_F(UniverseCommandTest, PatchingThroughACommandKeepsTheControllerLoadCurrent)
{
    PatchIndex patch;
    inContext([&] {
        addNewObject(0, new Controller());
        const std::vector<int32_t> elements = addFixture(1, 2);
        const int32_t universe = createUniverse(0, UniverseAddress(UniverseAddress::Dmx, 0));
        patch.insert(point(1, elements[0], universe, 0, 3));
        patch.insert(point(1, elements[1], universe, 3, 2));
    });
    // The load is cached before the patch changes.
    EXPECT_EQ(UsageTracker::controllerLoad(0), 0);

    TimelineBuildMap builds;
    // Apply and undo share the same patch and builds, so both must outlive each run. The two
    // points cover 3 and 2 channels, which gives the load of 5 expected after apply and redo, and
    // 0 after undo.
    ASSERT_TRUE(undo.push(new StepCommand([&] { applyPatch(patch, builds); }, [&] { removePatch(patch, builds); })));
    EXPECT_EQ(UsageTracker::controllerLoad(0), 5);
    stack().undo();
    EXPECT_EQ(UsageTracker::controllerLoad(0), 0);
    stack().redo();
    EXPECT_EQ(UsageTracker::controllerLoad(0), 5);
}

// Undo deletes the supply and redo creates a new one instead of restoring the old. The two
// variables carry the state between runs, so the supply can get its number back.
TEST_F(UniverseCommandTest, ASupplyKeepsItsNumberAndAddressIndexedThroughUndoAndRedo)
{
    const KinetPowerSupplyDescription description{{QStringLiteral("PDS-70"), 1, 1, false}, QString(), 0x0A000020};
    int32_t supplyId = -1;
    int32_t number = 0;
    auto* command = new StepCommand(
        [&] {
            // On the first run number is 0, which asks for the next free one and yields 1. Storing
            // the result makes the redo ask for exactly 1, and the id is refreshed each time
            // because the supply is a new object.
            supplyId = createKinetPowerSupply(description, number);
            number = Archive::getCurrent<KinetPowerSupply>(Archive::ObjectId(supplyId))->userObjectId().number();
        },
        [&] {
            // One bit more than the id is the smallest size that still has a place for it: id 0
            // needs a set of length 1.
            bitvector set(size_t(supplyId) + 1);
            set.set(size_t(supplyId));
            deleteKinetPowerSupplies(set);
        });
    ASSERT_TRUE(undo.push(command));
    EXPECT_EQ(number, 1);
    EXPECT_FALSE(UsageTracker::isNumberFree(KINET_KIND, 1, -1));
    EXPECT_TRUE(UsageTracker::isKinetPowerSupplyInUse(0x0A000020));
    stack().undo();
    EXPECT_FALSE(Archive::get<KinetPowerSupply>(Archive::ObjectId(supplyId)));
    // Undo must free the number and the address; otherwise the redo would find 1 taken and end up
    // with another number.
    EXPECT_TRUE(UsageTracker::isNumberFree(KINET_KIND, 1, -1));
    EXPECT_FALSE(UsageTracker::isKinetPowerSupplyInUse(0x0A000020));
    stack().redo();
    EXPECT_EQ(number, 1) << "the redo asks for the number it had";
    EXPECT_FALSE(UsageTracker::isNumberFree(KINET_KIND, 1, -1));
    EXPECT_TRUE(UsageTracker::isKinetPowerSupplyInUse(0x0A000020));
}

} // namespace universe_operations_test
