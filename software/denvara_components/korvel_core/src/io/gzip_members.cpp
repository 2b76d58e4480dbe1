#include "io/gzip_members.h"

#include <zlib.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace gzip_members_detail {

// The rolling hash that finds where to cut: each byte shifts the hash one bit up and adds
// the byte's random word, so the hash's top bits depend only on the last 64 bytes. A cut
// falls behind a byte where the top 18 bits are all zero: once in 256 KiB on average.
constexpr uint64_t CutMask = 0xFFFFC00000000000ull;

std::array<uint64_t, 256> makeGear()
{
    // A fixed sequence (splitmix64), so that every run of the program cuts alike.
    std::array<uint64_t, 256> gear{};
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (uint64_t& word : gear) {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        word = z ^ (z >> 31);
    }
    return gear;
}

const std::array<uint64_t, 256>& gear()
{
    static const std::array<uint64_t, 256> table = makeGear();
    return table;
}

// A member is compressed in blocks of this many bytes, on as many workers as are free, so
// that the one member an edit changes does not wait for a single core. Each block is a raw
// deflate stream primed with the 32 KiB before it and ended by a sync flush (the last one
// finishes the stream): together they are one deflate stream, as parallel gzip writers
// make it. The same bytes always give the same member.
constexpr std::size_t CompressBlock = std::size_t(128) << 10;
constexpr std::size_t DictionaryBytes = std::size_t(32) << 10;

// The extra field of every member this writer makes: one subfield, "Km", holding the
// version of the packing. The version stands for everything that decides a member's
// bytes and where a piece ends (the rolling hash and its mask, the piece bounds, the
// blocks and the header): raise it when any of them changes. An opened file's members
// say by it whether this build would cut and compress their content the same way; a
// file written before the mark, or by a packing of another version, is then read as
// content only and its first save compresses it again, as a full packing would.
constexpr char PackingMark[5] = {'K', 'm', 1, 0, 1};

std::size_t blockCount(std::size_t length)
{
    return std::max<std::size_t>(1, (length + CompressBlock - 1) / CompressBlock);
}

// Block `index` of the input, raw deflated; empty when compression failed.
QByteArray compressBlock(const QByteArray& input, std::size_t index, int level)
{
    const std::size_t begin = index * CompressBlock;
    const std::size_t end = std::min<std::size_t>(begin + CompressBlock, std::size_t(input.size()));
    const bool last = end == std::size_t(input.size());
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    const auto* bytes = reinterpret_cast<const Bytef*>(input.constData());
    if (begin > 0) {
        const std::size_t from = begin > DictionaryBytes ? begin - DictionaryBytes : 0;
        if (deflateSetDictionary(&stream, bytes + from, uInt(begin - from)) != Z_OK) {
            deflateEnd(&stream);
            return QByteArray();
        }
    }
    QByteArray output;
    output.resize(qsizetype(deflateBound(&stream, uLong(end - begin)) + 16));
    stream.next_in = const_cast<Bytef*>(bytes + begin);
    stream.avail_in = uInt(end - begin);
    bool ok = false;
    for (;;) {
        const uLong produced = stream.total_out;
        stream.next_out = reinterpret_cast<Bytef*>(output.data()) + produced;
        stream.avail_out = uInt(std::size_t(output.size()) - produced);
        const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        if (result == Z_STREAM_ERROR)
            break;
        if (last ? result == Z_STREAM_END : (stream.avail_in == 0 && stream.avail_out > 0)) {
            ok = true;
            break;
        }
        if (stream.avail_out == 0)
            output.resize(output.size() * 2);
        else if (result != Z_OK && result != Z_BUF_ERROR)
            break;
    }
    const uLong produced = stream.total_out;
    deflateEnd(&stream);
    if (!ok)
        return QByteArray();
    output.resize(qsizetype(produced));
    return output;
}

// The gzip member of the compressed blocks: a header without name or time whose extra
// field carries the packing mark, the blocks, and the trailer of the piece's CRC-32 and
// length.
QByteArray assembleMember(const std::vector<QByteArray>& blocks, uint32_t crc, uint64_t length, int level)
{
    constexpr qsizetype HeaderBytes = 12 + qsizetype(sizeof(PackingMark));
    qsizetype total = HeaderBytes + 8;
    for (const QByteArray& block : blocks) {
        if (block.isEmpty())
            return QByteArray();
        total += block.size();
    }
    QByteArray member;
    member.reserve(total);
    const char extraFlags = level == 9 ? 2 : (level >= 0 && level < 2 ? 4 : 0);
    // FLG.FEXTRA, then the extra field's length (little-endian) and the mark.
    const char header[12] = {'\x1f', '\x8b', 8, 4, 0, 0, 0, 0, extraFlags, 3, char(sizeof(PackingMark)), 0};
    member.append(header, 12);
    member.append(PackingMark, qsizetype(sizeof(PackingMark)));
    for (const QByteArray& block : blocks)
        member.append(block);
    const uint32_t size = uint32_t(length);
    const char trailer[8] = {char(crc), char(crc >> 8), char(crc >> 16), char(crc >> 24),
                             char(size), char(size >> 8), char(size >> 16), char(size >> 24)};
    member.append(trailer, 8);
    return member;
}

