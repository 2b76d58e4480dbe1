/*
 * Writes typed values as nested, indented text tags that the matching reader can take back. Most
 * values are turned into text and go through writeValue, which opens an element, puts the text in
 * and closes it on the same line; block elements put their children on lines of their own. m_depth
 * and m_blockDepths track the nesting and decide where closing tags are indented. The file is
 * complete only after finish has written the outer end tag and flushed, and close is the call that
 * reports a failure there.
 */
#include "stream/text_out_stream.h"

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
#include "stream/stream_tags.h"
#include "stream/text_stream_format.h"
#include "os/file_system/file_system.h"

TextOutStream::TextOutStream(uint16_t version) : OutStream(version) {}

// A destructor must not throw, so a failed write is only logged here. Callers who need to know
// about it must call close first.
TextOutStream::~TextOutStream()
{
    if (!finish())
        debugPrint("TextOutStream closed with unwritten data");
}

// Ends any file still open, then truncates the new one and writes the lines the reader's open
// expects, in that order. The outcome of ending the earlier file is not reported, so close it
// first if it matters.
void TextOutStream::open(const QString& path, const QByteArray& header)
{
    finish();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate, FileSystem::OwnerOnlyFilePermissions))
        StreamError::raiseWriteFailure(StreamError::UnableToOpenFile);
    m_text.setDevice(&m_file);
    // QTextStream keeps its first error until it is reset; one from an earlier file would
    // otherwise make this one count as failed.
    m_text.resetStatus();
    // Percent-encoding turns a quote in the header into %22, so the header bytes can't end the
    // quoted text early.
    m_text << TextStreamFormat::streamFileDeclaration << '\n'
           << '\n'
           << TextStreamFormat::streamDataPrefix << header.toPercentEncoding() << "\">\n"
           << TextStreamFormat::archiveStreamPrefix << version() << "\">\n";
    // The outer archive element is now open, so top-level values are indented by one step.
    m_depth = 1;
    m_blockDepths.clear();
}

void TextOutStream::close()
{
    if (!finish())
        StreamError::raiseWriteFailure(StreamError::WritingToFile);
}

// Returns true when no file is open, so close, open and the destructor can all call it freely. The
// order matters: the end tag and the text buffer must go out, and the stream status be read,
// before the stream lets go of the file.
bool TextOutStream::finish()
{
    if (!m_file.isOpen())
        return true;
    m_text << TextStreamFormat::archiveStreamEnd << '\n';
    m_depth = 0;
    m_blockDepths.clear();
    m_text.flush();
    const bool written = m_text.status() == QTextStream::Ok;
    m_text.setDevice(nullptr);
    const bool flushed = m_file.flush();
    if (!flushed)
        debugPrint("TextOutStream file flush failed");
    std::fflush(nullptr);
    m_file.close();
    // The file's error is read after close, so a failure in closing counts as well.
    return written && flushed && m_file.error() == QFileDevice::NoError;
}

bool TextOutStream::isOpen() const
{
    return m_file.isOpen() && m_file.isWritable();
}

void TextOutStream::indent(int depth)
{
    for (int i = 0; i < depth; ++i)
        m_text << "    ";
}

// A block notes its own depth before the depth grows. closeTag lowers the depth first, so it then
// finds the two equal.
void TextOutStream::openElement(int tag, bool block, const QString& attributes)
{
    indent(m_depth);
    m_text << '<' << TextStreamFormat::elementName(tag) << TextStreamFormat::typeAttributes(tag) << attributes << '>';
    if (block) {
        m_text << '\n';
        m_blockDepths.push_back(m_depth);
    }
    ++m_depth;
}

void TextOutStream::openTag(int tag, bool block)
{
    openElement(tag, block, QString());
}

// A block opened at depth 1 pushes 1; its close comes back to 1, matches, and is indented on a
// line of its own. A value inside it comes back to 2, doesn't match, and closes right behind its
// text. The tag is not checked against the one opened, so callers must pair them.
void TextOutStream::closeTag(int tag)
{
    --m_depth;
    if (!m_blockDepths.empty() && m_blockDepths.back() == m_depth) {
        indent(m_depth);
        m_blockDepths.pop_back();
    }
    m_text << "</" << TextStreamFormat::elementName(tag) << ">\n";
}

// The text goes out unchanged. The reader ends a value at the first "<", so text that may hold one
// must be escaped by the caller.
void TextOutStream::writeValue(int tag, const QString& text)
{
    openElement(tag, false, QString());
    m_text << text;
    closeTag(tag);
}

// Writes the bytes as one line of hex inside the element currently open, with no tag. The reader
// gets no length from it, so the caller must know or store the count. The data is wrapped without
// a copy and needs to live only for this call.
void TextOutStream::writeRaw(const char* data, qint64 count)
{
    if (count <= 0)
        return;
    indent(m_depth);
    m_text << TextStreamFormat::hexText(QByteArray::fromRawData(data, count)) << '\n';
}

OutStream& TextOutStream::operator<<(const QStringList& value)
{
    // A block of a count and one string element per entry, so every entry (empty ones
    // too) reads back.
    openTag(StreamTag::StringList, true);
    *this << quint32(value.size());
    for (const QString& entry : value)
        *this << entry;
    closeTag(StreamTag::StringList);
    return *this;
}

OutStream& TextOutStream::operator<<(const QVariant& value)
{
    writeValue(StreamTag::Variant, TextStreamFormat::variantText(value));
    return *this;
}

OutStream& TextOutStream::operator<<(const QSizeF& value)
{
    writeValue(StreamTag::SizeF,
               TextStreamFormat::doubleText(value.width()) + u',' + TextStreamFormat::doubleText(value.height()));
    return *this;
}

