/*
 * Answers metadata and thumbnail queries for media clips from a map in memory, then from cache
 * files per resource, and last by decoding the media on a thread pool. lookup() creates a clip's
 * entry and loadOrRequest() fills it from disk or queues a MediaClipRunnable, whose
 * executeMetaDataRequest() writes the cache files, updates the entry and announces the result. The
 * GUI thread and the pool threads share the map and the project folder under m_mutex, which is not
 * recursive, so code that holds it must not call the public methods that lock it. Entries are
 * keyed by clip but remember their resource, which lets a finished computation recognise an entry
 * that has moved on to another one.
 */
#include "ru_dev/media_meta_data_provider.h"

#include <thread>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtGui/QImage>

#include "archive/archive_access.h"
#include "archive/change_signal.h"
#include "archive/typed_access.h"
#include "io/resource_manager.h"
#include "media/media_reader.h"
#include "output/media_clip.h"

namespace media_meta_data_detail {

constexpr Archive::ArrayId resourceTableArray = 37;
constexpr Archive::ObjectId resourceTableObject = 27;
constexpr const char* cacheFolderName = "media_images";

// The resource table of the current project, or null. The handle keeps it alive.
const ResourceManager* currentResourceManager(Archive::ConstObjectPtr<Archive::ObjectBase>& handle)
{
    handle = Archive::get(resourceTableArray, resourceTableObject);
    // The cast gives null for a missing object as well as for one of another type, so callers have
    // a single case to test.
    return dynamic_cast<const ResourceManager*>(handle.get());
}

// A null id covers both "no object" and "not a clip". onMediaClipsChanged() relies on this: a
// created clip has a null old resource and a deleted one a null new resource.
QUuid resourceOf(const Archive::ConstObjectPtr<Archive::ObjectBase>& object)
{
    const auto* clip = dynamic_cast<const MediaClip*>(object.get());
    return clip ? clip->mediaResource : QUuid();
}

// Whole or not at all: a file cut short by a crash would be read as a valid cache.
bool writeWhole(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here: QSaveFile remembers a failed write, and commit() then
    // returns false and leaves an existing file as it was.
    file.write(bytes);
    return file.commit();
}

bool saveImageWhole(const QString& path, const QImage& image)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    // Returning without commit() discards the temporary file, so a picture that fails to encode
    // never replaces an earlier thumbnail.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG"))
        return false;
    return file.commit();
}

} // namespace media_meta_data_detail

// MediaMetaData

bool MediaMetaData::isEmpty() const
{
    // Content flags, tempo and sample rate do not count: metadata that has only those is handled
    // as nothing known. An audio file still passes as known through its format and duration.
    return format.isNull() && frameRate == 0.0 && duration == 0 && bitrate == 0.0 && width == 0 && height == 0;
}

bool MediaMetaData::isStillImage() const
{
    for (const char* picture : {"png", "bmp", "tiff"}) {
        if (format == QLatin1String(picture))
            return true;
    }
    // FFmpeg gives a single picture the length of one frame at its nominal rate.
    return (content & VIDEO) && !(content & AUDIO) && frameRate > 0.0 && duration > 0 &&
           double(duration) * frameRate <= 1000.0 * 1.5;
}

QString MediaMetaData::sizeText() const
{
    return QString::number(width) + QLatin1Char('x') + QString::number(height);
}

QJsonDocument MediaMetaData::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("format"), format);
    object.insert(QStringLiteral("frameRate"), frameRate);
    // A double holds whole milliseconds exactly up to 2^53, so the duration survives the way
    // through JSON.
    object.insert(QStringLiteral("duration"), double(duration));
    object.insert(QStringLiteral("bitrate"), bitrate);
    object.insert(QStringLiteral("width"), width);
    object.insert(QStringLiteral("height"), height);
    object.insert(QStringLiteral("content"), int(content));
    // 0 stands for "no tempo" in the file, and fromJson() turns it back into an empty optional.
    object.insert(QStringLiteral("beatsPerMinute"), beatsPerMinute.value_or(0));
    object.insert(QStringLiteral("sampleRate"), sampleRate);
    return QJsonDocument(object);
}

