#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "archive/persistent_class.h"
#include "dali/dali_el.h"
#include "programming/lkel.h"
#include "programming/timeline_el.h"
#include "stream/bitvector.h"

class InStream;
class OutStream;

// The fixels base .. base + 31 of a release set, bit i for fixel base + i.
struct FixelRun
{
    int32_t base = 0;
    bitvector bits;

    bool operator==(const FixelRun&) const = default;
};

// Step lists of a look, by component key; one value per step.
struct LookSequence : Archive::PersistentValue<172, "LookSequence">
{
    void appendValue(uint32_t key, uint32_t value) { values[key].push_back(value); }
    // Every list ends again with its own first value.
    void closeLoop();
    // Null when the key has no list.
    const std::vector<uint32_t>* find(uint32_t key) const;

    // Unframed; framed with tag 172 by the look.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const LookSequence&) const = default;

    std::map<uint32_t, std::vector<uint32_t>> values;
};

// A piece of timeline content carried by a look.
struct LookFragment : Archive::PersistentValue<251, "LookFragment">
{
    // Unframed; framed with tag 251 by the look.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const LookFragment&) const = default;

    int32_t firstValue = 0;
    // In centiseconds; the look's fade lasts at least as long as its longest fragment.
    int32_t duration = 0;
    TimelineEl element;
};

// The programmed content of a static scene, a timeline and each cue: look elements in
// ascending fixel order (whole-look references, fixel 0xffff, last), the fade time and
// its spread over the fixels, and the side tables that some elements refer to. A value
// held by its owner and framed with tag 173 in the owner's stream.
//
// Copied whole on every edit of its owner and handed to the builders and the engine:
// the elements are one flat vector of plain records, and the side tables are usually
// empty.
class Look : public Archive::PersistentValue<173, "Look">
{
public:
    // The frame of each release layer in the stream.
    static constexpr int32_t RELEASE_LAYER_TAG = 298;
    static constexpr uint16_t NO_FADE = 0xffff;

    enum SpreadOrder : uint16_t
    {
        Forward = 0,
        Reverse = 1,
        Mirrored = 2,
        MirroredInward = 3,
        Shuffled = 4,
    };

    using ReleaseLayer = std::map<int32_t, std::vector<FixelRun>>;
    // One release layer, unframed (RELEASE_LAYER_TAG frames it); the layout follows the
    // stream's version.
    static void readReleaseLayerFields(InStream& in, ReleaseLayer& layer);
    static void writeReleaseLayerFields(OutStream& out, const ReleaseLayer& layer);

    // Empties every container and resets the settings.
    void clear();

    // One bit per fixel id up to the last element's; empty for an empty look.
    bitvector usedFixtures() const;
    // Whether an element of a fixel (not a whole-look reference) has its bit set.
    bool usesAnyFixture(const bitvector& fixels) const;
    // Removes the elements of the fixels whose bit is set; references stay.
    void removeFixels(const bitvector& fixels);
    void setOrderKeys(uint16_t key);

    // Centiseconds.
    uint32_t fadeTime() const;
    void setFadeTime(uint32_t centiseconds);
    // Recomputes every element's fade (time A) and delay (time B) from the fade time and
    // the spread settings; fixels are ordered by their fixture's number and their place in
    // it, as the calling thread's current view shows them.
    void applyTiming();

    // The fade and delay of the fixel at the position among count fixels, for the fade
    // time; shuffledSteps comes from shuffledSteps() when the order is shuffled.
    struct Timing
    {
        uint32_t fade = 0;
        uint32_t delay = 0;
    };
    Timing spreadTiming(uint32_t position, uint32_t count, uint32_t fade,
                        const std::vector<uint32_t>& shuffledSteps) const;
    // The steps 0 .. L - 1 in the order the seed gives them; the same seed, the same order.
    std::vector<uint32_t> shuffledSteps(uint32_t count, uint32_t seed) const;
    // A group size of 0 (from a damaged stream) counts as 1.
    uint32_t effectiveGroupSize() const { return spreadGroupSize == 0 ? 1 : spreadGroupSize; }

    void addReleaseRun(uint32_t key, int32_t subKey, int32_t base, const bitvector& bits);
    // The new sequence's index.
    uint32_t appendSequence(const LookSequence& sequence);
    // Stops the program for an index past the end.
    const LookSequence& sequenceAt(uint32_t index) const;
    void resetSequences() { sequences.clear(); }
    void appendFragment(const LookFragment& fragment) { fragments.push_back(fragment); }
    // Inserts or replaces the DALI entry of the element.
    void setDaliValues(uint32_t elementId, const DaliEl& values) { daliValues[elementId] = values; }

    // Unframed.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const Look&) const = default;

    std::vector<Lkel> elements;
    std::map<uint32_t, ReleaseLayer> releaseSets;
    uint16_t fadeCode = NO_FADE;
    uint16_t spreadMode = 0;
    uint16_t spreadOrder = Forward;
    uint16_t spreadSteps = 1;
    uint16_t spreadGroupSize = 1;
    std::vector<LookSequence> sequences;
    std::vector<LookFragment> fragments;
    // One per DALI fixture element, by its id.
    std::map<uint32_t, DaliEl> daliValues;
};
