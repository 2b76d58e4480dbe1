/*
 * Stores rendered frames as memory-mapped files, each a short header followed by frames of equal
 * length, and keeps a cache of them by frame array id. A file is written by one writer or shared
 * by readers; its use count is negative for the writer and positive for readers, and the handles
 * give their use back when destroyed. Staged files are filled under a temporary name and renamed
 * by completeWriting, before their handle is dropped. A seal in an extended attribute shows after
 * a restart whether the data reached the disk. One recursive mutex guards the cache and the use
 * counts.
 */
#include "framebuilding/frame_array_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include <cstdio>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QtCore/QtEndian>

#include "archive/typed_access.h"
#include "os/debug_print.h"
#include "output/frame_array.h"
#include "os/file_system/file_system.h"

namespace FrameArrayFormat {

// The number of whole frames that fit under the size cap along with the header. The product is
// taken in 64 bits, since 100000 frames of 100000 bytes already exceed 32 bits. Frames of no
// length take no room, so their count stands.
uint32_t framesWithinCap(uint32_t frameLength, uint32_t frameCount)
{
    if (frameLength == 0)
        return frameCount;
    const uint64_t size = uint64_t(frameLength) * frameCount + HEADER_SIZE;
    if (size <= MAX_FILE_SIZE)
        return frameCount;
    return uint32_t((MAX_FILE_SIZE - HEADER_SIZE) / frameLength);
}

// The magic is little-endian but both numbers are big-endian, and frameLength() and frameCount()
// read them the same way. A length of 300 is stored as the bytes 00 00 01 2C.
void writeHeader(uchar* to, uint32_t frameLength, uint32_t frameCount)
{
    qToLittleEndian<quint32>(MAGIC, to);
    qToBigEndian<quint32>(frameLength, to + 4);
    qToBigEndian<quint32>(frameCount, to + 8);
}

} // namespace FrameArrayFormat

namespace FrameArraySeal {

namespace {

// Odd multipliers for the digest. Changing one changes the digests, so files sealed in an earlier
// boot would no longer match and would be rendered again.
constexpr uint64_t PRIME_1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t PRIME_2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t PRIME_3 = 0x165667B19E3779F9ull;
// The stored form: a tag, the boot and the digest, little-endian.
constexpr char TAG[4] = {'F', 'S', 'L', '1'};
// 4 + 16 + 8 = 28 bytes; read() refuses an attribute of any other size.
constexpr size_t STORED_SIZE = sizeof TAG + 16 + 8;

// The bit count must lie between 1 and 63: with 0 the right shift would be by 64, which is
// undefined.
inline uint64_t rotl(uint64_t v, int bits)
{
    return (v << bits) | (v >> (64 - bits));
}

// Copied rather than cast, because the tail of the data need not be aligned. The fixed byte order
// gives the same digest on every host.
inline uint64_t load64(const uchar* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return qFromLittleEndian(v);
}

inline uint64_t round(uint64_t lane, uint64_t word)
{
    return rotl(lane + word * PRIME_2, 31) * PRIME_1;
}

// Spreads each input bit over the whole word. Every step can be undone, so two different inputs
// never become equal here.
inline uint64_t avalanche(uint64_t h)
{
    h ^= h >> 33;
    h *= PRIME_2;
    h ^= h >> 29;
    h *= PRIME_3;
    h ^= h >> 32;
    return h;
}

// The kernel makes a new id at each boot. If it cannot be read or parsed, the result is all zeros,
// which the callers take as "boot unknown".
std::array<uint8_t, 16> readBoot()
{
    std::array<uint8_t, 16> boot{};
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!file.open(QIODevice::ReadOnly))
        return boot;
    const QUuid id = QUuid::fromString(QString::fromLatin1(file.readAll().trimmed()));
    if (id.isNull())
        return boot;
    const QByteArray bytes = id.toRfc4122();
    std::memcpy(boot.data(), bytes.constData(), boot.size());
    return boot;
}

// The tag lies at byte 0, the boot at 4 and the digest at 20; read() depends on these offsets.
QByteArray stored(const Seal& seal)
{
    QByteArray bytes(int(STORED_SIZE), '\0');
    uchar* to = reinterpret_cast<uchar*>(bytes.data());
    std::memcpy(to, TAG, sizeof TAG);
    std::memcpy(to + sizeof TAG, seal.boot.data(), seal.boot.size());
    qToLittleEndian<quint64>(seal.digest, to + sizeof TAG + 16);
    return bytes;
}

// A zero boot has two meanings: in a seal, that the file needs no further check; as the current
// boot, that the boot is unknown.
bool isZero(const std::array<uint8_t, 16>& boot)
{
    return std::all_of(boot.begin(), boot.end(), [](uint8_t b) { return b == 0; });
}

} // namespace

