#pragma once

#include <map>
#include <memory>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

// Media made by Debian's ffmpeg command for the tests, once per test executable, in a
// temporary folder. Tests skip when the command is missing (the README's test command
// installs it).
namespace media_test {

// Whether ffmpeg and ffprobe are on the path.
bool toolsAvailable();

// Runs ffmpeg (or ffprobe) with the arguments; its standard output, or a null array when
// it failed.
QByteArray runTool(const QString& tool, const QStringList& arguments);

// The files below, made on first use; empty when ffmpeg is missing or failed.
//   "video.mp4"   H.264, 64 x 48, 10 frames/s, 2 s, a key frame every 5 frames
//   "av.mp4"      the same picture with an AAC sine tone
//   "image.png"   one 32 x 24 test picture, "image.bmp" the same as BMP, "image.jpg" and
//                 "image.jpeg" as JPEG
//   "audio.mp3"   1.5 s sine tone
//   "cover.mp3"   the tone with the PNG attached as cover art
//   "clip.webm"   VP8, 48 x 32, 25 frames/s, 1 s
//   "anim.gif"    a short animation
QString file(const QString& name);
// The folder that holds them.
QString folder();

// ffprobe's "key=value" lines for the first video (or audio) stream.
std::map<QString, QString> probeStream(const QString& path, bool audio);
// ffmpeg's own scale of every frame of the file to the size, as BGRA rows.
QByteArray scaledFrames(const QString& path, int width, int height);

} // namespace media_test
