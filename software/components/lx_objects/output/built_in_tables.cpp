/*
 * Computes the built-in lookup tables and hands out references to them. Dimmer curves and hue
 * levels are bytes, mostly interpolated between anchor points; crossfade paths and effect tables
 * are percentages from one formula per table, converted by percentToFixed. Each accessor builds
 * its whole family on the first call and afterwards only indexes it. A table's place in its array
 * is its id, so the name lists and the shape lists must keep the same order.
 */
#include "output/built_in_tables.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "os/failed_check.h"

namespace BuiltInTables {

namespace built_in_tables_detail {

constexpr double pi = std::numbers::pi;

constexpr std::array<const char*, DIMMER_CURVE_COUNT> dimmerCurveNameTable = {
    "Linear", "NonDim", "5% Preheat", "10% Preheat", "Accelerate", "Brake", "Damped", "Square Law",
};

constexpr std::array<const char*, CROSSFADE_PATH_COUNT> crossfadePathNameTable = {
    "Default", "Linear", "Start", "End", "Braked", "Accelerated", "Damped", "Overshoot",
    "Col At Start", "Col At End", "Int At Start", "Int At End", "Colour First", "Intensity First",
};

// The empty names are written out because entries left off the list would be null pointers.
constexpr std::array<const char*, FX_TABLE_COUNT> fxTableNameTable = {
    "None", "Square", "Triangle", "Sawtooth", "Sine", "Cosine", "", "", "", "", "", "", "", "", "", "", "", "",
};

using Anchor = std::pair<int, int>;

// Whole-number values on straight lines between the anchors, rounded to nearest; the
// anchors run from position 0 to the last position in ascending order.
template <std::size_t N>
std::array<uint8_t, N> piecewiseLinear(std::initializer_list<Anchor> anchors)
{
    // At least two anchors are needed, since a segment is read as from[0] and from[1].
    std::array<uint8_t, N> table{};
    const Anchor* from = anchors.begin();
    for (int position = 0; position < int(N); ++position) {
        // Moves on once the position has passed the segment's right anchor. The test on from + 2
        // stops at the last segment, so from[1] stays inside the list.
        while (from + 2 < anchors.end() && position > from[1].first)
            ++from;
        const auto [x0, y0] = from[0];
        const auto [x1, y1] = from[1];
        const int rise = (y1 - y0) * (position - x0);
        const int run = x1 - x0;
        // Integer division truncates toward zero, so a falling segment is rounded on its magnitude
        // and then negated. From {341, 255} to {682, 0}, position 342 has rise -255 and run 341:
        // 851 / 682 is 1, giving 254.
        const int step = rise >= 0 ? (2 * rise + run) / (2 * run) : -((-2 * rise + run) / (2 * run));
        table[position] = uint8_t(y0 + step);
    }
    return table;
}

std::array<DimmerLevels, DIMMER_CURVE_COUNT> makeDimmerCurves()
{
    std::array<DimmerLevels, DIMMER_CURVE_COUNT> curves{};
    for (int i = 0; i < DIMMER_LEVELS; ++i) {
        curves[0][i] = uint8_t(i);
        // Any level above 0 is full output.
        curves[1][i] = i == 0 ? 0 : 255;
        // The preheat curves never go dark: levels 0 to 12 all give 12 here, and 0 to 25 give 25
        // in the next curve. Above that they are linear.
        curves[2][i] = uint8_t(std::max(12, i));
        curves[3][i] = uint8_t(std::max(25, i));
    }
    // Curves 4 to 7 follow measured-out anchors. Level 25 here lies between {5, 1} and {50, 12}:
    // the step is 485 / 90 = 5, so the result is 6.
    curves[4] = piecewiseLinear<DIMMER_LEVELS>(
        {{0, 0}, {5, 1}, {50, 12}, {100, 29}, {144, 51}, {168, 81}, {200, 145}, {254, 253}, {255, 255}});
    curves[5] = piecewiseLinear<DIMMER_LEVELS>(
        {{0, 0}, {1, 2}, {50, 100}, {93, 186}, {113, 206}, {150, 224}, {200, 241}, {250, 254}, {255, 255}});
    curves[6] = piecewiseLinear<DIMMER_LEVELS>(
        {{0, 0}, {50, 12}, {100, 39}, {120, 97}, {128, 129}, {136, 160}, {160, 223}, {200, 241}, {255, 255}});
    curves[7] = piecewiseLinear<DIMMER_LEVELS>({{0, 0}, {1, 8}, {2, 13}, {4, 22}, {16, 55}, {64, 121}, {128, 177},
                                                {192, 219}, {254, 254}, {255, 255}});
    return curves;
}

// Each built-in path and effect table is a percentage per entry.
using PercentOf = double (*)(int i);

// Shapes take entry numbers 0 to 127, and dividing by 127 makes the linear path end at exactly 100
// %. The last two share the range: the first of them is full from entry 64, while the other stays
// at 0 up to entry 63 and reaches 100 % at 127.
constexpr std::array<PercentOf, CROSSFADE_PATH_COUNT> crossfadePathShapes = {
    [](int i) { return 100.0 * i / 127; },                                     // Default
    [](int i) { return 100.0 * i / 127; },                                     // Linear
    [](int) { return 100.0; },                                                 // Start
    [](int) { return 0.0; },                                                   // End
    [](int i) { return 100.0 * (i / 127.0) * (i / 127.0); },                   // Braked
    [](int i) { return 100.0 * (1 - (1 - i / 127.0) * (1 - i / 127.0)); },     // Accelerated
    [](int i) { return 50.0 * (1 - std::cos(pi * i / 127)); },                 // Damped
    [](int i) {                                                                // Overshoot
        // The ramp gets to about 99.3 % at entry 97. From 98 on, half a sine wave rises to nearly
        // 110 % and returns to 100 % at entry 127.
        return i <= 97 ? 130.0 * i / 127 : 100.0 + 10.0 * std::sin(pi * (i - 98) / 29);
    },
    [](int) { return 100.0; },                                                 // Col At Start
    [](int) { return 0.0; },                                                   // Col At End
    [](int) { return 100.0; },                                                 // Int At Start
    [](int) { return 0.0; },                                                   // Int At End
    [](int i) { return std::min(100.0, 100.0 * i / 64); },                     // Colour First
    [](int i) { return std::max(0.0, 100.0 * (i - 63) / 64); },                // Intensity First
};

// Fall-off of the bell-shaped pulses of tables 10 to 12, going out from the peak.
constexpr std::array<double, 11> pulseFalloff = {100, 92.31, 72.53, 48.35, 27.2, 12.8, 4.98, 1.57, 0.39, 0.07, 0.01};

double pulses(int i, int firstPeak, int secondPeak)
{
    // Only the nearer peak counts; pulses are not added together. With peaks at 12 and 74, entry
    // 14 is 2 away and gives 72.53, while entry 40 is 28 away and gives 0.
    const int distance = std::min(std::abs(i - firstPeak), std::abs(i - secondPeak));
    return distance < int(pulseFalloff.size()) ? pulseFalloff[distance] : 0.0;
}

// Irregular levels between 0 and 99.55 %.
constexpr std::array<double, TABLE_POINTS> randomPercentages = {
    0.00,  54.89, 68.91, 38.29, 31.27, 28.55, 0.12,  76.69, 43.14, 51.17, 96.41, 74.87, 48.99, 55.05, 88.95, 64.99,
    95.05, 20.74, 4.23,  69.99, 50.97, 10.49, 54.02, 85.47, 38.53, 60.13, 19.09, 46.87, 90.43, 31.44, 80.92, 20.24,
    11.80, 66.02, 51.04, 66.43, 50.62, 70.38, 67.16, 73.94, 48.39, 94.75, 4.02,  5.13,  65.11, 35.53, 71.12, 55.18,
    50.31, 26.08, 44.47, 73.91, 61.91, 45.49, 2.25,  38.41, 97.01, 10.55, 11.70, 31.06, 41.37, 74.35, 45.10, 18.36,
    95.24, 8.95,  59.59, 74.25, 92.85, 81.91, 26.22, 49.64, 63.11, 15.75, 42.09, 28.61, 50.82, 99.55, 12.28, 75.28,
    53.58, 71.18, 30.57, 14.84, 83.62, 97.00, 50.08, 41.40, 15.66, 61.85, 72.41, 10.40, 26.16, 54.87, 43.32, 98.95,
    90.98, 6.39,  86.51, 94.76, 43.37, 65.45, 64.71, 96.48, 52.19, 30.22, 94.47, 85.22, 37.48, 42.32, 8.89,  55.48,
    72.09, 29.32, 91.24, 55.79, 87.58, 6.82,  78.66, 36.31, 37.64, 18.12, 52.44, 47.64, 31.08, 31.66, 15.02, 91.14,
};

// Values run from -100 to 200 %, so readers must expect negative entries and entries above full.
// The random table has to stay at index 17, which RANDOM_FX_TABLE names.
constexpr std::array<PercentOf, FX_TABLE_COUNT> fxTableShapes = {
    [](int) { return 0.0; }, // None
    [](int i) { return i >= 1 && i <= 64 ? 100.0 : 0.0; }, // Square
    [](int i) {                                            // Triangle
        // Rises to 100 at entry 32, falls through 0 at 64 to -100 at 96, then climbs back. The
        // last leg has 31 steps, not 32, so that entry 127 ends at exactly 0.
        if (i <= 32)
            return 100.0 * i / 32;
        if (i <= 96)
            return 100.0 - 100.0 * (i - 32) / 32;
        return -100.0 + 100.0 * (i - 96) / 31;
    },
    [](int i) { return i <= 63 ? 100.0 * i / 63 : -100.0 + 100.0 * (i - 64) / 63; }, // Sawtooth
    [](int i) { return 100.0 * std::sin(2 * pi * i / 127); },                       // Sine
    [](int i) { return 100.0 * std::cos(2 * pi * i / 127); },                       // Cosine
    [](int i) { return 100.0 * std::sin(4 * pi * i / 127); },
    // 7 to 9: plateaus at 0 and 200 % joined by straight ramps.
    [](int i) {
        // The high plateaus of tables 7 to 9 take turns: table 9 holds 200 % over entries 0 to 42,
        // table 7 over 43 to 84 and table 8 over 85 to 127.
        if (i <= 21 || i >= 106)
            return 0.0;
        if (i <= 42)
            return 200.0 * (2 + 3 * (i - 22)) / 63;
        if (i <= 84)
            return 200.0;
        return 200.0 * (63 - 3 * (i - 85)) / 64;
    },
    [](int i) {
        if (i == 0 || i >= 85)
            return 200.0;
        if (i <= 21)
            return 200.0 * (61 - 3 * (i - 1)) / 64;
        if (i <= 63)
            return 0.0;
        return 200.0 * (1 + 3 * (i - 64)) / 63;
    },
    [](int i) {
        if (i <= 42 || i == 127)
            return 200.0;
        if (i <= 63)
            return 200.0 * (62 - 3 * (i - 43)) / 64;
        if (i <= 106)
            return 0.0;
        return 200.0 * (i - 106) / 21;
    },
    [](int i) { return pulses(i, 12, 74); },
    [](int i) { return pulses(i, 27, 61); },
    [](int i) { return pulses(i, 37, 104); },
    [](int i) { return i <= 64 ? 100.0 * i / 64 : 100.0 * (127 - i) / 63; },
    [](int i) { return 100.0 * std::sin(pi * i / 127); },
    [](int i) { return 100.0 * i / 127; },
    [](int i) { return 100.0 * std::sin(pi * i / 127) * std::sin(pi * i / 127); },
    [](int i) { return randomPercentages[i]; },
};

// Evaluates each shape at all 128 entries. Count comes from the shape list, so the result has one
// table per shape.
template <std::size_t Count>
std::array<TablePoints, Count> makePointTables(const std::array<PercentOf, Count>& shapes)
{
    std::array<TablePoints, Count> tables{};
    for (std::size_t id = 0; id < Count; ++id) {
        for (int i = 0; i < TABLE_POINTS; ++i)
            tables[id][i] = percentToFixed(shapes[id](i));
    }
    return tables;
}

std::array<HueLevels, 6> makeHueLevels()
{
    // The order must match HueLevelTable, whose values index this array. In the first three tables
    // neighbouring colours overlap: at position 512 red has fallen to 127 while green is at 255
    // and blue at 0.
    return {
        piecewiseLinear<HUE_POSITIONS>({{0, 255}, {341, 255}, {682, 0}, {1365, 0}, {1706, 255}, {2047, 255}}),
        piecewiseLinear<HUE_POSITIONS>({{0, 0}, {341, 255}, {1023, 255}, {1365, 0}, {2047, 0}}),
        piecewiseLinear<HUE_POSITIONS>({{0, 0}, {682, 0}, {1024, 255}, {1706, 255}, {2047, 0}}),
        piecewiseLinear<HUE_POSITIONS>({{0, 255}, {125, 255}, {166, 0}, {1365, 0}, {1706, 255}, {2047, 255}}),
        piecewiseLinear<HUE_POSITIONS>({{0, 0}, {165, 0}, {341, 255}, {1023, 255}, {1365, 0}, {2047, 0}}),
        piecewiseLinear<HUE_POSITIONS>({{0, 0}, {127, 255}, {341, 255}, {682, 0}, {2047, 0}}),
    };
}

} // namespace built_in_tables_detail

// The name spans view constant arrays that last as long as the program, so callers may keep them.
std::span<const char* const> dimmerCurveNames()
{
    return built_in_tables_detail::dimmerCurveNameTable;
}

std::span<const char* const> crossfadePathNames()
{
    return built_in_tables_detail::crossfadePathNameTable;
}

std::span<const char* const> fxTableNames()
{
    return built_in_tables_detail::fxTableNameTable;
}

int32_t percentToFixed(double percent)
{
    const double hundredths = std::round(percent * 100.0) / 100.0;
    // 655.36f lies slightly below 655.36. Rounding the product to a float brings 100 % back to
    // 65536, where a wider product of the same factor would truncate to 65535.
    const float product = float(hundredths) * 655.36f;
    return int32_t(product);
}

const DimmerLevels& dimmerCurveLevels(int id)
{
    KORVEL_ASSERT(id >= 0 && id < DIMMER_CURVE_COUNT);
    // A local static is initialised once, even when threads arrive together, and lives until the
    // program ends, so the returned reference can be kept.
    static const auto curves = built_in_tables_detail::makeDimmerCurves();
    return curves[id];
}

const TablePoints& crossfadePathPoints(int id)
{
    KORVEL_ASSERT(id >= 0 && id < CROSSFADE_PATH_COUNT);
    // The first request for any path builds all of them.
    static const auto paths = built_in_tables_detail::makePointTables(built_in_tables_detail::crossfadePathShapes);
    return paths[id];
}

const TablePoints& fxTablePoints(int id)
{
    KORVEL_ASSERT(id >= 0 && id < FX_TABLE_COUNT);
    static const auto tables = built_in_tables_detail::makePointTables(built_in_tables_detail::fxTableShapes);
    return tables[id];
}

const HueLevels& hueLevels(HueLevelTable table)
{
    static const auto tables = built_in_tables_detail::makeHueLevels();
    // The enumerator's value is the index, so a new enumerator needs its table at the same place
    // in makeHueLevels.
    return tables[std::size_t(table)];
}

} // namespace BuiltInTables
