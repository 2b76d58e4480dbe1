/*
 * Turns values into the texts of the text object stream and back, and builds the element names and
 * attributes that surround them. Writing and reading functions come in pairs that must agree on
 * one format, so a change to one side needs the matching change to the other. The number, string
 * and hexadecimal helpers work on their own, and the variant functions pick among them by a kind
 * word in front of a colon. Most parsers report bad input through an empty optional or false,
 * while the variant parser raises a stream error. Element names and type attributes come from the
 * type registry, which has to be filled before they are asked for.
 */
#include "stream/text_stream_format.h"

#include <charconv>
#include <string>

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QTime>
#include <QtCore/QTimeZone>

#include "stream/binary_out_stream.h"
#include "stream/data_stream_reader.h"
#include "stream/stream_errors.h"
#include "stream/stream_tags.h"
#include "stream/type_registry.h"

namespace TextStreamFormat {

namespace formatting {

// Ample room for shortest-form output: a double needs at most 24 characters, as in
// -2.2250738585072014e-308.
constexpr int kShortestCharsMax = 64;

// Besides digits, signs, point and exponent, the accepted letters are those of "inf", "infinity"
// and "nan" in either case, because std::to_chars writes such words for non-finite values. A comma
// or a bracket ends the token.
bool isNumberChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return true;
    switch (u) {
    case '+': case '-': case '.':
    case 'e': case 'E': case 'i': case 'I': case 'n': case 'N': case 'f': case 'F':
    case 'a': case 'A': case 't': case 'T': case 'y': case 'Y':
        return true;
    default:
        return false;
    }
}

// The number token at pos after white space; pos moves past it.
std::string numberToken(QStringView text, qsizetype& pos)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    std::string token;
    // The narrowing to char loses nothing, since isNumberChar accepts ASCII characters alone. The
    // length cap bounds the copy for malformed input; numbers written by shortestText stay far
    // below it.
    while (pos < text.size() && isNumberChar(text.at(pos)) && token.size() < 400)
        token.push_back(char(text.at(pos++).unicode()));
    return token;
}

template <typename Real>
std::optional<Real> parseReal(QStringView text)
{
    qsizetype pos = 0;
    std::string token = numberToken(text, pos);
    // std::from_chars takes a leading minus but rejects a leading plus.
    if (!token.empty() && token.front() == '+')
        token.erase(0, 1);
    Real value {};
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error == std::errc::result_out_of_range && end != token.data()) {
        // Beyond the type's range or below its smallest normal value: take what the C
        // locale's conversion makes of it (infinity, a subnormal value or zero).
        return Real(QLocale::c().toDouble(QString::fromLatin1(token.data(), end - token.data())));
    }
    // A number at the start of the token is enough: "12a" gives 12, because conversion stops at
    // the first character that does not fit. An empty token or one without a leading number gives
    // nullopt.
    if (error != std::errc() || end == token.data())
        return std::nullopt;
    return value;
}

// std::to_chars without a format argument picks the shortest digits that restore the exact value,
// independent of the locale: 0.1 becomes "0.1" and 1e22 becomes "1e+22".
template <typename Real>
QString shortestText(Real value)
{
    char buffer[kShortestCharsMax];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return QString();
    return QString::fromLatin1(buffer, end - buffer);
}

} // namespace formatting

QString elementName(int tag)
{
    return Archive::TypeRegistry::typeName(tag);
}

// Of two types sharing a name, say numbers 12 and 40, the element of 12 stays bare and that of 40
// carries type="40", so a reader can tell them apart.
QString typeAttributes(int tag)
{
    if (Archive::TypeRegistry::ownsName(tag))
        return QString();
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1StringView(typeAttribute)).arg(tag);
}

