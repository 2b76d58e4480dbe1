/*
 * Supplies what InStream does alike for every stream form: the long, DateTime and bitvector reads,
 * built from the virtual reads and tags, and the checks on counts, sizes and tag nesting.
 * checkSize ends in checkCount, which measures against bytesLeft. Context values sit in a short
 * list that is searched from the front.
 */
#include "stream/in_stream.h"

#include <vector>

#include "stream/stream_errors.h"
#include "core/date_time.h"
#include "stream/stream_tags.h"

InStream::~InStream() = default;

InStream& InStream::operator>>(long& value)
{
    qint64 wide = 0;
    *this >> wide;
    value = static_cast<long>(wide);
    return *this;
}

InStream& InStream::operator>>(unsigned long& value)
{
    quint64 wide = 0;
    *this >> wide;
    value = static_cast<unsigned long>(wide);
    return *this;
}

InStream& InStream::operator>>(DateTime& value)
{
    openTag(StreamTag::DateTime);
    *this >> value.second >> value.minute >> value.hour >> value.weekday >> value.day >> value.month >> value.year;
    closeTag(StreamTag::DateTime);
    return *this;
}

InStream& InStream::operator>>(bitvector& value)
{
    openTag(StreamTag::Bitvector);
    quint32 bitCount = 0;
    *this >> bitCount;
    // Rounds up to whole bytes: 12 bits take 2 bytes, which the buffer below pads with zeros to
    // one block of 4. The sum is done in 64 bits so that adding 7 cannot wrap.
    const quint64 byteCount = (quint64(bitCount) + 7) / 8;
    checkCount(byteCount);
    // Whole 32-bit blocks, so the bytes land on the blocks in little-endian order.
    std::vector<unsigned char> bytes((byteCount + 3) / 4 * 4, 0);
    readRaw(reinterpret_cast<char*>(bytes.data()), qint64(byteCount));
    std::vector<uint32_t> blocks(bytes.size() / 4);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16
            | uint32_t(bytes[4 * i + 3]) << 24;
    value = bitvector(blocks.begin(), blocks.end());
    // Shrinking drops whatever a damaged stream left above the length.
    value.resize(bitCount);
    closeTag(StreamTag::Bitvector);
    return *this;
}

void InStream::checkCount(quint64 count, quint64 minBytesEach) const
{
    const qint64 left = bytesLeft();
    if (left < 0)
        StreamError::raise(StreamError::ReadingFromFile);
    if (minBytesEach == 0)
        minBytesEach = 1;
    // Dividing avoids the overflow that count * minBytesEach could have: with 10 bytes left and 4
    // each, a count of 2 passes and 3 raises.
    if (count > quint64(left) / minBytesEach)
        StreamError::raise(StreamError::ReadingFromFile);
}

quint64 InStream::checkSize(std::initializer_list<quint64> factors) const
{
    quint64 size = 1;
    for (const quint64 factor : factors) {
        // The product is checked at each step, since a wrapped one could look small enough to pass
        // checkCount.
        if (__builtin_mul_overflow(size, factor, &size))
            StreamError::raise(StreamError::ReadingFromFile);
    }
    checkCount(size);
    return size;
}

void InStream::enterTag()
{
    if (++m_tagDepth > MAX_TAG_DEPTH)
        StreamError::raise(StreamError::ReadingFromFile);
}

void InStream::leaveTag()
{
    // A surplus closing tag leaves the depth at 0, never below it.
    if (m_tagDepth > 0)
        --m_tagDepth;
}

QVariant InStream::contextValue(int index) const
{
    for (const auto& [key, value] : m_contextValues)
        if (key == index)
            return value;
    return QVariant();
}

void InStream::setContextValue(int index, const QVariant& value)
{
    if (index < 0)
        return;
    // An index already present is overwritten, so each index has one entry and contextValue can
    // stop at its first match.
    for (auto& [key, stored] : m_contextValues)
        if (key == index) {
            stored = value;
            return;
        }
    m_contextValues.emplace_back(index, value);
}
