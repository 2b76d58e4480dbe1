#pragma once

#include <cstdint>

#include "presets/structured_parameter_records.h"
#include "programming/colour_gradient.h"

// The parameter sets the frame-array renderers are measured with, shared by the renderers'
// benchmark (colours alone) and the rebuilds' (through the builder and the frame writer).
namespace frame_array_parameters {

constexpr RGBData RED(255, 0, 0, 255, 128, 0x1F);
constexpr RGBData GREEN(0, 255, 0, 255, 128, 0x1F);
constexpr RGBData BLUE(0, 0, 255, 255, 128, 0x1F);
constexpr RGBData BLACK(0, 0, 0, 255, 128, 0x1F);

inline ColourGradient gradient()
{
    ColourGradient g;
    g.pointIndex(0, RED);
    g.pointIndex(30000, GREEN);
    g.pointIndex(65535, BLUE);
    return g;
}

// A 6 x 6 mesh of three colours with four points each, pulsing weights.
inline void setMesh(ColourListWaveParameters& p)
{
    p.colours = {RED, GREEN, BLUE};
    p.timeFlag = true;
    p.cycleValue = 10000;
    p.firstU16 = 6;
    p.secondU16 = 6;
    p.thirdU16 = 4;
    p.firstU32 = 0x8000;
    p.secondU32 = 0x8000;
    p.secondFlag = 1;
    p.twoU16 = {2, 11};
}

// Three octaves of the noise kind (0 improved Perlin, 1 simplex).
inline void setNoise(NoiseParameters& p, uint8_t kind)
{
    p.gradient = gradient();
    p.timeFlag = true;
    p.cycleValue = 10000;
    p.scale = 4.0f;
    p.secondFloat = 4.0f;
    p.thirdFloat = 2.0f;
    p.secondU16 = 3;
    p.byte = kind;
    p.lastU16 = 3;
}

// Twelve drops over a matrix of the side, with antialiasing (four samples) or without.
inline void setDrops(DropsParameters& p, int side, uint16_t antialias)
{
    p.timeFlag = true;
    p.cycleValue = 4000;
    p.colour = BLACK;
    p.gradient = gradient();
    p.i32 = 3000;
    p.value = float(side) / 2;
    p.p = 3;
    p.q = 12;
    p.r = 5;
    p.s = antialias;
}

// 40 particles alive.
inline void setOutbreak(OutbreakParameters& p)
{
    p.timeFlag = true;
    p.cycleValue = 2000;
    p.density = 40;
    p.firstFloat = 0.75f;
    p.secondFloat = 1.0f;
    p.u32 = 2000;
    p.firstColour = RED;
    p.secondColour = BLUE;
    p.thirdColour = BLACK;
    p.lastU16 = 9;
}

// 200 white stars on black.
inline void setStars(EscapeParameters& p)
{
    p.firstColour = BLACK;
    p.secondColour = RGBData(255, 255, 255, 255, 128, 0x1F);
    p.count = 200;
    p.u16 = 4;
}

} // namespace frame_array_parameters
