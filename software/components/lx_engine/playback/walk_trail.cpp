#include "playback/walk_trail.h"

#include <algorithm>

#include "playback/prefetch.h"

void WalkTrail::begin()
{
    m_record.swap(m_previous);
    const size_t met = m_previous.size();
    // Room for as many as the last walk met and a quarter more; a walk that meets more
    // records as many as fit, and the next begin makes room for them.
    const size_t room = std::max<size_t>(64, met + met / 4);
    m_record.resize(room);
    // Every recording step reads the last walk's entry AHEAD after it: the padding covers
    // all of this walk's room.
    m_previous.resize(room + AHEAD, nullptr);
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
    m_record.reserve(room);
    m_previous.reserve(room + AHEAD);
}

void WalkTrail::end()
{
    m_record.resize(static_cast<size_t>(s_cursor.record - m_record.data()));
    s_cursor = {};
}
