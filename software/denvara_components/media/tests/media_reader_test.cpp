/*
 * Checks the readers against FFmpeg's own command-line tools: ffprobe's fields give the expected
 * metadata, and ffmpeg's scaled output gives the expected pixels. Tests that look at frames pass
 * collect() as the callback, which copies the borrowed image into a Delivered record, so that
 * frames can be compared after the reader has moved on. Further tests write playlists, file lists
 * and oddly named images under the media folder and check what the readers make of them. The last
 * test replaces the loaded libraries for the length of a scope and checks that open() and the
 * reason text agree. One reader often serves several reads in a row, so the order of those reads
 * is part of what is tested.
 */
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include "media/media_reader.h"
#include "media_files.h"

namespace {

// GTEST_SKIP and ASSERT_FALSE both return from the enclosing function, so this belongs in the test
// body itself; inside a helper it would leave the helper alone and the test would run on. Within a
// loop it ends the whole test, not just the current file. A missing command skips the test, while
// a file that ffmpeg failed to make fails it.
#define REQUIRE_MEDIA(path)                                                  \
    do {                                                                     \
        if (!media_test::toolsAvailable())                                   \
            GTEST_SKIP() << "the ffmpeg command is not installed";           \
        ASSERT_FALSE((path).isEmpty()) << "ffmpeg could not make the file"; \
    } while (0)

// One delivery with its own copy of the pixels, which stays readable after the next delivery, a
// change of size or close().
struct Delivered
{
    qint64 position;
    // Plane 0 alone, which holds the whole picture in the RGB32 output: 4 bytes a pixel, so an 8x6
    // frame has 192 bytes.
    QByteArray bytes;
    int format;
};

// The callback keeps a reference to the vector, which therefore has to outlive it. Deliveries are
// appended, so a vector that serves several reads holds the frames of all of them unless it is
// cleared in between.
MediaReader::FrameCallback collect(std::vector<Delivered>& out)
{
    return [&out](qint64 position, const Image& image) {
        // This QByteArray constructor makes a deep copy. Wrapping the pointer instead would leave
        // the record looking into the reader's buffer, which the next frame changes.
        out.push_back({position,
                       QByteArray(reinterpret_cast<const char*>(image.planeData(0)), int(image.planeSize(0))),
                       image.format()});
    };
}

// The largest difference of two byte strings of equal length.
int largestDifference(const QByteArray& a, const QByteArray& b)
{
    // Unequal lengths are not reported: the loop ends with the shorter string, and an empty one
    // gives 0. Callers compare the lengths first.
    int largest = 0;
    // The bytes go through uint8_t because char may be signed: 0xFF against 0x00 would otherwise
    // count as a difference of 1 instead of 255.
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i]))));
    return largest;
}

// Turns ffprobe's fraction into a number: "30000/1001" gives about 29.97. A zero denominator, as
// in the "0/0" of an unknown rate, and text without exactly one slash give 0, which is also what
// frameRate() returns for an unknown rate.
double parseRate(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    return parts.size() == 2 && parts[1].toDouble() != 0 ? parts[0].toDouble() / parts[1].toDouble() : 0.0;
}

} // namespace

TEST(MediaReader, VideoMetadataMatchesFfprobe)
{
    // Still images run through the same checks as videos, because the reader opens both as a video
    // stream.
    for (const char* name : {"video.mp4", "clip.webm", "image.png", "image.bmp", "image.jpg"}) {
        const QString path = media_test::file(QString::fromLatin1(name));
        REQUIRE_MEDIA(path);
        SCOPED_TRACE(name);
        // The flag picks the stream: false asks for the video stream, true, as in the audio test
        // below, for the audio stream.
        const auto probe = media_test::probeStream(path, false);
        MediaReader reader;
        ASSERT_TRUE(reader.open(path));
        EXPECT_EQ(reader.codecName(), probe.at("codec_name"));
        EXPECT_EQ(reader.frameSize(), QSize(probe.at("width").toInt(), probe.at("height").toInt()));
        EXPECT_DOUBLE_EQ(reader.frameRate(), parseRate(probe.at("avg_frame_rate")));
        // ffprobe may omit this field or write "N/A" when the container stores no duration for the
        // stream. There is then nothing to compare with, and at() on a missing key would throw,
        // hence the count() first.
        const QString streamDuration = probe.count("duration") ? probe.at("duration") : QString();
        if (streamDuration != QLatin1String("N/A") && !streamDuration.isEmpty()) {
            // ffprobe reports fractional seconds and the reader whole milliseconds, so the
            // tolerance of 1 absorbs the lost fraction whichever way it is rounded.
            EXPECT_NEAR(double(reader.duration()), streamDuration.toDouble() * 1000.0, 1.0);
        }
        const QString bitRate = probe.count("bit_rate") ? probe.at("bit_rate") : QString();
        if (bitRate != QLatin1String("N/A") && !bitRate.isEmpty()) {
            // ffprobe reports bit/s and the reader kbit/s: 128000 becomes 128.
            EXPECT_DOUBLE_EQ(reader.bitRate(), bitRate.toDouble() / 1000.0);
        }
        EXPECT_EQ(reader.audioStream(), -1);
    }
}