MediaMetaData MediaMetaData::fromJson(const QJsonDocument& document)
{
    MediaMetaData data;
    if (!document.isObject())
        return data;
    const QJsonObject object = document.object();
    const QJsonValue format = object.value(QStringLiteral("format"));
    if (format.isString())
        data.format = format.toString();
    data.frameRate = object.value(QStringLiteral("frameRate")).toDouble(0);
    data.duration = qint64(object.value(QStringLiteral("duration")).toDouble(0));
    data.bitrate = object.value(QStringLiteral("bitrate")).toDouble(0);
    data.width = object.value(QStringLiteral("width")).toInt(0);
    data.height = object.value(QStringLiteral("height")).toInt(0);
    data.content = uint8_t(object.value(QStringLiteral("content")).toInt(0));
    const int tempo = object.value(QStringLiteral("beatsPerMinute")).toInt(0);
    if (tempo != 0)
        data.beatsPerMinute = tempo;
    data.sampleRate = object.value(QStringLiteral("sampleRate")).toInt(0);
    return data;
}

// MediaMetaDataProvider

MediaMetaDataProvider::MediaMetaDataProvider()
{
    // metaDataChanged is emitted from a pool thread, and a queued connection can carry the id to
    // the receiver's thread only if its type is registered.
    qRegisterMetaType<Archive::ObjectId>("Archive::ObjectId");
}

MediaMetaDataProvider::~MediaMetaDataProvider()
{
    // Runnables hold a plain pointer to this provider, so they must all have ended before its
    // members are destroyed. -1 waits without a time limit.
    m_pool.waitForDone(-1);
}

void MediaMetaDataProvider::setProjectFolder(const QString& folder)
{
    std::lock_guard lock(m_mutex);
    m_projectFolder = folder;
}

QString MediaMetaDataProvider::projectFolder() const
{
    std::lock_guard lock(m_mutex);
    return m_projectFolder;
}

// Takes the mutex itself, so it must be called without it. loadOrRequest(), which runs with the
// mutex held, builds the same paths on its own; a change to the folder or the file names has to be
// made in both places.
QString MediaMetaDataProvider::cacheFilePath(const QUuid& resource, int kind)
{
    QString base;
    {
        std::lock_guard lock(m_mutex);
        base = m_projectFolder;
    }
    // Without a project there is no place for cache files (and never the file system's root).
    if (base.isEmpty() || (kind != Thumbnail && kind != ClipInfo))
        return QString();
    const QString folder = base + QLatin1Char('/') + QLatin1String(media_meta_data_detail::cacheFolderName);
    if (!QFile::exists(folder))
        QDir().mkpath(folder);
    return folder + QLatin1Char('/') + resource.toString(QUuid::WithBraces)
        + (kind == Thumbnail ? QStringLiteral("_thumbnail.png") : QStringLiteral("_clipinfo.json"));
}

std::optional<MediaMetaData> MediaMetaDataProvider::metaData(Archive::ObjectId mediaClipId, bool wait)
{
    const std::optional<CacheEntry> entry = lookup(mediaClipId, wait);
    // A pending clip and a broken one both give no answer here; isPending() tells them apart.
    if (!entry || entry->metadata.isEmpty())
        return std::nullopt;
    return entry->metadata;
}

std::optional<QIcon> MediaMetaDataProvider::thumbnail(Archive::ObjectId mediaClipId, bool wait)
{
    const std::optional<CacheEntry> entry = lookup(mediaClipId, wait);
    // An audio-only clip ends up here: it has metadata but no picture.
    if (!entry || entry->thumbnail.isNull())
        return std::nullopt;
    return entry->thumbnail;
}

bool MediaMetaDataProvider::isPending(Archive::ObjectId mediaClipId) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_cache.find(mediaClipId);
    return found != m_cache.end() && found->second.pending;
}

std::optional<MediaMetaDataProvider::CacheEntry> MediaMetaDataProvider::lookup(Archive::ObjectId mediaClipId,
                                                                              bool wait)
{
    if (mediaClipId == Archive::INVALID_OBJECT)
        return std::nullopt;
    std::unique_lock lock(m_mutex);
    auto found = m_cache.find(mediaClipId);
    // An existing entry is returned as it stands, even with wait set and its computation still
    // running. Only the call that creates the entry can wait.
    if (found != m_cache.end()) {
        m_lastWaitPolls = 0;
        return found->second;
    }
    // The entry is stored before anything is known about the clip. If no file is found it stays
    // empty, and later lookups are answered from it without going to the disk again.
    found = m_cache.emplace(mediaClipId, CacheEntry()).first;
    // The mutex is given up while waiting, but entries are only erased on the GUI thread,
    // which is the waiting one, and a map keeps its elements in place: the entry stays.
    CacheEntry& entry = found->second;
    loadOrRequest(entry, mediaClipId);
    // Only a computation under way is worth waiting for: a clip without a readable file,
    // or one already known to be broken, answers at once.
    m_lastWaitPolls = 0;
    // At most 200 polls of 10 ms, about 2 seconds. The worker needs the mutex to store its result,
    // so the mutex is released during each sleep and taken again before the entry is read.
    for (; wait && entry.pending && entry.metadata.isEmpty() && m_lastWaitPolls < WAIT_POLLS; ++m_lastWaitPolls) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(WAIT_POLL_MS));
        lock.lock();
    }
    return entry;
}

