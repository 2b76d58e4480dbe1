/*
 * Reads typed values back from a text file of nested tags. Characters pass from the file through a
 * decoded chunk to the scanner, which hands them out one at a time and gathers them either into
 * the tag buffer or into a value's text, which is then parsed. A value read stops just past the
 * "<" of its closing tag, and the tag state carries that position into the next openTag or
 * closeTag. Running out of characters only sets m_failed; the next requireGood turns it into an
 * exception. The file must be opened first, and elements must be read in the order they were
 * written.
 */
#include "stream/text_in_stream.h"

#include <cstring>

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

#include "stream/stream_errors.h"
#include "stream/stream_tags.h"
#include "stream/text_stream_format.h"
#include "stream/type_registry.h"
#include "stream/version_exception.h"

namespace TextStreamFormat {
// Characters decoded from the file per refill of the scanner.
constexpr qint64 kTextChunkChars = 16 * 1024;
// The fewest characters a string element takes: "<string></string>".
constexpr quint64 kMinStringElementChars = 17;
} // namespace TextStreamFormat

TextInStream::TextInStream() = default;

TextInStream::~TextInStream()
{
    close();
}

// Expects a fixed start: the declaration line, the header line, then a line whose first quoted
// text is the version. When the version is too high, the file is still open and the version
// already set as the exception leaves, so the caller can close the reader or let its destructor do
// so.
void TextInStream::open(const QString& path, uint16_t highestVersion, QByteArray* header)
{
    // Drops the chunk, the counters and any pending tag of an earlier file, so one reader can open
    // several files in turn.
    close();
    if (!QFile::exists(path))
        StreamError::raise(StreamError::FileDoesNotExist);
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        StreamError::raise(StreamError::UnableToOpenFile);
    m_text.setDevice(&m_file);
    clearTag();
    requireGood();

    QString line;
    readLine(line);
    if (line != QLatin1StringView(TextStreamFormat::streamFileDeclaration))
        StreamError::raise(StreamError::NotValidFormat);

    line.clear();
    // The writer puts a blank line after the declaration, so the first pass reads that and the
    // second finds the header line. At most three lines are tried.
    for (int i = 0; i < 3 && line.isEmpty(); ++i)
        readLine(line);
    const QLatin1StringView dataPrefix(TextStreamFormat::streamDataPrefix);
    if (header && line.startsWith(dataPrefix)) {
        // The two characters cut from the end are the quote and ">" that close the line. A line
        // with another start leaves the caller's header untouched.
        const QString encoded = line.mid(dataPrefix.size(), line.size() - dataPrefix.size() - 2);
        *header = QByteArray::fromPercentEncoding(encoded.toLatin1());
    }

    readLine(line);
    const qsizetype firstQuote = line.indexOf(u'"');
    const qsizetype secondQuote = firstQuote < 0 ? -1 : line.indexOf(u'"', firstQuote + 1);
    if (secondQuote < 0)
        StreamError::raise(StreamError::VersionNotPresent);
    // With quotes at positions 10 and 13, mid takes the two characters from position 11.
    const uint16_t fileVersion = line.mid(firstQuote + 1, secondQuote - firstQuote - 1).toUShort();
    setVersion(fileVersion);
    requireGood();
    if (fileVersion > highestVersion)
        throw version_exception(highestVersion, fileVersion);
}

// Puts the reader back to its unopened state and does no harm when nothing is open. The text
// stream lets go of the file before the file is closed.
void TextInStream::close()
{
    resetTagDepth();
    m_text.setDevice(nullptr);
    if (m_file.isOpen())
        m_file.close();
    m_chunk.clear();
    m_chunkPos = 0;
    m_consumed = 0;
    m_failed = false;
    clearTag();
}

bool TextInStream::isOpen() const
{
    return m_file.isOpen() && m_file.isReadable();
}

// An upper bound, since the file size is in bytes but m_consumed counts characters: a 100-byte
// file with 40 characters read gives 60, even if some of those took two bytes each.
qint64 TextInStream::bytesLeft() const
{
    if (!m_file.isOpen() || m_failed)
        return 0;
    // A character is at least one byte of the file, so this never undercounts.
    return qMax<qint64>(0, m_file.size() - m_consumed);
}

