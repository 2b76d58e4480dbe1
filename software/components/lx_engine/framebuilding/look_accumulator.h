#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "os/failed_check.h"
#include "output/fix_or_group_key.h"
#include "programming/lkel.h"
#include "programming/look.h"
#include "programming/timeline_el.h"
#include "stream/bitvector.h"

// Collects what the elements of one timeline cue contribute and turns it into a Look.
// Look elements of one key (fixture element and parameter) compete by their 12-bit slot
// (higher wins) and their duration; fixture sets, sequences, per-target element data and
// per-fixture entries each merge by their own rule. A plain value that lives on the stack
// of one build.
//
// The renderers add several elements for every fixture element of a cue, so the held
// elements live in a few large chunks rather than in a node per element: a table indexed
// by fixture element (the key's upper bits) leads to a short chain of the element's keys
// and slots in ascending order, and an element that loses its place goes on a free list
// for the next one. Adding allocates only when a chunk fills.
class LookAccumulator
{
    struct Held;

public:
    struct StoredElement
    {
        Lkel element;
        int32_t duration = 0;
    };

    struct TargetEntry
    {
        TimelineEl element;
        // Both in 10 ms units.
        int32_t length = 0;
        int32_t fadeTime = 0;
    };

    // A value set of one fixture element with its two flag bytes.
    struct FixtureEntry
    {
        std::set<uint32_t> values;
        uint8_t firstFlag = 0;
        uint8_t secondFlag = 0;
        bool operator==(const FixtureEntry&) const = default;
    };

    // Fade time (10 ms units) -> fixture elements.
    using FadeSets = std::map<int32_t, bitvector>;

    LookAccumulator() = default;
    ~LookAccumulator();
    // One build's value: never copied.
    LookAccumulator(const LookAccumulator&) = delete;
    LookAccumulator& operator=(const LookAccumulator&) = delete;

    // Type 11 elements are keyed by their slot (below 0x1000), the others by fixture
    // element and parameter.
    static uint32_t elementKey(const Lkel& element)
    {
        if (element.getType() == Lkel::LKEL_PIXEL_MATRIX)
            return element.orderKey();
        return ((uint32_t(element.fixelId()) + 1) << 15) | element.funcId();
    }

    void addElement(const Lkel& element, int32_t duration)
    {
        // Renderers add a fixture element's functions in ascending order into chains that
        // hold nothing of them yet. While nothing can take the element's place from
        // under it (no fixture sets) and the last chunk has room, such an element is
        // written in place here: straight after the element placed last, or at the head
        // of its empty chain.
        if (m_fixtureSets.empty() && m_free == NONE && m_used < m_chunks.size() * CHUNK) {
            const uint32_t key = elementKey(element);
            uint32_t* link = nullptr;
            if (m_lastPlaced != NONE) {
                Held& last = heldAt(m_lastPlaced);
                if (last.key < key && chainOf(last.key) == chainOf(key)
                    && (last.next == NONE || heldAt(last.next).key > key))
                    link = &last.next;
            }
            if (!link && chainOf(key) < m_heads.size() && m_heads[chainOf(key)] == NONE)
                link = &m_heads[chainOf(key)];
            if (link) {
                const uint32_t at = m_used++;
                Held& held = heldAt(at);
                held.key = key;
                held.next = *link;
                held.stored.element = element;
                held.stored.duration = duration;
                *link = at;
                m_lastPlaced = at;
                ++m_count;
                return;
            }
        }
        placeElement(element, duration);
    }
    // addElement for each of count elements in turn, all with the same duration: in
    // ascending order into a chain that holds nothing of them yet, they are written in
    // place one after another with one check for the whole run.
    void addElements(const Lkel* elements, uint32_t count, int32_t duration);

    // The most elements one run of beginRun and endRun holds.
    static constexpr uint32_t MAX_RUN = 8;
    // Where a run's elements are built: in the storage they are kept in when there is room,
    // so that an element built there needs no copy. Valid until the next change of the
    // accumulator.
    class RunSlots
    {
    public:
        Lkel& operator[](uint32_t i) const { return m_held[i].stored.element; }

