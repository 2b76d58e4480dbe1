/*
 * Renders images and videos into pixel levels and compares them with pictures the ffmpeg command
 * makes of the same files. The first tests call the planning and rendering functions directly,
 * with a writer that keeps the frames in memory. The later ones build a project with a resource
 * table, clips and a matrix, and go through the file lookup, the preparation and at last the whole
 * rebuild into a frame-array file. Levels are cyan, magenta and yellow, that is 255 minus red,
 * green and blue, so black is 255 three times and white is 0.
 */
#include <array>
#include <atomic>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/object_base.h"
#include "archive/typed_access.h"
#include "frame_array_test_support.h"
#include "framebuilding/frame_array_renderer.h"
#include "framebuilding/media_preset.h"
#include "io/resource_manager.h"
#include "media_files.h"
#include "output/frame_array.h"
#include "output/media_clip.h"
#include "output/pixel_matrix.h"
#include "programming/timeline_fragment.h"
#include "presets/structured_parameter_records.h"
#include "scratch_project_database.h"

namespace media_preset_test {

// This is a macro because GTEST_SKIP and ASSERT_FALSE return from the function they stand in;
// inside a helper they would leave only the helper. A missing tool skips the test, but a tool that
// is there and makes no file fails it.
#define REQUIRE_MEDIA(path)                                                  \
    do {                                                                     \
        if (!media_test::toolsAvailable())                                   \
            GTEST_SKIP() << "the ffmpeg command is not installed";           \
        ASSERT_FALSE((path).isEmpty()) << "ffmpeg could not make the file"; \
    } while (0)

using Levels = std::array<uint8_t, 3>;

// Frames of pixel levels as the frame writer would store them.
struct RecordingWriter
{
    std::vector<std::vector<Levels>> frames;
    // Must be set before open(), which gives every frame this many pixels. While it is 0,
    // setPixel() drops everything.
    size_t pixelCount = 0;
    // Counts the calls of open(), so that a test can show that no frame array was ever asked for.
    int opens = 0;

    // The 1 means success and comes back as the result of renderFrames(). Frames start as {0, 0,
    // 0}, which is how a test recognises a frame that was not rendered.
    int open(int frameCount)
    {
        ++opens;
        frames.assign(size_t(frameCount), std::vector<Levels>(pixelCount, Levels{0, 0, 0}));
        return 1;
    }
    void setPixel(uint32_t pixel, uint32_t frame, uint8_t cyan, uint8_t magenta, uint8_t yellow)
    {
        // Positions outside the opened frames are ignored, so a wrong index shows as a missing
        // level and not as a write past the vector.
        if (frame < frames.size() && pixel < pixelCount)
            frames[frame][pixel] = {cyan, magenta, yellow};
    }
};

// Lists the cells row by row, so cell (x, y) has index y * width + x. That is also the order of
// the pixels in ffmpeg's raw frames, so one index serves both sides of a comparison.
std::vector<QPoint> grid(int width, int height)
{
    std::vector<QPoint> points;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            points.emplace_back(x, y);
    }
    return points;
}

// Renders the whole picture of the file into a writer of one pixel per matrix cell.
RecordingWriter render(const QString& path, const MediaPreset::Settings& settings, const QSize& size,
                       int* result = nullptr, const std::atomic<bool>* cancel = nullptr)
{
    // Stands in when the caller gives no cancel flag, since renderFrames() takes the flag by
    // reference and cannot be given a null.
    static const std::atomic<bool> never{false};
    RecordingWriter writer;
    const std::vector<QPoint> pixels = grid(size.width(), size.height());
    // Set before the render starts, because the callback below calls open() in the middle of it.
    writer.pixelCount = pixels.size();
    const int opened = MediaPreset::renderFrames(
        path, settings, size, pixels, writer, [&](int frames) { return writer.open(frames); },
        cancel ? *cancel : never);
    if (result)
        *result = opened;
    return writer;
}

