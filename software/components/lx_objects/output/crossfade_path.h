#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/stream_field.h"

// 128 samples of a shape as 16.16 fractions (65536 = 1.0), bounding 127 equal intervals.
// Values may leave 0..65536: effect tables swing negative or beyond full scale, and a
// path may overshoot.
using TablePoints = std::array<int32_t, 128>;

// The value at a position (16.16 fraction of the table, 0..65536), interpolated between
// neighbouring points and rounded to nearest. Positions outside that range give the end
// points. Always inline: the playback engine reads a curve for every fading or effect
// element of every frame, in a walk that outgrows the inliner's budget, which would call it.
[[gnu::always_inline]] inline int32_t tablePointsValueAt(const TablePoints& points, int32_t position)
{
    // Callers stay within 0..65536; the clamp keeps any other position inside the table.
    position = std::clamp(position, 0, 65536);
    const int32_t s = position * 127;
    const int32_t i = s >> 16;
    const int64_t f = s & 0xFFFF;
    if (i >= 127)
        return points[127];
    const int32_t difference = int32_t(uint32_t(points[i + 1]) - uint32_t(points[i]));
    return int32_t(points[i] + ((int64_t(difference) * f + 0x8000) >> 16));
}

// The shape of a crossfade. The playback engine names a path by a 4-bit index, so only
// ObjectIds 0 to 15 can be used.
class CrossfadePath : public Archive::PersistentClass<CrossfadePath, 208, "CrossfadePath", 32>
{
public:
    void read(InStream& in) override { stream(in, name, points); }
    void write(OutStream& out) const override { stream(out, name, points); }

    // The name, then every point from entry 0; reading and writing alike. Effect tables
    // write themselves the same way.
    template <typename Stream, typename Name, typename Points>
    static void stream(Stream& s, Name& name, Points& points)
    {
        streamField(s, name);
        for (auto& point : points)
            streamField(s, point);
    }

    int32_t valueAt(int32_t position) const { return tablePointsValueAt(points, position); }
    // from + (to - from) scaled by the path's value at position, rounded.
    int32_t blend(int32_t from, int32_t to, int32_t position) const;

    // Adds the built-in paths 0 to 13 that the database lacks; existing ones stay. Runs
    // inside the caller's edit context.
    static void createBuiltIns(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

    QString name;
    TablePoints points{};
};
