#include "framebuilding/frame_array_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include <cstdio>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QtCore/QtEndian>

#include "archive/typed_access.h"
#include "os/debug_print.h"
#include "output/frame_array.h"

namespace FrameArrayFormat {

uint32_t framesWithinCap(uint32_t frameLength, uint32_t frameCount)
{
    if (frameLength == 0)
        return frameCount;
    const uint64_t size = uint64_t(frameLength) * frameCount + HEADER_SIZE;
    if (size <= MAX_FILE_SIZE)
        return frameCount;
    return uint32_t((MAX_FILE_SIZE - HEADER_SIZE) / frameLength);
}

void writeHeader(uchar* to, uint32_t frameLength, uint32_t frameCount)
{
    qToLittleEndian<quint32>(MAGIC, to);
    qToBigEndian<quint32>(frameLength, to + 4);
    qToBigEndian<quint32>(frameCount, to + 8);
}

} // namespace FrameArrayFormat

namespace FrameArrayFilesDetail {

// Guards the cache of open files and every use count. Recursive, because a handle may
// be dropped by code that already holds it.
std::recursive_mutex& filesMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

struct FrameFileCacheEntry
{
    std::array<QUuid, FrameArrayFiles::SLOT_COUNT> uuids;
    std::shared_ptr<MappedFile> file;
};

std::map<uint32_t, FrameFileCacheEntry>& fileCache()
{
    static std::map<uint32_t, FrameFileCacheEntry> cache;
    return cache;
}

QString obsoleteFileName(const QString& folder, const QUuid& uuid, bool filtered)
{
    return folder + uuid.toString(QUuid::WithBraces) + (filtered ? QStringLiteral(".dffa") : QStringLiteral(".dfa"));
}

bool isControllerSlot(int slot)
{
    return slot >= 0 && slot < FrameArrayFiles::CONTROLLER_SLOTS;
}

std::shared_ptr<MappedFileRef> handleOn(const std::shared_ptr<MappedFile>& file)
{
    return std::make_shared<MappedFileRef>(file);
}

} // namespace FrameArrayFilesDetail

using namespace FrameArrayFilesDetail;

MappedFile::~MappedFile()
{
    close();
}

bool MappedFile::openFile(const QString& path, bool readOnly)
{
    m_file.setFileName(path);
    m_path = path;
    m_readOnly = readOnly;
    if (!m_file.open(readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite)) {
        debugPrint("openFile %s failed\n", path.toLocal8Bit().constData());
        return false;
    }
    return true;
}

bool MappedFile::map()
{
    const qint64 size = m_file.size();
    if (size <= 0)
        return false;
    uchar* view = m_file.map(0, size);
    if (!view) {
        debugPrint("MapViewOfFile failed %d\n", errno);
        return false;
    }
    m_view = view;
    m_mappedSize = size;
    m_dataSize = size > qint64(FrameArrayFormat::HEADER_SIZE) ? uint32_t(size - FrameArrayFormat::HEADER_SIZE) : 0;
    return true;
}

bool MappedFile::openForReading(const QString& folder, const QUuid& uuid, bool filtered)
{
    if (m_useCount < 0)
        return false;
    if (m_useCount > 0) {
        ++m_useCount;
        return true;
    }
    if (!openFile(FrameArrayFiles::fileName(folder, uuid, filtered), true))
        return false;
    if (!map()) {
        close();
        return false;
    }
    // A file too short for its header has no magic to check.
    const uint32_t magic =
        m_file.size() >= qint64(FrameArrayFormat::HEADER_SIZE) ? qFromLittleEndian<quint32>(m_view) : 0;
    if (magic != FrameArrayFormat::MAGIC && magic != FrameArrayFormat::OLD_MAGIC) {
        close();
        return false;
    }
    m_useCount = 1;
    return true;
}