// The threads a packing works on: as many as the process may run on (Qt counts the cores
// of its affinity, not the machine's), up to four. The save waits for them; a few are
// plenty and leave the rest to the program.
int workerCount()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

// The header assembleMember writes, 17 bytes: the same for every member but for the byte
// that names the level.
constexpr std::size_t MemberHeaderBytes = 12 + sizeof(PackingMark);

// Whether the MemberHeaderBytes bytes are such a header.
bool isOurMemberHeader(const char* bytes)
{
    static constexpr char fixed[8] = {'\x1f', '\x8b', 8, 4, 0, 0, 0, 0};
    return std::memcmp(bytes, fixed, sizeof fixed) == 0 && bytes[9] == 3 && bytes[10] == char(sizeof(PackingMark))
           && bytes[11] == 0 && std::memcmp(bytes + 12, PackingMark, sizeof(PackingMark)) == 0;
}

std::atomic<int> readerThreadsSet{0};

// The threads a reader unpacks members on, its own one included: up to eight. An open
// waits for its members before anything else it does, and unpacking is most of its wait:
// the headline project's 84 MB of content took 37-40 ms on four threads against 23-27 ms
// on eight (Release, on a 15-core machine shared with other work).
int readerThreads()
{
    if (const int set = readerThreadsSet.load(std::memory_order_relaxed); set > 0)
        return set;
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

} // namespace gzip_members_detail

GzipMemberCache::Key GzipMemberCache::keyOf(const char* data, std::size_t length)
{
    Key key;
    key.length = length;
    uLong crc = crc32(0L, Z_NULL, 0);
    uLong adler = adler32(0L, Z_NULL, 0);
    const auto* bytes = reinterpret_cast<const Bytef*>(data);
    for (std::size_t done = 0; done < length;) {
        const uInt step = uInt(std::min<std::size_t>(length - done, std::size_t(1) << 30));
        crc = crc32(crc, bytes + done, step);
        adler = adler32(adler, bytes + done, step);
        done += step;
    }
    key.crc = uint32_t(crc);
    key.adler = uint32_t(adler);
    return key;
}

QString GzipMemberCache::fileKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

const QByteArray* GzipMemberCache::find(const Key& key) const
{
    const auto found = m_members.find(key);
    return found == m_members.end() ? nullptr : &found->second;
}

const GzipMemberCache::Piece* GzipMemberCache::pieceAt(uint64_t offset) const
{
    const auto found = std::lower_bound(m_pieces.begin(), m_pieces.end(), offset,
                                        [](const Piece& piece, uint64_t at) { return piece.offset < at; });
    return found != m_pieces.end() && found->offset == offset ? &*found : nullptr;
}

const GzipMemberCache::PackedFile* GzipMemberCache::packedFile(const QString& key) const
{
    const auto found = m_files.constFind(key);
    return found == m_files.constEnd() ? nullptr : &*found;
}

struct GzipMemberWriter::State
{
    struct Job
    {
        QByteArray input;
        QByteArray output;
        GzipMemberCache::Key key;
        uint64_t offset = 0;
        uint64_t length = 0;
        bool cut = false;
        bool done = false;
        bool reused = false;
        // The compressed blocks, and how many are still being compressed.
        std::vector<QByteArray> blocks;
        std::size_t blocksLeft = 0;
    };
    // A worker's next step: the first look at a job (its key, the cache), or one block of it.
    struct Task
    {
        std::shared_ptr<Job> job;
        std::size_t block = 0;
        bool firstLook = true;
    };
    // Bytes announced as known: stream [start, end) equals the last packing's from previous on.
    struct Known
    {
        uint64_t start = 0;
        uint64_t end = 0;
        uint64_t previous = 0;
        RangeReader reader;
    };

    Sink sink;
    const GzipMemberCache* cache = nullptr;
    int level = Z_DEFAULT_COMPRESSION;

    QByteArray piece;
    uint64_t hash = 0;
    bool failed = false;
    GzipMemberCache::Members members;
    std::vector<GzipMemberCache::Piece> pieces;
    int reused = 0;
    int compressed = 0;
    int skipped = 0;

    // Stream bytes taken in so far; placeholders up to skipUntil belong to a piece taken
    // from the last packing.
    uint64_t position = 0;
    uint64_t skipUntil = 0;
    std::deque<Known> known;
    std::vector<char> realBytes;

    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable jobDone;
    // Jobs no worker has taken yet, and every job not yet written, in order.
    std::deque<Task> waiting;
    std::deque<std::shared_ptr<Job>> unwritten;
    bool stopping = false;
    std::vector<std::thread> workers;
    std::size_t maximumInFlight = 8;
    // Piece buffers the workers are done with, for the next pieces: a fresh buffer of a
    // few mebibytes costs a page fault for every page it fills.
    std::vector<QByteArray> spareBuffers;

    QByteArray takeBuffer()
    {
        {
            const std::lock_guard lock(mutex);
            if (!spareBuffers.empty()) {
                QByteArray buffer = std::move(spareBuffers.back());
                spareBuffers.pop_back();
                buffer.resize(0);
                return buffer;
            }
        }
        QByteArray buffer;
        buffer.reserve(qsizetype(GzipMemberWriter::MaximumPiece));
        return buffer;
    }

