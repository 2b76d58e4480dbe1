// Live output, DALI output and commands, DALI replies and RDM through the controller
// table, against the stand-in controller on loop-back.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include "archive/archive_access.h"
#include "dali/dali_dimming_curve.h"
#include "dali/dali_el.h"
#include "dali/dali_macro.h"
#include "dali/dali_output_record.h"
#include "dali/dali_part102.h"
#include "dali_test_support.h"
#include "fake_controller_frames.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/parameter.h"
#include "output/remote_device.h"
#include "playback/dali_play_fix_element.h"
#include "playback/output_live.h"

namespace {

using namespace node_test;
using dali_test::DaliProjectFixture;
using dali_test::INTERFACE_ID;

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

class NodePassThrough : public DaliProjectFixture
{
protected:
    void SetUp() override
    {
        DaliProjectFixture::SetUp();
        startAndConnect();
        // As the live output manager does while live output is on.
        OutputLive::setReceiver(&controller);
        key = fake.key();
    }
    void TearDown() override { controller.stop(); }

    NodeController::DaliData data(uint8_t first) const
    {
        NodeController::DaliData bytes{};
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(first + i);
        return bytes;
    }

    NodeKey key;
};

TEST_F(NodePassThrough, ADaliCommandCarriesTheFrameWordLineAndArgument)
{
    const NodeController::DaliBus bus{100, 1};
    const Dali::Frame frame = Dali::Part102::command(Dali::Part102::Address::shortAddress(5), 144);
    ASSERT_TRUE(controller.sendDaliCommand(key, bus, 2, frame, 9));
    ASSERT_TRUE(waitFor([&] { return !daliCommands(5).isEmpty(); }));
    // Header of 12, the bus (100, 1), record kind 5, the word 0x48000B90, line 2, argument 9.
    const QByteArray sent = daliCommands(5).front();
    EXPECT_EQ(sent.size(), 21);
    EXPECT_EQ(sent.mid(12), bytesOf({100, 1, 5, 0x48, 0x00, 0x0B, 0x90, 2, 9}));
    // The bus behind the fake reads the same frame back out of the word.
    ASSERT_EQ(fake.daliBus().frameWords().size(), 1u);
    EXPECT_EQ(Dali::unpackFrame(fake.daliBus().frameWords().front()), frame);
    EXPECT_FALSE(controller.sendDaliCommand(NodeKey::ownModel(7, "NOBODY"), bus, 0, frame, 0));
}

TEST_F(NodePassThrough, RepliesReachTheOneHandlerWhenBothMarkersAreRight)
{
    std::vector<Dali::BackwardsMessage> replies;
    controller.setDaliReplyHandler([&](const Dali::BackwardsMessage& message) { replies.push_back(message); });
    const uint32_t word = Dali::packFrame(Dali::Part102::specialCommand(0xA9, 0));
    fake.sendToSessions(FakeFrames::daliReply({word, 0xFF, true}));
    QByteArray spoiled = FakeFrames::daliReply({word, 0x12, true});
    spoiled[20] = 1;
    fake.sendToSessions(spoiled);
    QByteArray wrongKind = FakeFrames::daliReply({word, 0x13, true});
    wrongKind[12] = 5;
    fake.sendToSessions(wrongKind);
    fake.sendToSessions(FakeFrames::daliReply({word, 4, false}));
    ASSERT_TRUE(waitFor([&] { return replies.size() >= 2; }));
    spin(50);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0], (Dali::BackwardsMessage{0xA900, 0xFF, true}));
    EXPECT_EQ(replies[1], (Dali::BackwardsMessage{0xA900, 4, false}));

    controller.setDaliReplyHandler(nullptr);
    fake.sendToSessions(FakeFrames::daliReply({word, 1, true}));
    spin(50);
    EXPECT_EQ(replies.size(), 2u);
}