// Read once per process, as the id cannot change while the process lives.
const std::array<uint8_t, 16>& currentBoot()
{
    static const std::array<uint8_t, 16> boot = readBoot();
    return boot;
}

uint64_t digestOf(const uchar* bytes, size_t size)
{
    // Four independent lanes of 8 bytes each, so that the multiplications overlap.
    uint64_t lane[4] = {PRIME_1 + PRIME_2, PRIME_2, 0, 0 - PRIME_1};
    size_t at = 0;
    // Whole blocks of 32 bytes go through the lanes, then words of 8, then single bytes: 100 bytes
    // make three blocks and four single bytes.
    for (; at + 32 <= size; at += 32)
        for (int k = 0; k < 4; ++k)
            lane[k] = round(lane[k], load64(bytes + at + 8 * size_t(k)));
    // Mixing in the size sets apart inputs that differ just in length. The different rotations
    // make the order of the lanes count.
    uint64_t h = rotl(lane[0], 1) + rotl(lane[1], 7) + rotl(lane[2], 12) + rotl(lane[3], 18) + uint64_t(size);
    for (; at + 8 <= size; at += 8)
        h = rotl(h ^ round(0, load64(bytes + at)), 27) * PRIME_1 + PRIME_3;
    for (; at < size; ++at)
        h = rotl(h ^ (uint64_t(bytes[at]) * PRIME_3), 11) * PRIME_1;
    return avalanche(h);
}

// Header and data are digested apart, so that writeData can digest the frames while it has them
// and commitStaged adds the header later. The two are mixed differently, so swapping them gives
// another result.
uint64_t fileDigest(uint64_t headerDigest, uint64_t dataDigest)
{
    return avalanche(headerDigest * PRIME_1 ^ rotl(dataDigest, 29));
}

// True with present unset means that there is no seal; true with present set means that the seal
// was filled in. False means the attribute could not be read or does not have the expected form.
bool read(const QString& path, Seal& seal, bool& present)
{
    present = false;
    // The spare byte lets an attribute of 29 bytes be read and refused by its size. A longer one
    // makes the call itself fail, which also returns false.
    char bytes[STORED_SIZE + 1];
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), ATTRIBUTE, bytes, sizeof bytes);
    // No seal, or a filesystem that holds none (its files are synced instead).
    if (size < 0)
        return errno == ENODATA || errno == ENOTSUP;
    present = true;
    if (size_t(size) != STORED_SIZE || std::memcmp(bytes, TAG, sizeof TAG) != 0)
        return false;
    std::memcpy(seal.boot.data(), bytes + sizeof TAG, seal.boot.size());
    seal.digest = qFromLittleEndian<quint64>(bytes + sizeof TAG + 16);
    return true;
}

bool write(const QString& path, const Seal& seal)
{
    const QByteArray bytes = stored(seal);
    return ::setxattr(QFile::encodeName(path).constData(), ATTRIBUTE, bytes.constData(), size_t(bytes.size()), 0) == 0;
}

// Used on a staged file before its rename. The attribute belongs to the file and not to its name,
// so it moves along.
bool write(int descriptor, const Seal& seal)
{
    const QByteArray bytes = stored(seal);
    return ::fsetxattr(descriptor, ATTRIBUTE, bytes.constData(), size_t(bytes.size()), 0) == 0;
}

