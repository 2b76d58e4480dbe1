#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include "io/copied_ranges.h"

// The gzip members of the last packing of a project file, by the content they hold. A
// project file is saved as one tar stream cut into pieces, each compressed into a gzip
// member of its own; gzip readers read concatenated members as one stream. The next
// packing compresses only the pieces whose bytes are not among these and copies the
// rest, so a save after a small change does not compress the whole project again. Where
// the pieces and the packed files lay in the stream is kept too: a packing that knows
// which of its bytes equal the last one's (a file not rewritten since, or the bytes its
// writer copied from the file it replaced) takes those pieces without reading them.
class GzipMemberCache
{
public:
    // What identifies a piece: its length and two independent checksums of its bytes.
    struct Key
    {
        uint64_t length = 0;
        uint32_t crc = 0;
        uint32_t adler = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& key) const
        {
            return std::hash<uint64_t>()(key.length ^ (uint64_t(key.crc) << 32 | key.adler));
        }
    };
    using Members = std::unordered_map<Key, QByteArray, KeyHash>;

    // Where a piece lay in the tar stream of the packing, and whether it ended where the
    // content says (or at the longest piece) rather than at the end of the stream: only
    // such a piece is cut again the same way from the same bytes.
    struct Piece
    {
        uint64_t offset = 0;
        uint64_t length = 0;
        Key key;
        bool cut = false;
    };
    // A file the packing read: which file it was and where its bytes began in the stream.
    struct PackedFile
    {
        FileIdentity identity;
        uint64_t dataOffset = 0;
    };
    // By the file's clean absolute path.
    using Files = QHash<QString, PackedFile>;

    static Key keyOf(const char* data, std::size_t length);
    // The name the files of a packing go by.
    static QString fileKey(const QString& path);

    // The member holding exactly these bytes, or null.
    const QByteArray* find(const Key& key) const;
    // The piece of the last packing that began at this offset of its stream, or null.
    const Piece* pieceAt(uint64_t offset) const;
    const PackedFile* packedFile(const QString& key) const;
    // The members of a packing or unpacking that ended well replace the earlier ones, with
    // where its pieces and files lay.
    void replace(Members members, std::vector<Piece> pieces = {}, Files files = {})
    {
        m_members = std::move(members);
        m_pieces = std::move(pieces);
        m_files = std::move(files);
    }
    void clear()
    {
        m_members.clear();
        m_pieces.clear();
        m_files.clear();
    }
    std::size_t size() const { return m_members.size(); }

private:
    Members m_members;
    // In stream order.
    std::vector<Piece> m_pieces;
    Files m_files;
};

// Cuts the bytes written to it into pieces where their content says (a rolling hash
// over the last bytes), so that an unchanged stretch of a file is cut the same way
// however much changed before it; compresses the pieces on worker threads, each into
// one gzip member (in blocks, so that several workers share a piece), or takes a piece's
// member from the cache; and hands the members to the sink in order. The bytes the
// members unpack to are exactly the bytes written, and the same bytes always compress to
// the same members.
class GzipMemberWriter
{
public:
    // Pieces are at least MinimumPiece and at most MaximumPiece bytes long (the last one
    // may be shorter), about a third of a mebibyte on average: the piece an edit falls in
    // is compressed again on every save, so it is kept small.
    static constexpr std::size_t MinimumPiece = std::size_t(64) << 10;
    static constexpr std::size_t MaximumPiece = std::size_t(1) << 20;

    // The sink writes one member's bytes and answers whether all were written.
    using Sink = std::function<bool(const char* data, std::size_t length)>;

    // cache may be null (nothing to reuse, nothing kept); level is zlib's (-1 default, 0
    // stored).
    GzipMemberWriter(Sink sink, const GzipMemberCache* cache, int level);
    // Waits for the workers; members not yet written are dropped.
    ~GzipMemberWriter();
    GzipMemberWriter(const GzipMemberWriter&) = delete;
    GzipMemberWriter& operator=(const GzipMemberWriter&) = delete;

    // False once the sink or a compression has failed.
    bool write(const char* data, std::size_t length);
    // Compresses and writes what is left; false when anything failed.
    bool finish();

