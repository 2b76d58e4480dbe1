#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "output/pixel_matrix.h"
#include "stream/bitvector.h"

// Frame-array files: pre-rendered frames of a pixel matrix, memory-mapped so that the
// renderers write them in place and playback samples single bytes without a copy or a
// system call.
//
// Layout (".fa" main files and ".ffa" per-controller filtered copies alike):
//   0  4  magic 0x5581669B, little-endian (bytes 9B 66 81 55)
//   4  4  frame length in bytes, big-endian
//   8  4  frame count, big-endian
//  12     the frames, frame i at 12 + i x frame length
// Files of the older layout carry the magic 0x6669555A and count triples in the length
// field; they are read, never written.
namespace FrameArrayFormat {
constexpr uint32_t MAGIC = 0x5581669B;
constexpr uint32_t OLD_MAGIC = 0x6669555A;
constexpr uint32_t HEADER_SIZE = 12;
// The largest file written; a longer request is cut to whole frames below it.
constexpr uint64_t MAX_FILE_SIZE = 1932735283;

// The frame count a file of frame length L can hold within MAX_FILE_SIZE.
uint32_t framesWithinCap(uint32_t frameLength, uint32_t frameCount);
void writeHeader(uchar* to, uint32_t frameLength, uint32_t frameCount);
} // namespace FrameArrayFormat

// A main file that was rendered takes its final name without waiting for its pages to
// reach the disk: until the system goes down the page cache serves every byte written,
// and a file whose pages were lost in a crash must not then pass for complete. Before
// the rename the file is given a seal, an extended attribute (metadata, which the
// filesystem's journal orders before the rename): the id of the running boot and a
// digest of the header and the frames. A sealed file is read as complete when the seal
// names the running boot or says the file was found whole since; a seal of an earlier
// boot has the file's bytes checked against the digest once, and a file that fails is
// refused and removed, so that it is rendered again. A file without a seal was synced to
// the disk before its rename (where no seal can be set, the writer syncs as it always
// did), or is no rendered main file at all.
namespace FrameArraySeal {
constexpr char ATTRIBUTE[] = "user.korvel.frame_seal";

struct Seal
{
    // The boot the file was written in; all zeros once the file was found whole after a
    // later boot.
    std::array<uint8_t, 16> boot{};
    uint64_t digest = 0;
};

// The running boot's id; all zeros when it cannot be had (files are then synced).
const std::array<uint8_t, 16>& currentBoot();
// A digest of size bytes, fast enough to run over every rendered byte.
uint64_t digestOf(const uchar* bytes, size_t size);
// The file's digest: its header's and its frames', combined.
uint64_t fileDigest(uint64_t headerDigest, uint64_t dataDigest);
bool read(const QString& path, Seal& seal, bool& present);
bool write(const QString& path, const Seal& seal);
bool write(int descriptor, const Seal& seal);
// Whether the whole file at path (bytes and size given, the header first) may be read
// as complete; an unchecked seal of an earlier boot is checked here and, when the bytes
// match, marked as found whole.
bool holds(const QString& path, const uchar* bytes, uint64_t size);
} // namespace FrameArraySeal

// One open frame-array file. Use count: 0 closed, n > 0 open for reading by n users,
// -1 open for writing by its creator. The counts change only under the process-wide
// mutex of FrameArrayFiles.
class MappedFile
{
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    bool openFile(const QString& path, bool readOnly);
    bool map();
    // A controller's filtered copy is opened under its ".ffa" name.
    bool openForReading(const QString& folder, const QUuid& uuid, bool filtered = false);
    // A staged file is written under a temporary name beside its final one and only
    // takes the final name with commitStaged, so a render cut short never passes for a
    // complete file; closing it uncommitted removes it. Its frames are written with
    // writeData: pages written through the mapping would each have to be write-protected
    // again, across every processor, when the file is flushed.
    bool create(const QString& folder, const QUuid& uuid, uint32_t frameLength, uint32_t frameCount, bool filtered,
                bool staged = false);
    bool commitStaged();
    bool isStaged() const { return !m_finalPath.isEmpty(); }
    // Writes bytes of a file open for writing at an offset into its frame data, through
    // the file rather than the mapping (see create). False when the bytes do not lie
    // within the data or the write failed. A staged file whose frames went in by one
    // write of all of them is sealed when committed (see FrameArraySeal); otherwise it is
    // synced to the disk before it takes its name.
    bool writeData(uint64_t offset, const uchar* bytes, size_t size);
    void close();
    // One use ends: readers count down, the writer counts up; the file closes at 0.
    void releaseUse();

