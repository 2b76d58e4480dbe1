/*
 * Serialises values big-endian into a file or a caller's device. While a file is open, whole
 * numbers, tags and short raw runs collect in m_pending and go straight to m_file; other values go
 * through m_stream, which writes to the same file, so flushPending() has to run before it to keep
 * the bytes in order. Write failures after opening are not raised where they happen: they stay in
 * the status of m_stream until finish() turns them into a result. close() raises on that result,
 * while the destructor only prints. open() and setDevice() run finish() first, so one object can
 * serve several targets.
 */
#include "stream/binary_out_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

#include "os/debug_print.h"
#include "stream/stream_errors.h"
#include "os/file_system/file_system.h"

BinaryOutStream::BinaryOutStream(uint16_t version) : OutStream(version) {}

BinaryOutStream::~BinaryOutStream()
{
    // After close() this finds nothing attached and returns true, so the message appears only for
    // a stream that was still in use and failed.
    if (!finish())
        debugPrint("BinaryOutStream closed with unwritten data");
}

void BinaryOutStream::open(const QString& path, const QByteArray& header)
{
    finish();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate, FileSystem::OwnerOnlyFilePermissions))
        StreamError::raiseWriteFailure(StreamError::UnableToOpenFile);
    m_stream.setDevice(&m_file);
    m_stream.resetStatus();
    m_stream.setVersion(DATA_STREAM_VERSION);
    // Written through m_stream while gathering is still off. With a null header block this takes 8
    // + 2 + 4 = 14 bytes, the last four being the null count, so the first value starts at
    // position 14.
    m_stream << quint64(MAGIC) << qint16(version()) << header;
    if (m_stream.status() != QDataStream::Ok)
        StreamError::raiseWriteFailure(StreamError::WritingToFile);
    m_gathering = true;
    m_pending.reserve(PendingLimit);
}

void BinaryOutStream::flushPending()
{
    if (m_pending.empty())
        return;
    // Once the status is bad the gathered bytes are dropped, so nothing lands in the file behind a
    // gap. A short write counts as a failure.
    if (m_stream.status() == QDataStream::Ok
        && m_file.write(m_pending.data(), qint64(m_pending.size())) != qint64(m_pending.size()))
        m_stream.setStatus(QDataStream::WriteFailed);
    // Clearing keeps the capacity reserved in open(), so the next round of numbers does not
    // allocate again.
    m_pending.clear();
}

template <class T>
void BinaryOutStream::writeNumber(T value)
{
    if (!gathers()) {
        m_stream << value;
        return;
    }
    const std::size_t at = m_pending.size();
    m_pending.resize(at + sizeof(T));
    // Big-endian is also the default order of QDataStream, so both branches give the same bytes:
    // quint16 0x0102 becomes 01 02 either way.
    qToBigEndian<T>(value, m_pending.data() + at);
    if (m_pending.size() >= PendingLimit)
        flushPending();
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

void BinaryOutStream::setDeviceInFileForm(QIODevice* device)
{
    // Has to come before the version is set, because setDevice() puts the default version back.
    setDevice(device);
    m_stream.setVersion(DATA_STREAM_VERSION);
}

void BinaryOutStream::close()
{
    if (!finish())
        StreamError::raiseWriteFailure(StreamError::WritingToFile);
}

bool BinaryOutStream::finish()
{
    // The order matters from here on: the gathered bytes need the file still open, and the status
    // has to be read before resetStatus() wipes it.
    flushPending();
    m_gathering = false;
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
        // Asked after close(), so that a failure which comes up only on closing counts too.
        if (m_file.error() != QFileDevice::NoError)
            return false;
    }
    return written;
}

qint64 BinaryOutStream::position() const
{
    if (!m_file.isOpen())
        return -1;
    // The file does not know of the gathered bytes yet. After a 14-byte header and one gathered
    // quint32 this gives 14 + 4 = 18.
    return m_file.pos() + qint64(m_pending.size());
}

