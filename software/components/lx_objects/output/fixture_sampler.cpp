/*
 * Streams a sampler's grid and geometry in a fixed order, with a 0 by 0 grid standing for an
 * absent one.
 */
#include "output/fixture_sampler.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

void FixtureSamplerGeometry::read(InStream& in)
{
    in >> position >> size >> angle;
}

void FixtureSamplerGeometry::write(OutStream& out) const
{
    out << position << size << angle;
}

void FixtureSampler::write(OutStream& out) const
{
    // The pair carries no presence flag, so a present grid such as (5, 0) also reads back as
    // absent.
    const Grid written = grid.value_or(Grid(0, 0));
    out << quint16(written.first) << quint16(written.second);
    out << geometry;
}

void FixtureSampler::read(InStream& in)
{
    quint16 columns = 0;
    quint16 rows = 0;
    in >> columns >> rows;
    // A grid with no columns or no rows samples nothing of its own.
    if (columns != 0 && rows != 0)
        grid = Grid(columns, rows);
    else
        grid.reset();
    in >> geometry;
}