    void work()
    {
        for (;;) {
            Task task;
            {
                std::unique_lock lock(mutex);
                workAvailable.wait(lock, [this] { return stopping || !waiting.empty(); });
                if (stopping)
                    return;
                task = std::move(waiting.front());
                waiting.pop_front();
            }
            Job& job = *task.job;
            if (task.firstLook) {
                job.key = GzipMemberCache::keyOf(job.input.constData(), std::size_t(job.input.size()));
                const QByteArray* known = cache ? cache->find(job.key) : nullptr;
                if (known) {
                    job.output = *known;
                    finishJob(job, true);
                    continue;
                }
                const std::size_t count = gzip_members_detail::blockCount(std::size_t(job.input.size()));
                job.blocks.resize(count);
                job.blocksLeft = count;
                if (count > 1) {
                    {
                        // Ahead of the other pieces: the members are written in order.
                        const std::lock_guard lock(mutex);
                        for (std::size_t block = count - 1; block >= 1; --block)
                            waiting.push_front({task.job, block, false});
                    }
                    workAvailable.notify_all();
                }
                task.block = 0;
            }
            QByteArray compressed = gzip_members_detail::compressBlock(job.input, task.block, level);
            bool last = false;
            {
                const std::lock_guard lock(mutex);
                job.blocks[task.block] = std::move(compressed);
                last = --job.blocksLeft == 0;
            }
            if (last) {
                job.output = gzip_members_detail::assembleMember(job.blocks, job.key.crc, job.length, level);
                job.blocks.clear();
                finishJob(job);
            }
        }
    }

    // reused is set here, under the mutex, as the writing thread counts the jobs in flight
    // by it while workers are still at them.
    void finishJob(Job& job, bool reused = false)
    {
        {
            const std::lock_guard lock(mutex);
            spareBuffers.push_back(std::move(job.input));
            job.input = QByteArray();
            job.reused = reused;
            job.done = true;
        }
        jobDone.notify_all();
    }

    // Writes the finished jobs at the front, in order; waits for the front one first with
    // waitForFront, and for every one with all.
    void drain(bool waitForFront, bool all)
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                if (unwritten.empty())
                    return;
                if (waitForFront || all)
                    jobDone.wait(lock, [this] { return unwritten.front()->done; });
                else if (!unwritten.front()->done)
                    return;
                job = unwritten.front();
                unwritten.pop_front();
            }
            waitForFront = false;
            if (failed)
                continue;
            if (job->output.isEmpty() || !sink(job->output.constData(), std::size_t(job->output.size()))) {
                failed = true;
                continue;
            }
            (job->reused ? reused : compressed) += 1;
            members.emplace(job->key, job->output);
            pieces.push_back({job->offset, job->length, job->key, job->cut});
        }
    }

    // Bounds the piece buffers held by jobs not yet written: a member taken from the last
    // packing holds none, so only compressions count.
    void limitInFlight()
    {
        drain(false, false);
        while (!failed && compressing() >= maximumInFlight)
            drain(true, false);
    }

    std::size_t compressing()
    {
        const std::lock_guard lock(mutex);
        return std::size_t(std::count_if(unwritten.begin(), unwritten.end(),
                                         [](const std::shared_ptr<Job>& job) { return !job->reused || !job->done; }));
    }

    // cut: the piece ends where the content (or the longest piece) says, not at the end.
    void submit(bool cut)
    {
        if (piece.isEmpty())
            return;
        auto job = std::make_shared<Job>();
        job->length = uint64_t(piece.size());
        job->offset = position - job->length;
        job->cut = cut;
        job->input = std::move(piece);
        piece = takeBuffer();
        hash = 0;
        {
            const std::lock_guard lock(mutex);
            waiting.push_back({job, 0, true});
            unwritten.push_back(job);
        }
        workAvailable.notify_one();
        limitInFlight();
    }

    // Cuts real bytes into the piece: takes them up to and including the first cut, and
    // answers how many it took.
    std::size_t cutInto(const char* data, std::size_t length)
    {
        const auto& gear = gzip_members_detail::gear();
        std::size_t taken = 0;
        while (taken < length && !failed) {
            const auto held = std::size_t(piece.size());
            if (held < MinimumPiece) {
                // No cut this early: taken without looking.
                const std::size_t take = std::min(length - taken, MinimumPiece - held);
                piece.append(data + taken, qsizetype(take));
                taken += take;
                position += take;
                continue;
            }
            const std::size_t room = MaximumPiece - held;
            const std::size_t scan = std::min(length - taken, room);
            std::size_t cut = scan;
            bool found = false;
            uint64_t rolling = hash;
            const auto* bytes = reinterpret_cast<const unsigned char*>(data + taken);
            for (std::size_t i = 0; i < scan; ++i) {
                rolling = (rolling << 1) + gear[bytes[i]];
                if ((rolling & gzip_members_detail::CutMask) == 0) {
                    cut = i + 1;
                    found = true;
                    break;
                }
            }
            hash = rolling;
            piece.append(data + taken, qsizetype(cut));
            taken += cut;
            position += cut;
            if (found || std::size_t(piece.size()) >= MaximumPiece) {
                submit(true);
                break;
            }
        }
        return taken;
    }

    // At a cut inside known bytes: the last packing's piece that begins at the same bytes,
    // when it lies whole among them, is its member again (the same bytes from the same
    // start are cut the same way). Queues it and skips its placeholders.
    bool takeKnownPiece(const Known& range)
    {
        if (!cache || !piece.isEmpty())
            return false;
        const GzipMemberCache::Piece* previous = cache->pieceAt(range.previous + (position - range.start));
        if (!previous || !previous->cut || previous->length == 0 || previous->length > range.end - position)
            return false;
        const QByteArray* member = cache->find(previous->key);
        if (!member)
            return false;
        auto job = std::make_shared<Job>();
        job->output = *member;
        job->key = previous->key;
        job->offset = position;
        job->length = previous->length;
        job->cut = true;
        job->done = true;
        job->reused = true;
        {
            const std::lock_guard lock(mutex);
            unwritten.push_back(job);
        }
        ++skipped;
        skipUntil = position + previous->length;
        limitInFlight();
        return true;
    }

    void write(const char* data, std::size_t length)
    {
        // Real bytes of a known range are read in steps of at most this many.
        constexpr std::size_t RealStep = std::size_t(1) << 20;
        while (length > 0 && !failed) {
            std::size_t taken = 0;
            while (!known.empty() && known.front().end <= position)
                known.pop_front();
            if (position < skipUntil) {
                taken = std::size_t(std::min<uint64_t>(length, skipUntil - position));
                position += taken;
            } else if (!known.empty() && known.front().start <= position) {
                Known& range = known.front();
                if (takeKnownPiece(range))
                    continue;
                // Not at a piece of the last packing: these placeholders stand for bytes
                // that must be cut and hashed, so the real ones are read.
                const auto want =
                    std::size_t(std::min<uint64_t>({uint64_t(length), range.end - position, uint64_t(RealStep)}));
                realBytes.resize(want);
                if (!range.reader(position - range.start, realBytes.data(), want)) {
                    failed = true;
                    break;
                }
                taken = cutInto(realBytes.data(), want);
            } else {
                const std::size_t plain = known.empty()
                    ? length
                    : std::size_t(std::min<uint64_t>(length, known.front().start - position));
                taken = cutInto(data, plain);
            }
            data += taken;
            length -= taken;
        }
    }
};