TEST(MediaReader, FindsTheAudioStreamBesideTheVideo)
{
    const QString path = media_test::file(QStringLiteral("av.mp4"));
    REQUIRE_MEDIA(path);
    MediaReader reader;
    ASSERT_TRUE(reader.open(path));
    // Index 0 is a valid stream, and the order of the streams is not fixed here, so the check is
    // against -1 rather than for a certain number.
    EXPECT_GE(reader.audioStream(), 0);
    EXPECT_EQ(reader.codecName(), QStringLiteral("h264"));
}

TEST(MediaReader, FilesWithoutAUsableVideoStreamDoNotOpen)
{
    // GIF is refused by name; an audio file has no video; cover art is no video stream.
    for (const char* name : {"anim.gif", "audio.mp3", "cover.mp3"}) {
        const QString path = media_test::file(QString::fromLatin1(name));
        REQUIRE_MEDIA(path);
        SCOPED_TRACE(name);
        MediaReader reader;
        EXPECT_FALSE(reader.open(path));
        EXPECT_FALSE(reader.isOpen());
        // A refused file must leave the getters at their closed values, not at those of a file
        // that was opened halfway.
        EXPECT_EQ(reader.codecName(), QString());
        EXPECT_EQ(reader.duration(), 0);
        EXPECT_EQ(reader.frameSize(), QSize(0, 0));
    }
    MediaReader reader;
    EXPECT_FALSE(reader.open(QString()));
    EXPECT_FALSE(reader.open(media_test::folder() + QStringLiteral("/missing.mp4")));
}

TEST(MediaReader, AudioReaderReportsWhatFfprobeSees)
{
    // The last two files also hold a picture or a video stream, which the audio reader has to pass
    // over; cover.mp3 is refused by MediaReader above, yet has to open here.
    for (const char* name : {"audio.mp3", "cover.mp3", "av.mp4"}) {
        const QString path = media_test::file(QString::fromLatin1(name));
        REQUIRE_MEDIA(path);
        SCOPED_TRACE(name);
        const auto probe = media_test::probeStream(path, true);
        AudioReader reader;
        ASSERT_TRUE(reader.open(path));
        // ffprobe names the codec, the reader the decoder ("mp3float" for "mp3").
        EXPECT_TRUE(reader.codecName().startsWith(probe.at("codec_name"))) << reader.codecName().toStdString();
        EXPECT_EQ(reader.sampleRate(), probe.at("sample_rate").toInt());
        EXPECT_GT(reader.duration(), 0);
    }
    // An image has no audio stream, so the open fails and the getters must answer as for a closed
    // reader.
    AudioReader silent;
    const QString png = media_test::file(QStringLiteral("image.png"));
    REQUIRE_MEDIA(png);
    EXPECT_FALSE(silent.open(png));
    EXPECT_EQ(silent.codecName(), QString());
    EXPECT_EQ(silent.sampleRate(), 0);
    EXPECT_EQ(silent.duration(), 0);
}

