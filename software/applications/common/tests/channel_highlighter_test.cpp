// Highlighting channels of a controller's outputs: the DALI bit buffer and its
// highlighters, and the DMX live-output record, against the stand-in controller.
#include <gtest/gtest.h>

#include <vector>

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "comms/channel_highlighter.h"
#include "dali_test_support.h"
#include "output/universe.h"
#include "output/universe_address.h"

namespace channel_highlighter_test {

using dali_test::DaliProjectFixture;
using node_test::spin;
using node_test::waitFor;

// Stands in for the patch view model: only its two universe signals.
class PatchModelStandIn : public QObject
{
    Q_OBJECT
signals:
    // Comes before universeChanged; the DMX buffer releases the universe it still holds on this
    // signal.
    void universeAboutToChange();
    void universeChanged(Archive::ObjectId universeId);
};

// What the base class asks of its highlighter, in order.
class RecordingHighlighter : public ChannelHighlighter
{
public:
    using ChannelHighlighter::ChannelHighlighter;
    void setChannel(uint address, bool on) override
    {
        // The node key is read at the moment of the call, so an entry shows which node was
        // addressed at that time.
        calls.push_back(QStringLiteral("%1 %2 %3").arg(nodeKey().identifier()).arg(address).arg(on ? "on" : "off"));
    }
    void clearAll() override { calls.push_back(QStringLiteral("%1 clear").arg(nodeKey().identifier())); }
    QStringList calls;
};

TEST(ChannelHighlightBuffer, EmitsOnlyRealChangesAndTheClearAfterTheLastBit)
{
    ChannelHighlightBuffer buffer(64);
    QStringList events;
    QObject::connect(&buffer, &ChannelHighlightBuffer::bufferChanged,
                     [&](uint address, bool set) { events << QStringLiteral("%1=%2").arg(address).arg(set); });
    QObject::connect(&buffer, &ChannelHighlightBuffer::bufferCleared, [&] { events << QStringLiteral("cleared"); });
    buffer.clear();
    // A buffer of 64 has the addresses 0 to 63, so 64 is the first one outside.
    buffer.setChannel(64, true);
    buffer.toggleChannel(200);
    EXPECT_TRUE(events.isEmpty()) << "an empty clear and addresses outside the buffer emit nothing";
    buffer.setChannel(33, true);
    buffer.setChannel(33, true);
    buffer.toggleChannel(5);
    EXPECT_TRUE(buffer.isChannelSet(33));
    EXPECT_TRUE(buffer.isChannelSet(5));
    buffer.setChannel(33, false);
    buffer.toggleChannel(5);
    // Setting 33 twice gives one event. Switching off 5, the last bit, first reports the bit and
    // then the empty buffer.
    EXPECT_EQ(events, (QStringList{"33=1", "5=1", "33=0", "5=0", "cleared"}));
    events.clear();
    buffer.setChannel(63, true);
    buffer.clear();
    EXPECT_EQ(events, (QStringList{"63=1", "cleared"})) << "clear emits no bufferChanged";
    EXPECT_FALSE(buffer.isChannelSet(63));
}

TEST(ChannelHighlighter, FollowsTheBufferWhileActiveAndMovesBetweenNodes)
{
    ChannelHighlightBuffer buffer(64);
    RecordingHighlighter highlighter(&buffer);
    const NodeKey a = NodeKey::ownModel(7, QStringLiteral("A"));
    const NodeKey b = NodeKey::ownModel(7, QStringLiteral("B"));
    highlighter.setNodeKey(a);
    buffer.setChannel(9, true);
    buffer.setChannel(2, true);
    EXPECT_TRUE(highlighter.calls.isEmpty()) << "inactive: the buffer only keeps its bits";
    QSignalSpy active(&highlighter, &ChannelHighlighter::activeChanged);
    // Activation clears the node and then replays the kept bits by address: 2 before 9, although 9
    // was set first. The second call changes nothing.
    highlighter.setActive(true);
    highlighter.setActive(true);
    ASSERT_EQ(active.size(), 1);
    buffer.setChannel(40, true);
    buffer.setChannel(9, false);
    // Moving clears the old node A and then switches on the remaining bits, 2 and 40, at B.
    // Setting the same key again does nothing.
    highlighter.setNodeKey(b);
    highlighter.setNodeKey(b);
    buffer.setChannel(2, false);
    buffer.setChannel(40, false); // the last bit: the clear alone, no "40 off"
    highlighter.setActive(false);
    const QString ka = a.identifier();
    const QString kb = b.identifier();
    // The two clears at B have different causes: the first is the last bit going off, the second
    // the deactivation, which clears even when the buffer is already empty.
    EXPECT_EQ(highlighter.calls, (QStringList{ka + " clear", ka + " 2 on", ka + " 9 on", ka + " 40 on", ka + " 9 off",
                                              ka + " clear", kb + " 2 on", kb + " 40 on", kb + " 2 off",
                                              kb + " clear", kb + " clear"}));
}

// Connects the controller and commits one DMX and one DALI universe for it. Tests choose between
// them by emitting their ids through patchModel.
class HighlightOnController : public DaliProjectFixture
{
protected:
    void SetUp() override
    {
        DaliProjectFixture::SetUp();
        startAndConnect();
        Archive::EditContext context;
        auto dmx = Archive::create<Universe>();
        *dmx = Universe(uint32_t(controllerId), UniverseAddress(UniverseAddress::Dmx, 0));
        dmxUniverse = dmx->objectId();
        auto dali = Archive::create<Universe>();
        *dali = Universe(uint32_t(controllerId), UniverseAddress(UniverseAddress::Dali, INTERFACE));
        daliUniverse = dali->objectId();
        context.commit();
    }
    void TearDown() override { controller.stop(); }