GzipMemberWriter::GzipMemberWriter(Sink sink, const GzipMemberCache* cache, int level)
    : m_state(std::make_unique<State>())
{
    m_state->sink = std::move(sink);
    m_state->cache = cache;
    m_state->level = level;
    m_state->piece.reserve(qsizetype(MaximumPiece));
    const int workers = gzip_members_detail::workerCount();
    m_state->maximumInFlight = std::size_t(workers) * 2;
    for (int i = 0; i < workers; ++i)
        m_state->workers.emplace_back([state = m_state.get()] { state->work(); });
}

GzipMemberWriter::~GzipMemberWriter()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->workAvailable.notify_all();
    for (std::thread& worker : m_state->workers)
        worker.join();
}

bool GzipMemberWriter::write(const char* data, std::size_t length)
{
    m_state->write(data, length);
    return !m_state->failed;
}

bool GzipMemberWriter::finish()
{
    State& state = *m_state;
    if (!state.failed)
        state.submit(false);
    state.drain(false, true);
    return !state.failed;
}

bool GzipMemberWriter::expectKnownBytes(uint64_t at, uint64_t length, uint64_t previousOffset, RangeReader reader)
{
    State& state = *m_state;
    const uint64_t after = state.known.empty() ? state.position : std::max(state.position, state.known.back().end);
    if (length == 0 || at < after || !reader || !state.cache)
        return false;
    state.known.push_back({at, at + length, previousOffset, std::move(reader)});
    return true;
}

uint64_t GzipMemberWriter::position() const
{
    return m_state->position;
}

std::vector<GzipMemberCache::Piece> GzipMemberWriter::takePieces()
{
    return std::move(m_state->pieces);
}

int GzipMemberWriter::skippedMembers() const
{
    return m_state->skipped;
}

GzipMemberCache::Members GzipMemberWriter::takeMembers()
{
    return std::move(m_state->members);
}

int GzipMemberWriter::reusedMembers() const
{
    return m_state->reused;
}

int GzipMemberWriter::compressedMembers() const
{
    return m_state->compressed;
}

struct GzipMemberReader::State
{
    static constexpr std::size_t BufferBytes = std::size_t(1) << 20;
    // The longest member this build's packing writes: a longest piece stored, with its
    // blocks' own headers and flushes, the member's header and trailer (generously).
    static constexpr std::size_t MaximumMemberBytes =
        GzipMemberWriter::MaximumPiece + (GzipMemberWriter::MaximumPiece >> 6) + 4096;
    // The shortest gzip member: a header, an empty deflate block and the trailer.
    static constexpr std::size_t MinimumMemberBytes = gzip_members_detail::MemberHeaderBytes + 2 + 8;

    Source source;
    bool keep = false;
    z_stream stream{};
    bool initialised = false;
    bool inMember = false;
    bool finished = false;
    std::vector<char> input;
    std::vector<char> output;
    std::size_t inputUsed = 0;
    std::size_t inputEnd = 0;
    int membersStarted = 0;
    bool passThrough = false;
    // The member being read: its packed bytes (while it may still be kept), its length
    // and the second checksum of its unpacked bytes.
    QByteArray packed;
    bool keepThis = false;
    uint64_t length = 0;
    uLong adler = 0;
    GzipMemberCache::Members members;
    // The header of the member being read, for its extra field.
    gz_header header{};
    std::array<Bytef, 64> extra{};
    // Where the kept members lie in the unpacked stream, which begins with the first member.
    uint64_t memberStart = 0;
    std::vector<GzipMemberCache::Piece> pieces;
    bool lastMemberKept = false;

