#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QFile>

#include <vector>

#include "stream/out_stream.h"

class QIODevice;

// The compact object stream of project files: a fixed header (magic, stream version,
// header block) and then the values, big-endian, framed by 16-bit tags.
//
// Into a file, the plain numbers and tags (nearly all of a project) are gathered in a
// buffer of our own and handed to the file in large writes; everything else is written
// by the data stream after that buffer, so the bytes are the same as the data stream's.
class BinaryOutStream : public OutStream
{
public:
    static constexpr quint64 MAGIC = 0x5C5CFF335C5C33FFull;
    // Qt 5.4's data-stream format, which fixes the forms of dates, times and variants.
    static constexpr int DATA_STREAM_VERSION = QDataStream::Qt_5_4;

    explicit BinaryOutStream(uint16_t version);
    // Closes without raising; call close() first to learn of a write failure.
    ~BinaryOutStream() override;

    // Opens the file for writing (truncating it) and writes the file header; a null
    // header block is written when none is given.
    void open(const QString& path, const QByteArray& header = QByteArray());
    // Writes to a device the caller owns and has opened; no header is written.
    void setDevice(QIODevice* device);
    // Writes to such a device the bytes that values take in a file of this stream (after
    // its header, which is not written): a part of a file made in memory.
    void setDeviceInFileForm(QIODevice* device);
    // Finishes the stream; raises "Error writing to file" when anything failed to be
    // written since it was opened.
    void close();

    bool isOpen() const override;

    using OutStream::operator<<;
    OutStream& operator<<(const QStringList& value) override;
    OutStream& operator<<(const QVariant& value) override;
    OutStream& operator<<(const QSizeF& value) override;
    OutStream& operator<<(const QSize& value) override;
    OutStream& operator<<(const QRectF& value) override;
    OutStream& operator<<(const QRect& value) override;
    OutStream& operator<<(const QTime& value) override;
    OutStream& operator<<(const QDate& value) override;
    OutStream& operator<<(const QDateTime& value) override;
    OutStream& operator<<(const QUuid& value) override;
    OutStream& operator<<(const QByteArray& value) override;
    OutStream& operator<<(const QPointF& value) override;
    OutStream& operator<<(const QPoint& value) override;
    OutStream& operator<<(const QString& value) override;
    OutStream& operator<<(bool value) override;
    OutStream& operator<<(double value) override;
    OutStream& operator<<(float value) override;
    OutStream& operator<<(quint8 value) override;
    OutStream& operator<<(quint16 value) override;
    OutStream& operator<<(quint32 value) override;
    OutStream& operator<<(quint64 value) override;
    OutStream& operator<<(qint8 value) override;
    OutStream& operator<<(qint16 value) override;
    OutStream& operator<<(qint32 value) override;
    OutStream& operator<<(qint64 value) override;

    void openTag(int tag, bool block) override;
    void closeTag(int tag) override;
    void writeRaw(const char* data, qint64 count) override;

    // Into a file: how many bytes of it the stream has written so far, header included;
    // -1 on a device.
    qint64 position() const;

    // Into a file: appends count bytes of the open file fd from offset, in the kernel where
    // it can (a file system that shares extents shares them), else through a buffer. A
    // failure shows when the stream is closed, as a failed write does.
    void copyFromFile(int fd, qint64 offset, qint64 count);
    // Into a file: lets the disk start on what was written so far while more is written,
    // so that the sync at the end of the save waits for less.
    void startWriteBack();

private:
    // Detaches and closes; true when everything was written.
    bool finish();
    template <class T>
    void writeNumber(T value);
    // Hands the gathered bytes to the file; a failure shows in the data stream's status.
    void flushPending();
    bool gathers() const { return m_gathering; }

    static constexpr std::size_t PendingLimit = std::size_t(1) << 20;
    // Bytes gathered for the file and not yet written to it.
    std::vector<char> m_pending;
    bool m_gathering = false;

    QFile m_file;
    QIODevice* m_device = nullptr;
    QDataStream m_stream;
};
