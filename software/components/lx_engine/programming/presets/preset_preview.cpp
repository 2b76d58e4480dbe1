/*
 * Draws still preview pictures of presets from a parameter record and a size in pixels. Two-colour
 * ramps and colour strips go through shared helpers, others work out a colour per pixel from a
 * shape field or the Pomaric pattern, and some hand the parameters to a frame or particle renderer
 * and paint its result. Images made here clamp negative sizes to 0, and the resulting null image
 * is tested for before a painter is opened on it. Where previewColour gives an invalid colour, the
 * pixel or area keeps what lay beneath. The flicker template is the one thing kept between calls.
 */
#include "programming/presets/preset_preview.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QPainter>

#include "core/colour_conversion.h"
#include "framebuilding/effect_shape.h"
#include "framebuilding/frame_array_renderer.h"
#include "framebuilding/gradient_mesh_preset.h"
#include "framebuilding/gradient_noise_preset.h"
#include "framebuilding/particle_system_renderer.h"
#include "framebuilding/preset_timing_colour.h"
#include "framebuilding/preview_painting.h"
#include "framebuilding/renderer_random.h"
#include "framebuilding/ripple_preset.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/presets/pomaric_pattern.h"

namespace preset_preview_detail {

constexpr int CHECKERBOARD_SQUARE = 4;

// An image of the size to paint on, transparent until drawn.
QImage blankImage(int width, int height)
{
    // A width or height of 0 gives a null image, on which a QPainter cannot begin; the callers
    // that paint therefore check isNull first.
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Hands the image's pixels over to the pixmap in place where the platform can.
QPixmap toPixmap(QImage image)
{
    return QPixmap::fromImage(std::move(image));
}

// The single chase's picture runs across the height, one full ramp.
EffectShape verticalShape()
{
    EffectShape shape;
    shape.kind = EffectShape::Linear;
    shape.angle = 90;
    shape.repeat = 0x10000;
    shape.repeatMode = EffectShape::Repeat;
    return shape;
}

// Paints a two-colour ramp along the shape; transfer selects how the ramp is run through. The
// second colour goes to paintShapeBlend first, so swapping the arguments here would turn every
// chase and halo picture round.
QPixmap shapeBlend(const RGBData& colourA, const RGBData& colourB, const EffectShape& shape, int transfer, int width,
                   int height)
{
    QImage image = blankImage(width, height);
    if (!image.isNull()) {
        // The painter lives only in this block: it has to be finished with the image before the
        // pixels are moved into the pixmap.
        QPainter painter(&image);
        paintShapeBlend(colourB, colourA, shape, transfer, painter, image.width(), image.height());
    }
    return toPixmap(std::move(image));
}

QPixmap colourStrips(const std::vector<RGBData>& colours, int order, int width, int height)
{
    QImage image = blankImage(width, height);
    if (!image.isNull()) {
        QPainter painter(&image);
        paintColourStrips(colours, order, painter, image.width(), image.height());
    }
    return toPixmap(std::move(image));
}

// A colour that previewColour cannot show leaves the pixel as the image was filled, transparent or
// black depending on the caller.
void setPixel(QImage& image, int x, int y, const RGBData& colour)
{
    const QColor shown = previewColour(colour);
    if (shown.isValid())
        image.setPixelColor(x, y, shown);
}

// Index into c colours (c > 0) of the colour-sequence picture at sequence position e
// (0 <= e < 1) for order 0 forwards, 1 backwards, 2 there and back.
size_t sequenceIndex(double e, int order, size_t count)
{
    const double c = double(count);
    double index = 0;
    // With 4 colours, e = 0.25 gives floor(2 x 0.25 x 4) = 2 on the way there, and e = 0.75 gives
    // floor(0.25 x 2 x 3) = 1 on the way back.
    if (order == STRIPS_THERE_AND_BACK)
        index = e >= 0.5 ? std::floor((1 - e) * 2 * (c - 1)) : std::floor(2 * e * c);
    else if (order == STRIPS_REVERSED)
        index = std::floor((1 - e) * (c - 1));
    else
        index = std::floor(c * e);
    // Keeps a product that rounds up to c within the list. The upper bound needs count to be at
    // least 1, which is why an empty list must be turned away earlier.
    return size_t(std::clamp(index, 0.0, c - 1));
}

// Gives a null image when the resource cannot be loaded; renderFlickerImage then returns its
// picture transparent.
QImage loadFlickerTemplate()
{
    QImage image(QStringLiteral(":/images/flicker_preset_template.png"));
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}

} // namespace preset_preview_detail

namespace PresetPreview {

using namespace preset_preview_detail;

QPixmap renderSingleChase(const SingleChaseParameters& parameters, int width, int height)
{
    return shapeBlend(parameters.firstColour, parameters.secondColour, verticalShape(), parameters.style, width,
                      height);
}

QPixmap renderSingleHalo(const SingleContourParameters& parameters, int width, int height)
{
    EffectShape shape = EffectShape::fromContour(parameters.contour);
    // Only a radial contour gets the corner flag here; renderHalo passes the contour's shape on
    // unchanged.
    if (shape.kind == EffectShape::Radial)
        shape.cornerFlag = 1;
    return shapeBlend(parameters.firstColour, parameters.secondColour, shape, parameters.sevenValued, width, height);
}

// Unlike the single chase, whose style picks the transfer, this one always runs there and back.
QPixmap renderChase(const ChaseParameters& parameters, int width, int height)
{
    return shapeBlend(parameters.firstColour, parameters.secondColour, verticalShape(), TRANSFER_THERE_AND_BACK, width,
                      height);
}

QPixmap renderHalo(const TwoColourContourParameters& parameters, int width, int height)
{
    return shapeBlend(parameters.firstColour, parameters.secondColour, EffectShape::fromContour(parameters.contour),
                      parameters.style, width, height);
}

QPixmap renderSingleColour(const SingleColourParameters& parameters, int width, int height)
{
    QImage image = blankImage(width, height);
    const QColor colour = previewColour(parameters.colour);
    if (colour.isValid())
        image.fill(colour);
    return toPixmap(std::move(image));
}

QPixmap renderColourSequence(const ColourSequenceParameters& parameters, int width, int height)
{
    return colourStrips(parameters.colours, parameters.mode, width, height);
}

QPixmap renderColourSample(const ColourSampleParameters& parameters, int width, int height)
{
    return colourStrips(parameters.colours, STRIPS_IN_ORDER, width, height);
}

QPixmap renderAcidSymmetry(const ColourSequenceContourParameters& parameters, int width, int height)
{
    return toPixmap(renderAcidSymmetryImage(parameters, width, height));
}

// Each pixel's shape value becomes a position in the colour sequence, and mode decides how that
// position runs through the colours. An empty colour list returns early because sequenceIndex
// needs at least one colour.
QImage renderAcidSymmetryImage(const ColourSequenceContourParameters& parameters, int width, int height)
{
    QImage image = blankImage(width, height);
    const std::vector<RGBData>& colours = parameters.colours;
    if (image.isNull() || colours.empty())
        return image;
    ShapeField field;
    field.init(EffectShape::fromContour(parameters.contour), uint32_t(image.width()), uint32_t(image.height()));
    const double phase = double(parameters.u16) / 360.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The field runs against the sequence and the phase shifts it in 360ths. A field value
            // of 0.75 with u16 = 180 gives 0.25 + 0.5 + 1 = 1.75, so e is 0.75, which in forward
            // order picks index 3 of 4 colours. The added 1 does not alter the fraction.
            const double v = 1 - field.valueAt(x, y) + phase + 1;
            const double e = v - std::floor(v);
            setPixel(image, x, y, colours[sequenceIndex(e, parameters.mode, colours.size())]);
        }
    return image;
}

QPixmap renderRainbowChase(const RainbowParameters& parameters, int width, int height)
{
    QImage image = blankImage(width, height);
    if (!image.isNull()) {
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, image.width(), image.height()),
                         QBrush(rainbowGradient(parameters.colour, parameters.threeValued == 1)));
    }
    return toPixmap(std::move(image));
}

