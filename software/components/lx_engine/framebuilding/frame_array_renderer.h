#pragma once

#include <algorithm>
#include <atomic>
#include <type_traits>
#include <cstdint>
#include <vector>

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtGui/QImage>

#include "archive/object_ptr.h"
#include "core/rgb_data.h"
#include "framebuilding/pixel_frame_writer.h"
#include "output/pixel_matrix.h"

class Timeline;
class TimelineEl;

// The pre-rendered effects (gradient mesh, gradient noise, ripple, particles, star field)
// are rendered frame by frame, pixel by pixel, for the pixel matrix their timeline element
// targets, into the element's frame-array file; playback then loops the stored frames.
// They run at a fixed 30 frames per second.
//
// A renderer is a value on the stack of one rebuild or one preview, built entirely in its
// constructor and read-only afterwards. The render loop is a template over the concrete
// (final) renderer, so the per-pixel call is bound at compile time.
class FrameArrayRenderer
{
public:
    // The number of frames of one effect cycle.
    virtual int frameCount(int durationMs) const = 0;
    // The colour of pixel (x, y) at cycle position t (0 <= t < 1), written into out.
    virtual RGBData& colourAt(RGBData& out, int x, int y, double t) const = 0;

protected:
    ~FrameArrayRenderer() = default;
};

