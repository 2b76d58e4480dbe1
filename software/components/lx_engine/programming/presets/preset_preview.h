#pragma once

#include <cstdint>

#include <QtGui/QImage>
#include <QtGui/QPixmap>

struct ChaseParameters;
struct ColourListWaveParameters;
struct ColourSampleParameters;
struct ColourSequenceContourParameters;
struct ColourSequenceParameters;
struct DotPatternParameters;
struct DropsParameters;
struct EscapeParameters;
struct FlickerParameters;
struct GradientContourParameters;
struct NoiseParameters;
struct OutbreakParameters;
struct RainbowContourParameters;
struct RainbowParameters;
struct ShimmerParameters;
struct SingleChaseParameters;
struct SingleColourParameters;
struct SingleContourParameters;
struct StrobeParameters;
struct TwoColourContourParameters;

// The icons of the preset templates: a still picture of what each effect looks like,
// drawn from the template's current parameter set at the icon's size, without the playback
// engine. Two colours, colour lists and gradients go through the same shapes as the
// renderers; the pre-rendered effects are their renderers evaluated at one moment. Every
// operation is a pure function of the parameters and the size (only the flicker template
// picture is kept, once loaded). A colour is drawn when its red, green, blue and alpha are
// all chosen; a pixel given any other colour keeps what it had. Pixmaps need the GUI
// application; the image forms do not.
namespace PresetPreview {

// Kind 12: colour B blending into colour A across the height, through the transition.
QPixmap renderSingleChase(const SingleChaseParameters& parameters, int width, int height);
// Kind 218: colour B into colour A along the set's shape (radial shapes reach the corners).
QPixmap renderSingleHalo(const SingleContourParameters& parameters, int width, int height);
// Kind 7: as the single chase, always there and back.
QPixmap renderChase(const ChaseParameters& parameters, int width, int height);
// Kind 204: colour B into colour A along the set's shape, through the transition.
QPixmap renderHalo(const TwoColourContourParameters& parameters, int width, int height);
// Kinds 8 and 11: the colour.
QPixmap renderSingleColour(const SingleColourParameters& parameters, int width, int height);
// Kind 6: the colours as strips in the set's order.
QPixmap renderColourSequence(const ColourSequenceParameters& parameters, int width, int height);
// Kind 2: the sampled colours as strips.
QPixmap renderColourSample(const ColourSampleParameters& parameters, int width, int height);
// Kind 209: the colour list laid along the shape.
QPixmap renderAcidSymmetry(const ColourSequenceContourParameters& parameters, int width, int height);
QImage renderAcidSymmetryImage(const ColourSequenceContourParameters& parameters, int width, int height);
// Kind 3: the hue circle from the colour, left to right.
QPixmap renderRainbowChase(const RainbowParameters& parameters, int width, int height);
// Kind 201: the hue circle along the shape.
QPixmap renderRainbowHalo(const RainbowContourParameters& parameters, int width, int height);
QImage renderRainbowHaloImage(const RainbowContourParameters& parameters, int width, int height);
// Kind 202: the gradient along the shape.
QPixmap renderColourBlur(const GradientContourParameters& parameters, int width, int height);
// Kind 9: the flicker template picture with its grey levels mapped through the gradient.
QPixmap renderBrimstone(const FlickerParameters& parameters, int width, int height);
QImage renderFlickerImage(const FlickerParameters& parameters, int width, int height);
// Kind 5: dots of colour B on colour A, more with more density.
QPixmap renderShimmer(const ShimmerParameters& parameters, int width, int height);
// Kind 4: three bars of the colour.
QPixmap renderStrobe(const StrobeParameters& parameters, int width, int height);
// Kind 214: the Pomaric cells with their palettes' colours at the start of the cycle.
QPixmap renderPomaric(const DotPatternParameters& parameters, int width, int height);
QImage renderPomaricImage(const DotPatternParameters& parameters, int width, int height);
// Kind 219: the gradient mesh at the start of its cycle.
QPixmap renderAurora(const ColourListWaveParameters& parameters, int width, int height);
// Kind 207: the noise at the start of its cycle.
QPixmap renderAmorphous(const NoiseParameters& parameters, int width, int height);
// Kind 217: the drops a moment into the cycle.
QPixmap renderRaindrops(const DropsParameters& parameters, int width, int height);
// Kind 211: the particle picture.
QPixmap renderOutbreak(const OutbreakParameters& parameters, int width, int height);
// Kind 203: the particle picture of stars leaving the centre.
QPixmap renderEscapeVelocity(const EscapeParameters& parameters, int width, int height);

// The compiled-in flicker template (64 x 64 greys, white at the top fading to black),
// loaded on first use and kept until exit; a null image when it cannot be read.
const QImage& flickerTemplateImage();

// The cycle position of the raindrops picture: half of 1 / v (ring mode field v); 0 when
// v is 0.
double raindropsPreviewTime(const DropsParameters& parameters);
// The cycle handed to the outbreak picture: the period when fixed, else 10000 / period
// (a period of 0 read as 1), at least 1.
uint32_t outbreakPreviewCycle(const OutbreakParameters& parameters);
// The speed handed to the escape-velocity picture: 200000 / speed kept to 16 bits; 0 for a
// speed of 0.
uint16_t escapeVelocityPreviewSpeed(const EscapeParameters& parameters);

} // namespace PresetPreview
