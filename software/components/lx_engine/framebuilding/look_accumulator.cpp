#include "framebuilding/look_accumulator.h"

#include <algorithm>
#include <utility>

namespace LookAccumulatorRules {

constexpr uint8_t RELEASE = Lkel::LKEL_RELEASE;
constexpr uint8_t REFERENCE = Lkel::LKEL_REFERENCE;
constexpr uint8_t ENGINE_RUN = Lkel::LKEL_PIXEL_MATRIX;
// Elements of these types lie over lower held instead of replacing them.
bool isOverlay(uint8_t type)
{
    return type == Lkel::LKEL_TRANSPARENCY || type == Lkel::LKEL_TEXT_TRANSPARENCY;
}

// A set bit further than this after the previous one starts a new chunk of a fixture set.
constexpr size_t CHUNK_GAP = 128;

} // namespace LookAccumulatorRules

uint32_t& LookAccumulator::headOf(uint32_t key)
{
    // Chains 0 (element runs) to 0x10000 (fixture element 0xFFFF).
    constexpr size_t CHAINS = 0x10001;
    const uint32_t chain = chainOf(key);
    if (chain >= m_heads.size())
        m_heads.resize(std::max<size_t>(size_t(chain) + 1, std::min(m_heads.size() * 2, CHAINS)), NONE);
    return m_heads[chain];
}

namespace LookAccumulatorRules {

// Chunks of held elements an accumulator of this thread left behind, for the next one:
// builds make one accumulator after another, and fresh chunks would each time come from
// memory the allocator had just handed back to the system.
template <class Chunk>
std::vector<Chunk>& spareChunks()
{
    thread_local std::vector<Chunk> spares;
    return spares;
}
constexpr size_t SPARE_CHUNKS = 64;

} // namespace LookAccumulatorRules

LookAccumulator::~LookAccumulator()
{
    auto& spares = LookAccumulatorRules::spareChunks<std::unique_ptr<Held[]>>();
    for (std::unique_ptr<Held[]>& chunk : m_chunks)
        if (spares.size() < LookAccumulatorRules::SPARE_CHUNKS)
            spares.push_back(std::move(chunk));
}

void LookAccumulator::appendChunk()
{
    auto& spares = LookAccumulatorRules::spareChunks<std::unique_ptr<Held[]>>();
    if (spares.empty()) {
        m_chunks.push_back(std::make_unique<Held[]>(CHUNK));
    } else {
        m_chunks.push_back(std::move(spares.back()));
        spares.pop_back();
    }
}

LookAccumulator::Held* LookAccumulator::runPlaces()
{
    if (m_free != NONE)
        return m_scratch;
    const uint32_t next = (m_used + CHUNK - 1) / CHUNK * CHUNK;
    if (next == m_chunks.size() * CHUNK)
        appendChunk();
    m_used = next;
    return &m_chunks[next / CHUNK][0];
}

uint32_t LookAccumulator::newHeld(uint32_t key, const StoredElement& stored)
{
    uint32_t at = m_free;
    if (at != NONE) {
        m_free = heldAt(at).next;
    } else {
        if (m_used == m_chunks.size() * CHUNK)
            appendChunk();
        at = m_used++;
    }
    Held& held = heldAt(at);
    held.key = key;
    held.next = NONE;
    held.stored = stored;
    return at;
}

void LookAccumulator::dropHeld(uint32_t& link)
{
    const uint32_t at = link;
    if (at == m_lastPlaced)
        m_lastPlaced = NONE;
    link = heldAt(at).next;
    heldAt(at).next = m_free;
    m_free = at;
}

uint32_t* LookAccumulator::linkAt(uint32_t key, uint32_t slot)
{
    return linkFrom(&headOf(key), key, slot);
}

uint32_t* LookAccumulator::linkFrom(uint32_t* link, uint32_t key, uint32_t slot)
{
    while (*link != NONE) {
        const Held& held = heldAt(*link);
        if (held.key > key || (held.key == key && held.slot() >= slot))
            break;
        link = &heldAt(*link).next;
    }
    return link;
}

std::vector<uint32_t> LookAccumulator::heldSlots(uint32_t key) const
{
    std::vector<uint32_t> found;
    const uint32_t chain = chainOf(key);
    for (uint32_t at = chain < m_heads.size() ? m_heads[chain] : NONE; at != NONE; at = heldAt(at).next)
        if (heldAt(at).key == key)
            found.push_back(heldAt(at).slot());
    return found;
}

const LookAccumulator::StoredElement* LookAccumulator::held(uint32_t key, uint32_t slot) const
{
    const uint32_t chain = chainOf(key);
    for (uint32_t at = chain < m_heads.size() ? m_heads[chain] : NONE; at != NONE; at = heldAt(at).next)
        if (heldAt(at).key == key && heldAt(at).slot() == slot)
            return &heldAt(at).stored;
    return nullptr;
}

