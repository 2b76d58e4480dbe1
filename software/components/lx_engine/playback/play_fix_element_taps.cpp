#include <bit>
#include <cstring>
#include <map>
#include <mutex>

#include "os/failed_check.h"
#include "playback/play_fix_element.h"

namespace {

// One copy of each run's entries, shared by the players patched alike; an entry goes
// when the last player using it lets go (its key stays until the next new run).
std::shared_ptr<const OutputTapRun> sharedOutputRun(OutputTapRun entries)
{
    struct Runs
    {
        std::mutex mutex;
        std::map<OutputTapRun, std::weak_ptr<const OutputTapRun>> byEntries;
    };
    static Runs* runs = new Runs; // lives until the process ends
    std::lock_guard lock(runs->mutex);
    auto found = runs->byEntries.find(entries);
    if (found != runs->byEntries.end()) {
        if (std::shared_ptr<const OutputTapRun> shared = found->second.lock())
            return shared;
    } else {
        std::erase_if(runs->byEntries, [](const auto& run) { return run.second.expired(); });
    }
    auto made = std::make_shared<const OutputTapRun>(entries);
    runs->byEntries[std::move(entries)] = made;
    return made;
}

uint8_t byteOf(uint16_t output, bool highByte)
{
    return static_cast<uint8_t>(highByte ? output >> 8 : output);
}

// The output with its bytes swapped: stored on a little-endian host, the coarse byte
// comes first.
uint16_t coarseFirst(uint16_t output)
{
    return static_cast<uint16_t>((output << 8) | (output >> 8));
}

} // namespace

namespace {

// Whether the frame skipped the parameter (bits as PlayFixElement::m_keptParams).
bool skippedParam(uint8_t skipped, size_t param)
{
    return param < PlayFixElement::KEPT_PARAMS && ((skipped >> param) & 1u);
}

} // namespace

void PlayFixElement::writeOutputTaps(uint8_t skipped)
{
    // In locals: a byte stored through a pointer may alias the members.
    const PlayParam* params = m_params.data();
    const size_t count = m_params.size();
    uint8_t* to = m_outputRunTo;
    const size_t entries = m_outputRunEntries;
    if (skipped) {
        // The bytes of a skipped parameter hold what the taps wrote before, which is its
        // output still: its memory stays unread.
        writeOutputTapsBut(skipped);
        return;
    }
    // A tap beyond the array belongs to a layout that the engine is about to link again:
    // such a run takes the entry-by-entry loop, which skips it.
    if (m_outputRunShape == WideRun && entries <= 2 * count) [[likely]] {
        // Walked by pointer to the run's last parameter: every player of every frame
        // writes its run here, and counting indices beside the pointers cost it a sixth of
        // its instructions.
        const PlayParam* p = params;
        const PlayParam* const last = params + entries / 2;
        if constexpr (std::endian::native == std::endian::little) {
            // Four parameters at a time, read before the one store of their eight bytes:
            // a byte stored through `to` may alias the outputs, so stores one by one would
            // read every output again after each.
            for (; last - p >= 4; p += 4, to += 8) {
                const uint64_t a = coarseFirst(p[0].output);
                const uint64_t b = coarseFirst(p[1].output);
                const uint64_t c = coarseFirst(p[2].output);
                const uint64_t d = coarseFirst(p[3].output);
                const uint64_t bytes = a | (b << 16) | (c << 32) | (d << 48);
                std::memcpy(to, &bytes, sizeof bytes);
            }
        }
        for (; p != last; ++p, to += 2) {
            const uint16_t output = p->output;
            to[0] = static_cast<uint8_t>(output >> 8);
            to[1] = static_cast<uint8_t>(output);
        }
    } else if (m_outputRunShape == NarrowRun && entries <= count) {
        for (size_t i = 0; i < entries; ++i)
            to[i] = static_cast<uint8_t>(params[i].output);
    } else {
        const OutputTapEntry* end = m_outputRunBegin + entries;
        for (const OutputTapEntry* e = m_outputRunBegin; e != end; ++e) {
            if (e->param < count) [[likely]]
                to[e->offset] = byteOf(params[e->param].output, e->highByte);
        }
    }
    if (!m_hasOutputTaps)
        return;
    for (const OutputTap& tap : m_outputTaps) {
        if (tap.param < count) [[likely]]
            *reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(tap.to)) = byteOf(params[tap.param].output, tap.highByte);
    }
}

