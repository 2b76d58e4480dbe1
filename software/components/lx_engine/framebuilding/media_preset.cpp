/*
 * Turns a media clip element of a timeline into rendered pixel frames. Rebuilding gathers its
 * input first: the element's parameters give the settings and the clip's file path, and the
 * element's target and frame array give the pixel layout and file UUID. Rendering then starts if
 * that input reports result 1, and the writer's file is finished after a successful render that
 * was not cancelled. Failures travel back as a result code plus a translated text, which is logged
 * at the end of the chain.
 */
#include "framebuilding/media_preset.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "framebuilding/pixel_frame_writer.h"
#include "framebuilding/timeline_builder.h"
#include "io/resource_manager.h"
#include "os/log_message.h"
#include "output/frame_array.h"
#include "output/media_clip.h"
#include "output/pixel_matrix.h"
#include "programming/timeline.h"
#include "programming/timeline_fragment.h"
#include "presets/structured_parameter_records.h"

namespace media_preset_detail {

constexpr Archive::ArrayId resourceTableArray = 37;
constexpr Archive::ObjectId resourceTableObject = 27;
// The frame builder's log category and warning severity.
constexpr unsigned logCategory = 4;
constexpr int logSeverity = 2;

void logFailure(uint32_t elementId, const QString& errorText)
{
    // The temporary from toUtf8 lives until the end of this full expression, so the pointer stays
    // valid for the whole call.
    logMessage(logCategory, logSeverity, "Media element %u built no frame array: %s\n", elementId,
               errorText.toUtf8().constData());
}

QString tr(const char* text)
{
    // The context is named explicitly because these are free functions, with no QObject class to
    // supply one. Without a matching translation the English text comes back.
    return QCoreApplication::translate("MediaPreset", text);
}

} // namespace media_preset_detail

