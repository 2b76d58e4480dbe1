// Reading a DALI bus through the DALI controller: the random addresses of the addressed
// devices, their groups and the instances of control devices, against the stand-in
// controller's bus with scripted answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "appengine/dali_controller.h"
#include "dali/dali_part102.h"
#include "dali/dali_interface.h"
#include "dali/dali_part103.h"
#include "dali/dali_scene.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/parameter.h"
#include "output/patch_record.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "dali_test_support.h"
#include "ru_dev/models/dali_ballast_model.h"

namespace dali_queries_test {

using dali_test::DaliProjectFixture;
using dali_test::INTERFACE_ID;
using node_test::waitFor;

// Scripted answers by (address byte, opcode) of 16-bit frames, and by (address byte,
// instance byte, opcode) of 24-bit frames.
struct Answers
{
    // Two tables, because a 16-bit and a 24-bit frame have keys of different length. A frame
    // missing from both gets no scripted answer.
    std::map<std::pair<uint8_t, uint8_t>, NetFrame::DaliReply> gear;
    std::map<std::tuple<uint8_t, uint8_t, uint8_t>, NetFrame::DaliReply> devices;

    // The key's address byte is the short address shifted left by one with the low bit set, so
    // address 5 becomes 0x0B. Scripting the same address and opcode again replaces the earlier
    // answer.
    void answerGear(int address, uint8_t opcode, uint8_t value, bool answered = true)
    {
        gear[{uint8_t(address << 1 | 1), opcode}] = {0, value, answered};
    }
    void answerDevice(int address, uint8_t instance, uint8_t opcode, uint8_t value)
    {
        devices[{uint8_t(address << 1 | 1), instance, opcode}] = {0, value, true};
    }
    // Looks a packed frame up by its size. An empty optional means that nothing is scripted for
    // it, which is how the tests model an address without a device.
    std::optional<NetFrame::DaliReply> operator()(uint32_t word) const
    {
        const Dali::Frame frame = Dali::unpackFrame(word);
        std::optional<NetFrame::DaliReply> reply;
        if (frame.size == 16) {
            // The casts cut the data into bytes: 0x0BC0 becomes the key (0x0B, 0xC0), the entry
            // made by answerGear(5, 0xC0, ...).
            const auto found = gear.find({uint8_t(frame.data >> 8), uint8_t(frame.data)});
            if (found != gear.end())
                reply = found->second;
        } else if (frame.size == 24) {
            // The same split over three bytes: 0x010180 becomes (0x01, 0x01, 0x80), which is
            // address 0, instance 1, opcode 0x80.
            const auto found = devices.find(
                {uint8_t(frame.data >> 16), uint8_t(frame.data >> 8), uint8_t(frame.data)});
            if (found != devices.end())
                reply = found->second;
        }
        // The stored entry does not know its packed frame, so the word is filled in here. The
        // reply is a copy, so the table stays unchanged and can answer the same query again.
        if (reply)
            reply->frameWord = word;
        return reply;
    }
};

// Base for the query tests and, through DaliConfigureTest, for the upload tests. A test scripts
// the fake bus, triggers an action of the controller, waits until it is idle again and then checks
// the signals, the model or the frames that were sent.
class DaliQueriesTest : public DaliProjectFixture
{
protected:
    // The session groups are set before connecting and the interface is chosen after it. The
    // Online check stops a test at once when the set-up failed, instead of letting it run into
    // long waits.
    void SetUp() override
    {
        DaliProjectFixture::SetUp();
        fake.setSessionGroups(NetFrame::AUTH_GROUP_AUTHENTICATED);
        startAndConnect();
        dali.setInterface(INTERFACE_ID);
        ASSERT_EQ(dali.onlineState(), Online);
        QObject::connect(&dali, &DaliController::progress, [this](int done, int total) {
            lastProgress = {done, total};
        });
    }
    // GoogleTest calls this before the fixture is destroyed, so the controller is stopped while
    // the members that hold a pointer to it still exist.
    void TearDown() override { controller.stop(); }