bool MappedFile::create(const QString& folder, const QUuid& uuid, uint32_t frameLength, uint32_t frameCount,
                        bool filtered, bool staged)
{
    if (m_useCount != 0)
        return false;
    const QString finalPath = FrameArrayFiles::fileName(folder, uuid, filtered);
    const QString path = staged ? finalPath + QStringLiteral(".part") : finalPath;
    if (!openFile(path, false))
        return false;

    const uint32_t frames = FrameArrayFormat::framesWithinCap(frameLength, frameCount);
    const uint64_t size =
        std::min(uint64_t(frameLength) * frameCount + FrameArrayFormat::HEADER_SIZE, FrameArrayFormat::MAX_FILE_SIZE);

    // A staging file left behind is never complete, whatever its size.
    if (!staged && uint64_t(m_file.size()) == size) {
        uchar header[FrameArrayFormat::HEADER_SIZE];
        if (m_file.read(reinterpret_cast<char*>(header), sizeof header) == qint64(sizeof header)
            && qFromLittleEndian<quint32>(header) == FrameArrayFormat::MAGIC) {
            close();
            return true;
        }
    }

    // The blocks are reserved before the mapping, so a full disk fails here instead of
    // raising a bus error when a renderer first touches a page.
    bool ready = m_file.resize(0);
    if (ready) {
        const int error = posix_fallocate(m_file.handle(), 0, off_t(size));
        if (error != 0) {
            debugPrint("openFile %s failed: no space for %llu bytes (%s)\n", path.toLocal8Bit().constData(),
                       static_cast<unsigned long long>(size), std::strerror(error));
            ready = false;
        }
    }
    if (!ready || !map()) {
        // A short file under the final name would later pass for a complete one.
        m_removeOnClose = true;
        close();
        return false;
    }
#ifdef MADV_POPULATE_WRITE
    // The copy writes every page: one call maps them all, where a first write to each
    // would fault on its own. Without the call (older kernels) the faults do the same.
    // A staged file's frames are written through the file, not the mapping.
    if (!staged)
        ::madvise(m_view, size_t(m_mappedSize), MADV_POPULATE_WRITE);
#endif
    // The frames of a staged file go in by writes; through the mapping go only the header
    // and the odd frame end. Reading ahead around those pages would fill the cache with
    // pages the writes then replace: the header's fault alone read in most of the file.
    if (staged)
        ::madvise(m_view, size_t(m_mappedSize), MADV_RANDOM);
    FrameArrayFormat::writeHeader(m_view, frameLength, frames);
    m_useCount = -1;
    if (staged)
        m_finalPath = finalPath;
    return true;
}

bool MappedFile::commitStaged()
{
    if (m_finalPath.isEmpty() || !m_view)
        return false;
    ::msync(m_view, size_t(m_dataSize) + FrameArrayFormat::HEADER_SIZE, MS_SYNC);
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_finalPath).constData()) != 0) {
        debugPrint("rename %s failed: %s\n", m_path.toLocal8Bit().constData(), std::strerror(errno));
        return false;
    }
    m_path = m_finalPath;
    m_finalPath.clear();
    return true;
}

bool MappedFile::writeData(uint64_t offset, const uchar* bytes, size_t size)
{
    if (m_readOnly || !m_file.isOpen() || offset > m_dataSize || size > m_dataSize - offset)
        return false;
    const int descriptor = m_file.handle();
    off_t at = off_t(FrameArrayFormat::HEADER_SIZE + offset);
    while (size > 0) {
        const ssize_t written = ::pwrite(descriptor, bytes, size, at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            debugPrint("write %s failed: %s\n", m_path.toLocal8Bit().constData(),
                       written < 0 ? std::strerror(errno) : "nothing written");
            return false;
        }
        bytes += written;
        size -= size_t(written);
        at += written;
    }
    return true;
}

void MappedFile::close()
{
    if (m_file.isOpen()) {
        if (m_view) {
            if (!m_readOnly)
                ::msync(m_view, size_t(m_dataSize) + FrameArrayFormat::HEADER_SIZE, MS_ASYNC);
            m_file.unmap(m_view);
        }
        m_file.close();
        if (m_removeOnClose || !m_finalPath.isEmpty()) {
            QFile::remove(m_path);
            m_removeOnClose = false;
        }
    }
    m_finalPath.clear();
    m_view = nullptr;
    m_mappedSize = 0;
    m_dataSize = 0;
    m_useCount = 0;
}

void MappedFile::releaseUse()
{
    if (m_useCount > 0)
        --m_useCount;
    else if (m_useCount < 0)
        ++m_useCount;
    if (m_useCount == 0)
        close();
}

uint32_t MappedFile::frameLength() const
{
    if (!m_view || m_mappedSize < qint64(FrameArrayFormat::HEADER_SIZE))
        return 0;
    const uint32_t field = qFromBigEndian<quint32>(m_view + 4);
    return qFromLittleEndian<quint32>(m_view) == FrameArrayFormat::OLD_MAGIC ? field * 3 : field;
}