// ffmpeg's own picture of a single-colour image made on the spot.
QString colourImage(const QString& name, const char* colour)
{
    const QString path = media_test::folder() + QLatin1Char('/') + name;
    // An image that is already there is reused, so the name has to differ for different colours.
    if (!QFile::exists(path)) {
        // The colour source of ffmpeg never ends by itself; "-frames:v 1" stops it after one
        // picture. Whether the tool succeeded is judged afterwards by the file being there, and a
        // failure gives an empty path.
        media_test::runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                       QStringLiteral("color=c=%1:size=4x4,format=rgb24").arg(QLatin1String(colour)),
                                                       "-frames:v", "1", path});
    }
    return QFile::exists(path) ? path : QString();
}

TEST(MediaPreset, ParametersGiveTheRangeMirrorsAndThreshold)
{
    MediaParameters parameters;
    parameters.rangeStart = 500;
    parameters.rangeEnd = 1500;
    parameters.reflectVertically = 1;
    parameters.reflectHorizontally = 0;
    // The threshold travels in the field named lastByte.
    parameters.lastByte = 128;
    const MediaPreset::Settings settings = MediaPreset::settingsOf(parameters);
    EXPECT_EQ(settings.inPoint, 500);
    EXPECT_EQ(settings.outPoint, 1500);
    EXPECT_TRUE(settings.mirrorVertical);
    EXPECT_FALSE(settings.mirrorHorizontal);
    EXPECT_EQ(settings.threshold, 128);
}

// Times are in milliseconds. The end is the smaller of the out point and the duration, and the
// count follows from (end - in) * rate / 1000, with one frame as the least.
TEST(MediaPreset, FramePlans)
{
    struct Row
    {
        const char* what;
        qint64 duration;
        double rate;
        int32_t in;
        int32_t out;
        qint64 end;
        int frames;
    };
    // The first row gives (1400 - 500) * 10 / 1000 = 9 frames. The fourth ends at 800, before its
    // in point of 1000, and the last would need 2e12 frames, more than an int holds; both fall
    // back to one.
    const Row rows[] = {
        {"a range inside the clip", 2000, 10.0, 500, 1400, 1400, 9},
        {"an out point beyond the clip is cut to its duration", 2000, 10.0, 0, 9000, 2000, 20},
        {"an unknown frame rate gives one frame", 2000, 0.0, 0, 1000, 1000, 1},
        {"a clip that ends before its in point gives one frame", 800, 25.0, 1000, 2000, 800, 1},
        {"less than one frame's time gives one frame", 2000, 10.0, 100, 150, 150, 1},
        {"a rate that is no number counts as unknown", 2000, std::nan(""), 0, 1000, 1000, 1},
        {"a count beyond an int counts as unknown", 2000, 1e12, 0, 2000, 2000, 1},
    };
    for (const Row& row : rows) {
        MediaPreset::Settings settings;
        settings.inPoint = row.in;
        settings.outPoint = row.out;
        const MediaPreset::FramePlan plan = MediaPreset::planFrames(row.duration, row.rate, settings);
        EXPECT_EQ(plan.end, row.end) << row.what;
        EXPECT_EQ(plan.frames, row.frames) << row.what;
    }
}

TEST(MediaPreset, PixelPositionsFollowThePixelMapByRowThenColumn)
{
    PixelMatrix::PixelMap map;
    map[QPoint(2, 1)] = {};
    map[QPoint(0, 1)] = {};
    map[QPoint(3, 0)] = {};
    // The points went in in the reverse of this order, so the sequence comes from sorting: y
    // first, then x. Sorted by x first, (0, 1) would lead.
    EXPECT_EQ(MediaPreset::pixelPositions(map), (std::vector<QPoint>{QPoint(3, 0), QPoint(0, 1), QPoint(2, 1)}));
}

