#include "stream/binary_in_stream.h"

#include <cstring>
#include <stdexcept>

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
    m_stream.setDevice(&m_file);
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
}

bool BinaryInStream::isOpen() const
{
    return m_device || (m_file.isOpen() && m_file.isReadable());
}

InStream& BinaryInStream::operator>>(QStringList& value)
{
    value = StreamDetail::readDataStreamStringList(m_stream);
    return *this;
}

InStream& BinaryInStream::operator>>(QVariant& value)
{
    value = StreamDetail::readDataStreamVariant(m_stream);
    return *this;
}

InStream& BinaryInStream::operator>>(QSizeF& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QSize& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QRectF& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QRect& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QTime& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QDate& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QDateTime& value)
{
    value = StreamDetail::readDataStreamDateTime(m_stream);
    return *this;
}

InStream& BinaryInStream::operator>>(QUuid& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QByteArray& value)
{
    value = StreamDetail::readDataStreamBytes(m_stream);
    return *this;
}

InStream& BinaryInStream::operator>>(QPointF& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QPoint& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QString& value)
{
    value = StreamDetail::readDataStreamString(m_stream);
    return *this;
}

InStream& BinaryInStream::operator>>(bool& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(double& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(float& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(quint8& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(quint16& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(quint32& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(quint64& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(qint8& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(qint16& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(qint32& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(qint64& value)
{
    m_stream >> value;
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
    m_stream >> found;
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
    qint64 done = 0;
    while (done < count && m_stream.status() == QDataStream::Ok) {
        const int chunk = int(qMin<qint64>(count - done, 1 << 30));
        const int got = m_stream.readRawData(buffer + done, chunk);
        if (got <= 0)
            break;
        done += got;
    }
    if (done < count)
        std::memset(buffer + done, 0, size_t(count - done));
}

int BinaryInStream::peekTag()
{
    requireGood();
    const QByteArray next = m_stream.device()->peek(2);
    if (next.size() < 2) {
        m_stream.setStatus(QDataStream::ReadPastEnd);
        StreamError::raise(StreamError::ReadingFromFile);
    }
    return qFromBigEndian<quint16>(next.constData());
}

qint64 BinaryInStream::bytesLeft() const
{
    return StreamDetail::dataStreamBytesLeft(m_stream);
}
