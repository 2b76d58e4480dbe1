/*
 * Checks the file uuids and the target of a FrameArray. Slots run from -1 to 39 and are stored one
 * place higher in an array of 41. The stream tests compare the current form byte by byte, then
 * read a series of older layouts and an array that is longer than the slots allow.
 */
#include <gtest/gtest.h>

#include <memory>

#include "devices_test_support.h"
#include "output/frame_array.h"

namespace frame_array_test {

using devices_test::StreamBytes;

// The bytes run upwards from 01 to 10 in hex, and kSecond continues with 11, so a swapped or
// shifted uuid is easy to recognise in a failed comparison.
const QUuid kFirst(QStringLiteral("{01020304-0506-0708-090a-0b0c0d0e0f10}"));
const QUuid kSecond(QStringLiteral("{11121314-1516-1718-191a-1b1c1d1e1f20}"));

TEST(FrameArray, NewFrameArrays)
{
    const FrameArray untargeted;
    // Only slot -1 starts with a uuid. It is newly generated, which is why the two arrays below
    // must differ.
    EXPECT_FALSE(untargeted.fileUuid(-1).isNull());
    for (int slot = 0; slot < 40; ++slot)
        EXPECT_TRUE(untargeted.fileUuid(slot).isNull()) << slot;
    EXPECT_EQ(untargeted.targetArray(), -1);
    EXPECT_EQ(untargeted.targetObject(), -1);

    const FrameArray targeted(8, 12);
    EXPECT_EQ(targeted.targetArray(), 8);
    EXPECT_EQ(targeted.targetObject(), 12);
    EXPECT_NE(targeted.fileUuid(-1), untargeted.fileUuid(-1));
}

TEST(FrameArray, FileSlots)
{
    FrameArray frames(8, 1);
    // Taken as a copy, so it still holds the old value after slot -1 is renewed.
    const QUuid main = frames.fileUuids()[0];
    EXPECT_EQ(frames.fileUuid(-1), main);

    frames.renewFileUuid(5);
    frames.renewFileUuid(6);
    const QUuid six = frames.fileUuid(6);
    EXPECT_FALSE(frames.fileUuid(5).isNull());
    // Clearing slot 5 must leave its neighbour 6 and the main slot as they were.
    frames.clearFileUuid(5);
    EXPECT_TRUE(frames.fileUuid(5).isNull());
    EXPECT_EQ(frames.fileUuid(6), six);
    EXPECT_EQ(frames.fileUuid(-1), main);

    frames.renewFileUuid(-1);
    EXPECT_NE(frames.fileUuid(-1), main);

    // Slots outside -1 to 39 hold nothing and take nothing.
    frames.renewFileUuid(40);
    frames.renewFileUuid(-2);
    EXPECT_TRUE(frames.fileUuid(40).isNull());
    EXPECT_TRUE(frames.fileUuid(-2).isNull());
    EXPECT_EQ(frames.fileUuids()[7], six); // slot s lives at s + 1
}

TEST(FrameArray, CurrentStreamForm)
{
    FrameArray frames(8, 3);
    // A new array has a generated uuid in this slot, which no fixed byte string could match. Once
    // it is cleared, all 41 uuids are null and the stream is predictable.
    frames.clearFileUuid(-1);
    const QByteArray expected = StreamBytes()
                                    .tag(34).u32(41)               // array value of 41 uuids
                                    .append(QByteArray(41 * 16, '\0')) // all null
                                    .u32(8).u32(3);                // target array and object
    EXPECT_EQ(devices_test::bytesOf(frames).toHex(), expected.toHex());

    frames.renewFileUuid(-1);
    // With -1 and 39 filled, the first and the last place of the array are both covered.
    frames.renewFileUuid(39);
    const QByteArray bytes = devices_test::bytesOf(frames);
    const FrameArray binary = devices_test::readAs<FrameArray>(bytes);
    EXPECT_EQ(binary.fileUuids(), frames.fileUuids());
    EXPECT_EQ(binary.targetArray(), 8);
    EXPECT_EQ(binary.targetObject(), 3);
    EXPECT_EQ(devices_test::bytesOf(devices_test::textCopy(frames)), bytes);
    const std::unique_ptr<Archive::ObjectBase> clone(frames.clone());
    EXPECT_EQ(devices_test::bytesOf(dynamic_cast<const FrameArray&>(*clone)), bytes);
}

TEST(FrameArray, EveryOldLayout)
{
    struct Row
    {
        uint16_t version;
        QByteArray bytes;
        bool keepsUuid; // slot -1 holds kFirst; otherwise a fresh uuid
        int32_t targetArray;
        int32_t targetObject;
    };
    // A framed map with two entries, which the read has to pass over without keeping anything.
    const QByteArray droppedMap = StreamBytes().tag(8).u32(2).u32(1).u32(2).u32(3).u32(4);
    const QByteArray twoUuids = StreamBytes().tag(34).u32(2).append(kFirst.toRfc4122()).append(kSecond.toRfc4122());
    // The layouts do not follow one line: 115 and 130 hold a uuid and a target object, while 122
    // between them has the map again, as 100 does. From 150 an array of uuids replaces the single
    // one. The target array is stored only from 524; before that, a stored target object implies
    // array 8, and without one both stay -1.
    const Row rows[] = {
        {20, droppedMap, false, -1, -1},
        {100, StreamBytes().u32(77).append(droppedMap), false, -1, -1},
        {115, StreamBytes().u32(77).append(kFirst.toRfc4122()).u32(6), true, 8, 6},
        {122, StreamBytes().u32(77).append(droppedMap), false, -1, -1},
        {130, StreamBytes().u32(77).append(kFirst.toRfc4122()).u32(5), true, 8, 5},
        {149, StreamBytes().u32(77).append(kFirst.toRfc4122()).u32(5), true, 8, 5},
        {150, StreamBytes().append(twoUuids).u32(4), true, 8, 4},
        {523, StreamBytes().append(twoUuids).u32(4), true, 8, 4},
        {524, StreamBytes().append(twoUuids).u32(14).u32(4), true, 14, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        const FrameArray frames = devices_test::readAs<FrameArray>(row.bytes, row.version);
        if (row.keepsUuid) {
            EXPECT_EQ(frames.fileUuid(-1), kFirst);
        } else {
            // Layouts without a uuid still leave slot -1 filled, with a newly generated one.
            EXPECT_FALSE(frames.fileUuid(-1).isNull());
        }
        // The second uuid of the array lands in slot 0, so only versions from 150 can fill it.
        EXPECT_EQ(frames.fileUuid(0), row.version >= 150 ? kSecond : QUuid());
        EXPECT_TRUE(frames.fileUuid(1).isNull());
        EXPECT_EQ(frames.targetArray(), row.targetArray);
        EXPECT_EQ(frames.targetObject(), row.targetObject);
    }
}

TEST(FrameArray, MoreUuidsThanSlotsAreDropped)
{
    StreamBytes bytes;
    bytes.tag(34).u32(43);
    // Index 40 is slot 39, the last one that is kept. The two uuids after it must still be taken
    // from the stream, or the target object would be read from their bytes instead of giving 2.
    for (int i = 0; i < 43; ++i)
        bytes.append(i == 40 ? kFirst.toRfc4122() : kSecond.toRfc4122());
    bytes.u32(8).u32(2);
    const FrameArray frames = devices_test::readAs<FrameArray>(bytes);
    EXPECT_EQ(frames.fileUuid(39), kFirst);
    EXPECT_EQ(frames.targetObject(), 2);
}

} // namespace frame_array_test
