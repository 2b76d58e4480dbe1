/*
 * Checks a Look's stream format, its copying and side tables, and the timing it spreads over its
 * elements. The stream tests write bytes by hand for a given version and compare what is read
 * back, taking a version from either side of a format change. The timing tests first store
 * fixtures and their elements in a scratch database, because applyTiming() ranks fixels by what it
 * finds there. They then set the fade time and spread fields, call applyTiming(), and read timeA()
 * and timeB() from the elements in their stored order.
 */
#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "programming/look.h"
#include "scratch_project_database.h"
#include "stream_version_test_support.h"

namespace look_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

Lkel elementOf(uint16_t fixel)
{
    Lkel element;
    element.setFixelId(fixel);
    return element;
}

// The size is given apart from the positions because it takes part in comparisons: bitsOf(6, {2,
// 5}) has six bits with two set. Positions must lie below the size.
bitvector bitsOf(std::size_t size, std::initializer_list<std::size_t> set)
{
    bitvector bits(size);
    for (const std::size_t bit : set)
        bits.set(bit);
    return bits;
}

// Gives the round trip something to lose in each table: a repeated fixel, a reference without a
// fixel, a negative sub-key, a run with no bits and an empty sequence. The copy test relies on
// details here, such as two values under key 0 of the first sequence and bit 3 being clear in run
// 5/-1.
Look fullLook()
{
    Look look;
    look.elements = {elementOf(1), elementOf(1), elementOf(4), elementOf(Lkel::NO_FIXEL)};
    // Makes the two elements of fixel 1 differ, so mixing them up shows in the comparison.
    look.elements[0].setFuncId(3);
    look.setFadeTime(150);
    look.spreadMode = 2;
    look.spreadOrder = Look::Shuffled;
    look.spreadSteps = 3;
    look.spreadGroupSize = 2;
    look.addReleaseRun(5, -1, 32, bitsOf(32, {0, 31}));
    look.addReleaseRun(5, 2, 0, bitsOf(32, {4}));
    look.addReleaseRun(9, 0, 64, bitsOf(32, {}));
    LookSequence sequence;
    sequence.appendValue(0, 10);
    sequence.appendValue(0, 20);
    sequence.appendValue(4, 0xFFFF);
    look.appendSequence(sequence);
    look.appendSequence(LookSequence());
    LookFragment fragment;
    fragment.firstValue = 3;
    fragment.duration = 250;
    fragment.element.linkedRows = {FixOrGroupKey::group(2)};
    fragment.element.value.setKind(15);
    look.appendFragment(fragment);
    DaliEl dali;
    dali.setValue(0, 100);
    dali.daliFlag = true;
    look.daliValues[17] = dali;
    return look;
}

TEST(Look, RoundTripAndBytes)
{
    stream_version_test::expectRoundTrip(stream_version_test::framedForm<Look>(), fullLook());

    // A default Look pins the layout: 0xFFFF is the default fade code, the two zeros are followed
    // by the two spread sizes at 1, and the tables are written even when empty.
    stream_version_test::expectCurrentBytes(stream_version_test::bodyForm<Look>(), Look(),
                                            StreamBytes()
                                                .tag(6).u32(0)
                                                .u16(0xFFFF).u16(0).u16(0).u16(1).u16(1)
                                                .tag(8).u32(0)
                                                .tag(6).u32(0)
                                                .tag(6).u32(0)
                                                .tag(8).u32(0));
}

TEST(Look, CopiesAreIndependent)
{
    const Look original = fullLook();
    Look copy = original;
    EXPECT_EQ(copy, original);
    // Changes one nested value in each of three tables of the copy. If the two looks shared
    // storage, the checks on the original below would see 3 values, a set bit 3 and a DALI value
    // of 1.
    copy.sequences[0].appendValue(0, 30);
    copy.releaseSets[5][-1][0].bits.set(3);
    copy.daliValues[17].setValue(0, 1);
    EXPECT_EQ(original.sequences[0].values.at(0).size(), 2u);
    EXPECT_FALSE(original.releaseSets.at(5).at(-1)[0].bits.test(3));
    EXPECT_EQ(original.daliValues.at(17).value(0), 100);
    Look moved = std::move(copy);
    EXPECT_EQ(moved.elements.size(), 4u);
    Look& alias = moved; // assigning to itself through another name, as generic code may
    moved = alias;
    EXPECT_EQ(moved.elements.size(), 4u);
    // clear() must bring back the defaults of the plain fields as well as empty the tables, since
    // the result is compared with a fresh Look.
    moved.clear();
    EXPECT_EQ(moved, Look());
}

