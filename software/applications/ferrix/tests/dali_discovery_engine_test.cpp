// The DALI discovery helper's device interface and engine against the stand-in controller's
// DALI bus on loop-back: the bus operations, the highlighting, the type assignment and the
// commit of the patch.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QtCore/QTimer>
#include <QtGui/QAction>

#include "comms/channel_highlighter.h"
#include "core/progress_handler.h"
#include "dali_discovery_test_support.h"

namespace dali_discovery_engine_test {
namespace {

using namespace dali_discovery_test;

constexpr uint64_t bit(int address)
{
    return uint64_t(1) << address;
}

// Gear on the bus: random address and short address (255: none). Two devices on one short
// address make a clash.
using Gear = std::vector<std::pair<uint32_t, uint8_t>>;

class DaliDiscoveryEngineTest : public DaliDiscoveryTest
{
public:
    void startWith(const Gear& gear)
    {
        for (const auto& [random, address] : gear)
            bus().addDevice(false, random, address);
        createHelperEngine();
        ASSERT_TRUE(waitForReady());
        search();
    }

    void select(uint64_t addresses) { helper->updateSelection(addresses, ~addresses); }
};

TEST_F(DaliDiscoveryEngineTest, ASearchFindsPresentAndClashingBallastsAndCountsThem)
{
    bus().addDevice(false, 0x000100, 0);
    bus().addDevice(false, 0x000200, 5);
    bus().addDevice(false, 0x000300, 7);
    bus().addDevice(false, 0x000400, 7);
    createHelperEngine();
    ASSERT_TRUE(waitForReady());
    EXPECT_TRUE(deviceInterface->highlighter()->isActive());
    EXPECT_TRUE(helper->discoverAction()->isEnabled());

    auto progress = handler();
    deviceInterface->searchBallasts(*progress);
    EXPECT_FALSE(deviceInterface->lastOperationTimedOut());
    EXPECT_EQ(progress->text(), QStringLiteral("Searching on %1").arg(deviceInterface->deviceName()));
    EXPECT_EQ(progress->detailText(), QStringLiteral("3 ballast(s) discovered."));
    EXPECT_EQ(ballasts().presentSet(), bit(0) | bit(5));
    EXPECT_EQ(ballasts().clashSet(), bit(7));
    EXPECT_EQ(ballasts().rowCount(), 3);
    EXPECT_TRUE(helper->addressAction()->isVisible()) << "free slots are left";
    EXPECT_EQ(engine->deviceServices().daliController()->operation(), DaliController::Idle);
}

// Before an operation the highlight-off frames go out first: the search waits, the event
// loop running, until the settle's timer has fired, and starts then.
TEST_F(DaliDiscoveryEngineTest, AnOperationStartsOnceTheSettleHasPassed)
{
    bus().addDevice(false, 0x000100, 0);
    createHelperEngine();
    ASSERT_TRUE(waitForReady());
    QTimer* settle = deviceInterface->settleTimer();
    settle->setInterval(DaliDiscoveryDeviceInterface::SETTLE_MS);
    DaliController& dali = *engine->deviceServices().daliController();
    bool settling = false;
    bool startedMeanwhile = true;
    QTimer::singleShot(0, deviceInterface, [&] {
        settling = settle->isActive();
        startedMeanwhile = dali.operation() != DaliController::Idle;
        settle->start(0);
    });
    auto progress = handler();
    deviceInterface->searchBallasts(*progress);
    EXPECT_TRUE(settling) << "the loop ran during the settle";
    EXPECT_FALSE(startedMeanwhile);
    EXPECT_EQ(ballasts().presentSet(), bit(0)) << "the search ran once it had passed";
}

TEST_F(DaliDiscoveryEngineTest, ASearchEndsWhenTheControllerFallsSilentOrIsCancelled)
{
    struct Case
    {
        const char* name;
        bool cancel;
    };
    for (const Case& c : {Case{"silent", false}, Case{"cancelled", true}}) {
        SCOPED_TRACE(c.name);
        createHelperEngine();
        ASSERT_TRUE(waitForReady());
        bus().addDevice(false, 0x000100, 0);
        // The clock moves on every reading, so only the silence limit can end the wait.
        deviceInterface->setClock([this] { return now += 1000; });
        if (!c.cancel)
            bus().setAnswers(false);
        auto progress = handler();
        if (c.cancel)
            progress->cancel();
        const int64_t before = now;
        deviceInterface->searchBallasts(*progress);
        EXPECT_EQ(engine->deviceServices().daliController()->operation(),
                  DaliController::Idle) << "the operation was stopped";
        EXPECT_EQ(deviceInterface->lastOperationTimedOut(), !c.cancel);
        if (c.cancel) {
            EXPECT_LT(now - before, 1000 * 10) << "no wait for the silence limit";
        } else {
            EXPECT_GT(now - before, DaliDiscoveryDeviceInterface::SEARCH_IDLE_TIMEOUT_MS);
        }
        bus().setAnswers(true);
        bus().gear().clear();
        helper.reset();
    }
}

TEST_F(DaliDiscoveryEngineTest, ReaddressingMovesSwapsAndRefusesAClash)
{
    startWith({{0x000100, 1}, {0x000200, 2}, {0x000300, 4}, {0x000400, 4}});
    ASSERT_EQ(ballasts().presentSet(), bit(1) | bit(2));
    DaliController& dali = *engine->deviceServices().daliController();
    const auto settled = [&] { return comms_test::waitFor([&] { return dali.pendingCount() == 0; }); };

    deviceInterface->readdressBallast(1, 4);
    ASSERT_TRUE(settled());
    EXPECT_EQ(bus().shortAddresses(false), (std::vector<uint8_t>{1, 2, 4, 4})) << "onto a clash: nothing moves";

    deviceInterface->readdressBallast(1, 2);
    ASSERT_TRUE(settled());
    EXPECT_EQ(bus().shortAddresses(false), (std::vector<uint8_t>{2, 1, 4, 4})) << "swapped";
    EXPECT_EQ(ballasts().presentSet(), bit(1) | bit(2));
    EXPECT_EQ(ballasts().randomAddress(2), 0x000100u);

    deviceInterface->readdressBallast(2, 10);
    ASSERT_TRUE(settled());
    EXPECT_EQ(ballasts().presentSet(), bit(1) | bit(10));
}

TEST_F(DaliDiscoveryEngineTest, AddressingAndClashResolutionRunToTheirEndMark)
{
    startWith({{0x000100, 0}, {0x000300, 4}, {0x000400, 4}, {0x000500, 255}});
    ASSERT_EQ(ballasts().clashSet(), bit(4));

    auto progress = handler();
    deviceInterface->resolveClash(4, *progress);
    EXPECT_EQ(progress->text(), QStringLiteral("Resolving clash at address 5"));
    EXPECT_FALSE(ballasts().isClash(4));
    EXPECT_TRUE(ballasts().isPresent(4));
    EXPECT_EQ(__builtin_popcountll(ballasts().presentSet()), 3);

    progress = handler();
    deviceInterface->addressBallasts(*progress);
    EXPECT_EQ(progress->text(), QStringLiteral("Addressing ballasts on %1").arg(deviceInterface->deviceName()));
    EXPECT_EQ(__builtin_popcountll(ballasts().presentSet()), 4) << "the unaddressed ballast got a free address";
    for (const uint8_t address : bus().shortAddresses(false))
        EXPECT_LT(address, 64);

    progress = handler();
    deviceInterface->readdressAllBallasts(*progress);
    EXPECT_EQ(ballasts().presentSet(), bit(0) | bit(1) | bit(2) | bit(3));
}

TEST_F(DaliDiscoveryEngineTest, AnInterfaceWithoutControllerIsNamedByQuestionMarks)
{
    auto* device = new DaliDiscoveryDeviceInterface(engine->deviceServices().nodeController(),
                                                    engine->deviceServices().daliController());
    device->bindToInterface(99);
    EXPECT_EQ(device->deviceName(), QStringLiteral("???"));
    EXPECT_FALSE(device->isDeviceReady());
    delete device;
}

// The engine's rules over what a search found.
TEST_F(DaliDiscoveryEngineTest, SelectionAssignmentAndHighlightFollowTheDiscoveredBallasts)
{
    struct Case
    {
        const char* name;
        Gear gear;
        std::function<void(DaliDiscoveryEngineTest&)> check;
    };
    Gear full;
    for (uint8_t address = 0; address < 64; ++address)
        full.emplace_back(0x010000 + address, address);
    const Gear mixed{{0x000100, 1}, {0x000200, 2}, {0x000300, 4}, {0x000400, 4}};

    const std::vector<Case> cases{
        {"a full bus hides Address ballasts", full,
         [](DaliDiscoveryEngineTest& t) {
             EXPECT_FALSE(t.helper->addressAction()->isVisible());
             EXPECT_TRUE(t.helper->highlightAllAction()->isEnabled());
         }},
        {"a clash in the selection stays unassigned", mixed,
         [](DaliDiscoveryEngineTest& t) {
             t.select(bit(1) | bit(4) | bit(9));
             t.helper->assignTypeToSelection(DALI_KEY);
             EXPECT_EQ(t.helper->assignedType(1), DALI_KEY);
             EXPECT_FALSE(t.helper->assignedType(4).isSet());
             EXPECT_FALSE(t.helper->assignedType(9).isSet()) << "no ballast answers there";
             EXPECT_EQ(t.helper->assignedTypeName(4), QStringLiteral("Unassigned"));
         }},
        {"check states over the selection", mixed,
         [](DaliDiscoveryEngineTest& t) {
             EXPECT_EQ(t.helper->checkStateForType(DALI_KEY), Qt::Unchecked) << "nothing selected";
             t.select(bit(1));
             t.helper->assignTypeToSelection(DALI_KEY);
             t.select(0);
             EXPECT_EQ(t.helper->checkStateForType(DALI_KEY), Qt::Unchecked) << "nothing selected";
             t.select(bit(1) | bit(2));
             EXPECT_EQ(t.helper->checkStateForType(DALI_KEY), Qt::PartiallyChecked);
             t.helper->updateSelection(0, bit(2));
             EXPECT_EQ(t.helper->checkStateForType(DALI_KEY), Qt::Checked);
         }},
        {"a new search discards the assignment", mixed,
         [](DaliDiscoveryEngineTest& t) {
             t.select(bit(1) | bit(2));
             t.helper->assignTypeToSelection(DALI_KEY);
             ASSERT_TRUE(t.helper->hasAssignedTypes());
             t.search();
             EXPECT_FALSE(t.helper->hasAssignedTypes());
         }},
        {"highlight all lights every present ballast", mixed,
         [](DaliDiscoveryEngineTest& t) {
             ChannelHighlightBuffer& buffer = *t.deviceInterface->highlightBuffer();
             t.helper->highlightAllAction()->setChecked(true);
             EXPECT_TRUE(buffer.isChannelSet(1));
             EXPECT_TRUE(buffer.isChannelSet(2));
             EXPECT_FALSE(buffer.isChannelSet(4)) << "a clash is not lit";
             buffer.toggleChannel(1);
             EXPECT_TRUE(t.helper->highlightAllAction()->isChecked()) << "one is still lit";
             buffer.toggleChannel(2);
             EXPECT_FALSE(t.helper->highlightAllAction()->isChecked());
             buffer.toggleChannel(2);
             EXPECT_TRUE(t.helper->highlightAllAction()->isChecked());
             t.search();
             EXPECT_TRUE(buffer.isEmpty()) << "a search clears the highlight";
             EXPECT_FALSE(t.helper->highlightAllAction()->isChecked());
         }},
        {"assigning the single type to all skips clashes", mixed,
         [](DaliDiscoveryEngineTest& t) {
             ASSERT_TRUE(t.helper->hasSingleAvailableType());
             t.helper->assignSingleTypeToAll();
             EXPECT_EQ(t.helper->assignedType(1), BALLAST_KEY);
             EXPECT_EQ(t.helper->assignedType(9), BALLAST_KEY) << "an empty address gets it too";
             EXPECT_FALSE(t.helper->assignedType(4).isSet());
         }},
    };
    addLibraryBallastType(BALLAST_KEY, QStringLiteral("Ballast"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus().gear().clear();
        startWith(c.gear);
        c.check(*this);
        helper.reset();
    }
}

TEST_F(DaliDiscoveryEngineTest, TheSingleAvailableTypeIsTheOnlyOneChannelBallastType)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<FixtureModelKey, int>> types; // key, channels
        bool single;
    };
    const std::vector<Case> cases{
        {"none", {}, false},
        {"one", {{BALLAST_KEY, 1}}, true},
        {"two", {{BALLAST_KEY, 1}, {OTHER_BALLAST_KEY, 1}}, false},
        {"one of one channel and one of two", {{BALLAST_KEY, 1}, {OTHER_BALLAST_KEY, 2}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine = std::make_unique<ZelvoAppEngine>(nullptr, unreadFlavour());
        setAsideShippedBallastTypes();
        for (const auto& [key, channels] : c.types)
            addLibraryBallastType(key, QStringLiteral("Type %1").arg(key.value()), channels);
        createHelperEngine();
        EXPECT_EQ(helper->hasSingleAvailableType(), c.single);
        if (c.single) {
            EXPECT_EQ(helper->singleAvailableType(), BALLAST_KEY);
            EXPECT_EQ(helper->singleAvailableTypeName(), QStringLiteral("Type %1").arg(BALLAST_KEY.value()));
        }
        helper.reset();
    }
}

// Old patch at 1 (a ballast found there, left without type), 2 (a ballast found and typed),
// 4 (a clash) and 9 (no ballast answers).
TEST_F(DaliDiscoveryEngineTest, TheCommitReplacesTheChosenPatchInOneUndoableStep)
{
    struct Case
    {
        const char* name;
        bool discard;
        std::vector<int> patched;
    };
    addLibraryBallastType(BALLAST_KEY, QStringLiteral("Ballast"));
    uint32_t number = 1;
    for (const uint16_t address : {1, 2, 4, 9})
        addPatchedFixture(daliType, number++, address, daliUniverse);
    startWith({{0x000100, 1}, {0x000200, 2}, {0x000300, 4}, {0x000400, 4}});
    ASSERT_TRUE(helper->universeHasPatch());
    ASSERT_EQ(patchedAddresses(), (std::vector<int>{1, 2, 4, 9}));
    const auto fixtureAt = [this](int address) {
        for (const PatchRecord& point : Archive::get<Universe>(Archive::ObjectId(daliUniverse))->patch())
            if (int(point.startChannel) == address)
                return int32_t(point.fixtureId);
        return int32_t(-1);
    };
    const int32_t oldAtTwo = fixtureAt(2);

    for (const Case& c : {Case{"keep non-clashing patch", false, {2, 4, 9}}, Case{"discard all patch", true, {2}}}) {
        SCOPED_TRACE(c.name);
        select(bit(2));
        helper->assignTypeToSelection(BALLAST_KEY);
        helper->setDiscardExistingPatch(c.discard);
        const int steps = engine->editingContext().undoManager()->baseStack()->index();
        ASSERT_TRUE(helper->commit());
        EXPECT_EQ(engine->editingContext().undoManager()->baseStack()->index(), steps + 1) << "one step";
        EXPECT_EQ(engine->editingContext().undoManager()->baseStack()->text(steps),
                  QStringLiteral("Commit Discovered Fixtures"));
        EXPECT_EQ(patchedAddresses(), c.patched);
        EXPECT_NE(fixtureAt(2), oldAtTwo) << "a new fixture of the assigned type";
        const auto fixture = Archive::get<Fixture>(Archive::ObjectId(fixtureAt(2)));
        ASSERT_TRUE(fixture);
        engine->editingContext().undoManager()->baseStack()->undo();
        EXPECT_EQ(patchedAddresses(), (std::vector<int>{1, 2, 4, 9}));
        EXPECT_EQ(fixtureAt(2), oldAtTwo);
    }
}

TEST_F(DaliDiscoveryEngineTest, ARefusedCommitChangesNothing)
{
    addPatchedFixture(daliType, 1, 3, daliUniverse);
    startWith({{0x000100, 1}});
    select(bit(1));
    helper->assignTypeToSelection(FixtureModelKey(3, 99, 0)); // in neither the library nor the project
    const int steps = engine->editingContext().undoManager()->baseStack()->count();
    EXPECT_FALSE(helper->commit());
    EXPECT_EQ(engine->editingContext().undoManager()->baseStack()->count(), steps);
    EXPECT_EQ(patchedAddresses(), (std::vector<int>{3}));
}

} // namespace
} // namespace dali_discovery_engine_test