bool holds(const QString& path, const uchar* bytes, uint64_t size)
{
    Seal seal;
    bool present = false;
    if (!read(path, seal, present))
        return false;
    // Within the boot that wrote it, the file's data is still served from the page cache even if
    // it has not reached the disk, so no digest is needed. With an unknown current boot, a seal
    // that names a boot is checked by its digest.
    if (!present || isZero(seal.boot) || (!isZero(currentBoot()) && seal.boot == currentBoot()))
        return true;
    // Written in an earlier boot, and maybe lost in part with it: the bytes must match.
    if (!bytes || size < FrameArrayFormat::HEADER_SIZE)
        return false;
    const uint64_t header = digestOf(bytes, FrameArrayFormat::HEADER_SIZE);
    const uint64_t data = digestOf(bytes + FrameArrayFormat::HEADER_SIZE, size_t(size - FrameArrayFormat::HEADER_SIZE));
    if (fileDigest(header, data) != seal.digest) {
        debugPrint("frame file %s is incomplete: rendered again\n", path.toLocal8Bit().constData());
        return false;
    }
    // Found whole on the disk: later boots need not check it again.
    seal.boot = {};
    // A failed write does no harm: the old seal stays, and a later boot compares the digest again.
    write(path, seal);
    return true;
}

} // namespace FrameArraySeal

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
    // Index 0 is the main file and index slot + 1 a controller's filtered file, so slot 3 is found
    // at index 4.
    std::array<QUuid, FrameArrayFiles::SLOT_COUNT> uuids;
    std::shared_ptr<MappedFile> file;
};

// Keyed by frame array id. To be used with filesMutex held.
std::map<uint32_t, FrameFileCacheEntry>& fileCache()
{
    static std::map<uint32_t, FrameFileCacheEntry> cache;
    return cache;
}

// The folder is put in front as it is, so it must end with a separator.
QString obsoleteFileName(const QString& folder, const QUuid& uuid, bool filtered)
{
    return folder + uuid.toString(QUuid::WithBraces) + (filtered ? QStringLiteral(".dffa") : QStringLiteral(".dfa"));
}

bool isControllerSlot(int slot)
{
    return slot >= 0 && slot < FrameArrayFiles::CONTROLLER_SLOTS;
}

// Takes over a use that openForReading or create has already counted. It adds none itself, while
// the destructor of the handle gives one back.
std::shared_ptr<MappedFileRef> handleOn(const std::shared_ptr<MappedFile>& file)
{
    return std::make_shared<MappedFileRef>(file);
}

// Whether a complete main file lies under the path: present, and its seal holds. One
// whose seal fails is removed, so that it is rendered again.
bool completeFilePresent(const QString& path)
{
    if (!QFile::exists(path))
        return false;
    FrameArraySeal::Seal seal;
    bool sealed = false;
    const bool readable = FrameArraySeal::read(path, seal, sealed);
    const auto& boot = FrameArraySeal::currentBoot();
    // The cheap answer, without mapping the file: no seal, a seal already confirmed, or one from
    // this boot.
    if (readable && (!sealed || seal.boot == std::array<uint8_t, 16>{} || (boot != std::array<uint8_t, 16>{} && seal.boot == boot)))
        return true;
    bool holds = false;
    if (readable) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const qint64 size = file.size();
            const uchar* view = size > 0 ? file.map(0, size) : nullptr;
            // A match also rewrites the seal with a zero boot, so the next call takes the short
            // way above.
            holds = view && FrameArraySeal::holds(path, view, uint64_t(size));
            if (view)
                file.unmap(const_cast<uchar*>(view));
        }
    }
    // Reached as well when the seal is unreadable or the file cannot be opened or mapped: such a
    // file is removed too.
    if (!holds)
        QFile::remove(path);
    return holds;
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
    // Opening for read and write creates a missing file but keeps the contents of an existing one,
    // which create() inspects before it decides to start afresh.
    const bool opened = readOnly ? m_file.open(QIODevice::ReadOnly)
                                 : m_file.open(QIODevice::ReadWrite, FileSystem::OwnerOnlyFilePermissions);
    if (!opened) {
        debugPrint("openFile %s failed\n", path.toLocal8Bit().constData());
        return false;
    }
    return true;
}

bool MappedFile::map()
{
    const qint64 size = m_file.size();
    // A mapping of no bytes is not possible, so an empty file counts as a failure.
    if (size <= 0)
        return false;
    uchar* view = m_file.map(0, size);
    if (!view) {
        debugPrint("MapViewOfFile failed %d\n", errno);
        return false;
    }
    m_view = view;
    m_mappedSize = size;
    // The size of the frames alone; a file no longer than its header has none.
    m_dataSize = size > qint64(FrameArrayFormat::HEADER_SIZE) ? uint32_t(size - FrameArrayFormat::HEADER_SIZE) : 0;
    return true;
}

// A negative count means that a writer holds the file, so reading is refused. A positive one means
// that it is already mapped, and just the count goes up. On success the caller owes one
// releaseUse.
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
    // Both header forms are accepted; frameLength() evens out their difference.
    if (magic != FrameArrayFormat::MAGIC && magic != FrameArrayFormat::OLD_MAGIC) {
        close();
        return false;
    }
    // A rendered file that lost bytes in a crash is never read (see FrameArraySeal).
    if (!FrameArraySeal::holds(m_path, m_view, uint64_t(m_mappedSize))) {
        close();
        return false;
    }
    m_useCount = 1;
    return true;
}

