/*
 * Spreads a look's fade over its fixels and moves looks to and from the stream. applyTiming ranks
 * the distinct fixels by their sort keys, spreadTiming turns each rank into a fade and a delay,
 * and the results go back into the elements. usedFixtures and applyTiming both count on the
 * elements being in ascending fixel order. read picks the layout by the stream's version while
 * write has a single layout, so a new field needs a version limit in read and the same place in
 * both.
 */
#include "programming/look.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "archive/typed_access.h"
#include "os/failed_check.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "programming/compact_duration.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

namespace LookStream {
// Limits ending in AFTER are exclusive and tested with >, those with FIRST or LAST are inclusive:
// version 183 still lacks the spread sizes, 184 has them.
constexpr uint16_t SPREAD_SIZES_AFTER = 183;
constexpr uint16_t FIRST_RELEASE_SETS = 112;
constexpr uint16_t LAST_EARLY_RELEASE_SETS = 119;
constexpr uint16_t RELEASE_SETS_AGAIN_AFTER = 124;
constexpr uint16_t FIRST_SUB_KEY_COUNT = 113;
constexpr uint16_t SUB_KEY_COUNT_AGAIN_AFTER = 131;
constexpr uint16_t FRAGMENTS_AFTER = 61;
constexpr uint16_t DALI_VALUES_AFTER = 501;

bool hasReleaseSets(uint16_t v)
{
    // Two separate ranges qualify: 112 to 119 and 125 upwards; 120 to 124 hold no release sets.
    return (v >= FIRST_RELEASE_SETS && v <= LAST_EARLY_RELEASE_SETS) || v > RELEASE_SETS_AGAIN_AFTER;
}
bool hasSubKeyCount(uint16_t v)
{
    // True for 113 to 119 and from 132 on. Versions 112 and 125 to 131 have release sets without
    // this count, so their layers hold exactly one sub key.
    return (v >= FIRST_SUB_KEY_COUNT && v <= LAST_EARLY_RELEASE_SETS) || v > SUB_KEY_COUNT_AGAIN_AFTER;
}

void readRuns(InStream& in, std::vector<FixelRun>& runs)
{
    quint32 count = in.readCount(8);
    runs.resize(count);
    for (FixelRun& run : runs) {
        qint32 base = 0;
        in >> base >> run.bits;
        run.base = base;
    }
}

void readReleaseLayer(InStream& in, Look::ReleaseLayer& layer, uint16_t version)
{
    quint32 subKeys = 1;
    if (hasSubKeyCount(version)) {
        in >> subKeys;
        in.checkCount(subKeys, 8);
    }
    for (quint32 i = 0; i < subKeys; ++i) {
        qint32 subKey = 0;
        in >> subKey;
        // A sub key that occurs twice reads into the same list, which is resized to the later
        // count, so the runs don't add up.
        readRuns(in, layer[subKey]);
    }
}

// (fixture number, element index) of a fixel; (0xffff, 0xffff) when its element or
// fixture is missing.
using SortKey = std::pair<uint16_t, uint16_t>;
// The greatest pair the type can hold, so unresolved fixels sort to the end of the spread, where
// they share one position.
constexpr SortKey MISSING_SORT_KEY{0xffff, 0xffff};

SortKey fixelSortKey(uint16_t fixelId)
{
    const auto element = Archive::getCurrent<FixtureElement>(fixelId);
    if (!element)
        return MISSING_SORT_KEY;
    const auto fixture = Archive::getCurrent<Fixture>(element->fixtureId());
    if (!fixture)
        return MISSING_SORT_KEY;
    const int index = fixture->elementPosition(fixelId);
    // Only the low 16 bits of the number take part in the order: 65537 sorts like 1.
    return {uint16_t(uint32_t(fixture->userId.number()) & 0xffff), uint16_t(index)};
}

} // namespace LookStream

void LookSequence::closeLoop()
{
    // The list 10, 20, 30 becomes 10, 20, 30, 10. Each further call appends the first value once
    // more, so call it once, after the last appendValue.
    for (auto& [key, list] : values)
        if (!list.empty())
            list.push_back(list.front());
}

const std::vector<uint32_t>* LookSequence::find(uint32_t key) const
{
    const auto found = values.find(key);
    return found == values.end() ? nullptr : &found->second;
}

void LookSequence::read(InStream& in)
{
    in >> values;
}

void LookSequence::write(OutStream& out) const
{
    out << values;
}

void LookFragment::read(InStream& in)
{
    qint32 first = 0;
    qint32 second = 0;
    in >> first >> second;
    firstValue = first;
    duration = second;
    Archive::readFramed(in, element);
}

void LookFragment::write(OutStream& out) const
{
    out << qint32(firstValue) << qint32(duration);
    Archive::writeFramed(out, element);
}

void Look::clear()
{
    *this = Look();
}

