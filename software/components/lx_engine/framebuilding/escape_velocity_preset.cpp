/*
 * Renders the flying stars into a stored array of 300 frames. makeStars fixes each star's
 * direction and phase from the seed, StarField computes a frame from these and the frame number
 * alone, and rebuildFrameArray copies the lit pixels over a ready background and hands the levels
 * to the writer. Frames do not build on each other, so they can be rendered in any order.
 */
#include "framebuilding/escape_velocity_preset.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framebuilding/frame_array_renderer.h"
#include "framebuilding/renderer_random.h"
#include "presets/structured_parameter_records.h"
#include "programming/timeline.h"

namespace EscapeVelocityPreset {

std::vector<Star> makeStars(uint16_t count, uint16_t seed)
{
    std::vector<Star> stars(count);
    // One generator serves all stars, angle drawn before phase. Changing the number or order of
    // draws would change the picture of every saved seed; raising the count only appends stars.
    MinstdDraws random{int32_t(seed)};
    for (Star& star : stars) {
        star.angle = random.unit() * 2 * std::numbers::pi;
        star.sine = std::sin(star.angle);
        star.cosine = std::cos(star.angle);
        star.phase = 4 * random.unit();
    }
    return stars;
}

// The members are initialised in the order the class declares them, so width and height must stay
// declared ahead of the halves, reach and buffers computed from them. Negative sizes become 0
// before they are cast to size_t.
StarField::StarField(const EscapeParameters& parameters, const QSize& matrixSize)
    : background(parameters.firstColour)
    , starColour(parameters.secondColour)
    , width(std::max(matrixSize.width(), 0))
    , height(std::max(matrixSize.height(), 0))
    , halfWidth(width / 2.0)
    , halfHeight(height / 2.0)
    , reach(std::max(halfWidth, halfHeight))
    , stars(makeStars(parameters.count, parameters.u16))
    , frameColours(size_t(width) * size_t(height))
    , frameStamps(size_t(width) * size_t(height), 0)
{
}

void StarField::renderFrame(uint32_t frame)
{
    // Makes the marks of earlier frames stale at once, without clearing the buffers. It goes up
    // before drawing so that the initial marks of 0 do not match.
    ++stamp;
    lit.clear();
    for (Star& star : stars) {
        // A flight runs from 0 to 4 over the 300 frames and starts again at the centre: frame 150
        // with phase 3 gives 5, wrapped to 1. Frame 300 would equal frame 0, so the array loops
        // without a jump.
        double o = double(frame) / double(FRAME_COUNT) * 4 + star.phase;
        if (o > 4)
            o -= 4;
        // At 1 a star has travelled half the longer side. On a 20 x 10 matrix, angle 0 and
        // distance 0.5 give x = 5, which is column 15.
        star.x = reach * star.cosine * o;
        if (star.x >= halfWidth || star.x < -halfWidth)
            continue;
        star.y = reach * star.sine * o;
        if (star.y >= halfHeight || star.y < -halfHeight)
            continue;
        // The channel difference is signed: a star darker than the background fades down.
        const double e = std::min(o, 1.0);
        const auto channel = [e](uint8_t from, uint8_t to) {
            const int v = int(from) + int((int(to) - int(from)) * e);
            return uint8_t(std::clamp(v, 0, 255));
        };
        const int column = int(star.x + halfWidth);
        const int row = int(star.y + halfHeight);
        // Adding the half size can round a star just inside the far edge up to width or height,
        // which would index another row or run past the buffer.
        if (column < 0 || column >= width || row < 0 || row >= height)
            continue;
        const size_t index = size_t(row) * size_t(width) + size_t(column);
        frameColours[index] = FrameArrayRendering::ownColour(channel(background.red, starColour.red),
                                                             channel(background.green, starColour.green),
                                                             channel(background.blue, starColour.blue));
        frameStamps[index] = stamp;
        lit.push_back(uint32_t(index));
    }
}

int rebuildFrameArray(const Timeline& timeline, uint32_t elementId, const std::atomic<bool>* cancel)
{
    FrameArrayTarget target;
    if (!target.resolve(timeline, elementId))
        return -1;
    const EscapeParameters* parameters = target.element->value.record<EscapeParameters>();
    if (!parameters)
        return -1;
    PixelFrameWriter writer;
    // Any result but 1 goes back to the caller unchanged, with no frame rendered.
    const int result = target.openWriter(writer, FRAME_COUNT);
    if (result != 1 || FrameArrayRendering::cancelled(cancel))
        return result;
    StarField field(*parameters, target.matrixSize);
    const size_t count = target.positions.size();
    // Most pixels show the background: a frame starts as a copy of the background's
    // levels, and only the pixels a star wrote are set again.
    const int width = std::max(target.matrixSize.width(), 0);
    const int height = std::max(target.matrixSize.height(), 0);
    // Maps a pixel index to its place in the target's position list, -1 where there is none: with
    // width 10, point (3, 2) is index 23. Positions outside the matrix are not entered and keep
    // the background.
    std::vector<int32_t> slotOfIndex(size_t(width) * size_t(height), -1);
    for (size_t j = 0; j < count; ++j) {
        const QPoint& p = target.positions[j];
        if (p.x() >= 0 && p.y() >= 0 && p.x() < width && p.y() < height)
            slotOfIndex[size_t(p.y()) * size_t(width) + size_t(p.x())] = int32_t(j);
    }
    std::vector<uint8_t> backgroundLevels(count * 3);
    for (size_t j = 0; j < count; ++j)
        FrameArrayRendering::putLevels(backgroundLevels.data() + 3 * j, field.backgroundColour());
    std::vector<uint8_t> levels(count * 3);
    for (uint32_t i = 0; i < FRAME_COUNT; ++i) {
        field.renderFrame(i);
        // Straight into the writer's buffer when the file takes the levels as they are.
        uint8_t* const inPlace = writer.framesInPlace(i, 1, count);
        uint8_t* const frameLevels = inPlace ? inPlace : levels.data();
        // Needed for every frame, since the fallback buffer still holds the stars of the frame
        // before.
        std::copy(backgroundLevels.begin(), backgroundLevels.end(), frameLevels);
        for (const uint32_t index : field.litPixels()) {
            const int32_t j = slotOfIndex[index];
            if (j >= 0)
                FrameArrayRendering::putLevels(frameLevels + 3 * size_t(j), field.colourOfIndex(index));
        }
        if (!inPlace)
            writer.setFrame(i, levels.data());
        // Stopping here returns the same 1 as a full run but skips finish, which is reached only
        // after all frames are written.
        if (FrameArrayRendering::cancelled(cancel))
            return result;
    }
    writer.finish();
    return result;
}

} // namespace EscapeVelocityPreset
