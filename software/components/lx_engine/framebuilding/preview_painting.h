#pragma once

#include <vector>

#include <QtGui/QBrush>
#include <QtGui/QLinearGradient>

#include "core/rgb_data.h"
#include "framebuilding/effect_shape.h"

class QPainter;

// Painting shared by the preset preview images.

// Seven stops from the colour round the hue circle (backwards: the other way), across the
// bounding box.
QLinearGradient rainbowGradient(const RGBData& colour, bool backwards);
// The orders of colour strips and the transfer kinds of a shape blend, as presets store
// them; 1 and 4 blend alike.
enum StripOrder : int
{
    STRIPS_IN_ORDER = 0,
    STRIPS_REVERSED = 1,
    STRIPS_THERE_AND_BACK = 2,
};
enum TransferKind : int
{
    TRANSFER_STRAIGHT = 0,
    TRANSFER_THERE_AND_BACK = 1,
    TRANSFER_HARD_STEP = 3,
    TRANSFER_THERE_AND_BACK_ALT = 4,
    TRANSFER_REVERSED = 5,
};
// Vertical strips of the colours: kind 1 reversed, kind 2 there and back, else in order.
void paintColourStrips(const std::vector<RGBData>& colours, int kind, QPainter& painter, int width, int height);
// Blends from colour A to colour B along the shape, pixel by pixel; an absent colour is
// shown as transparency over a checkerboard. Transfer kinds: 1 and 4 there and back,
// 3 a hard step at the middle, 5 reversed, others straight.
void paintShapeBlend(const RGBData& a, const RGBData& b, const EffectShape& shape, int kind, QPainter& painter,
                     int width, int height);
// The previews' backdrop: grey 128 with grey 192 squares of the size, from the origin.
void paintCheckerboard(QPainter& painter, int width, int height, int squareSize);
// The same backdrop as a brush, for filling shapes: a tile of two squares each way with the
// light squares at its origin and its far corner. The tile is an image, so the brush works
// on any thread and without the GUI application.
QBrush checkerboardBrush(int squareSize);
// The colour a preview draws for a preset colour: its red, green, blue and alpha when those
// four are chosen, else an invalid colour (which the previews leave undrawn).
QColor previewColour(const RGBData& colour);