// Looks at the next character without taking it, and decodes a new chunk once the current one is
// used up. The end of the file gives false but does not set m_failed, so each caller decides
// whether that is an error.
bool TextInStream::peekChar(QChar& c)
{
    if (m_chunkPos >= m_chunk.size()) {
        if (!m_file.isOpen())
            return false;
        m_chunk = m_text.read(TextStreamFormat::kTextChunkChars);
        m_chunkPos = 0;
        if (m_chunk.isEmpty())
            return false;
    }
    c = m_chunk.at(m_chunkPos);
    return true;
}

// The one place where m_consumed grows, so bytesLeft follows what the scanner has taken and not
// what the chunk has read ahead.
bool TextInStream::nextChar(QChar& c)
{
    if (!peekChar(c))
        return false;
    ++m_chunkPos;
    ++m_consumed;
    return true;
}

// Returns the line without its line end. A last line that has no newline still counts as read;
// false means there was no character left at all. The result is not an error in itself: open
// judges the content of the line instead.
bool TextInStream::readLine(QString& line)
{
    line.clear();
    QChar c;
    bool any = false;
    while (nextChar(c)) {
        any = true;
        if (c == u'\n')
            break;
        line.append(c);
    }
    // Drops the carriage return of a Windows line end, without which the declaration would not
    // compare equal.
    if (line.endsWith(u'\r'))
        line.chop(1);
    return any;
}

// Turns a failure noted earlier by the scanner into an exception. The scanning helpers do not
// throw themselves, so operations call this before they trust the tag buffer.
void TextInStream::requireGood() const
{
    if (!m_file.isOpen() || m_failed || m_text.status() != QTextStream::Ok)
        StreamError::raise(StreamError::ReadingFromFile);
}

// The three fields form one state: m_inTag says a "<" was taken, m_tagComplete that its ">" was
// taken too, and m_tagBuffer holds the characters in between. They must change together.
void TextInStream::clearTag()
{
    m_inTag = false;
    m_tagComplete = false;
    m_tagBuffer.clear();
}

// Skips everything before the next "<", which is how the line breaks and indentation between
// elements disappear.
void TextInStream::scanToTagStart()
{
    QChar c;
    while (nextChar(c)) {
        if (c == u'<') {
            m_inTag = true;
            m_tagComplete = false;
            m_tagBuffer.clear();
            return;
        }
    }
    m_failed = true;
}

// Appends to the buffer and does not clear it, because the string list read may already have put
// the tag's first character there.
void TextInStream::scanTagRest()
{
    QChar c;
    while (nextChar(c)) {
        if (c == u'>') {
            m_tagComplete = true;
            return;
        }
        m_tagBuffer.append(c);
    }
    m_failed = true;
}

// Continues from whatever an earlier operation left: nothing, a "<" already taken, or the whole
// tag after peekTag. The name must match, and so must the type number if the tag carries one; a
// tag without that attribute passes on its name alone.
void TextInStream::openTag(int tag)
{
    requireGood();
    if (!m_inTag)
        scanToTagStart();
    if (!m_failed && !m_tagComplete)
        scanTagRest();
    requireGood();
    const qsizetype space = m_tagBuffer.indexOf(u' ');
    const QString name = space < 0 ? m_tagBuffer : m_tagBuffer.left(space);
    const QString expected = TextStreamFormat::elementName(tag);
    if (name != expected)
        StreamError::raiseTagMismatch(expected);
    // Kept past the end of this call because the byte array read looks up its encoding here after
    // the value text has been read.
    m_attributes = space < 0 ? QString() : m_tagBuffer.mid(space + 1);
    if (const auto type = TextStreamFormat::attributeValue(m_attributes, QLatin1StringView(TextStreamFormat::typeAttribute));
        type && type->toInt() != tag)
        StreamError::raiseTagMismatch(expected);
    clearTag();
    enterTag();
}