TEST_F(NodePassThrough, DaliOutputsAreCoalescedAndPacedPerQueue)
{
    const NodeController::DaliBus bus{100, 1};
    // The first goes out at once; its pause (command 7: 320 ms) holds back the next batch,
    // in which the later of two outputs to the same target replaces the earlier.
    controller.setDaliOutput(key, bus, 0, 7, NodeController::DaliShortAddress, 5, data(1), 16);
    controller.setDaliOutput(key, bus, 0, 0, NodeController::DaliShortAddress, 5, data(10), 3);
    controller.setDaliOutput(key, bus, 0, 0, NodeController::DaliShortAddress, 5, data(20), 4);
    controller.setDaliOutput(key, bus, 0, 0, NodeController::DaliGroup, 2, data(30), 5);
    ASSERT_TRUE(waitFor([&] { return daliCommands(6).size() >= 1; }));
    spin(100);
    ASSERT_EQ(daliCommands(6).size(), 1) << "the pause of the first batch is still running";
    // Bus, kind 6, form 1, number 5, command 7, target 16, the 8 data bytes, line 0.
    EXPECT_EQ(daliCommands(6)[0].mid(12),
              bytesOf({100, 1, 6, 1, 5, 7, 16, 1, 2, 3, 4, 5, 6, 7, 8, 0}));
    ASSERT_TRUE(waitFor([&] { return daliCommands(6).size() >= 3; }, 3000));
    spin(100);
    const QList<QByteArray> sent = daliCommands(6);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[1].mid(12), bytesOf({100, 1, 6, 1, 5, 0, 4, 20, 21, 22, 23, 24, 25, 26, 27, 0}));
    EXPECT_EQ(sent[2].mid(12), bytesOf({100, 1, 6, 2, 2, 0, 5, 30, 31, 32, 33, 34, 35, 36, 37, 0}));
    // Once the last pause has passed with nothing pending, the queue goes.
    ASSERT_TRUE(waitFor([&] { return controller.daliQueueCount() == 0; }, 3000));

    controller.setDaliOutput(key, bus, 3, 0, NodeController::DaliBroadcast, 0, data(0), 1);
    controller.clearDaliOutputs(key, bus, 3);
    EXPECT_EQ(controller.daliQueueCount(), 0);
}

// A DALI fixture of one element whose intensity (parameter 0) is patch point 0.
Archive::ObjectId addDaliLevelFixture()
{
    Archive::EditContext context;
    auto type = Archive::create<FixtureModel>();
    FixtureModelElement element;
    Parameter level;
    level.type = Ltp8Bit;
    level.patchOffset = 0;
    level.ranges.push_back(ParamRange(0, 0xFF, "%", ParamRange::Proportional));
    element.parameters[0] = level;
    element.patchPoints = {PatchPointData(0, 1)};
    type->elements = {element};
    auto fixture = Archive::create<Fixture>();
    fixture->initFromFixtureType(type->objectId());
    const Archive::ObjectId fixtureId = fixture->objectId();
    context.commit();
    return Archive::get<Fixture>(fixtureId)->elementIds.at(0);
}

