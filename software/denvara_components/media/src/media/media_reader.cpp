#include "media/media_reader.h"

#include <atomic>
#include <cstdarg>
#include <cstring>

#include <dlfcn.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QtGlobal>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/macros.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
#include <libswscale/version.h>
}


// FFmpeg and the libraries it brings (about a hundred: codecs, hardware decoders, their
// own dependencies) are loaded when a media file is first opened, not when the program
// starts: most sessions never read one, and linking them at start cost a good part of the
// start. They are found by their sonames, those of the headers built against, through the
// dynamic loader's usual search, as the program's own dependencies are. Once loaded they
// stay for the life of the process.
namespace media_reader_ffmpeg {

enum Library
{
    Avutil,
    Swscale,
    Avcodec,
    Avformat,
    LibraryCount
};

#define KORVEL_FFMPEG_FUNCTIONS(X) \
    X(Avutil, av_channel_layout_default) \
    X(Avutil, av_channel_layout_uninit) \
    X(Avutil, av_dict_copy) \
    X(Avutil, av_dict_free) \
    X(Avutil, av_dict_set) \
    X(Avutil, av_frame_alloc) \
    X(Avutil, av_frame_free) \
    X(Avutil, av_frame_unref) \
    X(Avutil, av_freep) \
    X(Avutil, av_image_check_size) \
    X(Avutil, av_image_fill_arrays) \
    X(Avutil, av_image_get_buffer_size) \
    X(Avutil, av_log_default_callback) \
    X(Avutil, av_log_set_callback) \
    X(Avutil, av_malloc) \
    X(Avutil, av_rescale) \
    X(Swscale, sws_freeContext) \
    X(Swscale, sws_getCoefficients) \
    X(Swscale, sws_getContext) \
    X(Swscale, sws_scale) \
    X(Swscale, sws_setColorspaceDetails) \
    X(Avcodec, av_packet_alloc) \
    X(Avcodec, av_packet_free) \
    X(Avcodec, av_packet_unref) \
    X(Avcodec, avcodec_alloc_context3) \
    X(Avcodec, avcodec_find_decoder) \
    X(Avcodec, avcodec_flush_buffers) \
    X(Avcodec, avcodec_free_context) \
    X(Avcodec, avcodec_open2) \
    X(Avcodec, avcodec_parameters_to_context) \
    X(Avcodec, avcodec_receive_frame) \
    X(Avcodec, avcodec_send_packet) \
    X(Avformat, av_find_input_format) \
    X(Avformat, av_probe_input_buffer2) \
    X(Avformat, av_read_frame) \
    X(Avformat, avformat_alloc_context) \
    X(Avformat, avformat_close_input) \
    X(Avformat, avformat_find_stream_info) \
    X(Avformat, avformat_open_input) \
    X(Avformat, avformat_seek_file) \
    X(Avformat, avio_closep) \
    X(Avformat, avio_open2)

struct Functions
{
#define KORVEL_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    KORVEL_FFMPEG_FUNCTIONS(KORVEL_FFMPEG_POINTER)
#undef KORVEL_FFMPEG_POINTER
    // False when a library or one of its functions could not be loaded: no file opens then.
    bool loaded = false;
    // Why not, in words a user reads; empty once loaded.
    QString reason;
};

std::atomic<bool> loadedFlag{false};

// While a test's scoped load lives, its outcome answers whether files can be read.
std::atomic<const Functions*> testedLoad{nullptr};

const char* const builtSonames[LibraryCount] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

QString translated(const char* text)
{
    return QCoreApplication::translate("MediaReader", text);
}

// The scaler warns about this for every full-range YUV source although the reader sets the
// range itself.
constexpr const char* droppedLogMessage = "deprecated pixel format used, make sure you did set range correctly\n";

// Set before the filter goes in.
decltype(&::av_log_default_callback) defaultLogCallback = nullptr;

void logFilter(void* context, int level, const char* format, va_list arguments)
{
    if (format && std::strcmp(format, droppedLogMessage) == 0)
        return;
    defaultLogCallback(context, level, format, arguments);
}

// Loads the libraries of the sonames (avutil, swscale, avcodec, avformat, in that order)
// and resolves every function; the first failure ends the load with its reason.
Functions load(const char* const* sonames)
{
    void* handles[LibraryCount] = {};
    for (int library = 0; library < LibraryCount; ++library) {
        handles[library] = dlopen(sonames[library], RTLD_NOW | RTLD_LOCAL);
        if (!handles[library]) {
            const char* error = dlerror();
            const QString detail = QString::fromLocal8Bit(error ? error : sonames[library]);
            qWarning("Media files cannot be read: %s", qPrintable(detail));
            Functions failed;
            failed.reason = translated("FFmpeg's library %1 is missing or of another major version than this "
                                       "program needs (%2)")
                                .arg(QString::fromLatin1(sonames[library]), detail);
            return failed;
        }
    }
    Functions functions;
#define KORVEL_FFMPEG_RESOLVE(library, name)                                                             \
    functions.name = reinterpret_cast<decltype(&::name)>(dlsym(handles[library], #name));              \
    if (!functions.name && functions.reason.isEmpty()) {                                                 \
        qWarning("Media files cannot be read: %s lacks %s", sonames[library], #name);                   \
        functions.reason = translated("FFmpeg's library %1 lacks the function %2: it is of another "      \
                                      "version than this program needs")                                 \
                               .arg(QString::fromLatin1(sonames[library]), QLatin1String(#name));          \
    }
    KORVEL_FFMPEG_FUNCTIONS(KORVEL_FFMPEG_RESOLVE)
#undef KORVEL_FFMPEG_RESOLVE
    if (!functions.reason.isEmpty()) {
        Functions failed;
        failed.reason = functions.reason;
        return failed;
    }
    functions.loaded = true;
    return functions;
}

} // namespace media_reader_ffmpeg

namespace {

// FFmpeg's functions, the libraries loaded on the first call (from any thread).
const media_reader_ffmpeg::Functions& av()
{
    static const media_reader_ffmpeg::Functions functions = [] {
        media_reader_ffmpeg::Functions loaded = media_reader_ffmpeg::load(media_reader_ffmpeg::builtSonames);
        if (loaded.loaded) {
            // The FFmpeg log callback is process-wide: swapping it around each scaler
            // creation would race between readers on other threads, so the filter goes in
            // once and stays.
            media_reader_ffmpeg::defaultLogCallback = loaded.av_log_default_callback;
            loaded.av_log_set_callback(&media_reader_ffmpeg::logFilter);
        }
        media_reader_ffmpeg::loadedFlag.store(loaded.loaded, std::memory_order_release);
        return loaded;
    }();
    return functions;
}

// Whether files can be opened: the libraries are in (or, under a test's scoped load, that
// load succeeded).
bool canOpenFiles()
{
    if (const media_reader_ffmpeg::Functions* tested = media_reader_ffmpeg::testedLoad.load())
        return tested->loaded && av().loaded;
    return av().loaded;
}

// Whether the libraries are in, without loading them: a reader that never opened a file
// has nothing of FFmpeg's to free.
bool ffmpegLoaded()
{
    return media_reader_ffmpeg::loadedFlag.load(std::memory_order_acquire);
}

} // namespace

namespace media_reader_detail {




struct OutputFormat
{
    int32_t imageFormat;
    AVPixelFormat pixelFormat;
    int flags;
    bool fullRange;
};

constexpr int packedFlags = SWS_BICUBIC | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND;
constexpr int planarFlags = SWS_BICUBIC | SWS_ACCURATE_RND;

constexpr OutputFormat outputFormats[] = {
    {Image::FormatRgb32, AV_PIX_FMT_BGRA, packedFlags, true},
    {Image::FormatArgb32, AV_PIX_FMT_ARGB, packedFlags, true},
    {Image::FormatYuv420, AV_PIX_FMT_YUV420P, planarFlags, false},
    {Image::FormatYuv422, AV_PIX_FMT_YUV422P, planarFlags, false},
    {Image::FormatYuv444, AV_PIX_FMT_YUV444P, planarFlags, false},
};

const OutputFormat* findOutputFormat(int32_t imageFormat)
{
    for (const OutputFormat& format : outputFormats) {
        if (format.imageFormat == imageFormat)
            return &format;
    }
    return nullptr;
}

bool validDimensions(int width, int height)
{
    return width > 0 && height > 0 && width <= MediaReader::MAX_DIMENSION && height <= MediaReader::MAX_DIMENSION
        && av().av_image_check_size(unsigned(width), unsigned(height), 0, nullptr) >= 0;
}

// Demuxers that read further files named inside the one given: playlists, concatenation
// lists and compositions. A media file is read on its own, so these are refused before
// they read their list.
constexpr const char* referringDemuxers[] = {"hls", "dash", "concat", "imf"};

bool refersToOtherFiles(const AVInputFormat* format)
{
    for (const char* name : referringDemuxers) {
        if (std::strcmp(format->name, name) == 0)
            return true;
    }
    return false;
}

// Demuxers that read a single picture as a stream of unknown length, so that the file would
// have no duration and be refused. The image2 demuxer reads the same picture as one frame
// of known length.
constexpr const char* stillImagePipes[] = {"png_pipe", "bmp_pipe", "jpeg_pipe"};

bool isStillImagePipe(const AVInputFormat* format)
{
    for (const char* name : stillImagePipes) {
        if (std::strcmp(format->name, name) == 0)
            return true;
    }
    return false;
}

// Opens, for a demuxer, the file being read and nothing else: a demuxer that reads a
// reference to another file (a segment, an external track) is refused it.
int openOnlyTheFileItself(AVFormatContext* context, AVIOContext** pb, const char* url, int flags, AVDictionary** options)
{
    if (!context->url || !url || std::strcmp(url, context->url) != 0 || (flags & AVIO_FLAG_WRITE))
        return AVERROR(EPERM);
    AVDictionary* own = nullptr;
    if (options)
        av().av_dict_copy(&own, *options, 0);
    av().av_dict_set(&own, "protocol_whitelist", "file", 0);
    const int result = av().avio_open2(pb, url, flags, &context->interrupt_callback, &own);
    av().av_dict_free(&own);
    return result;
}

// The demuxer for the file at url, chosen from its first bytes and its name as FFmpeg
// would choose it, before any demuxer reads it.
int probeLocalFormat(const QByteArray& url, const AVInputFormat** format)
{
    AVIOContext* pb = nullptr;
    AVDictionary* options = nullptr;
    av().av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = av().avio_open2(&pb, url.constData(), AVIO_FLAG_READ, nullptr, &options);
    av().av_dict_free(&options);
    if (result < 0)
        return result;
    result = av().av_probe_input_buffer2(pb, format, url.constData(), nullptr, 0, 0);
    av().avio_closep(&pb);
    return result < 0 ? result : 0;
}

// Opens a media file as a local file and nothing else, and only that file: the "file:"
// prefix keeps a name such as "http://..." or "concat:..." from choosing a protocol, the
// demuxer is chosen first so that one that reads other files named inside this one
// (a playlist) is refused, any nested open is refused by openOnlyTheFileItself, and an
// image is read by the image2 demuxer as that one file, never as the start of a numbered
// sequence.
int openLocalInput(AVFormatContext** context, const QString& path)
{
    if (path.isEmpty())
        return AVERROR(EINVAL);
    if (!canOpenFiles())
        return AVERROR(ENOSYS);
    const QByteArray url = QByteArrayLiteral("file:") + path.toUtf8();
    const AVInputFormat* format = nullptr;
    if (const int probed = probeLocalFormat(url, &format); probed < 0)
        return probed;
    if (!format || refersToOtherFiles(format))
        return AVERROR(EPERM);
    if (isStillImagePipe(format))
        format = av().av_find_input_format("image2");

    *context = av().avformat_alloc_context();
    if (!*context)
        return AVERROR(ENOMEM);
    (*context)->io_open = &openOnlyTheFileItself;
    AVDictionary* options = nullptr;
    av().av_dict_set(&options, "protocol_whitelist", "file", 0);
    // A name such as "frame%d.png" would otherwise be read as a numbered sequence.
    av().av_dict_set(&options, "pattern_type", "none", 0);
    // On failure the context is freed and the pointer cleared.
    const int result = av().avformat_open_input(context, url.constData(), format, &options);
    av().av_dict_free(&options);
    return result;
}

int openDecoder(AVCodecContext* context, const AVCodec* decoder)
{
    // Frames are always reference counted since FFmpeg 5, so only the thread count is set.
    AVDictionary* options = nullptr;
#if defined(__SANITIZE_THREAD__)
    // Debian's FFmpeg is not built with the thread sanitizer, and its frame threads hand
    // packets and pictures to each other through atomics of their own, which it cannot see:
    // a thread-sanitizer build decodes on the calling thread, to the same pictures, so that
    // what it reports is this program's.
    av().av_dict_set(&options, "threads", "1", 0);
#else
    av().av_dict_set(&options, "threads", "auto", 0);
#endif
    const int result = av().avcodec_open2(context, decoder, &options);
    av().av_dict_free(&options);
    return result;
}

bool validTimeBase(const AVRational& timeBase)
{
    return timeBase.num > 0 && timeBase.den > 0;
}

} // namespace media_reader_detail

MediaReader::~MediaReader()
{
    if (m_formatContext && m_decoderContext)
        close();
    else
        freeScaler();
}

bool MediaReader::open(const QString& path)
{
    using namespace media_reader_detail;
    if (m_formatContext && m_decoderContext)
        close();
    m_path = path;
    const auto fail = [this] {
        close();
        return false;
    };

    if (openLocalInput(&m_formatContext, path) < 0)
        return fail();
    const char* formatName = m_formatContext->iformat ? m_formatContext->iformat->name : "";
    if (std::strcmp(formatName, "gif") == 0)
        return fail();
    if (av().avformat_find_stream_info(m_formatContext, nullptr) < 0 || m_formatContext->duration == AV_NOPTS_VALUE)
        return fail();

    for (unsigned i = 0; i < m_formatContext->nb_streams && (m_videoStreamIndex < 0 || m_audioStreamIndex < 0); ++i) {
        const AVStream* stream = m_formatContext->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && m_videoStreamIndex < 0 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            m_videoStreamIndex = int(i);
        else if (type == AVMEDIA_TYPE_AUDIO && m_audioStreamIndex < 0)
            m_audioStreamIndex = int(i);
    }
    if (m_videoStreamIndex < 0)
        return fail();
    AVStream* stream = m_formatContext->streams[m_videoStreamIndex];
    // Timestamps are converted through the time base; a zero in it would divide by zero.
    if (!validTimeBase(stream->time_base))
        return fail();

    m_decoder = av().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!m_decoder)
        return fail();
    m_decoderContext = av().avcodec_alloc_context3(m_decoder);
    if (!m_decoderContext || av().avcodec_parameters_to_context(m_decoderContext, stream->codecpar) < 0
        || m_decoderContext->pix_fmt == AV_PIX_FMT_NONE)
        return fail();
    if (openDecoder(m_decoderContext, m_decoder) < 0)
        return fail();

    m_decodedFrame = av().av_frame_alloc();
    m_packet = av().av_packet_alloc();
    if (!m_decodedFrame || !m_packet)
        return fail();
    m_decodeState = 0;

    const AVRational rate = stream->avg_frame_rate;
    if (rate.num != 0 && rate.den > 0) {
        const int64_t duration = (int64_t(rate.den) * stream->time_base.den) / (int64_t(stream->time_base.num) * rate.num);
        // A frame rate finer than the time base would give frames no length at all.
        m_frameDuration = duration > 0 ? duration : 1;
    }
    return true;
}

void MediaReader::freeScaler()
{
    // Without the libraries nothing of theirs was allocated.
    if (ffmpegLoaded()) {
        av().sws_freeContext(m_scaler);
        av().av_frame_free(&m_scaledFrame);
        av().av_freep(&m_scaledBuffer);
    }
    m_scaler = nullptr;
    m_outputSize = QSize();
    m_image = Image();
}

// Both readers let go of a file the same way: no stream is read any more, then the
// decoder and the input go.
static void closeDecoding(AVFormatContext*& formatContext, AVCodecContext*& decoderContext)
{
    if (formatContext) {
        for (unsigned i = 0; i < formatContext->nb_streams; ++i)
            formatContext->streams[i]->discard = AVDISCARD_ALL;
    }
    if (!ffmpegLoaded())
        return;
    av().avcodec_free_context(&decoderContext);
    av().avformat_close_input(&formatContext);
}

void MediaReader::close()
{
    freeScaler();
    closeDecoding(m_formatContext, m_decoderContext);
    m_decoder = nullptr;
    if (ffmpegLoaded()) {
        av().av_packet_free(&m_packet);
        av().av_frame_free(&m_decodedFrame);
    }
    m_videoStreamIndex = -1;
    m_audioStreamIndex = -1;
    m_lastPosition = INT64_MAX;
    m_decodeState = 0xFF;
    m_frameDuration = 1;
    m_path.clear();
}

QString MediaReader::codecName() const
{
    return m_decoderContext && m_decoder ? QString::fromUtf8(m_decoder->name) : QString();
}

double MediaReader::frameRate() const
{
    if (!isOpen())
        return 0.0;
    const AVRational rate = m_formatContext->streams[m_videoStreamIndex]->avg_frame_rate;
    return rate.num == 0 || rate.den == 0 ? 0.0 : double(rate.num) / double(rate.den);
}

qint64 MediaReader::duration() const
{
    if (!isOpen())
        return 0;
    const AVStream* stream = m_formatContext->streams[m_videoStreamIndex];
    if (stream->duration != AV_NOPTS_VALUE)
        return av().av_rescale(stream->duration, int64_t(stream->time_base.num) * 1000, stream->time_base.den);
    const qint64 container = m_formatContext->duration / 1000;
    return double(container) >= m_minimumDuration ? container : 0;
}

double MediaReader::bitRate() const
{
    return m_decoderContext ? double(m_decoderContext->bit_rate) / 1000.0 : 0.0;
}

QSize MediaReader::frameSize() const
{
    return m_decoderContext ? QSize(m_decoderContext->width, m_decoderContext->height) : QSize(0, 0);
}

bool MediaReader::readFrameAt(qint64 position, const QSize& size, const FrameCallback& callback)
{
    return decodeRange(position, position, size, callback, nullptr);
}

bool MediaReader::readFrames(qint64 from, qint64 to, const QSize& size, const FrameCallback& callback,
                             const std::atomic<bool>* stop)
{
    return decodeRange(from, to, size, callback, stop);
}

int MediaReader::guessColourSpace(int width, int height)
{
    if (height == 576)
        return AVCOL_SPC_BT470BG;
    if (height == 480 || height == 486)
        return AVCOL_SPC_SMPTE170M;
    if (width >= 1280 || height > 576)
        return AVCOL_SPC_BT709;
    return AVCOL_SPC_BT470BG;
}

bool MediaReader::setOutputSize(const QSize& size)
{
    using namespace media_reader_detail;
    if (size == m_outputSize && m_scaler)
        return true;
    freeScaler();
    if (!m_decoderContext)
        return false;
    const OutputFormat* output = findOutputFormat(m_outputFormat);
    if (!output)
        return false;
    // Both the file's frame size and the requested one decide how much is allocated.
    const int sourceWidth = m_decoderContext->width;
    const int sourceHeight = m_decoderContext->height;
    if (!validDimensions(size.width(), size.height()) || !validDimensions(sourceWidth, sourceHeight))
        return false;

    const int bufferSize = av().av_image_get_buffer_size(output->pixelFormat, size.width(), size.height(), 1);
    if (bufferSize <= 0)
        return false;
    m_scaledFrame = av().av_frame_alloc();
    m_scaledBuffer = static_cast<uint8_t*>(av().av_malloc(size_t(bufferSize)));
    if (!m_scaledFrame || !m_scaledBuffer
        || av().av_image_fill_arrays(m_scaledFrame->data, m_scaledFrame->linesize, m_scaledBuffer, output->pixelFormat,
                                size.width(), size.height(), 1)
               < 0) {
        freeScaler();
        return false;
    }

    m_scaler = av().sws_getContext(sourceWidth, sourceHeight, m_decoderContext->pix_fmt, size.width(), size.height(),
                              output->pixelFormat, output->flags, nullptr, nullptr, nullptr);
    if (!m_scaler) {
        freeScaler();
        return false;
    }
    ++m_scalerBuilds;
    m_scalerSource = QSize(sourceWidth, sourceHeight);
    m_scalerSourceFormat = m_decoderContext->pix_fmt;
    if (m_adjustColourSpace) {
        int sourceSpace = m_decoderContext->colorspace;
        if (sourceSpace == AVCOL_SPC_UNSPECIFIED)
            sourceSpace = guessColourSpace(sourceWidth, sourceHeight);
        const int sourceFull = m_decoderContext->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        av().sws_setColorspaceDetails(m_scaler, av().sws_getCoefficients(sourceSpace), sourceFull,
                                 av().sws_getCoefficients(AVCOL_SPC_BT470BG), output->fullRange ? 1 : 0, 0, 1 << 16, 1 << 16);
    }
    m_outputSize = size;
    return true;
}

void MediaReader::deliverFrame(const QSize& size, const FrameCallback& callback)
{
    // The scaler reads as many rows and columns as the decoder announced; a stream that
    // changes its frame size or format midway would have it read past the frame's planes.
    // The decoder context then announces the new frame size, so the scaler is rebuilt from
    // it; a frame that still does not match is not delivered.
    const auto matches = [this] {
        return m_decodedFrame->width == m_scalerSource.width() && m_decodedFrame->height == m_scalerSource.height()
            && m_decodedFrame->format == m_scalerSourceFormat;
    };
    if (!matches()) {
        freeScaler();
        if (!setOutputSize(size) || !matches())
            return;
    }
    av().sws_scale(m_scaler, m_decodedFrame->data, m_decodedFrame->linesize, 0, m_scalerSource.height(),
              m_scaledFrame->data, m_scaledFrame->linesize);
    switch (m_outputFormat) {
    case Image::FormatRgb32:
    case Image::FormatArgb32:
        m_image = Image(m_scaledFrame->data[0], size.width(), size.height(), m_outputFormat);
        break;
    case Image::FormatYuv420:
    case Image::FormatYuv422:
    case Image::FormatYuv444:
        m_image = Image({m_scaledFrame->data[0], m_scaledFrame->data[1], m_scaledFrame->data[2]}, size.width(),
                        size.height(),
                        {m_scaledFrame->linesize[0], m_scaledFrame->linesize[1], m_scaledFrame->linesize[2]},
                        m_outputFormat);
        break;
    default:
        m_image = Image();
        break;
    }
    if (callback) {
        const AVRational timeBase = m_formatContext->streams[m_videoStreamIndex]->time_base;
        callback(av().av_rescale(m_decodedFrame->best_effort_timestamp, int64_t(timeBase.num) * 1000, timeBase.den), m_image);
    }
}

bool MediaReader::seek(int64_t timestamp)
{
    if (av().avformat_seek_file(m_formatContext, m_videoStreamIndex, INT64_MIN, timestamp, INT64_MAX, 0) < 0) {
        m_decodeState = 0xFF;
        return false;
    }
    m_decodeState = 1;
    av().avcodec_flush_buffers(m_decoderContext);
    return true;
}

bool MediaReader::decodeRange(qint64 from, qint64 to, const QSize& size, const FrameCallback& callback,
                              const std::atomic<bool>* stop)
{
    if (!isOpen() || from < 0 || to < from)
        return false;
    const QSize outputSize = size.isValid() ? size : frameSize();
    if (!m_scaledBuffer || outputSize != m_outputSize) {
        if (!setOutputSize(outputSize))
            return false;
    }

    AVStream* stream = m_formatContext->streams[m_videoStreamIndex];
    const AVRational timeBase = stream->time_base;
    const auto toTimestamp = [&](qint64 ms) {
        int64_t timestamp = av().av_rescale(ms, timeBase.den, timeBase.num) / 1000;
        if (stream->start_time != AV_NOPTS_VALUE)
            timestamp += stream->start_time;
        return timestamp;
    };
    const int64_t startTimestamp = toTimestamp(from);
    const int64_t endTimestamp = to == INT64_MAX ? INT64_MAX : toTimestamp(to);
    const bool single = from == to;

    switch (m_decodeState) {
    case 0:
        if (from > 1000 && !seek(startTimestamp))
            return false;
        m_decodeState = 1;
        break;
    case 3:
        if (startTimestamp >= m_lastPosition || !seek(startTimestamp))
            return false;
        break;
    case 1:
    case 2:
        if (startTimestamp < m_lastPosition
            || startTimestamp - m_lastPosition > av().av_rescale(3, timeBase.den, timeBase.num)) {
            if (!seek(startTimestamp))
                return false;
        } else if (m_decodedFrame->pkt_dts != AV_NOPTS_VALUE) {
            const int64_t end = m_decodedFrame->pkt_dts + m_frameDuration - 1;
            if (end >= startTimestamp && (!single || end >= endTimestamp)) {
                deliverFrame(outputSize, callback);
                if (end >= endTimestamp)
                    return true;
            }
        }
        break;
    default:
        return false;
    }

    while (!stop || !stop->load(std::memory_order_relaxed)) {
        av().av_frame_unref(m_decodedFrame);
        const int received = av().avcodec_receive_frame(m_decoderContext, m_decodedFrame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            if (m_decodeState == 2) {
                m_decodeState = 3;
                return true;
            }
            if (m_decodeState != 1) {
                if (av().avcodec_send_packet(m_decoderContext, nullptr) < 0)
                    return false;
                continue;
            }
            for (;;) {
                if (av().av_read_frame(m_formatContext, m_packet) < 0) {
                    m_decodeState = 2;
                    av().av_packet_unref(m_packet);
                    if (av().avcodec_send_packet(m_decoderContext, nullptr) < 0)
                        return false;
                    break;
                }
                if (m_packet->stream_index == m_videoStreamIndex) {
                    const int sent = av().avcodec_send_packet(m_decoderContext, m_packet);
                    av().av_packet_unref(m_packet);
                    if (sent < 0)
                        return false;
                    break;
                }
                av().av_packet_unref(m_packet);
            }
            continue;
        }
        if (received < 0)
            return false;

        if (m_decodedFrame->pkt_dts == AV_NOPTS_VALUE) {
            if (m_decodeState == 2 && stream->duration != AV_NOPTS_VALUE)
                m_decodedFrame->pkt_dts = stream->duration - m_frameDuration;
            else
                m_decodedFrame->pkt_dts = m_decodedFrame->best_effort_timestamp;
        }
        const int64_t dts = m_decodedFrame->pkt_dts;
        const int64_t end = dts == AV_NOPTS_VALUE ? dts : dts + m_frameDuration - 1;
        // A seek lands on the key frame before the start: the frames decoded on the way to
        // the start lie outside the range and are not delivered.
        if (end < startTimestamp || (single && end < endTimestamp))
            continue;
        deliverFrame(outputSize, callback);
        if (end >= endTimestamp) {
            m_lastPosition = dts;
            return true;
        }
    }
    return true;
}

// AudioReader

AudioReader::~AudioReader()
{
    if (m_formatContext && m_decoderContext)
        close();
}

bool AudioReader::open(const QString& path)
{
    using namespace media_reader_detail;
    if (m_formatContext && m_decoderContext)
        close();
    const auto fail = [this] {
        close();
        return false;
    };
    if (openLocalInput(&m_formatContext, path) != 0 || av().avformat_find_stream_info(m_formatContext, nullptr) < 0)
        return fail();
    for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
        if (m_formatContext->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            m_audioStreamIndex = int(i);
            break;
        }
    }
    if (m_audioStreamIndex < 0)
        return fail();
    const AVStream* stream = m_formatContext->streams[m_audioStreamIndex];
    m_decoder = av().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!m_decoder)
        return fail();
    m_decoderContext = av().avcodec_alloc_context3(m_decoder);
    if (!m_decoderContext || av().avcodec_parameters_to_context(m_decoderContext, stream->codecpar) < 0)
        return fail();
    m_decoderContext->pkt_timebase = stream->time_base;
    if (m_decoderContext->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        const int channels = m_decoderContext->ch_layout.nb_channels;
        av().av_channel_layout_uninit(&m_decoderContext->ch_layout);
        av().av_channel_layout_default(&m_decoderContext->ch_layout, channels);
    }
    if (openDecoder(m_decoderContext, m_decoder) < 0)
        return fail();
    m_decodedFrame = av().av_frame_alloc();
    if (!m_decodedFrame)
        return fail();
    return true;
}

void AudioReader::close()
{
    closeDecoding(m_formatContext, m_decoderContext);
    m_decoder = nullptr;
    if (ffmpegLoaded())
        av().av_frame_free(&m_decodedFrame);
    m_audioStreamIndex = -1;
}

QString AudioReader::codecName() const
{
    return m_decoderContext && m_decoder ? QString::fromUtf8(m_decoder->name) : QString();
}

qint64 AudioReader::duration() const
{
    if (!m_formatContext || !m_decoderContext)
        return 0;
    if (m_formatContext->duration != AV_NOPTS_VALUE) {
        const qint64 container = m_formatContext->duration / 1000;
        if (double(container) >= 2.5e-05)
            return container;
    }
    if (m_audioStreamIndex >= 0) {
        const AVStream* stream = m_formatContext->streams[m_audioStreamIndex];
        if (stream->duration != AV_NOPTS_VALUE) {
            if (!media_reader_detail::validTimeBase(stream->time_base))
                return 0;
            return av().av_rescale(stream->duration, int64_t(stream->time_base.num) * 1000, stream->time_base.den);
        }
    }
    return 0;
}

int AudioReader::sampleRate() const
{
    return m_decoderContext ? m_decoderContext->sample_rate : 0;
}

// --- MediaLibraries ----------------------------------------------------------------------------

QString MediaLibraries::unavailableReason()
{
    if (const media_reader_ffmpeg::Functions* tested = media_reader_ffmpeg::testedLoad.load())
        return tested->reason;
    return av().reason;
}

MediaLibraries::ScopedLoadForTests::ScopedLoadForTests(const std::array<const char*, 4>& sonames)
    : m_load(std::make_unique<media_reader_ffmpeg::Functions>(media_reader_ffmpeg::load(sonames.data())))
{
    m_previous = media_reader_ffmpeg::testedLoad.exchange(m_load.get());
}

MediaLibraries::ScopedLoadForTests::~ScopedLoadForTests()
{
    media_reader_ffmpeg::testedLoad.store(m_previous);
}

std::array<const char*, 4> MediaLibraries::builtSonames()
{
    namespace ffmpeg = media_reader_ffmpeg;
    return {ffmpeg::builtSonames[ffmpeg::Avutil], ffmpeg::builtSonames[ffmpeg::Swscale],
            ffmpeg::builtSonames[ffmpeg::Avcodec], ffmpeg::builtSonames[ffmpeg::Avformat]};
}
