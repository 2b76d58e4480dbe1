#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTextStream>

#include "stream/in_stream.h"

// Reads what TextOutStream writes. It scans one character at a time and carries at most
// one partly consumed tag from one operation to the next.
class TextInStream : public InStream
{
public:
    TextInStream();
    ~TextInStream() override;

    // Opens the file and reads the declaration, the header block and the version; a
    // version above highestVersion raises version_exception.
    void open(const QString& path, uint16_t highestVersion, QByteArray* header = nullptr);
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
    bool nextChar(QChar& c);
    bool peekChar(QChar& c);
    bool readLine(QString& line);
    void requireGood() const;
    void scanToTagStart();
    void scanTagRest();
    void clearTag();
    // The characters up to the next "<", which starts the closing tag.
    QString readValueText();
    // The text of a single-value element of the given kind.
    QString readElement(int tag);
    template <typename Integer>
    void readInteger(int tag, Integer& value);
    void readReals(int tag, double* values, int count);
    void readIntegers(int tag, qint64* values, int count);

    QFile m_file;
    QTextStream m_text;
    QString m_chunk;
    qsizetype m_chunkPos = 0;
    qint64 m_consumed = 0;
    bool m_failed = false;

    bool m_inTag = false;
    bool m_tagComplete = false;
    QString m_tagBuffer;
    // The attribute text of the last opening tag consumed.
    QString m_attributes;
};