    // Runs one action from trigger to completion. The operation must have left Idle as soon as
    // trigger() returns, otherwise the wait below would succeed before anything had happened. A
    // failed ASSERT here leaves this helper but not the calling test, which goes on to its own
    // checks.
    void run(Dali::FrameType type, int slot)
    {
        QAction* action = dali.actions(type)[size_t(slot)];
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_NE(dali.operation(), DaliController::Idle);
        ASSERT_TRUE(waitFor([&] { return dali.operation() == DaliController::Idle; }, 20000));
    }
    DaliBallastModel& model() { return *dali.ballastModel(INTERFACE_ID); }

    DaliController dali{&controller, PatchCache::instance()};
    // The query tests fill this first and then hand it to the bus with setScript().
    Answers answers;
    // Starts at a pair that no test expects, so a run that never reports progress fails its
    // progress check.
    std::pair<int, int> lastProgress{-1, -1};
};

// Each row gives a kind and the steps it must visit in order. Kind 8, for example, goes through 3,
// 4, 5 and 6 with step indexes 0 to 3 and then rests at 17.
TEST(DaliQueryCursor, WalksTheStepsOfItsKind)
{
    struct Row
    {
        int kind;
        std::vector<int> steps;
    } rows[] = {
        {1, {0, 1, 2}}, {5, {0, 1, 2}}, {4, {3, 4}}, {8, {3, 4, 5, 6}}, {9, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {3, {18}},
    };
    for (const Row& row : rows) {
        DaliController::QueryCursor cursor;
        cursor.reset(row.kind);
        std::vector<int> steps;
        // The walk ends when the cursor is done or when advance() no longer moves it, which is the
        // case for kind 3 at step 18. The bound of 12 exceeds the longest row, ten steps, so a
        // cursor that never finishes shows up as a mismatch and not as an endless loop.
        for (int i = 0; i < 12 && !cursor.done() && (steps.empty() || steps.back() != cursor.step); ++i) {
            steps.push_back(cursor.step);
            EXPECT_EQ(cursor.stepIndex(), int(steps.size()) - 1);
            cursor.advance();
        }
        EXPECT_EQ(steps, row.steps) << row.kind;
        // 17 is the resting step of the finished kinds. It must count as done, or the loop would
        // have added it to the visited steps.
        EXPECT_EQ(cursor.step, row.kind == 3 ? 18 : 17) << row.kind;
        // One more advance past the end must change nothing.
        cursor.advance();
        EXPECT_EQ(cursor.step, row.kind == 3 ? 18 : 17) << "done and other steps stay";
    }
}

TEST_F(DaliQueriesTest, FindingAddressedBallastsReadsEachRandomAddress)
{
    // 0 answers all three bytes; 1 answers two and then falls silent (a timeout); 2 is
    // garbled by two devices; the others do not answer.
    answers.answerGear(0, 0xC2, 0x12);
    answers.answerGear(0, 0xC3, 0x34);
    answers.answerGear(0, 0xC4, 0x56);
    answers.answerGear(1, 0xC2, 0xAB);
    answers.answerGear(1, 0xC3, 0xCD);
    // Passing false for answered together with the corrupted value scripts a garbled reply, which
    // has to be told apart from plain silence.
    answers.answerGear(2, 0xC2, Dali::CORRUPTED_ANSWER, false);
    fake.daliBus().setScript(answers);
    const uint32_t silent = Dali::packFrame(Dali::Part102::command(Dali::Part102::Address::shortAddress(1), 0xC4));
    // Swallows exactly one frame, the low byte query to address 1. Address 1 has already answered
    // twice by then, so this tests a device that falls silent halfway.
    fake.daliBus().setDropFilter([silent](uint32_t word) { return word == silent; });

    QStringList texts;
    QObject::connect(&dali, &DaliController::progressText, [&](const QString& text) { texts << text; });
    // Triggered directly and not through run(), because the test has to step in while the
    // operation is still waiting for an answer.
    dali.actions(Dali::FrameType::ControlGear)[DaliController::FindAddressedAction]->trigger();
    // Held by reference, so the wait below sees frames that reach the bus after this line.
    const auto& words = fake.daliBus().frameWords();
    ASSERT_TRUE(waitFor([&] { return std::count(words.begin(), words.end(), silent) == 1; }));
    // Ends the wait for the swallowed frame at once. The returned value shows which of the
    // timeouts was running.
    EXPECT_EQ(dali.forceReplyTimeout(), DaliController::OTHER_TIMEOUT_MS);
    ASSERT_TRUE(waitFor([&] { return dali.operation() == DaliController::Idle; }, 20000));
    EXPECT_EQ(texts, QStringList{QStringLiteral("Finding addressed ballasts...")});
    EXPECT_EQ(model().ballastState(0), DaliBallastModel::Present);
    EXPECT_EQ(model().randomAddress(0), 0x123456u);
    // Two bytes out of three do not make a ballast present, so the slot stays Empty, yet the bytes
    // that did arrive are kept and can be read one by one.
    EXPECT_EQ(model().ballastState(1), DaliBallastModel::Empty);
    EXPECT_EQ(model().randomAddressByte(1, DaliBallastModel::HighByte), 0xAB);
    EXPECT_EQ(model().randomAddressByte(1, DaliBallastModel::MiddleByte), 0xCD);
    EXPECT_EQ(model().ballastState(2), DaliBallastModel::Clash);
    EXPECT_TRUE(model().isClash(2));
    for (int slot = 3; slot < DaliBallastModel::SLOT_COUNT; ++slot)
        EXPECT_EQ(model().ballastState(slot), DaliBallastModel::Empty) << slot;
    // 64 addresses times three bytes. Progress reaches its total although one query timed out and
    // most addresses never answered.
    EXPECT_EQ(lastProgress, (std::pair<int, int>{192, 192}));
}

TEST_F(DaliQueriesTest, GroupQueryCollectsTheGroupsOfTheDevicesThatAnswer)
{
    // 0xC0 reads groups 0 to 7 and 0xC1 groups 8 to 15, one bit for each group. 0x05 sets bits 0
    // and 2, and 0x80 in the upper byte is group 8 + 7 = 15, so device 0 is in groups 0, 2 and 15.
    answers.answerGear(0, 0xC0, 0x05);
    answers.answerGear(0, 0xC1, 0x80);
    answers.answerGear(5, 0xC0, 0x01); // groups 0-7 only
    fake.daliBus().setScript(answers);
    DaliGroupMembershipMap membership;
    // Starts as the wrong type, so the later check passes only if the signal really delivered
    // ControlGear.
    Dali::FrameType frameType = Dali::FrameType::ControlDevice;
    QStringList texts;
    QObject::connect(&dali, &DaliController::progressText, [&](const QString& text) { texts << text; });
    QObject::connect(&dali, &DaliController::groupsDiscovered,
                     [&](const DaliGroupMembershipMap& groups, Dali::FrameType type) {
                         membership = groups;
                         frameType = type;
                     });
    run(Dali::FrameType::ControlGear, DaliController::DiscoverGroupsAction);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Querying group membership...")});
    EXPECT_EQ(frameType, Dali::FrameType::ControlGear);
    // The result is turned round from device to group: the key is a group and the value a bit mask
    // of short addresses. Group 0 holds devices 0 and 5, giving bits 0 and 5, while groups 2 and
    // 15 hold device 0 alone. Groups without members do not appear.
    const DaliGroupMembershipMap expected{{0, {uint64_t(1) | uint64_t(1) << 5}}, {2, {1}}, {15, {1}}};
    EXPECT_EQ(membership, expected);
    // One answered half is enough for the groups to count as known; the unanswered upper half adds
    // no bits.
    EXPECT_TRUE(model().groupsKnown(5));
    EXPECT_EQ(model().groupBits(5), 0x01u);
    EXPECT_FALSE(model().groupsKnown(6)) << "a device that never answers has no group data";
    // 64 addresses times two group queries.
    EXPECT_EQ(lastProgress, (std::pair<int, int>{128, 128}));
}

TEST_F(DaliQueriesTest, InstanceQueryRecordsEveryInstanceOfTheDevicesWithInstances)
{
    constexpr uint8_t DEVICE = Dali::Part103::Instance::DEVICE;
    answers.answerDevice(0, DEVICE, 0x46, 0x02); // instances present
    // Two instances, numbered 0 and 1. Each answer below is scripted for one of them, in pairs of
    // a valid value and one that must be rejected or left at its default.
    answers.answerDevice(0, DEVICE, 0x35, 2);
    answers.answerDevice(0, 0, 0x80, 5);
    answers.answerDevice(0, 1, 0x80, 40); // not a type: stored as unknown
    // The enabled query is a yes or no question: 255 is yes and 0 is no.
    answers.answerDevice(0, 0, 0x86, 255);
    answers.answerDevice(0, 1, 0x86, 0);
    // 3 is a usable primary group; 200 is not and must be read back as NO_GROUP.
    answers.answerDevice(0, 0, 0x88, 3);
    answers.answerDevice(0, 1, 0x88, 200);
    answers.answerDevice(0, 0, 0x8B, 2);
    answers.answerDevice(0, 0, 0x84, 7); // out of range: the default stays
    answers.answerDevice(0, 1, 0x84, 1);
    // The event filter is read in three parts with the lowest byte first, so 0x11, 0x22 and 0x33
    // become 0x332211.
    answers.answerDevice(0, 0, 0x90, 0x11);
    answers.answerDevice(0, 0, 0x91, 0x22);
    answers.answerDevice(0, 0, 0x92, 0x33);
    answers.answerDevice(1, DEVICE, 0x46, 0x01); // no instances
    fake.daliBus().setScript(answers);
    DaliInstancesMap instances;
    QObject::connect(&dali, &DaliController::instancesDiscovered,
                     [&](const DaliInstancesMap& found) { instances = found; });
    run(Dali::FrameType::ControlDevice, DaliController::QueryInstancesAction);
    // The map has an entry for every short address, including those that never answered, so at()
    // below cannot throw for address 9.
    ASSERT_EQ(instances.size(), 64u);
    const DaliDeviceInstances& first = instances.at(Dali::Part103::Address::shortAddress(0));
    EXPECT_EQ(first.capabilities(), 0x02);
    EXPECT_EQ(first.instanceCount(), 2);
    // The key carries the instance number in its high byte: 0x0000 is instance 0 and 0x0100 is
    // instance 1.
    const auto zero = first.instance(0x0000);
    const auto one = first.instance(0x0100);
    EXPECT_EQ(zero.instanceType(), 5);
    EXPECT_EQ(one.instanceType(), DaliDeviceInstances::Instance::UNKNOWN_TYPE);
    EXPECT_TRUE(zero.enabled());
    EXPECT_FALSE(one.enabled());
    EXPECT_EQ(zero.primaryGroup(), 3);
    EXPECT_EQ(one.primaryGroup(), DaliDeviceInstances::Instance::NO_GROUP);
    EXPECT_EQ(zero.eventScheme(), 2);
    EXPECT_EQ(zero.eventPriority(), 4);
    EXPECT_EQ(one.eventPriority(), 1);
    EXPECT_EQ(zero.eventFilter(), 0x332211u);
    // No filter bytes are scripted for instance 1, so silence leaves the filter at zero.
    EXPECT_EQ(one.eventFilter(), 0u);
    const DaliDeviceInstances& second = instances.at(Dali::Part103::Address::shortAddress(1));
    EXPECT_EQ(second.capabilities(), 0x01);
    EXPECT_EQ(second.instanceCount(), 0);
    EXPECT_TRUE(second.instances().empty());
    EXPECT_EQ(instances.at(Dali::Part103::Address::shortAddress(9)).capabilities(), 0);
    // Two units for each of the 64 addresses. The many extra reads for the instances of device 0
    // do not raise the total.
    EXPECT_EQ(lastProgress, (std::pair<int, int>{128, 128}));
}

} // namespace dali_queries_test

namespace dali_configure_test {

using dali_queries_test::DaliQueriesTest;
using dali_test::INTERFACE_ID;
using node_test::waitFor;
namespace P103 = Dali::Part103;

// Interface 3 with control-device groups 1 and 17 holding short address 0, and one
// instance recorded for the device at 0.
class DaliConfigureTest : public DaliQueriesTest
{
protected:
    // The base set-up comes first because it connects and selects the interface. The object is
    // filled in completely before it is added and committed, so the controller finds the finished
    // configuration when an upload starts.
    void SetUp() override
    {
        DaliQueriesTest::SetUp();
        Archive::EditContext context;
        auto* interface = new DaliInterface();
        auto& groups = interface->groupMaps()[Dali::FrameType::ControlDevice];
        groups[1].members.set(0);
        groups[17].members.set(0);
        DaliDeviceInstances& device = interface->deviceInstances()[0];
        device.setInstanceCount(1);
        DaliDeviceInstances::Instance& instance = device.instanceRecord(0);
        // The values differ from one another where a check depends on it: the primary group 5 is
        // not used as a scheme, a priority or a filter byte, so its data frame can be counted by
        // itself.
        instance.setEnabled(false);
        instance.setPrimaryGroup(5);
        instance.setEventScheme(1);
        instance.setEventPriority(2);
        instance.setEventFilter(0x010203);
        addNewObject(INTERFACE_ID, interface);
        context.commit();
        // Collects every error text, so that a test can check both that none came and exactly
        // which one did.
        QObject::connect(&dali, &DaliController::error, [this](const QString& text) { errors << text; });
    }

