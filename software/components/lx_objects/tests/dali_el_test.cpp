/*
 * Checks the stream forms of a DALI element and the rules for reading and merging its channel
 * values, a map from 8-bit keys to 8-bit values. The older forms differ in how they store the
 * values, but each is read into that one map. The flag is worked out from the keys for older
 * streams and read directly from version 195 on. Lookups of keys missing from the map fall back to
 * a default that depends on the key.
 */
#include <gtest/gtest.h>

#include "dali/dali_el.h"
#include "stream_version_test_support.h"

namespace dali_el_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;
using Values = std::map<uint8_t, uint8_t>;

TEST(DaliEl, RoundTripAndBytes)
{
    DaliEl el;
    el.daliChannelValues = {{0, 50}, {4, 200}, {5, 9}};
    el.daliOption = 3;
    el.daliFlag = true;
    // The framed form includes the element's own tag; the exact bytes below are checked without
    // it.
    stream_version_test::expectRoundTrip(stream_version_test::framedForm<DaliEl>(), el);

    DaliEl small;
    small.daliChannelValues = {{1, 10}};
    small.daliOption = 7;
    // Map tag 8, one entry (key 1, value 10), option 7, then the flag.
    stream_version_test::expectCurrentBytes(stream_version_test::bodyForm<DaliEl>(), small,
                                            StreamBytes().tag(8).u32(1).u8(1).u8(10).u8(7).boolean(false));
}

TEST(DaliEl, OlderStreams)
{
    // Each row is read at the given version and then inspected. Up to version 172 a form byte
    // chooses which keys the following level bytes go to; the option byte comes after them.
    const VersionRow<DaliEl> rows[] = {
        {"one level byte up to 119", 100, StreamBytes().u8(200).u8(1),
         [](const DaliEl& e) {
             // The single level, 200, lands under key 0.
             EXPECT_EQ(e.daliChannelValues, (Values{{0, 200}}));
             EXPECT_TRUE(e.isSingleZeroKey());
             EXPECT_EQ(e.daliOption, 1);
         }},
        {"form 0 from 120", 120, StreamBytes().u8(0).u8(33).u8(0),
         [](const DaliEl& e) { EXPECT_EQ(e.daliChannelValues, (Values{{0, 33}})); }},
        {"form 1, a colour", 150, StreamBytes().u8(1).u8(10).u8(20).u8(30).u8(0),
         [](const DaliEl& e) {
             // Form 1 fills keys 1 to 3 in order and sets neither 0 nor 4, so the two lookups
             // below show the fallbacks 128 and 0.
             EXPECT_EQ(e.daliChannelValues, (Values{{1, 10}, {2, 20}, {3, 30}}));
             EXPECT_EQ(e.value(4), 128);
             EXPECT_EQ(e.value(0), 0);
             EXPECT_FALSE(e.daliFlag);
         }},
        {"form 2, level and temperature", 172, StreamBytes().u8(2).u8(90).u8(100).u8(0),
         [](const DaliEl& e) { EXPECT_EQ(e.daliChannelValues, (Values{{0, 90}, {4, 100}})); }},
        {"another form holds nothing more", 160, StreamBytes().u8(7).u8(4),
         [](const DaliEl& e) {
             // An unknown form has no level bytes, so the next byte, 4, is already the option.
             EXPECT_TRUE(e.daliChannelValues.empty());
             EXPECT_EQ(e.daliOption, 4);
         }},
        {"a map from 173, flag from keys 5 and 6", 180, StreamBytes().tag(8).u32(2).u8(0).u8(50).u8(5).u8(9).u8(0),
         [](const DaliEl& e) {
             EXPECT_EQ(e.daliChannelValues, (Values{{0, 50}, {5, 9}}));
             // Key 5 alone is enough to set the flag; the version 194 row shows the same for key
             // 6.
             EXPECT_TRUE(e.daliFlag);
         }},
        {"a map without keys 5 or 6 has no flag", 193, StreamBytes().tag(8).u32(1).u8(0).u8(50).u8(0),
         [](const DaliEl& e) { EXPECT_FALSE(e.daliFlag); }},
        {"version 194 holds records whose bool is dropped", 194,
         StreamBytes().tag(8).u32(2).u8(0).tag(408).u8(11).boolean(true).u8(6).tag(408).u8(12).boolean(false).u8(2),
         [](const DaliEl& e) {
             // Each value is a record in a 408 frame, a level and a bool. Only the level is kept,
             // whichever value the bool has.
             EXPECT_EQ(e.daliChannelValues, (Values{{0, 11}, {6, 12}}));
             EXPECT_TRUE(e.daliFlag);
             EXPECT_EQ(e.daliOption, 2);
         }},
        {"from 195 the flag is in the stream", 195,
         StreamBytes().tag(8).u32(2).u8(0).u8(50).u8(5).u8(9).u8(0).boolean(false),
         [](const DaliEl& e) { EXPECT_FALSE(e.daliFlag); }},
    };
    stream_version_test::expectVersionRows(stream_version_test::bodyForm<DaliEl>(), rows);
}

TEST(DaliEl, ValuesAndMerge)
{
    DaliEl el;
    // The map is empty here, so these are fallbacks: 255 for keys 1 and 3, 128 for key 4 and 0 for
    // key 23.
    EXPECT_EQ(el.value(1), 255);
    EXPECT_EQ(el.value(3), 255);
    EXPECT_EQ(el.value(4), 128);
    EXPECT_EQ(el.value(23), 0);
    // An empty map does not count as having the single key 0, although key 0 is the first to be
    // added.
    EXPECT_FALSE(el.isSingleZeroKey());
    el.setValue(0, 0);
    // With true a stored 0 is replaced by 254; with false it is returned as it is.
    EXPECT_EQ(el.valueOr(0, true), 254);
    EXPECT_EQ(el.valueOr(0, false), 0);
    el.setValue(2, 255);
    // 255 was stored, yet 254 comes back even without the replacement of zero.
    EXPECT_EQ(el.valueOr(2, false), 254);
    EXPECT_TRUE(el.contains(2));
    EXPECT_FALSE(el.isSingleZeroKey());

    DaliEl other;
    other.setValue(2, 7);
    other.setValue(24, 8);
    other.daliOption = 9;
    el.merge(other);
    // The other element wins for keys both have, so key 2 goes from 255 to 7. Key 0 stays and key
    // 24 is added.
    EXPECT_EQ(el.daliChannelValues, (Values{{0, 0}, {2, 7}, {24, 8}}));
    // Merging covers the channel values only; the other element's option 9 is not taken over.
    EXPECT_EQ(el.daliOption, 0);
}

} // namespace dali_el_test
