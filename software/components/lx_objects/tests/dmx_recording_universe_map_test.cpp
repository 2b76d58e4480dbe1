/*
 * Checks how the universe map of a DMX recording, from 16-bit keys to 32-bit universe ids, is read
 * from each stream layout, written, searched and pruned. The stream version selects the layout:
 * nothing before 684, pairs up to 689, addresses up to 701, and universe ids from 702. The two
 * legacy layouts are parsed so that the stream position ends up behind them, but readUniverseMap
 * drops their content. Their static readers are also tested directly, since only there do the
 * values show.
 */
#include <gtest/gtest.h>

#include "lx_objects_test_support.h"
#include "output/dmx_recording_universe_map.h"
#include "stream/stream_containers.h"

namespace dmx_recording_universe_map_test {

// What follows the map in a recording's stream; reading it back shows that the reader
// stopped exactly behind the map.
const QByteArray kFollowingHex = "deadbeef";

// The reader of a recording of the given version, then the word that follows.
struct ReadResult
{
    // Holds what readUniverseMap left behind, after starting from stale content.
    DmxRecordingUniverseMap recording;
    // Equals 0xdeadbeef only if the map reader consumed exactly its own bytes; one byte too many
    // or too few shifts this word.
    quint32 following = 0;
    bool tookAllBytes = false;
};

// Appends the known word to the map, reads both in stream order and returns everything for the
// caller to check. An empty mapHex leaves just that word in the stream, which suits versions that
// stored no map.
ReadResult readWithFollowing(const QByteArray& mapHex, uint16_t version)
{
    ReadResult result;
    result.recording.universeMap = {{40, 400}}; // stale content, which no version keeps
    result.tookAllBytes = lx_objects_test::readBinary(QByteArray::fromHex(mapHex + kFollowingHex), version,
                                                      [&](InStream& in) {
                                                          result.recording.readUniverseMap(in);
                                                          in >> result.following;
                                                      });
    return result;
}

// Keys 3 and 5.
const QByteArray kPairMapHex = "0008" "00000002"           // map, two entries
                               "0003" "0010" "0001" "0002" // 3 -> pair (1, 2)
                               "0005" "0010" "00ff" "0100"; // 5 -> pair (255, 256)

// Keys 1 and 2: an Art-Net address (kind 4, 16-bit value) and a KiNET port (kind 8,
// 32-bit value and 16-bit port).
const QByteArray kAddressMapHex = "0008" "00000002"                   // map, two entries
                                  "0001" "00be" "00000004" "0111"     // 1 -> Art-Net 273
                                  "0002" "00be" "00000008" "00000015" "0002"; // 2 -> KiNET 21 port 2

// {1 -> 7, 2 -> 9}.
const QByteArray kUniverseMapHex = "0008" "00000002" "0001" "00000007" "0002" "00000009";

TEST(DmxRecordingUniverseMap, ReadsEachLayoutByStreamVersion)
{
    struct Row
    {
        const char* what;
        uint16_t version;
        QByteArray mapHex;
        DmxRecordingUniverseMap::UniverseMap expected;
    };
    // The versions stand on both sides of each layout change: 683 and 684, 689 and 690, 701 and
    // 702. Rows for 684 to 701 expect an empty map although their bytes hold two entries. The last
    // row differs from 683 in that an empty map still writes its tag and a zero count.
    const Row rows[] = {
        {"683: nothing stored", 683, "", {}},
        {"684: pair map, dropped", 684, kPairMapHex, {}},
        {"689: pair map, dropped", 689, kPairMapHex, {}},
        {"690: address map, dropped", 690, kAddressMapHex, {}},
        {"701: address map, dropped", 701, kAddressMapHex, {}},
        {"702: universe map", 702, kUniverseMapHex, {{1, 7}, {2, 9}}},
        {"current: universe map", currentStreamVersion, kUniverseMapHex, {{1, 7}, {2, 9}}},
        {"current: empty universe map", currentStreamVersion, "0008" "00000000", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ReadResult result = readWithFollowing(row.mapHex, row.version);
        EXPECT_TRUE(result.tookAllBytes);
        EXPECT_EQ(result.following, 0xdeadbeefu);
        EXPECT_EQ(result.recording.universeMap, row.expected);
    }
}

TEST(DmxRecordingUniverseMap, WritesTheUniverseMapInKeyOrder)
{
    DmxRecordingUniverseMap recording;
    // Key 2 goes in before key 1, while the expected bytes list key 1 first.
    recording.universeMap[2] = 9;
    recording.universeMap[1] = 7;
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { recording.writeUniverseMap(out); });
    EXPECT_EQ(bytes.toHex(), kUniverseMapHex);

    // Read from a 702 stream and written again, the map is unchanged.
    DmxRecordingUniverseMap read;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, 702, [&](InStream& in) { read.readUniverseMap(in); }));
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { read.writeUniverseMap(out); }), bytes);

    DmxRecordingUniverseMap text;
    // Adds the largest 16-bit key with the largest 32-bit id, so the text form must carry both at
    // full width. It comes after the binary checks, whose bytes hold just two entries.
    recording.universeMap[0xFFFF] = 0xFFFFFFFF;
    lx_objects_test::textRoundTrip([&](OutStream& out) { recording.writeUniverseMap(out); },
                                   [&](InStream& in) { text.readUniverseMap(in); });
    EXPECT_EQ(text.universeMap, recording.universeMap);
}

