#pragma once

#include <optional>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVariant>

class QDate;
class QDateTime;
class QTime;

// The value texts of the text object stream, shared by its reader and writer.
namespace TextStreamFormat {

// The first line of every text stream. The file is UTF-8 all the same.
inline constexpr const char* streamFileDeclaration = R"(<?xml version="1.0" encoding="UTF-16" standalone="yes" ?>)";
inline constexpr const char* streamDataPrefix = R"(<StreamData version=")";
inline constexpr const char* archiveStreamPrefix = R"(<ArchiveStream version=")";
inline constexpr const char* archiveStreamEnd = "</ArchiveStream>";

// The attribute that names the exact type of an element whose registered name is shared
// with a type registered before it.
inline constexpr const char* typeAttribute = "type";
// The attribute that marks a byte array written as hexadecimal digits.
inline constexpr const char* encodingAttribute = "encoding";
inline constexpr const char* hexEncoding = "hex";

// The element name of a tag: its registered name, or the unregistered QPoint name.
QString elementName(int tag);
// The attributes an opening tag carries, with a leading space, or nothing.
QString typeAttributes(int tag);
// The value of a name="value" attribute in an opening tag's attribute text.
std::optional<QString> attributeValue(QStringView attributes, QLatin1StringView name);

// Entities without semicolons: &amp, &lt, &gt, &quot, &apos.
QString escapeText(const QString& text);
QString unescapeText(const QString& text);

// The shortest texts that read back to the same value.
QString doubleText(double value);
QString floatText(float value);
std::optional<double> parseDouble(QStringView text);
std::optional<float> parseFloat(QStringView text);
// Leading white space skipped, an optional sign, decimal digits; the result wraps to the
// caller's width as the text stream's own parsing does.
std::optional<qint64> parseInteger(QStringView text);

// Reads "number, one separator character, number, ..." into values; false when the text
// holds fewer numbers.
bool parseDoubles(QStringView text, double* values, int count);
bool parseIntegers(QStringView text, qint64* values, int count);

// Byte arrays that are plain UTF-8 text without markup characters are written as they
// are; others as hexadecimal digits under the encoding attribute.
bool byteArrayNeedsHex(const QByteArray& bytes);
QString hexText(const QByteArray& bytes);
std::optional<QByteArray> parseHex(QStringView text);

// Qt's text-date form where it holds the whole value, else the ISO form with
// milliseconds (and a bracketed time-zone id); both read back.
QString timeText(const QTime& time);
QString dateTimeText(const QDateTime& dateTime);
QTime parseTime(const QString& text);
QDateTime parseDateTime(const QString& text);

// "kind:value" for the common variant types, "data:" and the variant's binary form in
// hexadecimal digits for all others.
QString variantText(const QVariant& value);
// Raises the stream's read error for a text it cannot read.
QVariant parseVariantText(const QString& text);

} // namespace TextStreamFormat