// The bytes of a look with one release run of key 5, sub-key 2, and one DALI value, as a
// stream of the version holds them.
QByteArray olderLookBytes(uint16_t version)
{
    const bitvector bits = bitsOf(32, {1});
    // Uses the stream's own operator for the bits, so only the fields around them depend on the
    // version asked for.
    const QByteArray bitBytes = lx_objects_test::binaryBytes([&](OutStream& out) { out << bits; });
    StreamBytes bytes;
    bytes.tag(6).u32(0);
    bytes.u16(0x2000).u16(1).u16(0);
    // The values 3 and 2 differ from the default of 1, which tells a reader that takes them from
    // one that skips them.
    if (version > 183)
        bytes.u16(3).u16(2);
    // Release sets come and go: present in 112 to 119, absent in 120 to 124, present again from
    // 125. A wrong gate shifts the fields that follow.
    if ((version >= 112 && version <= 119) || version > 124) {
        bytes.tag(8).u32(1).u32(5).tag(298);
        // Counts the sub-keys under key 5. Version 112 goes straight from tag 298 to sub-key 2,
        // while version 113 has the count 1 in between; versions 125 to 131 again lack it.
        if ((version >= 113 && version <= 119) || version > 131)
            bytes.u32(1);
        bytes.u32(2).u32(1).u32(64).append(bitBytes);
    }
    bytes.tag(6).u32(0);
    if (version > 61)
        bytes.tag(6).u32(0);
    if (version > 501)
        bytes.tag(8).u32(1).u32(17).tag(275).tag(8).u32(1).u8(0).u8(80).u8(0).boolean(false);
    return bytes;
}

TEST(Look, OlderStreams)
{
    // An ASSERT here leaves only the lambda, which is enough to keep runs[0] from being read when
    // there are no runs. A missing key 5 or 2 makes at() throw instead.
    const auto hasRelease = [](const Look& look) {
        ASSERT_EQ(look.releaseSets.size(), 1u);
        const std::vector<FixelRun>& runs = look.releaseSets.at(5).at(2);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].base, 64);
        EXPECT_EQ(runs[0].bits, bitsOf(32, {1}));
    };
    // The rows sit on both sides of a format change, such as 111 and 112 or 183 and 184, so a gate
    // that is off by one version fails one of them.
    const VersionRow<Look> rows[] = {
        {"no release sets before 112", 111, olderLookBytes(111), [](const Look& l) { EXPECT_TRUE(l.releaseSets.empty()); }},
        {"release sets without a sub-key count at 112", 112, olderLookBytes(112), hasRelease},
        {"with a sub-key count from 113", 113, olderLookBytes(113), hasRelease},
        {"and to 119", 119, olderLookBytes(119), hasRelease},
        {"none from 120", 120, olderLookBytes(120), [](const Look& l) { EXPECT_TRUE(l.releaseSets.empty()); }},
        {"to 124", 124, olderLookBytes(124), [](const Look& l) { EXPECT_TRUE(l.releaseSets.empty()); }},
        {"again from 125, without a sub-key count", 125, olderLookBytes(125), hasRelease},
        {"to 131", 131, olderLookBytes(131), hasRelease},
        {"with a sub-key count from 132", 132, olderLookBytes(132), hasRelease},
        {"no fragments before 62", 61, olderLookBytes(61), [](const Look& l) { EXPECT_TRUE(l.fragments.empty()); }},
        {"spread sizes kept up to 183", 183, olderLookBytes(183),
         [](const Look& l) {
             // The stream of 183 has no such fields, so the defaults of 1 must survive the read
             // while the fade code before them is still taken.
             EXPECT_EQ(l.spreadSteps, 1);
             EXPECT_EQ(l.spreadGroupSize, 1);
             EXPECT_EQ(l.fadeCode, 0x2000);
         }},
        {"read from 184", 184, olderLookBytes(184),
         [](const Look& l) {
             EXPECT_EQ(l.spreadSteps, 3);
             EXPECT_EQ(l.spreadGroupSize, 2);
         }},
        {"no DALI values up to 501", 501, olderLookBytes(501), [](const Look& l) { EXPECT_TRUE(l.daliValues.empty()); }},
        {"DALI values from 502", 502, olderLookBytes(502),
         [](const Look& l) {
             ASSERT_EQ(l.daliValues.size(), 1u);
             EXPECT_EQ(l.daliValues.at(17).value(0), 80);
         }},
    };
    stream_version_test::expectVersionRows(stream_version_test::bodyForm<Look>(), rows);
}