    // Gives bytes [offset, offset + length) of a range that expectKnownBytes announced,
    // offset counted from the range's start; false when they cannot be read.
    using RangeReader = std::function<bool(uint64_t offset, char* buffer, std::size_t length)>;
    // Announces that the `length` bytes to be written from stream offset `at` on equal the
    // bytes of the cache's last packing from `previousOffset` on: they are written as
    // placeholders of any value, and each piece of that packing that lies whole among them
    // and is reached where a cut falls is taken as it was, without its bytes. Where the
    // bytes are needed after all, the reader gives them. False (nothing announced) for a
    // range that does not lie after everything written and announced so far; its bytes
    // must then be written as they are.
    bool expectKnownBytes(uint64_t at, uint64_t length, uint64_t previousOffset, RangeReader reader);
    // How many bytes were written so far.
    uint64_t position() const;

    // The members of this packing, by content; complete only after finish() succeeded.
    GzipMemberCache::Members takeMembers();
    // Where this packing's pieces lie, in stream order; complete only after finish().
    std::vector<GzipMemberCache::Piece> takePieces();
    // Of the reused members, how many were taken without their bytes being read.
    int skippedMembers() const;
    int reusedMembers() const;
    int compressedMembers() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// Reads gzip data member after member, as gzip readers do, and keeps each member that
// GzipMemberWriter of this build wrote (its header carries the writer's packing mark), by
// its content and with where it lay in the unpacked stream: a project opened from its
// file can then be saved again without compressing, or reading, what did not change. A
// file written as one stream, or by a packing of another version, keeps nothing. The
// members of this build's packing are unpacked on several threads, ahead of what read has
// given by a few members at most, and given in order.
class GzipMemberReader
{
public:
    // The source fills the buffer and answers how many bytes it gave: 0 at the end, a
    // negative number on failure.
    using Source = std::function<int64_t(char* buffer, std::size_t capacity)>;

    GzipMemberReader(Source source, bool keepMembers);
    ~GzipMemberReader();
    GzipMemberReader(const GzipMemberReader&) = delete;
    GzipMemberReader& operator=(const GzipMemberReader&) = delete;

    // The next unpacked bytes: *data points at count bytes, valid until the next call.
    // 0 at the end of the last member (bytes after it that are not a member end the data
    // as gzip readers end it); -1 when the data are damaged or end inside a member, with
    // the reason in errorText(). Data that do not begin as gzip are given unchanged.
    // Given into (room bytes there), the bytes are unpacked there instead of into the
    // reader's own buffer (*data is into then), so that a caller keeping them need not
    // copy them; data given unchanged are not.
    int64_t read(const char** data, char* into = nullptr, std::size_t room = 0);
    const char* errorText() const { return m_error; }
    // How many packed bytes a reading member after member would have taken from the source
    // to unpack what read gave so far (the source itself may be further on: members are
    // read ahead to unpack them on several threads), as limits on the expansion count them.
    int64_t packedBytesRead() const;

    // How many worker threads readers made from now on unpack on, while their own only
    // waits for the members in turn; 0 for as many as the process may run on, up to
    // eight. One: the reader's own thread reads member after member.
    static void setThreads(int count);

    // Where the members unpacked on several threads may be unpacked in place: the memory
    // that the bytes following what read has given will be read into (the caller's `into`
    // of the reads to come), so that they need no copy there. placeAt answers where the
    // length bytes that lie `ahead` bytes after those given so far go, or null for the
    // reader's own buffer; the memory stays the reader's to write until stopPlacing.
    class Placement
    {
    public:
        virtual ~Placement() = default;
        virtual char* placeAt(std::size_t ahead, std::size_t length) = 0;
    };
    // Asked from now on, on the reading thread, for each member cut off to be unpacked.
    void setPlacement(Placement* placement);
    // No member is unpacked into placed memory any more once this returns: those that
    // workers are unpacking there are waited for, and those not begun are read member
    // after member instead when they are reached, into what read is given then.
    void stopPlacing();

    // The reason read gives when the data stop inside a member: the file was cut short.
    static constexpr const char* CUT_SHORT_REASON = "The gzip data end inside a member";

    GzipMemberCache::Members takeMembers();
    // Where the kept members lay in the unpacked stream, in stream order, as a packing
    // tells GzipMemberCache::replace; only once read has reached the end of the data
    // (empty before).
    std::vector<GzipMemberCache::Piece> takePieces();

    struct State;

private:
    std::unique_ptr<State> m_state;
    const char* m_error = nullptr;
};