TEST(DmxRecordingUniverseMap, LegacyReadersKeepTheValues)
{
    // Key 9 is stale content that must be gone after the read.
    DmxRecordingUniverseMap::LegacyPairMap pairs{{9, {9, 9}}};
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex(kPairMapHex), 689, [&](InStream& in) {
        DmxRecordingUniverseMap::readLegacyPairMap(in, pairs);
    }));
    // Here the values are kept: 00ff and 0100 of the second pair arrive as 255 and 256.
    const DmxRecordingUniverseMap::LegacyPairMap expectedPairs{{3, {1, 2}}, {5, {255, 256}}};
    EXPECT_EQ(pairs, expectedPairs) << "the target map is emptied first";

    DmxRecordingUniverseMap::LegacyAddressMap addresses{{9, UniverseAddress(1, 1)}};
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex(kAddressMapHex), 701, [&](InStream& in) {
        DmxRecordingUniverseMap::readLegacyAddressMap(in, addresses);
    }));
    // The kind decides how wide the value is. Kind 4 reads the 16-bit 0x0111, while kind 8 reads
    // the 32-bit 0x15 = 21 and then port 2.
    const DmxRecordingUniverseMap::LegacyAddressMap expectedAddresses{
        {1, UniverseAddress(UniverseAddress::ArtNet, 0x111)}, {2, UniverseAddress(UniverseAddress::Kinet, 21, 2)}};
    EXPECT_EQ(addresses, expectedAddresses);
}

TEST(DmxRecordingUniverseMap, RepeatedKeysEndWithTheValueReadLast)
{
    // The count of 2 covers key 3 twice, with (1, 2) and then (4, 5). The reader must consume both
    // entries but ends with one, so the map size may be smaller than the count.
    DmxRecordingUniverseMap::LegacyPairMap pairs;
    EXPECT_TRUE(lx_objects_test::readBinary(
        QByteArray::fromHex("0008" "00000002" "0003" "0010" "0001" "0002" "0003" "0010" "0004" "0005"), 689,
        [&](InStream& in) { DmxRecordingUniverseMap::readLegacyPairMap(in, pairs); }));
    EXPECT_EQ(pairs, (DmxRecordingUniverseMap::LegacyPairMap{{3, {4, 5}}}));

    // The repeated key changes its kind as well as its value: Art-Net 1 is replaced as a whole by
    // sACN 2.
    DmxRecordingUniverseMap::LegacyAddressMap addresses;
    EXPECT_TRUE(lx_objects_test::readBinary(
        QByteArray::fromHex("0008" "00000002" "0001" "00be" "00000004" "0001" "0001" "00be" "00000010" "0002"), 701,
        [&](InStream& in) { DmxRecordingUniverseMap::readLegacyAddressMap(in, addresses); }));
    EXPECT_EQ(addresses, (DmxRecordingUniverseMap::LegacyAddressMap{{1, UniverseAddress(UniverseAddress::Sacn, 2)}}));

    // The current layout follows the same rule: key 1 holds 7 first and ends with 8.
    DmxRecordingUniverseMap recording;
    EXPECT_TRUE(lx_objects_test::readBinary(
        QByteArray::fromHex("0008" "00000002" "0001" "00000007" "0001" "00000008"), 702,
        [&](InStream& in) { recording.readUniverseMap(in); }));
    EXPECT_EQ(recording.universeMap, (DmxRecordingUniverseMap::UniverseMap{{1, 8}}));
}