TEST(MediaReader, AudioReaderDurationIsTheContainers)
{
    const QString path = media_test::file(QStringLiteral("audio.mp3"));
    REQUIRE_MEDIA(path);
    // The duration asked for is the container's, not the stream's, as the two can differ. The csv
    // option leaves the bare number without a section name, and trimmed() below drops the line
    // end.
    const QByteArray output = media_test::runTool(
        QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    AudioReader reader;
    ASSERT_TRUE(reader.open(path));
    // The conversion cuts off the fraction and does not round: 1.0457 s must be reported as 1045
    // ms.
    EXPECT_EQ(reader.duration(), qint64(QString::fromUtf8(output).trimmed().toDouble() * 1000.0));
}

TEST(MediaReader, FramesMatchFfmpegsOwnScale)
{
    struct Case
    {
        const char* name;
        QSize size;
        // The largest difference allowed for a single byte, not a sum over the frame.
        int tolerance;
    };
    // RGB sources scale exactly as the command does; YUV sources may differ by the last bit
    // of rounding between the filter graph and a plain scaler.
    const Case cases[] = {
        {"image.png", QSize(32, 24), 0},
        {"image.bmp", QSize(16, 12), 0},
        {"video.mp4", QSize(64, 48), 1},
        {"video.mp4", QSize(10, 7), 1},
        {"clip.webm", QSize(24, 16), 1},
    };
    for (const Case& row : cases) {
        const QString path = media_test::file(QString::fromLatin1(row.name));
        REQUIRE_MEDIA(path);
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.size.width()) + "x"
                     + std::to_string(row.size.height()));
        const QByteArray expected = media_test::scaledFrames(path, row.size.width(), row.size.height());
        // Rows are expected without padding: 10x7 gives 10 * 7 * 4 = 280 bytes. Padding after the
        // 40-byte rows would fail the size check below.
        const int frameBytes = row.size.width() * row.size.height() * 4;
        // Without this check an empty output would pass the next one, since 0 % frameBytes is 0.
        ASSERT_GT(expected.size(), 0);
        ASSERT_EQ(expected.size() % frameBytes, 0);

        MediaReader reader;
        ASSERT_TRUE(reader.open(path));
        std::vector<Delivered> frames;
        const std::atomic<bool> stop{false};
        // The open end makes the reader run to the last frame, so frames still held back in the
        // decoder have to come out too for the counts to match.
        EXPECT_TRUE(reader.readFrames(0, INT64_MAX, row.size, collect(frames), &stop));
        ASSERT_EQ(qsizetype(frames.size()), expected.size() / frameBytes);
        for (size_t i = 0; i < frames.size(); ++i) {
            ASSERT_EQ(frames[i].format, Image::FormatRgb32);
            // Asserted before the pixels are compared, because largestDifference looks at the
            // common length alone and would miss a truncated frame.
            ASSERT_EQ(frames[i].bytes.size(), frameBytes);
            EXPECT_LE(largestDifference(frames[i].bytes, expected.mid(qsizetype(i) * frameBytes, frameBytes)), row.tolerance)
                << "frame " << i;
        }
    }
}

TEST(MediaReader, StillImageDeliversOneFrameAndThenDrains)
{
    for (const char* name : {"image.png", "image.bmp", "image.jpg", "image.jpeg"}) {
        const QString path = media_test::file(QString::fromLatin1(name));
        REQUIRE_MEDIA(path);
        SCOPED_TRACE(name);
        MediaReader reader;
        ASSERT_TRUE(reader.open(path));
        std::vector<Delivered> frames;
        // The invalid QSize() asks for the decoded size, so the 32x24 picture arrives as 32 * 24 *
        // 4 = 3072 bytes.
        EXPECT_TRUE(reader.readFrameAt(0, QSize(), collect(frames)));
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].position, 0);
        EXPECT_EQ(frames[0].bytes.size(), 32 * 24 * 4);
    }
}

