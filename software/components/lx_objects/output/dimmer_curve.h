#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/stream_field.h"

// Maps a channel level to the level sent to a dimmer. Fixture types, parameters and
// fixtures name a curve by its ObjectId.
class DimmerCurve : public Archive::PersistentClass<DimmerCurve, 210, "DimmerCurve", 31>
{
public:
    static constexpr int LEVEL_COUNT = 256;

    void read(InStream& in) override { stream(in, *this); }
    void write(OutStream& out) const override { stream(out, *this); }

    // Reading and writing share one sequence: the name, then every level from entry 0.
    template <typename Stream, typename Curve>
        requires std::is_same_v<std::remove_const_t<Curve>, DimmerCurve>
    static void stream(Stream& s, Curve& curve)
    {
        streamField(s, curve.name);
        for (auto& level : curve.levels)
            streamField(s, level);
    }

    // Inputs below 1 give entry 0, inputs of 256 and above entry 255.
    uint8_t level8(int32_t input) const;
    // The curve applied to a 16-bit level, interpolating between neighbouring entries.
    uint16_t level16(int32_t input) const;

    // Adds the built-in curves 0 to 7 that the database lacks; existing ones stay.
    // Runs inside the caller's edit context.
    static void createBuiltIns(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

    QString name;
    std::array<uint8_t, LEVEL_COUNT> levels{};
};
