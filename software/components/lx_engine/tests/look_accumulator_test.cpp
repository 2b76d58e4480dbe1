/*
 * Checks how an accumulator gathers look elements, fixture sets, sequences and fragments, and
 * hands them over as one Look. Each test feeds it through its add methods and then inspects either
 * the stored state or the result of toLook(). Elements compete within a key: a higher slot
 * displaces a lower one when it lasts at least as long, with exceptions by type. The result must
 * come out ordered by key and then slot, whatever the order of adding. The last test holds the
 * run-based ways of adding to the results of addElement(), which serves as the reference.
 */
#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

#include "framebuilding/look_accumulator.h"

namespace {

// The slot is stored as the element's order key. The duration is not part of the element here; it
// is passed separately when the element is added.
Lkel makeElement(uint16_t fixel, uint8_t function, uint16_t slot, Lkel::Type type = Lkel::LKEL_VALUE,
                 uint16_t value = 0)
{
    Lkel element;
    element.setFixelId(fixel);
    element.setFuncId(function);
    element.setOrderKey(slot);
    element.setType(type);
    element.setValueOrId(value);
    return element;
}

// The held held for one key, ascending.
std::vector<uint32_t> slotsOf(const LookAccumulator& accumulator, const Lkel& like)
{
    // For elements of a fixture element the key leaves out the slot, so any of the competing
    // elements can be used to look up the others.
    return accumulator.heldSlots(LookAccumulator::elementKey(like));
}

TEST(LookAccumulatorTest, ElementKeys)
{
    // The key is the fixture element's number plus one, shifted left by 15, with the function in
    // the low bits. Number 7 with function 3 gives (8 << 15) + 3, and slot 12 plays no part.
    EXPECT_EQ(LookAccumulator::elementKey(makeElement(7, 3, 12)), (8u << 15) | 3u);
    // A pixel matrix element is keyed by its slot alone. The added one in the other form makes
    // those keys start at 32768, above slot numbers such as 12 or 4095, so matrix elements sort
    // first.
    EXPECT_EQ(LookAccumulator::elementKey(makeElement(7, 3, 12, Lkel::LKEL_PIXEL_MATRIX)), 12u);
    // The largest number gives 0x10000 << 15 = 2^31, which still fits in 32 unsigned bits even
    // after the added one.
    EXPECT_EQ(LookAccumulator::elementKey(makeElement(0xFFFF, 255, 4095)), (0x10000u << 15) | 255u);
}

TEST(LookAccumulatorTest, SameSlotReplacesAndKeepsTheCount)
{
    LookAccumulator accumulator;
    accumulator.addElement(makeElement(1, 0, 5, Lkel::LKEL_VALUE, 100), 10);
    // The duration is shorter this time, yet the element replaces the old one: within one slot the
    // latest add wins, and the comparison of durations applies only between different slots.
    accumulator.addElement(makeElement(1, 0, 5, Lkel::LKEL_VALUE, 200), 3);
    EXPECT_EQ(accumulator.count(), 1);
    const LookAccumulator::StoredElement* stored =
        accumulator.held(LookAccumulator::elementKey(makeElement(1, 0, 5)), 5);
    // held() gives a null pointer when the slot is not held, so the test has to stop here before
    // reading through it.
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->element.valueOrId(), 200);
    EXPECT_EQ(stored->duration, 3);
}

