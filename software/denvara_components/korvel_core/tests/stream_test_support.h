#pragma once

#include "stream_test_io.h"

#include "../fuzz/binary_stream_fuzz_input.h"

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QString>

#include "archive/object_base.h"
#include "stream/binary_in_stream.h"
#include "stream/binary_out_stream.h"
#include "stream/data_stream_reader.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"
#include "stream/text_in_stream.h"
#include "stream/text_out_stream.h"
#include "stream/type_registry.h"
#include "stream/version_exception.h"

namespace stream_test {

// The lighting function record's shape: its name as a string, then one byte.
using TestFunction = binary_stream_fuzz::NamedByteObject;

inline void allowVariantPayload();

// The fuzz replays register the same types; either may come first in a run.
inline void registerStreamTestTypes()
{
    allowVariantPayload();
    binary_stream_fuzz::registerTypes();
}

// One slot of an array element: the object with its ObjectId, sequence word and stamp.
struct Slot
{
    quint32 objectId = 0;
    quint32 sequence = 0;
    quint32 stamp = 0;
    std::shared_ptr<Archive::ObjectBase> object;
};

// The array element as the array files hold it: a slot count, then per slot an ObjectBase
// element with the ObjectId, sequence word, stamp and the framed object.
inline void writeArray(OutStream& out, const std::vector<Slot>& entries)
{
    out.openTag(51, true);
    out << quint32(entries.size());
    for (const Slot& slot : entries) {
        out.openTag(52, true);
        out << slot.objectId << slot.sequence << slot.stamp;
        writeStreamValue(out, slot.object);
        out.closeTag(52);
    }
    out.closeTag(51);
}

inline std::vector<Slot> readArray(InStream& in)
{
    std::vector<Slot> entries;
    in.openTag(51);
    quint32 count = 0;
    in >> count;
    in.checkCount(count, 14);
    for (quint32 i = 0; i < count; ++i) {
        Slot slot;
        in.openTag(52);
        in >> slot.objectId >> slot.sequence >> slot.stamp;
        readStreamValue(in, slot.object);
        in.closeTag(52);
        entries.push_back(slot);
    }
    in.closeTag(51);
    return entries;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// A value type of the program's own that travels inside QVariant values.
struct VariantPayload
{
    qint32 x = 0;
    QString label;
    friend bool operator==(const VariantPayload&, const VariantPayload&) = default;
};

inline QDataStream& operator<<(QDataStream& stream, const VariantPayload& value)
{
    return stream << value.x << value.label;
}

inline QDataStream& operator>>(QDataStream& stream, VariantPayload& value)
{
    return stream >> value.x >> value.label;
}

enum class Form { Binary, Text };

inline const char* formName(Form form)
{
    return form == Form::Binary ? "binary" : "text";
}

inline void writeStream(Form form, const QString& path, const std::function<void(OutStream&)>& body,
                        const QByteArray& header = QByteArray(), uint16_t version = currentStreamVersion)
{
    if (form == Form::Binary) {
        BinaryOutStream out(version);
        out.open(path, header);
        body(out);
        out.close();
    } else {
        TextOutStream out(version);
        out.open(path, header);
        body(out);
        out.close();
    }
}

inline void readStream(Form form, const QString& path, const std::function<void(InStream&)>& body,
                       QByteArray* header = nullptr, uint16_t highestVersion = currentStreamVersion)
{
    if (form == Form::Binary) {
        BinaryInStream in;
        in.open(path, highestVersion, header);
        body(in);
    } else {
        TextInStream in;
        in.open(path, highestVersion, header);
        body(in);
    }
}

using korvel::test::runtimeErrorText;

} // namespace stream_test

Q_DECLARE_METATYPE(stream_test::VariantPayload)

namespace stream_test {

// Variants may carry the payload by its type name.
inline void allowVariantPayload()
{
    StreamDetail::allowVariantUserType<VariantPayload>();
}

} // namespace stream_test
