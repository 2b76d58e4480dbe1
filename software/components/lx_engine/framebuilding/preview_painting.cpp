/*
 * Turns preset colours into preview pixels: a hue gradient, colour strips, a checkerboard and a
 * blend along a shape. A colour missing any of its four low mask bits becomes an invalid QColor,
 * which the strips and the blend test for and skip, so what the painter already holds stays
 * visible there. In the blend, the shape field gives a pixel's position, the transfer kind bends
 * it, and the result weighs colour B against colour A. Nothing is kept between calls.
 */
#include "framebuilding/preview_painting.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QPainter>

#include "framebuilding/preset_timing_colour.h"

namespace PreviewPaintingDetail {

constexpr uint8_t COLOUR_AND_LEVEL = 0x0F;
constexpr int BACKDROP_SQUARE = 4;

QColor shownColour(const RGBData& colour)
{
    if ((colour.componentMask & COLOUR_AND_LEVEL) != COLOUR_AND_LEVEL)
        return QColor();
    return QColor(colour.red, colour.green, colour.blue, colour.alpha);
}

bool drawable(const RGBData& colour)
{
    return (colour.componentMask & COLOUR_AND_LEVEL) == COLOUR_AND_LEVEL;
}

double transferred(double a, int kind)
{
    // There and back peaks at the middle: 0.25 and 0.75 both give 0.5, and 0.5 gives 1.
    switch (kind) {
    case TRANSFER_THERE_AND_BACK:
    case TRANSFER_THERE_AND_BACK_ALT:
        return a <= 0.5 ? 2 * a : 1 - (a - 0.5) * 2;
    case TRANSFER_HARD_STEP:
        return a <= 0.5 ? 0 : 1;
    case TRANSFER_REVERSED:
        return 1 - a;
    default:
        return a;
    }
}

RGBData blended(const RGBData& s, const RGBData& d, double a)
{
    // The weight a belongs to s: 0 gives d and 1 gives s, both returned untouched.
    if (s == d || a <= 0)
        return d;
    if (a >= 1)
        return s;
    if (!drawable(d)) {
        if (!drawable(s))
            return s;
        RGBData out = s;
        // With only s drawable its hue stays and the position alone sets the alpha: 0.25 gives 63.
        out.alpha = uint8_t(std::min(255, int(a * 255)));
        out.componentMask |= RGBData::ALPHA_BIT;
        return out;
    }
    if (drawable(s)) {
        // The difference is signed, so a channel can fall: from 200 to 100 at 0.25 gives 175.
        const auto mix = [a](uint8_t from, uint8_t to) { return uint8_t(from + (int(to) - int(from)) * a); };
        RGBData out = d;
        out.red = mix(d.red, s.red);
        out.green = mix(d.green, s.green);
        out.blue = mix(d.blue, s.blue);
        out.alpha = mix(d.alpha, s.alpha);
        return out;
    }
    // The mirror case: only d is drawable, and it fades out as a grows.
    RGBData out = d;
    out.alpha = uint8_t(std::min(255, int((1 - a) * 255)));
    out.componentMask |= RGBData::ALPHA_BIT;
    return out;
}

} // namespace PreviewPaintingDetail

QLinearGradient rainbowGradient(const RGBData& colour, bool backwards)
{
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    QColor c = PreviewPaintingDetail::shownColour(colour);
    if (!c.isValid()) {
        for (int i = 0; i <= 6; ++i)
            gradient.setColorAt(i / 6.0, c);
        return gradient;
    }
    double hue = c.hsvHueF();
    const double saturation = c.hsvSaturationF();
    const double value = c.valueF();
    for (int i = 0; i <= 6; ++i) {
        gradient.setColorAt(i / 6.0, c);
        hue += backwards ? -1.0 / 6 : 1.0 / 6;
        // Wraps the hue into 0 to 1 for fromHsvF: 0.1 going backwards becomes -0.067, then 0.933.
        // A grey's hue of -1 is wrapped too, harmlessly, as its saturation is 0.
        hue -= std::floor(hue);
        c = QColor::fromHsvF(float(hue), float(saturation), float(value), 1.0f);
    }
    return gradient;
}