TEST(MediaReader, ReadFrameAtDeliversTheFrameThatCoversThePosition)
{
    const QString path = media_test::file(QStringLiteral("video.mp4"));
    REQUIRE_MEDIA(path);
    MediaReader reader;
    ASSERT_TRUE(reader.open(path));
    // 10 frames per second: the frame at 350 ms starts at 300 ms.
    struct Row
    {
        qint64 position;
        qint64 expected;
    };
    // One reader serves the rows in this order, so the positions run forwards as well as backwards
    // (1550 to 200). 350 lies inside a frame, while 400 is exactly where one starts and must not
    // yield the frame before it.
    const Row rows[] = {{0, 0}, {350, 300}, {400, 400}, {1550, 1500}, {200, 200}, {1900, 1900}};
    for (const Row& row : rows) {
        std::vector<Delivered> frames;
        EXPECT_TRUE(reader.readFrameAt(row.position, QSize(8, 6), collect(frames))) << row.position;
        ASSERT_EQ(frames.size(), 1u) << row.position;
        EXPECT_EQ(frames[0].position, row.expected) << row.position;
    }
}

TEST(MediaReader, ReadingPastTheEndDrainsAndSeeksBack)
{
    const QString path = media_test::file(QStringLiteral("video.mp4"));
    REQUIRE_MEDIA(path);
    MediaReader reader;
    ASSERT_TRUE(reader.open(path));
    std::vector<Delivered> frames;
    // Puts the reader close to the end, so that the next read meets a decoder already in use.
    ASSERT_TRUE(reader.readFrameAt(1800, QSize(8, 6), collect(frames)));
    frames.clear();
    // No frame covers 5000 ms. The read that runs into the end still succeeds, but delivers
    // nothing and leaves the state at drained.
    EXPECT_TRUE(reader.readFrameAt(5000, QSize(8, 6), collect(frames)));
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(reader.decodeState(), 3);
    // Once drained, another read past the end fails instead of succeeding without a frame: the
    // same call gives true, then false.
    EXPECT_FALSE(reader.readFrameAt(5000, QSize(8, 6), collect(frames)));
    // Drained is not final: a position before the end makes the reader seek back and decode again.
    EXPECT_TRUE(reader.readFrameAt(500, QSize(8, 6), collect(frames)));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].position, 500);
}

TEST(MediaReader, InvalidRangesFailWithoutDecoding)
{
    const QString path = media_test::file(QStringLiteral("video.mp4"));
    REQUIRE_MEDIA(path);
    MediaReader reader;
    std::vector<Delivered> frames;
    const std::atomic<bool> stop{false};
    EXPECT_FALSE(reader.readFrames(0, 100, QSize(8, 6), collect(frames), &stop)) << "nothing open";
    ASSERT_TRUE(reader.open(path));
    EXPECT_FALSE(reader.readFrames(500, 100, QSize(8, 6), collect(frames), &stop));
    EXPECT_FALSE(reader.readFrames(-1, 100, QSize(8, 6), collect(frames), &stop));
    EXPECT_TRUE(frames.empty());
    // State 0 and no scaler show that the ranges were refused before any reading began, not after
    // a failed attempt.
    EXPECT_EQ(reader.decodeState(), 0);
    EXPECT_EQ(reader.scalerBuilds(), 0);
}

TEST(MediaReader, OutputSizesAreCheckedBeforeAllocation)
{
    const QString path = media_test::file(QStringLiteral("video.mp4"));
    REQUIRE_MEDIA(path);
    MediaReader reader;
    ASSERT_TRUE(reader.open(path));
    std::vector<Delivered> frames;
    // The first two sizes are one past the limit in one direction each, so both width and height
    // must be checked. The third would overflow 32-bit arithmetic if its area were computed before
    // the check.
    for (const QSize size : {QSize(MediaReader::MAX_DIMENSION + 1, 1), QSize(1, MediaReader::MAX_DIMENSION + 1),
                             QSize(0x7fffffff, 0x7fffffff)}) {
        EXPECT_FALSE(reader.readFrameAt(0, size, collect(frames))) << size.width() << "x" << size.height();
    }
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(reader.scalerBuilds(), 0);
}

