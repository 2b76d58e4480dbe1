#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QFile>

#include "stream/in_stream.h"

class QIODevice;

// Reads what BinaryOutStream writes.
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

private:
    void requireGood() const;

    QFile m_file;
    QIODevice* m_device = nullptr;
    QDataStream m_stream;
};
