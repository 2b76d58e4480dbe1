#pragma once

#include <vector>

#include <QtGui/QLinearGradient>

#include "framebuilding/effect_shape.h"
#include "output/rgb_data.h"

class QPainter;

// Painting shared by the preset preview images.

// Seven stops from the colour round the hue circle (backwards: the other way), across the
// bounding box.
QLinearGradient rainbowGradient(const RGBData& colour, bool backwards);
// Vertical strips of the colours: kind 1 reversed, kind 2 there and back, else in order.
void paintColourStrips(const std::vector<RGBData>& colours, int kind, QPainter& painter, int width, int height);
// Blends from colour A to colour B along the shape, pixel by pixel; an absent colour is
// shown as transparency over a checkerboard. Transfer kinds: 1 and 4 there and back,
// 3 a hard step at the middle, 5 reversed, others straight.
void paintShapeBlend(const RGBData& a, const RGBData& b, const EffectShape& shape, int kind, QPainter& painter,
                     int width, int height);
// The previews' backdrop: grey 128 with grey 192 squares of the size, from the origin.
void paintCheckerboard(QPainter& painter, int width, int height, int squareSize);