TEST(MediaReader, TheScalerIsBuiltOncePerSize)
{
    const QString path = media_test::file(QStringLiteral("video.mp4"));
    REQUIRE_MEDIA(path);
    MediaReader reader;
    ASSERT_TRUE(reader.open(path));
    std::vector<Delivered> frames;
    ASSERT_TRUE(reader.readFrameAt(0, QSize(8, 6), collect(frames)));
    // Another position with the same size must reuse the scaler; only the change to 16x12 below
    // may build the second one.
    ASSERT_TRUE(reader.readFrameAt(100, QSize(8, 6), collect(frames)));
    EXPECT_EQ(reader.scalerBuilds(), 1);
    ASSERT_TRUE(reader.readFrameAt(200, QSize(16, 12), collect(frames)));
    EXPECT_EQ(reader.scalerBuilds(), 2);
    // The buffer has to follow the new size as well: 16 * 12 * 4 = 768 bytes. back() picks the
    // newest frame, as the vector still holds the two small ones.
    EXPECT_EQ(frames.back().bytes.size(), 16 * 12 * 4);
}

TEST(MediaReader, AStopFlagEndsTheReadWithTrue)
{
    const QString path = media_test::file(QStringLiteral("video.mp4"));
    REQUIRE_MEDIA(path);
    MediaReader reader;
    ASSERT_TRUE(reader.open(path));
    std::atomic<bool> stop{false};
    int delivered = 0;
    // The callback runs within readFrames, so the flag is set while the third frame is being
    // delivered. The poll before further decoding must then prevent a fourth, although the range
    // holds 20 frames (0 to 1900 ms in steps of 100).
    const MediaReader::FrameCallback callback = [&](qint64, const Image&) {
        if (++delivered == 3)
            stop = true;
    };
    EXPECT_TRUE(reader.readFrames(0, 1900, QSize(8, 6), callback, &stop));
    EXPECT_EQ(delivered, 3);
}

TEST(MediaReader, ARangeDeliversEveryFrameInIt)
{
    const QString path = media_test::file(QStringLiteral("video.mp4"));
    REQUIRE_MEDIA(path);
    MediaReader reader;
    ASSERT_TRUE(reader.open(path));
    std::vector<Delivered> frames;
    const std::atomic<bool> stop{false};
    // Both ends belong to the range: 1200 and 1500 are themselves frame starts and must be
    // delivered. Frames that have to be decoded on the way to 1200 must not reach the callback.
    ASSERT_TRUE(reader.readFrames(1200, 1500, QSize(8, 6), collect(frames), &stop));
    std::vector<qint64> positions;
    for (const Delivered& frame : frames)
        positions.push_back(frame.position);
    EXPECT_EQ(positions, (std::vector<qint64>{1200, 1300, 1400, 1500}));
}

// Media files are outside input: they are read as local files only.
TEST(MediaReader, OnlyTheNamedLocalFileIsOpened)
{
    const QString video = media_test::file(QStringLiteral("video.mp4"));
    REQUIRE_MEDIA(video);
    MediaReader reader;
    AudioReader audio;
    // A protocol prefix names no protocol: "concat:" would otherwise read the listed files.
    EXPECT_FALSE(reader.open(QStringLiteral("concat:") + video + QLatin1Char('|') + video));
    EXPECT_FALSE(audio.open(QStringLiteral("concat:") + video));
    // A playlist may not reach beyond local files.
    const QString playlist = media_test::folder() + QStringLiteral("/remote.m3u8");
    QFile list(playlist);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nhttp://127.0.0.1:9/segment.ts\n#EXT-X-ENDLIST\n");
    // Closing writes out what QFile still buffers; otherwise the reader could find an empty file
    // and refuse it for the wrong reason.
    list.close();
    EXPECT_FALSE(reader.open(playlist));
}

