#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include <QtCore/QJsonDocument>
#include <QtCore/QObject>
#include <QtCore/QRunnable>
#include <QtCore/QString>
#include <QtCore/QThreadPool>
#include <QtCore/QUuid>
#include <QtGui/QIcon>

#include "archive/archive_ids.h"

namespace Archive {
class ArrayChangeSignal;
}

// What a media file holds, as the media-clip views show it.
struct MediaMetaData
{
    // Content flags.
    static constexpr uint8_t AUDIO = 1;
    static constexpr uint8_t VIDEO = 2;

    // Short name of the decoder that opened the file; null only in empty metadata.
    QString format;
    double frameRate = 0.0;
    // Milliseconds.
    qint64 duration = 0;
    // kbit/s.
    double bitrate = 0.0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t content = 0;
    // Only a clip-info file can give a tempo.
    std::optional<int32_t> beatsPerMinute;
    // Hz, for audio-only files.
    int32_t sampleRate = 0;

    // No format and no frame rate, duration, bit rate or size.
    bool isEmpty() const;
    // A picture rather than a moving image: read by an image decoder, or one frame long.
    // It has no duration or frame rate of its own.
    bool isStillImage() const;
    // "1920x1080".
    QString sizeText() const;

    // The clip-info file's JSON object.
    QJsonDocument toJson() const;
    // Missing or mistyped keys read as 0; a document that is no object gives empty metadata.
    static MediaMetaData fromJson(const QJsonDocument& document);

    bool operator==(const MediaMetaData&) const = default;
};

// Answers what every media clip of the open project contains and what it looks like. The
// answers are computed once per media resource on the provider's own thread pool and
// kept as two files per resource in the working folder's "media_images" folder, so that
// an opened project does not decode its media again.
//
// A clip's file is found through the project's resource table and only inside its
// resource folders. A clip whose file cannot be read is remembered as broken: asking
// again, even with waiting, returns at once.
class MediaMetaDataProvider : public QObject
{
    Q_OBJECT

public:
    // The cache files of a resource.
    enum CacheFileKind
    {
        Thumbnail = 0,
        ClipInfo = 1,
    };

    struct MetaDataRequest
    {
        Archive::ObjectId mediaClipId = Archive::INVALID_OBJECT;
        QUuid resource;
        QString filePath;
    };

    struct CacheEntry
    {
        MediaMetaData metadata;
        QIcon thumbnail;
        // The resource the entry was filled for.
        QUuid resource;
        // A computation for the entry is under way.
        bool pending = false;
        // The media file could not be read; nothing more will come for this resource.
        bool broken = false;
    };

    // How often, and how many milliseconds apart, a waiting caller looks for the answer.
    static constexpr int WAIT_POLLS = 200;
    static constexpr int WAIT_POLL_MS = 10;
    // Side of the square thumbnail.
    static constexpr int THUMBNAIL_SIZE = 100;

    MediaMetaDataProvider();
    // Waits for the computations that are running.
    ~MediaMetaDataProvider() override;

    // Empty for INVALID_OBJECT and while nothing is known. With wait, the first request for
    // a clip waits, at most about 2 seconds, for the computation it starts.
    std::optional<MediaMetaData> metaData(Archive::ObjectId mediaClipId, bool wait);
    // Empty for INVALID_OBJECT and while there is no thumbnail.
    std::optional<QIcon> thumbnail(Archive::ObjectId mediaClipId, bool wait);
    // Whether the clip's computation is under way: its answer, or the news that the file
    // could not be read, is announced by metaDataChanged. Never starts one.
    bool isPending(Archive::ObjectId mediaClipId) const;

    // A change of the media-clip array (7): entries of clips whose resource changed are
    // dropped or refilled, and cache files of resources no clip uses any more removed.
    void onMediaClipsChanged(const Archive::ArrayChangeSignal& signal);
    // Project deactivation: waits for every computation, then forgets everything.
    void reset();

    // The working folder of the open project; empty when none.
    void setProjectFolder(const QString& folder);
    QString projectFolder() const;

    // The cache file of a resource; the folder is made when missing. Empty for another
    // kind or while no project folder is set.
    QString cacheFilePath(const QUuid& resource, int kind);

    // How many polls the last lookup waited; for tests and diagnostics.
    int lastWaitPolls() const { return m_lastWaitPolls; }

    // Runs on a pool thread.
    void executeMetaDataRequest(const MetaDataRequest& request);

signals:
    // After a computation for the clip ended, also when the file could not be read.
    void metaDataChanged(Archive::ObjectId mediaClipId);

private:
    // A copy of the entry taken under the mutex; none for INVALID_OBJECT.
    std::optional<CacheEntry> lookup(Archive::ObjectId mediaClipId, bool wait);
    // With the mutex held.
    void loadOrRequest(CacheEntry& entry, Archive::ObjectId mediaClipId);
    // With the mutex held; a broken entry stops waiting callers.
    void markBroken(const MetaDataRequest& request);

    QString m_projectFolder;
    QThreadPool m_pool;
    mutable std::mutex m_mutex;
    std::map<Archive::ObjectId, CacheEntry> m_cache;
    // Written and read on the GUI thread only.
    int m_lastWaitPolls = 0;
};

// Computes one clip's metadata on the provider's pool.
class MediaClipRunnable : public QRunnable
{
public:
    MediaClipRunnable(MediaMetaDataProvider* provider, MediaMetaDataProvider::MetaDataRequest request)
        : m_provider(provider)
        , m_request(std::move(request))
    {
    }

    void run() override { m_provider->executeMetaDataRequest(m_request); }

private:
    MediaMetaDataProvider* m_provider;
    MediaMetaDataProvider::MetaDataRequest m_request;
};