TEST(DmxRecordingUniverseMap, DamagedMapsAbandonTheRead)
{
    struct Row
    {
        const char* what;
        uint16_t version;
        QByteArray hex;
    };
    // Two sorts of damage appear: too few bytes for the stated count, and a missing type tag in
    // front of a value. In the second row the reader finds 0001 where the pair tag 0010 belongs.
    // In the last row the second entry ends after its key, so a plausible count does not help
    // either.
    const Row rows[] = {
        {"pair map count beyond the stream", 689, "0008" "7fffffff" "0003" "0010" "0001" "0002"},
        {"pair frame missing", 689, "0008" "00000001" "0003" "0001" "0002"},
        {"address map count beyond the stream", 701, "0008" "ffffffff" "0001" "00be" "00000004" "0001"},
        {"address frame missing", 701, "0008" "00000001" "0001" "00000004" "0001"},
        {"universe map count beyond the stream", 702, "0008" "00010000" "0001" "00000007"},
        {"universe map cut short", 702, "0008" "00000002" "0001" "00000007" "0002"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string error = lx_objects_test::runtimeErrorText([&] {
            DmxRecordingUniverseMap recording;
            lx_objects_test::readBinary(QByteArray::fromHex(row.hex), row.version,
                                        [&](InStream& in) { recording.readUniverseMap(in); });
        });
        // runtimeErrorText returns this text when the read ends normally. Any error passes, since
        // the message may differ between the layouts.
        EXPECT_NE(error, "(nothing raised)");
    }
}

TEST(DmxRecordingUniverseMap, UsesUniverseComparesValuesNotKeys)
{
    DmxRecordingUniverseMap recording;
    // Neither 0 nor the largest id may be treated as a match when the map is empty.
    for (uint32_t id : {0u, 2u, 7u, 9u, 0xFFFFFFFFu})
        EXPECT_FALSE(recording.usesUniverse(id)) << "empty map, id " << id;

    recording.universeMap = {{1, 7}, {2, 9}};
    struct Row
    {
        uint32_t id;
        bool used;
    };
    // 7 and 9 are values in the map, whereas 1 and 2 occur only as keys and must not match.
    const Row rows[] = {{9, true}, {7, true}, {2, false}, {1, false}, {0, false}, {0xFFFFFFFF, false}};
    for (const Row& row : rows)
        EXPECT_EQ(recording.usesUniverse(row.id), row.used) << "id " << row.id;
}

TEST(DmxRecordingUniverseMap, RemoveUniverseErasesOnlyUnderSetBits)
{
    DmxRecordingUniverseMap recording;
    // An entry goes only if its key is a set bit and its value is the given universe. With bits 1,
    // 2 and 3 and universe 7, keys 1 and 3 are erased.
    recording.universeMap = {{1, 7}, {2, 9}, {3, 7}, {5, 7}};
    bitvector recorded(8);
    recorded.set(1);
    recorded.set(2);
    recorded.set(3);
    recording.removeUniverse(recorded, 7);
    // Key 2 holds another universe; key 5 is not a set bit.
    EXPECT_EQ(recording.universeMap, (DmxRecordingUniverseMap::UniverseMap{{2, 9}, {5, 7}}));
    // Removal is limited to the given bits, so the universe may still be in use afterwards, here
    // through key 5.
    EXPECT_TRUE(recording.usesUniverse(7));

    // A bit beyond the 16-bit keys names no entry; it must not wrap onto key 1.
    DmxRecordingUniverseMap wide;
    wide.universeMap = {{1, 7}};
    // Cut to 16 bits, 0x10001 becomes 1, which is exactly the key that must survive. The size
    // 0x10002 makes that bit the last valid index.
    bitvector high(0x10002);
    high.set(0x10001);
    wide.removeUniverse(high, 7);
    EXPECT_EQ(wide.universeMap, (DmxRecordingUniverseMap::UniverseMap{{1, 7}}));
}

} // namespace dmx_recording_universe_map_test