// A media file reads only itself: a playlist or a list of files that names another local
// file (in another folder, beside it, by an absolute name or a "file:" address) does not
// open, although the file it names does.
TEST(MediaReader, FilesNamedInsideAMediaFileAreNotRead)
{
    // This file has picture and sound, so neither reader can refuse what is made from it for lack
    // of a stream.
    const QString source = media_test::file(QStringLiteral("av.mp4"));
    REQUIRE_MEDIA(source);
    const QString elsewhere = media_test::folder() + QStringLiteral("/elsewhere");
    const QString lists = media_test::folder() + QStringLiteral("/lists");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(lists));
    const QString segment = elsewhere + QStringLiteral("/segment.ts");
    // Copies the streams into a transport stream without encoding them again. The test is isNull()
    // and not isEmpty(), because a successful run may print nothing at all.
    ASSERT_FALSE(media_test::runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", source, "-c", "copy", "-f",
                                                                "mpegts", segment})
                     .isNull());
    // QFile::copy does not overwrite, so a file left by an earlier run would make the copy below
    // fail.
    QFile::remove(lists + QStringLiteral("/beside.ts"));
    ASSERT_TRUE(QFile::copy(segment, lists + QStringLiteral("/beside.ts")));
    {
        // The counterpart to the refusals below: since both readers open the segment directly, a
        // refused list cannot be blamed on the segment's contents.
        MediaReader reader;
        AudioReader audio;
        ASSERT_TRUE(reader.open(segment)) << "the named file itself is readable";
        ASSERT_TRUE(audio.open(segment));
    }

    // Builds a complete playlist with one segment and an end mark, so that the rows using it
    // differ in nothing but the entry and the file name.
    const auto playlist = [](const QString& entry) {
        return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + entry.toUtf8()
            + "\n#EXT-X-ENDLIST\n";
    };
    struct Row
    {
        const char* what;
        QString name;
        QByteArray text;
    };
    // Relative entries start from the folder of the list, so "../elsewhere" leads from lists to
    // the segment. FFmpeg recognises formats by content as well as by name, which is why one
    // playlist is also stored as .mp4.
    const Row rows[] = {
        {"playlist naming a file up and across", QStringLiteral("up.m3u8"), playlist(QStringLiteral("../elsewhere/segment.ts"))},
        {"playlist naming an absolute path", QStringLiteral("absolute.m3u8"), playlist(segment)},
        {"playlist naming a file: address", QStringLiteral("address.m3u8"), playlist(QStringLiteral("file:") + segment)},
        {"playlist naming a file beside it", QStringLiteral("beside.m3u8"), playlist(QStringLiteral("beside.ts"))},
        {"playlist under another extension", QStringLiteral("disguised.mp4"), playlist(segment)},
        {"concatenation list", QStringLiteral("list.ffconcat"),
         "ffconcat version 1.0\nfile '" + segment.toUtf8() + "'\n"},
        {"concatenation list naming a file beside it", QStringLiteral("beside.ffconcat"),
         QByteArray("ffconcat version 1.0\nfile beside.ts\n")},
    };
    for (const Row& row : rows) {
        const QString path = lists + QLatin1Char('/') + row.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << row.what;
        file.write(row.text);
        file.close();
        // New readers for every row, so that no state from the row before can influence the
        // result.
        MediaReader reader;
        AudioReader audio;
        EXPECT_FALSE(reader.open(path)) << row.what;
        EXPECT_FALSE(audio.open(path)) << row.what;
    }
}

TEST(MediaReader, AnImageNameIsNeverASequencePattern)
{
    const QString png = media_test::file(QStringLiteral("image.png"));
    REQUIRE_MEDIA(png);
    // A file literally named with a number pattern, beside files that the pattern matches.
    const QString dir = media_test::folder() + QStringLiteral("/sequence");
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile::remove(dir + QStringLiteral("/frame%d.png"));
    ASSERT_TRUE(QFile::copy(png, dir + QStringLiteral("/frame%d.png")));
    // Makes frame0.png to frame2.png, which the pattern would match. They measure 20x10 and the
    // literally named file 32x24, so the frame size tells which was opened.
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(media_test::runTool(QStringLiteral("ffmpeg"),
                                         {"-v", "error", "-y", "-f", "lavfi", "-i", "color=red:size=20x10", "-frames:v",
                                          "1", dir + QStringLiteral("/frame%1.png").arg(i)})
                         .isNull());
    }
    MediaReader reader;
    ASSERT_TRUE(reader.open(dir + QStringLiteral("/frame%d.png")));
    EXPECT_EQ(reader.frameSize(), QSize(32, 24));
    std::vector<Delivered> frames;
    const std::atomic<bool> stop{false};
    // Reading to the open end would bring up further frames if the name were taken for a sequence.
    EXPECT_TRUE(reader.readFrames(0, INT64_MAX, QSize(), collect(frames), &stop));
    EXPECT_EQ(frames.size(), 1u);
}

