#pragma once

// The reading of a project file's gzip members on several threads against reading them
// member after member on one, for data that are this build's packing with edits in them.
// Random bytes are almost never gzip, so an input says which of a few packed streams to
// start from and what to do to it: bytes changed, the data cut, a member's header laid
// into its data (a boundary that is not one), a run of bytes copied from elsewhere in
// the data. The parallel reader must give what the one-thread reader gives, in every size
// of the caller's buffer: the same failure with the same text, and without one the same
// bytes and the same kept members and pieces.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QtCore/QByteArray>

#include "io/gzip_members.h"

namespace gzip_members_fuzz {

// Readers made while it lives unpack on this many threads.
class ReaderThreads
{
public:
    explicit ReaderThreads(int count) { GzipMemberReader::setThreads(count); }
    ~ReaderThreads() { GzipMemberReader::setThreads(0); }
    ReaderThreads(const ReaderThreads&) = delete;
    ReaderThreads& operator=(const ReaderThreads&) = delete;
};

// All a reader gives for the data: the bytes up to the end or the failure, the failure's
// text, and the members and pieces it keeps.
struct ReaderOutcome
{
    QByteArray bytes;
    std::string error;
    std::map<std::tuple<uint64_t, uint32_t, uint32_t>, QByteArray> members;
    std::vector<std::tuple<uint64_t, uint64_t, uint32_t, bool>> pieces;