QPixmap renderRainbowHalo(const RainbowContourParameters& parameters, int width, int height)
{
    return toPixmap(renderRainbowHaloImage(parameters, width, height));
}

// Only the hue varies over the picture; saturation and value stay those of the parameter colour.
QImage renderRainbowHaloImage(const RainbowContourParameters& parameters, int width, int height)
{
    QImage image = blankImage(width, height);
    if (image.isNull())
        return image;
    uint32_t hue = 0, saturation = 0, value = 0;
    rgbToHsv8(parameters.colour.red, parameters.colour.green, parameters.colour.blue, hue, saturation, value);
    const bool direct = parameters.direction == 1;
    ShapeField field;
    field.init(EffectShape::fromContour(parameters.contour), uint32_t(image.width()), uint32_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // A field value from 0 to 1 becomes 255 down to 0. The cast goes through int32_t
            // because converting a negative double straight to an unsigned type is undefined.
            const uint32_t k = uint32_t(int32_t((1 - field.valueAt(x, y)) * 255));
            // Hue is a 16-bit circle, so unsigned wrap-around and the mask keep it in range in
            // both directions. With hue 0x1000 and k = 127 the offset is 0x7F00: adding gives
            // 0x8F00, the direct form gives 0x7100.
            const uint32_t h = (direct ? 0u - 256u * k - hue : hue + 256u * k) & 0xFFFFu;
            uint32_t red = 0, green = 0, blue = 0;
            hueToRgb8(h, saturation, value, red, green, blue);
            image.setPixelColor(x, y, QColor(int(red), int(green), int(blue), 255));
        }
    return image;
}

