/*
 * Checks how a PixtureContainer hands out record indexes, walks them and passes through streams,
 * and ends with the stream forms of PixtureGroup. An index splits into a block, index / BLOCK, and
 * a slot, index % BLOCK. The allocation tests compare the index that comes back with the
 * bookkeeping of its block: records, free bits, used count and highest slot. The stream tests put
 * bytes together by hand for a given version, so the order of the calls on StreamBytes is itself
 * the layout under test, and a field moved there changes what is being checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "archive/legacy_streamed_data.h"
#include "archive/persistent_class.h"
#include "devices_test_support.h"
#include "output/fixture_model.h"
#include "output/free_user_numbers.h"
#include "output/pixture_container.h"
#include "output/pixture_group.h"

namespace pixture_container_test {

using devices_test::StreamBytes;

// Indexes below are written as BLOCK * block + slot, so they stay on the intended side of a block
// boundary if the block size changes. Literal indexes such as 25000 do not.
constexpr int32_t BLOCK = PixtureContainer::BLOCK_SIZE;

// The number of elements is what one allocation with this type adds to elementTotal(); the
// elements themselves stay default.
FixtureModel typeWithElements(size_t count)
{
    FixtureModel type;
    type.elements.resize(count);
    return type;
}

// The model id 3 differs from NO_FIXTURE_MODEL, so a record placed by a test cannot be mistaken
// for the default one that an unused slot reads as.
Pixture pixtureNumbered(uint32_t number)
{
    Pixture pixture;
    pixture.userNumber = number;
    pixture.fixtureModelId = 3;
    return pixture;
}

// One record as streams from version 300 hold it, framed by 256.
StreamBytes& appendRecord(StreamBytes& bytes, uint32_t number, uint32_t extra, int32_t a, int32_t b, double c,
                          uint16_t model)
{
    // The casts keep the two's complement bits of negative values: -2 goes out as FFFFFFFE.
    bytes.tag(256).u32(number).u16(extra).u32(uint32_t(a)).u32(uint32_t(b));
    // valueC goes as a double.
    quint64 bits = 0;
    // Copying the bytes takes over the bit pattern of the double; a cast would convert its value
    // to an integer instead.
    std::memcpy(&bits, &c, sizeof bits);
    // The high half goes first: 1.5 has the bits 3FF8000000000000 and is appended as 3FF80000,
    // then 00000000.
    bytes.u32(uint32_t(bits >> 32)).u32(uint32_t(bits));
    return bytes.u16(model);
}

// An index of -1 asks for the first free slot. Every call must return the next index up, and block
// 1 is touched only once block 0 is full.
TEST(PixtureContainer, AllocationFillsBlocksInOrder)
{
    const FixtureModel type = typeWithElements(3);
    PixtureContainer container;
    EXPECT_EQ(container.capacity(), 0u);
    EXPECT_EQ(container.endIndex(), 0u);
    EXPECT_EQ(container.firstUsedIndex(), -1);

    EXPECT_EQ(container.allocate(-1, pixtureNumbered(1), &type), 0);
    EXPECT_EQ(container.allocate(-1, pixtureNumbered(2), &type), 1);
    // ASSERT ends the test at the first wrong index, where EXPECT could report thousands of
    // follow-on failures.
    for (int32_t i = 2; i < BLOCK; ++i)
        ASSERT_EQ(container.allocate(-1, pixtureNumbered(uint32_t(i + 1)), &type), i);
    // Block 0 is full now, so this record lands in slot 0 of block 1. That makes BLOCK + 1 records
    // of three elements each.
    EXPECT_EQ(container.allocate(-1, pixtureNumbered(9), &type), BLOCK);
    EXPECT_EQ(container.elementTotal(), 3 * (BLOCK + 1));
    EXPECT_EQ(container.blocks()[0].usedCount, BLOCK);
    EXPECT_EQ(container.blocks()[1].usedCount, 1);
    EXPECT_EQ(container.pixel(BLOCK).userNumber, 9u);
    EXPECT_EQ(container.pixel(1).userNumber, 2u);
    // endIndex() is one past the highest used index, here BLOCK, and not the number of blocks
    // times their size.
    EXPECT_EQ(container.endIndex(), uint32_t(BLOCK + 1));
}

// Index 25000 is 2 * 10240 + 4520, so slot 4520 of block 2. Taking a single slot gives that block
// its full set of records and free bits, while the blocks before it stay empty.
TEST(PixtureContainer, AllocationAtAnIndex)
{
    const FixtureModel type = typeWithElements(1);
    PixtureContainer container;
    EXPECT_EQ(container.allocate(25000, pixtureNumbered(7), &type), 25000);
    const PixtureContainer::Block& block = container.blocks()[2];
    EXPECT_EQ(block.records.size(), size_t(BLOCK));
    EXPECT_EQ(block.freeSlots.size(), size_t(BLOCK));
    // A set bit means free, so the one used slot is the one clear bit and the count is BLOCK - 1.
    EXPECT_FALSE(block.freeSlots.test(4520));
    EXPECT_EQ(block.freeSlots.count(), size_t(BLOCK - 1));
    EXPECT_EQ(block.usedCount, 1);
    EXPECT_EQ(block.highestUsed, 4520);
    EXPECT_EQ(container.endIndex(), 25001u);
    EXPECT_TRUE(container.blocks()[0].records.empty());

    // A lower slot leaves highestUsed where it is; the first free slot is taken next
    // only in the earliest block with room.
    EXPECT_EQ(container.allocate(20500, pixtureNumbered(8), &type), 20500);
    EXPECT_EQ(container.blocks()[2].highestUsed, 4520);
    EXPECT_EQ(container.allocate(-1, pixtureNumbered(9), &type), 0);

    // An index in use, or outside the container, is refused and changes nothing.
    EXPECT_EQ(container.allocate(25000, pixtureNumbered(10), &type), -1);
    EXPECT_EQ(container.pixel(25000).userNumber, 7u);
    EXPECT_EQ(container.allocate(PixtureContainer::INDEX_LIMIT, pixtureNumbered(11), &type), -1);
    // Only -1 asks for a search; other negative indexes are refused like those past the end.
    EXPECT_EQ(container.allocate(-5, pixtureNumbered(11), &type), -1);
    // Block 2 holds 25000 and 20500. The third element belongs to index 0, and the three refused
    // calls have added nothing to either figure.
    EXPECT_EQ(container.blocks()[2].usedCount, 2);
    EXPECT_EQ(container.elementTotal(), 3);

    // An unused block reads as a default record.
    EXPECT_EQ(container.pixel(BLOCK * 7).fixtureModelId, Pixture::NO_FIXTURE_MODEL);
    EXPECT_EQ(container.pixel(-1).extraByte, 255u);
}

// Fills each index except the last but one, so that the search has to pass 49 full blocks and
// nearly all of the last one before it finds room.
TEST(PixtureContainer, AFullContainerRefuses)
{
    const FixtureModel type = typeWithElements(1);
    PixtureContainer container;
    const int32_t gap = PixtureContainer::INDEX_LIMIT - 2;
    for (int32_t i = 0; i < PixtureContainer::INDEX_LIMIT; ++i) {
        if (i != gap) {
            ASSERT_EQ(container.allocate(i, Pixture(), &type), i);
        }
    }
    // Only the gap is free now.
    EXPECT_EQ(container.allocate(-1, pixtureNumbered(5), &type), gap);
    // Taken after the gap is filled, so the refused call that follows is compared with the total
    // of a full container.
    const int32_t total = container.elementTotal();
    EXPECT_EQ(container.allocate(-1, pixtureNumbered(6), &type), -1);
    EXPECT_EQ(container.elementTotal(), total);
    EXPECT_EQ(container.endIndex(), uint32_t(PixtureContainer::INDEX_LIMIT));
}

// The indexes are allocated out of order and in far apart blocks, the last one being the very last
// slot. The walk must still rise and must skip the empty blocks between them.
TEST(PixtureContainer, UsedIndexWalks)
{
    const FixtureModel type = typeWithElements(2);
    PixtureContainer container;
    for (int32_t index : {BLOCK * 3 + 9, 4, BLOCK * 49 + BLOCK - 1, 5})
        container.allocate(index, Pixture(), &type);

    std::vector<int32_t> walked;
    // -1 ends the walk, both as the answer for an empty container and as the answer after the last
    // used index.
    for (int32_t i = container.firstUsedIndex(); i != -1; i = container.nextUsedIndex(i))
        walked.push_back(i);
    EXPECT_EQ(walked, (std::vector<int32_t>{4, 5, BLOCK * 3 + 9, PixtureContainer::INDEX_LIMIT - 1}));
    EXPECT_EQ(container.nextUsedIndex(PixtureContainer::INDEX_LIMIT - 1), -1);
    EXPECT_EQ(container.nextUsedIndex(PixtureContainer::INDEX_LIMIT - 2), PixtureContainer::INDEX_LIMIT - 1);
    // -1 is also a valid start and gives the first used index; a start below that finds nothing.
    EXPECT_EQ(container.nextUsedIndex(-1), 4);
    EXPECT_EQ(container.nextUsedIndex(-7), -1);

    // Without an element total the walks find nothing, though blocks are in use.
    PixtureContainer untyped;
    // A null type still takes slot 0 but adds no elements, which leaves a used count of 1 beside
    // an element total of 0.
    untyped.allocate(-1, Pixture(), nullptr);
    EXPECT_EQ(untyped.blocks()[0].usedCount, 1);
    EXPECT_EQ(untyped.firstUsedIndex(), -1);
    EXPECT_EQ(untyped.nextUsedIndex(-1), -1);
}

// Seven records of four elements, six in block 0 and one in block 1, so that emptying has to reach
// more than the first block.
TEST(PixtureContainer, CapacityBelowTheUsedCountEmpties)
{
    const FixtureModel type = typeWithElements(4);
    PixtureContainer container;
    for (int i = 0; i < 7; ++i)
        container.allocate(i == 6 ? BLOCK : -1, Pixture(), &type);

    // The copy is made before either capacity changes, so both cases start from the same seven
    // records.
    PixtureContainer kept = container;
    kept.setCapacity(7);
    EXPECT_EQ(kept.capacity(), 7u);
    EXPECT_EQ(kept.usedTotal(), 7u);
    EXPECT_EQ(kept.elementTotal(), 28);

    // Five is less than the seven in use. The container does not trim to fit: it drops all
    // records, clears each block and still takes the new capacity.
    container.setCapacity(5);
    EXPECT_EQ(container.capacity(), 5u);
    EXPECT_EQ(container.usedTotal(), 0u);
    EXPECT_EQ(container.elementTotal(), 0);
    for (const PixtureContainer::Block& block : container.blocks()) {
        EXPECT_TRUE(block.records.empty());
        EXPECT_TRUE(block.freeSlots.empty());
        EXPECT_EQ(block.highestUsed, -1);
    }
    EXPECT_EQ(container.endIndex(), 0u);
}

// The values are picked to show width and sign: a number of three bytes, a negative valueA, a
// valueB too large for 16 bits, and a valueC that float and double both hold exactly.
TEST(PixtureContainer, CurrentStreamForm)
{
    const FixtureModel type = typeWithElements(2);
    PixtureContainer container;
    container.setCapacity(300);
    Pixture pixture;
    pixture.userNumber = 0x123456;
    pixture.extraByte = 0x7F;
    pixture.valueA = -2;
    pixture.valueB = 70000;
    pixture.valueC = 1.5f;
    pixture.fixtureModelId = 4;
    container.allocate(0, pixture, &type);

    // Capacity; block 0 with its count, all 10240 records, its free bits and its
    // highest slot; then 49 unused blocks; then the element total.
    StreamBytes expected;
    expected.u32(300).u16(1).tag(6).u32(uint32_t(BLOCK));
    appendRecord(expected, 0x123456, 0x7F, -2, 70000, 1.5, 4);
    // Free slots are written too, as default records: extra 0xFF and model 0xFFFF. Leaving them
    // out would shift the free bits that follow.
    for (int i = 1; i < BLOCK; ++i)
        appendRecord(expected, 0, 0xFF, 0, 0, 0.0, 0xFFFF);
    // Bits are packed from the lowest up. Slot 0 is used, so the first byte is 0xFE, and the other
    // 1279 of the 10240 / 8 bytes are 0xFF. The final 0 is the highest used slot.
    expected.tag(24).u32(uint32_t(BLOCK)).u8(0xFE).append(QByteArray(BLOCK / 8 - 1, '\xFF')).u16(0);
    for (int b = 1; b < PixtureContainer::BLOCK_COUNT; ++b)
        expected.u16(0);
    expected.u32(2);
    const QByteArray bytes = devices_test::bytesOf(container);
    // The sizes are compared first, as a missing field shows there at once. The contents are then
    // compared as a plain truth value, which keeps a failure from printing some 266000 bytes.
    ASSERT_EQ(bytes.size(), expected.bytes().size());
    EXPECT_TRUE(bytes == expected.bytes());
}

// One set of expectations serves the binary copy, the text copy and the clone. The two records sit
// in blocks 0 and 20, and three elements each make the total of 6.
TEST(PixtureContainer, RoundTrips)
{
    const FixtureModel type = typeWithElements(3);
    PixtureContainer container;
    container.setCapacity(100000);
    Pixture pixture = pixtureNumbered(0xFFFFFF);
    pixture.extraByte = 1;
    pixture.valueC = -0.25f;
    container.allocate(3, pixture, &type);
    container.allocate(BLOCK * 20 + 17, pixtureNumbered(12), &type);

    const QByteArray bytes = devices_test::bytesOf(container);
    const auto expectSame = [&](const PixtureContainer& copy, const char* what) {
        EXPECT_EQ(copy.capacity(), 100000u) << what;
        EXPECT_EQ(copy.elementTotal(), 6) << what;
        EXPECT_EQ(copy.pixel(3), pixture) << what;
        EXPECT_EQ(copy.pixel(BLOCK * 20 + 17).userNumber, 12u) << what;
        EXPECT_EQ(copy.blocks()[20].highestUsed, 17) << what;
        EXPECT_EQ(copy.endIndex(), uint32_t(BLOCK * 20 + 18)) << what;
        // Writing the copy again and comparing bytes also covers what the lines above do not look
        // at, such as the free bits and the default records.
        EXPECT_EQ(devices_test::bytesOf(copy), bytes) << what;
    };
    expectSame(devices_test::readAs<PixtureContainer>(bytes), "binary");
    expectSame(devices_test::textCopy(container), "text");
    const std::unique_ptr<Archive::ObjectBase> clone(container.clone());
    expectSame(dynamic_cast<const PixtureContainer&>(*clone), "clone");
}

// The number is stored as AB000005 and read as 5: only its low 24 bits count. The extra value has
// a field of its own from version 198, and valueC changes from a 16-bit integer to a double at
// 300.
TEST(PixtureContainer, ExtraByteAndValueCByVersion)
{
    // One used block of one record, with a short bit vector: the slots it leaves out
    // are free.
    const auto container = [](uint16_t version) {
        StreamBytes bytes;
        bytes.u32(9).u16(1).tag(6).u32(1).tag(256).u32(0xAB000005);
        if (version >= 198)
            bytes.u16(0x0042);
        bytes.u32(1).u32(2);
        if (version >= 300)
            bytes.hex("4004000000000000"); // 2.5
        else
            bytes.u16(7);
        // One bit, clear, marks slot 0 as used; the highest used slot after it is 0.
        bytes.u16(3).tag(24).u32(1).u8(0).u16(0);
        for (int b = 1; b < PixtureContainer::BLOCK_COUNT; ++b)
            bytes.u16(0);
        return devices_test::readAs<PixtureContainer>(bytes.u32(1), version);
    };
    PixtureContainer v250 = container(250);
    EXPECT_EQ(v250.pixel(0).userNumber, 5u);
    EXPECT_EQ(v250.pixel(0).extraByte, 0x42u);
    EXPECT_EQ(v250.pixel(0).valueC, 7.0f);
    EXPECT_EQ(v250.blocks()[0].freeSlots.size(), size_t(BLOCK));
    // The vector held one bit but the block has BLOCK slots, so the read must fill up the rest as
    // free. The allocation below then finds slot 1.
    EXPECT_EQ(v250.blocks()[0].freeSlots.count(), size_t(BLOCK - 1));
    EXPECT_EQ(v250.allocate(-1, Pixture(), nullptr), 1);
    EXPECT_EQ(container(300).pixel(0).valueC, 2.5f);
}

// This form has no blocks, used counts or highest slots, so the reader has to derive them from the
// bits: two clear bits give usedTotal() 2, and the upper one gives highestUsed 3.
TEST(PixtureContainer, FlatRecordsOfVersion150)
{
    // Four records and a bit vector in which indexes 1 and 3 are used.
    StreamBytes bytes;
    bytes.u32(50).tag(6).u32(4);
    for (uint32_t i = 0; i < 4; ++i)
        bytes.tag(256).u32(10 + i).u32(0).u32(0).u16(0).u16(2);
    // 0b0101 sets bits 0 and 2, which are the free slots, even though their records were written
    // with numbers as well.
    bytes.tag(24).u32(4).u8(0b0101).u32(8);
    const PixtureContainer container = devices_test::readAs<PixtureContainer>(bytes, 150);
    EXPECT_EQ(container.capacity(), 50u);
    EXPECT_EQ(container.usedTotal(), 2u);
    EXPECT_EQ(container.pixel(1).userNumber, 11u);
    EXPECT_EQ(container.pixel(3).userNumber, 13u);
    EXPECT_EQ(container.pixel(1).extraByte, 255u);
    EXPECT_EQ(container.blocks()[0].highestUsed, 3);
    EXPECT_EQ(container.elementTotal(), 8);
    EXPECT_EQ(container.firstUsedIndex(), 1);
    EXPECT_EQ(container.nextUsedIndex(1), 3);
}

// These streams carry no capacity and no blocks. Their records go to a section of the shared
// collector, and the container itself stays empty.
TEST(PixtureContainer, TheOldestStreamsGoToTheCollector)
{
    FreeUserNumbers numbers(100);
    const QByteArray numberBytes =
        lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, numbers); }, 60);
    const auto legacyStream = [&](uint16_t version) {
        StreamBytes bytes;
        bytes.tag(34).u32(2);
        for (uint32_t i = 0; i < 2; ++i) {
            bytes.tag(256);
            // From version 68 a record starts with its number and a further value closes the
            // stream. That 99 must not turn up as the capacity, which is checked to be 0.
            if (version >= 68)
                bytes.u32(20 + i);
            bytes.u32(1).u32(2).u16(3).u16(uint32_t(i == 0 ? 6 : 0xFFFF));
        }
        bytes.append(numberBytes);
        if (version >= 68)
            bytes.u32(99);
        return QByteArray(bytes);
    };

    for (uint16_t version : {60, 68}) {
        SCOPED_TRACE(version);
        auto collector = std::make_shared<LegacyStreamedData>();
        PixtureContainer container;
        EXPECT_TRUE(lx_objects_test::readBinary(legacyStream(version), version, [&](InStream& in) {
            // Context value 0 is the key under which the section files these records, hence the
            // at(4) below. Both context values have to be set before read() is called.
            in.setContextValue(0, QVariant(uint(4)));
            in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(collector));
            container.read(in);
        }));
        EXPECT_EQ(container.usedTotal(), 0u);
        EXPECT_EQ(container.elementTotal(), 0);
        EXPECT_EQ(container.capacity(), 0u);
        const PixtureContainerLegacy* legacy = collector->findSection<PixtureContainerLegacy>();
        ASSERT_NE(legacy, nullptr);
        const std::vector<Pixture>& buffer = legacy->legacyPixels.at(4);
        // The buffer has a fixed length whatever the stream holds. Two records were written, so
        // the one at position 2 is still a default record.
        ASSERT_EQ(buffer.size(), size_t(PixtureContainerLegacy::LEGACY_RECORD_COUNT));
        EXPECT_EQ(buffer[0].userNumber, version >= 68 ? 20u : 0u);
        EXPECT_EQ(buffer[0].fixtureModelId, 6);
        EXPECT_EQ(buffer[0].valueC, 3.0f);
        EXPECT_EQ(buffer[1].fixtureModelId, Pixture::NO_FIXTURE_MODEL);
        EXPECT_EQ(buffer[2], Pixture());
    }

    // Without a collector the records are read and dropped.
    const PixtureContainer dropped = devices_test::readAs<PixtureContainer>(legacyStream(68), 68);
    EXPECT_EQ(dropped.usedTotal(), 0u);
}

// The block holds two records too many. They must be read past and not just ignored, or the free
// bits after them would be taken from the wrong place.
TEST(PixtureContainer, OverlongBlockVectorsKeepTheirFirstRecords)
{
    StreamBytes bytes;
    bytes.u32(0).u16(1).tag(6).u32(uint32_t(BLOCK + 2));
    for (int i = 0; i < BLOCK + 2; ++i)
        appendRecord(bytes, uint32_t(i), 0, 0, 0, 0.0, 1);
    bytes.tag(24).u32(1).u8(0).u16(0);
    for (int b = 1; b < PixtureContainer::BLOCK_COUNT; ++b)
        bytes.u16(0);
    const PixtureContainer container = devices_test::readAs<PixtureContainer>(bytes.u32(1));
    EXPECT_EQ(container.blocks()[0].records.size(), size_t(BLOCK));
    // This slot is free, since the bit vector covers slot 0 alone, yet pixel() returns the record
    // that was read into it.
    EXPECT_EQ(container.pixel(BLOCK - 1).userNumber, uint32_t(BLOCK - 1));
}

TEST(PixtureContainer, DamagedRecordsRaise)
{
    // A second record framed by another type, and a block that claims more records than
    // follow.
    const auto stream = [](uint32_t secondTag, uint32_t count) {
        StreamBytes bytes;
        bytes.u32(0).u16(1).tag(6).u32(count);
        appendRecord(bytes, 1, 0, 0, 0, 0.0, 1);
        StreamBytes second;
        appendRecord(second, 2, 0, 0, 0, 0.0, 1);
        QByteArray record = second;
        // Overwrites the two bytes of the frame tag, high byte first: 256 is 01 00 and 255 is 00
        // FF.
        record[0] = char(secondTag >> 8);
        record[1] = char(secondTag);
        return QByteArray(bytes).append(record);
    };
    // The first row has the right count but a wrong tag; the second has the right tag but promises
    // 100 records where two follow.
    for (const auto& row : {std::pair<uint32_t, uint32_t>{255, 2}, {256, 100}}) {
        const uint32_t tag = row.first;
        const uint32_t count = row.second;
        PixtureContainer container;
        EXPECT_NE(lx_objects_test::runtimeErrorText([&] {
                      lx_objects_test::readBinary(stream(tag, count), currentStreamVersion,
                                                  [&](InStream& in) { container.read(in); });
                  }),
                  "(nothing raised)")
            << tag << " " << count;
    }
}

// A string is written as its length in bytes and then UTF-16, so "G" is 00000002 0047. The member
// 0xFFFFFFFF has to survive as an ordinary value.
TEST(PixtureGroup, StreamForms)
{
    PixtureGroup group;
    EXPECT_EQ(group.groupFlags(), 0);
    EXPECT_EQ(group.groupValue(), -1);
    EXPECT_TRUE(group.members().empty());

    group.setUserObjectId(UserObjectId(2, QStringLiteral("G")));
    group.setGroupFlags(5);
    group.setGroupValue(300);
    group.setMembers({7, 0xFFFFFFFF});
    const QByteArray expected = QByteArray::fromHex(
        "01b9" "00000002" "00000002" "0047" // UserObjectId 2, "G"
        "05"                               // groupFlags
        "0000012c"                         // groupValue
        "0006" "00000002" "00000007" "ffffffff"); // members, bare values
    EXPECT_EQ(devices_test::bytesOf(group).toHex(), expected.toHex());
    // Reading and writing again compares all fields at once, without relying on the getters.
    EXPECT_EQ(devices_test::bytesOf(devices_test::readAs<PixtureGroup>(expected)), expected);
    EXPECT_EQ(devices_test::bytesOf(devices_test::textCopy(group)), expected);
    const std::unique_ptr<Archive::ObjectBase> clone(group.clone());
    EXPECT_EQ(devices_test::bytesOf(dynamic_cast<const PixtureGroup&>(*clone)), expected);

    // Before 535 no flags; before 300 the number, then the name, unframed.
    const QByteArray v534 = QByteArray::fromHex("01b9" "00000002" "00000002" "0047" "0000012c" "0006" "00000000");
    // These bytes lack the flags byte. A reader that still took one would shift the group value
    // and the members after it.
    EXPECT_EQ(devices_test::readAs<PixtureGroup>(v534, 534).groupFlags(), 0);
    const PixtureGroup v299 =
        devices_test::readAs<PixtureGroup>(StreamBytes().u32(70000).string(QStringLiteral("Old")).u32(1).tag(6).u32(0),
                                           299);
    EXPECT_EQ(v299.userObjectId(), UserObjectId(70000, QStringLiteral("Old")));
    EXPECT_EQ(v299.groupValue(), 1);
}

} // namespace pixture_container_test