void LookAccumulator::placeElement(const Lkel& element, int32_t duration)
{
    using namespace LookAccumulatorRules;
    const uint32_t key = elementKey(element);
    const uint32_t slot = element.orderKey();
    const uint8_t type = element.getType();

    // Renderers add a fixture element's functions into chains that hold nothing of them
    // yet, mostly in ascending order: the new element then goes straight after the one
    // placed last (or where its key falls in its chain), with nothing held of its key to
    // compete with. Fixture sets can lose the element, so they take the general path.
    if (m_fixtureSets.empty()) {
        uint32_t* link = nullptr;
        if (m_lastPlaced != NONE) {
            Held& last = heldAt(m_lastPlaced);
            if (last.key < key && chainOf(last.key) == chainOf(key)
                && (last.next == NONE || heldAt(last.next).key > key))
                link = &last.next;
        }
        if (!link) {
            // Added out of order: the place is sought from the head of the fixture
            // element's chain, which holds a few of its functions.
            uint32_t* at = &headOf(key);
            while (*at != NONE && heldAt(*at).key < key)
                at = &heldAt(*at).next;
            if (*at == NONE || heldAt(*at).key > key)
                link = at;
        }
        if (link) {
            uint32_t at = NONE;
            if (m_free == NONE && m_used < m_chunks.size() * CHUNK) {
                // Room in the last chunk, written in place.
                at = m_used++;
                Held& held = heldAt(at);
                held.key = key;
                held.next = *link;
                held.stored.element = element;
                held.stored.duration = duration;
            } else {
                at = newHeld(key, StoredElement{element, duration});
                heldAt(at).next = *link;
            }
            *link = at;
            m_lastPlaced = at;
            ++m_count;
            return;
        }
    }

    // The key's held elements, ascending by slot. What lies before them has lower keys and
    // stays: the place of the new element is sought from there. The element placed last
    // lies in the chain ahead of every element of a higher key of its chain.
    uint32_t* keyStartLink = nullptr;
    if (m_lastPlaced != NONE && chainOf(heldAt(m_lastPlaced).key) == chainOf(key) && heldAt(m_lastPlaced).key < key)
        keyStartLink = linkFrom(&heldAt(m_lastPlaced).next, key, 0);
    else
        keyStartLink = linkAt(key, 0);
    uint32_t* const keyStart = keyStartLink;
    for (uint32_t* link = keyStart; *link != NONE && heldAt(*link).key == key;) {
        const Held& existing = heldAt(*link);
        const uint32_t existingSlot = existing.slot();
        const int32_t existingDuration = existing.stored.duration;
        const uint8_t existingType = existing.stored.element.getType();
        if (existingSlot == slot) {
            --m_count;
            link = &heldAt(*link).next;
        } else if (existingType == RELEASE) {
            link = &heldAt(*link).next;
        } else if (existingSlot > slot) {
            if (existingDuration >= duration && existingType != REFERENCE && !isOverlay(existingType))
                return;
            link = &heldAt(*link).next;
        } else if (existingDuration > duration || isOverlay(type) || existingType == REFERENCE) {
            link = &heldAt(*link).next;
        } else {
            dropHeld(*link);
            --m_count;
        }
    }

    if (!m_fixtureSets.empty() && (type == ENGINE_RUN || element.funcId() == 0)) {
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

    const StoredElement stored{element, duration};
    uint32_t* link = linkFrom(keyStart, key, slot);
    if (*link != NONE && heldAt(*link).key == key && heldAt(*link).slot() == slot) {
        heldAt(*link).stored = stored;
        m_lastPlaced = *link;
    } else {
        const uint32_t at = newHeld(key, stored);
        heldAt(at).next = *link;
        *link = at;
        m_lastPlaced = at;
    }
    ++m_count;
}

void LookAccumulator::addElements(const Lkel* elements, uint32_t count, int32_t duration)
{
    if (count == 0)
        return;
    // The run goes in place when nothing can take an element's place (no fixture sets)
    // and the last chunk has room for all of it; the slots after the last used one are
    // free, so it is written there while it is checked.
    const uint32_t first = m_used;
    if (m_fixtureSets.empty() && m_free == NONE && count <= CHUNK - first % CHUNK
        && first < m_chunks.size() * CHUNK) {
        Held* const held = &m_chunks[first / CHUNK][first % CHUNK];
        for (uint32_t i = 0; i < count; ++i)
            held[i].stored.element = elements[i];
        if (linkInPlace(count, duration))
            return;
    }
    for (uint32_t i = 0; i < count; ++i)
        addElement(elements[i], duration);
}

void LookAccumulator::addRun(RunSlots run, uint32_t count, int32_t duration)
{
    // Taken out of their places first: adding them one at a time writes into the same
    // free slots they were built in.
    Lkel elements[MAX_RUN];
    for (uint32_t i = 0; i < count; ++i)
        elements[i] = run[i];
    addElements(elements, count, duration);
}

void LookAccumulator::addElementIfFree(const Lkel& element)
{
    const uint32_t key = elementKey(element);
    const uint32_t slot = element.orderKey();
    uint32_t* link = linkAt(key, slot);
    if (*link == NONE || heldAt(*link).key != key || heldAt(*link).slot() != slot) {
        const uint32_t at = newHeld(key, StoredElement{element, 0});
        heldAt(at).next = *link;
        *link = at;
    }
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

uint32_t LookAccumulator::addSequence(LookSequence&& sequence)
{
    m_sequences.push_back(std::move(sequence));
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
    for (const uint32_t head : m_heads)
        for (uint32_t at = head; at != NONE; at = heldAt(at).next) {
            const Lkel& element = heldAt(at).stored.element;
            look.elements.push_back(element);
            longest = std::max<int64_t>(longest, element.timeA());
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