QPixmap renderColourBlur(const GradientContourParameters& parameters, int width, int height)
{
    QImage image = blankImage(width, height);
    if (!image.isNull()) {
        ShapeField field;
        field.init(EffectShape::fromContour(parameters.contour), uint32_t(image.width()), uint32_t(image.height()));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Clamped before the conversion, since a value outside 0 to 65535 does not fit the
                // gradient position. The fraction is cut off: 0.5 becomes 32767.
                const auto position = uint16_t(std::clamp(field.valueAt(x, y), 0.0, 1.0) * 65535);
                setPixel(image, x, y, parameters.gradient.colourAt(position, false));
            }
    }
    return toPixmap(std::move(image));
}

// The reference stays valid for the rest of the program, so callers need not copy the image.
const QImage& flickerTemplateImage()
{
    // Loaded once, by whichever thread asks first; read-only afterwards.
    static const QImage image = loadFlickerTemplate();
    return image;
}

QPixmap renderBrimstone(const FlickerParameters& parameters, int width, int height)
{
    return toPixmap(renderFlickerImage(parameters, width, height));
}

// Stretches the flame template to the requested size, then replaces each pixel's grey level by the
// gradient colour at that level.
QImage renderFlickerImage(const FlickerParameters& parameters, int width, int height)
{
    QImage image = blankImage(width, height);
    const QImage& flames = flickerTemplateImage();
    if (image.isNull() || flames.isNull())
        return image;
    {
        // The painter must be gone before the scan lines below are rewritten directly.
        QPainter painter(&image);
        painter.drawImage(QRect(0, 0, image.width(), image.height()), flames);
    }
    // One gradient look-up per grey level rather than per pixel.
    QColor levels[256];
    // The factor 257 spreads 0 to 255 over the whole gradient: level 255 gives 65535 exactly, and
    // level 128 gives 32896.
    for (int level = 0; level < 256; ++level)
        levels[level] = previewColour(parameters.gradient.colourAt(uint16_t(level * 257), false));
    for (int y = 0; y < image.height(); ++y) {
        // A pixel of Format_ARGB32 is laid out as a QRgb, which is what makes this cast valid;
        // another format in blankImage would break it.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Red alone serves as the grey level, and it is read before the same pixel is
            // overwritten.
            const QColor& colour = levels[qRed(line[x])];
            if (colour.isValid())
                line[x] = colour.rgba();
        }
    }
    return image;
}

