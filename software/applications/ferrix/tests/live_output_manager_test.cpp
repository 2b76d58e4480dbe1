// The engine's live output manager: when the project's controller counts as ready, what
// checking "Live Output" and "Highlight" does to the engine's output road and to the
// highlighters, and what the patch view's highlight requests write. The controller table is
// filled by hand, without a network.

#include <gtest/gtest.h>

#include <map>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "comms/channel_highlighter.h"
#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "comms/remote_site_node_record.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "korvel_widgets/state/korvel_state.h"
#include "loopback_comms.h"
#include "comms/net_frame.h"
#include "models/live_output_manager.h"
#include "widgets/context_widget.h"
#include "widgets/zelvo_tab_widget.h"
#include "output/controller.h"
#include "output/universe.h"
#include "output/universe_address.h"
#include "playback/output_live.h"
#include "live_output_test_support.h"
#include "property_model_test_support.h"

namespace live_output_manager_test {
namespace {

using live_output_test::SERIAL;
using LiveOutputManagerTest = live_output_test::LiveOutputTest;

TEST_F(LiveOutputManagerTest, StartsIdleWatchingAnEmptyControllerSerial)
{
    EXPECT_EQ(manager().mode(), LiveOutputManager::None);
    EXPECT_EQ(manager().readiness(), LiveOutputManager::NotReady);
    EXPECT_EQ(manager().watchedKey(), NodeKey::ownModel(7, QString()));
    EXPECT_EQ(manager().universeId(), -1);
    EXPECT_EQ(manager().universeKind(), 0);
    EXPECT_EQ(manager().liveOutputAction->text(), QStringLiteral("Live Output"));
    EXPECT_TRUE(manager().liveOutputAction->toolTip().contains(QStringLiteral("Playback simulation on connected fixtures")));
    EXPECT_EQ(manager().highlightAction->text(), QStringLiteral("Highlight"));
    EXPECT_TRUE(manager().highlightAction->toolTip().contains(
        QStringLiteral("Identify fixtures by setting selected channels to full")));
    EXPECT_TRUE(manager().liveOutputAction->isCheckable());
    EXPECT_TRUE(manager().highlightAction->isCheckable());
    EXPECT_EQ(manager().liveOutputAction->parent(), &manager());
}

TEST_F(LiveOutputManagerTest, ReadinessNeedsEveryConditionOfTheAssignedController)
{
    manager().activate();
    EXPECT_EQ(manager().readiness(), LiveOutputManager::NotReady) << "no controller assigned";
    assignController();
    EXPECT_EQ(manager().watchedKey(), key());
    EXPECT_EQ(manager().dmxHighlighter()->nodeKey(), key());
    EXPECT_EQ(manager().daliHighlighter()->nodeKey(), key());
    EXPECT_EQ(manager().readiness(), LiveOutputManager::NotReady) << "assigned but not heard";

    struct Case
    {
        const char* what;
        std::function<void(NodeInfo&)> spoil;
        int32_t readiness;
    };
    const Case cases[] = {
        {"ready", [](NodeInfo&) {}, LiveOutputManager::Ready},
        {"another project", [](NodeInfo& info) { info.status.projectId = QUuid::createUuid(); },
         LiveOutputManager::NotReady},
        {"no project", [](NodeInfo& info) { info.status.projectId = QUuid(); }, LiveOutputManager::NotReady},
        {"wrong network", [](NodeInfo& info) { info.setFlag(NodeInfo::WrongNetwork, true); },
         LiveOutputManager::NotReady},
        {"other firmware", [](NodeInfo& info) { info.setFlag(NodeInfo::FirmwareMismatch, true); },
         LiveOutputManager::NotReady},
        {"uninitialised", [](NodeInfo& info) { info.setFlag(NodeInfo::Uninitialised, true); },
         LiveOutputManager::NotReady},
        {"only on the remote site", [](NodeInfo& info) { info.senderAddress.setIp(QHostAddress()); },
         LiveOutputManager::NotReady},
    };
    for (const Case& c : cases) {
        NodeInfo info = readyInfo(Archive::databaseUuid());
        c.spoil(info);
        addNode(info);
        EXPECT_EQ(manager().readiness(), c.readiness) << c.what;
    }
}

TEST_F(LiveOutputManagerTest, ACancelledHelperLeavesBothOffWithoutAToggle)
{
    assignController();
    manager().activate();
    NodeInfo info = readyInfo(QUuid::createUuid()); // the controller runs another project
    addNode(info);
    QSignalSpy toggles(manager().liveOutputAction, &QAction::toggled);
    manager().liveOutputAction->setChecked(true);
    ASSERT_EQ(helperRuns.size(), 1u);
    EXPECT_EQ(helperRuns[0].first, LiveOutputManager::LiveOutputHelper);
    EXPECT_EQ(helperRuns[0].second, key());
    EXPECT_FALSE(manager().liveOutputAction->isChecked());
    EXPECT_FALSE(manager().highlightAction->isChecked());
    EXPECT_EQ(toggles.size(), 1) << "only the user's check; the return to unchecked is silent";
    EXPECT_EQ(manager().mode(), LiveOutputManager::None);
    EXPECT_FALSE(OutputLive::hasReceiver());

    manager().highlightAction->setChecked(true);
    ASSERT_EQ(helperRuns.size(), 2u);
    EXPECT_EQ(helperRuns[1].first, LiveOutputManager::HighlightHelper);
    EXPECT_FALSE(manager().highlightAction->isChecked());

    // A finished helper switches the function on.
    helperAccepts = true;
    manager().liveOutputAction->setChecked(true);
    EXPECT_TRUE(manager().liveOutputAction->isChecked());
    EXPECT_EQ(manager().mode(), LiveOutputManager::LiveOutput);
}

TEST_F(LiveOutputManagerTest, AControllerLostAndFoundWhileTheHelperRunsEndsCheckedAndLive)
{
    assignController();
    manager().activate();
    addNode(readyInfo(QUuid::createUuid()));
    manager().setHelperRunner([this](LiveOutputManager::HelperKind, const NodeKey&) {
        // Ready, then lost (which unchecks the action), then ready again before Finish.
        addNode(readyInfo(Archive::databaseUuid()));
        addNode(readyInfo(QUuid::createUuid()));
        EXPECT_FALSE(manager().liveOutputAction->isChecked());
        addNode(readyInfo(Archive::databaseUuid()));
        return true;
    });
    manager().liveOutputAction->setChecked(true);
    EXPECT_EQ(manager().mode(), LiveOutputManager::LiveOutput);
    EXPECT_TRUE(manager().liveOutputAction->isChecked()) << "the action shows the mode";
    EXPECT_TRUE(OutputLive::hasReceiver());
}

TEST_F(LiveOutputManagerTest, TheTwoModesExcludeEachOther)
{
    makeReady();
    const Archive::ObjectId dmx = addUniverse(UniverseAddress::Dmx);
    showUniverse(dmx);
    manager().liveOutputAction->setChecked(true);
    EXPECT_TRUE(helperRuns.empty()) << "a ready controller needs no helper";
    EXPECT_EQ(manager().mode(), LiveOutputManager::LiveOutput);
    EXPECT_TRUE(OutputLive::hasReceiver());
    OutputLive::releaseReceiver(&nodes());
    EXPECT_FALSE(OutputLive::hasReceiver()) << "the receiver is the controller table";
    OutputLive::setReceiver(&nodes());

    manager().highlightAction->setChecked(true);
    EXPECT_EQ(manager().mode(), LiveOutputManager::Highlight);
    EXPECT_FALSE(OutputLive::hasReceiver());
    EXPECT_FALSE(manager().liveOutputAction->isChecked());
    EXPECT_TRUE(manager().highlightAction->isChecked());
    EXPECT_TRUE(manager().dmxHighlighter()->isActive());
    EXPECT_FALSE(manager().daliHighlighter()->isActive());

    manager().liveOutputAction->setChecked(true);
    EXPECT_EQ(manager().mode(), LiveOutputManager::LiveOutput);
    EXPECT_FALSE(manager().highlightAction->isChecked());
    EXPECT_FALSE(manager().dmxHighlighter()->isActive());
    EXPECT_TRUE(OutputLive::hasReceiver());

    manager().liveOutputAction->setChecked(false);
    EXPECT_EQ(manager().mode(), LiveOutputManager::None);
    EXPECT_FALSE(OutputLive::hasReceiver());
}

TEST_F(LiveOutputManagerTest, TheUniverseKindChoosesTheHighlighter)
{
    makeReady();
    struct Case
    {
        uint16_t kind;
        bool dmx;
        bool dali;
    };
    const Case cases[] = {
        {UniverseAddress::Dmx, true, false},
        {UniverseAddress::Kinet, true, false},
        {0x0600, true, false},
        {UniverseAddress::KVessaQuibbet, false, false},
        {UniverseAddress::Dali, false, true},
    };
    manager().highlightAction->setChecked(true);
    for (const Case& c : cases) {
        showUniverse(addUniverse(c.kind, 1));
        EXPECT_EQ(manager().universeKind(), c.kind);
        EXPECT_EQ(manager().dmxHighlighter()->isActive(), c.dmx) << c.kind;
        EXPECT_EQ(manager().daliHighlighter()->isActive(), c.dali) << c.kind;
    }
    // A universe id that names nothing: kind 0, neither highlighter.
    showUniverse(Archive::ObjectId(4000));
    EXPECT_EQ(manager().universeId(), 4000);
    EXPECT_EQ(manager().universeKind(), 0);
    EXPECT_FALSE(manager().dmxHighlighter()->isActive());
    EXPECT_FALSE(manager().daliHighlighter()->isActive());
}

TEST_F(LiveOutputManagerTest, PatchRecordsAreHighlightedInTheCurrentUniverse)
{
    PatchModel::Record record;
    record.start = 10;
    record.count = 3;
    record.channelValues = {200, 100, 50};
    manager().setHighlighted(record, true); // no universe: nothing
    EXPECT_TRUE(manager().daliHighlightBuffer()->isEmpty());

    showUniverse(addUniverse(UniverseAddress::Dmx));
    manager().setHighlighted(record, true);
    const LiveOutputRecord& dmx = manager().dmxHighlightBuffer()->record();
    const int offset = LiveOutputRecord::levelOffset(UniverseAddress::Dmx);
    EXPECT_EQ(dmx.bytes[offset + 10], 200);
    EXPECT_EQ(dmx.bytes[offset + 12], 50);
    EXPECT_TRUE(manager().daliHighlightBuffer()->isEmpty());
    manager().setHighlighted(record, false);
    EXPECT_EQ(dmx.bytes[offset + 10], 0);
    manager().setHighlighted(record, true);
    manager().clearHighlights();
    EXPECT_EQ(dmx.bytes[offset + 12], 0);

    // A DALI universe sets the record's short address; leaving it clears the bits first.
    showUniverse(addUniverse(UniverseAddress::Dali, 3));
    record.start = 5;
    manager().setHighlighted(record, true);
    EXPECT_TRUE(manager().daliHighlightBuffer()->isChannelSet(5));
    manager().setHighlighted(record, false);
    EXPECT_FALSE(manager().daliHighlightBuffer()->isChannelSet(5));
    manager().setHighlighted(record, true);
    QSignalSpy cleared(manager().daliHighlightBuffer(), &ChannelHighlightBuffer::bufferCleared);
    emit engine.deviceServices().patchModel()->universeAboutToChange();
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_TRUE(manager().daliHighlightBuffer()->isEmpty());
}

TEST_F(LiveOutputManagerTest, ADaliUniverseWithoutAProviderTargetsNoBus)
{
    showUniverse(addUniverse(UniverseAddress::Dali, 7));
    EXPECT_EQ(manager().daliHighlighter()->bus()[0], NodeController::NO_DALI_BUS);
    EXPECT_EQ(manager().daliHighlighter()->line(), -1);
}

TEST_F(LiveOutputManagerTest, ADaliUniverseTargetsTheBusAndLineOfItsInterface)
{
    assignController();
    inContext([] { UsageTracker::addDaliInterfaceProvider(3, DaliInterfaceProvider{19, 0, 2}); });
    showUniverse(addUniverse(UniverseAddress::Dali, 3));
    EXPECT_EQ(manager().daliHighlighter()->bus(), nodes().daliBusOf(19, 0).second);
    EXPECT_EQ(manager().daliHighlighter()->line(), 2);
}

TEST_F(LiveOutputManagerTest, LosingReadinessEndsEitherMode)
{
    makeReady();
    manager().liveOutputAction->setChecked(true);
    ASSERT_EQ(manager().mode(), LiveOutputManager::LiveOutput);
    addNode(readyInfo(QUuid::createUuid())); // another project uploaded
    EXPECT_EQ(manager().readiness(), LiveOutputManager::NotReady);
    EXPECT_FALSE(manager().liveOutputAction->isChecked());
    EXPECT_EQ(manager().mode(), LiveOutputManager::None);
    EXPECT_FALSE(OutputLive::hasReceiver());
}

TEST_F(LiveOutputManagerTest, DeactivatingEndsLiveOutputAndForgetsTheController)
{
    makeReady();
    showUniverse(addUniverse(UniverseAddress::Dmx));
    manager().liveOutputAction->setChecked(true);
    manager().deactivate();
    EXPECT_EQ(manager().mode(), LiveOutputManager::None);
    EXPECT_FALSE(OutputLive::hasReceiver());
    EXPECT_FALSE(manager().liveOutputAction->isChecked());
    EXPECT_EQ(manager().readiness(), LiveOutputManager::NotReady);
    EXPECT_EQ(manager().universeId(), -1);
    EXPECT_EQ(manager().universeKind(), 0);
    EXPECT_EQ(manager().watchedKey(), NodeKey::ownModel(7, QString()));
    // The watcher no longer drives readiness.
    addNode(readyInfo(Archive::databaseUuid()));
    EXPECT_EQ(manager().readiness(), LiveOutputManager::NotReady);
}

TEST_F(LiveOutputManagerTest, LeavingArrangeEndsHighlightButNotLiveOutput)
{
    ZelvoStateMachine* machine = engine.editingContext().stateMachine();
    machine->postOpenProject();
    ZelvoStateMachine::flushQueuedCalls(machine);
    ASSERT_TRUE(machine->arrange()->active());
    makeReady();
    manager().highlightAction->setChecked(true);
    machine->postCloseProject();
    ZelvoStateMachine::flushQueuedCalls(machine);
    ASSERT_FALSE(machine->arrange()->active());
    EXPECT_FALSE(manager().highlightAction->isChecked());
    EXPECT_EQ(manager().mode(), LiveOutputManager::None);

    machine->postOpenProject();
    ZelvoStateMachine::flushQueuedCalls(machine);
    manager().liveOutputAction->setChecked(true);
    machine->postCloseProject();
    ZelvoStateMachine::flushQueuedCalls(machine);
    EXPECT_EQ(manager().mode(), LiveOutputManager::LiveOutput);
}

TEST_F(LiveOutputManagerTest, TheSelectionToolBarOffersLiveOutputBeforeTheClock)
{
    SelectionContextWidget context(engine.serviceBundles());
    const QList<QAction*> tools = context.tabWidget()->toolBar()->actions();
    const qsizetype at = tools.indexOf(manager().liveOutputAction);
    ASSERT_GT(at, 0);
    EXPECT_TRUE(tools[at - 1]->isSeparator());
    ASSERT_LT(at + 1, tools.size());
    EXPECT_EQ(tools[at + 1], context.clockSeparator());
    EXPECT_FALSE(tools.contains(manager().highlightAction)) << "highlighting belongs to the patch view";
}

// The road itself, to the stand-in controller on loop-back: while live output is on, the
// engine's records reach the controller; switching it off releases the controller.
class LiveOutputOnControllerTest : public property_model_test::EngineModelTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.listenForSessions());
        ASSERT_TRUE(fake.listenForDatagrams());
        ASSERT_TRUE(fake.listenForDiscovery());
        nodes().setSettings(loopback_comms::loopbackSettings(fake.discoveryPort()));
        nodes().interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
        Archive::setDatabaseUuid(QUuid::createUuid());
        inContext([this] {
            auto controller = Archive::create<Controller>();
            controller->setKind(7);
            controller->setSerialNumber(fake.key().identifier(), 0);
            controllerId = controller->objectId();
        });
        nodes().start();
        ASSERT_TRUE(comms_test::waitFor([&] { return nodes().isConnected(fake.key()); }));
        manager().setHelperRunner([](LiveOutputManager::HelperKind, const NodeKey&) { return true; });
        manager().activate();
    }
    void TearDown() override
    {
        OutputLive::setReceiver(nullptr);
        nodes().stop();
    }

    NodeController& nodes() { return *engine.deviceServices().nodeController(); }
    LiveOutputManager& manager() { return *engine.deviceServices().liveOutputManager(); }
    QList<QByteArray> liveFrames() const
    {
        QList<QByteArray> frames;
        for (const QByteArray& frame : fake.receivedFrames()) {
            if (NetFrame::isKind(frame, NetMessage::LIVE_OUTPUT))
                frames.append(frame);
        }
        return frames;
    }

    FakeController fake;
    Archive::ObjectId controllerId = Archive::INVALID_OBJECT;
};

