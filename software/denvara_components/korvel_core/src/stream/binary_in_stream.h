#pragma once

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QFile>

#include "stream/in_stream.h"

class DeferredDecoding;
class QIODevice;

// Reads what BinaryOutStream writes.
//
// A file is mapped (or else read) into memory whole when it is opened, and the plain numbers, which make
// up nearly all of a project, are taken from there directly: going through the data
// stream and the file device for each of millions of small values would cost more than
// the values themselves. Everything else is read by the data stream from a buffer device
// over the same bytes, kept at the same position.
class BinaryInStream : public InStream
{
public:
    BinaryInStream();
    ~BinaryInStream() override;

    // Opens the file and reads and checks its header; a version above highestVersion
    // raises version_exception. The header block goes to *header when asked for.
    void open(const QString& path, uint16_t highestVersion, QByteArray* header = nullptr);
    // Reads from a device the caller owns and has opened; no header is read.
    void setDevice(QIODevice* device);
    void close();

    bool isOpen() const override;

    using InStream::operator>>;
    InStream& operator>>(QStringList& value) override;
    InStream& operator>>(QVariant& value) override;
    InStream& operator>>(QSizeF& value) override;
    InStream& operator>>(QSize& value) override;
    InStream& operator>>(QRectF& value) override;
    InStream& operator>>(QRect& value) override;
    InStream& operator>>(QTime& value) override;
    InStream& operator>>(QDate& value) override;
    InStream& operator>>(QDateTime& value) override;
    InStream& operator>>(QUuid& value) override;
    InStream& operator>>(QByteArray& value) override;
    InStream& operator>>(QPointF& value) override;
    InStream& operator>>(QPoint& value) override;
    InStream& operator>>(QString& value) override;
    InStream& operator>>(bool& value) override;
    InStream& operator>>(double& value) override;
    InStream& operator>>(float& value) override;
    InStream& operator>>(quint8& value) override;
    InStream& operator>>(quint16& value) override;
    InStream& operator>>(quint32& value) override;
    InStream& operator>>(quint64& value) override;
    InStream& operator>>(qint8& value) override;
    InStream& operator>>(qint16& value) override;
    InStream& operator>>(qint32& value) override;
    InStream& operator>>(qint64& value) override;

    void openTag(int tag) override;
    void closeTag(int tag) override;
    void readRaw(char* buffer, qint64 count) override;
    int peekTag() override;
    qint64 bytesLeft() const override;

    // From a file: the offset in it of the next byte to be read; -1 on a device.
    qint64 position() const { return inMemory() ? m_position : -1; }
    // From a file, while nothing has failed: the next count bytes in place, or null when
    // fewer are left. Nothing is consumed; skipBytes then consumes at most that many.
    const char* peekBytes(qint64 count) const
    {
        if (!inMemory() || m_stream.status() != QDataStream::Ok || m_position + count > m_bytes.size())
            return nullptr;
        return m_bytes.constData() + m_position;
    }
    void skipBytes(qint64 count) { m_position += count; }
    // Where a value whose bytes were checked and skipped may be decoded beside the read
    // (see DeferredDecoding); null when it is decoded at once. Set by the array reader
    // for the time of its read.
    DeferredDecoding* deferredDecoding() const { return m_deferred; }
    void setDeferredDecoding(DeferredDecoding* deferred) { m_deferred = deferred; }

private:
    void requireGood() const;
    // A value that ran past the end of the stream, or that the data stream could not
    // decode, stops the reading there: a damaged count must not send a reader on through
    // zeros it makes up.
    void requireRead();
    // A plain number in the data stream's big-endian form.
    template <class T>
    void readNumber(T& value);
    // Puts the buffer device where the direct reads have got to, before the data stream
    // reads; takes its position back afterwards.
    void toStream();
    void fromStream();
    bool inMemory() const { return m_inMemory; }
    // The data stream's way with a value that runs past the end: nothing left, the value
    // zero and the stream's status set.
    void runOutOfData();

    QFile m_file;
    QIODevice* m_device = nullptr;
    QDataStream m_stream;
    // The whole file, the buffer device over it and the position of the next direct read.
    QByteArray m_bytes;
    QBuffer m_memory;
    qint64 m_position = 0;
    bool m_inMemory = false;
    // The file mapped into memory (m_bytes then refers to it), or null when it was read.
    void* m_mapped = nullptr;
    std::size_t m_mappedLength = 0;
    DeferredDecoding* m_deferred = nullptr;
};
