#include "framebuilding/look_accumulator.h"

#include <algorithm>

namespace LookAccumulatorRules {

constexpr uint8_t RELEASE = Lkel::LKEL_RELEASE;
constexpr uint8_t REFERENCE = Lkel::LKEL_REFERENCE;
constexpr uint8_t ENGINE_RUN = Lkel::LKEL_PIXEL_MATRIX;
// Elements of these types lie over lower held instead of replacing them.
bool isOverlay(uint8_t type)
{
    return type == 8 || type == 9;
}

// A set bit further than this after the previous one starts a new chunk of a fixture set.
constexpr size_t CHUNK_GAP = 128;

} // namespace LookAccumulatorRules

uint32_t LookAccumulator::elementKey(const Lkel& element)
{
    if (element.getType() == LookAccumulatorRules::ENGINE_RUN)
        return element.orderKey();
    return ((uint32_t(element.fixelId()) + 1) << 15) | element.funcId();
}

std::map<uint32_t, LookAccumulator::SlotElements>::iterator LookAccumulator::entryOf(uint32_t key)
{
    // Builders add elements in runs of one key, then move on to the next larger one.
    if (m_last != m_elements.end()) {
        if (m_last->first == key)
            return m_last;
        if (m_last->first < key) {
            const auto next = std::next(m_last);
            if (next == m_elements.end() || next->first > key)
                return m_last = m_elements.emplace_hint(next, key, SlotElements());
            if (next->first == key)
                return m_last = next;
        }
    }
    return m_last = m_elements.try_emplace(key).first;
}

void LookAccumulator::addElement(const Lkel& element, int32_t duration)
{
    using namespace LookAccumulatorRules;
    const uint32_t slot = element.orderKey();
    const uint8_t type = element.getType();
    SlotElements& held = entryOf(elementKey(element))->second;

    for (auto it = held.begin(); it != held.end();) {
        const uint32_t existingSlot = it->first;
        const int32_t existingDuration = it->second.duration;
        const uint8_t existingType = it->second.element.getType();
        if (existingSlot == slot) {
            --m_count;
            ++it;
        } else if (existingType == RELEASE) {
            ++it;
        } else if (existingSlot > slot) {
            if (existingDuration >= duration && existingType != REFERENCE && !isOverlay(existingType))
                return;
            ++it;
        } else if (existingDuration > duration || isOverlay(type) || existingType == REFERENCE) {
            ++it;
        } else {
            it = held.erase(it);
            --m_count;
        }
    }

    if (type == ENGINE_RUN || element.funcId() == 0) {
        const auto group = m_fixtureSets.find(slot);
        if (group != m_fixtureSets.end()) {
            if (type == ENGINE_RUN) {
                m_fixtureSets.erase(group);
            } else {
                for (auto& [fade, set] : group->second)
                    if (element.fixelId() < set.size())
                        set.reset(element.fixelId());
            }
        }
    }

    held[slot] = StoredElement{element, duration};
    ++m_count;
}

void LookAccumulator::addElementIfFree(const Lkel& element)
{
    SlotElements& held = entryOf(elementKey(element))->second;
    held.try_emplace(element.orderKey(), StoredElement{element, 0});
    ++m_count;
}

void LookAccumulator::addLook(const Look& look)
{
    for (const Lkel& element : look.elements)
        addElement(element, 0);
    for (const auto& [group, layer] : look.releaseSets)
        for (const auto& [fade, runs] : layer)
            for (const FixelRun& run : runs)
                orChunk(group, fade, run.base, run.bits);
    for (const LookFragment& fragment : look.fragments)
        if (!fragment.element.linkedRows.empty())
            setTargetElement(*fragment.element.linkedRows.begin(), fragment.element, fragment.firstValue,
                             fragment.duration);
    for (const LookSequence& sequence : look.sequences)
        m_sequences.push_back(sequence);
}