// Scatters dots of the second colour over the first. A colour that is not set shows as a
// checkerboard, while one that is set but cannot be shown leaves the background transparent or the
// dots unfilled.
QPixmap renderShimmer(const ShimmerParameters& parameters, int width, int height)
{
    QImage image = blankImage(width, height);
    // Beyond this point w and h are at least 1, which the division by w and the range of the
    // random draw below rely on.
    if (image.isNull())
        return toPixmap(std::move(image));
    const int w = image.width();
    const int h = image.height();
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    const QColor background = previewColour(parameters.firstColour);
    if (!isPresetColourSet(parameters.firstColour))
        painter.fillRect(QRect(0, 0, w, h), checkerboardBrush(CHECKERBOARD_SQUARE));
    else if (background.isValid())
        painter.fillRect(QRect(0, 0, w, h), background);
    const QColor dotColour = previewColour(parameters.secondColour);
    if (!isPresetColourSet(parameters.secondColour))
        painter.setBrush(checkerboardBrush(CHECKERBOARD_SQUARE));
    else if (dotColour.isValid())
        painter.setBrush(dotColour);
    else
        painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // At least 5 dots, growing with density: 32768 gives 25 + 5 = 30. The product is taken in 64
    // bits so that it cannot overflow before the shift.
    const auto dots = int32_t((uint64_t(parameters.density) * 50) >> 16) + 5;
    // The dot's diameter is a tenth of the shorter side, but no less than one pixel: 200 x 80
    // gives a diameter of 8 and a radius of 4.
    const double radius = std::max(1, std::min(w, h) / 10) / 2.0;
    const int64_t cells = int64_t(w) * h;
    // Seeding with the dot count makes the picture repeatable: the same density and size put the
    // dots in the same places on every redraw.
    MinstdDraws generator(dots);
    for (int32_t i = 0; i < dots; ++i) {
        // One draw picks a pixel by its running number, row by row; at width 100, cell 101 is the
        // point (1, 1). The upper bound is capped so that it fits the int32_t the draw takes.
        const int64_t cell = drawRandomInteger(generator, 0, int32_t(std::min<int64_t>(cells - 1, 0x7FFFFFFE)));
        painter.drawEllipse(QPointF(double(cell % w), double(cell / w)), radius, radius);
    }
    // Ended by hand because the painter is still in scope when the image is moved away.
    painter.end();
    return toPixmap(std::move(image));
}

QPixmap renderStrobe(const StrobeParameters& parameters, int width, int height)
{
    QImage image = blankImage(width, height);
    if (image.isNull())
        return toPixmap(std::move(image));
    const int w = image.width();
    const int h = image.height();
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    if (parameters.flag == 1)
        painter.fillRect(QRect(0, 0, w, h), checkerboardBrush(CHECKERBOARD_SQUARE));
    else
        painter.fillRect(QRect(0, 0, w, h), Qt::black);
    const QColor colour = previewColour(parameters.colour);
    if (colour.isValid()) {
        // The width is cut into sixths and the second, fourth and sixth are filled. At width 60
        // the bars start at 10, 30 and 50, and the background shows between them.
        const double bar = w / 6.0;
        for (int i = 1; i <= 5; i += 2)
            painter.fillRect(QRectF(i * bar, 0, bar, h), colour);
    }
    painter.end();
    return toPixmap(std::move(image));
}

QPixmap renderPomaric(const DotPatternParameters& parameters, int width, int height)
{
    return toPixmap(renderPomaricImage(parameters, width, height));
}

