/*
 * Writes the values that OutStream can build from its other operators, in the form InStream reads
 * back. A long goes out as a 64-bit number; a DateTime and a bitvector are framed by their tags.
 */
#include "stream/out_stream.h"

#include <vector>

#include "core/date_time.h"
#include "stream/stream_tags.h"

OutStream::~OutStream() = default;

OutStream& OutStream::operator<<(long value)
{
    return *this << qint64(value);
}

OutStream& OutStream::operator<<(unsigned long value)
{
    return *this << quint64(value);
}

OutStream& OutStream::operator<<(const DateTime& value)
{
    openTag(StreamTag::DateTime, true);
    *this << value.second << value.minute << value.hour << value.weekday << value.day << value.month << value.year;
    closeTag(StreamTag::DateTime);
    return *this;
}

OutStream& OutStream::operator<<(const bitvector& value)
{
    openTag(StreamTag::Bitvector, true);
    const quint32 bitCount = quint32(value.size());
    *this << bitCount;
    std::vector<uint32_t> blocks(value.num_blocks());
    boost::to_block_range(value, blocks.begin());
    std::vector<char> bytes(blocks.size() * 4);
    for (size_t i = 0; i < blocks.size(); ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = char((blocks[i] >> (8 * b)) & 0xFF);
    // Only the bytes that hold bits go out: 33 bits fill two blocks, 8 bytes, of which 5 are
    // written, as the reader works out from bitCount.
    writeRaw(bytes.data(), qint64((quint64(bitCount) + 7) / 8));
    closeTag(StreamTag::Bitvector);
    return *this;
}