TEST(Look, FixelsAndSideTables)
{
    Look look;
    EXPECT_EQ(look.usedFixtures().size(), 0u);
    look.elements = {elementOf(2), elementOf(5), elementOf(5)};
    // The set is as long as the highest fixel id plus one, here 6, and the repeated 5 counts once.
    EXPECT_EQ(look.usedFixtures(), bitsOf(6, {2, 5}));
    EXPECT_TRUE(look.usesAnyFixture(bitsOf(3, {2})));
    // Masks may be shorter than the set of used fixels. This one ends at bit 4, so fixel 5 lies
    // beyond it and cannot match.
    EXPECT_FALSE(look.usesAnyFixture(bitsOf(5, {0, 1, 3, 4})));

    look.elements.push_back(elementOf(Lkel::NO_FIXEL));
    // NO_FIXEL takes part like a number here and stretches the set to its full 65536 bits.
    EXPECT_EQ(look.usedFixtures().size(), 65536u);
    bitvector all(65536);
    all.set();
    all.reset(2);
    EXPECT_TRUE(look.usesAnyFixture(all));
    // Bit 2 is the only one clear, so both elements of fixel 5 go and fixel 2 stays. The NO_FIXEL
    // element survives although its bit is set.
    look.removeFixels(all);
    ASSERT_EQ(look.elements.size(), 2u);
    EXPECT_EQ(look.elements[0].fixelId(), 2);
    EXPECT_EQ(look.elements[1].fixelId(), Lkel::NO_FIXEL) << "references stay";

    look.setOrderKeys(0xFFF);
    EXPECT_EQ(look.elements[0].orderKey(), 0xFFF);

    LookSequence sequence;
    sequence.appendValue(1, 5);
    sequence.appendValue(1, 6);
    sequence.appendValue(2, 7);
    // Appends each key's first value to that key's own list: 5, 6 becomes 5, 6, 5, and the single
    // 7 becomes 7, 7.
    sequence.closeLoop();
    EXPECT_EQ(*sequence.find(1), (std::vector<uint32_t>{5, 6, 5}));
    EXPECT_EQ(*sequence.find(2), (std::vector<uint32_t>{7, 7}));
    // An absent key gives a null pointer, so a caller has to check before dereferencing as the two
    // lines above do for keys known to exist.
    EXPECT_EQ(sequence.find(3), nullptr);
    // The result is the index of the new entry. An equal sequence is not merged with the first one
    // and gets index 1.
    EXPECT_EQ(look.appendSequence(sequence), 0u);
    EXPECT_EQ(look.appendSequence(sequence), 1u);
    EXPECT_EQ(look.sequenceAt(1), sequence);
    // Index 2 equals the size and is the first one out of range. The death test runs the call in a
    // child process, so the look here keeps its two sequences.
    EXPECT_DEATH(look.sequenceAt(2), "Assert: 'index < sequences.size\\(\\)' is FALSE");
    look.resetSequences();
    EXPECT_TRUE(look.sequences.empty());
}

