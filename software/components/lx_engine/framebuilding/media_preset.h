#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/archive_ids.h"
#include "archive/object_ptr.h"
#include "core/image.h"
#include "media/media_reader.h"
#include "output/pixel_matrix.h"

class FrameArray;
class Timeline;
class TimelineFragment;
struct MediaParameters;

// A timeline element of kind 200 plays a media clip on a pixel matrix: its frames between
// the element's in and out points, scaled to the matrix, become the frames of the
// element's frame array, one colour per matrix pixel, handed to the frame writer as the
// inverted colour (cyan, magenta and yellow content).
namespace MediaPreset {

// What the media rebuild reads of the element's parameters.
struct Settings
{
    // Milliseconds into the media.
    int32_t inPoint = 0;
    int32_t outPoint = 0;
    // Pixels whose brightest channel is below it become black; 0 disables.
    uint8_t threshold = 0;
    bool mirrorHorizontal = false;
    bool mirrorVertical = false;
};

Settings settingsOf(const MediaParameters& parameters);

// The media file of the element's clip.
struct Source
{
    // 1 the file is known; 0 nothing to render (no clip, a clip without media, or in and
    // out points that make no range); -1 the file cannot be used (errorText says why).
    int result = 0;
    QString filePath;
    QString errorText;
};

// Looks the clip up and finds its file through the project's resource table, only inside
// the project's resource folders.
Source mediaSource(uint32_t mediaClipId, const Settings& settings,
                   Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

// What a rebuild of a media element works from, gathered before anything is decoded or
// written.
struct RebuildInput
{
    // 1 ready; 0 nothing to render (no media parameters, no clip or no media, invalid
    // points, no pixel matrix or frame array); -1 the media file cannot be used.
    int result = 0;
    Settings settings;
    QString filePath;
    QString errorText;
    Archive::ConstObjectPtr<PixelMatrix> matrix;
    Archive::ConstObjectPtr<FrameArray> frameArray;
    // The matrix's pixels in the order of its pixel map (the inside pixels).
    std::vector<QPoint> pixels;
    QSize matrixSize;
    // The frame array's main file.
    QUuid fileUuid;
};

// Steps before decoding: the clip and its file, the element's single target matrix and
// its frame array.
RebuildInput prepareRebuild(const TimelineFragment& fragment, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

// How many frames the element gets and where decoding ends.
struct FramePlan
{
    // Milliseconds.
    qint64 end = 0;
    int frames = 1;
};

// From the opened media's duration (ms) and frame rate: the out point cut to the duration,
// and the frames between the in point and there, at least one.
FramePlan planFrames(qint64 duration, double frameRate, const Settings& settings);

// The matrix pixels in pixel-map order, laid out once for the frame callback.
std::vector<QPoint> pixelPositions(const PixelMatrix::PixelMap& pixelMap);

// Hands each delivered frame to the writer: one setPixel per matrix pixel, then the next
// frame; frames beyond the count are dropped. Writer: setPixel(pixel index, frame, cyan,
// magenta, yellow), levels 0-255.
template <class Writer>
class FrameCallback
{
public:
    FrameCallback(const std::vector<QPoint>* pixels, Writer* writer, int* counter, int frameCount,
                  const Settings& settings)
        : m_pixels(pixels)
        , m_writer(writer)
        , m_counter(counter)
        , m_frameCount(frameCount)
        , m_threshold(settings.threshold)
        , m_mirrorHorizontal(settings.mirrorHorizontal)
        , m_mirrorVertical(settings.mirrorVertical)
    {
    }

    void operator()(qint64, const Image& image) const
    {
        if (*m_counter >= m_frameCount)
            return;
        const bool packed = image.format() == Image::FormatRgb32 || image.format() == Image::FormatArgb32;
        const uint8_t* data = packed ? image.planeData(0) : nullptr;
        const int width = image.width();
        const int height = image.height();
        const int stride = image.bytesPerLine(0);
        const std::vector<QPoint>& pixels = *m_pixels;
        for (size_t i = 0; i < pixels.size(); ++i) {
            const int x = m_mirrorHorizontal ? width - pixels[i].x() - 1 : pixels[i].x();
            const int y = m_mirrorVertical ? height - pixels[i].y() - 1 : pixels[i].y();
            uint32_t value = 0;
            if (data && x >= 0 && y >= 0 && x < width && y < height)
                std::memcpy(&value, data + int64_t(y) * stride + int64_t(x) * 4, sizeof value);
            uint8_t red = uint8_t(value >> 16);
            uint8_t green = uint8_t(value >> 8);
            uint8_t blue = uint8_t(value);
            if (m_threshold > 0 && std::max({red, green, blue}) < m_threshold)
                red = green = blue = 0;
            m_writer->setPixel(uint32_t(i), uint32_t(*m_counter), uint8_t(255 - red), uint8_t(255 - green),
                               uint8_t(255 - blue));
        }
        ++*m_counter;
    }

private:
    const std::vector<QPoint>* m_pixels;
    Writer* m_writer;
    int* m_counter;
    int m_frameCount;
    uint8_t m_threshold;
    bool m_mirrorHorizontal;
    bool m_mirrorVertical;
};

// Decodes the media file into the writer. openWriter(frames) opens the writer for that many
// frames and answers as the frame writer's open does (1 created, 0 already there, -1
// failed); its answer is returned. A media file that does not open is an error (-1, with
// errorText) before any writer is opened, so no frame-array file is made for it; so is one
// whose frames fail to decode after the writer was opened (-1, with errorText: what was
// written must not be finished). The cancel flag ends the decoding between frames; the
// result is then still the open's.
template <class Writer, class OpenWriter>
int renderFrames(const QString& filePath, const Settings& settings, const QSize& matrixSize,
                 const std::vector<QPoint>& pixels, Writer& writer, OpenWriter&& openWriter,
                 const std::atomic<bool>& cancel, QString* errorText = nullptr);

// The builder's rebuild of a kind-200 element: the clip's frames into the element's
// frame-array file in the builder's folder. -1 nothing built (nothing to render, or the
// media cannot be used: the reason is logged, and no file is left), otherwise the writer's
// open result; the file takes its final name only when every frame was decoded uncancelled.
int rebuildFrameArray(const Timeline& timeline, uint32_t elementId, const std::atomic<bool>* cancel);

} // namespace MediaPreset

// Implementation of the template.

namespace MediaPreset {

QString openFailureText(const QString& filePath);
QString decodeFailureText(const QString& filePath);

template <class Writer, class OpenWriter>
int renderFrames(const QString& filePath, const Settings& settings, const QSize& matrixSize,
                 const std::vector<QPoint>& pixels, Writer& writer, OpenWriter&& openWriter,
                 const std::atomic<bool>& cancel, QString* errorText)
{
    MediaReader reader;
    if (!reader.open(filePath)) {
        if (errorText)
            *errorText = openFailureText(filePath);
        return -1;
    }
    const FramePlan plan = planFrames(reader.duration(), reader.frameRate(), settings);
    const int opened = openWriter(plan.frames);
    if (opened == 1) {
        int counter = 0;
        const FrameCallback<Writer> callback(&pixels, &writer, &counter, plan.frames, settings);
        const bool read = reader.readFrames(settings.inPoint, plan.end, matrixSize, callback, &cancel);
        // A clip that ends before the in point has nothing to read there: its frame stays
        // as created, which is no decoding failure.
        if (!read && plan.end >= settings.inPoint && !cancel.load(std::memory_order_relaxed)) {
            if (errorText)
                *errorText = decodeFailureText(filePath);
            return -1;
        }
    }
    return opened;
}

} // namespace MediaPreset