    // What the source gave, and how far into it the bytes were unpacked or given on.
    uint64_t sourceBytes = 0;
    uint64_t handedBytes = 0;
    bool sourceFailed = false;
    bool sourceEnded = false;
    // Bytes read from the source ahead that are unpacked one member after another before
    // it is read again: where the members stopped being unpacked on several threads.
    std::deque<QByteArray> pending;
    std::size_t pendingUsed = 0;

    // --- Unpacking members on several threads ---------------------------------------
    // Data that begin with a member of this build's packing are cut at the headers of
    // its members (found by their fixed bytes) and the members unpacked on several
    // threads, each whole into a buffer as long as its trailer says, with both checksums
    // of its bytes; the members are then given in order. Where a cut was wrong (the bytes
    // of a header inside a member's data), or a member is damaged, cut short, longer than
    // any piece or not ours, its unpacking ends no member exactly at the next cut: from
    // there on the data are read one member after another as they always were, so that
    // they fail at the same place with the same reason and give the same bytes up to it.
    // (Reading member after member from the start withholds what it had unpacked of its
    // failing step: before a failure it may give less, never other bytes.)
    struct Segment
    {
        // The member's bytes, header to trailer, and its length as the trailer says.
        QByteArray packed;
        uint64_t length = 0;
        std::unique_ptr<char[]> unpacked;
        // Where the placement put it, instead of its own buffer; null without.
        char* placed = nullptr;
        char* target() const { return placed ? placed : unpacked.get(); }
        // Written by the thread that unpacks it before done is set.
        bool whole = false;
        uint32_t crc = 0;
        uint32_t adler = 0;
        // Guarded by the mutex.
        bool done = false;
    };

    int threads = 1;
    bool decided = false;
    bool parallel = false;
    // The bytes read ahead: [windowBegin, windowEnd), from the start of the member not yet
    // cut off; headers are looked for from scanFrom on.
    std::vector<char> window;
    std::size_t windowBegin = 0;
    std::size_t windowEnd = 0;
    std::size_t scanFrom = 0;
    // Every member is cut off (the data ended), or what follows windowBegin is read one
    // member after another.
    bool cutToTheEnd = false;
    bool cutsStopped = false;
    // Members cut off and not yet given, in order: at most maximumAhead, each at most the
    // longest piece unpacked, which bounds what is unpacked ahead of the bytes given (a
    // few mebibytes); the limits on what an archive unpacks to are checked on those.
    std::deque<std::shared_ptr<Segment>> ahead;
    std::size_t maximumAhead = 0;
    std::shared_ptr<Segment> current;
    std::size_t currentGiven = 0;
    GzipMemberReader::Placement* placement = nullptr;
    // The bytes of the members cut off that are not yet given.
    std::size_t notGiven = 0;
    // Guarded by the mutex: placed members that workers are unpacking.
    std::size_t placedInFlight = 0;
    std::vector<std::unique_ptr<char[]>> spareBuffers;

    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable segmentDone;
    // Guarded by the mutex.
    std::deque<std::shared_ptr<Segment>> queue;
    bool stopping = false;
    std::vector<std::thread> workers;

    // Asks inflate for the next member's header: after every reset.
    void watchHeader()
    {
        header = gz_header{};
        header.extra = extra.data();
        header.extra_max = uInt(extra.size());
        inflateGetHeader(&stream, &header);
    }
    // The member was written by this build's packing: its extra field is the mark alone.
    bool markedAsOurs() const
    {
        return header.done == 1 && header.extra_len == sizeof(gzip_members_detail::PackingMark)
               && std::equal(extra.begin(), extra.begin() + sizeof(gzip_members_detail::PackingMark),
                             reinterpret_cast<const Bytef*>(gzip_members_detail::PackingMark));
    }

    // Reads the source: a failure or the end stays, so that the source is not asked again.
    int64_t readSource(char* buffer, std::size_t capacity)
    {
        if (sourceFailed)
            return -1;
        if (sourceEnded)
            return 0;
        const int64_t count = source(buffer, capacity);
        if (count < 0)
            sourceFailed = true;
        else if (count == 0)
            sourceEnded = true;
        else
            sourceBytes += uint64_t(count);
        return count;
    }

    // More packed bytes for inflate, those read ahead first: false at their end.
    bool refill(const char*& error)
    {
        inputUsed = 0;
        inputEnd = 0;
        if (!pending.empty()) {
            const QByteArray& bytes = pending.front();
            const std::size_t count = std::min(input.size(), std::size_t(bytes.size()) - pendingUsed);
            std::memcpy(input.data(), bytes.constData() + pendingUsed, count);
            pendingUsed += count;
            if (pendingUsed == std::size_t(bytes.size())) {
                pending.pop_front();
                pendingUsed = 0;
            }
            inputEnd = count;
            handedBytes += count;
            return true;
        }
        const int64_t count = readSource(input.data(), input.size());
        if (count < 0) {
            error = "The packed data could not be read";
            return false;
        }
        inputEnd = std::size_t(count);
        handedBytes += uint64_t(count);
        return count > 0;
    }

