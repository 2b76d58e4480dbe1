/*
 * Checks the stored form of two id containers: ObjectFolder's number list, which keeps order and
 * repeats, and IdSet, which is sorted and holds an id once. Both tests write a value, compare the
 * exact bytes, read those bytes back and then repeat the trip through the text form.
 */
#include <gtest/gtest.h>

#include "lx_objects_test_support.h"
#include "output/id_set.h"
#include "project/object_folder.h"
#include "stream/stream_errors.h"

namespace object_folder_number_list_test {

TEST(ObjectFolderNumberList, QListOfNumbers)
{
    const QList<quint32> numbers = {5, 0xFFFFFFFF, 5};
    const QByteArray bytes
        = lx_objects_test::binaryBytes([&](OutStream& out) { ObjectFolder::writeNumberList(out, numbers); });
    // After 001f come the 32-bit count 3 and the values in list order, high byte first; the second
    // 5 is kept.
    EXPECT_EQ(bytes.toHex(), QByteArray("001f" "00000003" "00000005" "ffffffff" "00000005"));

    // Starts filled, so a reader that appended instead of replacing would leave 1 and 2 in front
    // and fail.
    QList<quint32> binary = {1, 2};
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                            [&](InStream& in) { ObjectFolder::readNumberList(in, binary); }));
    EXPECT_EQ(binary, numbers);

    QList<quint32> text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { ObjectFolder::writeNumberList(out, numbers); },
                                   [&](InStream& in) { ObjectFolder::readNumberList(in, text); });
    EXPECT_EQ(text, numbers);

    // A stored count of 0 empties the list.
    QList<quint32> emptied = {9};
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex("001f" "00000000"), currentStreamVersion,
                                            [&](InStream& in) { ObjectFolder::readNumberList(in, emptied); }));
    EXPECT_TRUE(emptied.isEmpty());

    // The count claims 0x40000000 four-byte numbers, 2^32 bytes in all, which is 0 in 32-bit
    // arithmetic, yet one number follows. The read has to end in the stream's read error.
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(QByteArray::fromHex("001f" "40000000" "00000001"), currentStreamVersion,
                                              [&](InStream& in) { ObjectFolder::readNumberList(in, emptied); });
              }),
              StreamError::ReadingFromFile);
}

TEST(IdSet, OrderedSetOfIds)
{
    const IdSet ids = {9, 2, 0x80000000};
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { writeIdSet(out, ids); });
    // Ids come out ascending and compared as unsigned: 0x80000000 is last, where a signed order
    // would put it first.
    EXPECT_EQ(bytes.toHex(), QByteArray("0009" "00000003" "00000002" "00000009" "80000000"));

    IdSet binary = {1};
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { readIdSet(in, binary); }));
    EXPECT_EQ(binary, ids);

    IdSet text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { writeIdSet(out, ids); },
                                   [&](InStream& in) { readIdSet(in, text); });
    EXPECT_EQ(text, ids);

    // A repeated id is held once.
    IdSet repeated;
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex("0009" "00000002" "00000004" "00000004"),
                                            currentStreamVersion, [&](InStream& in) { readIdSet(in, repeated); }));
    EXPECT_EQ(repeated, IdSet{4});
}

} // namespace object_folder_number_list_test
