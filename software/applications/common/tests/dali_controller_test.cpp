// The DALI controller against the stand-in controller's DALI bus on loop-back.
#include <gtest/gtest.h>

#include <algorithm>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "appengine/dali_controller.h"
#include "dali/dali_part102.h"
#include "dali/dali_part103.h"
#include "dali_test_support.h"
#include "fake_controller_frames.h"
#include "output/remote_device.h"
#include "ru_dev/models/dali_ballast_model.h"

namespace {

using namespace node_test;
using dali_test::DaliProjectFixture;
using dali_test::INTERFACE_ID;
namespace P102 = Dali::Part102;

// The tests expect an operation to finish its progress at TOTAL of TOTAL however it ends:
// completed, failed or stopped.
constexpr int TOTAL = DaliController::PROGRESS_TOTAL;

// Builds a 16-bit frame for ballasts. Packed into a word, it tells a hand-made reply which sent
// frame it answers.
Dali::Frame Frame16(uint32_t data)
{
    return Dali::Frame{data, 16, 1, false};
}

// Connects the controller under test to a faked bus and records its progress, errors and pauses.
// Tests put devices on the bus, set the ballast table, run an operation and then compare three
// things: the addresses on the bus, the table, and the frames that went out.
class DaliControllerTest : public DaliProjectFixture
{
protected:
    void SetUp() override
    {
        DaliProjectFixture::SetUp();
        // The session opens authenticated.
        fake.setSessionGroups(NetFrame::AUTH_GROUP_AUTHENTICATED);
        startAndConnect();
        ASSERT_TRUE(controller.isNodeAuthenticated(fake.key()));
        QObject::connect(&dali, &DaliController::progress, [this](int done, int total) {
            lastProgress = {done, total};
        });
        QObject::connect(&dali, &DaliController::error, [this](const QString& text) { errors.append(text); });
    }
    void TearDown() override { controller.stop(); }

    FakeDaliBus& bus() { return fake.daliBus(); }
    // There is no model until an interface is set, so call bindOnline() before using this.
    DaliBallastModel& model() { return *dali.ballastModel(INTERFACE_ID); }
    // The entry can be null for an action that the frame type does not have, such as querying
    // instances on ballasts.
    QAction* action(Dali::FrameType type, int slot) { return dali.actions(type)[size_t(slot)]; }

    // Triggers an action and waits until the operation has run to its end.
    void run(Dali::FrameType type, int slot)
    {
        // Reset to a value no operation reports, so that the result of an earlier run cannot pass
        // for this one's.
        lastProgress = {-1, -1};
        ASSERT_TRUE(action(type, slot)->isEnabled());
        action(type, slot)->trigger();
        waitUntilIdle();
    }
    // The addressing's pauses end as soon as they start, unless forcePauses is off; their
    // lengths are kept in pauses.
    void waitUntilIdle()
    {
        ASSERT_TRUE(waitFor(
            [&] {
                if (forcePauses) {
                    // The call returns the length of the pause it ended, or 0 when none was
                    // running, so polling it repeatedly records each pause once.
                    if (const int pause = dali.forcePauseOver())
                        pauses.push_back(pause);
                }
                return dali.operation() == DaliController::Idle;
            },
            20000));
    }

    void bindOnline()
    {
        dali.setInterface(INTERFACE_ID);
        ASSERT_EQ(dali.onlineState(), Online);
    }

    // Every slot known free, as finding addressed ballasts leaves an empty bus.
    void markEmpty(int from = 0)
    {
        // Addressing hands out only slots the model holds as Empty. A slot that was never set has
        // state 0, which is something else, so tests that address new ballasts mark the slots
        // first.
        for (int slot = from; slot < DaliBallastModel::SLOT_COUNT; ++slot)
            model().setBallastState(slot, DaliBallastModel::Empty);
    }

    // Compares only the data of each frame sent since the start. A frame that DALI requires twice
    // counts as 2.
    int framesWithData(uint32_t data)
    {
        const auto& words = fake.daliBus().frameWords();
        return int(std::count_if(words.begin(), words.end(),
                                 [data](uint32_t word) { return Dali::unpackFrame(word).data == data; }));
    }

    // Random addresses of the gear, in the order of their short addresses.
    std::vector<uint32_t> randomByShortAddress()
    {
        std::vector<std::pair<uint8_t, uint32_t>> pairs;
        for (const auto& device : bus().gear())
            pairs.emplace_back(device.shortAddress, device.randomAddress);
        // Sorts by short address first. Ballasts without one carry 255 and so come last.
        std::sort(pairs.begin(), pairs.end());
        std::vector<uint32_t> result;
        for (const auto& pair : pairs)
            result.push_back(pair.second);
        return result;
    }