// Needs an object that is not in use. On success the count is -1 and the header is in place,
// except when a complete file was found: then the result is true but nothing is mapped, so the
// caller has to look at view().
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
    // The file may end in a few bytes that hold no whole frame when the cap cuts it; the header
    // names the whole frames alone.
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
        // This call returns its error code instead of setting errno.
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
    // Marks the one writer; openForReading and a second create are refused until releaseUse brings
    // the count back to 0.
    m_useCount = -1;
    // A final path that is set marks the file as staged. Until commitStaged clears it, close()
    // removes the staging file.
    if (staged)
        m_finalPath = finalPath;
    return true;
}

// The seal or the sync comes before the rename, so the final name does not appear before the file
// is ready. If the rename fails, the final path stays set and close() removes the staging file.
// The mapping and the writer's use survive a successful commit.
bool MappedFile::commitStaged()
{
    if (m_finalPath.isEmpty() || !m_view)
        return false;
    // Frames written in one piece carry their digest: the file is sealed (see
    // FrameArraySeal) rather than synced. Without a seal it reaches the disk first.
    bool sealed = false;
    if (m_dataDigestValid && FrameArraySeal::currentBoot() != std::array<uint8_t, 16>{}) {
        FrameArraySeal::Seal seal;
        seal.boot = FrameArraySeal::currentBoot();
        // The header is digested from the mapping, since it was written there and not through
        // writeData.
        seal.digest = FrameArraySeal::fileDigest(FrameArraySeal::digestOf(m_view, FrameArrayFormat::HEADER_SIZE),
                                                 m_dataDigest);
        sealed = FrameArraySeal::write(m_file.handle(), seal);
    }
    if (!sealed)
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
    // The offset is tested first, so the subtraction cannot wrap. With 100 bytes of data, 20 bytes
    // at offset 90 are refused, as just 10 are left.
    if (m_readOnly || !m_file.isOpen() || offset > m_dataSize || size > m_dataSize - offset)
        return false;
    // Only a write of all the frames leaves the digest known; any other write changes
    // what it covers.
    m_dataDigestValid = false;
    const bool whole = offset == 0 && size == m_dataSize;
    const int descriptor = m_file.handle();
    off_t at = off_t(FrameArrayFormat::HEADER_SIZE + offset);
    const uchar* const from = bytes;
    const size_t total = size;
    // pwrite may take fewer bytes than it is given, so the loop goes on with the rest. A signal
    // repeats the call, and a result of 0 ends it as a failure instead of looping forever.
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
    // The loop has moved bytes and size on, hence the saved start and length. The digest covers
    // what the caller handed over, not what is read back.
    if (whole && isStaged()) {
        m_dataDigest = FrameArraySeal::digestOf(from, total);
        m_dataDigestValid = true;
    }
    return true;
}

// Can be called again on a closed object. Everything is reset, including the use count, so the
// same object can be opened or created anew.
void MappedFile::close()
{
    if (m_file.isOpen()) {
        if (m_view) {
            if (!m_readOnly)
                ::msync(m_view, size_t(m_dataSize) + FrameArrayFormat::HEADER_SIZE, MS_ASYNC);
            m_file.unmap(m_view);
        }
        m_file.close();
        // m_path is the staging name before a commit and the final name after it, so an abandoned
        // render leaves no file, while a committed one stays unless its removal was requested.
        if (m_removeOnClose || !m_finalPath.isEmpty()) {
            QFile::remove(m_path);
            m_removeOnClose = false;
        }
    }
    m_finalPath.clear();
    m_dataDigestValid = false;
    m_view = nullptr;
    m_mappedSize = 0;
    m_dataSize = 0;
    m_useCount = 0;
}

// Moves the count towards 0 from either side: three readers become two, and the writer's -1
// becomes 0. The last use closes the file. Handles call this with filesMutex held.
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
    // The old header form gives the length in units of three bytes: a field of 170 means 510
    // bytes.
    return qFromLittleEndian<quint32>(m_view) == FrameArrayFormat::OLD_MAGIC ? field * 3 : field;
}