// Walks the name="value" pairs from left to right. In ` type="40" encoding="hex"` a search for
// encoding passes the first pair, finds the equals sign at 19 and the closing quote at 24, and
// returns the 3 characters from 21. Values hold no escaped quotes: the next quote ends them. A
// malformed pair ends the search with nullopt, even if a good one follows.
std::optional<QString> attributeValue(QStringView attributes, QLatin1StringView name)
{
    qsizetype pos = 0;
    while (pos < attributes.size()) {
        while (pos < attributes.size() && attributes.at(pos).isSpace())
            ++pos;
        const qsizetype equals = attributes.indexOf(u'=', pos);
        if (equals < 0 || equals + 1 >= attributes.size() || attributes.at(equals + 1) != u'"')
            return std::nullopt;
        const qsizetype close = attributes.indexOf(u'"', equals + 2);
        if (close < 0)
            return std::nullopt;
        if (attributes.mid(pos, equals - pos).trimmed() == name)
            return attributes.mid(equals + 2, close - equals - 2).toString();
        pos = close + 1;
    }
    return std::nullopt;
}

QString escapeText(const QString& text)
{
    QString escaped = text;
    // The ampersand has to go first. Replaced later, it would also hit the entities just inserted
    // and turn "<" into "&amplt".
    escaped.replace(u'&', QStringLiteral("&amp"));
    escaped.replace(u'<', QStringLiteral("&lt"));
    escaped.replace(u'>', QStringLiteral("&gt"));
    escaped.replace(u'"', QStringLiteral("&quot"));
    escaped.replace(u'\'', QStringLiteral("&apos"));
    return escaped;
}

QString unescapeText(const QString& text)
{
    QString plain = text;
    plain.replace(QStringLiteral("&lt"), QStringLiteral("<"));
    plain.replace(QStringLiteral("&gt"), QStringLiteral(">"));
    plain.replace(QStringLiteral("&quot"), QStringLiteral("\""));
    plain.replace(QStringLiteral("&apos"), QStringLiteral("'"));
    // The ampersand has to come last. The literal text "&lt" is stored as "&amplt"; decoding &amp
    // first would make "&lt" of it and then "<".
    plain.replace(QStringLiteral("&amp"), QStringLiteral("&"));
    return plain;
}

QString doubleText(double value)
{
    return formatting::shortestText(value);
}

// Formatting as float matters: 0.1f gives "0.1", whereas widened to double it would give
// "0.10000000149011612".
QString floatText(float value)
{
    return formatting::shortestText(value);
}

std::optional<double> parseDouble(QStringView text)
{
    return formatting::parseReal<double>(text);
}

std::optional<float> parseFloat(QStringView text)
{
    return formatting::parseReal<float>(text);
}

std::optional<qint64> parseInteger(QStringView text)
{
    qsizetype pos = 0;
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text.at(pos) == u'-' || text.at(pos) == u'+'))
        negative = text.at(pos++) == u'-';
    quint64 magnitude = 0;
    const qsizetype firstDigit = pos;
    // QChar::isDigit also accepts decimal digits of other scripts, for which subtracting '0' would
    // give nonsense, hence the ASCII limit.
    while (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128) {
        magnitude = magnitude * 10 + quint64(text.at(pos).unicode() - '0');
        ++pos;
    }
    if (pos == firstDigit)
        return std::nullopt;
    // Unsigned arithmetic makes overflow wrap modulo 2^64 instead of being undefined.
    // "18446744073709551615" comes out as -1, which a caller casting to quint64 turns back into
    // the full value.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

// "1.5,-2,3e2" with a count of 3 fills in 1.5, -2 and 300. Text after the last wanted number is
// ignored. On failure the numbers read so far are already in the array, so callers should not use
// it after false.
bool parseDoubles(QStringView text, double* values, int count)
{
    qsizetype pos = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (pos >= text.size())
                return false;
            ++pos; // the separator
        }
        const qsizetype start = pos;
        // The token itself is dropped; the call serves to move pos to the end of the number, and
        // the slice it covers is then parsed.
        formatting::numberToken(text, pos);
        const auto value = parseDouble(text.mid(start, pos - start));
        if (!value)
            return false;
        values[i] = *value;
    }
    return true;
}