void MediaMetaDataProvider::loadOrRequest(CacheEntry& entry, Archive::ObjectId mediaClipId)
{
    using namespace media_meta_data_detail;
    const Archive::ConstObjectPtr<MediaClip> clip = Archive::get<MediaClip>(mediaClipId);
    if (!clip)
        return;
    // Set before a computation starts, because the worker compares it with the resource of its
    // request to decide whether its result still belongs to this entry.
    entry.resource = clip->mediaResource;
    Archive::ConstObjectPtr<Archive::ObjectBase> tableHandle;
    const ResourceManager* resources = currentResourceManager(tableHandle);
    // The clip names its file through the resource table, and only a file inside the
    // project's resource folders (or one the user picked) is opened.
    const QString path = resources && !clip->mediaResource.isNull() ? resources->resolvedPath(clip->mediaResource)
                                                                     : QString();
    if (path.isEmpty() || !QFile::exists(path))
        return;

    // m_projectFolder is read directly because the caller already holds the mutex; projectFolder()
    // would lock it a second time. Without a project the folder stays empty, and the clip is
    // decoded without looking for cache files.
    const QString folder = m_projectFolder.isEmpty()
        ? QString()
        : m_projectFolder + QLatin1Char('/') + QLatin1String(cacheFolderName) + QLatin1Char('/');
    const QString braced = clip->mediaResource.toString(QUuid::WithBraces);
    const QString thumbnailPath = folder + braced + QStringLiteral("_thumbnail.png");
    const QString clipInfoPath = folder + braced + QStringLiteral("_clipinfo.json");
    // Both files are required; if either is missing, the clip is computed again.
    if (!folder.isEmpty() && QFile::exists(thumbnailPath) && QFile::exists(clipInfoPath)) {
        QIcon icon;
        icon.addFile(thumbnailPath);
        entry.thumbnail = icon;
        QFile file(clipInfoPath);
        const QJsonDocument document = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll())
                                                                      : QJsonDocument();
        entry.metadata = MediaMetaData::fromJson(document);
        return;
    }
    // The worker cannot store its result until the caller gives up the mutex, so these flags never
    // overwrite a finished answer.
    entry.pending = true;
    entry.broken = false;
    // The request carries copies of the ids and the path, so the worker does not read the archive.
    // The pool deletes the runnable after it has run.
    m_pool.start(new MediaClipRunnable(this, {mediaClipId, clip->mediaResource, path}), 0);
}

void MediaMetaDataProvider::markBroken(const MetaDataRequest& request)
{
    const auto found = m_cache.find(request.mediaClipId);
    // The entry may have been erased, or refilled for another resource, while the file was being
    // read; a failure of the old file says nothing about the new one.
    if (found == m_cache.end() || found->second.resource != request.resource)
        return;
    found->second.pending = false;
    found->second.broken = true;
}