TEST_F(LiveOutputOnControllerTest, RecordsGoOutWhileLiveAndTheControllerIsReleasedAfter)
{
    ASSERT_EQ(manager().watchedKey(), fake.key());
    LiveOutputRecord record;
    OutputLive::initRecord(record, UniverseAddress::Dmx, true);
    OutputLive::fillAddress(record, -1, 0);
    record.bytes[size_t(LiveOutputRecord::levelOffset(UniverseAddress::Dmx))] = 77;
    EXPECT_FALSE(OutputLive::postDmxOutput(int32_t(controllerId), record)) << "nothing is sent before";

    manager().liveOutputAction->setChecked(true);
    ASSERT_EQ(manager().mode(), LiveOutputManager::LiveOutput);
    ASSERT_TRUE(OutputLive::postDmxOutput(int32_t(controllerId), record));
    ASSERT_TRUE(comms_test::waitFor([&] { return !liveFrames().isEmpty(); }));
    const QByteArray sent = liveFrames().first();
    // After the 12-byte header and the 16-byte project id, the record as posted.
    ASSERT_GT(sent.size(), 28 + LiveOutputRecord::levelOffset(UniverseAddress::Dmx));
    EXPECT_EQ(sent.mid(12, 16), Archive::databaseUuid().toRfc4122());
    EXPECT_EQ(uint8_t(sent[28 + LiveOutputRecord::levelOffset(UniverseAddress::Dmx)]), 77);

    const qsizetype before = liveFrames().size();
    manager().deactivate();
    EXPECT_FALSE(OutputLive::hasReceiver());
    ASSERT_TRUE(comms_test::waitFor([&] { return liveFrames().size() > before; }));
    const QByteArray release = liveFrames().last();
    ASSERT_EQ(release.size(), 30);
    EXPECT_EQ(uint8_t(release[28]), 0xFF);
    EXPECT_EQ(uint8_t(release[29]), 0xFF);
    EXPECT_FALSE(OutputLive::postDmxOutput(int32_t(controllerId), record));
}

} // namespace
} // namespace live_output_manager_test