TEST(LookAccumulatorTest, SlotAndDurationPrecedence)
{
    // The first four rows show the rule for plain values: the higher slot wins if its duration is
    // equal or longer, otherwise both stay. With slot 5 at 10, slot 3 is dropped at 10 but kept at
    // 11. The remaining rows use durations that would let the higher slot win between plain
    // values, so both elements stay only because of their type.
    struct Row
    {
        const char* what;
        uint16_t existingSlot;
        Lkel::Type existingType;
        int32_t existingDuration;
        uint16_t newSlot;
        Lkel::Type newType;
        int32_t newDuration;
        std::vector<uint32_t> held;
    } rows[] = {
        {"higher slot, as long: new dropped", 5, Lkel::LKEL_VALUE, 10, 3, Lkel::LKEL_VALUE, 10, {5}},
        {"higher slot, shorter: both kept", 5, Lkel::LKEL_VALUE, 10, 3, Lkel::LKEL_VALUE, 11, {3, 5}},
        {"lower slot, as long: old removed", 3, Lkel::LKEL_VALUE, 10, 5, Lkel::LKEL_VALUE, 10, {5}},
        {"lower slot, longer: both kept", 3, Lkel::LKEL_VALUE, 10, 5, Lkel::LKEL_VALUE, 9, {3, 5}},
        {"reference never blocks a lower slot", 5, Lkel::LKEL_REFERENCE, 10, 3, Lkel::LKEL_VALUE, 1, {3, 5}},
        {"reference never removed by a higher slot", 3, Lkel::LKEL_REFERENCE, 0, 5, Lkel::LKEL_VALUE, 10, {3, 5}},
        {"type 8 removes no lower slot", 3, Lkel::LKEL_VALUE, 0, 5, Lkel::LKEL_TRANSPARENCY, 10, {3, 5}},
        {"type 9 removes no lower slot", 3, Lkel::LKEL_VALUE, 0, 5, Lkel::LKEL_TEXT_TRANSPARENCY, 10, {3, 5}},
        {"type 8 above never blocks", 5, Lkel::LKEL_TRANSPARENCY, 10, 3, Lkel::LKEL_VALUE, 1, {3, 5}},
        {"release is always kept", 3, Lkel::LKEL_RELEASE, 0, 5, Lkel::LKEL_VALUE, 10, {3, 5}},
        {"release above never blocks", 5, Lkel::LKEL_RELEASE, 10, 3, Lkel::LKEL_VALUE, 1, {3, 5}},
    };
    for (const Row& row : rows) {
        // A new accumulator for each row, since all rows use the same key and would otherwise
        // compete with each other.
        LookAccumulator accumulator;
        accumulator.addElement(makeElement(4, 1, row.existingSlot, row.existingType), row.existingDuration);
        const Lkel added = makeElement(4, 1, row.newSlot, row.newType);
        accumulator.addElement(added, row.newDuration);
        EXPECT_EQ(slotsOf(accumulator, added), row.held) << row.what;
    }
}

TEST(LookAccumulatorTest, IntensityAndEngineRunElementsClearFixtureSets)
{
    // Bits in a fixture set are fixture element numbers, and sets are stored by slot and then by
    // fade. Slot 12 gets two fades and slot 13 one, to show how far a clearing reaches.
    LookAccumulator accumulator;
    bitvector set(16);
    set.set(7);
    set.set(8);
    accumulator.addFixtureSet(12, 0, set);
    accumulator.addFixtureSet(12, 50, set);
    accumulator.addFixtureSet(13, 0, set);

    // An element of function 0 takes its fixture element out of the sets of its own slot, at every
    // fade. Bit 7 goes from both sets of slot 12, while bit 8 and slot 13 stay.
    accumulator.addElement(makeElement(7, 0, 12), 0);
    for (const auto& [fade, bits] : accumulator.fixtureSets().at(12)) {
        EXPECT_FALSE(bits.test(7)) << fade;
        EXPECT_TRUE(bits.test(8)) << fade;
    }
    EXPECT_TRUE(accumulator.fixtureSets().at(13).at(0).test(7));

    // Another function leaves the sets as they are.
    accumulator.addElement(makeElement(8, 2, 12), 0);
    EXPECT_TRUE(accumulator.fixtureSets().at(12).at(0).test(8));

    // A pixel matrix element removes the whole entry of its slot, not just a bit, so slot 12 is no
    // longer in the map at all.
    accumulator.addElement(makeElement(0xFFFF, 0, 12, Lkel::LKEL_PIXEL_MATRIX), 0);
    EXPECT_EQ(accumulator.fixtureSets().count(12), 0u);
    EXPECT_EQ(accumulator.fixtureSets().count(13), 1u);
}