// Written as "640,480" for a width of 640 and a height of 480.
OutStream& TextOutStream::operator<<(const QSize& value)
{
    writeValue(StreamTag::Size, QStringLiteral("%1,%2").arg(value.width()).arg(value.height()));
    return *this;
}

OutStream& TextOutStream::operator<<(const QRectF& value)
{
    writeValue(StreamTag::RectF,
               QStringList {TextStreamFormat::doubleText(value.x()), TextStreamFormat::doubleText(value.y()),
                            TextStreamFormat::doubleText(value.width()), TextStreamFormat::doubleText(value.height())}
                   .join(u','));
    return *this;
}

OutStream& TextOutStream::operator<<(const QRect& value)
{
    // From the corners, widened: a rect read from a file may span more than an int holds,
    // where QRect::width() and height() overflow.
    const qint64 width = qint64(value.right()) - value.left() + 1;
    const qint64 height = qint64(value.bottom()) - value.top() + 1;
    // Left 10 and right 14 give the width 5, from which the reader gets the right edge back as 10
    // + 5 - 1.
    writeValue(StreamTag::Rect, QStringLiteral("%1,%2,%3,%4").arg(value.left()).arg(value.top()).arg(width).arg(height));
    return *this;
}

OutStream& TextOutStream::operator<<(const QTime& value)
{
    writeValue(StreamTag::QtTime, TextStreamFormat::timeText(value));
    return *this;
}

OutStream& TextOutStream::operator<<(const QDate& value)
{
    // Closed under the QDateTime name: that is what readers of this form expect.
    openElement(StreamTag::QtDate, false, QString());
    // writeValue would close the element with the tag it opened, so the steps are done one by one
    // here.
    m_text << value.toString(Qt::TextDate);
    closeTag(StreamTag::QtDateTime);
    return *this;
}

OutStream& TextOutStream::operator<<(const QDateTime& value)
{
    writeValue(StreamTag::QtDateTime, TextStreamFormat::dateTimeText(value));
    return *this;
}

OutStream& TextOutStream::operator<<(const QUuid& value)
{
    writeValue(StreamTag::Uuid, value.toString());
    return *this;
}

// Bytes that can stand as text stay readable. The others are written as hex and marked with the
// encoding attribute, without which the reader would take the digits for the content.
OutStream& TextOutStream::operator<<(const QByteArray& value)
{
    if (!TextStreamFormat::byteArrayNeedsHex(value)) {
        writeValue(StreamTag::ByteArray, QString::fromUtf8(value));
        return *this;
    }
    openElement(StreamTag::ByteArray, false,
                QStringLiteral(" %1=\"%2\"")
                    .arg(QLatin1StringView(TextStreamFormat::encodingAttribute),
                         QLatin1StringView(TextStreamFormat::hexEncoding)));
    m_text << TextStreamFormat::hexText(value);
    closeTag(StreamTag::ByteArray);
    return *this;
}

OutStream& TextOutStream::operator<<(const QPointF& value)
{
    writeValue(StreamTag::PointF,
               TextStreamFormat::doubleText(value.x()) + u',' + TextStreamFormat::doubleText(value.y()));
    return *this;
}

OutStream& TextOutStream::operator<<(const QPoint& value)
{
    writeValue(StreamTag::Point, QStringLiteral("%1,%2").arg(value.x()).arg(value.y()));
    return *this;
}

// The escaping here is undone by unescapeText in the reader, so the two must change together.
OutStream& TextOutStream::operator<<(const QString& value)
{
    writeValue(StreamTag::String, TextStreamFormat::escapeText(value));
    return *this;
}

// The reader tests the first character for "1", so these digits are part of the format.
OutStream& TextOutStream::operator<<(bool value)
{
    writeValue(StreamTag::Bool, value ? QStringLiteral("1") : QStringLiteral("0"));
    return *this;
}

OutStream& TextOutStream::operator<<(double value)
{
    writeValue(StreamTag::Double, TextStreamFormat::doubleText(value));
    return *this;
}

OutStream& TextOutStream::operator<<(float value)
{
    writeValue(StreamTag::Float, TextStreamFormat::floatText(value));
    return *this;
}

// QString::number writes digits even for the 8-bit kinds: 65 becomes "65", not the letter A. Each
// overload must keep its own tag, as the reader checks the width through it.
OutStream& TextOutStream::operator<<(quint8 value)
{
    writeValue(StreamTag::UInt8, QString::number(value));
    return *this;
}

OutStream& TextOutStream::operator<<(quint16 value)
{
    writeValue(StreamTag::UInt16, QString::number(value));
    return *this;
}

OutStream& TextOutStream::operator<<(quint32 value)
{
    writeValue(StreamTag::UInt32, QString::number(value));
    return *this;
}

OutStream& TextOutStream::operator<<(quint64 value)
{
    writeValue(StreamTag::UInt64, QString::number(value));
    return *this;
}

OutStream& TextOutStream::operator<<(qint8 value)
{
    writeValue(StreamTag::Int8, QString::number(value));
    return *this;
}

OutStream& TextOutStream::operator<<(qint16 value)
{
    writeValue(StreamTag::Int16, QString::number(value));
    return *this;
}

OutStream& TextOutStream::operator<<(qint32 value)
{
    writeValue(StreamTag::Int32, QString::number(value));
    return *this;
}

OutStream& TextOutStream::operator<<(qint64 value)
{
    writeValue(StreamTag::Int64, QString::number(value));
    return *this;
}
