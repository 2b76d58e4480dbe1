/*
 * Reads strings, byte arrays, dates and variants from a QDataStream, holding stored counts against
 * the bytes left before memory is set aside for them. readVariantAt() takes the type id and null
 * flag, readVariantValue() picks a reader by id, and containers come back to readVariantAt() one
 * level deeper. Failure shows in two ways: impossible counts and refused types raise, while a
 * short read only sets the stream's status and yields an empty or partial value, so callers have
 * to check the status. User types are refused unless allowVariantUserType() has admitted them
 * beforehand; that set is shared by all threads and guarded by a mutex.
 */
#include "stream/data_stream_reader.h"

#include <mutex>
#include <set>
#include <shared_mutex>
#include <utility>

#include <QtCore/QBitArray>
#include <QtCore/QDataStream>
#include <QtCore/QDate>
#include <QtCore/QIODevice>
#include <QtCore/QLocale>
#include <QtCore/QMetaType>
#include <QtCore/QTime>
#include <QtCore/QTimeZone>
#include <QtCore/QtEndian>

#include "stream/stream_errors.h"

namespace StreamDetail {

namespace reading {

// Nesting of variant lists and maps beyond this is refused rather than recursed into.
constexpr int kMaxVariantDepth = 64;
// The smallest stream forms: a variant is a type id and a null flag, a string its count.
constexpr quint64 kMinVariantBytes = 5;
constexpr quint64 kMinStringBytes = 4;
// Marks a null string or byte block, as distinct from count 0, which is an empty one.
constexpr quint32 kNullCount = 0xFFFFFFFFu;
// The number that marks a user type in a variant, followed by the type's name: Qt 5's
// in the forms up to Qt 5.15, which are the ones files use.
constexpr quint32 kQt5UserType = 1024;

bool usesQt6TypeNumbers(const QDataStream& stream)
{
    return stream.version() >= QDataStream::Qt_6_0;
}

bool dataStreamOk(const QDataStream& stream)
{
    return stream.status() == QDataStream::Ok;
}

// Raises when count elements of at least minBytesEach bytes cannot fit into what is left. With 100
// bytes left and 5 per element, 20 passes and 21 raises. Passing is no promise that the elements
// fit, since they may be longer than the minimum. A failed stream has 0 bytes left, so callers
// test the status first to avoid raising on a plain short read.
void requireCount(const QDataStream& stream, quint64 count, quint64 minBytesEach)
{
    const qint64 left = dataStreamBytesLeft(stream);
    // Dividing the bytes left, rather than multiplying the count, cannot overflow.
    if (left < 0 || count > quint64(left) / minBytesEach)
        StreamError::raise(StreamError::ReadingFromFile);
}

// The counted byte block behind a string, byte array or type name; null for the null
// count, empty after a short read.
QByteArray readCountedBlock(QDataStream& stream, bool& isNull)
{
    isNull = false;
    quint32 count = 0;
    stream >> count;
    if (!dataStreamOk(stream))
        return QByteArray();
    if (count == kNullCount) {
        isNull = true;
        return QByteArray();
    }
    // Has to precede the allocation, or a damaged count could ask for gigabytes.
    requireCount(stream, count, 1);
    QByteArray bytes(qsizetype(count), Qt::Uninitialized);
    if (stream.readRawData(bytes.data(), int(count)) != int(count))
        return QByteArray();
    return bytes;
}

// Types of a fixed size, left to Qt's own readers.
bool isPlainVariantType(quint32 qt5TypeId)
{
    switch (qt5TypeId) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QChar:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QUuid:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::SChar:
    case QMetaType::Nullptr:
    case QMetaType::QCborSimpleType:
        return true;
    default:
        return false;
    }
}

// Types whose stream form starts with a 32-bit count of the bytes that follow; the count is
// checked before Qt's reader sees it.
bool isCountedVariantType(quint32 qt5TypeId)
{
    switch (qt5TypeId) {
    case QMetaType::QUrl:
    case QMetaType::QLocale:
    case QMetaType::QRegularExpression:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonDocument:
    case QMetaType::QCborValue:
    case QMetaType::QCborArray:
    case QMetaType::QCborMap:
        return true;
    default:
        return false;
    }
}

// Checks the count that stands offset bytes ahead without consuming anything.
void requirePeekedCount(QDataStream& stream, qint64 offset)
{
    QIODevice* device = stream.device();
    if (!device || !dataStreamOk(stream))
        return;
    // Peeking leaves the position alone, so Qt's reader still finds the count and whatever stands
    // before it.
    const QByteArray ahead = device->peek(offset + 4);
    if (ahead.size() < offset + 4)
        return; // the read itself runs short and fails
    const quint32 count = qFromBigEndian<quint32>(ahead.constData() + offset);
    // The bytes left still include the skipped offset and the count itself. With offset 1 and
    // count 10, 10 + 1 + 4 = 15 bytes must remain.
    if (count != kNullCount)
        requireCount(stream, quint64(count) + quint64(offset) + 4, 1);
}

QVariant readBitArray(QDataStream& stream)
{
    quint32 bitCount = 0;
    stream >> bitCount;
    if (!dataStreamOk(stream))
        return QBitArray();
    // Rounds up to whole bytes, so 9 bits take (9 + 7) / 8 = 2. The sum is made in 64 bits because
    // the largest 32-bit counts would wrap when 7 is added.
    const quint64 byteCount = (quint64(bitCount) + 7) / 8;
    requireCount(stream, byteCount, 1);
    QByteArray bytes(qsizetype(byteCount), Qt::Uninitialized);
    if (stream.readRawData(bytes.data(), int(byteCount)) != int(byteCount))
        return QBitArray();
    return QBitArray::fromBits(bytes.constData(), qsizetype(bitCount));
}

// A system zone by its IANA id, or a zone of a fixed offset with its names.
QTimeZone readTimeZone(QDataStream& stream)
{
    QString id = readDataStreamString(stream);
    // This literal in place of an id announces the long form, in which the real id, offset, names,
    // territory and comment follow.
    if (id != QLatin1StringView("OffsetFromUtc"))
        return QTimeZone(id.toUtf8());
    id = readDataStreamString(stream);
    qint32 offset = 0;
    stream >> offset;
    const QString name = readDataStreamString(stream);
    const QString abbreviation = readDataStreamString(stream);
    qint32 territory = 0;
    stream >> territory;
    const QString comment = readDataStreamString(stream);
    // A zone the system knows under this id wins over the stored offset and names. The choice
    // comes only after all the fields are read, so the stream stands behind the zone in either
    // case.
    QTimeZone zone(id.toUtf8());
    if (zone.isValid())
        return zone;
    // The number comes from the stream and is cast to the enumeration only when it lies in its
    // range.
    const auto knownTerritory = territory >= 0 && territory <= QLocale::LastTerritory ? QLocale::Territory(territory)
                                                                                      : QLocale::AnyTerritory;
    return QTimeZone(id.toUtf8(), offset, name, abbreviation, knownTerritory, comment);
}

// The fixed-size GUI types; they can be read only where the GUI library is loaded. The
// data-stream forms before Qt 6 (those of files) number them as Qt 5 did.
int guiMetaTypeFor(quint32 typeId, bool qt6Numbers)
{
    constexpr std::pair<quint32, int> kGuiTypes[] = {
        {64, QMetaType::QFont},       {67, QMetaType::QColor},      {80, QMetaType::QTransform},
        {81, QMetaType::QMatrix4x4},  {82, QMetaType::QVector2D},   {83, QMetaType::QVector3D},
        {84, QMetaType::QVector4D},   {85, QMetaType::QQuaternion}, {121, QMetaType::QSizePolicy},
    };
    // The first number of a pair is matched for older streams, the second for Qt 6 ones: 67 means
    // QColor only in a stream older than Qt 6. GUI types not in the table come out as UnknownType,
    // which the caller refuses.
    for (const auto& [qt5Number, metaType] : kGuiTypes) {
        if (qt6Numbers ? typeId == quint32(metaType) : typeId == qt5Number)
            return metaType;
    }
    return QMetaType::UnknownType;
}

QVariant loadByQt(QDataStream& stream, QMetaType type)
{
    if (!type.isValid() || !type.hasRegisteredDataStreamOperators())
        StreamError::raise(StreamError::ReadingFromFile);
    QVariant value(type);
    // A loader may report failure without touching the status. Marking the stream here lets the
    // loops and callers that look only at the status stop.
    if (!type.load(stream, value.data()) && dataStreamOk(stream))
        stream.setStatus(QDataStream::ReadCorruptData);
    return value;
}

// Declared ahead because lists and maps read their elements through it, and it reaches them in
// turn.
QVariant readVariantAt(QDataStream& stream, int depth);

QVariant readVariantList(QDataStream& stream, int depth)
{
    quint32 count = 0;
    stream >> count;
    QVariantList list;
    if (!dataStreamOk(stream))
        return list;
    requireCount(stream, count, kMinVariantBytes);
    // Stops at the first failed element, so a list cut short comes back with fewer elements than
    // its count and a bad status.
    for (quint32 i = 0; i < count && dataStreamOk(stream); ++i)
        list.append(readVariantAt(stream, depth + 1));
    return list;
}

template <typename Map>
QVariant readVariantMap(QDataStream& stream, int depth)
{
    quint32 count = 0;
    stream >> count;
    Map map;
    if (!dataStreamOk(stream))
        return map;
    // An entry takes at least 4 + 5 = 9 bytes, so 90 bytes left allow 10 entries at most.
    requireCount(stream, count, kMinStringBytes + kMinVariantBytes);
    for (quint32 i = 0; i < count && dataStreamOk(stream); ++i) {
        const QString key = readDataStreamString(stream);
        // A key that occurs twice keeps the later value.
        map.insert(key, readVariantAt(stream, depth + 1));
    }
    return map;
}

QVariant readByteArrayList(QDataStream& stream)
{
    quint32 count = 0;
    stream >> count;
    QByteArrayList list;
    if (!dataStreamOk(stream))
        return QVariant::fromValue(list);
    requireCount(stream, count, kMinStringBytes);
    for (quint32 i = 0; i < count && dataStreamOk(stream); ++i)
        list.append(readDataStreamBytes(stream));
    return QVariant::fromValue(list);
}

// The user types that a variant may name.
struct AllowedUserTypes
{
    // Taken shared for the lookup during reading and exclusively for additions, so threads that
    // read variants do not hold each other up.
    std::shared_mutex mutex;
    std::set<int> ids;
};

AllowedUserTypes& allowedUserTypes()
{
    static AllowedUserTypes allowed;
    return allowed;
}

bool isAllowedUserType(QMetaType type)
{
    if (!type.isValid())
        return false;
    AllowedUserTypes& allowed = allowedUserTypes();
    const std::shared_lock lock(allowed.mutex);
    return allowed.ids.count(type.id()) != 0;
}

QVariant readUserType(QDataStream& stream)
{
    bool isNull = false;
    // The null flag goes unused: a null block gives an empty name, which matches no type and is
    // refused below.
    QByteArray name = readCountedBlock(stream, isNull);
    if (!dataStreamOk(stream))
        return QVariant();
    // The name is written with its terminating zero.
    if (name.endsWith('\0'))
        name.chop(1);
    // The name is outside input: naming "QVariantList" or "QVariant" here must not
    // reach Qt's own readers of those types.
    const QMetaType type = QMetaType::fromName(name);
    if (!isAllowedUserType(type))
        StreamError::raise(StreamError::ReadingFromFile);
    return loadByQt(stream, type);
}

QVariant readVariantValue(QDataStream& stream, quint32 typeId, int depth)
{
    const bool qt6Numbers = usesQt6TypeNumbers(stream);
    // Tested before the switch because the marker depends on the stream's version. Apart from this
    // marker and the GUI types, ids are compared as they stand for both numberings.
    if (typeId == (qt6Numbers ? quint32(QMetaType::User) : kQt5UserType))
        return readUserType(stream);
    switch (typeId) {
    // The types in this switch carry counts or nested values, so they are read here, or have their
    // count checked first, instead of going straight to loadByQt().
    case QMetaType::QString:
        return readDataStreamString(stream);
    case QMetaType::QByteArray:
        return readDataStreamBytes(stream);
    case QMetaType::QStringList:
        return readDataStreamStringList(stream);
    case QMetaType::QVariantList:
        return readVariantList(stream, depth);
    case QMetaType::QVariantMap:
        return readVariantMap<QVariantMap>(stream, depth);
    case QMetaType::QVariantHash:
        return readVariantMap<QVariantHash>(stream, depth);
    case QMetaType::QByteArrayList:
        return readByteArrayList(stream);
    case QMetaType::QVariant:
        // A variant inside a variant counts as a level too, so a long chain of them meets the
        // depth limit just as nested lists do.
        return readVariantAt(stream, depth + 1);
    case QMetaType::QBitArray:
        return readBitArray(stream);
    case QMetaType::QDateTime:
        return readDataStreamDateTime(stream);
    case QMetaType::QJsonValue: {
        // A kind byte, then a string or a JSON document for the kinds that carry one.
        QIODevice* device = stream.device();
        const QByteArray kind = device ? device->peek(1) : QByteArray();
        // Kinds 3 to 5 are string, array and object in QJsonValue::Type. Their count stands behind
        // the kind byte, hence offset 1.
        if (kind.size() == 1 && kind.at(0) >= 3 && kind.at(0) <= 5)
            requirePeekedCount(stream, 1);
        return loadByQt(stream, QMetaType(QMetaType::QJsonValue));
    }
    default:
        break;
    }
    if (isPlainVariantType(typeId))
        return loadByQt(stream, QMetaType(int(typeId)));
    if (isCountedVariantType(typeId)) {
        requirePeekedCount(stream, 0);
        return loadByQt(stream, QMetaType(int(typeId)));
    }
    if (const int guiType = guiMetaTypeFor(typeId, qt6Numbers); guiType != QMetaType::UnknownType)
        return loadByQt(stream, QMetaType(guiType));
    // The length of an unknown type cannot be told, so there is no way to skip it and read on.
    StreamError::raise(StreamError::ReadingFromFile);
}

QVariant readVariantAt(QDataStream& stream, int depth)
{
    // The outermost variant has depth 0, so depths 0 to 64 are read and an element at depth 65
    // raises.
    if (depth > kMaxVariantDepth)
        StreamError::raise(StreamError::ReadingFromFile);
    quint32 typeId = 0;
    qint8 nullFlag = 0;
    stream >> typeId >> nullFlag;
    // An invalid variant consists of these five bytes alone; no value follows them.
    if (!dataStreamOk(stream) || typeId == QMetaType::UnknownType)
        return QVariant();
    QVariant value = readVariantValue(stream, typeId, depth);
    // Qt flags only variants that hold a default value of their type.
    if (nullFlag && value.isValid())
        return QVariant(value.metaType());
    return value;
}

} // namespace reading

