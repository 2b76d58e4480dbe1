/*
 * Fills the flat curve tables that frames read by index, slot by slot or in one go from the
 * engine. Every path ends by raising the process-wide version, which marks values worked out from
 * older tables as possibly stale. Whatever writes a dimmer curve must also renew its passing bit,
 * because dimmed() trusts that bit instead of the table.
 */
#include "playback/play_curves.h"

#include "os/failed_check.h"
#include "output/dimmer_curve.h"
#include "output/fx_table.h"
#include "playback/playback_engine.h"

namespace {

TablePoints linearPoints()
{
    TablePoints points{};
    // Adding 63, half of 127, rounds to nearest: point 1 is 65599 / 127 = 516, and point 127 comes
    // out at exactly 0x10000.
    for (int i = 0; i < 128; ++i)
        points[i] = static_cast<int32_t>((int64_t{i} * 0x10000 + 63) / 127);
    return points;
}

PlayCurves::DimmerLevels identityLevels()
{
    PlayCurves::DimmerLevels levels{};
    for (int i = 0; i < 256; ++i)
        levels[i] = static_cast<uint8_t>(i);
    return levels;
}

} // namespace

PlayCurves::PlayCurves()
{
    reset();
}

const PlayCurves& PlayCurves::neutral()
{
    static const PlayCurves tables;
    return tables;
}

void PlayCurves::reset()
{
    m_crossfadePaths.fill(linearPoints());
    m_fxTables.fill(TablePoints{});
    m_dimmerCurves.fill(identityLevels());
    // Sets the lowest MAX_DIMMERCURVE_OBJECTS bits. Shifting down stays defined at the permitted
    // maximum of 32, where 1u << 32 would not be.
    m_passingDimmers = ~uint32_t{0} >> (32 - Pellix::MAX_DIMMERCURVE_OBJECTS);
    changed();
}

void PlayCurves::setCrossfadePath(uint32_t p, const TablePoints& points)
{
    KORVEL_ASSERT(p < Pellix::MAX_CROSSFADEPATH_OBJECTS);
    m_crossfadePaths[p] = points;
    changed();
}

void PlayCurves::setFxTable(uint32_t p, const TablePoints& points)
{
    KORVEL_ASSERT(p < Pellix::MAX_FXTABLE_OBJECTS);
    m_fxTables[p] = points;
    changed();
}

void PlayCurves::setDimmerCurve(uint32_t p, const DimmerLevels& levels)
{
    KORVEL_ASSERT(p < Pellix::MAX_DIMMERCURVE_OBJECTS);
    m_dimmerCurves[p] = levels;
    notePassing(p);
    changed();
}

void PlayCurves::notePassing(uint32_t p)
{
    static const DimmerLevels identity = identityLevels();
    const uint32_t bit = 1u << p;
    m_passingDimmers = m_dimmerCurves[p] == identity ? (m_passingDimmers | bit) : (m_passingDimmers & ~bit);
}

void PlayCurves::loadFrom(const PlaybackEngine& engine)
{
    // Starting from neutral tables keeps curves of an earlier load out of the slots the engine
    // leaves empty.
    reset();
    for (uint32_t p = 0; p < Pellix::MAX_CROSSFADEPATH_OBJECTS; ++p) {
        if (const auto& path = engine.crossfadePath(p))
            m_crossfadePaths[p] = path->points;
    }
    for (uint32_t p = 0; p < Pellix::MAX_FXTABLE_OBJECTS; ++p) {
        if (const auto& table = engine.fxTable(p))
            m_fxTables[p] = table->points;
    }
    for (uint32_t p = 0; p < Pellix::MAX_DIMMERCURVE_OBJECTS; ++p) {
        if (const auto& curve = engine.dimmerCurve(p))
            m_dimmerCurves[p] = curve->levels;
    }
    // The loop above writes the tables directly, past setDimmerCurve, so the passing bits still
    // describe the neutral curves until this runs.
    for (uint32_t p = 0; p < Pellix::MAX_DIMMERCURVE_OBJECTS; ++p)
        notePassing(p);
    changed();
}

