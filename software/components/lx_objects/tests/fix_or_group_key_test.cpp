#include <list>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "lx_objects_test_support.h"
#include "fix_or_group_key_test_support.h"
#include "output/fix_or_group_key.h"
#include "stream/stream_containers.h"

namespace fix_or_group_key_test {

using Bytes = std::array<uint8_t, 8>;

TEST(FixOrGroupKey, KindsPlaceTheirIdsInTheirBytes)
{
    struct Row
    {
        const char* what;
        FixOrGroupKey key;
        Bytes bytes;
    };
    const Row rows[] = {
        {"default", FixOrGroupKey(), {0, 0, 0, 0, 0, 0, 0, 0}},
        {"fixture 300", FixOrGroupKey::fixture(300), {0x01, 0x01, 0x2C, 0, 0, 0, 0, 0}},
        {"element", FixOrGroupKey::fixtureElement(0x1234, 0x5678), {0x02, 0x12, 0x34, 0x56, 0x78, 0, 0, 0}},
        {"group", FixOrGroupKey::group(5), {0x03, 0x00, 0x05, 0, 0, 0, 0, 0}},
        {"pixel matrix", FixOrGroupKey::pixelMatrix(0x0102), {0x04, 0x01, 0x02, 0, 0, 0, 0, 0}},
        {"DALI fixture", FixOrGroupKey::daliFixture(6, 9), {0x07, 0x00, 0x06, 0x09, 0x00, 0, 0, 0}},
        {"space", FixOrGroupKey::space(45), {22, 0x00, 45, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.key.bytes(), row.bytes) << row.what;
        EXPECT_EQ(FixOrGroupKey::fromBytes(row.bytes), row.key) << row.what;
    }

    const FixOrGroupKey element = FixOrGroupKey::fixtureElement(0x1234, 0x5678);
    EXPECT_EQ(element.kind(), FixOrGroupKey::Kind::FixtureElement);
    EXPECT_EQ(element.objectId(), 0x1234);
    EXPECT_EQ(element.elementId(), 0x5678);
    EXPECT_EQ(FixOrGroupKey::daliFixture(6, 9).daliColourType(), 9);
    EXPECT_TRUE(FixOrGroupKey().isNull());
}

TEST(FixOrGroupKey, ValueHasByteZeroLowestAndOrdersKeys)
{
    const FixOrGroupKey key = FixOrGroupKey::fixture(300);
    EXPECT_EQ(key.value(), 0x2C0101u);

    // Fixture 256's byte 2 is 0 and fixture 1's is 1.
    EXPECT_LT(FixOrGroupKey::fixture(256), FixOrGroupKey::fixture(1));
    // The kind byte decides last.
    EXPECT_LT(FixOrGroupKey::group(1), FixOrGroupKey::fixture(2));
    EXPECT_NE(FixOrGroupKey::fixture(1), FixOrGroupKey::group(1));
}

TEST(FixOrGroupKey, FramedFormIsOne64BitValue)
{
    const QByteArray bytes = lx_objects_test::binaryBytes(
        [](OutStream& out) { Archive::writeFramed(out, FixOrGroupKey::fixture(300)); });
    // Tag 127, then the value big-endian: the stream value's lowest byte is 01, then 01, then 2C.
    EXPECT_EQ(bytes.toHex(), QByteArray("007f00000000002c0101"));

    FixOrGroupKey read;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                            [&](InStream& in) { Archive::readFramed(in, read); }));
    EXPECT_EQ(read, FixOrGroupKey::fixture(300));
}

TEST(FixOrGroupKey, OldDaliKeysMoveTheFixtureIdToBytes1And2)
{
    struct Row
    {
        uint16_t version;
        Bytes stored;
        Bytes read;
    };
    const Row rows[] = {
        {36, {0x07, 0x00, 0x00, 0x12, 0x34, 0, 0, 0}, {0x07, 0x12, 0x34, 0x00, 0x00, 0, 0, 0}},
        {37, {0x07, 0x00, 0x00, 0x12, 0x34, 0, 0, 0}, {0x07, 0x00, 0x00, 0x12, 0x34, 0, 0, 0}},
        {36, {0x02, 0x00, 0x01, 0x12, 0x34, 0, 0, 0}, {0x02, 0x00, 0x01, 0x12, 0x34, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        const FixOrGroupKey stored = FixOrGroupKey::fromBytes(row.stored);
        const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, stored); });
        FixOrGroupKey read;
        lx_objects_test::readBinary(bytes, row.version, [&](InStream& in) { Archive::readFramed(in, read); });
        EXPECT_EQ(read.bytes(), row.read) << "version " << row.version;
    }
}

TEST(FixOrGroupKey, SetsStreamInKeyOrder)
{
    const std::set<FixOrGroupKey> keys = {FixOrGroupKey::fixture(1), FixOrGroupKey::fixture(256)};
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { out << keys; });
    EXPECT_EQ(bytes.toHex(), QByteArray("0009"
                                        "00000002"
                                        "007f" "0000000000000101"   // fixture 256
                                        "007f" "0000000000010001")); // fixture 1

    std::set<FixOrGroupKey> read = {FixOrGroupKey::group(9)};
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { in >> read; }));
    EXPECT_EQ(read, keys);
}

TEST(FixOrGroupKey, SelectionListsRoundTripInBothForms)
{
    const std::list<std::pair<FixOrGroupKey, bool>> selection = {
        {FixOrGroupKey::fixtureElement(3, 700), true},
        {FixOrGroupKey::space(2), false},
        {FixOrGroupKey::daliFixture(4, 1), true},
    };
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { out << selection; });
    // List tag, count, then per entry a pair holding the framed key and the flag.
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("0007" "00000003" "0010" "007f")));

    std::list<std::pair<FixOrGroupKey, bool>> binary;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { in >> binary; }));
    EXPECT_EQ(binary, selection);

    std::list<std::pair<FixOrGroupKey, bool>> text;
    const QString file = lx_objects_test::textRoundTrip([&](OutStream& out) { out << selection; },
                                                        [&](InStream& in) { in >> text; });
    EXPECT_EQ(text, selection);
    EXPECT_TRUE(file.contains(QStringLiteral("<FixOrGroupKey>")));
}

using fix_or_group_key_test_support::ProjectResolver;
using fix_or_group_key_test_support::setBits;

TEST(FixOrGroupKey, ExpandsIntoFixtureElements)
{
    ProjectResolver project;
    project.fixtures = {{1, {3, 4}}, {2, {5}}, {6, {40}}};
    project.groups = {
        {10, {FixOrGroupKey::fixture(1), FixOrGroupKey::group(11)}},
        // Names group 10 again, and things that are gone or add no elements.
        {11, {FixOrGroupKey::fixtureElement(2, 300), FixOrGroupKey::group(10), FixOrGroupKey::fixture(99),
              FixOrGroupKey::group(98), FixOrGroupKey::space(1), FixOrGroupKey::pixelMatrix(2)}},
    };

    bitvector elements(8);
    const std::vector<FixOrGroupKey> keys = {FixOrGroupKey::group(10), FixOrGroupKey::daliFixture(6, 3)};
    collectFixtureElements(keys, project, elements);
    EXPECT_EQ(setBits(elements), (std::set<size_t>{3, 4, 40, 300}));
}

} // namespace fix_or_group_key_test