bool parseIntegers(QStringView text, qint64* values, int count)
{
    qsizetype pos = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (pos >= text.size())
                return false;
            ++pos; // the separator
        }
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
        const qsizetype start = pos;
        if (pos < text.size() && (text.at(pos) == u'-' || text.at(pos) == u'+'))
            ++pos;
        while (pos < text.size() && text.at(pos).isDigit())
            ++pos;
        const auto value = parseInteger(text.mid(start, pos - start));
        if (!value)
            return false;
        values[i] = *value;
    }
    return true;
}

// Control characters other than tab and newline, and the two characters that open markup or an
// entity, force the hexadecimal form. An empty array needs none.
bool byteArrayNeedsHex(const QByteArray& bytes)
{
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F || c == '<' || c == '&')
            return true;
    }
    // Invalid UTF-8 does not survive the round trip: a lone byte 0xFF decodes to U+FFFD, which
    // encodes as EF BF BD and so differs from the input.
    return QString::fromUtf8(bytes).toUtf8() != bytes;
}

QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Takes digits in both cases, two per byte, high half first: "4a" gives 4 * 16 + 10 = 74. White
// space is allowed around the digits but not between them. Empty text gives an empty array, which
// differs from the nullopt of a failure.
std::optional<QByteArray> parseHex(QStringView text)
{
    const QStringView digits = text.trimmed();
    if (digits.size() % 2 != 0)
        return std::nullopt;
    const auto nibble = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    };
    QByteArray bytes;
    bytes.reserve(digits.size() / 2);
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int high = nibble(digits.at(i));
        const int low = nibble(digits.at(i + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high << 4 | low));
    }
    return bytes;
}

QString timeText(const QTime& time)
{
    // The text-date form stops at whole seconds, so a time with milliseconds needs its own
    // pattern. An invalid time gives an empty text.
    if (time.isValid() && time.msec() != 0)
        return time.toString(QStringLiteral("HH:mm:ss.zzz"));
    return time.toString(Qt::TextDate);
}

QString dateTimeText(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return dateTime.toString(Qt::TextDate);
    // The ISO part carries the UTC offset and fixes the instant; the bracketed id adds the zone's
    // rules, as in "2024-07-01T12:00:00.000+02:00 [Europe/Berlin]".
    if (dateTime.timeSpec() == Qt::TimeZone)
        return dateTime.toString(Qt::ISODateWithMs) + QStringLiteral(" [%1]").arg(QString::fromUtf8(dateTime.timeZone().id()));
    if (dateTime.time().msec() != 0 || dateTime.date().year() < 1 || dateTime.date().year() > 9999)
        return dateTime.toString(Qt::ISODateWithMs);
    return dateTime.toString(Qt::TextDate);
}

QTime parseTime(const QString& text)
{
    return QTime::fromString(text.trimmed(), Qt::TextDate);
}

QDateTime parseDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The forms are tried in turn: text date, ISO with a bracketed zone, plain ISO. Text that fits
    // none of them yields an invalid QDateTime, not an error.
    QDateTime value = QDateTime::fromString(trimmed, Qt::TextDate);
    if (value.isValid())
        return value;
    const qsizetype bracket = trimmed.indexOf(u'[');
    if (bracket > 0 && trimmed.endsWith(u']')) {
        const QByteArray zoneId = trimmed.mid(bracket + 1, trimmed.size() - bracket - 2).toUtf8();
        value = QDateTime::fromString(trimmed.left(bracket).trimmed(), Qt::ISODateWithMs);
        // The conversion keeps the instant and changes the zone it is expressed in. Where the
        // system does not know the id, the value keeps the plain offset from the ISO part.
        if (value.isValid() && QTimeZone::isTimeZoneIdAvailable(zoneId))
            value = value.toTimeZone(QTimeZone(zoneId));
        return value;
    }
    return QDateTime::fromString(trimmed, Qt::ISODateWithMs);
}