bitvector Look::usedFixtures() const
{
    bitvector used;
    if (elements.empty())
        return used;
    // The last element has the highest id only because of the ascending order. A whole-look
    // reference at the end stretches the set to 65536 bits and has its own bit set too.
    used.resize(std::size_t(elements.back().fixelId()) + 1);
    for (const Lkel& element : elements)
        used.set(element.fixelId());
    return used;
}

bool Look::usesAnyFixture(const bitvector& fixels) const
{
    for (const Lkel& element : elements) {
        const uint16_t fixel = element.fixelId();
        // The caller's set may be shorter than the id range; ids past its end count as not set.
        if (fixel != Lkel::NO_FIXEL && fixel < fixels.size() && fixels.test(fixel))
            return true;
    }
    return false;
}

void Look::removeFixels(const bitvector& fixels)
{
    // The remaining elements keep their relative order, so the list stays ascending.
    std::erase_if(elements, [&](const Lkel& element) {
        const uint16_t fixel = element.fixelId();
        return fixel != Lkel::NO_FIXEL && fixel < fixels.size() && fixels.test(fixel);
    });
}

void Look::setOrderKeys(uint16_t key)
{
    for (Lkel& element : elements)
        element.setOrderKey(key);
}

uint32_t Look::fadeTime() const
{
    return decodeDuration(fadeCode);
}

void Look::setFadeTime(uint32_t centiseconds)
{
    // A 32-bit time goes into a 16-bit code, so not every value can come back from fadeTime
    // unchanged.
    fadeCode = encodeDuration(centiseconds);
}

void Look::applyTiming()
{
    const uint32_t fade = fadeTime();
    // An empty look has to leave here as well, since the seed below reads the last sort key.
    if (spreadMode == 0 || elements.empty()) {
        for (Lkel& element : elements) {
            element.setTimeA(fade);
            element.setTimeB(0);
        }
        return;
    }

    // The distinct fixels in element order (equal ids are adjacent) and their sort keys.
    std::vector<uint16_t> fixels;
    std::vector<LookStream::SortKey> keys;
    for (const Lkel& element : elements) {
        if (!fixels.empty() && fixels.back() == element.fixelId())
            continue;
        fixels.push_back(element.fixelId());
        keys.push_back(LookStream::fixelSortKey(element.fixelId()));
    }
    std::vector<LookStream::SortKey> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    std::vector<uint32_t> positions(fixels.size());
    // A position is the number of smaller keys, so equal keys share one and leave a gap behind
    // them: keys (2,0), (1,0), (1,0) get positions 2, 0, 0.
    for (std::size_t i = 0; i < fixels.size(); ++i)
        positions[i] = uint32_t(std::lower_bound(sorted.begin(), sorted.end(), keys[i]) - sorted.begin());
    const uint32_t count = uint32_t(fixels.size());

    std::vector<uint32_t> shuffled;
    if (spreadOrder == Shuffled) {
        // The seed is the position table's entry of fixel 0: its position when the look
        // uses it, else the fixture number of the last fixel's sort key.
        uint32_t seed = keys.back().first;
        for (std::size_t i = 0; i < fixels.size(); ++i)
            if (fixels[i] == 0)
                seed = positions[i] & 0xffff;
        // Drawn once for the whole look, so that all fixels index the same permutation.
        shuffled = shuffledSteps(count, seed);
    }

    std::size_t fixelIndex = 0;
    for (Lkel& element : elements) {
        // The index only moves forward: fixels was built from these elements in this order, so the
        // next match is at or after the current entry.
        while (fixels[fixelIndex] != element.fixelId())
            ++fixelIndex;
        const Timing timing = spreadTiming(positions[fixelIndex], count, fade, shuffled);
        element.setTimeA(timing.fade);
        element.setTimeB(timing.delay);
    }
}

