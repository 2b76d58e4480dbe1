/*
 * Checks how DALI frames are built, packed into one 32-bit word and unpacked again, with the
 * expected values written out in hex so that a change of bit layout shows up. The builders of
 * Part102 and Part103 turn an address and an opcode into a Frame, and packFrame() and
 * unpackFrame() carry it to and from the word. Addresses have a test of their own, because the two
 * parts differ in their group range. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <QtCore/QString>

#include "dali/dali_frame.h"
#include "dali/dali_part102.h"
#include "dali/dali_part103.h"

namespace dali_frame_test {

using Dali::Frame;
namespace P102 = Dali::Part102;
namespace P103 = Dali::Part103;

// The word as the four bytes a DALI command carries, most significant first.
std::array<uint8_t, 4> wordBytes(uint32_t word)
{
    // The shifts fix the byte order whatever the machine's own is, and the casts keep the low
    // eight bits.
    return {uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
}

TEST(DaliFrame, PackedWordsByHand)
{
    // QUERY STATUS (144) to short address 5: address byte 0000101 1, answer expected.
    const Frame query = P102::command(P102::Address::shortAddress(5), 144);
    // The fields run data, size in bits, priority, answer expected. Opcode 144 is 0x90 in the low
    // byte.
    EXPECT_EQ(query, (Frame{0x0B90, 16, 1, true}));
    // 0x48 is 0100 1000 in binary: bit 30 for the expected answer, priority 1 in bits 27-29, and
    // size code 0, meaning 16 bits, in bits 25-26.
    EXPECT_EQ(wordBytes(Dali::packFrame(query)), (std::array<uint8_t, 4>{0x48, 0x00, 0x0B, 0x90}));

    // A 24-bit frame with priority 1 and no answer: size code 1 in bits 25-26, priority in 27-29.
    const Frame dtr0 = P103::specialCommand(0x30, 7);
    EXPECT_EQ(dtr0, (Frame{0xC13007, 24, 1, false}));
    EXPECT_EQ(Dali::packFrame(dtr0), 0x0AC13007u);
    EXPECT_EQ((Dali::packFrame(dtr0) >> 25) & 3, 1u);
    EXPECT_EQ((Dali::packFrame(dtr0) >> 27) & 7, 1u);

    // START QUIESCENT MODE as the two 25-bit frames.
    EXPECT_EQ(P102::wideFrameA(P102::Address::broadcast(), 0x76), (Frame{0x7FF76, 25, 1, false}));
    // Form B differs from form A in the top bits alone: 0x80000 in place of 0x60000, above the
    // same 0x1FF76.
    EXPECT_EQ(P102::wideFrameB(P102::Address::broadcast(), 0x76), (Frame{0x9FF76, 25, 1, false}));
    // 0x0C is 0000 1100 in binary: priority 1 again, and size code 2 for 25 bits.
    EXPECT_EQ(Dali::packFrame(P102::wideFrameA(P102::Address::broadcast(), 0x76)), 0x0C07FF76u);
}

TEST(DaliFrame, PackAndUnpackRoundTrip)
{
    // Between them these frames use all four sizes, both ends of the priority range 0-7 and a full
    // 25 bits of data.
    const Frame frames[] = {Frame(), Frame{0x1FFFFFF, 25, 7, true}, Frame{0xABCDE, 20, 3, false},
                            Frame{0x123456, 24, 1, true}, Frame{0xFFFF, 16, 0, false}};
    for (const Frame& frame : frames) {
        const uint32_t word = Dali::packFrame(frame);
        // Bit 31 belongs to no field, so it stays clear even when data, priority and answer are
        // all ones.
        EXPECT_EQ(word >> 31, 0u);
        EXPECT_EQ(Dali::unpackFrame(word), frame) << std::hex << word;
    }
    // A size the word cannot name packs as 16 bits; data beyond 25 bits is cut.
    EXPECT_EQ(Dali::unpackFrame(Dali::packFrame(Frame{0xFE000001, 8, 9, false})), (Frame{1, 16, 1, false}));
    // Bit 31 is ignored on the way back, and size code 3 reads as 20 bits while the data keeps all
    // 25. Priority 9 in the check above came back as 1, its low three bits.
    EXPECT_EQ(Dali::unpackFrame(0xFFFFFFFF), (Frame{0x1FFFFFF, 20, 7, true}));
}

TEST(DaliFrame, AddressValidityAndBytes)
{
    // One address tried against both parts. An invalid address still has a byte, that of number 0
    // of its type.
    struct Row
    {
        Dali::AddressType type;
        uint8_t value;
        bool valid102;
        uint8_t byte102;
        bool valid103;
        uint8_t byte103;
    };
    // Group 16 separates the parts: Part102 ends at 15 and falls back to 0x81, while Part103 goes
    // on to 31 and gives 0x80 | 16 << 1 | 1 = 0xA1. The broadcast rows pass 9 to show that their
    // number is ignored.
    const Row rows[] = {
        {Dali::ShortAddress, 0, true, 0x01, true, 0x01},      {Dali::ShortAddress, 63, true, 0x7F, true, 0x7F},
        {Dali::ShortAddress, 64, false, 0x01, false, 0x01},   {Dali::GroupAddress, 15, true, 0x9F, true, 0x9F},
        {Dali::GroupAddress, 16, false, 0x81, true, 0xA1},    {Dali::GroupAddress, 32, false, 0x81, false, 0x81},
        {Dali::BroadcastAddress, 9, true, 0xFF, true, 0xFF}, {Dali::BroadcastUnaddressed, 9, true, 0xFD, true, 0xFD},
    };
    for (const Row& row : rows) {
        const P102::Address a102(row.type, row.value);
        const P103::Address a103(row.type, row.value);
        EXPECT_EQ(a102.valid, row.valid102) << row.type << ' ' << int(row.value);
        EXPECT_EQ(a102.toByte(), row.byte102) << row.type << ' ' << int(row.value);
        EXPECT_EQ(a103.valid, row.valid103) << row.type << ' ' << int(row.value);
        EXPECT_EQ(a103.toByte(), row.byte103) << row.type << ' ' << int(row.value);
    }
    EXPECT_EQ(P102::Address::broadcast().value, 31);
    EXPECT_EQ(P102::Address::broadcastUnaddressed().value, 30);
    // With true, the lowest bit of the byte is cleared: 0xFD becomes 0xFC and 0x0B becomes 0x0A.
    EXPECT_EQ(P102::Address::broadcastUnaddressed().toByte(true), 0xFC);
    EXPECT_EQ(P102::Address::broadcast().toByte(true), 0xFE);
    EXPECT_EQ(P102::Address::shortAddress(5).toByte(true), 0x0A);
}

TEST(DaliFrameDeathTest, AnUnknownAddressTypeEndsTheProcess)
{
    // EXPECT_DEATH runs the constructor in a child process and matches its error output, so the
    // test run itself goes on.
    EXPECT_DEATH(P102::Address(Dali::AddressType(4), 0), "Unexpected Dali::AddressType");
    EXPECT_DEATH(P103::Address(Dali::AddressType(7), 0), "Unexpected Dali::AddressType");
}

TEST(DaliFrame, Part102Builders)
{
    const P102::Address five = P102::Address::shortAddress(5);
    // These are the edges of the answering range: 144 and 197 expect an answer, 143 and 198 do
    // not.
    EXPECT_TRUE(P102::command(five, 197).answerExpected);
    EXPECT_FALSE(P102::command(five, 198).answerExpected);
    EXPECT_TRUE(P102::command(five, 255).answerExpected);
    EXPECT_FALSE(P102::command(five, 143).answerExpected);
    EXPECT_EQ(P102::command(P102::Address::group(3), 0x10).data, 0x8710u);

    for (const uint8_t opcode : {0xA9, 0xB9, 0xBB, 0xC7})
        EXPECT_TRUE(P102::specialCommand(opcode, 0).answerExpected) << int(opcode);
    EXPECT_FALSE(P102::specialCommand(0xB5, 0x12).answerExpected);
    // A special command has no address, so the opcode takes the upper byte and the data the lower
    // one.
    EXPECT_EQ(P102::specialCommand(0xB5, 0x12).data, 0xB512u);
    EXPECT_EQ(P102::enableDeviceType(8), (Frame{0xC108, 16, 1, false}));
    EXPECT_TRUE(P102::applicationCommand(five, 241).answerExpected);
    EXPECT_TRUE(P102::applicationCommand(five, 253).answerExpected);
    EXPECT_FALSE(P102::applicationCommand(five, 240).answerExpected);
    EXPECT_FALSE(P102::applicationCommand(five, 254).answerExpected);

    // The data byte is not simply toByte(): unaddressed gives 0xFF instead of 0xFD, and broadcast
    // gives 0x00 instead of 0xFF. A group gives the same word as broadcast.
    EXPECT_EQ(P102::initialise(P102::Address::broadcastUnaddressed()).data, 0xA5FFu);
    EXPECT_EQ(P102::initialise(five).data, 0xA50Bu);
    EXPECT_EQ(P102::initialise(P102::Address::broadcast()).data, 0xA500u);
    EXPECT_EQ(P102::initialise(P102::Address::group(1)).data, 0xA500u);
    EXPECT_EQ(P102::programShortAddress(five).data, 0xB70Bu);
    EXPECT_EQ(P102::programShortAddress(P102::Address::broadcast()).data, 0xB700u);

    // The new address 9 goes first as data, 9 << 1 | 1 = 0x13. The command to the old address 2,
    // byte 0x05, relies on that data and follows twice.
    const auto frames = P102::setShortAddressFrames(P102::Address::shortAddress(2), P102::Address::shortAddress(9));
    EXPECT_EQ(frames[0], (Frame{0xA313, 16, 1, false}));
    EXPECT_EQ(frames[1], (Frame{0x0580, 16, 1, false}));
    EXPECT_EQ(frames[2], frames[1]);

    // The answer flag depends on the form as well as the opcode: 104 is answered in form A, 110 in
    // form B.
    EXPECT_TRUE(P102::wideFrameA(five, 104).answerExpected);
    EXPECT_FALSE(P102::wideFrameB(five, 104).answerExpected);
    EXPECT_TRUE(P102::wideFrameB(five, 110).answerExpected);
    EXPECT_FALSE(P102::wideFrameA(five, 110).answerExpected);
    EXPECT_TRUE(P102::wideFrameA(five, 48).answerExpected);
    // 0x0B << 9 is 0x1600, so the whole word is 0x61730.
    EXPECT_EQ(P102::wideFrameA(five, 48).data, 0x60000u | (0x0Bu << 9) | 0x100 | 48);
}

TEST(DaliFrame, Part103Builders)
{
    const P103::Address five = P103::Address::shortAddress(5);
    // The number is cut to five bits, 37 & 31 = 5, and joined to the first field, 32 | 3 = 35.
    // With 254 or 1 in the first field the number is ignored.
    EXPECT_EQ((P103::Instance{0, 37}).toByte(), 5);
    EXPECT_EQ((P103::Instance{32, 3}).toByte(), 35);
    EXPECT_EQ((P103::Instance{254, 7}).toByte(), 254);
    EXPECT_EQ((P103::Instance{1, 7}).toByte(), 1);

    // The three bytes are address 0x0B, instance 0xFE, which a default Instance gives, and opcode
    // 0x14.
    EXPECT_EQ(P103::command(five, P103::Instance{}, 0x14), (Frame{0x0BFE14, 24, 1, false}));
    EXPECT_TRUE(P103::command(five, P103::Instance{}, 48).answerExpected);
    EXPECT_TRUE(P103::command(five, P103::Instance{}, 72).answerExpected);
    EXPECT_FALSE(P103::command(five, P103::Instance{}, 73).answerExpected);
    EXPECT_TRUE(P103::command(five, P103::Instance{}, 146).answerExpected);
    EXPECT_FALSE(P103::command(five, P103::Instance{}, 147).answerExpected);
    for (const uint8_t opcode : {3, 9, 10, 32, 0xC5})
        EXPECT_TRUE(P103::specialCommand(opcode, 0).answerExpected) << int(opcode);
    EXPECT_FALSE(P103::specialCommand(7, 0).answerExpected);

    // Unlike in Part102, a short address goes in as its bare number, 0x05 and not 0x0B. A group
    // has no form here and yields a default Frame.
    EXPECT_EQ(P103::initialise(P103::Address::broadcastUnaddressed()).data, 0xC1017Fu);
    EXPECT_EQ(P103::initialise(five).data, 0xC10105u);
    EXPECT_EQ(P103::initialise(P103::Address::broadcast()).data, 0xC101FFu);
    EXPECT_EQ(P103::initialise(P103::Address::group(2)), Frame());

    const auto moved = P103::setShortAddressFrames(P103::Address::shortAddress(2), P103::Address::shortAddress(9));
    EXPECT_EQ(moved[0].data, 0xC13009u);
    EXPECT_EQ(moved[1].data, 0x05FE14u);
    EXPECT_EQ(moved[2], moved[1]);

    // 0x8421 is split into 0x21 under opcode 0x31 and 0x84 under 0x32. Both must be sent before
    // the command that uses them, which comes twice.
    const auto groups = P103::addToDeviceGroupsHigh(five, 0x8421);
    EXPECT_EQ(groups[0].data, 0xC13121u);
    EXPECT_EQ(groups[1].data, 0xC13284u);
    EXPECT_EQ(groups[2].data, 0x0BFE1Au);
    EXPECT_EQ(groups[3], groups[2]);
    EXPECT_EQ(P103::addToDeviceGroupsLow(five, 1)[2].data & 0xFF, 0x19u);
    EXPECT_EQ(P103::removeFromDeviceGroupsLow(five, 1)[2].data & 0xFF, 0x1Bu);
    EXPECT_EQ(P103::removeFromDeviceGroupsHigh(five, 1)[2].data & 0xFF, 0x1Cu);

    // The 24-bit filter goes out lowest byte first in three data frames, then the command to
    // instance 2 follows twice.
    const auto filter = P103::setEventFilterFrames(five, P103::Instance{0, 2}, 0x030201);
    EXPECT_EQ(filter[0].data, 0xC13001u);
    EXPECT_EQ(filter[1].data, 0xC13102u);
    EXPECT_EQ(filter[2].data, 0xC13203u);
    EXPECT_EQ(filter[3].data, 0x0B0268u);
    EXPECT_EQ(filter[4], filter[3]);
}

TEST(DaliFrame, SendTwiceCountsAndTargetBytes)
{
    // All 256 opcodes are tried, so one wrongly added to or missing from the set fails. The
    // counter is an int because a uint8_t would wrap before reaching 256 and the loop would not
    // end.
    for (int opcode = 0; opcode < 256; ++opcode) {
        const bool twice = opcode == 0 || opcode == 1 || opcode == 16 || opcode == 17 ||
                           (opcode >= 20 && opcode <= 33) || (opcode >= 97 && opcode <= 104);
        EXPECT_EQ(P103::isSendTwice(uint8_t(opcode)), twice) << opcode;
    }
    using Dali::FrameType;
    EXPECT_EQ(Dali::addressCount(FrameType::ControlGear, Dali::ShortAddress), 64);
    EXPECT_EQ(Dali::addressCount(FrameType::ControlDevice, Dali::ShortAddress), 64);
    EXPECT_EQ(Dali::addressCount(FrameType::ControlGear, Dali::GroupAddress), 16);
    EXPECT_EQ(Dali::addressCount(FrameType::Wide, Dali::GroupAddress), 16);
    EXPECT_EQ(Dali::addressCount(FrameType::ControlDevice, Dali::GroupAddress), 32);
    EXPECT_EQ(Dali::addressCount(FrameType::Short20, Dali::GroupAddress), 0);
    EXPECT_EQ(Dali::addressCount(FrameType::ControlGear, Dali::BroadcastAddress), 0);

    // A first argument of 255 gives 16 here. Otherwise the second argument goes into bits 6-7, as
    // in 3 << 6 | 3 = 0xC3.
    EXPECT_EQ(Dali::targetByte(255, 0), 16);
    EXPECT_EQ(Dali::targetByte(7, 0), 7);
    EXPECT_EQ(Dali::targetByte(0, 1), 0x40);
    EXPECT_EQ(Dali::targetByte(3, 3), 0xC3);
    EXPECT_EQ(Dali::targetByte(255, 4), 16);
}

TEST(DaliFrame, InstanceTypeNames)
{
    EXPECT_EQ(P103::instanceTypeName(0), QStringLiteral("Generic"));
    EXPECT_EQ(P103::instanceTypeName(1), QStringLiteral("Push Button"));
    EXPECT_EQ(P103::instanceTypeName(6), QStringLiteral("General Purpose Sensor"));
    EXPECT_EQ(P103::instanceTypeName(7), QStringLiteral("Other (Part 307)"));
    // From 7 to 254 the part is 300 plus the number, so 254 gives 554, while 255 has a text of its
    // own.
    EXPECT_EQ(P103::instanceTypeName(254), QStringLiteral("Other (Part 554)"));
    EXPECT_EQ(P103::instanceTypeName(255), QStringLiteral("???"));
}

} // namespace dali_frame_test