TEST(LookAccumulatorTest, FixtureSetsResizeToTheGivenSetAndMerge)
{
    LookAccumulator accumulator;
    bitvector wide(64);
    wide.set(40);
    wide.set(3);
    accumulator.addFixtureSet(1, 0, wide);
    bitvector narrow(10);
    narrow.set(5);
    // The stored set takes the size of the one given last, here 64 down to 10. Bit 3 survives and
    // merges with bit 5, but bit 40 lies beyond the new end and is lost.
    accumulator.addFixtureSet(1, 0, narrow);
    const bitvector& stored = accumulator.fixtureSets().at(1).at(0);
    EXPECT_EQ(stored.size(), 10u);
    EXPECT_TRUE(stored.test(3));
    EXPECT_TRUE(stored.test(5));
}

TEST(LookAccumulatorTest, FixtureSetsLeaveInChunks)
{
    LookAccumulator accumulator;
    // In blocks of 32 bits, the set bits fall in blocks 0, 3 and 9. That gives one run of four
    // blocks from 0, including the empty blocks 1 and 2, and a second of one block from 9 * 32 =
    // 288. The empty blocks 4 to 8 are not carried.
    bitvector set(400);
    set.set(0);
    set.set(100);
    set.set(300);
    accumulator.addFixtureSet(4, 20, set);
    Look look;
    accumulator.toLook(look, 0);

    const auto& runs = look.releaseSets.at(4).at(20);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].base, 0);
    EXPECT_EQ(runs[0].bits.num_blocks(), 4u);
    EXPECT_TRUE(runs[0].bits.test(0));
    EXPECT_TRUE(runs[0].bits.test(100));
    EXPECT_EQ(runs[0].bits.count(), 2u);
    EXPECT_EQ(runs[1].base, 288);
    EXPECT_EQ(runs[1].bits.num_blocks(), 1u);
    // Bits in a run count from its base, so fixture element 300 is found at position 12.
    EXPECT_TRUE(runs[1].bits.test(300 - 288));
    // The fade of the set raises the look's fade time above the 0 passed to toLook().
    EXPECT_EQ(look.fadeTime(), 20u);
}

TEST(LookAccumulatorTest, LookRoundTripsThroughTheAccumulator)
{
    Look look;
    Lkel a = makeElement(2, 0, 4095, Lkel::LKEL_VALUE, 1000);
    a.setTimeA(30);
    // Listed in key and slot order already, so the output can be compared with this list directly.
    look.elements = {a, makeElement(2, 1, 4095), makeElement(5, 0, 4094)};
    bitvector chunk(32);
    chunk.set(1);
    // The run starts at base 64, so its bit 1 stands for fixture element 65. It must come back
    // with the same base after passing through the accumulator's full-width set.
    look.addReleaseRun(9, 40, 64, chunk);
    LookSequence sequence;
    sequence.appendValue(0, 7);
    look.appendSequence(sequence);
    LookFragment fragment;
    fragment.firstValue = 500;
    fragment.duration = 70;
    fragment.element.linkedRows = {FixOrGroupKey::pixelMatrix(3), FixOrGroupKey::pixelMatrix(4)};
    look.appendFragment(fragment);

    LookAccumulator accumulator;
    accumulator.addLook(look);
    // The look brought one sequence with it, so the next one added gets index 1 and the output
    // holds two.
    EXPECT_EQ(accumulator.addSequence(sequence), 1u);
    Look out;
    accumulator.toLook(out, 10);

    EXPECT_EQ(out.elements, look.elements);
    ASSERT_EQ(out.releaseSets.at(9).at(40).size(), 1u);
    EXPECT_EQ(out.releaseSets.at(9).at(40)[0].base, 64);
    EXPECT_TRUE(out.releaseSets.at(9).at(40)[0].bits.test(1));
    EXPECT_EQ(out.sequences.size(), 2u);
    ASSERT_EQ(out.fragments.size(), 1u);
    EXPECT_EQ(out.fragments[0].firstValue, 500);
    EXPECT_EQ(out.fragments[0].duration, 70);
    // The fragment went in with two linked rows and comes out with the first only, so linked rows
    // are the one part that does not make the round trip unchanged.
    EXPECT_EQ(out.fragments[0].element.linkedRows, std::set<FixOrGroupKey>{FixOrGroupKey::pixelMatrix(3)});
    // The longest of element fade 30, set fade 40 and step fade 70.
    EXPECT_EQ(out.fadeTime(), 70u);
}