Look::Timing Look::spreadTiming(uint32_t position, uint32_t count, uint32_t fade,
                                const std::vector<uint32_t>& shuffled) const
{
    const uint32_t g = effectiveGroupSize();
    const uint32_t T = fade;
    // Each run of g neighbouring positions shares a step. With two or more set steps the pattern
    // repeats: for g = 2 and 3 steps, position 7 gives 7 / 2 = 3, then 3 % 3 = 0.
    uint32_t q = position / g;
    uint32_t S = 0;
    if (spreadSteps >= 2) {
        S = spreadSteps;
        q %= S;
    } else {
        // With 0 or 1 set steps there are as many as the fixels need: 10 fixels in groups of 4
        // make 3 steps.
        S = uint32_t(std::ceil(double(count) / double(g)));
    }
    // Reached with a count of 0; the modes below divide by S.
    if (S == 0)
        return {T, 0};

    uint32_t d = q;
    switch (spreadOrder) {
    case Reverse:
        d = S - q - 1;
        break;
    case Mirrored:
    case MirroredInward: {
        // The steps fold around the middle. For S = 5, h is 3 and q = 0 to 4 gives d = 0, 1, 2, 1,
        // 0, or 2, 1, 0, 1, 2 inward. One or two steps fold into a single one, which gets the full
        // fade whatever the mode.
        const uint32_t h = (S + 1) / 2;
        if (h == 1)
            return {T, 0};
        d = q <= h - 1 ? q : S - q - 1;
        S = h;
        if (spreadOrder == MirroredInward)
            d = h - d - 1;
        break;
    }
    case Shuffled:
        d = q < shuffled.size() ? shuffled[q] : q;
        break;
    default:
        break;
    }

    // For T = 100, S = 5 and d = 2 the modes 1 to 6 give fade and delay 0/50, 20/40, 25/37, 50/25,
    // 60/40 and 60/0. Where the delay is divided by S - 1, the last step gets the longest possible
    // delay, and a single step needs its own case to avoid dividing by 0.
    switch (spreadMode) {
    case 1:
        return {0, S <= 1 ? 0 : d * T / (S - 1)};
    case 2:
        return {T / S, d * T / S};
    case 3:
        return {T / 4, S <= 1 ? 0 : d * (T - T / 4) / (S - 1)};
    case 4:
        return {T / 2, S <= 1 ? 0 : d * (T / 2) / (S - 1)};
    case 5:
        return {(S - d) * T / S, d * T / S};
    case 6:
        return {(S - d) * T / S, 0};
    default:
        return {T, 0};
    }
}

std::vector<uint32_t> Look::shuffledSteps(uint32_t count, uint32_t seed) const
{
    // Must stay the same step count as in spreadTiming, whose q indexes this list.
    const uint32_t length =
        spreadSteps >= 2 ? spreadSteps : uint32_t(std::ceil(double(count) / double(effectiveGroupSize())));
    std::vector<uint32_t> steps(length);
    for (uint32_t i = 0; i < length; ++i)
        steps[i] = i;
    std::mt19937 generator(seed);
    std::shuffle(steps.begin(), steps.end(), generator);
    return steps;
}

void Look::addReleaseRun(uint32_t key, int32_t subKey, int32_t base, const bitvector& bits)
{
    releaseSets[key][subKey].push_back(FixelRun{base, bits});
}

uint32_t Look::appendSequence(const LookSequence& sequence)
{
    sequences.push_back(sequence);
    return uint32_t(sequences.size() - 1);
}

const LookSequence& Look::sequenceAt(uint32_t index) const
{
    KORVEL_ASSERT(index < sequences.size());
    return sequences[index];
}

void Look::read(InStream& in)
{
    using namespace LookStream;
    const uint16_t version = in.version();
    Lkel::readElements(in, elements);
    in >> fadeCode >> spreadMode >> spreadOrder;
    // Fields that the version lacks keep the values they had, so read into a fresh Look, as
    // Timeline::read does.
    if (version > SPREAD_SIZES_AFTER)
        in >> spreadSteps >> spreadGroupSize;

    if (hasReleaseSets(version)) {
        in.openTag(StreamTag::Map);
        releaseSets.clear();
        quint32 count = in.readCount(8);
        for (quint32 i = 0; i < count; ++i) {
            quint32 key = 0;
            in >> key;
            in.openTag(RELEASE_LAYER_TAG);
            // A repeated key reads into the layer it already has, so different sub keys merge.
            readReleaseLayerFields(in, releaseSets[key]);
            in.closeTag(RELEASE_LAYER_TAG);
        }
        in.closeTag(StreamTag::Map);
    }

    in >> sequences;
    if (version > FRAGMENTS_AFTER)
        in >> fragments;
    if (version > DALI_VALUES_AFTER)
        in >> daliValues;
}

void Look::readReleaseLayerFields(InStream& in, ReleaseLayer& layer)
{
    LookStream::readReleaseLayer(in, layer, in.version());
}

void Look::writeReleaseLayerFields(OutStream& out, const ReleaseLayer& layer)
{
    // The sub key count is written unconditionally, which matches what readReleaseLayer expects of
    // versions above 131.
    out << quint32(layer.size());
    for (const auto& [subKey, runs] : layer) {
        out << qint32(subKey) << quint32(runs.size());
        for (const FixelRun& run : runs)
            out << qint32(run.base) << run.bits;
    }
}

void Look::write(OutStream& out) const
{
    out << elements;
    out << fadeCode << spreadMode << spreadOrder << spreadSteps << spreadGroupSize;

    out.openTag(StreamTag::Map, true);
    out << quint32(releaseSets.size());
    for (const auto& [key, layer] : releaseSets) {
        out << quint32(key);
        out.openTag(RELEASE_LAYER_TAG, true);
        writeReleaseLayerFields(out, layer);
        out.closeTag(RELEASE_LAYER_TAG);
    }
    out.closeTag(StreamTag::Map);

    out << sequences << fragments << daliValues;
}