uint32_t MappedFile::frameCount() const
{
    if (!m_view || m_mappedSize < qint64(FrameArrayFormat::HEADER_SIZE))
        return 0;
    return qFromBigEndian<quint32>(m_view + 8);
}

// Null when the frame does not lie wholly within the data. With 1530 bytes and a length of 510,
// index 2 ends exactly at the end and is valid, while index 3 is not.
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
    // The count is shared by all handles on the file, so it changes under the lock, whichever
    // thread drops the handle.
    std::lock_guard lock(filesMutex());
    m_file->releaseUse();
}

namespace FrameArrayFiles {

QString fileName(const QString& folder, const QUuid& uuid, bool filtered)
{
    return folder + uuid.toString(QUuid::WithBraces) + (filtered ? QStringLiteral(".ffa") : QStringLiteral(".fa"));
}

// Must give the same name as create() builds for a staged file.
QString stagingFileName(const QString& folder, const QUuid& uuid)
{
    return fileName(folder, uuid, false) + QStringLiteral(".part");
}

// Slot -1 stands for the main file, 0 and up for the filtered files of the controllers. A file
// that cannot be opened leaves no cache entry, so a later call asks the archive again.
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
    // The entry may have lost its last reader; the file is then opened again by the cached uuid,
    // without asking the archive.
    if (!entry.file->openForReading(folder, entry.uuids[size_t(slot + 1)], slot >= 0))
        return nullptr;
    return handleOn(entry.file);
}

// Returns 1 with a writer's handle in out, 0 when a complete file of this uuid is already there,
// and -1 when the file cannot be created.
int8_t openForWriting(uint32_t frameArrayId, const QString& folder, const QUuid& uuid, uint32_t frameLength,
                      uint32_t frameCount, std::shared_ptr<MappedFileRef>& out, bool staged)
{
    std::lock_guard lock(filesMutex());
    auto& cache = fileCache();
    auto found = cache.find(frameArrayId);
    if (found == cache.end()) {
        if (completeFilePresent(fileName(folder, uuid, false))) {
            FrameFileCacheEntry entry;
            entry.uuids[0] = uuid;
            // Nothing is opened yet: the entry records the uuid, and open() maps the file when it
            // is first read.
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
    if (entry.uuids[0] == uuid && completeFilePresent(fileName(folder, uuid, false)))
        return 0;
    // Without a reader the previous file can be deleted at once.
    if (entry.file->useCount() < 1) {
        if (!entry.uuids[0].isNull())
            QFile::remove(fileName(folder, entry.uuids[0], false));
    } else {
        // Readers of the previous render keep their mapping: their handles own the old object,
        // which deletes its file when the last of them goes. The entry gets a fresh object for the
        // new file.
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

// To be called while the writer's handle is alive, as dropping it first closes the file and
// removes the staged data. False for a file that is not staged or was already committed.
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
    // Position runs from 0 for the first frame to 65536 for the last, rounded to the nearest. With
    // 101 frames, 32768 gives (100 x 32768 + 32768) >> 16 = 50.
    const int64_t index = ((frames - 1) * int64_t(position) + 0x8000) >> 16;
    if (index < 0)
        return 0;
    const uint64_t at = frameLength * uint64_t(index) + offset;
    if (at >= file.dataSize())
        return 0;
    return view[FrameArrayFormat::HEADER_SIZE + at];
}

// Builds a controller's filtered file by copying the given byte runs of each main frame one after
// another. The run lengths must add up to no more than filteredLength.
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
    // Takes a use of the main file, so each way out from here on has to release it.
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
    // The same cap that create() applied, so the loop stops at the frames the header names.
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
            // Moves on by the full run even if it was cut or skipped, so later runs keep their
            // place. With main frames of 300 bytes, a run of 30 at 290 copies 10 and leaves 20
            // zeros.
            at += run.second;
        }
    }
    // Ends the writer's use, which closes the filtered file; it is not kept in the cache.
    filtered.releaseUse();
    main->releaseUse();
    return true;
}

namespace FrameArrayFilesDetail {

// Covers just the frame arrays in the cache. A rename that fails, for instance because the file
// does not exist, is passed over. Files that are mapped stay readable, as a mapping does not
// depend on the name.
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
    // Files still held by handles stay mapped until those are dropped. The remembered uuids are
    // lost, so the next open() takes them from the archive.
    fileCache().clear();
}

// The uuid as the cache knows it, null for an unknown frame array or a slot out of range. The
// archive is not asked.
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
