#pragma once

#include <array>
#include <cstdint>
#include <span>

// The lookup tables every project holds from its creation (dimmer curves, crossfade
// paths, effect tables) and the emitter level tables that legacy colour elements are
// converted to. Built once, on first use; every reader of these values comes here.
namespace BuiltInTables {

inline constexpr int DIMMER_CURVE_COUNT = 8;
inline constexpr int CROSSFADE_PATH_COUNT = 14;
inline constexpr int FX_TABLE_COUNT = 18;
// The effect table of pseudo-random values that the flicker effect scales by.
inline constexpr int RANDOM_FX_TABLE = 17;

inline constexpr int DIMMER_LEVELS = 256;
inline constexpr int TABLE_POINTS = 128;
inline constexpr int HUE_POSITIONS = 2048;

using DimmerLevels = std::array<uint8_t, DIMMER_LEVELS>;
using TablePoints = std::array<int32_t, TABLE_POINTS>;
using HueLevels = std::array<uint8_t, HUE_POSITIONS>;

// Translation contexts of the names below.
inline constexpr const char* DIMMER_CURVE_NAME_CONTEXT = "Dimmer curve name";
inline constexpr const char* CROSSFADE_PATH_NAME_CONTEXT = "XFade Path";
inline constexpr const char* FX_TABLE_NAME_CONTEXT = "Effect shape name";

// Untranslated names by ObjectId; effect tables 6 to 17 have empty names.
std::span<const char* const> dimmerCurveNames();
std::span<const char* const> crossfadePathNames();
std::span<const char* const> fxTableNames();

// Callers pass ids below the counts above.
const DimmerLevels& dimmerCurveLevels(int id);
const TablePoints& crossfadePathPoints(int id);
const TablePoints& fxTablePoints(int id);

// A percentage as a stored 16.16 value: rounded to hundredths (halves away from zero),
// then multiplied by 655.36 in single precision and truncated toward zero. The single
// precision is part of the stored values: a double product differs for some entries.
int32_t percentToFixed(double percent);

// Emitter levels around the colour wheel, one per hue position.
enum class HueLevelTable
{
    Red,
    Green,
    Blue,
    // With an amber emitter, red and green leave the orange part of the wheel to it.
    RedWithAmber,
    GreenWithAmber,
    Amber,
};

const HueLevels& hueLevels(HueLevelTable table);

} // namespace BuiltInTables