void PlayFixElement::writeOutputTapsBut(uint8_t skipped)
{
    const PlayParam* params = m_params.data();
    const size_t count = m_params.size();
    uint8_t* to = m_outputRunTo;
    const size_t entries = m_outputRunEntries;
    if (m_outputRunShape == WideRun && entries <= 2 * count) [[likely]] {
        const size_t wide = entries / 2;
        // The parameters among the first KEPT_PARAMS by their bits, then the rest in turn.
        const size_t masked = wide < KEPT_PARAMS ? wide : KEPT_PARAMS;
        writeWideRunBut(skipped, params, to, masked);
        for (size_t i = masked; i < wide; ++i) {
            const uint16_t output = params[i].output;
            to[2 * i] = static_cast<uint8_t>(output >> 8);
            to[2 * i + 1] = static_cast<uint8_t>(output);
        }
    } else if (m_outputRunShape == NarrowRun && entries <= count) {
        for (size_t i = 0; i < entries; ++i) {
            if (!skippedParam(skipped, i))
                to[i] = static_cast<uint8_t>(params[i].output);
        }
    } else {
        const OutputTapEntry* end = m_outputRunBegin + entries;
        for (const OutputTapEntry* e = m_outputRunBegin; e != end; ++e) {
            if (e->param < count && !skippedParam(skipped, e->param)) [[likely]]
                to[e->offset] = byteOf(params[e->param].output, e->highByte);
        }
    }
    if (!m_hasOutputTaps)
        return;
    for (const OutputTap& tap : m_outputTaps) {
        if (tap.param < count && !skippedParam(skipped, tap.param))
            *reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(tap.to)) = byteOf(params[tap.param].output, tap.highByte);
    }
}

void PlayFixElement::addOutputRun(uint8_t* to, PlayFixElement** writers, OutputTapRun entries)
{
    forgetKeptParams();
    for (const OutputTapEntry& e : entries)
        KORVEL_ASSERT(e.param < m_params.size());
    if (entries.empty())
        return;
    if (m_outputRunTo) {
        // A second record of this player: its taps are single ones.
        m_outputTaps.reserve(m_outputTaps.size() + entries.size());
        m_outputTapWriters.reserve(m_outputTapWriters.size() + entries.size());
        for (const OutputTapEntry& e : entries)
            addOutputTap(to + e.offset, writers + e.offset, e.param, e.highByte != 0);
        return;
    }
    m_outputRun = sharedOutputRun(std::move(entries));
    m_outputRunTo = to;
    m_outputRunWriters = writers;
    m_outputRunBegin = m_outputRun->data();
    m_outputRunEntries = static_cast<uint32_t>(m_outputRun->size());
    m_outputRunShape = shapeOf(*m_outputRun);
    noteOutputLayout();
}

void PlayFixElement::noteOutputLayout()
{
    const size_t entries = m_outputRunEntries;
    const bool alone = m_outputRunShape == WideRun && !m_hasOutputTaps && entries <= 2 * m_params.size()
        && entries <= 2 * KEPT_PARAMS;
    m_wideRunOnly = alone ? static_cast<uint8_t>(entries / 2) : 0;
}

