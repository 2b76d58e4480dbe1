#include "playback/walk_trail.h"

#include <algorithm>

#include "playback/prefetch.h"

void WalkTrail::begin()
{
    m_record.swap(m_previous);
    const size_t met = m_recorded;
    m_recorded = 0;
    // Room for as many as the last walk met and a quarter more; a walk that meets more
    // records as many as fit, and the next begin makes room for them.
    const size_t room = std::max<size_t>(64, met + met / 4);
    if (m_record.size() < room)
        m_record.resize(room);
    // Every recording step reads the last walk's entry AHEAD after it: the room past the
    // last walk's entries is an older walk's trail, but for the AHEAD entries right after
    // them, which the end of a walk like the last one reads; they are cleared, so that
    // such a walk asks for no element it will not meet.
    if (m_previous.size() < room + AHEAD)
        m_previous.resize(room + AHEAD, nullptr);
    std::fill_n(m_previous.begin() + static_cast<std::ptrdiff_t>(met), AHEAD, nullptr);
    for (size_t i = 0; i < std::min<size_t>(AHEAD, met); ++i)
        prefetchLine(m_previous[i]);
    s_cursor.record = m_record.data();
    s_cursor.recordEnd = m_record.data() + room;
    s_cursor.ahead = m_previous.data() + AHEAD;
}

void WalkTrail::reserve(size_t elements)
{
    // begin() asks for a quarter more than the last walk met, and the last walk's copy for
    // AHEAD more again.
    const size_t room = std::max<size_t>(64, elements + elements / 4);
    if (m_record.size() < room + AHEAD)
        m_record.resize(room + AHEAD, nullptr);
    if (m_previous.size() < room + AHEAD)
        m_previous.resize(room + AHEAD, nullptr);
}

void WalkTrail::end()
{
    m_recorded = static_cast<size_t>(s_cursor.record - m_record.data());
    s_cursor = {};
}
