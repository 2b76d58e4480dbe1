#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "playback/prefetch.h"

class PlayEl;

// Where this thread's walk stands in its trail.
struct WalkTrailCursor
{
    PlayEl** record = nullptr;
    PlayEl** recordEnd = nullptr; // equal to record outside a frame's walk
    // The last walk's element AHEAD after the one being recorded; the last walk's trail is
    // padded with null entries, which a prefetch ignores, to the end of this one's room.
    PlayEl* const* ahead = nullptr;
};

// The elements the engine's frame walk met, in the order it met them, kept for the next
// frame's walk to ask for its elements ahead. A list changes only when a look or a
// release touches it, so the last frame's order is this frame's, nearly always. Asked for
// by address alone, an element needs none of the reads that lead to it (player, parameter,
// list), which after a pause (caches cold) each wait in turn. Where the order did change,
// a prefetch goes to the wrong element and costs nothing else: a prefetch never faults,
// and a freed block stays mapped in its pool.
class WalkTrail
{
public:
    // How many elements ahead of the walk the trail asks for.
    static constexpr uint32_t AHEAD = 16;

    // Opens this thread's trail for a walk; no allocation unless the last walk met more
    // elements than any before it.
    void begin();
    // Room for walks that meet up to `elements` elements, made ahead so that no frame's
    // begin allocates for them (the engine asks for it when it loads a project).
    void reserve(size_t elements);
    // Closes it: walks outside begin and end record nothing.
    void end();
    // Between walks: the elements the last walk met, in its order (a copy, for tests).
    std::vector<PlayEl*> lastWalk() const
    {
        return {m_record.begin(), m_record.begin() + static_cast<std::ptrdiff_t>(m_recorded)};
    }

    // The cursor held for one parameter's walk, and put back when the walk ends. The
    // walk's element refreshes store pointers, any of which the compiler must take for a
    // store to the thread's cursor: met through the thread's own cursor, every element
    // reloaded it.
    class Stride
    {
    public:
        Stride() : m_record(s_cursor.record), m_recordEnd(s_cursor.recordEnd), m_ahead(s_cursor.ahead) {}
        ~Stride()
        {
            s_cursor.record = m_record;
            s_cursor.ahead = m_ahead;
        }
        Stride(const Stride&) = delete;
        Stride& operator=(const Stride&) = delete;

        // Records the element the walk meets (a store) and asks for the one it will meet
        // AHEAD later (a prefetch).
        void meet(PlayEl* element)
        {
            if (m_record != m_recordEnd) {
                *m_record++ = element;
                prefetchLine(*m_ahead++);
            }
        }

    private:
        PlayEl** m_record;
        PlayEl** const m_recordEnd;
        PlayEl* const* m_ahead;
    };

private:
    // Both only ever grow: what lies past a walk's count is an older walk's trail, which a
    // prefetch may read (a stale address costs nothing but the prefetch), so that a frame's
    // begin clears no room for it.
    std::vector<PlayEl*> m_record;
    std::vector<PlayEl*> m_previous;
    // How many entries of m_record the last walk met.
    size_t m_recorded = 0;

    static inline constinit thread_local WalkTrailCursor s_cursor = {};
};