TEST(LookAccumulatorTest, EmptyAccumulatorGivesAnEmptyLook)
{
    LookAccumulator accumulator;
    Look look;
    // The look is filled beforehand to show that toLook() replaces its contents instead of
    // appending to them.
    look.elements.push_back(makeElement(1, 1, 1));
    accumulator.toLook(look, 25);
    EXPECT_TRUE(look.elements.empty());
    EXPECT_EQ(look.fadeTime(), 25u);
    // With nothing held, the fade time is simply the one passed in, and a second call can lower it
    // again from 25 to 0.
    accumulator.toLook(look, 0);
    EXPECT_EQ(look.fadeTime(), 0u);
}

TEST(LookAccumulatorTest, ElementsLeaveByKeyThenSlot)
{
    LookAccumulator accumulator;
    accumulator.addElement(makeElement(9, 0, 1), 0);
    accumulator.addElement(makeElement(1, 2, 7), 5);
    // The lower slot lasts 9 against 5 for slot 7, so neither displaces the other and both slots
    // are held under one key.
    accumulator.addElement(makeElement(1, 2, 3), 9);
    accumulator.addElement(makeElement(0xFFFF, 0, 30, Lkel::LKEL_PIXEL_MATRIX), 0);
    // Slot 3 is taken, so this add changes nothing. Slot 4 is free and is filled, although slot 7
    // of the same key sits above it.
    accumulator.addElementIfFree(makeElement(1, 2, 3, Lkel::LKEL_VALUE, 99));
    accumulator.addElementIfFree(makeElement(1, 2, 4));
    Look look;
    accumulator.toLook(look, 0);
    std::vector<std::pair<int, int>> order;
    for (const Lkel& element : look.elements)
        order.emplace_back(element.fixelId(), element.orderKey());
    // The pixel matrix element comes first in spite of its number 0xFFFF, because its key is just
    // its slot, 30. The others have keys of 32768 and more.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0xFFFF, 30}, {1, 3}, {1, 4}, {1, 7}, {9, 1}}));
    EXPECT_EQ(look.elements[1].valueOrId(), 0);  // the free-slot add did not replace it
    EXPECT_EQ(accumulator.count(), 6);
}

// Elements of many keys added in falling order, several functions of one fixture element
// apart, displaced ones making room for later ones: the look still leaves by key, then
// slot, with exactly the elements that stayed.
TEST(LookAccumulatorTest, DisplacedElementsMakeRoomAndOrderHolds)
{
    LookAccumulator accumulator;
    for (int fixel = 40; fixel >= 0; fixel -= 2)
        for (uint8_t function : {uint8_t(4), uint8_t(0), uint8_t(2)}) {
            // With equal durations of 5, slot 20 removes slot 10 and then keeps slot 15 out, so
            // each key ends with one element of value 2.
            accumulator.addElement(makeElement(uint16_t(fixel), function, 10, Lkel::LKEL_VALUE, 1), 5);
            // A higher slot as long displaces it; the later lower slot is refused.
            accumulator.addElement(makeElement(uint16_t(fixel), function, 20, Lkel::LKEL_VALUE, 2), 5);
            accumulator.addElement(makeElement(uint16_t(fixel), function, 15, Lkel::LKEL_VALUE, 3), 5);
        }
    // The odd elements come after the displacements and take their places.
    for (int fixel = 1; fixel <= 41; fixel += 2)
        accumulator.addElement(makeElement(uint16_t(fixel), 1, 7, Lkel::LKEL_VALUE, 4), 0);
    // There are 21 even numbers from 0 to 40 with three functions each and 21 odd ones from 1 to
    // 41 with one: 63 + 21 = 84. Displaced and refused elements no longer count.
    EXPECT_EQ(accumulator.count(), 21 * 3 + 21);

    Look look;
    accumulator.toLook(look, 0);
    // Fatal on purpose, as the loop below indexes the elements without checking the bounds.
    ASSERT_EQ(look.elements.size(), size_t(21 * 3 + 21));
    size_t at = 0;
    for (int fixel = 0; fixel <= 41; ++fixel) {
        const bool odd = fixel % 2 == 1;
        // The functions were added as 4, 0, 2 and are expected rising, which shows that the order
        // comes from the key and not from the order of adding.
        const std::vector<uint8_t> functions = odd ? std::vector<uint8_t>{1} : std::vector<uint8_t>{0, 2, 4};
        for (uint8_t function : functions) {
            const Lkel& e = look.elements[at++];
            EXPECT_EQ(e.fixelId(), fixel);
            EXPECT_EQ(e.funcId(), function) << "fixel " << fixel;
            EXPECT_EQ(e.orderKey(), odd ? 7 : 20) << "fixel " << fixel;
            EXPECT_EQ(e.valueOrId(), odd ? 4 : 2) << "fixel " << fixel;
        }
    }
}