    // Declared in the derived class, so it is destroyed before the fixture's node controller whose
    // address it holds.
    DaliController dali{&controller, nullptr};
    std::pair<int, int> lastProgress{-1, -1};
    QStringList errors;
    bool forcePauses = true;
    std::vector<int> pauses;
};

TEST_F(DaliControllerTest, TheOnlineStateFollowsTheInterfaceAndItsController)
{
    // Unknown holds only until an interface is first set. Clearing it later gives NoInterface
    // instead, as the end of this test shows.
    EXPECT_EQ(dali.onlineState(), Unknown);
    EXPECT_EQ(dali.operation(), DaliController::Idle);
    EXPECT_FALSE(action(Dali::FrameType::ControlGear, DaliController::AddressAction)->isEnabled());
    EXPECT_EQ(action(Dali::FrameType::ControlGear, DaliController::QueryInstancesAction), nullptr);
    EXPECT_EQ(action(Dali::FrameType::ControlDevice, DaliController::AddressAction)->text(),
              QStringLiteral("Address Controls"));
    EXPECT_EQ(action(Dali::FrameType::ControlGear, DaliController::ReaddressAllAction)->text(),
              QStringLiteral("Readdress All Ballasts"));

    QSignalSpy interfaces(&dali, &DaliController::interfaceChanged);
    QSignalSpy states(&dali, &DaliController::onlineStateChanged);
    dali.setInterface(INTERFACE_ID);
    EXPECT_EQ(dali.onlineState(), Online);
    EXPECT_EQ(dali.controllerId(), controllerId);
    EXPECT_EQ(dali.nodeKey(), fake.key());
    EXPECT_EQ(dali.bus(), (NodeController::DaliBus{100, 1}));
    EXPECT_EQ(dali.line(), 0);
    EXPECT_EQ(interfaces.count(), 1);
    EXPECT_EQ(states.count(), 1);
    EXPECT_TRUE(action(Dali::FrameType::ControlGear, DaliController::AddressAction)->isEnabled());
    // Being online is not enough for this action; there is no clash to resolve yet.
    EXPECT_FALSE(action(Dali::FrameType::ControlGear, DaliController::ResolveClashAction)->isEnabled());
    ASSERT_NE(dali.ballastModel(INTERFACE_ID), nullptr);

    dali.setInterface(INTERFACE_ID);
    EXPECT_EQ(interfaces.count(), 1) << "the same interface again says nothing";

    // An interface that nothing carries.
    dali.setInterface(8);
    EXPECT_EQ(dali.onlineState(), NoControllerAssigned);
    dali.setInterface(Archive::INVALID_OBJECT);
    EXPECT_EQ(dali.onlineState(), NoInterface);
    // The three are the real interface, number 8 and the invalid one. Setting the real one a
    // second time did not count.
    EXPECT_EQ(interfaces.count(), 3);
    EXPECT_EQ(interfaces.back().front().value<Archive::ObjectId>(), Archive::INVALID_OBJECT);

    // A node event of any controller recomputes; only a changed flag is announced.
    dali.setInterface(INTERFACE_ID);
    const int before = states.count();
    emit controller.nodeConfigChanged(NodeKey::ownModel(7, "OTHER"));
    EXPECT_EQ(states.count(), before);

    dali.clear();
    EXPECT_EQ(dali.onlineState(), NoInterface);
    EXPECT_EQ(dali.ballastModel(INTERFACE_ID), nullptr);
}

// Changes of the database reach the DALI controller here only through direct calls of its slots.
// The test can therefore edit an object without announcing it and show which announcements cause a
// new look at the bus.
TEST_F(DaliControllerTest, ControllerAndRemoteDeviceChangesRebindTheBus)
{
    bindOnline();
    QSignalSpy states(&dali, &DaliController::onlineStateChanged);
    // Fetched before the edit, since the change signal carries the old object next to the new one.
    const auto before = Archive::get<Controller>(controllerId);
    {
        Archive::EditContext context;
        Archive::edit<Controller>(controllerId)->setSerialNumber("ELSEWHERE");
        context.commit();
    }
    dali.onControllerChanged(Archive::ObjectChangeSignal(Archive::currentDatabase(), 19, controllerId,
                                                         Archive::get<Controller>(controllerId), before));
    EXPECT_EQ(dali.nodeKey(), NodeKey::ownModel(7, "ELSEWHERE"));
    // No connected node has this serial number, so the bus is bound to a node that cannot be
    // found.
    EXPECT_EQ(dali.onlineState(), NodeNotFound);
    ASSERT_EQ(states.count(), 1);
    EXPECT_FALSE(action(Dali::FrameType::ControlGear, DaliController::AddressAction)->isEnabled());

    // Another controller's change is not this interface's.
    Archive::ObjectId other = 0;
    {
        Archive::EditContext context;
        other = addController(7, "OTHER");
        context.commit();
    }
    {
        Archive::EditContext context;
        // The serial number is right again from here on, but nothing announces it. The state stays
        // NodeNotFound until a later signal concerns this interface.
        Archive::edit<Controller>(controllerId)->setSerialNumber(fake.key().identifier());
        context.commit();
    }
    dali.onControllerChanged(
        Archive::ObjectChangeSignal(Archive::currentDatabase(), 19, other, Archive::get<Controller>(other), {}));
    EXPECT_EQ(dali.onlineState(), NodeNotFound) << "not asked to look again";
    dali.onRemoteDevicesChanged(Archive::ArrayChange<RemoteDevice>());
    EXPECT_EQ(dali.onlineState(), NodeNotFound) << "nothing about remote devices changed";
    Archive::ArrayChange<RemoteDevice> modified;
    const auto device = std::make_shared<RemoteDevice>(RDKey('f', 1));
    // The old and new device are equal copies. What counts is that the list of changed devices has
    // an entry, not what differs in it.
    modified.changed.emplace_back(Archive::ConstObjectPtr<RemoteDevice>(Archive::ObjectPtr<RemoteDevice>::fromNewObject(new RemoteDevice(*device))),
                                  Archive::ConstObjectPtr<RemoteDevice>(Archive::ObjectPtr<RemoteDevice>::fromNewObject(new RemoteDevice(*device))));
    dali.onRemoteDevicesChanged(modified);
    EXPECT_EQ(dali.onlineState(), Online) << "any modified remote device looks again";
}

// Each of the six ballasts starts without a short address. The search finds them from the lowest
// random address upwards and numbers them in that order, so sorting by either address must give
// the same sequence.
TEST_F(DaliControllerTest, ReaddressingAllNumbersTheBallastsByTheirRandomAddresses)
{
    bus().addRandomDevices(false, 6, 1234);
    bindOnline();
    QSignalSpy texts(&dali, &DaliController::progressText);
    run(Dali::FrameType::ControlGear, DaliController::ReaddressAllAction);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
    EXPECT_EQ(lastProgress, std::make_pair(TOTAL, TOTAL));
    ASSERT_EQ(texts.count(), 1);
    EXPECT_EQ(texts.front().front().toString(), QStringLiteral("Readdressing all ballasts..."));

    std::vector<uint32_t> sorted;
    for (const auto& device : bus().gear())
        sorted.push_back(device.randomAddress);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(randomByShortAddress(), sorted) << "0, 1, 2 ... in increasing random address";
    std::vector<uint8_t> shorts = bus().shortAddresses(false);
    std::sort(shorts.begin(), shorts.end());
    EXPECT_EQ(shorts, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5}));
    for (int slot = 0; slot < 6; ++slot) {
        // The model has learnt the ballasts during the run; the test marked no slots beforehand.
        EXPECT_EQ(model().ballastState(slot), uint32_t(DaliBallastModel::Present)) << slot;
        EXPECT_EQ(model().randomAddress(slot), sorted[size_t(slot)]) << slot;
    }
    EXPECT_EQ(model().rowCount(), 6);
    // One pause after RANDOMISE, one before each verification.
    std::vector<int> expectedPauses(7, DaliController::VERIFY_PAUSE_MS);
    // Seven in all: the first follows RANDOMISE and the other six belong to the six ballasts.
    expectedPauses[0] = DaliController::RANDOMISE_PAUSE_MS;
    EXPECT_EQ(pauses, expectedPauses);

    // The operation ran between the quiescent frames and ended with TERMINATE. The frames
    // that end quiescence leave as the operation goes idle and may still be on their way
    // to the bus: the check waits for the last of them rather than for a fast machine.
    const auto& words = bus().frameWords();
    ASSERT_TRUE(waitFor([&] { return framesWithData(0xFFFE1E) >= 2; }, 20000));
    ASSERT_GE(words.size(), 12u);
    // Each of the opening frames goes out twice in a row, so entries 0, 2, 4 and 6 are the first
    // copies of four different frames. The pair with 0x76 starts quiescence and the pair with
    // 0x75, checked below, ends it.
    EXPECT_EQ(Dali::unpackFrame(words[0]), P102::wideFrameA(P102::Address::broadcast(), 0x76));
    EXPECT_EQ(Dali::unpackFrame(words[2]), P102::wideFrameB(P102::Address::broadcast(), 0x76));
    EXPECT_EQ(Dali::unpackFrame(words[4]).data, 0xFFFE1Du);
    EXPECT_EQ(Dali::unpackFrame(words[6]), P102::initialise(P102::Address::broadcast()));
    EXPECT_EQ(framesWithData(0xA100), 1) << "one TERMINATE";
    const auto terminate = std::find_if(words.begin(), words.end(),
                                        [](uint32_t word) { return Dali::unpackFrame(word).data == 0xA100u; });
    ASSERT_NE(terminate, words.end());
    // After it only the end of quiescence, each frame twice.
    std::vector<Dali::Frame> tail;
    for (auto it = terminate + 1; it != words.end(); ++it)
        tail.push_back(Dali::unpackFrame(*it));
    const Dali::Frame wideA = P102::wideFrameA(P102::Address::broadcast(), 0x75);
    const Dali::Frame wideB = P102::wideFrameB(P102::Address::broadcast(), 0x75);
    // Three frames, each sent twice, make six. A larger number would mean that something was still
    // sent to the bus after the end.
    ASSERT_EQ(tail.size(), 6u);
    EXPECT_EQ(tail[0], wideA);
    EXPECT_EQ(tail[1], wideA);
    EXPECT_EQ(tail[2], wideB);
    EXPECT_EQ(tail[3], wideB);
    EXPECT_EQ(tail[4].data, 0xFFFE1Eu);
    EXPECT_EQ(tail[5].data, 0xFFFE1Eu);
    EXPECT_TRUE(action(Dali::FrameType::ControlGear, DaliController::AddressAction)->isEnabled());
}

