#pragma once

#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTextStream>

#include "stream/out_stream.h"

// The readable object stream: every value an XML-like element named after its registered
// type, one per line, indented by depth. For inspection and comparison of stored data.
class TextOutStream : public OutStream
{
public:
    explicit TextOutStream(uint16_t version);
    ~TextOutStream() override;

    // Opens the file for writing and writes the declaration, the header block and the
    // opening ArchiveStream line.
    void open(const QString& path, const QByteArray& header = QByteArray());
    // Writes the closing line and closes the file; raises "Error writing to file" when
    // anything failed to be written.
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
    // Hexadecimal digits on a line of their own.
    void writeRaw(const char* data, qint64 count) override;

private:
    void openElement(int tag, bool block, const QString& attributes);
    void writeValue(int tag, const QString& text);
    void indent(int depth);
    bool finish();

    QFile m_file;
    QTextStream m_text;
    int m_depth = 0;
    std::vector<int> m_blockDepths;
};