    // Unpacks the member whole into its buffer, checking it as inflate checks a member.
    void unpack(Segment& segment, z_stream& inflater) const
    {
        if (inflateReset(&inflater) != Z_OK)
            return;
        inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(segment.packed.constData()));
        inflater.avail_in = uInt(segment.packed.size());
        inflater.next_out = reinterpret_cast<Bytef*>(segment.target());
        inflater.avail_out = uInt(segment.length);
        const int result = inflate(&inflater, Z_FINISH);
        // The trailer's CRC-32 and length are checked by inflate against the data; what
        // ends the member is where the next one was cut off.
        segment.whole = result == Z_STREAM_END && inflater.avail_in == 0 && inflater.total_out == segment.length;
        if (!segment.whole)
            return;
        segment.crc = uint32_t(inflater.adler);
        if (keep)
            segment.adler = uint32_t(adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(segment.target()),
                                             uInt(segment.length)));
    }

    void work()
    {
        z_stream inflater{};
        const bool ready = inflateInit2(&inflater, 15 + 16) == Z_OK;
        std::unique_lock lock(mutex);
        for (;;) {
            workAvailable.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping)
                break;
            const std::shared_ptr<Segment> segment = queue.front();
            queue.pop_front();
            const bool placed = segment->placed != nullptr;
            if (placed)
                ++placedInFlight;
            lock.unlock();
            if (ready)
                unpack(*segment, inflater);
            lock.lock();
            segment->done = true;
            if (placed)
                --placedInFlight;
            segmentDone.notify_all();
        }
        lock.unlock();
        if (ready)
            inflateEnd(&inflater);
    }

    // At the first read: the members are unpacked on several threads when the data begin
    // with a member of this build's packing; otherwise the bytes read stay for the reading
    // member after member.
    void decide()
    {
        decided = true;
        if (threads < 2)
            return;
        window.resize(MaximumMemberBytes + BufferBytes);
        const int64_t count = readSource(window.data(), BufferBytes);
        if (count >= int64_t(gzip_members_detail::MemberHeaderBytes)
            && gzip_members_detail::isOurMemberHeader(window.data())) {
            parallel = true;
            windowEnd = std::size_t(count);
            scanFrom = 1;
            maximumAhead = std::size_t(threads) * 2;
            // Fewer workers when the system gives no more threads; none, and this thread
            // unpacks every member itself.
            try {
                for (int i = 0; i < threads; ++i)
                    workers.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
            }
            return;
        }
        if (count > 0)
            pending.emplace_back(window.data(), qsizetype(count));
        window = std::vector<char>();
    }

    // Cuts the member that begins at windowBegin off where end is, and queues it.
    void cutAt(std::size_t end)
    {
        const std::size_t size = end - windowBegin;
        const char* bytes = window.data() + windowBegin;
        const auto* tail = reinterpret_cast<const unsigned char*>(bytes + size - 4);
        const uint32_t length = uint32_t(tail[0]) | uint32_t(tail[1]) << 8 | uint32_t(tail[2]) << 16 | uint32_t(tail[3]) << 24;
        if (size < MinimumMemberBytes || length > GzipMemberWriter::MaximumPiece) {
            // No member of ours: read as it comes.
            cutsStopped = true;
            return;
        }
        auto segment = std::make_shared<Segment>();
        segment->packed = QByteArray(bytes, qsizetype(size));
        segment->length = length;
        if (placement)
            segment->placed = placement->placeAt(notGiven, length);
        if (!segment->placed && spareBuffers.empty()) {
            segment->unpacked = std::unique_ptr<char[]>(new char[GzipMemberWriter::MaximumPiece]);
        } else if (!segment->placed) {
            segment->unpacked = std::move(spareBuffers.back());
            spareBuffers.pop_back();
        }
        notGiven += length;
        windowBegin = end;
        scanFrom = end + 1;
        ahead.push_back(segment);
        {
            const std::lock_guard lock(mutex);
            queue.push_back(std::move(segment));
        }
        workAvailable.notify_one();
    }

    // Cuts members off and queues them while fewer than maximumAhead wait.
    void cutAhead()
    {
        constexpr std::size_t headerBytes = gzip_members_detail::MemberHeaderBytes;
        while (!cutToTheEnd && !cutsStopped && ahead.size() < maximumAhead) {
            const char* const bytes = window.data();
            const std::size_t last = windowEnd >= headerBytes ? windowEnd - headerBytes + 1 : 0;
            std::size_t at = std::max(scanFrom, windowBegin + 1);
            bool found = false;
            while (at < last) {
                const void* mark = std::memchr(bytes + at, 0x1F, last - at);
                if (!mark) {
                    at = last;
                    break;
                }
                at = std::size_t(static_cast<const char*>(mark) - bytes);
                if (gzip_members_detail::isOurMemberHeader(bytes + at)) {
                    found = true;
                    break;
                }
                ++at;
            }
            scanFrom = at;
            if (found) {
                cutAt(at);
                continue;
            }
            if (windowEnd - windowBegin >= MaximumMemberBytes) {
                cutsStopped = true;
                break;
            }
            if (window.size() - windowEnd < BufferBytes) {
                std::memmove(window.data(), window.data() + windowBegin, windowEnd - windowBegin);
                windowEnd -= windowBegin;
                scanFrom -= windowBegin;
                windowBegin = 0;
            }
            const int64_t count = readSource(window.data() + windowEnd, BufferBytes);
            if (count < 0) {
                cutsStopped = true;
                break;
            }
            if (count == 0) {
                cutAt(windowEnd);
                cutToTheEnd = !cutsStopped;
                break;
            }
            windowEnd += std::size_t(count);
        }
    }

    // Until the member at the front is unpacked: with workers, this thread only waits (it
    // is the window's thread in an open, which is to stay free for the window); without
    // any, it unpacks the first member not begun, the front one itself or one behind it.
    void waitFor(Segment& segment)
    {
        std::unique_lock lock(mutex);
        while (!segment.done) {
            if (queue.empty() || !workers.empty()) {
                segmentDone.wait(lock);
                continue;
            }
            const std::shared_ptr<Segment> other = queue.front();
            queue.pop_front();
            lock.unlock();
            unpack(*other, stream);
            lock.lock();
            other->done = true;
        }
    }

    // No worker writes into placed memory from here on: those at it are waited for, and
    // placed members not begun are left undone (not whole), to be read member after
    // member when reached.
    void stopPlacing()
    {
        placement = nullptr;
        std::unique_lock lock(mutex);
        for (auto it = queue.begin(); it != queue.end();) {
            if ((*it)->placed) {
                (*it)->done = true;
                it = queue.erase(it);
            } else {
                ++it;
            }
        }
        segmentDone.wait(lock, [this] { return placedInFlight == 0; });
    }

    // From the member at the front on, the data are read one member after another.
    void readOnFromHere()
    {
        // Into what read is given: where members ahead may have been placed.
        stopPlacing();
        notGiven = 0;
        parallel = false;
        {
            const std::lock_guard lock(mutex);
            queue.clear();
        }
        for (const std::shared_ptr<Segment>& segment : ahead)
            pending.push_back(segment->packed);
        ahead.clear();
        if (windowEnd > windowBegin)
            pending.emplace_back(window.data() + windowBegin, qsizetype(windowEnd - windowBegin));
        window = std::vector<char>();
        windowBegin = windowEnd = scanFrom = 0;
    }

    // The next unpacked bytes of the members unpacked on several threads, copied into out
    // when given (else where they lie); once they are read one after another, parallel
    // is false and nothing was given.
    int64_t readMembers(const char** data, char* out, std::size_t capacity)
    {
        for (;;) {
            if (current) {
                if (currentGiven < current->length) {
                    const std::size_t count = std::min<std::size_t>(capacity, current->length - currentGiven);
                    const char* from = current->target() + currentGiven;
                    if (out) {
                        // A placed member lies where it is read into already.
                        if (out != from)
                            std::memmove(out, from, count);
                        *data = out;
                    } else {
                        *data = from;
                    }
                    currentGiven += count;
                    notGiven -= count;
                    return int64_t(count);
                }
                if (current->unpacked)
                    spareBuffers.push_back(std::move(current->unpacked));
                current.reset();
            }
            cutAhead();
            if (ahead.empty()) {
                if (cutToTheEnd) {
                    finished = true;
                    return 0;
                }
                readOnFromHere();
                return 0;
            }
            const std::shared_ptr<Segment> next = ahead.front();
            waitFor(*next);
            if (!next->whole) {
                readOnFromHere();
                return 0;
            }
            ahead.pop_front();
            ++membersStarted;
            handedBytes += uint64_t(next->packed.size());
            // As the reading member after member keeps a member of this build's packing.
            if (keep) {
                GzipMemberCache::Key key;
                key.length = next->length;
                key.crc = next->crc;
                key.adler = next->adler;
                members.emplace(key, std::move(next->packed));
                pieces.push_back({memberStart, next->length, key, true});
            } else {
                next->packed = QByteArray();
            }
            lastMemberKept = keep;
            memberStart += next->length;
            current = next;
            currentGiven = 0;
            // More members for the workers while this one is given.
            cutAhead();
        }
    }
};

