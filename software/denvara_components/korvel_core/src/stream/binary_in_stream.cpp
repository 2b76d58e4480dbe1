#include "stream/binary_in_stream.h"

#include <cstring>
#include <stdexcept>

#include <sys/mman.h>

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QStringList>
#include <QtCore/QTime>
#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <QtCore/QtEndian>

#include "stream/binary_out_stream.h"
#include "stream/data_stream_reader.h"
#include "stream/stream_errors.h"
#include "stream/type_registry.h"
#include "stream/version_exception.h"

BinaryInStream::BinaryInStream() = default;

BinaryInStream::~BinaryInStream()
{
    close();
}

void BinaryInStream::open(const QString& path, uint16_t highestVersion, QByteArray* header)
{
    close();
    if (!QFile::exists(path))
        StreamError::raise(StreamError::FileDoesNotExist);
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        StreamError::raise(StreamError::UnableToOpenFile);
    // Mapped with its pages filled in at once: reading the file into fresh memory costs a
    // copy and a page fault for every page, which for a large array is much of the load.
    const qint64 size = m_file.size();
    if (size > 0) {
        void* mapped = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, m_file.handle(), 0);
        if (mapped != MAP_FAILED) {
            m_mapped = mapped;
            m_mappedLength = std::size_t(size);
            m_bytes = QByteArray::fromRawData(static_cast<const char*>(mapped), qsizetype(size));
        }
    }
    if (!m_mapped) {
        m_bytes = m_file.readAll();
        if (m_file.error() != QFileDevice::NoError || m_bytes.size() != size) {
            m_file.close();
            StreamError::raise(StreamError::ReadingFromFile);
        }
    }
    m_file.close();
    m_memory.setBuffer(&m_bytes);
    // Unbuffered, so that the device's position is exactly what the data stream consumed.
    m_memory.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_position = 0;
    m_inMemory = true;
    m_stream.setDevice(&m_memory);
    m_stream.resetStatus();
    m_stream.setVersion(BinaryOutStream::DATA_STREAM_VERSION);

    quint64 magic = 0;
    m_stream >> magic;
    if (magic != BinaryOutStream::MAGIC)
        StreamError::raise(StreamError::NotValidFormat);
    quint16 fileVersion = 0;
    m_stream >> fileVersion;
    setVersion(fileVersion);
    QByteArray block;
    try {
        block = StreamDetail::readDataStreamBytes(m_stream);
    } catch (const std::runtime_error&) {
        StreamError::raise(StreamError::ReadingFileHeader);
    }
    if (m_stream.status() != QDataStream::Ok)
        StreamError::raise(StreamError::ReadingFileHeader);
    fromStream();
    if (header)
        *header = block;
    if (fileVersion > highestVersion)
        throw version_exception(highestVersion, fileVersion);
}

void BinaryInStream::setDevice(QIODevice* device)
{
    close();
    m_device = device;
    m_stream.setDevice(device);
    m_stream.resetStatus();
    // A device stream carries no header; its values take the data stream's own default form.
    m_stream.setVersion(QDataStream::Qt_DefaultCompiledVersion);
}

void BinaryInStream::close()
{
    resetTagDepth();
    m_stream.setDevice(nullptr);
    m_stream.resetStatus();
    m_device = nullptr;
    if (m_file.isOpen())
        m_file.close();
    if (m_memory.isOpen())
        m_memory.close();
    m_memory.setBuffer(nullptr);
    m_bytes = QByteArray();
    m_position = 0;
    m_inMemory = false;
    if (m_mapped) {
        ::munmap(m_mapped, m_mappedLength);
        m_mapped = nullptr;
        m_mappedLength = 0;
    }
}

bool BinaryInStream::isOpen() const
{
    return m_device || inMemory() || (m_file.isOpen() && m_file.isReadable());
}

void BinaryInStream::toStream()
{
    if (inMemory())
        m_memory.seek(m_position);
}

void BinaryInStream::fromStream()
{
    if (inMemory())
        m_position = m_memory.pos();
}

void BinaryInStream::runOutOfData()
{
    m_position = m_bytes.size();
    m_stream.setStatus(QDataStream::ReadPastEnd);
}

void BinaryInStream::requireRead()
{
    if (m_stream.status() != QDataStream::Ok) {
        if (inMemory())
            m_position = m_bytes.size();
        StreamError::raise(StreamError::ReadingFromFile);
    }
}

template <class T>
void BinaryInStream::readNumber(T& value)
{
    if (!inMemory()) {
        m_stream >> value;
        requireRead();
        return;
    }
    if (m_position + qint64(sizeof(T)) > m_bytes.size() || m_stream.status() != QDataStream::Ok) {
        value = 0;
        runOutOfData();
        StreamError::raise(StreamError::ReadingFromFile);
    }
    value = qFromBigEndian<T>(m_bytes.constData() + m_position);
    m_position += qint64(sizeof(T));
}