namespace variantForm {

// These words are stored in the stream and compared exactly on reading, so changing one makes
// existing texts unreadable.
constexpr QLatin1StringView kBool("bool");
constexpr QLatin1StringView kInt("int");
constexpr QLatin1StringView kUInt("uint");
constexpr QLatin1StringView kLongLong("qlonglong");
constexpr QLatin1StringView kULongLong("qulonglong");
constexpr QLatin1StringView kDouble("double");
constexpr QLatin1StringView kString("QString");
constexpr QLatin1StringView kData("data");

QString dataText(const QVariant& value)
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // The fixed version keeps the bytes independent of the Qt release in use; parseData has to
        // set the same one.
        stream.setVersion(BinaryOutStream::DATA_STREAM_VERSION);
        stream << value;
    }
    return kData + u':' + hexText(bytes);
}

QVariant parseData(QStringView hex)
{
    const auto bytes = parseHex(hex);
    if (!bytes)
        StreamError::raise(StreamError::ReadingFromFile);
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(BinaryOutStream::DATA_STREAM_VERSION);
    QVariant value = StreamDetail::readDataStreamVariant(stream);
    // Bytes left over after the variant count as damage, just like a failed read.
    if (stream.status() != QDataStream::Ok || !buffer.atEnd())
        StreamError::raise(StreamError::ReadingFromFile);
    return value;
}

} // namespace variantForm

QString variantText(const QVariant& value)
{
    using namespace variantForm;
    // The "kind:value" forms have no way to express null: a null int would read back as an
    // ordinary 0. The binary form records the type together with the null state.
    if (!value.isValid() || value.isNull())
        return dataText(value);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return kBool + u':' + (value.toBool() ? u'1' : u'0');
    case QMetaType::Int:
        return kInt + u':' + QString::number(value.toInt());
    case QMetaType::UInt:
        return kUInt + u':' + QString::number(value.toUInt());
    case QMetaType::LongLong:
        return kLongLong + u':' + QString::number(value.toLongLong());
    case QMetaType::ULongLong:
        return kULongLong + u':' + QString::number(value.toULongLong());
    case QMetaType::Double:
        return kDouble + u':' + doubleText(value.toDouble());
    case QMetaType::QString:
        return kString + u':' + escapeText(value.toString());
    default:
        return dataText(value);
    }
}

QVariant parseVariantText(const QString& text)
{
    using namespace variantForm;
    // The first colon separates kind and body, so a string may contain more of them: "QString:a:b"
    // gives the body "a:b". String bodies are not trimmed, which preserves their white space.
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        StreamError::raise(StreamError::ReadingFromFile);
    const QStringView kind = QStringView(text).left(colon).trimmed();
    const QStringView body = QStringView(text).mid(colon + 1);
    if (kind == kString)
        return unescapeText(body.toString());
    if (kind == kData)
        return parseData(body);
    if (kind == kDouble) {
        if (const auto real = parseDouble(body))
            return *real;
        StreamError::raise(StreamError::ReadingFromFile);
    }
    if (kind == kBool)
        return QVariant(body.trimmed() == u"1");
    // What remains are the integer kinds, which share one 64-bit parse and differ in the final
    // cast. An unknown kind ends in the read error at the bottom.
    const auto number = parseInteger(body);
    if (!number)
        StreamError::raise(StreamError::ReadingFromFile);
    if (kind == kInt)
        return QVariant(int(*number));
    if (kind == kUInt)
        return QVariant(uint(*number));
    if (kind == kLongLong)
        return QVariant(qlonglong(*number));
    if (kind == kULongLong)
        return QVariant(qulonglong(*number));
    StreamError::raise(StreamError::ReadingFromFile);
}

} // namespace TextStreamFormat