GzipMemberReader::GzipMemberReader(Source source, bool keepMembers) : m_state(std::make_unique<State>())
{
    m_state->source = std::move(source);
    m_state->keep = keepMembers;
    m_state->threads = gzip_members_detail::readerThreads();
    m_state->input.resize(State::BufferBytes);
    m_state->output.resize(State::BufferBytes);
    m_state->initialised = inflateInit2(&m_state->stream, 15 + 16) == Z_OK;
    if (m_state->initialised)
        m_state->watchHeader();
}

GzipMemberReader::~GzipMemberReader()
{
    State& state = *m_state;
    // The workers go before the inflater this thread lends to the members it unpacks.
    {
        const std::lock_guard lock(state.mutex);
        state.stopping = true;
    }
    state.workAvailable.notify_all();
    for (std::thread& worker : state.workers)
        worker.join();
    state.workers.clear();
    if (state.initialised)
        inflateEnd(&state.stream);
}

void GzipMemberReader::setPlacement(Placement* placement)
{
    m_state->placement = placement;
}

void GzipMemberReader::stopPlacing()
{
    m_state->stopPlacing();
}

void GzipMemberReader::setThreads(int count)
{
    gzip_members_detail::readerThreadsSet.store(std::max(count, 0), std::memory_order_relaxed);
}