TEST(Look, FadeTime)
{
    Look look;
    EXPECT_EQ(look.fadeCode, 0xFFFF);
    // The default code 0xFFFF decodes to 32767 * 1000 + 1728090 = 34495090, far from zero.
    EXPECT_EQ(look.fadeTime(), 0x7FFFu * 1000 + 1728090);
    look.setFadeTime(150);
    EXPECT_EQ(look.fadeTime(), 150u);
}

class LookTiming : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        // Fixture 1 (number 5) holds elements 10-13; fixture 2 (number 3) holds 20-21.
        storeFixture(1, 5, {10, 11, 12, 13});
        // Ids and numbers run in opposite orders, so ranking by fixture id would give a different
        // result from ranking by number.
        storeFixture(2, 3, {20, 21});
    }

    // Stores the link both ways: the fixture lists its elements, and each element records the
    // fixture id and its index. For fixture 2, element 20 gets (2, 0) and element 21 gets (2, 1).
    // The changes are committed together at the end.
    void storeFixture(Archive::ObjectId id, int32_t number, std::vector<Archive::ObjectId> elements)
    {
        Archive::EditContext context;
        auto fixture = Archive::ObjectPtr<Fixture>::fromNewObject(new Fixture());
        fixture->userId = UserObjectId(number, QString());
        fixture->elementIds = elements;
        Archive::add(Fixture::ARRAY_ID, id, fixture);
        for (std::size_t i = 0; i < elements.size(); ++i) {
            auto element = Archive::ObjectPtr<FixtureElement>::fromNewObject(new FixtureElement());
            element->set(id, uint32_t(i));
            Archive::ObjectId elementId = elements[i];
            Archive::add(FixtureElement::ARRAY_ID, elementId, element);
        }
        context.commit();
    }

    static Look fourFixels(uint16_t mode, uint16_t order)
    {
        Look look;
        look.elements = {elementOf(10), elementOf(11), elementOf(12), elementOf(13)};
        look.setFadeTime(400);
        look.spreadMode = mode;
        look.spreadOrder = order;
        // Has to come last, as it works out the element times from the fields set above. The step
        // count and group size keep their default of 1.
        look.applyTiming();
        return look;
    }

    static std::vector<uint32_t> fades(const Look& look)
    {
        std::vector<uint32_t> result;
        for (const Lkel& element : look.elements)
            result.push_back(element.timeA());
        return result;
    }
    static std::vector<uint32_t> delays(const Look& look)
    {
        std::vector<uint32_t> result;
        for (const Lkel& element : look.elements)
            result.push_back(element.timeB());
        return result;
    }
};

TEST_F(LookTiming, SpreadModesAndOrders)
{
    using V = std::vector<uint32_t>;
    // With mode 2, order 0 runs forwards and order 1 backwards. Orders 2 and 3 pair the fixels
    // from both ends, leaving two slots of 400 / 2 = 200; order 2 starts with the outer pair and
    // order 3 with the inner one.
    struct Row
    {
        uint16_t mode;
        uint16_t order;
        V fades;
        V delays;
    };
    // With four fixels and a time of 400, mode 2 gives slots of 100. Mode 5 also starts them 100
    // apart but lets them end together, so the fades are 400 less the delay; mode 6 keeps those
    // fades without delays. Mode 1 has no fade and spreads the starts over the whole time, 400 * i
    // / 3 cut to 0, 133, 266, 400. Mode 4 fades for half the time and spreads the starts over the
    // other half. The unlisted mode 9 acts like mode 0.
    const Row rows[] = {
        {0, 0, {400, 400, 400, 400}, {0, 0, 0, 0}},
        {2, 0, {100, 100, 100, 100}, {0, 100, 200, 300}},
        {2, 1, {100, 100, 100, 100}, {300, 200, 100, 0}},
        {2, 2, {200, 200, 200, 200}, {0, 200, 200, 0}},
        {2, 3, {200, 200, 200, 200}, {200, 0, 0, 200}},
        {5, 0, {400, 300, 200, 100}, {0, 100, 200, 300}},
        {6, 0, {400, 300, 200, 100}, {0, 0, 0, 0}},
        {1, 0, {0, 0, 0, 0}, {0, 133, 266, 400}},
        {3, 0, {100, 100, 100, 100}, {0, 100, 200, 300}},
        {4, 0, {200, 200, 200, 200}, {0, 66, 133, 200}},
        {9, 0, {400, 400, 400, 400}, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " order " << row.order);
        const Look look = fourFixels(row.mode, row.order);
        EXPECT_EQ(fades(look), row.fades);
        EXPECT_EQ(delays(look), row.delays);
    }
}