uint32_t MappedFile::frameCount() const
{
    if (!m_view || m_mappedSize < qint64(FrameArrayFormat::HEADER_SIZE))
        return 0;
    return qFromBigEndian<quint32>(m_view + 8);
}

uchar* MappedFile::frame(uint32_t index) const
{
    const uint64_t length = frameLength();
    if (!m_view || (uint64_t(index) + 1) * length > m_dataSize)
        return nullptr;
    return m_view + FrameArrayFormat::HEADER_SIZE + uint64_t(index) * length;
}

MappedFileRef::~MappedFileRef()
{
    if (!m_file)
        return;
    std::lock_guard lock(filesMutex());
    m_file->releaseUse();
}

namespace FrameArrayFiles {

QString fileName(const QString& folder, const QUuid& uuid, bool filtered)
{
    return folder + uuid.toString(QUuid::WithBraces) + (filtered ? QStringLiteral(".ffa") : QStringLiteral(".fa"));
}

QString stagingFileName(const QString& folder, const QUuid& uuid)
{
    return fileName(folder, uuid, false) + QStringLiteral(".part");
}

std::shared_ptr<MappedFileRef> open(uint32_t frameArrayId, const QString& folder, int slot)
{
    if (slot < -1 || slot >= CONTROLLER_SLOTS)
        return nullptr;
    std::lock_guard lock(filesMutex());
    auto& cache = fileCache();
    auto found = cache.find(frameArrayId);
    if (found == cache.end()) {
        const auto frameArray = Archive::get<FrameArray>(Archive::ObjectId(frameArrayId));
        if (!frameArray)
            return nullptr;
        const QUuid uuid = frameArray->fileUuid(slot);
        auto file = std::make_shared<MappedFile>();
        if (!file->openForReading(folder, uuid, slot >= 0))
            return nullptr;
        FrameFileCacheEntry entry;
        entry.uuids[size_t(slot + 1)] = uuid;
        entry.file = file;
        cache.emplace(frameArrayId, std::move(entry));
        return handleOn(file);
    }
    FrameFileCacheEntry& entry = found->second;
    if (!entry.file->openForReading(folder, entry.uuids[size_t(slot + 1)], slot >= 0))
        return nullptr;
    return handleOn(entry.file);
}

int8_t openForWriting(uint32_t frameArrayId, const QString& folder, const QUuid& uuid, uint32_t frameLength,
                      uint32_t frameCount, std::shared_ptr<MappedFileRef>& out, bool staged)
{
    std::lock_guard lock(filesMutex());
    auto& cache = fileCache();
    auto found = cache.find(frameArrayId);
    if (found == cache.end()) {
        if (QFile::exists(fileName(folder, uuid, false))) {
            FrameFileCacheEntry entry;
            entry.uuids[0] = uuid;
            entry.file = std::make_shared<MappedFile>();
            cache.emplace(frameArrayId, std::move(entry));
            return 0;
        }
        auto file = std::make_shared<MappedFile>();
        if (!file->create(folder, uuid, frameLength, frameCount, false, staged))
            return -1;
        FrameFileCacheEntry entry;
        entry.uuids[0] = uuid;
        entry.file = file;
        cache.emplace(frameArrayId, std::move(entry));
        out = handleOn(file);
        return 1;
    }

    FrameFileCacheEntry& entry = found->second;
    // A render of this uuid that was cut short left no file: it is rendered again.
    if (entry.uuids[0] == uuid && QFile::exists(fileName(folder, uuid, false)))
        return 0;
    if (entry.file->useCount() < 1) {
        if (!entry.uuids[0].isNull())
            QFile::remove(fileName(folder, entry.uuids[0], false));
    } else {
        entry.file->setRemoveOnClose(true);
        entry.file = std::make_shared<MappedFile>();
    }
    entry.uuids[0] = uuid;
    if (!entry.file->create(folder, uuid, frameLength, frameCount, false, staged))
        return -1;
    // A complete file of that uuid was already there: nothing to write.
    if (!entry.file->view())
        return 0;
    out = handleOn(entry.file);
    return 1;
}

bool completeWriting(const MappedFileRef& handle)
{
    std::lock_guard lock(filesMutex());
    MappedFile* file = handle.file();
    return file && file->isStaged() && file->commitStaged();
}

uint8_t sampleByte(const MappedFileRef* handle, uint32_t offset, int32_t position)
{
    if (!handle || !handle->file())
        return 0;
    const MappedFile& file = *handle->file();
    const uchar* view = file.view();
    if (!view || file.dataSize() == 0)
        return 0;
    const uint64_t frameLength = file.frameLength();
    if (offset >= frameLength)
        return 0;
    const int64_t frames = file.frameCount();
    if (frames == 0)
        return 0;
    const int64_t index = ((frames - 1) * int64_t(position) + 0x8000) >> 16;
    if (index < 0)
        return 0;
    const uint64_t at = frameLength * uint64_t(index) + offset;
    if (at >= file.dataSize())
        return 0;
    return view[FrameArrayFormat::HEADER_SIZE + at];
}

bool copyFilteredFrames(uint32_t frameArrayId, const QString& folder, const QUuid& slotUuid, int controllerId,
                        uint32_t filteredLength, const std::vector<ByteRun>& runs)
{
    if (!isControllerSlot(controllerId))
        return false;
    std::lock_guard lock(filesMutex());
    auto& cache = fileCache();
    auto found = cache.find(frameArrayId);
    if (found == cache.end())
        return false;
    FrameFileCacheEntry& entry = found->second;
    QUuid& slot = entry.uuids[size_t(controllerId + 1)];
    if (QFile::exists(fileName(folder, slotUuid, true))) {
        slot = slotUuid;
        return true;
    }

    const std::shared_ptr<MappedFile> main = entry.file;
    if (!main->openForReading(folder, entry.uuids[0]))
        return false;
    if (!slot.isNull())
        QFile::remove(fileName(folder, slot, true));
    slot = slotUuid;

    const uint32_t frames = main->frameCount();
    MappedFile filtered;
    if (!filtered.create(folder, slotUuid, filteredLength, frames, true)) {
        main->releaseUse();
        return false;
    }
    const uint64_t mainLength = main->frameLength();
    const uint32_t written = FrameArrayFormat::framesWithinCap(filteredLength, frames);
    for (uint32_t i = 0; i < written; ++i) {
        const uchar* from = main->frame(i);
        uchar* to = filtered.frame(i);
        if (!from || !to)
            break;
        uint64_t at = 0;
        for (const ByteRun& run : runs) {
            // Runs past the end of the main frame (a frame laid out with fewer triples than
            // the matrix has pixels) keep the zeros of the new file.
            if (run.first < mainLength) {
                const uint64_t length = std::min<uint64_t>(run.second, mainLength - run.first);
                std::memcpy(to + at, from + run.first, size_t(length));
            }
            at += run.second;
        }
    }
    filtered.releaseUse();
    main->releaseUse();
    return true;
}

namespace FrameArrayFilesDetail {

void renameFiles(uint32_t frameArrayId, const QString& folder, bool toObsolete)
{
    std::lock_guard lock(filesMutex());
    auto& cache = fileCache();
    const auto found = cache.find(frameArrayId);
    if (found == cache.end())
        return;
    const auto& uuids = found->second.uuids;
    for (size_t i = 0; i < uuids.size(); ++i) {
        if (i > 0 && uuids[i].isNull())
            continue;
        const bool filtered = i > 0;
        const QString live = fileName(folder, uuids[i], filtered);
        const QString obsolete = obsoleteFileName(folder, uuids[i], filtered);
        if (toObsolete)
            QFile::rename(live, obsolete);
        else
            QFile::rename(obsolete, live);
    }
}

} // namespace FrameArrayFilesDetail

void markObsolete(uint32_t frameArrayId, const QString& folder)
{
    FrameArrayFilesDetail::renameFiles(frameArrayId, folder, true);
}

void restoreObsolete(uint32_t frameArrayId, const QString& folder)
{
    FrameArrayFilesDetail::renameFiles(frameArrayId, folder, false);
}

void closeAll()
{
    std::lock_guard lock(filesMutex());
    fileCache().clear();
}

QUuid cachedUuid(uint32_t frameArrayId, int slot)
{
    if (slot < -1 || slot >= CONTROLLER_SLOTS)
        return QUuid();
    std::lock_guard lock(filesMutex());
    const auto& cache = fileCache();
    const auto found = cache.find(frameArrayId);
    return found == cache.end() ? QUuid() : found->second.uuids[size_t(slot + 1)];
}

} // namespace FrameArrayFiles