void LookAccumulator::orChunk(uint32_t group, int32_t fadeTime, int32_t start, const bitvector& chunk)
{
    if (start < 0)
        return;
    bitvector& set = m_fixtureSets[group][fadeTime];
    const size_t end = size_t(start) + chunk.size();
    if (set.size() < end)
        set.resize(end);
    for (size_t i = chunk.find_first(); i != bitvector::npos; i = chunk.find_next(i))
        set.set(size_t(start) + i);
}

void LookAccumulator::addFixtureSet(uint32_t group, int32_t fadeTime, const bitvector& elements)
{
    bitvector& set = m_fixtureSets[group][fadeTime];
    set.resize(elements.size());
    set |= elements;
}

uint32_t LookAccumulator::addSequence(const LookSequence& sequence)
{
    m_sequences.push_back(sequence);
    return uint32_t(m_sequences.size() - 1);
}

void LookAccumulator::setTargetElement(const FixOrGroupKey& target, const TimelineEl& element, int32_t length,
                                       int32_t fadeTime)
{
    m_targets[target] = TargetEntry{element, length, fadeTime};
}

void LookAccumulator::setFixtureEntry(uint32_t fixtureElement, int32_t priority, FixtureEntry&& entry)
{
    const auto found = m_fixtureEntries.find(fixtureElement);
    if (found == m_fixtureEntries.end())
        m_fixtureEntries.emplace(fixtureElement, PrioritisedEntry{std::move(entry), priority});
    else if (found->second.priority < priority)
        found->second = PrioritisedEntry{std::move(entry), priority};
}

std::map<uint32_t, LookAccumulator::FixtureEntry> LookAccumulator::fixtureEntries() const
{
    std::map<uint32_t, FixtureEntry> entries;
    for (const auto& [id, stored] : m_fixtureEntries)
        entries.emplace_hint(entries.end(), id, stored.entry);
    return entries;
}

namespace LookAccumulatorRules {

// Adds the chunk of set bits first .. last of a fixture set to the look: it starts at the
// word of first and holds the words up to that of last.
void addChunk(Look& look, uint32_t group, int32_t fade, const bitvector& set, size_t first, size_t last)
{
    const size_t start = first & ~size_t(31);
    const size_t words = last / 32 - first / 32 + 1;
    bitvector chunk(words * 32);
    for (size_t i = first; i != bitvector::npos && i <= last; i = set.find_next(i))
        chunk.set(i - start);
    look.addReleaseRun(group, fade, int32_t(start), chunk);
}

} // namespace LookAccumulatorRules

Look& LookAccumulator::toLook(Look& look, int32_t minimumFadeTime) const
{
    look.clear();
    look.elements.reserve(size_t(std::max(m_count, 0)));
    int64_t longest = 0;
    for (const auto& [key, held] : m_elements)
        for (const auto& [slot, stored] : held) {
            look.elements.push_back(stored.element);
            longest = std::max<int64_t>(longest, stored.element.timeA());
        }

    for (const auto& [group, fades] : m_fixtureSets)
        for (const auto& [fade, set] : fades) {
            size_t first = set.find_first();
            if (first == bitvector::npos)
                continue;
            size_t previous = first;
            for (size_t i = set.find_next(first); i != bitvector::npos; i = set.find_next(i)) {
                if (i - previous > LookAccumulatorRules::CHUNK_GAP) {
                    LookAccumulatorRules::addChunk(look, group, fade, set, first, previous);
                    first = i;
                }
                previous = i;
            }
            LookAccumulatorRules::addChunk(look, group, fade, set, first, previous);
            longest = std::max<int64_t>(longest, fade);
        }

    for (const LookSequence& sequence : m_sequences)
        look.sequences.push_back(sequence);

    for (const auto& [target, entry] : m_targets) {
        LookFragment fragment;
        fragment.firstValue = entry.length;
        fragment.duration = entry.fadeTime;
        fragment.element = entry.element;
        fragment.element.linkedRows = {target};
        look.fragments.push_back(std::move(fragment));
        longest = std::max<int64_t>(longest, entry.fadeTime);
    }

    look.setFadeTime(uint32_t(std::max<int64_t>({longest, minimumFadeTime, 0})));
    return look;
}