bool allowVariantUserType(QMetaType type)
{
    // Built-in ids lie below User and are turned down here, since readVariantValue() decides about
    // them. A type without stream operators could not be loaded. Admitting a type twice changes
    // nothing.
    if (!type.isValid() || type.id() < QMetaType::User || !type.hasRegisteredDataStreamOperators())
        return false;
    reading::AllowedUserTypes& allowed = reading::allowedUserTypes();
    const std::unique_lock lock(allowed.mutex);
    allowed.ids.insert(type.id());
    return true;
}

qint64 dataStreamBytesLeft(const QDataStream& stream)
{
    if (!reading::dataStreamOk(stream))
        return 0;
    const QIODevice* device = stream.device();
    if (!device)
        return 0;
    // Counts only what has already arrived, so on a sequential device a value must be there in
    // full before it is read, or requireCount() raises.
    if (device->isSequential())
        return device->bytesAvailable();
    return qMax<qint64>(0, device->size() - device->pos());
}

QString readDataStreamString(QDataStream& stream)
{
    quint32 count = 0;
    stream >> count;
    if (!reading::dataStreamOk(stream) || count == reading::kNullCount)
        return QString();
    // The count is in bytes and a UTF-16 unit takes two: 6 bytes are 3 units, and an odd count
    // cannot come from a string.
    if (count % 2 != 0)
        StreamError::raise(StreamError::ReadingFromFile);
    reading::requireCount(stream, count, 1);
    QString text(qsizetype(count / 2), Qt::Uninitialized);
    char16_t* units = reinterpret_cast<char16_t*>(text.data());
    if (stream.readRawData(reinterpret_cast<char*>(units), int(count)) != int(count))
        return QString();
    // The units are stored big-endian and are turned into the machine's order in place.
    qFromBigEndian<char16_t>(units, text.size(), units);
    return text;
}

