#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "os/failed_check.h"
#include "output/crossfade_path.h"
#include "playback/engine_limits.h"

class PlaybackEngine;

// The curves the play elements and parameters read every frame, copied at load and on
// change out of the project's crossfade paths, effect tables and dimmer curves into flat
// arrays, so that a frame reads a table by index and touches no object handle.
//
// A slot the project leaves empty reads as the neutral curve: a linear crossfade path, an
// effect table of zeros (no effect) and a dimmer curve that passes levels unchanged.
class PlayCurves
{
public:
    using DimmerLevels = std::array<uint8_t, 256>;

    PlayCurves();
    // Each object's tables change only through the members below, which the walk's memo
    // of curve values (WalkMemo) relies on: no copies.
    PlayCurves(const PlayCurves&) = delete;
    PlayCurves& operator=(const PlayCurves&) = delete;

    // The process-wide neutral tables, for players created without an engine.
    static const PlayCurves& neutral();

    // Counts the changes of any object's tables (a new object's included): a curve value
    // worked out under another version may be stale.
    static uint32_t version() { return s_version.load(std::memory_order_relaxed); }

    void reset();
    void setCrossfadePath(uint32_t p, const TablePoints& points);
    void setFxTable(uint32_t p, const TablePoints& points);
    void setDimmerCurve(uint32_t p, const DimmerLevels& levels);
    // Copies every table the engine holds a handle of; empty handles give the neutral one.
    void loadFrom(const PlaybackEngine& engine);

    // Inline, as the readers below: every fading, effect or curved parameter of every frame
    // reads them.
    [[gnu::always_inline]] const TablePoints& crossfadePath(uint32_t p) const
    {
        KORVEL_ASSERT(p < Pellix::MAX_CROSSFADEPATH_OBJECTS);
        return m_crossfadePaths[p];
    }
    [[gnu::always_inline]] const TablePoints& fxTable(uint32_t p) const
    {
        KORVEL_ASSERT(p < Pellix::MAX_FXTABLE_OBJECTS);
        return m_fxTables[p];
    }
    [[gnu::always_inline]] const DimmerLevels& dimmerCurve(uint32_t p) const
    {
        KORVEL_ASSERT(p < Pellix::MAX_DIMMERCURVE_OBJECTS);
        return m_dimmerCurves[p];
    }

    // The curve's value at a position 0..0x10000 (interpolated between its 128 points).
    [[gnu::always_inline]] static int32_t curve(const TablePoints& table, int32_t x)
    {
        return tablePointsValueAt(table, x);
    }
    // a + rounded((b - a) * curve(x)).
    [[gnu::always_inline]] static int32_t interpolate(const TablePoints& table, int32_t a, int32_t b, int32_t x)
    {
        return static_cast<int32_t>(a + ((int64_t{b - a} * curve(table, x) + 0x8000) >> 16));
    }
    // rounded(a * curve(x)).
    [[gnu::always_inline]] static int32_t scaled(const TablePoints& table, int32_t a, int32_t x)
    {
        return static_cast<int32_t>((int64_t{a} * curve(table, x) + 0x8000) >> 16);
    }
    // A level of the width through dimmer curve p. Most parameters keep the curve that
    // passes every level unchanged, whose 16-bit interpolation has a closed form: the
    // same value without reading the curve.
    [[gnu::always_inline]] int32_t dimmed(uint32_t p, int32_t v, bool wide) const
    {
        KORVEL_ASSERT(p < Pellix::MAX_DIMMERCURVE_OBJECTS);
        if (!wide)
            return entry(dimmerCurve(p), v);
        if ((m_passingDimmers >> p) & 1u) {
            // lookup() of entries i: 257 * i + ((257 * f + 0x8000) >> 16) for s = 255 * v,
            // i = s >> 16, f = s & 0xFFFF, which is (257 * s + 0x8000) >> 16.
            if (v <= 0)
                return 0;
            if (v >= 0xFFFF)
                return 0xFFFF;
            return static_cast<int32_t>((int64_t{v} * 0xFFFF + 0x8000) >> 16);
        }
        return lookup(dimmerCurve(p), v);
    }
    // An 8-bit level through a dimmer curve: the entry, the level limited to 0..255.
    [[gnu::always_inline]] static uint16_t entry(const DimmerLevels& levels, int32_t v)
    {
        return levels[v < 0 ? 0 : (v > 255 ? 255 : v)];
    }
    // A 16-bit level through a dimmer curve, interpolating between its 256 entries.
    [[gnu::always_inline]] static uint16_t lookup(const DimmerLevels& levels, int32_t v)
    {
        if (v <= 0)
            return static_cast<uint16_t>(levels[0] * 257);
        if (v >= 0xFFFF)
            return static_cast<uint16_t>(levels[255] * 257);
        const int64_t s = int64_t{v} * 255;
        const int32_t i = static_cast<int32_t>(s >> 16);
        const int64_t f = s & 0xFFFF;
        const int64_t a = int64_t{levels[i]} * 257;
        const int64_t b = int64_t{levels[i + 1]} * 257;
        return static_cast<uint16_t>(a + (((b - a) * f + 0x8000) >> 16));
    }

private:
    static void changed() { s_version.fetch_add(1, std::memory_order_relaxed); }

    static inline std::atomic<uint32_t> s_version{1};
    // Bit p: dimmer curve p passes every level unchanged.
    uint32_t m_passingDimmers = 0;
    static_assert(Pellix::MAX_DIMMERCURVE_OBJECTS <= 32);
    void notePassing(uint32_t p);
    std::array<TablePoints, Pellix::MAX_CROSSFADEPATH_OBJECTS> m_crossfadePaths;
    std::array<TablePoints, Pellix::MAX_FXTABLE_OBJECTS> m_fxTables;
    std::array<DimmerLevels, Pellix::MAX_DIMMERCURVE_OBJECTS> m_dimmerCurves;
};
