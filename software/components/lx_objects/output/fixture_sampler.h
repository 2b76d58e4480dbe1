#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include <QtCore/QPointF>
#include <QtCore/QSizeF>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The rectangle of content that a sampler takes, in the source's coordinates.
struct FixtureSamplerGeometry : Archive::PersistentValue<448, "FixtureSamplerGeometry">
{
    // The fields inside the value's frame.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const FixtureSamplerGeometry&) const = default;

    QPointF position;
    QSizeF size;
    // Degrees.
    double angle = 0.0;
};

// How a rectangular area of content is sampled onto fixtures. Stored in array 49, at the
// ObjectId of the pixel matrix (array 8) it belongs to. The sampler commands set its
// fields.
class FixtureSampler : public Archive::PersistentClass<FixtureSampler, 447, "FixtureSampler", 49>
{
public:
    // (columns, rows).
    using Grid = std::pair<uint16_t, uint16_t>;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Absent: the grid comes from the sampler's source.
    std::optional<Grid> grid;
    // Absent: the source's own rectangle.
    std::optional<FixtureSamplerGeometry> geometry;
};