InStream& BinaryInStream::operator>>(QStringList& value)
{
    toStream();
    value = StreamDetail::readDataStreamStringList(m_stream);
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(QVariant& value)
{
    toStream();
    value = StreamDetail::readDataStreamVariant(m_stream);
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(QSizeF& value)
{
    toStream();
    m_stream >> value;
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(QSize& value)
{
    toStream();
    m_stream >> value;
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(QRectF& value)
{
    toStream();
    m_stream >> value;
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(QRect& value)
{
    toStream();
    m_stream >> value;
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(QTime& value)
{
    toStream();
    m_stream >> value;
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(QDate& value)
{
    toStream();
    m_stream >> value;
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(QDateTime& value)
{
    toStream();
    value = StreamDetail::readDataStreamDateTime(m_stream);
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(QUuid& value)
{
    toStream();
    m_stream >> value;
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(QByteArray& value)
{
    toStream();
    value = StreamDetail::readDataStreamBytes(m_stream);
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(QPointF& value)
{
    toStream();
    m_stream >> value;
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(QPoint& value)
{
    toStream();
    m_stream >> value;
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(QString& value)
{
    toStream();
    value = StreamDetail::readDataStreamString(m_stream);
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(bool& value)
{
    qint8 byte = 0;
    readNumber(byte);
    value = byte != 0;
    return *this;
}

InStream& BinaryInStream::operator>>(double& value)
{
    toStream();
    m_stream >> value;
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(float& value)
{
    toStream();
    m_stream >> value;
    fromStream();
    requireRead();
    return *this;
}

InStream& BinaryInStream::operator>>(quint8& value)
{
    readNumber(value);
    return *this;
}

InStream& BinaryInStream::operator>>(quint16& value)
{
    readNumber(value);
    return *this;
}

InStream& BinaryInStream::operator>>(quint32& value)
{
    readNumber(value);
    return *this;
}

InStream& BinaryInStream::operator>>(quint64& value)
{
    readNumber(value);
    return *this;
}

InStream& BinaryInStream::operator>>(qint8& value)
{
    readNumber(value);
    return *this;
}

InStream& BinaryInStream::operator>>(qint16& value)
{
    readNumber(value);
    return *this;
}

InStream& BinaryInStream::operator>>(qint32& value)
{
    readNumber(value);
    return *this;
}

InStream& BinaryInStream::operator>>(qint64& value)
{
    readNumber(value);
    return *this;
}

void BinaryInStream::requireGood() const
{
    if (!m_stream.device() || m_stream.status() != QDataStream::Ok)
        StreamError::raise(StreamError::ReadingFromFile);
}

void BinaryInStream::openTag(int tag)
{
    requireGood();
    quint16 found = 0;
    readNumber(found);
    requireGood();
    if (found != quint16(tag))
        StreamError::raiseTagMismatch(Archive::TypeRegistry::typeName(tag));
    enterTag();
}

void BinaryInStream::closeTag(int)
{
    // Nothing to consume, but a value that ran past the end must not pass for a whole one.
    requireGood();
    leaveTag();
}

void BinaryInStream::readRaw(char* buffer, qint64 count)
{
    if (inMemory()) {
        const qint64 available =
            m_stream.status() == QDataStream::Ok ? qBound<qint64>(0, m_bytes.size() - m_position, count) : 0;
        if (available > 0)
            std::memcpy(buffer, m_bytes.constData() + m_position, size_t(available));
        m_position += available;
        if (available < count) {
            std::memset(buffer + available, 0, size_t(count - available));
            if (m_stream.status() == QDataStream::Ok)
                runOutOfData();
            StreamError::raise(StreamError::ReadingFromFile);
        }
        return;
    }
    qint64 done = 0;
    while (done < count && m_stream.status() == QDataStream::Ok) {
        const int chunk = int(qMin<qint64>(count - done, 1 << 30));
        const int got = m_stream.readRawData(buffer + done, chunk);
        if (got <= 0)
            break;
        done += got;
    }
    if (done < count) {
        std::memset(buffer + done, 0, size_t(count - done));
        if (m_stream.status() == QDataStream::Ok)
            m_stream.setStatus(QDataStream::ReadPastEnd);
        StreamError::raise(StreamError::ReadingFromFile);
    }
}

int BinaryInStream::peekTag()
{
    requireGood();
    if (inMemory()) {
        if (m_position + 2 > m_bytes.size()) {
            runOutOfData();
            StreamError::raise(StreamError::ReadingFromFile);
        }
        return qFromBigEndian<quint16>(m_bytes.constData() + m_position);
    }
    const QByteArray next = m_stream.device()->peek(2);
    if (next.size() < 2) {
        m_stream.setStatus(QDataStream::ReadPastEnd);
        StreamError::raise(StreamError::ReadingFromFile);
    }
    return qFromBigEndian<quint16>(next.constData());
}

qint64 BinaryInStream::bytesLeft() const
{
    if (inMemory())
        return m_stream.status() == QDataStream::Ok ? qMax<qint64>(0, m_bytes.size() - m_position) : 0;
    return StreamDetail::dataStreamBytesLeft(m_stream);
}