// With nothing on the bus, nobody answers a COMPARE (0xA900). The search gives up after nine of
// them and ends normally, with full progress and no error. Slots marked Empty do not count as
// rows.
TEST_F(DaliControllerTest, AnEmptyBusEndsAfterNineUnansweredCompares)
{
    bindOnline();
    markEmpty();
    run(Dali::FrameType::ControlGear, DaliController::AddressAction);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(lastProgress, std::make_pair(TOTAL, TOTAL));
    EXPECT_EQ(framesWithData(0xA900), 9);
    EXPECT_EQ(model().rowCount(), 0);
}

// The model says 0 and 2 are taken, so the free slots are 1, 3, 4 and so on. Taken by rising
// random address, 0x000010 gets 1, 0x000011 gets 3 and 0x800000 gets 4. The bus lists its devices
// in the order they were added, hence 0, 2, 4, 1, 3.
TEST_F(DaliControllerTest, AddressingGivesTheUnaddressedBallastsTheFreeSlots)
{
    bus().addDevice(false, 0x400000, 0);
    bus().addDevice(false, 0x000100, 2);
    bus().addDevice(false, 0x800000);
    bus().addDevice(false, 0x000010);
    bus().addDevice(false, 0x000011); // next to another: the bisection must tell them apart
    bindOnline();
    markEmpty();
    // Addressing learns which addresses are taken from the model, not from the bus, so the two
    // ballasts that already have one are entered by hand.
    model().setBallastState(0, DaliBallastModel::Present);
    model().setBallastState(2, DaliBallastModel::Present);
    run(Dali::FrameType::ControlGear, DaliController::AddressAction);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
    EXPECT_EQ(bus().shortAddresses(false), (std::vector<uint8_t>{0, 2, 4, 1, 3}));
    EXPECT_EQ(model().randomAddress(1), 0x000010u);
    EXPECT_EQ(model().randomAddress(3), 0x000011u);
    EXPECT_EQ(model().randomAddress(4), 0x800000u);
    // Garbled COMPARE answers (several devices at once) counted as answers.
    EXPECT_GT(framesWithData(0xA900), 0);
}