PlayFixElement::OutputRunShape PlayFixElement::shapeOf(const OutputTapRun& entries)
{
    if (entries.empty())
        return MappedRun;
    const auto wideAt = [&](size_t j) {
        const OutputTapEntry& e = entries[j];
        return e.offset == j && e.param == j / 2 && e.highByte == (j % 2 == 0 ? 1 : 0);
    };
    const auto narrowAt = [&](size_t j) {
        const OutputTapEntry& e = entries[j];
        return e.offset == j && e.param == j && e.highByte == 0;
    };
    bool wide = entries.size() % 2 == 0;
    bool narrow = true;
    for (size_t j = 0; j < entries.size() && (wide || narrow); ++j) {
        wide = wide && wideAt(j);
        narrow = narrow && narrowAt(j);
    }
    return wide ? WideRun : (narrow ? NarrowRun : MappedRun);
}

void PlayFixElement::addOutputTap(uint8_t* to, PlayFixElement** writer, uint16_t param, bool highByte)
{
    forgetKeptParams();
    KORVEL_ASSERT(reinterpret_cast<uintptr_t>(to) >> 48 == 0 && param < (1u << 15));
    OutputTap tap;
    tap.to = reinterpret_cast<uintptr_t>(to);
    tap.param = param;
    tap.highByte = highByte ? 1 : 0;
    m_outputTaps.push_back(tap);
    m_outputTapWriters.push_back(writer);
    m_hasOutputTaps = true;
    noteOutputLayout();
}

void PlayFixElement::spillOutputRun()
{
    forgetKeptParams();
    if (!m_outputRunTo)
        return;
    const std::shared_ptr<const OutputTapRun> run = std::move(m_outputRun);
    uint8_t* to = m_outputRunTo;
    PlayFixElement** writers = m_outputRunWriters;
    m_outputRunTo = nullptr;
    m_outputRunWriters = nullptr;
    m_outputRunBegin = nullptr;
    m_outputRunEntries = 0;
    m_outputRunShape = MappedRun;
    noteOutputLayout();
    for (const OutputTapEntry& e : *run)
        addOutputTap(to + e.offset, writers + e.offset, e.param, e.highByte != 0);
}

bool PlayFixElement::runWrites(uintptr_t address) const
{
    const auto first = reinterpret_cast<uintptr_t>(m_outputRunTo);
    if (!m_outputRunTo || address < first)
        return false;
    for (const OutputTapEntry* e = m_outputRunBegin; e != m_outputRunBegin + m_outputRunEntries; ++e) {
        if (e->offset == address - first)
            return true;
    }
    return false;
}

void PlayFixElement::dropOutputTap(const uint8_t* to)
{
    forgetKeptParams();
    const uintptr_t address = reinterpret_cast<uintptr_t>(to);
    if (runWrites(address))
        spillOutputRun(); // the rest of the run stays as single taps
    for (size_t i = 0; i < m_outputTaps.size(); ++i) {
        if (m_outputTaps[i].to == address) {
            m_outputTaps.erase(m_outputTaps.begin() + static_cast<ptrdiff_t>(i));
            m_outputTapWriters.erase(m_outputTapWriters.begin() + static_cast<ptrdiff_t>(i));
            m_hasOutputTaps = !m_outputTaps.empty();
            noteOutputLayout();
            return;
        }
    }
}

void PlayFixElement::moveOutputTap(uintptr_t from, uint8_t* to, PlayFixElement** writer)
{
    forgetKeptParams();
    KORVEL_ASSERT(reinterpret_cast<uintptr_t>(to) >> 48 == 0);
    if (runWrites(from))
        spillOutputRun(); // the run's channels move one by one
    for (size_t i = 0; i < m_outputTaps.size(); ++i) {
        if (m_outputTaps[i].to == from) {
            m_outputTaps[i].to = reinterpret_cast<uintptr_t>(to);
            m_outputTapWriters[i] = writer;
            return;
        }
    }
}

size_t PlayFixElement::outputTapCount() const
{
    return m_outputRunEntries + m_outputTaps.size();
}