namespace FrameArrayRendering {

constexpr int FRAMES_PER_SECOND = 30;

// A colour the renderers produce themselves: level 255, fifth byte 128, all set.
inline constexpr RGBData ownColour(uint8_t red, uint8_t green, uint8_t blue)
{
    return RGBData(red, green, blue, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
}

// The frame count shared by the periodic renderers: m = period / 10 with a fixed period,
// else (durationMs / 10) / period cycles; frames = m x 30 / 100. A period of 0 cycles per
// element has no frame count and gives 0 (the rebuilds refuse it before).
uint32_t periodicFrameCount(bool fixedPeriod, uint32_t period, int durationMs);

// A pixel's levels for the frame writer: 255 less red, green and blue.
inline void putLevels(uint8_t* level, const RGBData& colour)
{
    level[0] = uint8_t(255 - colour.red);
    level[1] = uint8_t(255 - colour.green);
    level[2] = uint8_t(255 - colour.blue);
}

inline bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace FrameArrayRendering

// What a rebuild renders into: the element, its pixel matrix and its frame array's main
// file, looked up once.
struct FrameArrayTarget
{
    // False when the element, its single pixel-matrix target or its frame array is
    // missing: nothing may be rendered then.
    bool resolve(const Timeline& timeline, uint32_t elementId);
    // Opens the writer on the frame array's main file in the builder's folder.
    int openWriter(PixelFrameWriter& writer, uint32_t frameCount) const;

    const TimelineEl* element = nullptr;
    Archive::ConstObjectPtr<PixelMatrix> matrix;
    QSize matrixSize;
    int32_t durationMs = 0;
    uint32_t frameArrayId = 0;
    QUuid fileUuid;
    QString folder;
    // The pixel map's positions in map order.
    std::vector<QPoint> positions;
    // Its element ids pixel by pixel, for the writer's layout: the map is walked once.
    PixelFrameWriter::FlatPixels pixels;
};

// Renders every frame of one cycle into the target's file: the result of
// PixelFrameWriter::open (1 written, also when the cancel flag cut it short, 0 present
// already, -1 failed). Frame i is taken at t = i / n; the cancel flag is read after each
// frame (or block of frames written in place), and a render cut short is never given the
// file's final name.
template <class Renderer>
int renderFrameArray(const FrameArrayTarget& target, const std::atomic<bool>* cancel, const Renderer& renderer)
{
    const int frames = renderer.frameCount(target.durationMs);
    const uint32_t n = frames > 0 ? uint32_t(frames) : 0;
    PixelFrameWriter writer;
    const int result = target.openWriter(writer, n);
    if (result != 1 || FrameArrayRendering::cancelled(cancel))
        return result;
    const size_t count = target.positions.size();
    // A colour table pays for itself once the render looks up more colours than it holds.
    if constexpr (requires { renderer.fillColourTable(); }) {
        if (uint64_t(n) * count >= 65536)
            renderer.fillColourTable();
    }
    // A renderer whose pixels share more from frame to frame than within one frame colours
    // a few frames at once and hands them to the writer one after the other.
    if constexpr (requires(std::vector<uint8_t>& v) {
                      renderer.putFramesLevels(uint32_t(0), uint32_t(0), n, target.positions.data(), count, v.data());
                  }) {
        constexpr uint32_t AHEAD = std::decay_t<decltype(renderer)>::FRAMES_AHEAD;
        // Frames handed over through a copy are coloured fewer at a time, so that the copy's
        // buffer stays small for large matrices.
        constexpr uint32_t COPIED = std::min<uint32_t>(AHEAD, 64);
        std::vector<uint8_t> ahead;
        for (uint32_t first = 0; first < n;) {
            uint32_t frames = std::min(AHEAD, n - first);
            // Levels the file takes as they are go straight into the writer's buffer.
            if (uint8_t* inPlace = writer.framesInPlace(first, frames, count)) {
                renderer.putFramesLevels(first, frames, n, target.positions.data(), count, inPlace);
                if (FrameArrayRendering::cancelled(cancel))
                    return result;
                first += frames;
                continue;
            }
            frames = std::min(frames, COPIED);
            ahead.resize(count * 3 * COPIED);
            renderer.putFramesLevels(first, frames, n, target.positions.data(), count, ahead.data());
            for (uint32_t k = 0; k < frames; ++k) {
                writer.setFrame(first + k, ahead.data() + size_t(k) * count * 3);
                if (FrameArrayRendering::cancelled(cancel))
                    return result;
            }
            first += frames;
        }
        writer.finish();
        return result;
    }
    // Each frame is coloured into the levels first and handed to the writer whole, or
    // straight into the writer's buffer when the file takes the levels as they are.
    std::vector<uint8_t> levels(count * 3);
    RGBData colour;
    for (uint32_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n);
        uint8_t* const inPlace = writer.framesInPlace(i, 1, count);
        uint8_t* level = inPlace ? inPlace : levels.data();
        // A renderer that works out per frame what every pixel shares hands a frame that
        // only blends.
        // A frame that colours many pixels in one call hands over the levels itself.
        if constexpr (requires { renderer.frame(t).putLevels(target.positions.data(), count, level); }) {
            renderer.frame(t).putLevels(target.positions.data(), count, level);
        } else if constexpr (requires { renderer.frame(t).colourAt(colour, 0, 0); }) {
            const auto frame = renderer.frame(t);
            for (size_t j = 0; j < count; ++j, level += 3) {
                const QPoint& p = target.positions[j];
                frame.colourAt(colour, p.x(), p.y());
                FrameArrayRendering::putLevels(level, colour);
            }
        } else {
            for (size_t j = 0; j < count; ++j, level += 3) {
                const QPoint& p = target.positions[j];
                renderer.colourAt(colour, p.x(), p.y(), t);
                FrameArrayRendering::putLevels(level, colour);
            }
        }
        if (!inPlace)
            writer.setFrame(i, levels.data());
        if (FrameArrayRendering::cancelled(cancel))
            return result;
    }
    writer.finish();
    return result;
}

// A width x height RGB image of the renderer at t (0 for the first form); pixels whose
// colour lacks any of its four low mask bits stay black.
QImage renderPreviewImage(int width, int height, const FrameArrayRenderer& renderer);
QImage renderPreviewImageAt(int width, int height, const FrameArrayRenderer& renderer, double t);

// Registers the rebuild of every pre-rendered kind built here with the timeline builder.
void registerFrameArrayRebuilds();