// Usually the value read has taken the "<" already, so only the rest of the tag is scanned. For an
// element with children the scan first skips the white space before its closing tag.
void TextInStream::closeTag(int tag)
{
    requireGood();
    if (!m_inTag)
        scanToTagStart();
    if (!m_failed && !m_tagComplete)
        scanTagRest();
    requireGood();
    const QString expected = TextStreamFormat::elementName(tag);
    // For "string" the buffer must be exactly "/string", 7 characters. The length test rejects
    // longer names that merely end the same way, and closing tags with attributes.
    if (m_tagBuffer.size() != expected.size() + 1 || !m_tagBuffer.startsWith(u'/') || !m_tagBuffer.endsWith(expected))
        StreamError::raiseTagMismatch(expected);
    clearTag();
    leaveTag();
}

// Finds the type number of the next tag and leaves the complete tag in the buffer, so the openTag
// that follows checks it without reading further. Any tag already pending is dropped first, so
// peek once and then open.
int TextInStream::peekTag()
{
    requireGood();
    clearTag();
    scanToTagStart();
    if (!m_failed)
        scanTagRest();
    requireGood();
    const qsizetype space = m_tagBuffer.indexOf(u' ');
    const QString name = space < 0 ? m_tagBuffer : m_tagBuffer.left(space);
    if (space >= 0) {
        const auto type = TextStreamFormat::attributeValue(QStringView(m_tagBuffer).mid(space + 1),
                                                           QLatin1StringView(TextStreamFormat::typeAttribute));
        // The number in the tag counts only if it parses, is registered, and its registered name
        // equals the element's name. Otherwise the name alone decides.
        bool ok = false;
        const int number = type ? type->toInt(&ok) : 0;
        if (ok && Archive::TypeRegistry::isRegistered(number) && Archive::TypeRegistry::typeName(number) == name)
            return number;
    }
    return Archive::TypeRegistry::typeNumber(name);
}

// Takes the "<" that ends the text and records it in the tag state, so closeTag carries on right
// behind it. White space inside the value is kept; callers that don't want it trim it.
QString TextInStream::readValueText()
{
    QString text;
    QChar c;
    while (nextChar(c)) {
        if (c == u'<') {
            m_inTag = true;
            m_tagComplete = false;
            m_tagBuffer.clear();
            return text;
        }
        text.append(c);
    }
    // The value ends with the file; the closing tag that cannot follow reports it.
    m_failed = true;
    return text;
}

QString TextInStream::readElement(int tag)
{
    openTag(tag);
    return readValueText();
}

// If the file ended inside the value, the parse is skipped, value keeps its old content, and
// closeTag raises the error. The same holds for the other number reads.
template <typename Integer>
void TextInStream::readInteger(int tag, Integer& value)
{
    const QString text = readElement(tag);
    if (!m_failed) {
        const auto number = TextStreamFormat::parseInteger(text);
        if (!number)
            StreamError::raise(StreamError::ReadingFromFile);
        value = static_cast<Integer>(*number);
    }
    closeTag(tag);
}

// Either fills the array with count numbers or throws, so the zeros the callers start with never
// reach their result. The array must have room for count entries.
void TextInStream::readReals(int tag, double* values, int count)
{
    const QString text = readElement(tag);
    if (!m_failed && !TextStreamFormat::parseDoubles(text, values, count))
        StreamError::raise(StreamError::ReadingFromFile);
    closeTag(tag);
}

void TextInStream::readIntegers(int tag, qint64* values, int count)
{
    const QString text = readElement(tag);
    if (!m_failed && !TextStreamFormat::parseIntegers(text, values, count))
        StreamError::raise(StreamError::ReadingFromFile);
    closeTag(tag);
}

// Reads two hex digits per byte, so a count of 3 takes 6 characters. It works on bare text inside
// an element already opened, with no tag of its own. The buffer is written only after the digits
// have parsed to exactly count bytes.
void TextInStream::readRaw(char* buffer, qint64 count)
{
    if (count <= 0)
        return;
    requireGood();
    QChar c;
    // Skips the writer's indentation. Peeking first leaves the first digit in place for the loop
    // below.
    while (peekChar(c) && c.isSpace())
        nextChar(c);
    QString digits;
    for (qint64 i = 0; i < 2 * count && nextChar(c); ++i)
        digits.append(c);
    const auto bytes = TextStreamFormat::parseHex(digits);
    if (!bytes || bytes->size() != count)
        StreamError::raise(StreamError::ReadingFromFile);
    std::memcpy(buffer, bytes->constData(), size_t(count));
}