TEST(MediaPreset, PixelsAreTheInvertedColoursOfTheScaledPicture)
{
    const QString png = media_test::file(QStringLiteral("image.png"));
    REQUIRE_MEDIA(png);
    // Four bytes per pixel, in the order blue, green, red, alpha, already at the size of the
    // matrix. The size check also makes sure that it is a single picture.
    const QByteArray bgra = media_test::scaledFrames(png, 32, 24);
    ASSERT_EQ(bgra.size(), 32 * 24 * 4);
    MediaPreset::Settings settings;
    // The range lasts a whole second, yet a still image is expected to give one frame.
    settings.outPoint = 1000;
    int result = 0;
    const RecordingWriter writer = render(png, settings, QSize(32, 24), &result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(writer.frames.size(), 1u);
    for (size_t i = 0; i < writer.pixelCount; ++i) {
        const auto* pixel = reinterpret_cast<const uint8_t*>(bgra.constData()) + i * 4;
        // Cyan is the inverse of red, which is byte 2 of the pixel, and yellow that of blue, byte
        // 0. The image has to match exactly, without the tolerance that the video tests allow.
        const Levels expected{uint8_t(255 - pixel[2]), uint8_t(255 - pixel[1]), uint8_t(255 - pixel[0])};
        ASSERT_EQ(writer.frames[0][i], expected) << "pixel " << i;
    }
}

TEST(MediaPreset, MirroringBothWaysTurnsThePictureHalfRound)
{
    const QString png = media_test::file(QStringLiteral("image.png"));
    REQUIRE_MEDIA(png);
    MediaPreset::Settings plain;
    plain.outPoint = 1000;
    MediaPreset::Settings mirrored = plain;
    mirrored.mirrorHorizontal = true;
    mirrored.mirrorVertical = true;
    const RecordingWriter upright = render(png, plain, QSize(32, 24));
    const RecordingWriter turned = render(png, mirrored, QSize(32, 24));
    ASSERT_EQ(upright.frames.size(), 1u);
    ASSERT_EQ(turned.frames.size(), 1u);
    const size_t count = upright.pixelCount;
    // Flipping both axes reverses the row-by-row order: of 32 * 24 = 768 pixels, number 0 at the
    // top left takes the colour of number 767 at the bottom right.
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(turned.frames[0][i], upright.frames[0][count - 1 - i]) << "pixel " << i;
}

// The brightest channel decides for the whole pixel. 0x800000 has green and blue at 0 but keeps
// its colour at threshold 128, because its red reaches 128. A value equal to the threshold stays,
// as the last row shows with 127.
TEST(MediaPreset, ThresholdBlacksOutDarkPixels)
{
    if (!media_test::toolsAvailable())
        GTEST_SKIP() << "the ffmpeg command is not installed";
    struct Row
    {
        const char* colour;
        uint8_t threshold;
        Levels expected;
    };
    const Row rows[] = {
        {"0x7F7F7F", 128, {255, 255, 255}},   // brightest channel 127 < 128: black
        {"0x800000", 128, {127, 255, 255}},   // red 128 stays
        {"0x7F7F7F", 0, {128, 128, 128}},     // 0 disables the threshold
        {"0x7F7F7F", 127, {128, 128, 128}},
    };
    for (const Row& row : rows) {
        // The colour is part of the name, so the three grey rows share one file and the red one
        // gets its own.
        const QString path = colourImage(QStringLiteral("colour_%1.png").arg(QLatin1String(row.colour)), row.colour);
        ASSERT_FALSE(path.isEmpty());
        MediaPreset::Settings settings;
        settings.outPoint = 1000;
        settings.threshold = row.threshold;
        const RecordingWriter writer = render(path, settings, QSize(4, 4));
        ASSERT_EQ(writer.frames.size(), 1u);
        // Index 5 in a 4 x 4 grid is the cell (1, 1), away from the edges of the picture.
        EXPECT_EQ(writer.frames[0][5], row.expected) << row.colour << " threshold " << int(row.threshold);
    }
}

TEST(MediaPreset, AVideoRangeFillsItsFramesInOrder)
{
    const QString video = media_test::file(QStringLiteral("video.mp4"));
    REQUIRE_MEDIA(video);
    MediaPreset::Settings settings;
    settings.inPoint = 500;
    settings.outPoint = 1400;
    const RecordingWriter writer = render(video, settings, QSize(8, 6));
    ASSERT_EQ(writer.frames.size(), 9u);
    // ffmpeg's frames 5 to 13 (500 to 1300 ms) at the matrix size.
    const QByteArray all = media_test::scaledFrames(video, 8, 6);
    const int frameBytes = 8 * 6 * 4;
    // At 10 frames a second the in point of 500 ms is frame 5 of the file, so frame f written here
    // belongs to ffmpeg's frame f + 5. With 8 * 6 * 4 = 192 bytes a frame, the first one compared
    // starts at byte 960.
    for (size_t f = 0; f < writer.frames.size(); ++f) {
        const auto* frame = reinterpret_cast<const uint8_t*>(all.constData()) + (f + 5) * size_t(frameBytes);
        int largest = 0;
        for (size_t i = 0; i < writer.pixelCount; ++i) {
            // c runs over cyan, magenta and yellow, whose source bytes red, green and blue lie at
            // 2, 1 and 0, hence the 2 - c.
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(int(writer.frames[f][i][size_t(c)]) - (255 - int(frame[i * 4 + 2 - size_t(c)]))));
        }
        // One level of difference is allowed for the scaled and converted video. The largest
        // difference of a frame is checked once, so a bad frame gives one message and not one per
        // pixel.
        EXPECT_LE(largest, 1) << "frame " << f;
    }
}

