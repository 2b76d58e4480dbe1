#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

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
class LookAccumulator
{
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

    // Slot -> element.
    using SlotElements = std::map<uint32_t, StoredElement>;
    // Fade time (10 ms units) -> fixture elements.
    using FadeSets = std::map<int32_t, bitvector>;

    LookAccumulator() = default;
    // It keeps an iterator into its own table.
    LookAccumulator(const LookAccumulator&) = delete;
    LookAccumulator& operator=(const LookAccumulator&) = delete;

    // Type 11 elements are keyed by their slot (below 0x1000), the others by fixture
    // element and parameter.
    static uint32_t elementKey(const Lkel& element);

    void addElement(const Lkel& element, int32_t duration);
    void addElementIfFree(const Lkel& element);
    void addLook(const Look& look);
    void addFixtureSet(uint32_t group, int32_t fadeTime, const bitvector& elements);
    uint32_t addSequence(const LookSequence& sequence);
    void setTargetElement(const FixOrGroupKey& target, const TimelineEl& element, int32_t length, int32_t fadeTime);
    void setFixtureEntry(uint32_t fixtureElement, int32_t priority, FixtureEntry&& entry);
    // Clears the look and fills it; its fade time is the longest contributed time, at
    // least minimumFadeTime (10 ms units).
    Look& toLook(Look& look, int32_t minimumFadeTime) const;

    int32_t count() const { return m_count; }
    const std::map<uint32_t, SlotElements>& elements() const { return m_elements; }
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

    std::map<uint32_t, SlotElements>::iterator entryOf(uint32_t key);
    void orChunk(uint32_t group, int32_t fadeTime, int32_t start, const bitvector& chunk);

    int32_t m_count = 0;
    std::map<uint32_t, SlotElements> m_elements;
    std::map<uint32_t, SlotElements>::iterator m_last = m_elements.end();
    std::map<uint32_t, FadeSets> m_fixtureSets;
    std::vector<LookSequence> m_sequences;
    std::map<FixOrGroupKey, TargetEntry> m_targets;
    std::map<uint32_t, PrioritisedEntry> m_fixtureEntries;
};
