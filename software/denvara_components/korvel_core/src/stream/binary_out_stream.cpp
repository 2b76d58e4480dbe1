#include "stream/binary_out_stream.h"

#include <cstdio>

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

#include "os/debug_print.h"
#include "stream/stream_errors.h"

BinaryOutStream::BinaryOutStream(uint16_t version) : OutStream(version) {}

BinaryOutStream::~BinaryOutStream()
{
    if (!finish())
        debugPrint("BinaryOutStream closed with unwritten data");
}

void BinaryOutStream::open(const QString& path, const QByteArray& header)
{
    finish();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        StreamError::raise(StreamError::UnableToOpenFile);
    m_stream.setDevice(&m_file);
    m_stream.resetStatus();
    m_stream.setVersion(DATA_STREAM_VERSION);
    m_stream << quint64(MAGIC) << qint16(version()) << header;
    if (m_stream.status() != QDataStream::Ok)
        StreamError::raise(StreamError::WritingToFile);
}

void BinaryOutStream::setDevice(QIODevice* device)
{
    finish();
    m_device = device;
    m_stream.setDevice(device);
    m_stream.resetStatus();
    // A device stream carries no header; its values take the data stream's own default form.
    m_stream.setVersion(QDataStream::Qt_DefaultCompiledVersion);
}

void BinaryOutStream::close()
{
    if (!finish())
        StreamError::raise(StreamError::WritingToFile);
}

bool BinaryOutStream::finish()
{
    const bool attached = m_device || m_file.isOpen();
    const bool written = !attached || m_stream.status() == QDataStream::Ok;
    m_stream.setDevice(nullptr);
    m_stream.resetStatus();
    m_device = nullptr;
    if (m_file.isOpen()) {
        if (!m_file.flush())
            debugPrint("BinaryOutStream file flush failed");
        std::fflush(nullptr);
        m_file.close();
        if (m_file.error() != QFileDevice::NoError)
            return false;
    }
    return written;
}

bool BinaryOutStream::isOpen() const
{
    return m_file.isOpen() && m_file.isWritable();
}

OutStream& BinaryOutStream::operator<<(const QStringList& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QVariant& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QSizeF& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QSize& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QRectF& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QRect& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QTime& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QDate& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QDateTime& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QUuid& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QByteArray& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QPointF& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QPoint& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QString& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(bool value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(double value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(float value)
{
    // The data stream's double precision widens it to eight bytes.
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(quint8 value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(quint16 value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(quint32 value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(quint64 value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(qint8 value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(qint16 value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(qint32 value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(qint64 value)
{
    m_stream << value;
    return *this;
}

void BinaryOutStream::openTag(int tag, bool)
{
    m_stream << quint16(tag);
}

void BinaryOutStream::closeTag(int) {}

void BinaryOutStream::writeRaw(const char* data, qint64 count)
{
    while (count > 0) {
        const int chunk = int(qMin<qint64>(count, 1 << 30));
        if (m_stream.writeRawData(data, chunk) != chunk)
            return;
        data += chunk;
        count -= chunk;
    }
}