TEST(MediaPreset, CancellingStopsBetweenFrames)
{
    const QString video = media_test::file(QStringLiteral("video.mp4"));
    REQUIRE_MEDIA(video);
    MediaPreset::Settings settings;
    settings.outPoint = 2000;
    // The flag is set before the render begins, so the writer is still opened for all 2000 ms * 10
    // / 1000 = 20 frames, but none of them is filled.
    const std::atomic<bool> cancelled{true};
    int result = 0;
    const RecordingWriter writer = render(video, settings, QSize(8, 6), &result, &cancelled);
    EXPECT_EQ(result, 1) << "the file was made, its frames keep what they were created with";
    ASSERT_EQ(writer.frames.size(), 20u);
    EXPECT_EQ(writer.frames[0][0], (Levels{0, 0, 0}));
}

// A media file that does not open is an error before any frame-array file is made.
TEST(MediaPreset, AFileThatDoesNotOpenMakesNoFrameArray)
{
    const QString gif = media_test::file(QStringLiteral("anim.gif"));
    REQUIRE_MEDIA(gif);
    // A GIF that exists is refused in the same way as a path with no file behind it.
    for (const QString& path : {gif, media_test::folder() + QStringLiteral("/missing.mp4")}) {
        // A new writer for each path, so that opens counts this attempt alone.
        RecordingWriter writer;
        QString error;
        // The temporary cancel flag lives until the end of this statement, which is long enough
        // because the call returns only when it is done.
        const int result = MediaPreset::renderFrames(
            path, MediaPreset::Settings{}, QSize(4, 4), grid(4, 4), writer,
            [&](int frames) { return writer.open(frames); }, std::atomic<bool>{false}, &error);
        EXPECT_EQ(result, -1) << path.toStdString();
        EXPECT_EQ(writer.opens, 0) << path.toStdString();
        // The message shows the path with the separators of the platform, so the expected text is
        // converted likewise.
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
    }
}

// The project's resource table as the application keeps it at array 37, object 27.
class TestResources : public Archive::ObjectBase, public ResourceManager
{
public:
    TestResources* clone() const override { return new TestResources(*this); }
};

// Holds a project with three clips: 1 has its file in the resource folder, 2 has one outside it
// and 3 has no resource. Matrix 2 and frame array 5, which is made for that matrix, complete what
// a rebuild needs; other ids serve as missing objects.
class MediaSourceTest : public ::testing::Test
{
protected:
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        const QString folder = m_work.path() + QStringLiteral("/resources");
        QDir().mkpath(folder);
        // The file is named after the resource's uuid, braces included, which ties it to the clip.
        // Its content is no real video: the lookup is expected to succeed without decoding
        // anything.
        QFile inside(folder + QLatin1Char('/') + m_inside.toString() + QStringLiteral(".mp4"));
        ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
        inside.write("video");
        inside.close();
        const QString outsidePath = m_work.path() + QStringLiteral("/elsewhere.mp4");
        QFile outside(outsidePath);
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.write("other");
        outside.close();

