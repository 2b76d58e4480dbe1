#pragma once

// What the binary stream fuzzer reads, shared with the test that replays its findings.

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QTime>
#include <QtCore/QUuid>

#include "archive/object_base.h"
#include "core/date_time.h"
#include "stream/binary_in_stream.h"
#include "stream/out_stream.h"
#include "stream/korvel_core_types.h"
#include "stream/object_tag_stream.h"
#include "stream/software_version_stream.h"
#include "stream/stream_containers.h"
#include "stream/type_registry.h"
#include "stream/version_exception.h"

namespace binary_stream_fuzz {

// Reads one of every value kind and every container form, and any objects inside.
class EveryKindObject : public Archive::ObjectBase
{
public:
    static constexpr int32_t TYPE_NUMBER = 200;
    int32_t typeNumber() const override { return TYPE_NUMBER; }

    void read(InStream& in) override
    {
        qint8 i8;
        qint16 i16;
        qint32 i32;
        qint64 i64;
        quint8 u8;
        quint16 u16;
        quint32 u32;
        quint64 u64;
        long l;
        unsigned long ul;
        float f;
        double d;
        bool b;
        QString s;
        QByteArray bytes;
        QStringList list;
        QVariant variant;
        QUuid uuid;
        QPoint point;
        QPointF pointF;
        QSize size;
        QSizeF sizeF;
        QRect rect;
        QRectF rectF;
        QDate date;
        QTime time;
        QDateTime dateTime;
        DateTime broken;
        bitvector bits;
        in >> i8 >> i16 >> i32 >> i64 >> u8 >> u16 >> u32 >> u64 >> l >> ul >> f >> d >> b >> s >> bytes >> list
           >> variant >> uuid >> point >> pointF >> size >> sizeF >> rect >> rectF >> date >> time >> dateTime >> broken
           >> bits;
        char raw[16];
        in.readRaw(raw, sizeof raw);

        std::vector<QString> strings;
        std::list<qint16> shorts;
        QList<double> reals;
        std::array<quint8, 4> fixed;
        std::set<quint32> numbers;
        std::map<quint32, std::vector<quint32>> lists;
        QMap<QString, QVariant> variants;
        std::pair<qint32, QString> pair;
        std::optional<QString> maybe;
        std::bitset<20> flags;
        ObjectTag tag;
        std::vector<ObjectTag> tags;
        SoftwareVersion version;
        std::vector<std::shared_ptr<Archive::ObjectBase>> children;
        in >> strings >> shorts >> reals >> fixed >> numbers >> lists >> variants >> pair >> maybe >> flags;
        readStreamValue(in, tag);
        in >> tags >> version >> children;
    }

    // The same kinds with values of every kind, for the seeds of the fuzz targets.
    void write(OutStream& out) const override
    {
        out << qint8(-1) << qint16(-2) << qint32(-3) << qint64(-4) << quint8(5) << quint16(6) << quint32(7)
            << quint64(8) << long(9) << static_cast<unsigned long>(10) << 1.5f << 2.5 << true << QStringLiteral("text")
            << QByteArray("bytes") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
            << QVariant(QVariantList{1, QStringLiteral("two")}) << QUuid() << QPoint(1, 2) << QPointF(1.5, 2.5)
            << QSize(3, 4) << QSizeF(3.5, 4.5) << QRect(1, 2, 3, 4) << QRectF(1.5, 2.5, 3.5, 4.5)
            << QDate(2024, 2, 29) << QTime(12, 34, 56) << QDateTime(QDate(2024, 2, 29), QTime(1, 2, 3), Qt::UTC)
            << DateTime{} << bitvector(33);
        const char raw[16] = "sixteen raw byt";
        out.writeRaw(raw, sizeof raw);
        out << std::vector<QString>{QStringLiteral("v")} << std::list<qint16>{1, 2} << QList<double>{0.5}
            << std::array<quint8, 4>{1, 2, 3, 4} << std::set<quint32>{7, 9}
            << std::map<quint32, std::vector<quint32>>{{1, {2, 3}}}
            << QMap<QString, QVariant>{{QStringLiteral("k"), QVariant(5)}} << std::pair<qint32, QString>(1, QString())
            << std::optional<QString>(QStringLiteral("maybe")) << std::bitset<20>(0x5A5A5);
        writeStreamValue(out, ObjectTag{});
        out << std::vector<ObjectTag>{ObjectTag{}} << SoftwareVersion{}
            << std::vector<std::shared_ptr<Archive::ObjectBase>>{nullptr};
    }
};

// Streams like the lighting function record: its name as a string, then one byte. The
// stream tests write and read it too, so that whichever of them registers it first, the
// number stands for this one class.
class NamedByteObject : public Archive::ObjectBase
{
public:
    static constexpr int32_t TYPE_NUMBER = 123;