    private:
        friend class LookAccumulator;
        Held* m_held = nullptr;
    };
    // The renderers add a fixture element's functions as one run: beginRun gives the
    // places, the renderer writes its elements into the first of them, and endRun(count)
    // adds those as addElements would. Nothing else may be added in between.
    RunSlots beginRun()
    {
        RunSlots run;
        const uint32_t first = m_used;
        if (m_free == NONE && first % CHUNK <= CHUNK - MAX_RUN && first < m_chunks.size() * CHUNK)
            run.m_held = &m_chunks[first / CHUNK][first % CHUNK];
        else
            run.m_held = runPlaces();
        return run;
    }
    void endRun(RunSlots run, uint32_t count, int32_t duration)
    {
        if (count == 0)
            return;
        if (run.m_held != m_scratch && m_fixtureSets.empty() && linkInPlace(count, duration))
            return;
        addRun(run, count, duration);
    }
    // endRun for a run of one fixture element's functions as the effect renderers build
    // them: every element names the first one's fixture element, none is an element-run
    // element (type 11) and their function ids ascend. The keys then follow from the
    // fixture element and the function ids alone, without endRun's checks of each key: the
    // renderers end a run for every fixture element they write.
    void endFixtureRun(RunSlots run, uint32_t count, int32_t duration)
    {
        if (count == 0)
            return;
        if (run.m_held != m_scratch && m_fixtureSets.empty() && linkFixtureRunInPlace(count, duration))
            return;
        addRun(run, count, duration);
    }
    void addElementIfFree(const Lkel& element);
    void addLook(const Look& look);
    void addFixtureSet(uint32_t group, int32_t fadeTime, const bitvector& elements);
    uint32_t addSequence(const LookSequence& sequence);
    uint32_t addSequence(LookSequence&& sequence);
    void setTargetElement(const FixOrGroupKey& target, const TimelineEl& element, int32_t length, int32_t fadeTime);
    void setFixtureEntry(uint32_t fixtureElement, int32_t priority, FixtureEntry&& entry);
    // Clears the look and fills it; its fade time is the longest contributed time, at
    // least minimumFadeTime (10 ms units).
    Look& toLook(Look& look, int32_t minimumFadeTime) const;

    int32_t count() const { return m_count; }
    // The slots held for the key, ascending, and the element held at one of them (null
    // when none).
    std::vector<uint32_t> heldSlots(uint32_t key) const;
    const StoredElement* held(uint32_t key, uint32_t slot) const;
    const std::map<uint32_t, FadeSets>& fixtureSets() const { return m_fixtureSets; }
    const std::vector<LookSequence>& sequences() const { return m_sequences; }
    const std::map<FixOrGroupKey, TargetEntry>& targetEntries() const { return m_targets; }
    // The per-fixture entries, without their priorities. Look holds no such table, so the
    // cue builder takes them from here.
    std::map<uint32_t, FixtureEntry> fixtureEntries() const;

private:
    struct PrioritisedEntry
    {
        FixtureEntry entry;
        int32_t priority = 0;
    };

    static constexpr uint32_t NONE = 0xFFFFFFFFu;
    // One held element in its key's chain; its slot is the element's order key. Two fill a
    // cache line: every element a renderer adds is written here.
    struct alignas(32) Held
    {
        uint32_t key = 0;
        uint32_t next = NONE;
        StoredElement stored;
        uint32_t slot() const { return stored.element.orderKey(); }
    };
    static_assert(sizeof(Held) == 32);

    // Links count elements already written at the places from m_used on (those past the
    // last used one are free) when their keys ascend within one chain and that chain holds
    // nothing between the element placed last and the run's last key, or nothing at all;
    // false, with nothing changed, when they do not. Inline: the renderers call it for
    // every fixture element, with the run's keys still at hand.
    bool linkInPlace(uint32_t count, int32_t duration);
    // linkInPlace for the run endFixtureRun describes.
    bool linkFixtureRunInPlace(uint32_t count, int32_t duration);
    // The part of both after the keys are written: the run's keys ascend within the chain.
    bool linkKeyedInPlace(Held* held, uint32_t count, int32_t duration);
    // endRun for a run that does not go in place.
    void addRun(RunSlots run, uint32_t count, int32_t duration);
    // beginRun's places when the last chunk lacks room for the longest run. While nothing
    // has been freed, the first of the next chunk (added when there is none), leaving the
    // few slots at the end of the last unused: nothing walks the slots in order, and a run
    // built in the scratch places would be added one element at a time. The scratch places
    // otherwise.
    Held* runPlaces();
    // A chunk more for held elements: one an accumulator of this thread left, or a new one.
    void appendChunk();
    // addElement for any element: it competes with what its key holds.
    void placeElement(const Lkel& element, int32_t duration);
    // The chain of the key's fixture element (the element-run keys share chain 0).
    static uint32_t chainOf(uint32_t key) { return key >> 15; }
    uint32_t& headOf(uint32_t key);
    Held& heldAt(uint32_t at) { return m_chunks[at / CHUNK][at % CHUNK]; }
    const Held& heldAt(uint32_t at) const { return m_chunks[at / CHUNK][at % CHUNK]; }
    uint32_t newHeld(uint32_t key, const StoredElement& stored);
    // Unlinks the held element the link names; the link then names the next one.
    void dropHeld(uint32_t& link);
    // The link that names the first element of the key at or after the slot (or the
    // place it would take).
    uint32_t* linkAt(uint32_t key, uint32_t slot);
    // The same, walking on from a link that lies before it in the key's chain.
    uint32_t* linkFrom(uint32_t* link, uint32_t key, uint32_t slot);
    void orChunk(uint32_t group, int32_t fadeTime, int32_t start, const bitvector& chunk);