// Draws the pattern as it stands at time 0. The palettes are built normalised and their separate
// brightness is not read, so dark gradient colours appear at full brightness.
QImage renderPomaricImage(const DotPatternParameters& parameters, int width, int height)
{
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    // Pixels outside the grid (all of them for a set that describes no pattern) stay black
    // rather than showing whatever the new image held.
    image.fill(Qt::black);
    // Duration 0: in count mode the period is one tick, so every cell shows its first step.
    const PomaricPattern pattern = PomaricPattern::build(parameters, image.size(), 0, true);
    if (!pattern.isValid() || pattern.paletteLength <= 0)
        return image;
    // Guards the divisions by the period below.
    const int64_t period = std::max(pattern.period, 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int32_t slot = PomaricPattern::cellIndex(pattern, x, y);
            if (slot < 0)
                continue;
            const std::vector<RGBData>& palette = pattern.palettes[pattern.paletteOf(slot)];
            // The same phase as phaseOf, with the guarded period. Value 32768 in a period of 600
            // ticks gives phase 300, and with 3 colours index 300 x 3 / 600 = 1. Value 65535 gives
            // the full period, which the modulo takes back to phase 0.
            const int64_t phase = int64_t(pattern.valueAt(slot)) * period / 65535 % period;
            const auto index = size_t(phase * pattern.paletteLength / period);
            setPixel(image, x, y, palette[std::min(index, palette.size() - 1)]);
        }
    return image;
}

QPixmap renderAurora(const ColourListWaveParameters& parameters, int width, int height)
{
    // The renderer is given the address of parameters; both it and the painting end within this
    // call, so the record outlives their use.
    const GradientMeshPreset::Renderer renderer(&parameters, QSize(std::max(width, 0), std::max(height, 0)));
    return toPixmap(renderPreviewImage(width, height, renderer));
}

QPixmap renderAmorphous(const NoiseParameters& parameters, int width, int height)
{
    const GradientNoisePreset::Renderer renderer(&parameters, QSize(std::max(width, 0), std::max(height, 0)));
    return toPixmap(renderPreviewImage(width, height, renderer));
}

// The moment at which the drops are shown: v = 2 gives 0.25, and v = 0 gives the start instead of
// a division by zero.
double raindropsPreviewTime(const DropsParameters& parameters)
{
    return parameters.v == 0 ? 0.0 : 1.0 / (2.0 * parameters.v);
}

QPixmap renderRaindrops(const DropsParameters& parameters, int width, int height)
{
    const RipplePreset::Renderer renderer(&parameters, QSize(std::max(width, 0), std::max(height, 0)), 10000,
                                          parameters.colour);
    return toPixmap(renderPreviewImageAt(width, height, renderer, raindropsPreviewTime(parameters)));
}

uint32_t outbreakPreviewCycle(const OutbreakParameters& parameters)
{
    // With timeFlag set the value is the cycle itself, otherwise it counts cycles in 10000: 4
    // gives 2500. A count of 0 is taken as 1, and a count above 10000 divides to 0, which the next
    // line raises to 1.
    const uint32_t cycle = parameters.timeFlag ? parameters.cycleValue : 10000u / std::max(parameters.cycleValue, 1u);
    return std::max(cycle, 1u);
}

QPixmap renderOutbreak(const OutbreakParameters& parameters, int width, int height)
{
    const QSize size(std::max(width, 0), std::max(height, 0));
    return renderParticlePreview(outbreakSettings(size, parameters, outbreakPreviewCycle(parameters)), size);
}

// The result is inversely proportional to the parameter: 100 gives 2000, 200 gives 1000. A speed
// of 0 is answered with 0 before the division.
uint16_t escapeVelocityPreviewSpeed(const EscapeParameters& parameters)
{
    return parameters.speed == 0 ? 0 : uint16_t(200000u / parameters.speed);
}

QPixmap renderEscapeVelocity(const EscapeParameters& parameters, int width, int height)
{
    // The clamped size goes both to the settings and to the painting, so the particles are laid
    // out for the very area that is drawn.
    const QSize size(std::max(width, 0), std::max(height, 0));
    const ParticleSystem settings =
        escapeVelocitySettings(size, parameters.u16, parameters.count, float(escapeVelocityPreviewSpeed(parameters)),
                               parameters.fraction, parameters.secondColour, parameters.flag != 0,
                               parameters.firstColour);
    return renderParticlePreview(settings, size);
}

} // namespace PresetPreview