TEST_F(NodePassThrough, PlayerAndTriggerRecordsBecomeDaliOutputsOfTheirInterfacesBus)
{
    // The player's level record for short address 5 of interface 3, without a fade code.
    const Archive::ObjectId elementId = addDaliLevelFixture();
    DaliPlayFixElement player(Archive::get<FixtureElement>(elementId), elementId);
    player.rebuildDali();
    player.addTarget(3, 5, 0);
    DaliEl values;
    values.daliChannelValues = {{0, 200}};
    values.daliOption = 255;
    const std::vector<DaliOutput::Record> frames = player.buildFrames(values);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 3);
    EXPECT_EQ(frames[0][1], 0x45);

    // A trigger's Set Level to group 4 of interface 3: RGBWAF with fade code 2; byte 4
    // holds the dimming curve the action applied, which stays behind.
    DaliMacro action;
    action.bytes[0] = 3;
    action.bytes[1] = 0x80 | 4;
    action.bytes[3] = 2;
    action.bytes[4] = Dali::LogarithmicDimmingCurve;
    action.setRgbwaf(1, 2, 3, 4, 5, 6);

    // Below 64 the address byte names no form; interface 9 has no owner.
    DaliOutput::Record none = frames[0];
    none[1] = 5;
    DaliOutput::Record elsewhere = frames[0];
    elsewhere[0] = 9;
    for (const auto& record : {frames[0], none, elsewhere, action.bytes})
        ASSERT_TRUE(OutputLive::postDaliEvent(record));
    ASSERT_TRUE(waitFor([&] { return daliCommands(6).size() >= 1; }));
    ASSERT_TRUE(waitFor([&] { return daliCommands(6).size() >= 2; }, 3000));
    spin(400);
    const QList<QByteArray> sent = daliCommands(6);
    ASSERT_EQ(sent.size(), 2);
    // Form 1, number 5, command 0, target byte 16 (no fade code), the level, line 0.
    EXPECT_EQ(sent[0].mid(12), bytesOf({100, 1, 6, 1, 5, 0, 16, 200, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Form 2, group 4, command 9 (paced 360 ms), target byte 2, red to level, line 0.
    EXPECT_EQ(sent[1].mid(12), bytesOf({100, 1, 6, 2, 4, 9, 2, 1, 2, 3, 4, 5, 6, 0, 0, 0}));
}

TEST_F(NodePassThrough, DaliBusesByOwner)
{
    Archive::ObjectId model3 = 0;
    Archive::ObjectId model5 = 0;
    Archive::ObjectId unnamed = 0;
    Archive::ObjectId gateway = 0;
    Archive::ObjectId farGateway = 0;
    Archive::ObjectId serialGateway = 0;
    {
        Archive::EditContext context;
        model3 = addController(3, "C3");
        model5 = addController(5, "C5");
        unnamed = addController(7, "");
        auto device = Archive::create<RemoteDevice>();
        *device = RemoteDevice(RDKey('f', 2));
        device->setControllerId(int32_t(controllerId));
        gateway = device->objectId();
        auto far = Archive::create<RemoteDevice>();
        *far = RemoteDevice(RDKey('f', 250));
        far->setControllerId(int32_t(controllerId));
        farGateway = far->objectId();
        auto bySerial = Archive::create<RemoteDevice>();
        *bySerial = RemoteDevice(RDKey('f', 251));
        bySerial->setControllerId(int32_t(controllerId));
        bySerial->setSerialNumber("F-251");
        serialGateway = bySerial->objectId();
        context.commit();
    }
    const NodeKey c3 = NodeKey::ownModel(3, "C3");
    EXPECT_EQ(controller.daliBusOf(19, model3), std::make_pair(c3, NodeController::DaliBus{108, 0}));
    EXPECT_EQ(controller.daliBusOf(19, controllerId).second, (NodeController::DaliBus{100, 1}));
    EXPECT_EQ(controller.daliBusOf(19, model5).second[0], NodeController::NO_DALI_BUS);
    EXPECT_TRUE(controller.daliBusOf(19, unnamed).first.isNull());
    EXPECT_EQ(controller.daliBusOf(20, gateway), std::make_pair(key, NodeController::DaliBus{'f', 2}));
    // Beyond its type's numbers a device counts only when it has a serial number.
    ASSERT_LT(RemoteDevice::typeLimit('f'), 250);
    EXPECT_EQ(controller.daliBusOf(20, farGateway).second[0], NodeController::NO_DALI_BUS);
    EXPECT_EQ(controller.daliBusOf(20, serialGateway).second, (NodeController::DaliBus{'f', 251}));
    EXPECT_TRUE(controller.daliBusOf(20, 999).first.isNull());
    EXPECT_TRUE(controller.daliBusOf(12, INTERFACE_ID).first.isNull());

    // A DALI interface on a controller of model 5 queues nothing.
    {
        Archive::EditContext context;
        UsageTracker::addDaliInterfaceProvider(7, DaliInterfaceProvider{19, int32_t(model5), 0});
        context.commit();
    }
    OutputLive::DaliRecord record = DaliOutput::initUnsetTarget();
    record[0] = 7;
    record[1] = 0xC0;
    ASSERT_TRUE(OutputLive::postDaliEvent(record));
    spin(100);
    EXPECT_EQ(controller.daliQueueCount(), 0);
    EXPECT_TRUE(daliCommands(6).isEmpty());

    // The controller's report of its buses.
    EXPECT_FALSE(controller.hasDaliBus(key, {'f', 2}));
    StatusRecord status;
    status.featureCodes = {uint16_t('f' | (2 << 8))};
    fake.setStatus(status);
    fake.sendToSessions(FakeFrames::status(status));
    EXPECT_TRUE(waitFor([&] { return controller.hasDaliBus(key, {'f', 2}); }));
    EXPECT_FALSE(controller.hasDaliBus(key, {'f', 3}));
    EXPECT_FALSE(controller.hasDaliBus(c3, {'f', 2}));
}

TEST_F(NodePassThrough, LiveOutputGoesOutUntilItIsReleased)
{
    LiveOutputRecord record;
    record.bytes[0] = 0x00;
    record.bytes[1] = 0x01;
    record.bytes[100] = 0x5A;
    ASSERT_TRUE(OutputLive::hasReceiver());
    ASSERT_TRUE(OutputLive::postDmxOutput(int32_t(controllerId), record));
    ASSERT_TRUE(waitFor([&] { return !framesOfKind(fake, NetMessage::LIVE_OUTPUT).isEmpty(); }));
    const QByteArray live = framesOfKind(fake, NetMessage::LIVE_OUTPUT).front();
    ASSERT_EQ(live.size(), 615);
    EXPECT_EQ(live.mid(12, 16), Archive::databaseUuid().toRfc4122());
    EXPECT_EQ(uint8_t(live[28 + 100]), 0x5A);

    // A burst, then the release: nothing of the burst follows the release.
    for (int i = 0; i < 5; ++i) {
        record.bytes[2] = uint8_t(i);
        OutputLive::postDmxOutput(int32_t(controllerId), record);
    }
    controller.stopLiveOutput();
    spin(200);
    const QList<QByteArray> frames = framesOfKind(fake, NetMessage::LIVE_OUTPUT);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[1].size(), 30);
    EXPECT_EQ(frames[1].mid(28), bytesOf({0xFF, 0xFF}));
}

TEST_F(NodePassThrough, AnEventWhoseRecordWasTakenAwaySendsNothing)
{
    LiveOutputRecord record;
    ASSERT_TRUE(OutputLive::postDmxOutput(int32_t(controllerId), record));
    // The receiver changes while the event waits: its record is dropped.
    QObject other;
    OutputLive::setReceiver(&other);
    OutputLive::setReceiver(&controller);
    spin(100);
    EXPECT_TRUE(framesOfKind(fake, NetMessage::LIVE_OUTPUT).isEmpty());
    controller.stop();
    EXPECT_FALSE(OutputLive::hasReceiver());
}

TEST_F(NodePassThrough, RdmFramesAndReports)
{
    const Rdm::UniverseKey universe = Rdm::UniverseKey::fromStreamed(1, 2);
    const Rdm::DeviceId device{0x1234, 0x5678, 0x9ABCDEF0};
    EXPECT_TRUE(controller.rdmDiscover(key, universe, true));
    EXPECT_TRUE(controller.rdmIdentify(key, universe, device, true));
    EXPECT_TRUE(controller.rdmSetStartAddress(key, universe, device, 17));
    EXPECT_TRUE(controller.rdmSetPersonality(key, universe, device, 3));
    EXPECT_FALSE(controller.rdmDiscover(NodeKey::ownModel(7, "NOBODY"), universe, false));
    ASSERT_TRUE(waitFor([&] { return framesOfKind(fake, NetMessage::RDM).size() >= 4; }));
    const QList<QByteArray> rdm = framesOfKind(fake, NetMessage::RDM);
    EXPECT_EQ(rdm[0], NetFrame::buildRdmDiscover(universe, true));
    EXPECT_EQ(rdm[1], NetFrame::buildRdmIdentify(universe, device, true));
    EXPECT_EQ(rdm[2], NetFrame::buildRdmSetStartAddress(universe, device, 17));
    EXPECT_EQ(rdm[3], NetFrame::buildRdmSetPersonality(universe, device, 3));

    std::vector<Rdm::DeviceInfo> found;
    std::vector<QByteArray> descriptions;
    QObject::connect(&controller, &NodeController::rdmDeviceFound,
                     [&](const NodeKey& from, const Rdm::UniverseKey& at, const Rdm::DeviceInfo& info) {
                         EXPECT_EQ(from, key);
                         EXPECT_EQ(at, universe);
                         found.push_back(info);
                     });
    QObject::connect(&controller, &NodeController::rdmParamDescriptionUpdated,
                     [&](const Rdm::DescriptionKey&, const QByteArray& text) { descriptions.push_back(text); });
    Rdm::DeviceInfo info;
    info.id = device;
    fake.sendToSessions(FakeFrames::rdmDeviceFound(universe, info));
    fake.sendToSessions(FakeFrames::rdmDescription(universe, Rdm::DescriptionKey{}, "Dimmer curve"));
    ASSERT_TRUE(waitFor([&] { return !found.empty() && !descriptions.empty(); }));
    EXPECT_EQ(found.front().id, device);
    EXPECT_TRUE(descriptions.front().startsWith("Dimmer curve"));
}

} // namespace