// A new element's place is sought from the one placed last when its key follows that
// one's: functions added rising, falling back, at lower slots of the same key and after
// the last placed was displaced all land in key and slot order.
TEST(LookAccumulatorTest, ElementsFollowingTheLastPlacedKeepTheOrder)
{
    LookAccumulator accumulator;
    accumulator.addElement(makeElement(5, 2, 10), 0);
    accumulator.addElement(makeElement(5, 4, 10), 0);
    accumulator.addElement(makeElement(5, 3, 10), 0);   // before the last placed
    accumulator.addElement(makeElement(5, 6, 10), 0);
    // It lasts longer than slot 10, so it stays, and its place is before the element placed last
    // although both have the same key.
    accumulator.addElement(makeElement(5, 6, 5), 9);    // the same key, a lower slot
    // Lasting 9, it outlives slot 10 with duration 0 and equals slot 5 with 9, so it removes both,
    // including the element placed last.
    accumulator.addElement(makeElement(5, 6, 12), 9);   // displaces both of that key
    accumulator.addElement(makeElement(6, 1, 10), 0);   // another fixture element
    // The element placed last now belongs to number 6, so this one cannot follow it and needs a
    // place found further back.
    accumulator.addElement(makeElement(5, 7, 10), 0);
    accumulator.addElement(makeElement(5, 5, 10), 0);
    accumulator.addElement(makeElement(5, 8, 10), 0);
    Look look;
    accumulator.toLook(look, 0);
    std::vector<std::tuple<int, int, int>> order;
    for (const Lkel& element : look.elements)
        order.emplace_back(element.fixelId(), element.funcId(), element.orderKey());
    EXPECT_EQ(order, (std::vector<std::tuple<int, int, int>>{
                         {5, 2, 10}, {5, 3, 10}, {5, 4, 10}, {5, 5, 10}, {5, 6, 12}, {5, 7, 10}, {5, 8, 10}, {6, 1, 10}}));
    EXPECT_EQ(accumulator.count(), 8);
}

TEST(LookAccumulatorTest, TargetsAndFixtureEntriesMerge)
{
    LookAccumulator accumulator;
    TimelineEl first;
    first.skewSteps = 2;
    TimelineEl second;
    second.skewSteps = 3;
    accumulator.setTargetElement(FixOrGroupKey::pixelMatrix(1), first, 10, 20);
    // Setting the same key again leaves one entry, which holds the element and length of the
    // second call. Both numbers passed here are higher than those of the first call.
    accumulator.setTargetElement(FixOrGroupKey::pixelMatrix(1), second, 11, 21);
    EXPECT_EQ(accumulator.targetEntries().at(FixOrGroupKey::pixelMatrix(1)).element.skewSteps, 3);
    EXPECT_EQ(accumulator.targetEntries().at(FixOrGroupKey::pixelMatrix(1)).length, 11);

    accumulator.setFixtureEntry(5, 10, {{1}, 1, 0});
    // The second argument is the priority, and an equal one does not replace what is there: the
    // first entry stays.
    accumulator.setFixtureEntry(5, 10, {{2}, 2, 0});   // same priority: unchanged
    EXPECT_EQ(accumulator.fixtureEntries().at(5).values, std::set<uint32_t>{1});
    // A higher priority replaces the entry as a whole. The values become {3}, not the union {1,
    // 3}.
    accumulator.setFixtureEntry(5, 11, {{3}, 3, 4});   // higher: replaces
    EXPECT_EQ(accumulator.fixtureEntries().at(5), (LookAccumulator::FixtureEntry{{3}, 3, 4}));
}

