#pragma once

// The bytes deflated in one go by zlib, as a test writes packed data by hand: windowBits
// 15 + 16 for a gzip member, -15 for raw deflate data.

#include <zlib.h>

#include <QtCore/QByteArray>

namespace korvel::test {

inline QByteArray deflatedBytes(const QByteArray& bytes, int level, int windowBits, int memoryLevel = 8)
{
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, windowBits, memoryLevel, Z_DEFAULT_STRATEGY);
    // Room for zlib's bound and a gzip wrapper's header and trailer.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))) + 64, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace korvel::test