// Slot 7 is the only free one. The ballast with the lower random address, 0x000200, receives it,
// and the other keeps 255, meaning no address. Running out is reported as an error, but what was
// assigned before it stays.
TEST_F(DaliControllerTest, AddressingStopsWhenNoShortAddressIsLeft)
{
    bus().addDevice(false, 0x000200);
    bus().addDevice(false, 0x000300);
    bindOnline();
    for (int slot = 0; slot < DaliBallastModel::SLOT_COUNT; ++slot)
        model().setBallastState(slot, slot == 7 ? DaliBallastModel::Empty : DaliBallastModel::Present);
    run(Dali::FrameType::ControlGear, DaliController::AddressAction);
    EXPECT_EQ(errors, (QStringList{"No free short address left for another device"}));
    EXPECT_EQ(bus().shortAddresses(false), (std::vector<uint8_t>{7, 255})) << "never two devices on one address";
    EXPECT_EQ(lastProgress, std::make_pair(TOTAL, TOTAL));
}

TEST_F(DaliControllerTest, AWrongVerificationEndsTheOperation)
{
    bus().addDevice(false, 0x123456);
    bus().setScript([](uint32_t word) -> std::optional<NetFrame::DaliReply> {
        // A verified address comes back shifted left by one with the lowest bit set, so address 0
        // would be 0x01. 0x0A is 00001010 in binary and has that bit clear. For other frames the
        // script returns nothing and the bus answers by itself.
        if (Dali::unpackFrame(word).data == 0xBB00)
            return NetFrame::DaliReply{word, 0x0A, true}; // not the 0AAAAAA1 form: no address
        return std::nullopt;
    });
    bindOnline();
    markEmpty();
    run(Dali::FrameType::ControlGear, DaliController::AddressAction);
    EXPECT_EQ(errors, (QStringList{"Failed to programme ballast"}));
    EXPECT_EQ(model().ballastState(0), uint32_t(DaliBallastModel::Empty));
    // A failed operation still sends TERMINATE, so the ballasts do not stay in addressing mode.
    EXPECT_EQ(framesWithData(0xA100), 1);
}

