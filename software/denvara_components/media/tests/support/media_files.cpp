/*
 * Makes small video, image and audio files by running ffmpeg and gives tests their paths, along
 * with ffprobe values and raw frames to compare results with. file() goes through makeFile(),
 * which looks the name up in a process-wide record, runs ffmpeg through runTool() on a miss and
 * remembers the outcome. The files share one temporary folder that lives in a function-local
 * static and is removed with it at normal process exit. probeStream() and scaledFrames() work on
 * the path they are given and keep no state.
 */
#include "media_files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

namespace media_test {

namespace {

// A name maps to false when making it failed, so a failure is remembered and not tried again.
struct Made
{
    QTemporaryDir dir;
    std::map<QString, bool> ok;
};

// Success is a non-null result, not a non-empty one: ffmpeg prints nothing here when it writes to
// a file. "-y" keeps it from asking before it overwrites.
bool make(const QString& output, const QStringList& arguments)
{
    QStringList all{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    all += arguments;
    all += folder() + QLatin1Char('/') + output;
    return !runTool(QStringLiteral("ffmpeg"), all).isNull();
}

// Built on the first call, so no folder appears until a file or the folder's path is asked for.
Made& made()
{
    static Made instance;
    return instance;
}

// One generated input. ffmpeg applies options to the next file named, so output options must
// follow the inputs; two of these lists joined give inputs 0 and 1.
QStringList lavfi(const char* source)
{
    return QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QString::fromLatin1(source)};
}

// Makes one file on first use (ctest runs each test in a process of its own, so only what
// a test asks for is made).
bool makeFile(const QString& name)
{
    Made& files = made();
    const auto known = files.ok.find(name);
    if (known != files.ok.end())
        return known->second;
    // Stays false for an unknown name, which is then recorded like a failed one.
    bool ok = false;
    if (toolsAvailable() && files.dir.isValid()) {
        const QString dir = files.dir.path();
        if (name == QLatin1String("video.mp4")) {
            // The source has no end, so "-t" sets the length. At 10 frames/s, "-g 5" allows at
            // most half a second between key frames, and "-bf 0" leaves out B-frames, so stored
            // order is display order.
            ok = make(name, lavfi("testsrc=size=64x48:rate=10")
                                << "-t" << "2" << "-c:v" << "libx264" << "-pix_fmt" << "yuv420p" << "-g" << "5" << "-bf" << "0");
        } else if (name == QLatin1String("av.mp4")) {
            ok = make(name, lavfi("testsrc=size=64x48:rate=10") + lavfi("sine=frequency=440")
                                << "-t" << "2" << "-c:v" << "libx264" << "-pix_fmt" << "yuv420p" << "-c:a" << "aac");
        } else if (name == QLatin1String("image.png") || name == QLatin1String("image.bmp")
                   || name == QLatin1String("image.jpg") || name == QLatin1String("image.jpeg")) {
            ok = make(name, lavfi("testsrc=size=32x24") << "-frames:v" << "1");
        } else if (name == QLatin1String("audio.mp3")) {
            ok = make(name, lavfi("sine=frequency=440") << "-t" << "1.5" << "-c:a" << "libmp3lame");
        } else if (name == QLatin1String("cover.mp3")) {
            // Both ingredients are made first, by recursion, and then copied without encoding
            // again. The two "-map" options keep both inputs, and the disposition marks the
            // picture as a cover rather than a video track.
            ok = makeFile(QStringLiteral("audio.mp3")) && makeFile(QStringLiteral("image.png"))
                && make(name, QStringList{"-i", dir + "/audio.mp3", "-i", dir + "/image.png", "-map", "0", "-map", "1",
                                          "-c", "copy", "-disposition:v", "attached_pic"});
        } else if (name == QLatin1String("clip.webm")) {
            ok = make(name, lavfi("testsrc=size=48x32:rate=25") << "-t" << "1" << "-c:v" << "libvpx");
        } else if (name == QLatin1String("anim.gif")) {
            ok = make(name, lavfi("testsrc=size=32x24:rate=10") << "-t" << "0.5");
        }
    }
    files.ok[name] = ok;
    return ok;
}

} // namespace

bool toolsAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty();
}

QByteArray runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // A tool that can't start or runs longer than 60 s counts as failed; the QProcess destructor
    // ends one still running.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    QByteArray output = process.readAllStandardOutput();
    // Null is kept for failure, so a successful run without output must return an empty array that
    // is not null.
    if (output.isNull())
        output = QByteArray("");
    return output;
}

QString folder()
{
    return made().dir.path();
}

QString file(const QString& name)
{
    return makeFile(name) ? made().dir.path() + QLatin1Char('/') + name : QString();
}

std::map<QString, QString> probeStream(const QString& path, bool audio)
{
    std::map<QString, QString> values;
    // A key printed for both the stream and the container, such as duration, keeps the value
    // printed last.
    const QByteArray output = runTool(
        QStringLiteral("ffprobe"),
        {"-v", "error", "-select_streams", audio ? "a:0" : "v:0", "-show_entries",
         "stream=codec_name,width,height,avg_frame_rate,bit_rate,duration,sample_rate:format=duration", "-of",
         "default=noprint_wrappers=1", path});
    for (const QByteArray& line : output.split('\n')) {
        // "width=64" splits at index 5 into "width" and "64". Lines without a key are skipped, so
        // a failed run gives an empty map.
        const int equals = line.indexOf('=');
        if (equals > 0)
            values[QString::fromUtf8(line.left(equals))] = QString::fromUtf8(line.mid(equals + 1)).trimmed();
    }
    return values;
}

QByteArray scaledFrames(const QString& path, int width, int height)
{
    // The reader's scaler: bicubic, full chroma, accurate rounding, limited-range BT.601
    // YUV in (small frames without a stated colour space), full-range RGB out.
    const QString filter = QStringLiteral("scale=%1:%2:flags=bicubic+full_chroma_int+accurate_rnd"
                                          ":in_color_matrix=bt601:in_range=tv:out_range=pc")
                               .arg(width)
                               .arg(height);
    // Frames follow each other without headers, 4 bytes a pixel: at 32 x 24 each takes 3072 bytes.
    return runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-vf", filter, "-pix_fmt", "bgra", "-f",
                                              "rawvideo", "-"});
}

} // namespace media_test