// Has to look one character past the next "<" to tell the list's own closing tag from the element
// that holds the count.
InStream& TextInStream::operator>>(QStringList& value)
{
    openTag(StreamTag::StringList);
    // An element with nothing inside leaves the list as it was.
    requireGood();
    scanToTagStart();
    QChar c;
    if (m_failed || !nextChar(c))
        StreamError::raise(StreamError::ReadingFromFile);
    // The character just taken belongs to the tag, so it goes into the tag state; the next openTag
    // or closeTag would otherwise see a name without its first letter.
    if (c == u'>')
        m_tagComplete = true;
    else
        m_tagBuffer.append(c);
    if (c != u'/') {
        quint32 count = 0;
        *this >> count;
        // The count comes from the file, so it is checked, with the least room an entry takes,
        // before reserve allocates by it.
        checkCount(count, TextStreamFormat::kMinStringElementChars);
        // Filled aside, so an error in the middle of the entries leaves the caller's list as it
        // was.
        QStringList entries;
        entries.reserve(qsizetype(count));
        for (quint32 i = 0; i < count; ++i) {
            QString entry;
            *this >> entry;
            entries.append(entry);
        }
        value = entries;
    }
    closeTag(StreamTag::StringList);
    return *this;
}

InStream& TextInStream::operator>>(QVariant& value)
{
    const QString text = readElement(StreamTag::Variant);
    // An element with nothing inside leaves the value as it was.
    if (!m_failed && !text.trimmed().isEmpty())
        value = TextStreamFormat::parseVariantText(text);
    closeTag(StreamTag::Variant);
    return *this;
}

InStream& TextInStream::operator>>(QSizeF& value)
{
    double numbers[2] = {};
    readReals(StreamTag::SizeF, numbers, 2);
    value = QSizeF(numbers[0], numbers[1]);
    return *this;
}

InStream& TextInStream::operator>>(QSize& value)
{
    qint64 numbers[2] = {};
    readIntegers(StreamTag::Size, numbers, 2);
    value = QSize(int(numbers[0]), int(numbers[1]));
    return *this;
}

InStream& TextInStream::operator>>(QRectF& value)
{
    double numbers[4] = {};
    readReals(StreamTag::RectF, numbers, 4);
    value = QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
    return *this;
}

InStream& TextInStream::operator>>(QRect& value)
{
    qint64 numbers[4] = {};
    readIntegers(StreamTag::Rect, numbers, 4);
    // To the corners with wrap-around, as the binary form keeps them: the sizes of a rect
    // that spans more than an int holds are written wider than an int.
    const auto corner = [](qint64 start, qint64 size) { return int(quint64(start) + quint64(size) - 1u); };
    // A rect from -2147483648 to 2147483647 is stored with the size 4294967296, and start plus
    // size minus 1 gives 2147483647 again. The sum is unsigned because signed overflow would be
    // undefined.
    value = QRect(QPoint(int(numbers[0]), int(numbers[1])),
                  QPoint(corner(numbers[0], numbers[2]), corner(numbers[1], numbers[3])));
    return *this;
}

InStream& TextInStream::operator>>(QTime& value)
{
    value = TextStreamFormat::parseTime(readElement(StreamTag::QtTime));
    closeTag(StreamTag::QtTime);
    return *this;
}

// Text that is not a date gives an invalid QDate, not an error.
InStream& TextInStream::operator>>(QDate& value)
{
    // Written closed under the QDateTime name.
    value = QDate::fromString(readElement(StreamTag::QtDate).trimmed(), Qt::TextDate);
    closeTag(StreamTag::QtDateTime);
    return *this;
}

InStream& TextInStream::operator>>(QDateTime& value)
{
    value = TextStreamFormat::parseDateTime(readElement(StreamTag::QtDateTime));
    closeTag(StreamTag::QtDateTime);
    return *this;
}