// A run of elements gives what adding them one at a time gives, whether it is written in
// place (an empty chain, after the last placed, up to a chunk's end) or has to compete.
TEST(LookAccumulatorTest, RunsActAsElementsAddedOneAtATime)
{
    using Run = std::vector<Lkel>;
    struct Row
    {
        const char* what;
        // Added one at a time before the run, then the runs; each with duration 10.
        Run before;
        std::vector<Run> runs;
        bool fixtureSet = false;
    };
    // The value is derived from the number and the function, so a misplaced element shows up in
    // the comparison: number 3 with function 2 carries 32.
    const auto functions = [](uint16_t fixel, uint16_t slot, std::vector<uint8_t> ids) {
        Run run;
        for (const uint8_t id : ids)
            run.push_back(makeElement(fixel, id, slot, Lkel::LKEL_VALUE, uint16_t(fixel * 10 + id)));
        return run;
    };
    // 120 runs of 5 make 600 elements, enough to pass the end of a chunk, where a run can no
    // longer simply be written on in place.
    std::vector<Run> manyFixels;
    for (uint16_t fixel = 0; fixel < 120; ++fixel)
        manyFixels.push_back(functions(fixel, 7, {0, 1, 2, 3, 4}));
    // The second run of each pair falls between the functions of the first, so 1 and 3 have to be
    // linked in among 0, 2 and 4.
    std::vector<Run> interleaved;
    for (uint16_t fixel = 0; fixel < 60; ++fixel) {
        interleaved.push_back(functions(fixel, 7, {0, 2, 4}));
        interleaved.push_back(functions(fixel, 7, {1, 3}));
    }
    // In the row with competing slots, slot 9 keeps functions 0, 1 and 2 against slot 5, where
    // only function 3 gets in. Slot 12 then displaces 1 and 2. The end state is function 0 at slot
    // 9, 1 and 2 at slot 12, and 3 at slot 5.
    const Row rows[] = {
        {"empty chains, across chunks", {}, manyFixels},
        {"after the last placed", functions(3, 7, {0, 1}), {functions(3, 7, {2, 3, 4})}},
        {"before what the chain holds", functions(3, 7, {4}), {functions(3, 7, {0, 1, 2})}},
        {"between held keys", functions(3, 7, {0, 4}), {functions(3, 7, {1, 2, 3})}},
        {"runs that interleave", {}, interleaved},
        {"competing slots", functions(3, 9, {0, 1, 2}), {functions(3, 5, {0, 1, 2, 3}), functions(3, 12, {1, 2})}},
        {"keys out of order", {}, {functions(3, 7, {2, 0, 1}), functions(4, 7, {1, 1})}},
        {"an element-run element", {}, {Run{makeElement(3, 0, 7), makeElement(3, 1, 7, Lkel::LKEL_PIXEL_MATRIX)}}},
        {"with a fixture set", {}, {functions(3, 7, {0, 1, 2}), functions(4, 7, {0, 1})}, true},
        {"empty run", functions(3, 7, {0}), {Run{}}},
    };
    for (const Row& row : rows) {
        LookAccumulator single;
        LookAccumulator batched;
        // The same runs built in the places beginRun gives.
        LookAccumulator built;
        // And ended as runs of one fixture element's ascending functions, where they are.
        const auto oneFixtureElement = [](const Run& run) {
            // endFixtureRun() is tried only with runs of one fixture element whose functions
            // strictly rise. A repeated function, as in {1, 1}, fails the test, and so does a
            // pixel matrix element. An empty run passes, so a length of zero is covered too.
            for (size_t i = 0; i < run.size(); ++i)
                if (run[i].getType() == Lkel::LKEL_PIXEL_MATRIX || run[i].fixelId() != run[0].fixelId()
                    || (i > 0 && run[i].funcId() <= run[i - 1].funcId()))
                    return false;
            return true;
        };
        // One unsuitable run excludes the whole row, because the accumulator must receive every
        // run of a row to be comparable with the reference.
        const bool fixtureRuns = std::all_of(row.runs.begin(), row.runs.end(), oneFixtureElement);
        LookAccumulator fixtureBuilt;
        // The set is at slot 7, the slot of the runs. Function 0 of number 3 must clear bit 3 and
        // leave bit 5, which the comparison of release sets checks for every way of adding.
        if (row.fixtureSet) {
            bitvector set(8);
            set.set(3);
            set.set(5);
            single.addFixtureSet(7, 2, set);
            batched.addFixtureSet(7, 2, set);
            built.addFixtureSet(7, 2, set);
            fixtureBuilt.addFixtureSet(7, 2, set);
        }
        for (const Lkel& element : row.before) {
            single.addElement(element, 10);
            batched.addElement(element, 10);
            built.addElement(element, 10);
            fixtureBuilt.addElement(element, 10);
        }
        for (const Run& run : row.runs) {
            for (const Lkel& element : run)
                single.addElement(element, 10);
            // For an empty run data() may be a null pointer, and it is passed with a length of
            // zero.
            batched.addElements(run.data(), uint32_t(run.size()), 10);
            // The elements are written straight into the places and become part of the accumulator
            // through endRun(), which gets the same places and the number filled. Nothing else is
            // added to this accumulator in between.
            const LookAccumulator::RunSlots places = built.beginRun();
            for (uint32_t i = 0; i < run.size(); ++i)
                places[i] = run[i];
            built.endRun(places, uint32_t(run.size()), 10);
            if (fixtureRuns) {
                const LookAccumulator::RunSlots fixturePlaces = fixtureBuilt.beginRun();
                for (uint32_t i = 0; i < run.size(); ++i)
                    fixturePlaces[i] = run[i];
                fixtureBuilt.endFixtureRun(fixturePlaces, uint32_t(run.size()), 10);
            }
        }
        Look expected;
        Look actual;
        Look actualBuilt;
        single.toLook(expected, 0);
        batched.toLook(actual, 0);
        built.toLook(actualBuilt, 0);
        // Comparing the elements covers order as well as content, since the list is in key and
        // slot order.
        EXPECT_EQ(actual.elements, expected.elements) << row.what;
        EXPECT_EQ(actual.releaseSets, expected.releaseSets) << row.what;
        EXPECT_EQ(batched.count(), single.count()) << row.what;
        EXPECT_EQ(actualBuilt.elements, expected.elements) << row.what << ", built in place";
        EXPECT_EQ(actualBuilt.releaseSets, expected.releaseSets) << row.what << ", built in place";
        EXPECT_EQ(built.count(), single.count()) << row.what << ", built in place";
        if (fixtureRuns) {
            Look actualFixture;
            fixtureBuilt.toLook(actualFixture, 0);
            EXPECT_EQ(actualFixture.elements, expected.elements) << row.what << ", as fixture runs";
            EXPECT_EQ(actualFixture.releaseSets, expected.releaseSets) << row.what << ", as fixture runs";
            EXPECT_EQ(fixtureBuilt.count(), single.count()) << row.what << ", as fixture runs";
        }
        // All go on alike from there.
        const Lkel later = makeElement(3, 3, 8, Lkel::LKEL_VALUE, 99);
        single.addElement(later, 20);
        batched.addElement(later, 20);
        built.addElement(later, 20);
        // toLook() does not use up the accumulator: this second call gives the earlier elements
        // again, along with the effect of the one just added.
        single.toLook(expected, 0);
        batched.toLook(actual, 0);
        built.toLook(actualBuilt, 0);
        EXPECT_EQ(actual.elements, expected.elements) << row.what << ", then one more";
        EXPECT_EQ(actualBuilt.elements, expected.elements) << row.what << ", built in place, then one more";
        if (fixtureRuns) {
            fixtureBuilt.addElement(later, 20);
            Look actualFixture;
            fixtureBuilt.toLook(actualFixture, 0);
            EXPECT_EQ(actualFixture.elements, expected.elements) << row.what << ", as fixture runs, then one more";
        }
    }
}

} // namespace