    bool operator==(const ReaderOutcome&) const = default;
};

// Read through a source that gives the data in steps of its caller's buffer, unpacked into
// a buffer of `room` bytes (the reader's own one when 0).
inline ReaderOutcome readThrough(const QByteArray& packed, int threads, std::size_t room)
{
    qsizetype at = 0;
    const auto source = [&packed, &at](char* buffer, std::size_t capacity) -> int64_t {
        const auto count = std::min<qsizetype>(qsizetype(capacity), packed.size() - at);
        std::memcpy(buffer, packed.constData() + at, std::size_t(count));
        at += count;
        return count;
    };
    std::unique_ptr<GzipMemberReader> reader;
    {
        const ReaderThreads threadsSet(threads);
        reader = std::make_unique<GzipMemberReader>(source, true);
    }
    ReaderOutcome outcome;
    std::vector<char> into(room);
    for (;;) {
        const char* data = nullptr;
        const int64_t count = reader->read(&data, room > 0 ? into.data() : nullptr, room);
        if (count < 0) {
            outcome.error = reader->errorText();
            break;
        }
        if (count == 0)
            break;
        outcome.bytes.append(data, qsizetype(count));
    }
    for (const auto& [key, member] : reader->takeMembers())
        outcome.members.emplace(std::tuple(key.length, key.crc, key.adler), member);
    for (const GzipMemberCache::Piece& piece : reader->takePieces())
        outcome.pieces.emplace_back(piece.offset, piece.length, piece.key.crc, piece.cut);
    return outcome;
}

// Words of a project's text, in an order the seed gives: content that packs in several
// members of a few hundred kilobytes.
inline QByteArray wordText(int bytes, uint32_t seed)
{
    static const char* const words[] = {"fixture ", "scene ", "level ", "fade ", "universe ", "element ",
                                        "timeline ", "cue ", "red ", "green ", "blue ", "0x4000 "};
    QByteArray text;
    text.reserve(bytes + 16);
    while (text.size() < bytes) {
        seed = seed * 1664525u + 1013904223u;
        text.append(words[(seed >> 16) % 12]);
        if (((seed >> 8) & 0xFF) == 0)
            text.append(QByteArray::number(seed));
    }
    text.truncate(bytes);
    return text;
}

// The content packed as a project file's packing writes it (level -1: zlib's default; 0:
// stored), and where each member begins.
struct Packed
{
    QByteArray bytes;
    std::vector<qsizetype> starts;
    // The writer took the content and finished its last member.
    bool whole = false;
};

inline Packed packInMembers(const QByteArray& content, int level)
{
    Packed packed;
    GzipMemberWriter writer(
        [&packed](const char* data, std::size_t length) {
            packed.starts.push_back(packed.bytes.size());
            packed.bytes.append(data, qsizetype(length));
            return true;
        },
        nullptr, level);
    packed.whole = writer.write(content.constData(), std::size_t(content.size()));
    packed.whole = writer.finish() && packed.whole;
    return packed;
}

// The streams an input starts from, packed once, each of at least three members: text at
// zlib's default level and at level 1, stored content that holds packed members (their
// headers lie in its data), and bytes that barely compress.
inline const std::vector<Packed>& baseStreams()
{
    static const std::vector<Packed> streams = [] {
        std::vector<Packed> made;
        made.push_back(packInMembers(wordText(1600 << 10, 11), -1));
        made.push_back(packInMembers(wordText(1300 << 10, 12), 1));
        const QByteArray inner = packInMembers(wordText(2400 << 10, 13), -1).bytes;
        made.push_back(packInMembers(inner + wordText(600 << 10, 14), 0));
        QByteArray noise(700 << 10, Qt::Uninitialized);
        uint32_t seed = 15;
        for (char& byte : noise) {
            seed = seed * 1664525u + 1013904223u;
            byte = char(seed >> 24);
        }
        made.push_back(packInMembers(noise + wordText(500 << 10, 16), 1));
        return made;
    }();
    return streams;
}

// The bytes an input stands for: its first byte picks the stream, and each following
// record of six bytes is an edit (kind, a place in 24 bits scaled to the data's length,
// and a value).
inline QByteArray editedStream(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return QByteArray();
    const std::vector<Packed>& streams = baseStreams();
    const Packed& base = streams[data[0] % streams.size()];
    QByteArray bytes = base.bytes;
    constexpr std::size_t Record = 6;
    // At most a few edits: more only makes each run slower.
    for (std::size_t at = 1; at + Record <= size && at < 1 + 16 * Record; at += Record) {
        if (bytes.isEmpty())
            break;
        const uint8_t kind = data[at];
        const uint32_t place = uint32_t(data[at + 1]) | uint32_t(data[at + 2]) << 8 | uint32_t(data[at + 3]) << 16;
        const uint16_t value = uint16_t(data[at + 4] | data[at + 5] << 8);
        const qsizetype length = bytes.size();
        // Edits near a member's start or end meet what the cut and the checks look at.
        qsizetype where = qsizetype((uint64_t(place) * uint64_t(length)) >> 24);
        if (kind & 0x80) {
            const qsizetype start = base.starts[place % base.starts.size()];
            where = std::clamp<qsizetype>(start + qsizetype(int8_t(value)), 0, length - 1);
        }
        switch (kind % 5) {
        case 0: // a changed byte
            bytes[where] = char(uchar(bytes[where]) ^ uchar(value | 1));
            break;
        case 1: // the data cut
            bytes.truncate(where);
            break;
        case 2: // a member's header laid into the data
            bytes.replace(where, std::min<qsizetype>(17, length - where), base.bytes.left(17));
            break;
        case 3: { // bytes copied from elsewhere in the data over these
            const qsizetype from = qsizetype(value) * length / 0x10000;
            const qsizetype count = std::min<qsizetype>({qsizetype(value % 4096) + 1, length - where, length - from});
            bytes.replace(where, count, bytes.mid(from, count));
            break;
        }
        case 4: // bytes put in, or taken out
            if (value & 1)
                bytes.insert(where, QByteArray(qsizetype(value % 64) + 1, char(value >> 8)));
            else
                bytes.remove(where, std::min<qsizetype>(qsizetype(value % 64) + 1, length - where));
            break;
        }
    }
    return bytes;
}

// What differs between the readings on one thread and on four; empty when nothing does.
inline std::string checkInput(const uint8_t* data, std::size_t size)
{
    const QByteArray bytes = editedStream(data, size);
    for (const std::size_t room : {std::size_t(0), std::size_t(100003)}) {
        const ReaderOutcome oneThread = readThrough(bytes, 1, room);
        const ReaderOutcome fourThreads = readThrough(bytes, 4, room);
        const std::string where = " (buffer of " + std::to_string(room) + " bytes)";
        if (fourThreads.error != oneThread.error)
            return "the failure differs: \"" + fourThreads.error + "\" on four threads, \"" + oneThread.error
                   + "\" on one" + where;
        // A reading that fails gives, before the failure, what it had whole: the four
        // threads the members before the damaged one, verified, and one thread the bytes
        // of its steps before the one that met the damage. Either is the start of the other.
        const bool failed = !oneThread.error.empty();
        const qsizetype common = std::min(fourThreads.bytes.size(), oneThread.bytes.size());
        const bool alike = failed ? fourThreads.bytes.left(common) == oneThread.bytes.left(common)
                                  : fourThreads.bytes == oneThread.bytes;
        if (!alike)
            return "the bytes differ: " + std::to_string(fourThreads.bytes.size()) + " on four threads, "
                   + std::to_string(oneThread.bytes.size()) + " on one" + where;
        if (failed)
            continue;
        if (fourThreads.members != oneThread.members)
            return "the kept members differ" + where;
        if (fourThreads.pieces != oneThread.pieces)
            return "the pieces differ" + where;
    }
    return std::string();
}

} // namespace gzip_members_fuzz
