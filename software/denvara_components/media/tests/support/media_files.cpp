#include "media_files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

namespace media_test {

namespace {

struct Made
{
    QTemporaryDir dir;
    std::map<QString, bool> ok;
};

bool make(const QString& output, const QStringList& arguments)
{
    QStringList all{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    all += arguments;
    all += folder() + QLatin1Char('/') + output;
    return !runTool(QStringLiteral("ffmpeg"), all).isNull();
}

Made& made()
{
    static Made instance;
    static bool done = false;
    if (done)
        return instance;
    done = true;
    if (!toolsAvailable() || !instance.dir.isValid())
        return instance;
    const auto lavfi = [](const char* source) {
        return QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QString::fromLatin1(source)};
    };
    const QString dir = instance.dir.path();
    QStringList video = lavfi("testsrc=size=64x48:rate=10");
    video += {"-t", "2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "5", "-bf", "0"};
    instance.ok["video.mp4"] = make("video.mp4", video);
    QStringList av = lavfi("testsrc=size=64x48:rate=10") + lavfi("sine=frequency=440");
    av += {"-t", "2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"};
    instance.ok["av.mp4"] = make("av.mp4", av);
    instance.ok["image.png"] = make("image.png", lavfi("testsrc=size=32x24") + QStringList{"-frames:v", "1"});
    instance.ok["image.bmp"] = make("image.bmp", lavfi("testsrc=size=32x24") + QStringList{"-frames:v", "1"});
    instance.ok["audio.mp3"] = make("audio.mp3", lavfi("sine=frequency=440") + QStringList{"-t", "1.5", "-c:a", "libmp3lame"});
    instance.ok["cover.mp3"] = instance.ok["audio.mp3"] && instance.ok["image.png"]
        && make("cover.mp3", {"-i", dir + "/audio.mp3", "-i", dir + "/image.png", "-map", "0", "-map", "1", "-c",
                              "copy", "-disposition:v", "attached_pic"});
    instance.ok["clip.webm"] = make("clip.webm", lavfi("testsrc=size=48x32:rate=25") + QStringList{"-t", "1", "-c:v", "libvpx"});
    instance.ok["anim.gif"] = make("anim.gif", lavfi("testsrc=size=32x24:rate=10") + QStringList{"-t", "0.5"});
    return instance;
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
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    QByteArray output = process.readAllStandardOutput();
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
    Made& files = made();
    const auto found = files.ok.find(name);
    return found != files.ok.end() && found->second ? files.dir.path() + QLatin1Char('/') + name : QString();
}

std::map<QString, QString> probeStream(const QString& path, bool audio)
{
    std::map<QString, QString> values;
    const QByteArray output = runTool(
        QStringLiteral("ffprobe"),
        {"-v", "error", "-select_streams", audio ? "a:0" : "v:0", "-show_entries",
         "stream=codec_name,width,height,avg_frame_rate,bit_rate,duration,sample_rate:format=duration", "-of",
         "default=noprint_wrappers=1", path});
    for (const QByteArray& line : output.split('\n')) {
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
    return runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-vf", filter, "-pix_fmt", "bgra", "-f",
                                              "rawvideo", "-"});
}

} // namespace media_test