void BinaryOutStream::copyFromFile(int fd, qint64 offset, qint64 count)
{
    flushPending();
    if (count <= 0 || m_stream.status() != QDataStream::Ok || !m_file.isOpen())
        return;
    // The copy below writes to the descriptor and bypasses the buffer of QFile, so whatever QFile
    // still holds must reach the descriptor first.
    if (!m_file.flush()) {
        m_stream.setStatus(QDataStream::WriteFailed);
        return;
    }
    const int out = m_file.handle();
    const qint64 start = m_file.pos();
    qint64 done = 0;
#ifdef __linux__
    // In the kernel: no trip of the bytes through this process, and a file system that can
    // share extents (a reflink) shares them instead of copying.
    while (done < count) {
        loff_t from = loff_t(offset + done);
        loff_t to = loff_t(start + done);
        // With explicit offsets the kernel leaves the file positions of both descriptors alone;
        // progress is kept in done, which the buffered loop picks up where this one stops.
        const ssize_t copied = ::copy_file_range(fd, &from, out, &to, std::size_t(count - done), 0);
        if (copied > 0) {
            done += copied;
            continue;
        }
        if (copied < 0 && errno == EINTR)
            continue;
        // Not supported between these files, or the source ends early: the loop below
        // copies what is left, and finds a short source.
        break;
    }
#endif
    if (done < count) {
        std::vector<char> buffer(std::size_t(std::min<qint64>(count - done, qint64(1) << 20)));
        while (done < count) {
            const std::size_t want = std::size_t(std::min<qint64>(count - done, qint64(buffer.size())));
            const ssize_t got = ::pread(fd, buffer.data(), want, off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means that the source ended before count bytes were read, which is a failure
            // just like a read error.
            if (got <= 0) {
                m_stream.setStatus(QDataStream::WriteFailed);
                break;
            }
            const ssize_t put = ::pwrite(out, buffer.data(), std::size_t(got), off_t(start + done));
            if (put != got) {
                m_stream.setStatus(QDataStream::WriteFailed);
                break;
            }
            done += got;
        }
    }
    // QFile has not seen the bytes written through its descriptor. Without this seek the next
    // value would overwrite them and position() would be too low.
    if (!m_file.seek(start + done))
        m_stream.setStatus(QDataStream::WriteFailed);
}

void BinaryOutStream::startWriteBack()
{
    flushPending();
    if (!m_file.isOpen() || !m_file.flush())
        return;
#ifdef __linux__
    // Only starts the writing; the sync of the save still waits for all of it.
    ::sync_file_range(m_file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool BinaryOutStream::isOpen() const
{
    // Looks at the file alone, so a stream on a caller's device answers false.
    return m_file.isOpen() && m_file.isWritable();
}

OutStream& BinaryOutStream::operator<<(const QStringList& value)
{
    // m_stream writes past m_pending, so a quint32 sent before this list would otherwise land
    // behind it. The operators below that use m_stream flush for the same reason.
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QVariant& value)
{
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QSizeF& value)
{
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QSize& value)
{
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QRectF& value)
{
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QRect& value)
{
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QTime& value)
{
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QDate& value)
{
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QDateTime& value)
{
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QUuid& value)
{
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QByteArray& value)
{
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QPointF& value)
{
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QPoint& value)
{
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QString& value)
{
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(bool value)
{
    writeNumber(qint8(value ? 1 : 0));
    return *this;
}

OutStream& BinaryOutStream::operator<<(double value)
{
    flushPending();
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(float value)
{
    flushPending();
    // The data stream's double precision widens it to eight bytes.
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(quint8 value)
{
    writeNumber(value);
    return *this;
}

OutStream& BinaryOutStream::operator<<(quint16 value)
{
    writeNumber(value);
    return *this;
}

OutStream& BinaryOutStream::operator<<(quint32 value)
{
    writeNumber(value);
    return *this;
}

OutStream& BinaryOutStream::operator<<(quint64 value)
{
    writeNumber(value);
    return *this;
}

OutStream& BinaryOutStream::operator<<(qint8 value)
{
    writeNumber(value);
    return *this;
}

OutStream& BinaryOutStream::operator<<(qint16 value)
{
    writeNumber(value);
    return *this;
}

OutStream& BinaryOutStream::operator<<(qint32 value)
{
    writeNumber(value);
    return *this;
}

OutStream& BinaryOutStream::operator<<(qint64 value)
{
    writeNumber(value);
    return *this;
}

void BinaryOutStream::openTag(int tag, bool)
{
    // A tag takes two bytes, so it has to fit into 16 bits. The block flag leaves no trace in the
    // output.
    writeNumber(quint16(tag));
}

// This form has no end marks, so closing a tag adds no bytes.
void BinaryOutStream::closeTag(int) {}

void BinaryOutStream::writeRaw(const char* data, qint64 count)
{
    // Runs of stored bytes copied into a file (many small ones when a save copies the
    // unchanged objects of an array) go through the gathering buffer like the numbers.
    if (gathers() && count > 0 && std::size_t(count) < PendingLimit) {
        m_pending.insert(m_pending.end(), data, data + count);
        if (m_pending.size() >= PendingLimit)
            flushPending();
        return;
    }
    flushPending();
    while (count > 0) {
        // Passes the length as an int, hence pieces of at most 1 GiB: 2.5 GiB goes out as 1, 1 and
        // 0.5. A piece that comes up short ends the loop, with the failure left in the stream's
        // status.
        const int chunk = int(qMin<qint64>(count, 1 << 30));
        if (m_stream.writeRawData(data, chunk) != chunk)
            return;
        data += chunk;
        count -= chunk;
    }
}