// Both kinds of device share the bus, but control devices listen to 24-bit frames and ballasts to
// 16-bit ones. Only the three control devices may therefore get an address.
TEST_F(DaliControllerTest, ControlDevicesAreAddressedWithTheirOwnFrames)
{
    bus().addRandomDevices(true, 3, 77);
    bus().addRandomDevices(false, 2, 78);
    bindOnline();
    QSignalSpy texts(&dali, &DaliController::progressText);
    run(Dali::FrameType::ControlDevice, DaliController::ReaddressAllAction);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
    EXPECT_EQ(texts.front().front().toString(), QStringLiteral("Readdressing all control devices..."));
    std::vector<uint8_t> shorts = bus().shortAddresses(true);
    std::sort(shorts.begin(), shorts.end());
    EXPECT_EQ(shorts, (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(bus().shortAddresses(false), (std::vector<uint8_t>{255, 255})) << "the ballasts heard nothing";
    EXPECT_EQ(model().rowCount(), 0) << "the ballast table is not the control devices'";
    // The counterpart of the check for 0xA100 on ballasts: the control devices' own TERMINATE goes
    // out once.
    EXPECT_EQ(framesWithData(0xC10000), 1);
}

TEST_F(DaliControllerTest, StopEndsAnOperationThatWaitsForAReply)
{
    // The bus still records the frames but no reply comes back, so the operation is held at its
    // first wait.
    bus().setAnswers(false);
    bindOnline();
    markEmpty();
    action(Dali::FrameType::ControlGear, DaliController::AddressAction)->trigger();
    // The trigger returns while the operation waits: nothing blocks.
    EXPECT_EQ(dali.operation(), DaliController::AddressBallasts);
    EXPECT_FALSE(action(Dali::FrameType::ControlGear, DaliController::AddressAction)->isEnabled());
    // 0xA5FF is INITIALISE for devices without a short address, and it is sent twice. Stopping
    // before both are on the bus would test a different moment.
    ASSERT_TRUE(waitFor([&] { return framesWithData(0xA5FF) == 2; }));
    dali.stop();
    EXPECT_EQ(dali.operation(), DaliController::Idle);
    EXPECT_EQ(lastProgress, std::make_pair(TOTAL, TOTAL));
    // stop() returns at once, while TERMINATE is still on its way to the bus, so its arrival has
    // to be awaited.
    ASSERT_TRUE(waitFor([&] { return framesWithData(0xA100) == 1; }));
    EXPECT_TRUE(errors.isEmpty());

    // The frames that never got their replies hold up nothing afterwards.
    bus().addDevice(false, 0x000100, 0);
    // Only a ballast the model knows can be moved, so the new device is entered as Present first.
    model().setBallastState(0, DaliBallastModel::Present);
    bus().setAnswers(true);
    ASSERT_EQ(dali.readdress(0, 4), 0);
    ASSERT_TRUE(waitFor([&] { return dali.pendingCount() == 0; }));
    EXPECT_EQ(bus().shortAddresses(false), (std::vector<uint8_t>{4}));
    EXPECT_EQ(model().ballastState(4), uint32_t(DaliBallastModel::Present));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DaliControllerTest, RepliesAreMatchedToTheHeadOfThePendingFrames)
{
    bus().addRandomDevices(false, 2, 5);
    bindOnline();
    run(Dali::FrameType::ControlGear, DaliController::ReaddressAllAction);
    ASSERT_TRUE(errors.isEmpty());
    // From here on the bus keeps silent and the test sends each reply itself, in the order it
    // chooses.
    bus().setAnswers(false);
    // The frame 0xA313 carries the new address in its low byte: 9 shifted left with the lowest bit
    // set is 0x13. In 0x0180 the high byte 0x01 is the old address 0 in the same form, and 0x80 is
    // the command.
    ASSERT_EQ(dali.readdress(0, 9), 0);
    // DTR0 (0xA313), then STORE DTR AS SHORT ADDRESS to 0 (0x0180) twice.
    ASSERT_EQ(dali.pendingCount(), 3);
    fake.sendToSessions(FakeFrames::daliReply({Dali::packFrame(Frame16(0x0180)), 0, false}));
    // Gives the reply that is out of turn time to arrive; without this the unchanged count would
    // prove nothing.
    spin(100);
    EXPECT_EQ(dali.pendingCount(), 3) << "a reply to a later frame changes nothing";
    fake.sendToSessions(FakeFrames::daliReply({Dali::packFrame(Frame16(0xA313)), 0, false}));
    fake.sendToSessions(FakeFrames::daliReply({Dali::packFrame(Frame16(0x0180)), 0, false}));
    // Two replies in the right order leave the second STORE frame as the only one pending.
    ASSERT_TRUE(waitFor([&] { return dali.pendingCount() == 1; }));
    EXPECT_EQ(model().ballastState(9), 0u) << "the model waits for every reply";
    fake.sendToSessions(FakeFrames::daliReply({Dali::packFrame(Frame16(0x0180)), 0, false}));
    ASSERT_TRUE(waitFor([&] { return dali.pendingCount() == 0; }));
    EXPECT_EQ(model().ballastState(9), uint32_t(DaliBallastModel::Present));
    EXPECT_EQ(dali.selectedBallast(), 9);
}

// Covers a move to a free address, a swap, the refusals and a failed move. It starts from 0x000100
// at address 0 and 0x000200 at address 1, as the readdressing leaves them.
TEST_F(DaliControllerTest, ReaddressMovesOrSwapsOnceTheBusHasTakenTheFrames)
{
    bus().addDevice(false, 0x000100);
    bus().addDevice(false, 0x000200);
    bindOnline();
    run(Dali::FrameType::ControlGear, DaliController::ReaddressAllAction);
    ASSERT_EQ(bus().shortAddresses(false), (std::vector<uint8_t>{0, 1}));
    std::vector<int> selections;
    // The signal is overloaded, so the version taking a ballast address has to be picked by its
    // argument type.
    QObject::connect(&dali, qOverload<Dali::Part102::Address>(&DaliController::selectedBallastChanged),
                     [&](const Dali::Part102::Address& address) { selections.push_back(address.value); });

    ASSERT_EQ(dali.readdress(0, 5), 0);
    ASSERT_TRUE(waitFor([&] { return dali.pendingCount() == 0; }));
    EXPECT_EQ(bus().shortAddresses(false), (std::vector<uint8_t>{5, 1}));
    EXPECT_EQ(model().ballastState(5), uint32_t(DaliBallastModel::Present));
    EXPECT_EQ(model().ballastState(0), uint32_t(DaliBallastModel::Empty));
    EXPECT_EQ(model().randomAddress(5), 0x000100u);

    // Onto an occupied address: the two devices and their random addresses swap.
    ASSERT_EQ(dali.readdress(5, 1), 0);
    ASSERT_TRUE(waitFor([&] { return dali.pendingCount() == 0; }));
    EXPECT_EQ(bus().shortAddresses(false), (std::vector<uint8_t>{1, 5}));
    EXPECT_EQ(model().randomAddress(1), 0x000100u);
    EXPECT_EQ(model().randomAddress(5), 0x000200u);
    EXPECT_EQ(model().ballastState(5), uint32_t(DaliBallastModel::Present));
    // The selection follows the ballast that was moved, first to 5 and then to 1. The one that had
    // to make way does not affect it.
    EXPECT_EQ(selections, (std::vector<int>{5, 1}));

    // Onto a clash, or onto itself: refused without a frame.
    model().setBallastState(20, DaliBallastModel::Clash);
    const size_t sent = bus().frameWords().size();
    EXPECT_EQ(dali.readdress(1, 20), DaliController::ReaddressOntoClash);
    EXPECT_EQ(dali.readdress(1, 1), DaliController::ReaddressRefused);
    // Short addresses run from 0 to 63, so 64 is the first one out of range.
    EXPECT_EQ(dali.readdress(1, 64), DaliController::ReaddressRefused);
    // Gives a frame sent in spite of the refusal time to reach the bus before the count is
    // compared.
    spin(50);
    EXPECT_EQ(bus().frameWords().size(), sent);
    EXPECT_TRUE(errors.isEmpty());

    // A reply that reports a garbled frame: the model stays as it was.
    bus().setScript([](uint32_t word) -> std::optional<NetFrame::DaliReply> {
        // 0x0380 is the STORE command to address 1, since 1 shifted left with the lowest bit set
        // is 0x03. Only this frame is reported as corrupted; the bus answers the others as usual.
        if (Dali::unpackFrame(word).data == 0x0380)
            return NetFrame::DaliReply{word, Dali::CORRUPTED_ANSWER, false};
        return std::nullopt;
    });
    ASSERT_EQ(dali.readdress(1, 30), 0);
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, (QStringList{"Failed to programme ballast"}));
    EXPECT_EQ(model().ballastState(1), uint32_t(DaliBallastModel::Present));
    EXPECT_EQ(model().ballastState(30), 0u);
    EXPECT_EQ(dali.selectedBallast(), 1);
}

// Both ballasts lose address 3 and are searched for again. The lower random address, 0x000400,
// gets 3 back. The other gets 4 although slot 0 is free too, so the choice of a new address goes
// upwards from the one in conflict.
TEST_F(DaliControllerTest, ResolvingAClashGivesTheDevicesOfOneAddressTheirOwn)
{
    // Two devices answer at short address 3.
    bus().addDevice(false, 0x000500, 3);
    bus().addDevice(false, 0x000400, 3);
    bindOnline();
    markEmpty();
    model().setBallastState(3, DaliBallastModel::Clash);
    QSignalSpy texts(&dali, &DaliController::progressText);
    // Called directly and not through an action, so the test waits by itself instead of using
    // run().
    dali.resolveClash(3);
    waitUntilIdle();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
    EXPECT_EQ(texts.front().front().toString(), QStringLiteral("Resolving clash..."));
    EXPECT_EQ(bus().shortAddresses(false), (std::vector<uint8_t>{4, 3})) << "the lower random address keeps 3";
    EXPECT_EQ(model().ballastState(3), uint32_t(DaliBallastModel::Present));
    EXPECT_FALSE(model().isClash(3));
    EXPECT_EQ(model().ballastState(4), uint32_t(DaliBallastModel::Present));
}

TEST_F(DaliControllerTest, ThePauseAfterRandomiseLetsTheEventLoopRun)
{
    bus().addDevice(false, 0x000100);
    bindOnline();
    markEmpty();
    // Events handled between the second RANDOMISE and the first search address: a pause
    // that blocked the thread would let almost none through. The pause is ended from the
    // event loop itself once plenty of events have gone by, which a blocking pause would
    // never let happen.
    forcePauses = false;
    // Ticks count passes of the event loop and serve as the clock of this test. Both marks start
    // at -1, meaning the frame has not been seen yet.
    int ticks = 0;
    int atRandomise = -1;
    int randomisePause = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        // The pause is ended only after more than 60 ticks, so the check for more than 50 at the
        // end has some margin. The same condition later ends the pauses before verification, which
        // is why only the first length other than 0 is kept.
        if (atRandomise >= 0 && ticks - atRandomise > 60) {
            const int pause = dali.forcePauseOver();
            if (randomisePause == 0)
                randomisePause = pause;
        }
    });
    // An interval of 0 fires each time the event loop has handled its pending events, so a blocked
    // thread would stop the count.
    ticker.start(0);
    int atSearch = -1;
    int randomises = 0;
    QObject::connect(&fake, &FakeController::frameReceived, [&](const QByteArray& frame) {
        // The packed DALI word is read as four bytes in big-endian order from offset 15. Frames
        // that are too short, or that have another value than 5 in byte 14, are left out before
        // that read.
        if (frame.size() < 21 || uint8_t(frame[14]) != 5)
            return;
        const uint32_t data = Dali::unpackFrame(qFromBigEndian<uint32_t>(frame.constData() + 15)).data;
        // RANDOMISE is sent twice and the pause follows the second copy, so counting starts there.
        if (data == 0xA700 && ++randomises == 2)
            atRandomise = ticks;
        // Only the high byte is compared, because the low byte holds a part of the search address
        // and changes with it.
        if ((data >> 8) == 0xB5 && atSearch < 0)
            atSearch = ticks;
    });
    run(Dali::FrameType::ControlGear, DaliController::AddressAction);
    ticker.stop();
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_GE(atRandomise, 0);
    ASSERT_GE(atSearch, 0);
    EXPECT_GT(atSearch - atRandomise, 50);
    EXPECT_EQ(randomisePause, DaliController::RANDOMISE_PAUSE_MS);
}