        auto* resources = new TestResources();
        // The scan comes after the file is written and closed, or it would not find it. The file
        // outside the folder cannot be found by a scan and is registered by its path.
        resources->scanFolder(folder);
        resources->addResource(ResourceUsage::MediaClips, m_outside, outsidePath);
        Archive::EditContext context(m_scratch.id());
        auto table = Archive::ObjectPtr<TestResources>::fromNewObject(resources);
        Archive::ObjectId tableId = 27;
        Archive::add(37, tableId, table, m_scratch.id());
        addClip(1, m_inside);
        addClip(2, m_outside);
        addClip(3, QUuid());
        auto* matrix = new PixelMatrix();
        matrix->setSize(QSize(8, 6));
        addNewObject(2, matrix);
        auto* frames = new FrameArray(FrameArray::PIXEL_MATRIX_ARRAY, 2);
        // Noted before the object goes to the database, to be compared with the uuid that the
        // preparation reports.
        m_fileUuid = frames->fileUuid(FrameArray::MAIN_FILE_SLOT);
        addNewObject(5, frames);
        context.commit();
    }

    // Makes an element that is not stored in the project, so its clip, matrix and frame array may
    // be ids that do not exist. The kind is set before the record is asked for, and a kind without
    // media parameters just leaves them out.
    static TimelineFragment mediaElement(uint32_t clip, int32_t frameArray, uint16_t matrix, int32_t kind = 200)
    {
        TimelineEl element;
        element.value.setKind(kind);
        if (auto* parameters = element.value.record<MediaParameters>()) {
            parameters->mediaClipId = clip;
            parameters->rangeStart = 100;
            parameters->rangeEnd = 900;
            parameters->lastByte = 40;
        }
        element.linkedRows.insert(FixOrGroupKey::pixelMatrix(matrix));
        return TimelineFragment(element, frameArray, 0, 1000, 0, 0);
    }

    // A null uuid makes a clip without media.
    void addClip(Archive::ObjectId id, const QUuid& resource)
    {
        auto* clip = new MediaClip();
        clip->mediaResource = resource;
        addNewObject(id, clip);
    }

    QTemporaryDir m_work;
    QUuid m_fileUuid;
    const QUuid m_inside = QUuid::fromString(QStringLiteral("{6d000000-0000-4000-8000-000000000001}"));
    const QUuid m_outside = QUuid::fromString(QStringLiteral("{6d000000-0000-4000-8000-000000000002}"));
};

// The result has three values: 1 with a path, 0 when there is nothing to render, which is no
// error, and -1 with an error text. Every row checks that the path and the text appear only with
// their own result.
TEST_F(MediaSourceTest, TheClipsFileIsFoundOnlyInsideTheResourceFolder)
{
    struct Row
    {
        const char* what;
        uint32_t clip;
        int32_t in;
        int32_t out;
        int result;
    };
    // The in point may equal the out point, so 500 to 500 passes while 500 to 400 does not. Clip 2
    // is known to the resource table and still refused, because its file lies outside the folder.
    const Row rows[] = {
        {"a clip in the resource folder", 1, 0, 1000, 1},
        {"a file the project names outside it", 2, 0, 1000, -1},
        {"a clip without media", 3, 0, 1000, 0},
        {"no such clip", 9, 0, 1000, 0},
        {"a negative in point", 1, -1, 1000, 0},
        {"an out point before the in point", 1, 500, 400, 0},
        {"an empty range is a range", 1, 500, 500, 1},
    };
    for (const Row& row : rows) {
        MediaPreset::Settings settings;
        settings.inPoint = row.in;
        settings.outPoint = row.out;
        const MediaPreset::Source source = MediaPreset::mediaSource(row.clip, settings, m_scratch.id());
        EXPECT_EQ(source.result, row.result) << row.what;
        EXPECT_EQ(source.filePath.isEmpty(), row.result != 1) << row.what;
        EXPECT_EQ(source.errorText.isEmpty(), row.result != -1) << row.what;
    }
    EXPECT_TRUE(MediaPreset::mediaSource(1, MediaPreset::Settings{0, 10}, m_scratch.id())
                    .filePath.endsWith(m_inside.toString() + QStringLiteral(".mp4")));
}

