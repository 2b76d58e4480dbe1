/*
 * Turns a timeline element into what a rebuild needs to write its frame-array file, and draws
 * still previews of an effect. A rebuild resolves its target first, which fills in the matrix,
 * ids, folder and flattened pixel map, and then opens the writer with those values. The flattened
 * map is shared by the whole process behind one mutex and holds a single matrix version, so
 * resolving elements of alternating matrices builds it anew each time. Previews use neither the
 * target nor the cache.
 */
#include "framebuilding/frame_array_renderer.h"

#include <memory>
#include <mutex>

#include <QtGui/QColor>

#include "archive/typed_access.h"
#include "framebuilding/escape_velocity_preset.h"
#include "framebuilding/gradient_mesh_preset.h"
#include "framebuilding/gradient_noise_preset.h"
#include "framebuilding/media_preset.h"
#include "framebuilding/particle_system_renderer.h"
#include "framebuilding/ripple_preset.h"
#include "framebuilding/timeline_builder.h"
#include "output/frame_array.h"
#include "programming/timeline.h"

namespace FrameArrayRendering {

// The result is rounded down twice, first to hundredths of a second and then to whole frames, so a
// very short period can give 0.
uint32_t periodicFrameCount(bool fixedPeriod, uint32_t period, int durationMs)
{
    uint64_t m = 0;
    if (fixedPeriod) {
        // Here the period is in milliseconds: 2500 gives m = 250, which is 2.5 seconds' worth of
        // frames.
        m = period / 10;
    } else {
        // Otherwise the period is a number of repetitions within the duration: 10000 ms with
        // period 4 gives 1000 / 4 = 250. Zero would divide by zero, and a zero or negative
        // duration yields no frames.
        if (period == 0)
            return 0;
        const int32_t tens = durationMs / 10;
        m = tens > 0 ? uint32_t(tens) / period : 0;
    }
    return uint32_t(m * FRAMES_PER_SECOND / 100);
}

} // namespace FrameArrayRendering

namespace FrameArrayRenderingDetail {

// The pixel map of the matrix version resolved last, flattened. A matrix's elements are
// mostly rebuilt one after another, and one element again and again while its effect is
// edited: walking a map of thousands of nodes for each rebuild costs more than the rest of
// resolving it.
struct FlatMatrix
{
    Archive::ConstObjectPtr<PixelMatrix> matrix;
    std::vector<QPoint> positions;
    PixelFrameWriter::FlatPixels pixels;
};

std::mutex& flatMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const FlatMatrix>& lastFlat()
{
    static std::shared_ptr<const FlatMatrix> flat;
    return flat;
}

} // namespace FrameArrayRenderingDetail

// On false some members may already have been overwritten, so the target is usable only after
// true.
bool FrameArrayTarget::resolve(const Timeline& timeline, uint32_t elementId)
{
    const TimelineFragment* fragment = timeline.element(elementId);
    if (!fragment)
        return false;
    // A plain pointer reached through the timeline, which must therefore outlive its use.
    element = &fragment->getTimelineEl();
    const auto [array, matrixId] = element->targetKey();
    if (array != FrameArray::PIXEL_MATRIX_ARRAY || matrixId < 0)
        return false;
    // The sign was checked above because the id is converted for the lookup; the frame array id
    // gets the same check before its own conversions.
    matrix = Archive::get<PixelMatrix>(Archive::ObjectId(matrixId));
    if (!matrix || fragment->getFrameArrayId() < 0)
        return false;
    const auto frameArray = Archive::get<FrameArray>(Archive::ObjectId(fragment->getFrameArrayId()));
    if (!frameArray)
        return false;
    frameArrayId = uint32_t(fragment->getFrameArrayId());
    fileUuid = frameArray->fileUuid(FrameArray::MAIN_FILE_SLOT);
    matrixSize = matrix->size();
    durationMs = fragment->duration();
    folder = TimelineBuilder::folder();
    // A stored matrix version never changes, and the one held here cannot be freed and
    // its address taken by another: the same address is the same map.
    std::lock_guard lock(FrameArrayRenderingDetail::flatMutex());
    auto& flat = FrameArrayRenderingDetail::lastFlat();
    if (!flat || flat->matrix.baseObject() != matrix.baseObject()) {
        auto made = std::make_shared<FrameArrayRenderingDetail::FlatMatrix>();
        made->matrix = matrix;
        const PixelMatrix::PixelMap& map = matrix->insidePixels();
        made->positions.reserve(map.size());
        made->pixels.starts.reserve(map.size() + 1);
        made->pixels.elementIds.reserve(map.size());
        for (const auto& [position, pairs] : map) {
            made->positions.push_back(position);
            for (const PixelMatrix::Key& pair : pairs)
                made->pixels.elementIds.push_back(pair.second);
            // The running total of ids after each position: positions with 1 and then 2 ids add 1
            // and 3. A position without ids repeats the total, keeping entries in step with
            // positions.
            made->pixels.starts.push_back(uint32_t(made->pixels.elementIds.size()));
        }
        flat = std::move(made);
    }
    // Still under the lock, since another thread's resolve may replace the cached map.
    positions = flat->positions;
    pixels = flat->pixels;
    return true;
}

int FrameArrayTarget::openWriter(PixelFrameWriter& writer, uint32_t frameCount) const
{
    if (!matrix)
        return -1;
    return writer.open(frameArrayId, folder, fileUuid, pixels, frameCount);
}

QImage renderPreviewImageAt(int width, int height, const FrameArrayRenderer& renderer, double t)
{
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    image.fill(Qt::black);
    RGBData colour;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            renderer.colourAt(colour, x, y, t);
            // Unless all four low mask bits are set, the pixel stays black from the fill.
            if ((colour.componentMask & 0x0F) == 0x0F)
                image.setPixelColor(x, y, QColor(colour.red, colour.green, colour.blue, colour.alpha));
        }
    return image;
}

QImage renderPreviewImage(int width, int height, const FrameArrayRenderer& renderer)
{
    return renderPreviewImageAt(width, height, renderer, 0.0);
}

// Keys must match those TimelineBuilder looks up; a new preset with a rebuild function needs its
// own entry.
void registerFrameArrayRebuilds()
{
    TimelineBuilder::setFrameArrayRebuild(200, &MediaPreset::rebuildFrameArray);
    TimelineBuilder::setFrameArrayRebuild(203, &EscapeVelocityPreset::rebuildFrameArray);
    TimelineBuilder::setFrameArrayRebuild(207, &GradientNoisePreset::rebuildFrameArray);
    TimelineBuilder::setFrameArrayRebuild(211, &OutbreakPreset::rebuildFrameArray);
    TimelineBuilder::setFrameArrayRebuild(217, &RipplePreset::rebuildFrameArray);
    TimelineBuilder::setFrameArrayRebuild(219, &GradientMeshPreset::rebuildFrameArray);
}