    NamedByteObject() = default;
    NamedByteObject(QString name, quint8 value) : name(std::move(name)), value(value) {}

    int32_t typeNumber() const override { return TYPE_NUMBER; }
    void read(InStream& in) override { in >> name >> value; }
    void write(OutStream& out) const override { out << name << value; }
    ObjectBase* clone() const override { return new NamedByteObject(*this); }

    QString name;
    quint8 value = 0;
};

// Leaves numbers alone that the surrounding program registered already.
inline void registerTypes()
{
    registerKorvelCoreTypes();
    if (!Archive::TypeRegistry::isRegistered(EveryKindObject::TYPE_NUMBER))
        Archive::TypeRegistry::registerType(
            {EveryKindObject::TYPE_NUMBER, QStringLiteral("EveryKind"), &Archive::makeObject<EveryKindObject>});
    if (!Archive::TypeRegistry::isRegistered(NamedByteObject::TYPE_NUMBER))
        Archive::TypeRegistry::registerType(
            {NamedByteObject::TYPE_NUMBER, QStringLiteral("Function"), &Archive::makeObject<NamedByteObject>});
}

// The array element of an array file, read as the database reads it.
inline void readArrayElement(InStream& in)
{
    in.openTag(51);
    quint32 count = 0;
    in >> count;
    in.checkCount(count, 14);
    for (quint32 i = 0; i < count; ++i) {
        in.openTag(52);
        quint32 objectId = 0;
        quint32 sequence = 0;
        quint32 stamp = 0;
        in >> objectId >> sequence >> stamp;
        std::shared_ptr<Archive::ObjectBase> object;
        readStreamValue(in, object);
        in.closeTag(52);
    }
    in.closeTag(51);
}

// The array element of an array file as the database writes it, one slot per object.
inline void writeArrayElement(OutStream& out, const std::vector<const Archive::ObjectBase*>& objects)
{
    out.openTag(51, true);
    out << quint32(objects.size());
    for (quint32 i = 0; i < objects.size(); ++i) {
        out.openTag(52, true);
        out << i << quint32(1) << quint32(0);
        out.openTag(objects[i]->typeNumber(), true);
        objects[i]->write(out);
        out.closeTag(objects[i]->typeNumber());
        out.closeTag(52);
    }
    out.closeTag(51);
}

// The file an input stands for: with the first byte odd, the rest is the body behind a
// valid header; with it even, the rest is the whole file.
inline QByteArray fileForInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return QByteArray();
    QByteArray file;
    if (data[0] & 1)
        file = QByteArray::fromHex("5C5CFF335C5C33FF0317FFFFFFFF");
    file.append(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    return file;
}

// Reads the file as an array file; false when the reader refused it.
inline bool readArrayFile(const QString& path)
{
    try {
        BinaryInStream in;
        QByteArray header;
        in.open(path, currentStreamVersion, &header);
        readArrayElement(in);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

} // namespace binary_stream_fuzz
