#include <gtest/gtest.h>

#include "dali/dali_macro.h"
#include "programming/cue_list.h"
#include "programming/playback_group.h"
#include "stream_version_test_support.h"
#include "view_states/plan_item_mask_state.h"

namespace cue_list_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

template <class T>
stream_version_test::StreamForm<T> bytesEqualForm()
{
    stream_version_test::StreamForm<T> form = stream_version_test::bodyForm<T>();
    form.equal = [](const T& a, const T& b) {
        return lx_objects_test::binaryBytes([&](OutStream& out) { a.write(out); })
               == lx_objects_test::binaryBytes([&](OutStream& out) { b.write(out); });
    };
    return form;
}

QByteArray framedLook(const Look& look)
{
    return lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, look); });
}

TEST(Cuelist, RoundTripAndBytes)
{
    Cuelist list;
    EXPECT_EQ(list.insertCue(0, 100), 0u);
    list.cues[0].cueMacros = {CueMacro(CueMacro::FLAG, 3), CueMacro(CueMacro::JUMP, 1230)};
    list.insertCue(1, 250);
    CueMacro dali(CueMacro::DALI, 0);
    dali.daliMacro()->bytes[0] = 2;
    list.cues[1].cueMacros = {dali};
    stream_version_test::expectRoundTrip(bytesEqualForm<Cuelist>(), list);

    const Cuelist empty;
    stream_version_test::expectCurrentBytes(bytesEqualForm<Cuelist>(), empty, StreamBytes().tag(6).u32(0));
    const Cue cue;
    EXPECT_EQ(cue.cueLook.fadeTime(), 200u);
    EXPECT_EQ(cue.cueTime, INT_MAX);
    Cuelist one;
    one.cues.push_back(cue);
    one.cues[0].cueTime = 7;
    one.cues[0].cueMacros = {CueMacro(6, 9)};
    stream_version_test::expectCurrentBytes(
        bytesEqualForm<Cuelist>(), one,
        StreamBytes().tag(6).u32(1).tag(174).append(framedLook(cue.cueLook)).tag(6).u32(1).tag(274).u16(6).u32(9).u32(7));
}

TEST(Cuelist, CueVectorOfTwoCuesAndReplacingRead)
{
    std::vector<Cue> cues{Cue(10), Cue(20)};
    cues[1].cueMacros = {CueMacro(CueMacro::WAYPOINT, 0x00030001)};
    const QByteArray look = framedLook(Cue().cueLook);
    const QByteArray expected = StreamBytes()
                                    .tag(6).u32(2)
                                    .tag(174).append(look).tag(6).u32(0).u32(10)
                                    .tag(174).append(look).tag(6).u32(1).tag(274).u16(6).u32(0x00030001).u32(20);
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { Cuelist::writeCues(out, cues); });
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    // Reading replaces every cue the vector held.
    std::vector<Cue> target{Cue(5), Cue(6), Cue(7)};
    ASSERT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                            [&](InStream& in) { Cuelist::readCues(in, target); }));
    EXPECT_EQ(target, cues);
    EXPECT_EQ(Cue(10).cueLook.fadeTime(), 200u);
    EXPECT_TRUE(Cue(10).cueMacros.empty());

    // A count the data cannot hold is refused before anything is sized.
    EXPECT_EQ(lx_objects_test::runtimeErrorText([] {
                  std::vector<Cue> damaged;
                  lx_objects_test::readBinary(StreamBytes().tag(6).u32(0x10000000), currentStreamVersion,
                                              [&](InStream& in) { Cuelist::readCues(in, damaged); });
              }),
              StreamError::ReadingFromFile);
}

// An empty look with fade 200 in the form of the version (below 184).
QByteArray oldLookBytes(uint16_t version)
{
    StreamBytes b;
    b.tag(173).tag(6).u32(0).u16(200).u16(0).u16(0);
    if ((version >= 112 && version <= 119) || version > 124)
        b.tag(8).u32(0);
    b.tag(6).u32(0);
    if (version > 61)
        b.tag(6).u32(0);
    return b;
}