int64_t GzipMemberReader::read(const char** data, char* into, std::size_t room)
{
    State& state = *m_state;
    // Members are placed where the coming reads' memory will be; a read that gives none
    // (the archive's end draining the rest, a full arena) leaves that memory where it was,
    // and members placed from then on would land over placed bytes not yet read.
    if (state.placement && !(into && room > 0))
        state.stopPlacing();
    char* const out = into && room > 0 ? into : state.output.data();
    const std::size_t capacity = into && room > 0 ? std::min(room, State::BufferBytes) : state.output.size();
    if (!state.initialised) {
        m_error = "The gzip reader could not be started";
        return -1;
    }
    if (!state.decided)
        state.decide();
    if (state.parallel) {
        const int64_t count = state.readMembers(data, into && room > 0 ? out : nullptr, capacity);
        if (state.parallel)
            return count;
    }
    z_stream& stream = state.stream;
    if (state.passThrough) {
        if (state.inputUsed == state.inputEnd && !state.refill(m_error))
            return m_error ? -1 : 0;
        *data = state.input.data() + state.inputUsed;
        const auto count = int64_t(state.inputEnd - state.inputUsed);
        state.inputUsed = state.inputEnd;
        return count;
    }
    while (!state.finished) {
        if (state.inputUsed == state.inputEnd && !state.refill(m_error)) {
            if (m_error)
                return -1;
            if (state.inMember) {
                m_error = CUT_SHORT_REASON;
                return -1;
            }
            state.finished = true;
            break;
        }
        if (!state.inMember) {
            // A member begins with the gzip magic; anything else behind the last member
            // ends the data (gzip readers ignore such trailing bytes), but not at the start.
            const auto first = static_cast<unsigned char>(state.input[state.inputUsed]);
            if (first != 0x1F) {
                if (state.membersStarted == 0) {
                    // Not compressed at all: given as they are, as libarchive's gzip
                    // support reads an uncompressed archive.
                    state.passThrough = true;
                    *data = state.input.data() + state.inputUsed;
                    const auto count = int64_t(state.inputEnd - state.inputUsed);
                    state.inputUsed = state.inputEnd;
                    return count;
                }
                state.finished = true;
                break;
            }
            inflateReset(&stream);
            state.watchHeader();
            ++state.membersStarted;
            state.inMember = true;
            state.packed.clear();
            state.keepThis = state.keep;
            state.length = 0;
            state.adler = adler32(0L, Z_NULL, 0);
        }
        stream.next_in = reinterpret_cast<Bytef*>(state.input.data() + state.inputUsed);
        stream.avail_in = uInt(state.inputEnd - state.inputUsed);
        stream.next_out = reinterpret_cast<Bytef*>(out);
        stream.avail_out = uInt(capacity);
        const int result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t consumed = state.inputEnd - state.inputUsed - stream.avail_in;
        const std::size_t produced = capacity - stream.avail_out;
        if (state.keepThis)
            state.packed.append(state.input.data() + state.inputUsed, qsizetype(consumed));
        state.inputUsed += consumed;
        if (result != Z_OK && result != Z_STREAM_END && !(result == Z_BUF_ERROR && consumed == 0 && produced == 0)) {
            m_error = "The gzip data are damaged";
            return -1;
        }
        state.length += produced;
        if (state.keepThis) {
            state.adler = adler32(state.adler, reinterpret_cast<const Bytef*>(out), uInt(produced));
            // Longer than any piece a packing cuts: a file written as one stream.
            if (state.length > GzipMemberWriter::MaximumPiece) {
                state.keepThis = false;
                state.packed = QByteArray();
            }
        }
        if (result == Z_STREAM_END) {
            state.inMember = false;
            // Only a member of this build's packing is what a packing now would write for
            // its bytes, and ends where a packing now would cut them.
            state.lastMemberKept = state.keepThis && state.markedAsOurs();
            if (state.lastMemberKept) {
                GzipMemberCache::Key key;
                key.length = state.length;
                // The gzip trailer's CRC-32, which inflate has checked against the data.
                key.crc = uint32_t(stream.adler);
                key.adler = uint32_t(state.adler);
                state.members.emplace(key, state.packed);
                // Cut where the content says unless it turns out to be the last member.
                state.pieces.push_back({state.memberStart, state.length, key, true});
            }
            state.memberStart += state.length;
            state.packed = QByteArray();
        }
        if (produced > 0) {
            *data = out;
            return int64_t(produced);
        }
    }
    return 0;
}

int64_t GzipMemberReader::packedBytesRead() const
{
    const State& state = *m_state;
    // Read ahead for the threads, the source is further on than a reading member after
    // member in steps of its buffer would be: the bytes counted are those that reading
    // would have read to unpack what was given.
    const uint64_t step = State::BufferBytes;
    const uint64_t wouldHaveRead = (state.handedBytes + step - 1) / step * step;
    return int64_t(std::min(state.sourceBytes, wouldHaveRead));
}

GzipMemberCache::Members GzipMemberReader::takeMembers()
{
    return std::move(m_state->members);
}

std::vector<GzipMemberCache::Piece> GzipMemberReader::takePieces()
{
    State& state = *m_state;
    // Which member was the last is known only at the end of the data.
    if (!state.finished || state.passThrough)
        return {};
    if (state.lastMemberKept && !state.pieces.empty())
        state.pieces.back().cut = false;
    return std::move(state.pieces);
}