// Decoding and writing files take long and run without the mutex; it is taken only briefly to
// build a cache path and at the end to store the result.
void MediaMetaDataProvider::executeMetaDataRequest(const MetaDataRequest& request)
{
    using namespace media_meta_data_detail;
    MediaMetaData data;
    bool thumbnailMade = false;
    QString thumbnailPath;
    {
        MediaReader reader;
        if (reader.open(request.filePath)) {
            data.format = reader.codecName();
            data.frameRate = reader.frameRate();
            data.duration = reader.duration();
            data.bitrate = reader.bitRate();
            data.width = reader.frameSize().width();
            data.height = reader.frameSize().height();
            data.content = MediaMetaData::VIDEO | (reader.audioStream() >= 0 ? MediaMetaData::AUDIO : 0);
            // Written before the thumbnail: if the program ends between the two, only one file
            // exists, and loadOrRequest() does not take that for a complete cache.
            writeWhole(cacheFilePath(request.resource, ClipInfo), data.toJson().toJson());
            // The picture's own proportions inside the thumbnail square: a 4:3 clip stays 4:3.
            QSize thumbnailSize(THUMBNAIL_SIZE, THUMBNAIL_SIZE);
            // A 1920x1080 clip becomes 100x56. A very flat one such as 4000x10 would scale to a
            // height of 0, so each side is raised to at least 1.
            if (data.width > 0 && data.height > 0)
                thumbnailSize = QSize(data.width, data.height).scaled(thumbnailSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            // The picture comes from the middle of the clip: 10000 ms gives the frame at 5000. If
            // no frame is delivered, thumbnailMade stays false and the clip keeps its metadata
            // without a picture.
            reader.readFrameAt(data.duration / 2, thumbnailSize,
                               [&](qint64, const Image& image) {
                                   thumbnailPath = cacheFilePath(request.resource, Thumbnail);
                                   // This QImage only refers to the reader's pixels and does not
                                   // copy them, so it has to be saved before the callback returns.
                                   const QImage picture(image.planeData(0), image.width(), image.height(),
                                                        image.bytesPerLine(0), QImage::Format_RGB32);
                                   thumbnailMade = saveImageWhole(thumbnailPath, picture);
                               });
        } else {
            // Reached when the file does not open as video. Frame rate, bit rate and size keep
            // their zeros, and no thumbnail is made.
            AudioReader audio;
            if (audio.open(request.filePath)) {
                data.format = audio.codecName();
                data.duration = audio.duration();
                data.sampleRate = audio.sampleRate();
                data.content = MediaMetaData::AUDIO;
                writeWhole(cacheFilePath(request.resource, ClipInfo), data.toJson().toJson());
            }
        }
    }

    {
        std::lock_guard lock(m_mutex);
        // Still empty when neither reader could open the file.
        if (data.isEmpty()) {
            markBroken(request);
        } else {
            auto found = m_cache.find(request.mediaClipId);
            if (found == m_cache.end()) {
                found = m_cache.emplace(request.mediaClipId, CacheEntry()).first;
                found->second.resource = request.resource;
            } else if (found->second.resource != request.resource) {
                // The clip took another resource meanwhile; its own computation answers for it.
                return;
            }
            found->second.metadata = data;
            // Without a new picture the icon is cleared, so the entry never pairs new metadata
            // with an older thumbnail.
            found->second.thumbnail = thumbnailMade ? QIcon(thumbnailPath) : QIcon();
            // Ends the wait in lookup(), which polls this flag.
            found->second.pending = false;
            found->second.broken = false;
        }
    }
    // A broken clip is announced too, so that whoever shows a placeholder while the clip
    // is computed stops waiting for it.
    // Outside the mutex, so that a receiver connected directly may ask at once.
    emit metaDataChanged(request.mediaClipId);
}

void MediaMetaDataProvider::onMediaClipsChanged(const Archive::ArrayChangeSignal& signal)
{
    using namespace media_meta_data_detail;
    Archive::ConstObjectPtr<Archive::ObjectBase> tableHandle;
    const ResourceManager* resources = currentResourceManager(tableHandle);
    for (const Archive::ArrayObjectChange& change : signal.changeSet()) {
        const QUuid oldResource = resourceOf(change.oldObject);
        const QUuid newResource = resourceOf(change.newObject);
        // Edits that leave the resource alone, such as a change to another property of the clip,
        // keep the entry and its cache files.
        if (oldResource == newResource)
            continue;
        // Cache files belong to a resource, which several clips can share, so they are removed
        // only when no clip uses it any more. Without a resource table, the resource counts as
        // unused.
        if (!oldResource.isNull() && (!resources || !resources->hasUse(oldResource, ResourceUsage::MediaClips))) {
            QFile::remove(cacheFilePath(oldResource, Thumbnail));
            QFile::remove(cacheFilePath(oldResource, ClipInfo));
            // Locked only after the files are removed, because cacheFilePath() takes the mutex
            // itself.
            std::lock_guard lock(m_mutex);
            m_cache.erase(change.objectId);
        }
        if (!newResource.isNull()) {
            std::lock_guard lock(m_mutex);
            const auto found = m_cache.find(change.objectId);
            // Only a clip that still has an entry is refilled now. One never asked about, or
            // erased just above, is loaded by its next lookup.
            if (found != m_cache.end()) {
                // Cleared first, because loadOrRequest() can return early, for example when the
                // new file does not exist, and the old resource's data would then remain.
                found->second = CacheEntry();
                loadOrRequest(found->second, change.objectId);
            }
        }
    }
}

void MediaMetaDataProvider::reset()
{
    // Waits before locking: workers need the mutex to finish, so waiting with it held would never
    // end. Clearing comes after the wait, so that no late result refills the map.
    m_pool.waitForDone(-1);
    std::lock_guard lock(m_mutex);
    m_cache.clear();
    m_projectFolder.clear();
}