TEST(Cuelist, OlderCueForms)
{
    const QByteArray look90 = oldLookBytes(90);
    // Kind 1 with its value and kind 5 from a packed DALI command: interface 3, kind 0,
    // fade code 4 (bit 11 set), target 0x45, value 200.
    const uint32_t packed = 3u | (1u << 11) | (4u << 12) | (0x45u << 16) | (200u << 24);
    const QByteArray old = StreamBytes()
                               .tag(6).u32(1).tag(174).append(look90)
                               .u32(555).u16(2).u16(1).u32(77).u16(5).u32(packed)
                               .u32(42);
    const QByteArray wide = StreamBytes()
                                .tag(6).u32(1).tag(174).append(oldLookBytes(120))
                                .tag(6).u32(2).tag(274).u16(1).u64(0x1234).tag(274).u16(5).u64(packed)
                                .u32(43);
    const VersionRow<Cuelist> rows[] = {
        {"old macro pairs before 91; the time is the last word", 90, old,
         [&](const Cuelist& l) {
             ASSERT_EQ(l.cues.size(), 1u);
             const Cue& c = l.cues[0];
             EXPECT_EQ(c.cueTime, 42);
             ASSERT_EQ(c.cueMacros.size(), 2u);
             EXPECT_EQ(c.cueMacros[0].macroKind(), 1u);
             EXPECT_EQ(c.cueMacros[0].macroValue, 77u);
             ASSERT_NE(c.cueMacros[1].daliMacro(), nullptr);
             EXPECT_EQ(*c.cueMacros[1].daliMacro(), DaliMacro::fromPacked32(packed));
         }},
        {"64-bit fields from 120", 120, wide,
         [&](const Cuelist& l) {
             const Cue& c = l.cues[0];
             EXPECT_EQ(c.cueTime, 43);
             ASSERT_NE(c.cueMacros[1].daliMacro(), nullptr);
             EXPECT_EQ(c.cueMacros[1].daliMacro()->interface(), 3);
             EXPECT_EQ(c.cueMacros[1].daliMacro()->bytes[5], 0);  // byte 5 from bits 32-39
         }},
    };
    stream_version_test::expectVersionRows(bytesEqualForm<Cuelist>(), rows);
}

TEST(Cuelist, PositionsOfCues)
{
    Cuelist list;
    EXPECT_EQ(list.cueAtOrAfter(0), list.end());
    list.insertCue(0, 100);
    list.insertCue(1, 300);
    EXPECT_EQ(list.insertCue(1, 200), 1u);
    EXPECT_EQ(list.cueAtOrAfter(0), 0u);
    EXPECT_EQ(list.cueAtOrAfter(150), 1u);
    EXPECT_EQ(list.cueAtOrAfter(200), 1u);
    EXPECT_EQ(list.cueAtOrAfter(301), list.end());
    EXPECT_EQ(list.removeCue(1), 1u);
    EXPECT_EQ(list.cues[1].cueTime, 300);
    EXPECT_EQ(list.cues[0].cueLook.fadeTime(), 200u);
}

TEST(CueMacro, DaliCommandFollowsTheKind)
{
    CueMacro macro(CueMacro::DALI, 0);
    ASSERT_NE(macro.daliMacro(), nullptr);
    macro.daliMacro()->bytes[0] = 9;
    const CueMacro copy = macro;
    EXPECT_EQ(copy.daliMacro()->interface(), 9);
    EXPECT_NE(copy.daliMacro(), macro.daliMacro());
    macro.setKind(1);
    EXPECT_EQ(macro.daliMacro(), nullptr);
    macro.setKind(CueMacro::DALI);
    ASSERT_NE(macro.daliMacro(), nullptr);
    EXPECT_EQ(*macro.daliMacro(), DaliMacro());
    macro.clear();
    EXPECT_EQ(macro.macroKind(), 0u);
    EXPECT_EQ(macro.daliMacro(), nullptr);
}