namespace MediaPreset {

Settings settingsOf(const MediaParameters& parameters)
{
    Settings settings;
    settings.inPoint = parameters.rangeStart;
    settings.outPoint = parameters.rangeEnd;
    settings.mirrorVertical = parameters.reflectVertically != 0;
    settings.mirrorHorizontal = parameters.reflectHorizontally != 0;
    // The byte stored after the two mirror flags.
    settings.threshold = parameters.lastByte;
    return settings;
}

Source mediaSource(uint32_t mediaClipId, const Settings& settings, Archive::DatabaseId databaseId)
{
    using media_preset_detail::tr;
    Source source;
    const auto clip = Archive::get<MediaClip>(mediaClipId, databaseId);
    // These cases return before any error text is set. Equal in and out points pass the check;
    // planFrames turns that empty range into one frame.
    if (!clip || clip->mediaResource.isNull() || settings.inPoint < 0 || settings.outPoint < settings.inPoint)
        return source;
    const auto table = Archive::get(media_preset_detail::resourceTableArray, media_preset_detail::resourceTableObject,
                                    databaseId);
    // A cast of null gives null, so an absent table and an object of another type both end in the
    // error below.
    const auto* resources = dynamic_cast<const ResourceManager*>(table.get());
    // Set ahead of the checks, so that both failures below carry -1 along with their text.
    source.result = -1;
    if (!resources) {
        source.errorText = tr("The project has no resource table for the media clip.");
        return source;
    }
    source.filePath = resources->resolvedPath(clip->mediaResource, &source.errorText);
    if (source.filePath.isEmpty())
        return source;
    source.result = 1;
    return source;
}

// Each early return leaves result short of 1, which callers must test before they use the other
// fields. The clip, matrix and frame array are all read from the same database.
RebuildInput prepareRebuild(const TimelineFragment& fragment, Archive::DatabaseId databaseId)
{
    RebuildInput input;
    const auto* parameters = fragment.getTimelineEl().value.record<MediaParameters>();
    if (!parameters)
        return input;
    input.settings = settingsOf(*parameters);
    Source source = mediaSource(parameters->mediaClipId, input.settings, databaseId);
    if (source.result != 1) {
        input.result = source.result;
        input.errorText = source.errorText;
        return input;
    }
    const int32_t matrixId = fragment.getTimelineEl().singleTargetId();
    const int32_t frameArrayId = fragment.getFrameArrayId();
    // Tested while still signed: after the casts below, a negative id would pass as a large
    // valid-looking one.
    if (matrixId < 0 || frameArrayId < 0)
        return input;
    input.matrix = Archive::get<PixelMatrix>(Archive::ObjectId(matrixId), databaseId);
    input.frameArray = Archive::get<FrameArray>(Archive::ObjectId(frameArrayId), databaseId);
    // Nothing is rendered for an element whose matrix or frame array is gone.
    if (!input.matrix || !input.frameArray)
        return input;
    input.filePath = source.filePath;
    input.pixels = pixelPositions(input.matrix->insidePixels());
    input.matrixSize = input.matrix->size();
    input.fileUuid = input.frameArray->fileUuid(FrameArray::MAIN_FILE_SLOT);
    input.result = 1;
    return input;
}

// Times are in milliseconds. With a duration of 10000, a range of 2000 to 7000 and 25 frames per
// second, end is 7000 and frames is 25 * 5000 / 1000 = 125.
FramePlan planFrames(qint64 duration, double frameRate, const Settings& settings)
{
    FramePlan plan;
    plan.end = std::min<qint64>(duration, settings.outPoint);
    const double frames = frameRate * double(plan.end - settings.inPoint) / 1000.0;
    // The frame count sizes the frame-array file: a rate that is no number, or one so large
    // that the count leaves an int, counts as unknown, as a rate of 0 does.
    plan.frames = frames >= 1.0 && frames < double(INT32_MAX) ? int(frames) : 1;
    return plan;
}

// Positions keep the map's iteration order; the mapped pairs are dropped.
std::vector<QPoint> pixelPositions(const PixelMatrix::PixelMap& pixelMap)
{
    std::vector<QPoint> positions;
    positions.reserve(pixelMap.size());
    for (const auto& [position, pairs] : pixelMap)
        positions.push_back(position);
    return positions;
}

QString openFailureText(const QString& filePath)
{
    return media_preset_detail::tr("The media file %1 could not be opened.").arg(QDir::toNativeSeparators(filePath));
}

QString decodeFailureText(const QString& filePath)
{
    return media_preset_detail::tr("The media file %1 could not be decoded.").arg(QDir::toNativeSeparators(filePath));
}

int rebuildFrameArray(const Timeline& timeline, uint32_t elementId, const std::atomic<bool>* cancel)
{
    const TimelineFragment* fragment = timeline.element(elementId);
    if (!fragment)
        return -1;
    const RebuildInput input = prepareRebuild(*fragment);
    if (input.result != 1) {
        if (input.result < 0)
            media_preset_detail::logFailure(elementId, input.errorText);
        return -1;
    }
    // Stands in when the caller passes no cancel flag, so the code below can read one reference
    // without testing for null.
    static const std::atomic<bool> never{false};
    const std::atomic<bool>& stop = cancel ? *cancel : never;
    const uint32_t frameArrayId = uint32_t(fragment->getFrameArrayId());
    PixelFrameWriter writer;
    QString errorText;
    const int result = renderFrames(
        input.filePath, input.settings, input.matrixSize, input.pixels, writer,
        [&](int frames) {
            // The file is opened from this callback because its size depends on the frame count,
            // which is known once rendering has planned it.
            return writer.open(frameArrayId, TimelineBuilder::folder(), input.fileUuid, input.matrix->insidePixels(),
                               uint32_t(frames));
        },
        stop, &errorText);
    if (!errorText.isEmpty())
        media_preset_detail::logFailure(elementId, errorText);
    // A cancelled or failed render is dropped with the writer, under its staging name.
    if (result == 1 && !stop.load(std::memory_order_relaxed))
        writer.finish();
    return result;
}

} // namespace MediaPreset