    // Counts the frames on the bus with the same data bits. The frame size is not compared.
    int count(const Dali::Frame& frame)
    {
        const auto& words = fake.daliBus().frameWords();
        return int(std::count_if(words.begin(), words.end(),
                                 [&](uint32_t word) { return Dali::unpackFrame(word).data == frame.data; }));
    }
    // True when each frame was sent at least once; neither order nor repetition is checked.
    template <size_t N>
    bool allSent(const std::array<Dali::Frame, N>& frames)
    {
        return std::all_of(frames.begin(), frames.end(), [&](const Dali::Frame& f) { return count(f) > 0; });
    }

    const P103::Address zero = P103::Address::shortAddress(0);
    const P103::Instance first{P103::Instance::NUMBER, 0};
    QStringList errors;
};

TEST_F(DaliConfigureTest, ControlDevicesGetTheirGroupsAndInstanceSettings)
{
    QStringList texts;
    QObject::connect(&dali, &DaliController::progressText, [&](const QString& text) { texts << text; });
    run(Dali::FrameType::ControlDevice, DaliController::UploadConfigurationAction);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
    // Progress counts the 64 short addresses, not the steps taken for each.
    EXPECT_EQ(lastProgress, (std::pair<int, int>{64, 64}));
    EXPECT_EQ(texts.front(), QStringLiteral("Configuring control devices..."));
    EXPECT_TRUE(texts.contains(QStringLiteral("Configuring instance event filter...")));
    // Groups 1 and 17: bit 1 of each block.
    EXPECT_TRUE(allSent(P103::addToDeviceGroupsLow(zero, 0x0002)));
    // Membership is written in full: the groups a device belongs to are added and all others
    // removed, so the removal mask is the complement, 0xFFFF without 0x0002.
    EXPECT_TRUE(allSent(P103::removeFromDeviceGroupsLow(zero, 0xFFFD)));
    EXPECT_TRUE(allSent(P103::addToDeviceGroupsHigh(zero, 0x0002)));
    EXPECT_TRUE(allSent(P103::removeFromDeviceGroupsHigh(zero, 0xFFFD)));
    // Address 63 is in no group and is still told to leave all 16 of the low block, so an upload
    // also clears old membership on devices without any configuration.
    EXPECT_TRUE(allSent(P103::removeFromDeviceGroupsLow(P103::Address::shortAddress(63), 0xFFFF)));
    // DALI devices accept a configuration command only when it arrives twice in quick succession,
    // hence the counts of 2 here and below.
    EXPECT_EQ(count(P103::command(zero, first, 0x63)), 2) << "DISABLE INSTANCE, twice";
    // The instance is recorded as disabled, so the opposite command, ENABLE INSTANCE, must not
    // appear.
    EXPECT_EQ(count(P103::command(zero, first, 0x62)), 0);
    // This command takes its value from DTR0, which is why the frame carrying 5 is checked along
    // with it.
    EXPECT_EQ(count(P103::command(zero, first, 0x64)), 2);
    EXPECT_EQ(count(P103::specialCommand(0x30, 5)), 1) << "DTR0 with the primary group";
    // 0x67 sets the event scheme and 0x61 the event priority, each sent twice.
    EXPECT_EQ(count(P103::command(zero, first, 0x67)), 2);
    EXPECT_EQ(count(P103::command(zero, first, 0x61)), 2);
    EXPECT_TRUE(allSent(P103::setEventFilterFrames(zero, first, 0x010203)));
    // Address 1 has no instances: its instance steps send nothing.
    EXPECT_EQ(count(P103::command(P103::Address::shortAddress(1), first, 0x62)), 0);
}

TEST_F(DaliConfigureTest, AStepIsRetriedOnceThenTheUploadStops)
{
    const uint32_t disable = Dali::packFrame(P103::command(zero, first, 0x63));
    int dropped = 0;
    // One lost acknowledgement: the step goes out again and the upload completes.
    fake.daliBus().setDropFilter([&](uint32_t word) { return word == disable && dropped++ == 0; });
    QAction* upload = dali.actions(Dali::FrameType::ControlDevice)[DaliController::UploadConfigurationAction];
    upload->trigger();
    // The second frame's acknowledgement is taken for the first's; the one left waits.
    ASSERT_TRUE(waitFor([&] { return count(P103::command(zero, first, 0x63)) == 2 && dali.pendingCount() == 1; }));
    EXPECT_EQ(dali.forceReplyTimeout(), DaliController::ACK_TIMEOUT_MS);
    ASSERT_TRUE(waitFor([&] { return dali.operation() == DaliController::Idle; }, 20000));
    EXPECT_TRUE(errors.isEmpty());
    // Two attempts of two frames each.
    EXPECT_EQ(count(P103::command(zero, first, 0x63)), 4);
    EXPECT_EQ(lastProgress, (std::pair<int, int>{64, 64}));

    // Lost every time: the second timeout in a row ends the upload with an error.
    fake.daliBus().clearFrameWords();
    // Replaces the earlier filter: now both frames of the pair are lost on every attempt.
    fake.daliBus().setDropFilter([&](uint32_t word) { return word == disable; });
    upload->trigger();
    // Both frames must be out before the timeout is forced, otherwise it would hit a half-sent
    // step.
    ASSERT_TRUE(waitFor([&] { return count(P103::command(zero, first, 0x63)) == 2; }));
    EXPECT_EQ(dali.forceReplyTimeout(), DaliController::OTHER_TIMEOUT_MS) << "no acknowledgement at all";
    EXPECT_TRUE(errors.isEmpty()) << "the first timeout retries";
    // Two more frames show that the retry has gone out, so the next forced timeout is the second
    // in a row.
    ASSERT_TRUE(waitFor([&] { return count(P103::command(zero, first, 0x63)) == 4; }));
    EXPECT_EQ(dali.forceReplyTimeout(), DaliController::OTHER_TIMEOUT_MS);
    // Checked without waiting: the upload must already be over when the second timeout has been
    // handled.
    EXPECT_EQ(dali.operation(), DaliController::Idle);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Timeout during configure process")});
    // Still four frames, so no third attempt was made.
    EXPECT_EQ(count(P103::command(zero, first, 0x63)), 4);
    EXPECT_EQ(count(P103::command(zero, first, 0x64)), 0) << "nothing after the failed step";
    EXPECT_EQ(lastProgress, (std::pair<int, int>{64, 64}));
}

// The action is enabled, but triggering it must leave the controller idle and report no progress
// text.
TEST_F(DaliConfigureTest, ABallastUploadWithoutPatchedBallastsStartsNothing)
{
    QSignalSpy texts(&dali, &DaliController::progressText);
    QAction* upload = dali.actions(Dali::FrameType::ControlGear)[DaliController::UploadConfigurationAction];
    ASSERT_TRUE(upload->isEnabled());
    upload->trigger();
    EXPECT_EQ(dali.operation(), DaliController::Idle);
    EXPECT_EQ(texts.size(), 0);
    // Lets the event loop run for a while, so a frame sent with a delay would still be caught by
    // the next check.
    node_test::spin(50);
    EXPECT_TRUE(fake.daliBus().frameWords().empty());
}

// A one-element DALI fixture whose element is patched at short address 4 of the
// interface's universe, in gear group 2, with the fixture in DALI scene 0 (level 77) and
// absent from scene 1.
TEST_F(DaliConfigureTest, BallastsGetLevelsGroupsAndScenes)
{
    constexpr uint8_t SHORT_ADDRESS = 4;
    // Declared outside the blocks because the second edit, the scene level and the patch all go
    // back to this fixture.
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    {
        // The fixture is committed in an edit of its own, since the next block reads its element
        // ids back from the archive.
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
        // The two limits differ from each other and from the scene level 77, so a DTR0 frame can
        // be matched to the command it belongs to.
        fixture->daliProperties.minLevel = 10;
        fixture->daliProperties.maxLevel = 200;
        fixtureId = fixture->objectId();
        context.commit();
    }
    {
        Archive::EditContext context;
        const uint32_t elementId = uint32_t(Archive::get<Fixture>(fixtureId)->elementIds.at(0));
        // This local name hides the fixture's controller until the end of the block.
        auto* dali = new Universe(uint32_t(controllerId), UniverseAddress(UniverseAddress::Dali, uint32_t(INTERFACE_ID)));
        dali->insertPatchRecord(PatchRecord(elementId, 0, SHORT_ADDRESS, 1));
        auto universe = Archive::ObjectPtr<Universe>::fromNewObject(dali);
        Archive::ObjectId universeId = Archive::INVALID_OBJECT;
        Archive::add(Universe::ARRAY_ID, universeId, universe);
        // Registers the universe with the tracker, which is asked further down for the universe of
        // this interface.
        UsageTracker::universePatched(*universe);
        Archive::edit<DaliInterface>(INTERFACE_ID)->groupMaps()[Dali::FrameType::ControlGear][2].members.set(SHORT_ADDRESS);
        auto scene0 = Archive::create<DaliScene>();
        scene0->levels[uint32_t(fixtureId)] = 77;
        // Left empty on purpose of the test: scene 1 exists but has no level for the fixture,
        // unlike scenes 2 to 15, which do not exist at all.
        auto scene1 = Archive::create<DaliScene>();
        auto* directory = new DaliSceneDirectory();
        directory->numberMap[0] = scene0->objectId();
        directory->numberMap[1] = scene1->objectId();
        Archive::ObjectId directoryId = DALI_SCENE_DIRECTORY_OBJECT_ID;
        auto directoryHandle = Archive::ObjectPtr<DaliSceneDirectory>::fromNewObject(directory);
        Archive::add(0, directoryId, directoryHandle);
        context.commit();
    }
    PatchCache& cache = *PatchCache::instance();
    // The shared cache has to be rebuilt after the commit, or the upload would not see the new
    // patch. The check that follows confirms that the universe was indexed.
    cache.clear();
    cache.rebuild();
    ASSERT_TRUE(cache.index().hasUniverse(UsageTracker::universeOfDaliInterface(int32_t(INTERFACE_ID))));
    QStringList texts;
    QObject::connect(&dali, &DaliController::progressText, [&](const QString& text) { texts << text; });
    run(Dali::FrameType::ControlGear, DaliController::UploadConfigurationAction);
    // The cache is a shared instance, so the patch is removed again for the tests that expect no
    // patched ballasts. This line is reached even if run() fails, since its ASSERTs return from
    // the helper alone.
    cache.clear();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(lastProgress, (std::pair<int, int>{64, 64}));
    EXPECT_EQ(texts.mid(0, 3), (QStringList{"Configuring ballasts...", "Configuring minimum level...",
                                            "Configuring maxmimum level..."}));
    EXPECT_FALSE(texts.contains(QStringLiteral("Configuring prolong time...")));

    namespace P102 = Dali::Part102;
    const auto at = P102::Address::shortAddress(SHORT_ADDRESS);
    // Reduces the recorded words to their data bits, so they can be compared with the data of
    // expected frames in the order they were sent.
    std::vector<uint32_t> sent;
    for (uint32_t word : fake.daliBus().frameWords())
        sent.push_back(Dali::unpackFrame(word).data);
    const auto seq = [](std::initializer_list<Dali::Frame> frames) {
        std::vector<uint32_t> data;
        for (const Dali::Frame& frame : frames)
            data.push_back(frame.data);
        return data;
    };
    // Looks for the frames as one unbroken run. This matters for DTR0: the value must come
    // directly before the command that uses it, as another value loaded in between would be stored
    // instead.
    const auto contains = [&](const std::vector<uint32_t>& run) {
        return std::search(sent.begin(), sent.end(), run.begin(), run.end()) != sent.end();
    };
    const auto dtr0 = [](uint8_t value) { return P102::specialCommand(0xA3, value); };
    // DTR0 = 10 followed by 0x2B twice stores the minimum level; 0x2A below does the same for the
    // maximum level of 200.
    EXPECT_TRUE(contains(seq({dtr0(10), P102::command(at, 0x2B), P102::command(at, 0x2B)})));
    EXPECT_TRUE(contains(seq({dtr0(200), P102::command(at, 0x2A), P102::command(at, 0x2A)})));
    EXPECT_TRUE(contains(seq({P102::command(at, 0x62), P102::command(at, 0x62)}))) << "ADD TO GROUP 2";
    EXPECT_TRUE(contains(seq({P102::command(at, 0x70), P102::command(at, 0x70)}))) << "REMOVE FROM GROUP 0";
    // Group commands carry the group in their low four bits, so 0x72 would take the ballast out of
    // group 2, the one it belongs to.
    EXPECT_FALSE(contains(seq({P102::command(at, 0x72)})));
    // Scene commands work the same way: 0x40 plus the scene number stores the level held in DTR0,
    // here 77 for scene 0.
    EXPECT_TRUE(contains(seq({dtr0(77), P102::command(at, 0x40), P102::command(at, 0x40)})));
    // 255 is the DALI value for a ballast that takes no part in a scene.
    EXPECT_TRUE(contains(seq({dtr0(255), P102::command(at, 0x41)}))) << "absent from an existing scene";
    EXPECT_TRUE(contains(seq({dtr0(0), P102::command(at, 0x42)}))) << "no scene 2 in the project";
    // 0x4F is scene 15, the last one, so the upload covers scene numbers up to the end of the
    // range.
    EXPECT_TRUE(contains(seq({dtr0(0), P102::command(at, 0x4F)})));
    EXPECT_FALSE(contains(seq({P102::command(at, 0xEF)}))) << "no emergency mark: no prolong time";
}

} // namespace dali_configure_test