TEST(DaliMacro, UnsetRecordAndPackedForms)
{
    const DaliMacro unset;
    EXPECT_EQ(unset.bytes, (std::array<uint8_t, 13>{255, 255, 255, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0}));

    // No fade bit: fade 255.
    const DaliMacro plain = DaliMacro::fromPacked32(0x11220301u);
    EXPECT_EQ(plain.interface(), 1);
    EXPECT_EQ(plain.kind(), 3);
    EXPECT_EQ(plain.fadeTime(), 255);
    EXPECT_EQ(plain.target(), 0x22);
    EXPECT_EQ(plain.bytes[5], 0x11);

    // Kind 7, colour choice 2 in the 64-bit word: colour channels.
    const uint32_t a = 1u | (7u << 8);
    const uint64_t b = 2u | (uint64_t(0x0A) << 4) | (uint64_t(0x0B) << 12) | (uint64_t(0x0C) << 20) |
                       (uint64_t(0x0D) << 28) | (uint64_t(0x0E) << 36) | (uint64_t(0x0F) << 44);
    const DaliMacro channels = DaliMacro::fromPacked32And64(a, b);
    EXPECT_EQ(channels.kind(), DaliMacro::KIND_CHANNELS);
    EXPECT_EQ((std::vector<uint8_t>(channels.bytes.begin() + 5, channels.bytes.begin() + 11)),
              (std::vector<uint8_t>{0x0F, 0x0E, 0x0D, 0x0C, 0x0B, 0x0A}));
    // Colour choice 0: chromaticity widened from a byte.
    const uint64_t xy = 0u | (uint64_t(0x30) << 4) | (uint64_t(0x20) << 12) | (uint64_t(0x10) << 20);
    const DaliMacro colour = DaliMacro::fromPacked32And64(a, xy);
    EXPECT_EQ(colour.x(), 0x10 * 255 + 127);
    EXPECT_EQ(colour.y(), 0x20 * 255 + 127);
    EXPECT_EQ(colour.bytes[9], 0x30);

    DaliMacro temperature;
    temperature.bytes = {1, 0x41, 8, 3, 0, 200, 1, 0x10, 0x27, 0, 0, 0, 0};
    stream_version_test::expectRoundTrip(stream_version_test::framedForm<DaliMacro>(), temperature);
    stream_version_test::expectCurrentBytes(stream_version_test::bodyForm<DaliMacro>(), temperature,
                                            StreamBytes().u8(1).u8(8).u8(3).u8(0x41).u8(0).u8(200).u8(1).u32(10000));
}

TEST(PlaybackGroup, DisplayNames)
{
    PlaybackGroup group;
    group.id = UserObjectId(4, QString());
    bool usedDefault = false;
    EXPECT_EQ(group.displayName(true, &usedDefault), QStringLiteral("4: Group 4"));
    EXPECT_TRUE(usedDefault);
    group.id.setName(QStringLiteral("Lobby"));
    EXPECT_EQ(group.displayName(false, &usedDefault), QStringLiteral("Lobby"));
    EXPECT_FALSE(usedDefault);
    EXPECT_TRUE(PlaybackGroup::displayName(-1, true).isEmpty());
    stream_version_test::expectRoundTrip(bytesEqualForm<PlaybackGroup>(), group);
    stream_version_test::expectCurrentBytes(bytesEqualForm<PlaybackGroup>(), group,
                                            StreamBytes().tag(441).u32(4).string(QStringLiteral("Lobby")));
}

TEST(PlanItemMaskState, DuplicatesCollapse)
{
    const PlanItemMaskState read = stream_version_test::readVersion(
        bytesEqualForm<PlanItemMaskState>(), StreamBytes().tag(9).u32(3).u32(7).u32(2).u32(7), currentStreamVersion);
    EXPECT_EQ(read.maskedItems, (std::set<uint32_t>{2, 7}));
    stream_version_test::expectCurrentBytes(bytesEqualForm<PlanItemMaskState>(), read,
                                            StreamBytes().tag(9).u32(2).u32(2).u32(7));
}

} // namespace cue_list_test