TEST(MediaReader, CloseIsSafeTwiceAndReopenWorks)
{
    const QString path = media_test::file(QStringLiteral("video.mp4"));
    const QString png = media_test::file(QStringLiteral("image.png"));
    REQUIRE_MEDIA(path);
    REQUIRE_MEDIA(png);
    MediaReader reader;
    ASSERT_TRUE(reader.open(path));
    std::vector<Delivered> frames;
    ASSERT_TRUE(reader.readFrameAt(0, QSize(8, 6), collect(frames)));
    reader.close();
    reader.close();
    EXPECT_EQ(reader.decodeState(), 0xFF);
    // A closed reader must refuse the read rather than use the decoder it has freed.
    EXPECT_FALSE(reader.readFrameAt(0, QSize(8, 6), collect(frames)));
    ASSERT_TRUE(reader.open(png));
    // There is no close() in between: open() itself has to drop the image, and the size below must
    // be the video's 64x48, not the image's 32x24.
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.frameSize(), QSize(64, 48));
}

// Where FFmpeg's libraries are missing or of another major version, no file opens and the
// reason names the library and what is wrong with it, in words a user reads; the libraries
// the program was built for load and give no reason.
TEST(MediaLibraries, AMissingOrForeignLibrarySaysWhyNoFileOpens)
{
    const QString path = media_test::file(QStringLiteral("image.png"));
    REQUIRE_MEDIA(path);
    const std::array<const char*, 4> built = MediaLibraries::builtSonames();
    // Checks the real libraries first, so that a computer without them fails here and not in a row
    // about a replaced one.
    ASSERT_TRUE(MediaLibraries::unavailableReason().isEmpty()) << MediaLibraries::unavailableReason().toStdString();
    struct Row
    {
        const char* what;
        std::array<const char*, 4> sonames;
        const char* reasonStart; // empty: loaded
    };
    // A failing row replaces one entry and keeps the other three, so the reason must name exactly
    // the replaced library. Index 2 is avcodec and index 3 avformat.
    const Row rows[] = {
        {"the built libraries", built, ""},
        {"avcodec missing", {built[0], built[1], "libavcodec-not-installed.so.59", built[3]},
         "FFmpeg's library libavcodec-not-installed.so.59 is missing or of another major version than this program "
         "needs ("},
        {"avformat of another major version", {built[0], built[1], built[2], "libavformat.so.1"},
         "FFmpeg's library libavformat.so.1 is missing or of another major version than this program needs ("},
        // A library of the wrong kind in avcodec's place lacks avcodec's functions.
        {"avutil where avcodec belongs", {built[0], built[1], built[0], built[3]},
         "FFmpeg's library libavutil.so."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        {
            // The inner braces end this object's life before the checks further down, because its
            // destructor is what brings the earlier libraries back.
            MediaLibraries::ScopedLoadForTests load(row.sonames);
            const QString reason = MediaLibraries::unavailableReason();
            // An empty reasonStart marks a row that must load. It needs this separate branch,
            // because startsWith() is true of any text when given an empty string.
            const bool loads = std::strlen(row.reasonStart) == 0;
            if (loads)
                EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
            else
                EXPECT_TRUE(reason.startsWith(QString::fromLatin1(row.reasonStart))) << reason.toStdString();
            MediaReader reader;
            EXPECT_EQ(reader.open(path), loads);
            AudioReader audio;
            EXPECT_FALSE(audio.open(path)) << "a picture has no sound, loaded or not";
        }
        // The scope restores the libraries as they were.
        MediaReader reader;
        // Opening the same image again shows that a failed load is not remembered beyond its
        // scope.
        EXPECT_TRUE(reader.open(path));
        EXPECT_TRUE(MediaLibraries::unavailableReason().isEmpty());
    }
    // The same set as in the last row, this time for the part of the reason that the row leaves
    // unchecked. libavutil itself loads, but av_packet_alloc belongs to libavcodec, so the lookup
    // of that function fails and must be named. The object lives to the end of the test and then
    // restores the libraries.
    MediaLibraries::ScopedLoadForTests foreign({built[0], built[1], built[0], built[3]});
    EXPECT_TRUE(MediaLibraries::unavailableReason().contains(QStringLiteral("lacks the function av_packet_alloc")))
        << MediaLibraries::unavailableReason().toStdString();
}