    uchar* view() const { return m_view; }
    uint32_t dataSize() const { return m_dataSize; }
    int32_t useCount() const { return m_useCount; }
    bool isOpen() const { return m_file.isOpen(); }
    void setRemoveOnClose(bool remove) { m_removeOnClose = remove; }
    bool removeOnClose() const { return m_removeOnClose; }
    // The frame length in bytes and the frame count of the header; 0 when not mapped.
    uint32_t frameLength() const;
    uint32_t frameCount() const;
    uchar* frame(uint32_t index) const;

private:
    uchar* m_view = nullptr;
    // The size mapped, header included: the header reads of playback's samples check it
    // rather than asking the file (a system call).
    qint64 m_mappedSize = 0;
    uint32_t m_dataSize = 0;
    int32_t m_useCount = 0;
    bool m_removeOnClose = false;
    bool m_readOnly = true;
    QFile m_file;
    // Where the open file lies now; it differs from the QFile's name once a staged file
    // has been renamed.
    QString m_path;
    // The name a staged file takes when committed; empty otherwise.
    QString m_finalPath;
    // The digest of the frames, valid while the last write of a staged file wrote them all.
    uint64_t m_dataDigest = 0;
    bool m_dataDigestValid = false;
};

// One use of a MappedFile: destroying it releases the use (under the files' mutex).
class MappedFileRef
{
public:
    explicit MappedFileRef(std::shared_ptr<MappedFile> file) : m_file(std::move(file)) {}
    MappedFileRef(const MappedFileRef&) = delete;
    MappedFileRef& operator=(const MappedFileRef&) = delete;
    ~MappedFileRef();

    MappedFile* file() const { return m_file.get(); }

private:
    std::shared_ptr<MappedFile> m_file;
};

namespace FrameArrayFiles {

constexpr int SLOT_COUNT = 41;
constexpr int CONTROLLER_SLOTS = 40;

QString fileName(const QString& folder, const QUuid& uuid, bool filtered);
// The temporary name of a main file while it is being rendered.
QString stagingFileName(const QString& folder, const QUuid& uuid);

// Used by playback; null on failure.
std::shared_ptr<MappedFileRef> open(uint32_t frameArrayId, const QString& folder, int slot);
// 0 the file is already present (nothing to write), 1 created and handed out in out,
// -1 failed.
// A staged file (see MappedFile::create) becomes visible only through completeWriting.
int8_t openForWriting(uint32_t frameArrayId, const QString& folder, const QUuid& uuid, uint32_t frameLength,
                      uint32_t frameCount, std::shared_ptr<MappedFileRef>& out, bool staged = false);
// Gives the file written through the handle of openForWriting its final name, once every
// frame is written. False when it cannot be renamed (the file is then dropped on close).
bool completeWriting(const MappedFileRef& handle);
// Lock-free read for playback; 0 outside the frame or beyond the bytes present.
uint8_t sampleByte(const MappedFileRef* handle, uint32_t offset, int32_t position);

// A byte run (offset, length) of a main frame copied into a filtered frame.
using ByteRun = std::pair<uint32_t, uint32_t>;
bool copyFilteredFrames(uint32_t frameArrayId, const QString& folder, const QUuid& slotUuid, int controllerId,
                        uint32_t filteredLength, const std::vector<ByteRun>& runs);
void markObsolete(uint32_t frameArrayId, const QString& folder);
void restoreObsolete(uint32_t frameArrayId, const QString& folder);
void closeAll();

// For tests: the uuid the cache holds for a slot (-1 main), null without an entry.
QUuid cachedUuid(uint32_t frameArrayId, int slot);

} // namespace FrameArrayFiles