// Text that is not a UUID gives a null QUuid, not an error.
InStream& TextInStream::operator>>(QUuid& value)
{
    value = QUuid::fromString(readElement(StreamTag::Uuid).trimmed());
    closeTag(StreamTag::Uuid);
    return *this;
}

// The encoding attribute decides the form: hex digits if it says so, otherwise the text itself as
// UTF-8.
InStream& TextInStream::operator>>(QByteArray& value)
{
    const QString text = readElement(StreamTag::ByteArray);
    const auto encoding = TextStreamFormat::attributeValue(m_attributes, QLatin1StringView(TextStreamFormat::encodingAttribute));
    if (encoding && *encoding == QLatin1StringView(TextStreamFormat::hexEncoding)) {
        const auto bytes = TextStreamFormat::parseHex(text);
        if (!bytes && !m_failed)
            StreamError::raise(StreamError::ReadingFromFile);
        // The empty fallback is reached only when the file ended inside the value, and then
        // closeTag raises.
        value = bytes.value_or(QByteArray());
    } else {
        value = text.toUtf8();
    }
    closeTag(StreamTag::ByteArray);
    return *this;
}

InStream& TextInStream::operator>>(QPointF& value)
{
    double numbers[2] = {};
    readReals(StreamTag::PointF, numbers, 2);
    value = QPointF(numbers[0], numbers[1]);
    return *this;
}

InStream& TextInStream::operator>>(QPoint& value)
{
    qint64 numbers[2] = {};
    readIntegers(StreamTag::Point, numbers, 2);
    value = QPoint(int(numbers[0]), int(numbers[1]));
    return *this;
}

InStream& TextInStream::operator>>(QString& value)
{
    value = TextStreamFormat::unescapeText(readElement(StreamTag::String));
    closeTag(StreamTag::String);
    return *this;
}

// Only the first character counts: "1" is true, while an empty element or any other start is false
// without an error.
InStream& TextInStream::operator>>(bool& value)
{
    const QString text = readElement(StreamTag::Bool);
    value = !text.isEmpty() && text.front() == u'1';
    closeTag(StreamTag::Bool);
    return *this;
}

InStream& TextInStream::operator>>(double& value)
{
    const QString text = readElement(StreamTag::Double);
    if (!m_failed) {
        const auto number = TextStreamFormat::parseDouble(text);
        if (!number)
            StreamError::raise(StreamError::ReadingFromFile);
        value = *number;
    }
    closeTag(StreamTag::Double);
    return *this;
}

InStream& TextInStream::operator>>(float& value)
{
    const QString text = readElement(StreamTag::Float);
    if (!m_failed) {
        const auto number = TextStreamFormat::parseFloat(text);
        if (!number)
            StreamError::raise(StreamError::ReadingFromFile);
        value = *number;
    }
    closeTag(StreamTag::Float);
    return *this;
}

// The integer overloads differ only in the tag they ask for. Reading with another width than the
// one written, such as a quint8 where a quint16 was stored, raises a tag mismatch.
InStream& TextInStream::operator>>(quint8& value)
{
    readInteger(StreamTag::UInt8, value);
    return *this;
}

InStream& TextInStream::operator>>(quint16& value)
{
    readInteger(StreamTag::UInt16, value);
    return *this;
}

InStream& TextInStream::operator>>(quint32& value)
{
    readInteger(StreamTag::UInt32, value);
    return *this;
}

InStream& TextInStream::operator>>(quint64& value)
{
    readInteger(StreamTag::UInt64, value);
    return *this;
}

InStream& TextInStream::operator>>(qint8& value)
{
    readInteger(StreamTag::Int8, value);
    return *this;
}

InStream& TextInStream::operator>>(qint16& value)
{
    readInteger(StreamTag::Int16, value);
    return *this;
}

InStream& TextInStream::operator>>(qint32& value)
{
    readInteger(StreamTag::Int32, value);
    return *this;
}

InStream& TextInStream::operator>>(qint64& value)
{
    readInteger(StreamTag::Int64, value);
    return *this;
}