TEST_F(LookTiming, FixelsAreOrderedByFixtureNumberThenElement)
{
    Look look;
    // Fixture number 3 comes before number 5; fixel 99 has no element and comes last;
    // the two elements of fixel 11 share its timing.
    look.elements = {elementOf(11), elementOf(11), elementOf(20), elementOf(21), elementOf(99)};
    look.setFadeTime(400);
    look.spreadMode = 2;
    look.applyTiming();
    // Four distinct fixels give slots of 100, ranked 20, 21, 11, 99. The delays are read in
    // element order, so fixel 11 in third place puts 200 at the front twice.
    EXPECT_EQ(delays(look), (std::vector<uint32_t>{200, 200, 0, 100, 300}));
}

TEST_F(LookTiming, GroupSizesAndSmallMirrors)
{
    Look look;
    look.elements = {elementOf(10), elementOf(11), elementOf(12), elementOf(13)};
    look.setFadeTime(400);
    look.spreadMode = 2;
    look.spreadGroupSize = 2;
    look.applyTiming();
    // Neighbours share a slot: 10 and 11 start at 0, 12 and 13 at 400 / 2 = 200.
    EXPECT_EQ(delays(look), (std::vector<uint32_t>{0, 0, 200, 200}));

    look.spreadGroupSize = 0; // from a damaged stream: counts as 1
    look.applyTiming();
    EXPECT_EQ(delays(look), (std::vector<uint32_t>{0, 100, 200, 300}));

    look.spreadGroupSize = 1;
    look.spreadSteps = 2;
    look.applyTiming();
    // Two steps repeat along the row, so the third fixel starts again at 0. Nothing of the earlier
    // delays carries over between calls.
    EXPECT_EQ(delays(look), (std::vector<uint32_t>{0, 200, 0, 200}));

    Look two;
    two.elements = {elementOf(10), elementOf(11)};
    two.setFadeTime(400);
    two.spreadMode = 2;
    two.spreadOrder = Look::Mirrored;
    two.applyTiming();
    // Two mirrored fixels form a single pair, which leaves one slot holding the whole time and no
    // delay.
    EXPECT_EQ(fades(two), (std::vector<uint32_t>{400, 400}));
    EXPECT_EQ(delays(two), (std::vector<uint32_t>{0, 0}));
}

TEST_F(LookTiming, ShuffledOrderIsAPermutationAndRepeats)
{
    Look look;
    for (uint16_t fixel : {10, 11, 12, 13, 20, 21})
        look.elements.push_back(elementOf(fixel));
    look.setFadeTime(600);
    look.spreadMode = 2;
    look.spreadOrder = Look::Shuffled;
    look.applyTiming();
    std::vector<uint32_t> first = delays(look);
    look.applyTiming();
    // Compared before sorting, since this check is about the order itself: applying the timing
    // again must not reshuffle.
    EXPECT_EQ(delays(look), first);
    std::sort(first.begin(), first.end());
    // Six fixels share 600 in slots of 100. Once sorted, the delays show that each slot was used
    // exactly once.
    EXPECT_EQ(first, (std::vector<uint32_t>{0, 100, 200, 300, 400, 500}));

    look.spreadSteps = 3;
    std::vector<uint32_t> steps = look.shuffledSteps(0, 1);
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ(steps, (std::vector<uint32_t>{0, 1, 2})) << "a step count of 2 or more gives the length";
    Look empty;
    EXPECT_TRUE(empty.shuffledSteps(0, 1).empty());
}

} // namespace look_test