TEST_F(DaliControllerTest, AMissingSecondAcknowledgementEndsTheOperation)
{
    bus().addDevice(false, 0x000100);
    int initialises = 0;
    // The counter goes up only for 0xA5FF, thanks to the order of the two conditions, and the
    // filter is true for the second copy alone. The bus still records that frame; only its
    // acknowledgement is lost.
    bus().setDropFilter([&](uint32_t word) { return Dali::unpackFrame(word).data == 0xA5FF && ++initialises == 2; });
    bindOnline();
    markEmpty();
    action(Dali::FrameType::ControlGear, DaliController::AddressAction)->trigger();
    // The first acknowledgement is in; the operation waits for the second.
    ASSERT_TRUE(waitFor([&] { return framesWithData(0xA5FF) == 2 && dali.pendingCount() == 1; }));
    // Ends the wait without letting the time pass and returns how long it would have been, so the
    // test can check the chosen limit and still run fast.
    EXPECT_EQ(dali.forceReplyTimeout(), DaliController::ACK_TIMEOUT_MS);
    EXPECT_EQ(dali.operation(), DaliController::Idle);
    EXPECT_EQ(errors, (QStringList{"Timeout during discovery process"}));
    EXPECT_EQ(lastProgress, std::make_pair(TOTAL, TOTAL));
    EXPECT_EQ(framesWithData(0xA700), 0) << "RANDOMISE waits for both acknowledgements";
    // Even after a timeout the devices are released with TERMINATE, which arrives a little later
    // than the operation goes idle.
    ASSERT_TRUE(waitFor([&] { return framesWithData(0xA100) == 1; }));
}

