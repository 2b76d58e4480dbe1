/*
 * Keeps fed bytes in one array with a read offset; reads advance the offset, and the next feed
 * empties the array once everything in it has been read.
 */
#include "feed_device.h"

#include <algorithm>
#include <cstring>

FeedDevice::FeedDevice(OpenMode mode)
{
    open(mode);
}

void FeedDevice::feed(QByteArrayView bytes)
{
    if (m_offset == m_bytes.size()) {
        m_bytes.resize(0);
        m_offset = 0;
    }
    m_bytes.append(bytes.data(), bytes.size());
}

void FeedDevice::discardAll()
{
    m_bytes.resize(0);
    m_offset = 0;
}

qint64 FeedDevice::readData(char* data, qint64 maxSize)
{
    const qint64 count = std::min(maxSize, pending());
    std::memcpy(data, m_bytes.constData() + m_offset, size_t(count));
    m_offset += count;
    return count;
}
