#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <QtCore/QSize>
#include <QtCore/QString>

#include "core/image.h"

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace media_reader_ffmpeg {
struct Functions;
}

// FFmpeg's libraries, which the readers load when a media file is first opened.
class MediaLibraries
{
public:
    // Why no media file can be read on this computer, in words a user reads: one of
    // FFmpeg's libraries is missing or of another major version than the program was built
    // for. Empty when they are loaded. Loads them on the first call, as a first open does.
    static QString unavailableReason();
    // The sonames the program was built for: avutil, swscale, avcodec, avformat.
    static std::array<const char*, 4> builtSonames();

    // For tests: while it lives, whether files open and the reason above are those of a
    // load of these sonames (in the order of builtSonames); what was loaded before stays.
    class ScopedLoadForTests
    {
    public:
        explicit ScopedLoadForTests(const std::array<const char*, 4>& sonames);
        ~ScopedLoadForTests();
        ScopedLoadForTests(const ScopedLoadForTests&) = delete;
        ScopedLoadForTests& operator=(const ScopedLoadForTests&) = delete;

    private:
        std::unique_ptr<media_reader_ffmpeg::Functions> m_load;
        const media_reader_ffmpeg::Functions* m_previous = nullptr;
    };
};

// Opens a video or still-image file and delivers its decoded frames scaled to a requested
// size. Media files come from anywhere: they are opened through the local-file protocol
// only, an image is never taken for a numbered image sequence, and every size is checked
// before anything is allocated for it.
//
// A reader is used by one thread at a time; positions are milliseconds. A delivered Image
// borrows the reader's scaled buffer: it stays valid until the next delivery, the next
// change of the output size or close().
class MediaReader
{
public:
    // (position in milliseconds, frame); an empty callback is not called.
    using FrameCallback = std::function<void(qint64, const Image&)>;

    // The largest frame, either way, that the reader decodes or scales to.
    static constexpr int MAX_DIMENSION = 16384;

    MediaReader() = default;
    ~MediaReader();
    MediaReader(const MediaReader&) = delete;
    MediaReader& operator=(const MediaReader&) = delete;

    // Closes what is open, then opens the file. False leaves the reader closed.
    bool open(const QString& path);
    // Safe to call twice.
    void close();

    // The video decoder's short name; empty when nothing is open.
    QString codecName() const;
    // Average frames per second; 0 when unknown or nothing is open.
    double frameRate() const;
    // Milliseconds; 0 when nothing is open.
    qint64 duration() const;
    // kbit/s of the video decoder; 0 when nothing is open.
    double bitRate() const;
    // Decoded frame size; (0, 0) when nothing is open.
    QSize frameSize() const;
    // The chosen audio stream, -1 when the file has none.
    int audioStream() const { return m_audioStreamIndex; }
    bool isOpen() const { return m_formatContext && m_decoderContext; }

    // Delivers the frame that covers the position. True also when nothing is left there.
    bool readFrameAt(qint64 position, const QSize& size, const FrameCallback& callback);
    // Delivers every frame from `from` to `to`; the stop flag, polled once per decoder
    // iteration, ends the read early with true. It is usually a cancel flag set by another
    // thread, hence atomic. An invalid size means the frame size.
    bool readFrames(qint64 from, qint64 to, const QSize& size, const FrameCallback& callback,
                    const std::atomic<bool>* stop);

    // The decode state: 0 opened, 1 reading, 2 draining, 3 drained, 0xFF closed or a
    // failed seek. For tests and diagnostics.
    uint8_t decodeState() const { return m_decodeState; }
    // How often a scaler was built since the reader was made.
    int scalerBuilds() const { return m_scalerBuilds; }

private:
    bool decodeRange(qint64 from, qint64 to, const QSize& size, const FrameCallback& callback,
                     const std::atomic<bool>* stop);
    bool setOutputSize(const QSize& size);
    void deliverFrame(const QSize& size, const FrameCallback& callback);
    bool seek(int64_t timestamp);
    void freeScaler();
    static int guessColourSpace(int width, int height);

    QString m_path;
    AVFormatContext* m_formatContext = nullptr;
    AVCodecContext* m_decoderContext = nullptr;
    const AVCodec* m_decoder = nullptr;
    int m_videoStreamIndex = -1;
    int m_audioStreamIndex = -1;
    AVFrame* m_decodedFrame = nullptr;
    int32_t m_outputFormat = Image::FormatRgb32;
    bool m_adjustColourSpace = true;
    AVFrame* m_scaledFrame = nullptr;
    SwsContext* m_scaler = nullptr;
    QSize m_outputSize;
    uint8_t* m_scaledBuffer = nullptr;
    int64_t m_frameDuration = 1;
    AVPacket* m_packet = nullptr;
    int64_t m_lastPosition = INT64_MAX;
    uint8_t m_decodeState = 0xFF;
    Image m_image;
    double m_minimumDuration = 2.5e-05;
    int m_scalerBuilds = 0;
    // What the scaler was built to read.
    QSize m_scalerSource;
    int m_scalerSourceFormat = -1;
};

// Opens a file for its audio stream alone and reports what the metadata needs; it decodes
// no samples. Files are opened as MediaReader opens them.
class AudioReader
{
public:
    AudioReader() = default;
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    bool open(const QString& path);
    void close();

    // The audio decoder's short name; empty when none is open.
    QString codecName() const;
    // Milliseconds; 0 when nothing is open.
    qint64 duration() const;
    // Hz; 0 when nothing is open.
    int sampleRate() const;

private:
    int m_audioStreamIndex = -1;
    AVFormatContext* m_formatContext = nullptr;
    AVCodecContext* m_decoderContext = nullptr;
    const AVCodec* m_decoder = nullptr;
    AVFrame* m_decodedFrame = nullptr;
};