    // The held elements live in fixed chunks: a new one moves none, so a link into them
    // stays valid, and no chunk is large enough to come from a fresh mapping of its own.
    static constexpr uint32_t CHUNK = 256;
    int32_t m_count = 0;
    std::vector<std::unique_ptr<Held[]>> m_chunks;
    uint32_t m_used = 0;
    std::vector<uint32_t> m_heads;
    uint32_t m_free = NONE;
    // The element the last add placed, while it is held: renderers add a fixture
    // element's functions in ascending order, so the next key's place is sought from
    // there rather than from the head of the chain. NONE when there is none.
    uint32_t m_lastPlaced = NONE;
    std::map<uint32_t, FadeSets> m_fixtureSets;
    // Where a run is built when the last chunk has no room for the longest one.
    Held m_scratch[MAX_RUN];
    std::vector<LookSequence> m_sequences;
    std::map<FixOrGroupKey, TargetEntry> m_targets;
    std::map<uint32_t, PrioritisedEntry> m_fixtureEntries;
};

inline bool LookAccumulator::linkInPlace(uint32_t count, int32_t duration)
{
    const uint32_t first = m_used;
    Held* const held = &m_chunks[first / CHUNK][first % CHUNK];
    const uint32_t firstKey = elementKey(held[0].stored.element);
    const uint32_t chain = chainOf(firstKey);
    held[0].key = firstKey;
    bool ascending = true;
    for (uint32_t i = 1; i < count; ++i) {
        const uint32_t key = elementKey(held[i].stored.element);
        ascending = ascending && key > held[i - 1].key && chainOf(key) == chain;
        held[i].key = key;
    }
    if (!ascending)
        return false;
    return linkKeyedInPlace(held, count, duration);
}

inline bool LookAccumulator::linkFixtureRunInPlace(uint32_t count, int32_t duration)
{
    const uint32_t first = m_used;
    Held* const held = &m_chunks[first / CHUNK][first % CHUNK];
    // The key of an element of a fixture element, as elementKey gives it.
    const uint32_t fixtureKey = (uint32_t(held[0].stored.element.fixelId()) + 1) << 15;
    for (uint32_t i = 0; i < count; ++i)
        held[i].key = fixtureKey | held[i].stored.element.funcId();
#ifndef NDEBUG
    for (uint32_t i = 0; i < count; ++i)
        KORVEL_ASSERT(held[i].key == elementKey(held[i].stored.element) && (i == 0 || held[i].key > held[i - 1].key));
#endif
    return linkKeyedInPlace(held, count, duration);
}

inline bool LookAccumulator::linkKeyedInPlace(Held* held, uint32_t count, int32_t duration)
{
    const uint32_t first = m_used;
    const uint32_t firstKey = held[0].key;
    const uint32_t chain = chainOf(firstKey);
    // An empty chain takes the run at its head; the element placed last cannot lie in it.
    // Otherwise the run goes straight after the element placed last when that is of the
    // same chain and nothing of the chain lies between. The renderers' runs each start a
    // new fixture element's chain, so the head is asked first.
    uint32_t* link = chain < m_heads.size() ? &m_heads[chain] : &headOf(firstKey);
    if (*link != NONE) {
        if (m_lastPlaced == NONE)
            return false;
        Held& last = heldAt(m_lastPlaced);
        if (!(last.key < firstKey && chainOf(last.key) == chain
              && (last.next == NONE || heldAt(last.next).key > held[count - 1].key)))
            return false;
        link = &last.next;
    }
    // Consecutive in the chunk: each links to the next, the last to what the link named.
    const uint32_t after = *link;
    for (uint32_t i = 0; i < count; ++i) {
        held[i].next = first + i + 1;
        held[i].stored.duration = duration;
    }
    held[count - 1].next = after;
    *link = first;
    m_used = first + count;
    m_lastPlaced = first + count - 1;
    m_count += int32_t(count);
    return true;
}