TEST_F(DaliControllerTest, AReaddressWithoutRepliesLeavesTheModelAlone)
{
    bus().addDevice(false, 0x000100);
    bindOnline();
    run(Dali::FrameType::ControlGear, DaliController::ReaddressAllAction);
    ASSERT_EQ(model().ballastState(0), uint32_t(DaliBallastModel::Present));
    // Both copies of the STORE command to address 0 stay unanswered, while the frame before them
    // is acknowledged. The move therefore waits after it has sent everything.
    bus().setDropFilter([](uint32_t word) { return Dali::unpackFrame(word).data == 0x0180; });
    ASSERT_EQ(dali.readdress(0, 6), 0);
    // The first move is still waiting for its replies, and a second one is turned down until that
    // has ended.
    EXPECT_EQ(dali.readdress(0, 7), DaliController::ReaddressRefused) << "one move at a time";
    // The bus has taken both STORE frames and left them unanswered.
    ASSERT_TRUE(waitFor([&] { return framesWithData(0x0180) == 2; }));
    EXPECT_EQ(dali.forceReaddressTimeout(), DaliController::OTHER_TIMEOUT_MS);
    EXPECT_EQ(errors, (QStringList{"Failed to programme ballast"}));
    EXPECT_EQ(model().ballastState(0), uint32_t(DaliBallastModel::Present));
    // The target slot keeps state 0 because the model is changed only after every reply is in. The
    // ballast stays listed at its old address.
    EXPECT_EQ(model().ballastState(6), 0u);
    // The timeout also drops the frames that were still waiting, so they cannot hold up a later
    // move.
    EXPECT_EQ(dali.pendingCount(), 0);
}

} // namespace