void paintColourStrips(const std::vector<RGBData>& colours, int kind, QPainter& painter, int width, int height)
{
    // Colours beyond one per pixel of width are dropped; no colours or no width ends here, before
    // the division.
    const int n = std::min(width, int(colours.size()));
    if (n <= 0)
        return;
    // The end colours are not repeated: four colours give six strips, 0 1 2 3 2 1. A single colour
    // would give none, hence the test.
    const int strips = kind == STRIPS_THERE_AND_BACK && n > 1 ? 2 * n - 2 : n;
    const double stripWidth = double(width) / strips;
    for (int i = 0; i < strips; ++i) {
        int index = i;
        if (kind == STRIPS_REVERSED)
            index = n - i - 1;
        else if (kind == STRIPS_THERE_AND_BACK && i >= n)
            index = 2 * n - i - 2;
        const QColor colour = PreviewPaintingDetail::shownColour(colours[size_t(index)]);
        // A colour that is not chosen leaves its strip as it was.
        if (colour.isValid())
            painter.fillRect(QRectF(i * stripWidth, 0, stripWidth, height), colour);
    }
}

void paintCheckerboard(QPainter& painter, int width, int height, int squareSize)
{
    painter.fillRect(QRect(0, 0, width, height), QColor(128, 128, 128));
    const QColor light(192, 192, 192);
    // Both loops step by squareSize, so it must be above 0. Odd rows start one square in.
    for (int y = 0; y < height; y += squareSize)
        for (int x = (y / squareSize) % 2 == 0 ? 0 : squareSize; x < width; x += 2 * squareSize)
            painter.fillRect(QRect(x, y, squareSize, squareSize), light);
}

QBrush checkerboardBrush(int squareSize)
{
    // At least 1, so the tile is never an empty image.
    const int size = std::max(squareSize, 1);
    QImage tile(2 * size, 2 * size, QImage::Format_RGB32);
    tile.fill(QColor(128, 128, 128));
    const QColor light(192, 192, 192);
    for (int y = 0; y < 2 * size; ++y)
        for (int x = 0; x < 2 * size; ++x)
            if ((x < size) == (y < size))
                tile.setPixelColor(x, y, light);
    QBrush brush;
    brush.setTextureImage(tile);
    return brush;
}

QColor previewColour(const RGBData& colour)
{
    return PreviewPaintingDetail::shownColour(colour);
}

void paintShapeBlend(const RGBData& a, const RGBData& b, const EffectShape& shape, int kind, QPainter& painter,
                     int width, int height)
{
    using namespace PreviewPaintingDetail;
    // This tests the level alone, not the mask, so a colour that counts as set here can still be
    // undrawable in blended().
    const bool hasA = isPresetColourSet(a);
    const bool hasB = isPresetColourSet(b);
    RGBData x(0, 0, 0, 255, 128, RGBData::UNSET_MASK);
    if (!hasA || !hasB) {
        paintCheckerboard(painter, width, height, BACKDROP_SQUARE);
        x = hasA ? a : b;
        x.alpha = 0;
        x.componentMask |= RGBData::ALPHA_BIT;
    }
    const RGBData s = hasB ? b : x;
    const RGBData d = hasA ? a : x;

    ShapeField field;
    // A negative size would wrap to a huge unsigned value, so it becomes 0.
    field.init(shape, uint32_t(std::max(width, 0)), uint32_t(std::max(height, 0)));
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            const double position = transferred(field.valueAt(j, i), kind);
            const QColor colour = shownColour(blended(s, d, position));
            if (!colour.isValid())
                continue;
            painter.setPen(colour);
            painter.drawPoint(j, i);
        }
}