    QList<QByteArray> liveFrames() const { return framesOfKind(fake, NetMessage::LIVE_OUTPUT); }
    // The record as sent: after the 12-byte header and the 16-byte project id.
    static uint8_t recordByte(const QByteArray& frame, int offset) { return uint8_t(frame[28 + offset]); }

    static constexpr uint32_t INTERFACE = 3;
    Archive::ObjectId dmxUniverse = Archive::INVALID_OBJECT;
    Archive::ObjectId daliUniverse = Archive::INVALID_OBJECT;
    PatchModelStandIn patchModel;
};

TEST_F(HighlightOnController, DmxBufferFollowsTheCurrentUniverse)
{
    DmxChannelHighlightBuffer buffer(&patchModel);
    QSignalSpy changed(&buffer, &DmxChannelHighlightBuffer::bufferChanged);
    buffer.setChannels({0, {255}}, true);
    EXPECT_EQ(changed.size(), 0) << "no universe: writes are ignored";

    emit patchModel.universeAboutToChange();
    emit patchModel.universeChanged(dmxUniverse);
    ASSERT_EQ(buffer.universeId(), dmxUniverse);
    // A reference to the buffer's own record, so the later checks see its changes without asking
    // for it again.
    const LiveOutputRecord& record = buffer.record();
    EXPECT_EQ(record.kind(), UniverseAddress::Dmx);
    EXPECT_EQ(record.bytes[LiveOutputRecord::MASK_OFFSET], 0xFF);
    // 64 mask bytes make 512 bits, as many as a DMX universe has channels; the first and the last
    // byte are checked.
    EXPECT_EQ(record.bytes[LiveOutputRecord::MASK_OFFSET + 63], 0xFF);
    buffer.setChannels({10, {200, 100, 50}}, true);
    // Channel values begin at record offset 68, so the range starting at 10 fills 78, 79 and 80.
    EXPECT_EQ(record.bytes[68 + 10], 200);
    EXPECT_EQ(record.bytes[68 + 12], 50);
    // Channels 510 to 512 would pass the last index, 511. The range is dropped as a whole, not cut
    // to the part that fits.
    buffer.setChannels({510, {1, 2, 3}}, true);
    EXPECT_EQ(changed.size(), 1) << "a range past the channel data is ignored";
    // When switching off, the values count only by their number: two of them clear 10 and 11, and
    // 12 keeps its 50.
    buffer.setChannels({10, {200, 100}}, false);
    EXPECT_EQ(record.bytes[68 + 10], 0);
    EXPECT_EQ(record.bytes[68 + 12], 50);
    buffer.clearChannels();
    EXPECT_EQ(record.bytes[68 + 12], 0);
    // One signal each for the set, the unset and the clear; the rejected range added none.
    EXPECT_EQ(changed.size(), 3);

    // Leaving the universe releases it, and a DALI universe is not highlighted here.
    emit patchModel.universeAboutToChange();
    EXPECT_EQ(changed.size(), 4);
    EXPECT_EQ(record.bytes[LiveOutputRecord::MASK_OFFSET], 0);
    emit patchModel.universeChanged(daliUniverse);
    EXPECT_EQ(buffer.universeId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(buffer.protocol(), UniverseAddress::Dali);
    EXPECT_EQ(record.kind(), 0xFFFF);
    // The mask is filled again even with no DMX universe chosen, but no change is signalled, and
    // clearing the channels stays silent as well.
    EXPECT_EQ(record.bytes[LiveOutputRecord::MASK_OFFSET], 0xFF);
    buffer.clearChannels();
    EXPECT_EQ(changed.size(), 4);
}

TEST_F(HighlightOnController, DmxHighlightIsRepeatedEvery500MsAndReleasedOnce)
{
    DmxChannelHighlightBuffer buffer(&patchModel);
    emit patchModel.universeChanged(dmxUniverse);
    DmxChannelHighlighter highlighter(&buffer, &controller);
    highlighter.setNodeKey(fake.key());
    // Written before activation, so the first frame sent already carries the value.
    buffer.setChannels({4, {255}}, true);
    EXPECT_EQ(highlighter.timer()->isActive(), false) << "inactive: nothing sent";
    highlighter.setActive(true);
    EXPECT_EQ(highlighter.timer()->interval(), 500);
    EXPECT_TRUE(highlighter.timer()->isActive());
    ASSERT_TRUE(waitFor([&] { return liveFrames().size() >= 1; }));
    EXPECT_EQ(recordByte(liveFrames()[0], 68 + 4), 255);
    EXPECT_EQ(recordByte(liveFrames()[0], LiveOutputRecord::MASK_OFFSET), 0xFF);
    // Nothing changes, yet the record goes out again when the repeat timer runs out.
    EXPECT_EQ(highlighter.forceRepeat(), DmxChannelHighlighter::REPEAT_MS);
    EXPECT_TRUE(highlighter.timer()->isActive()) << "the repeat waits for the next";
    ASSERT_TRUE(waitFor([&] { return liveFrames().size() >= 2; }, 3000));
    EXPECT_EQ(liveFrames()[1], liveFrames()[0]);

    highlighter.setActive(false);
    // The second call must not send another release; the count at the end would then be 2.
    highlighter.setActive(false);
    EXPECT_FALSE(highlighter.timer()->isActive());
    ASSERT_TRUE(waitFor([&] {
        const auto frames = liveFrames();
        // An empty mask is what marks the release, so waiting for it in the last frame shows that
        // the release has arrived.
        return recordByte(frames.last(), LiveOutputRecord::MASK_OFFSET) == 0;
    }));
    EXPECT_EQ(highlighter.forceRepeat(), 0) << "no repeat is pending after the release";
    int releases = 0;
    // Counts over all frames received, so a highlight frame with its full mask adds 0 and a
    // release adds 1.
    for (const QByteArray& frame : liveFrames())
        releases += recordByte(frame, LiveOutputRecord::MASK_OFFSET + 63) == 0 ? 1 : 0;
    EXPECT_EQ(releases, 1);
}

TEST_F(HighlightOnController, DaliHighlightClearsTheBusThenDrivesTheSetAddresses)
{
    ChannelHighlightBuffer buffer(64);
    DaliBallastHighlighter highlighter(&buffer, &controller);
    const NodeController::DaliBus bus{100, 1};
    // The bus number 100 is the 0x64 at the start of both expected commands, followed by the 1.
    highlighter.setBus(bus, 0);
    highlighter.setNodeKey(fake.key());
    buffer.setChannel(3, true);
    highlighter.setActive(true);
    ASSERT_TRUE(waitFor([&] { return daliCommands(6).size() >= 2; }, 3000));
    const QList<QByteArray> sent = daliCommands(6);
    // Bus, kind 6, form, number, command 0, target 0x40, the 8 data bytes, line 0.
    EXPECT_EQ(sent[0].mid(12, 8), QByteArray::fromHex("6401060300004000"));
    // Form 1 with number 3 addresses the channel set above and has fe as its first data byte,
    // where the clear before it has form 3, number 0 and 00.
    EXPECT_EQ(sent[1].mid(12, 8), QByteArray::fromHex("64010601030040fe"));
}

} // namespace channel_highlighter_test

#include "channel_highlighter_test.moc"