TEST_F(MediaSourceTest, ARebuildGathersClipMatrixAndFrameArrayFirst)
{
    struct Row
    {
        const char* what;
        TimelineFragment fragment;
        int result;
    };
    // Each row after the first changes one argument of the complete element, so its result can be
    // traced to that one thing. Only the file outside the folder is an error; missing objects give
    // a plain 0.
    const Row rows[] = {
        {"everything in place", mediaElement(1, 5, 2), 1},
        {"another kind of element", mediaElement(1, 5, 2, 219), 0},
        {"no such matrix", mediaElement(1, 5, 7), 0},
        {"no such frame array", mediaElement(1, 6, 2), 0},
        {"no frame array at all", mediaElement(1, -1, 2), 0},
        {"a clip without media", mediaElement(3, 5, 2), 0},
        {"a file outside the resource folder", mediaElement(2, 5, 2), -1},
    };
    for (const Row& row : rows) {
        const MediaPreset::RebuildInput input = MediaPreset::prepareRebuild(row.fragment, m_scratch.id());
        EXPECT_EQ(input.result, row.result) << row.what;
        EXPECT_EQ(input.errorText.isEmpty(), row.result != -1) << row.what;
    }
    // The values 100, 900 and 40 are those that mediaElement() put into the record, so this
    // follows them through to the render settings.
    const MediaPreset::RebuildInput input = MediaPreset::prepareRebuild(mediaElement(1, 5, 2), m_scratch.id());
    EXPECT_EQ(input.matrixSize, QSize(8, 6));
    EXPECT_EQ(input.fileUuid, m_fileUuid);
    EXPECT_EQ(input.settings.inPoint, 100);
    EXPECT_EQ(input.settings.outPoint, 900);
    EXPECT_EQ(input.settings.threshold, 40);
    EXPECT_TRUE(input.filePath.endsWith(m_inside.toString() + QStringLiteral(".mp4")));
}

// A project with the resource table, a clip whose file lies in its resource folder and an
// element of kind 200 playing it on a 8 x 6 matrix of full-range fixtures.
class MediaRebuildTest : public frame_array_test::FrameArrayDatabase
{
protected:
    static constexpr Archive::ObjectId CLIP_ID = 7;

    // Puts the content, or a copy of the source, in the resource folder; the table and the
    // clip are added the first time. False when the file could not be written.
    bool addClipOf(const QString& source, const QByteArray& content = QByteArray())
    {
        const QString folder = m_dir.path() + QStringLiteral("/resources");
        QDir().mkpath(folder);
        const QString copy = folder + QLatin1Char('/') + m_resource.toString() + QStringLiteral(".mp4");
        // QFile::copy() does not overwrite, so a file from an earlier call has to go first.
        QFile::remove(copy);
        // Asks for null, not for empty: the default argument is null and means copy the source,
        // while a content that is given, even an empty one, is written as it is.
        if (content.isNull()) {
            if (!QFile::copy(source, copy))
                return false;
        } else {
            QFile file(copy);
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                return false;
        }
        // A later call only exchanges the file. Its path stays the same, so the table and the clip
        // added by the first call still fit.
        if (Archive::get<MediaClip>(CLIP_ID))
            return true;
        Archive::EditContext context;
        auto* resources = new TestResources();
        // Runs after the file was put in place, so that the scan picks it up.
        resources->scanFolder(folder);
        auto table = Archive::ObjectPtr<TestResources>::fromNewObject(resources);
        Archive::ObjectId tableId = 27;
        Archive::add(37, tableId, table);
        auto* clip = new MediaClip();
        clip->mediaResource = m_resource;
        frame_array_test::addObject(CLIP_ID, clip);
        context.commit();
        return true;
    }

