#include <algorithm>

#include "os/failed_check.h"
#include "playback/play_fix_element.h"

void PlayFixElement::writeOutputTaps()
{
    const PlayParam* params = m_params.data();
    const size_t count = m_params.size();
    for (const OutputTap& tap : m_outputTaps) {
        // A tap beyond the array belongs to a layout the engine is about to link again.
        if (tap.param >= count) [[unlikely]]
            continue;
        const uint16_t output = params[tap.param].output;
        *reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(tap.to)) =
            static_cast<uint8_t>(tap.highByte ? output >> 8 : output);
    }
}

void PlayFixElement::addOutputTap(uint8_t* to, PlayFixElement** writer, const PlayParam& source, bool highByte)
{
    const ptrdiff_t index = &source - m_params.data();
    KORVEL_ASSERT(index >= 0 && static_cast<size_t>(index) < m_params.size() && index < (1 << 15));
    KORVEL_ASSERT(reinterpret_cast<uintptr_t>(to) >> 48 == 0);
    OutputTap tap;
    tap.to = reinterpret_cast<uintptr_t>(to);
    tap.param = static_cast<uint64_t>(index);
    tap.highByte = highByte ? 1 : 0;
    m_outputTaps.push_back(tap);
    m_outputTapWriters.push_back(writer);
}

void PlayFixElement::dropOutputTap(const uint8_t* to)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(to);
    for (size_t i = 0; i < m_outputTaps.size(); ++i) {
        if (m_outputTaps[i].to == address) {
            m_outputTaps.erase(m_outputTaps.begin() + static_cast<ptrdiff_t>(i));
            m_outputTapWriters.erase(m_outputTapWriters.begin() + static_cast<ptrdiff_t>(i));
            return;
        }
    }
}

void PlayFixElement::moveOutputTap(uintptr_t from, uint8_t* to, PlayFixElement** writer)
{
    for (size_t i = 0; i < m_outputTaps.size(); ++i) {
        if (m_outputTaps[i].to == from) {
            KORVEL_ASSERT(reinterpret_cast<uintptr_t>(to) >> 48 == 0);
            m_outputTaps[i].to = reinterpret_cast<uintptr_t>(to);
            m_outputTapWriters[i] = writer;
            return;
        }
    }
}

bool PlayFixElement::outputTapSource(const uint8_t* to, const PlayParam*& source, bool& highByte) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(to);
    for (const OutputTap& tap : m_outputTaps) {
        if (tap.to == address && tap.param < m_params.size()) {
            source = &m_params[tap.param];
            highByte = tap.highByte != 0;
            return true;
        }
    }
    return false;
}

void PlayFixElement::reserveOutputTaps(size_t more)
{
    m_outputTaps.reserve(m_outputTaps.size() + more);
    m_outputTapWriters.reserve(m_outputTapWriters.size() + more);
}