QByteArray readDataStreamBytes(QDataStream& stream)
{
    bool isNull = false;
    // The flag can be dropped because the result carries it: the null count gives a null array,
    // count 0 an empty one that is not null.
    return reading::readCountedBlock(stream, isNull);
}

QStringList readDataStreamStringList(QDataStream& stream)
{
    quint32 count = 0;
    stream >> count;
    QStringList list;
    if (!reading::dataStreamOk(stream))
        return list;
    reading::requireCount(stream, count, reading::kMinStringBytes);
    for (quint32 i = 0; i < count && reading::dataStreamOk(stream); ++i)
        list.append(readDataStreamString(stream));
    return list;
}

QDateTime readDataStreamDateTime(QDataStream& stream)
{
    // Streams older than this version have another layout, which is left to Qt's reader.
    if (stream.version() < QDataStream::Qt_5_2) {
        QDateTime older;
        stream >> older;
        return older;
    }
    QDate date;
    QTime time;
    qint8 spec = 0;
    stream >> date >> time >> spec;
    if (!reading::dataStreamOk(stream))
        return QDateTime();
    // The spec byte decides what follows: nothing for UTC and local time, a 32-bit offset in
    // seconds (3600 is one hour east), or a whole time zone.
    switch (spec) {
    case Qt::UTC:
        return QDateTime(date, time, Qt::UTC);
    case Qt::LocalTime:
        return QDateTime(date, time, Qt::LocalTime);
    case Qt::OffsetFromUTC: {
        qint32 offset = 0;
        stream >> offset;
        return QDateTime(date, time, Qt::OffsetFromUTC, offset);
    }
    case Qt::TimeZone:
        return QDateTime(date, time, reading::readTimeZone(stream));
    default:
        return QDateTime();
    }
}

QVariant readDataStreamVariant(QDataStream& stream)
{
    return reading::readVariantAt(stream, 0);
}

} // namespace StreamDetail