    static ParameterValue mediaValue(int32_t in, int32_t out)
    {
        ParameterValue value;
        // The kind has to be set first, because it decides which record the value holds; the
        // pointer below is used without a check.
        value.setKind(200);
        auto* parameters = value.record<MediaParameters>();
        parameters->mediaClipId = CLIP_ID;
        parameters->rangeStart = in;
        parameters->rangeEnd = out;
        return value;
    }

    const QUuid m_resource = QUuid::fromString(QStringLiteral("{6d000000-0000-4000-8000-0000000000aa}"));
};

TEST_F(MediaRebuildTest, AClipBecomesTheFramesOfTheElementsFrameArrayFile)
{
    const QString video = media_test::file(QStringLiteral("video.mp4"));
    REQUIRE_MEDIA(video);
    ASSERT_TRUE(addClipOf(video));
    // The range from 500 to 1400 ms is the one whose nine frames are compared in the in-memory
    // video test, here taken all the way to a file.
    buildMatrix(8, 6, 200, mediaValue(500, 1400));
    ASSERT_EQ(MediaPreset::rebuildFrameArray(timeline(), 0, nullptr), 1);
    const QByteArray bytes = mainBytes();
    // 0.9 s at 10 frames/s: 9 frames of 48 full-range triples after the 12-byte header.
    ASSERT_EQ(bytes.size(), 12 + 9 * 48 * 3);
    // The last four bytes of the header hold the frame count, high byte first.
    EXPECT_EQ(qFromBigEndian<quint32>(bytes.constData() + 8), 9u);
    // Pixel (3, 2) of the last frame, ffmpeg's frame 13, as the inverted colour.
    const QByteArray all = media_test::scaledFrames(video, 8, 6);
    // Pixel (3, 2) is number 2 * 8 + 3 = 19 of its frame. In ffmpeg's data it starts at (13 * 48 +
    // 19) * 4 = 2572; in the file, with three bytes a pixel and eight frames before it, at 12 +
    // 1152 + 57 = 1221.
    const auto* source = reinterpret_cast<const uint8_t*>(all.constData()) + (13 * 48 + 2 * 8 + 3) * 4;
    const int at = 12 + 8 * 48 * 3 + (2 * 8 + 3) * 3;
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(int(uint8_t(bytes[at + c])) - (255 - int(source[2 - c]))), 1) << "channel " << c;
    // The file is there now: the next rebuild keeps it.
    EXPECT_EQ(MediaPreset::rebuildFrameArray(timeline(), 0, nullptr), 0);
}

// A rebuild keeps a frame-array file that exists and returns 0. A file left behind by a failed or
// cancelled render would therefore pass for finished and never be rendered again.
TEST_F(MediaRebuildTest, ABrokenOrCancelledClipLeavesNoFile)
{
    const QString video = media_test::file(QStringLiteral("video.mp4"));
    REQUIRE_MEDIA(video);
    {
        // The text has the name of a video but cannot be opened as one. The lookup accepts it and
        // the failure comes from the render, as -1.
        ASSERT_TRUE(addClipOf(QString(), QByteArrayLiteral("no media in here")));
        buildMatrix(8, 6, 200, mediaValue(0, 1000));
        EXPECT_EQ(MediaPreset::rebuildFrameArray(timeline(), 0, nullptr), -1);
        EXPECT_TRUE(QDir(m_folder).entryList(QDir::Files).isEmpty());
    }
    // A good clip whose render is cancelled is rendered again later.
    ASSERT_TRUE(addClipOf(video));
    const std::atomic<bool> cancel{true};
    // Cancelling is not an error: the result is 1 as for a full render, so only the empty folder
    // shows that nothing was kept.
    EXPECT_EQ(MediaPreset::rebuildFrameArray(timeline(), 0, &cancel), 1);
    EXPECT_TRUE(QDir(m_folder).entryList(QDir::Files).isEmpty());
    // Returning 1 and not 0 shows that the clip was really rendered this time.
    EXPECT_EQ(MediaPreset::rebuildFrameArray(timeline(), 0, nullptr), 1);
    EXPECT_TRUE(QFile::exists(mainFile()));
}

} // namespace media_preset_test
