#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "lx_objects_test_support.h"
#include "stream/stream_containers.h"

// Helpers for the tests of controllers and devices: the bytes of a binary stream built
// field by field, as the stream forms list them, and copies through both stream forms.
namespace devices_test {

// Big-endian values as the binary object stream holds them.
class StreamBytes
{
public:
    StreamBytes& u8(uint32_t value)
    {
        m_bytes.append(char(value & 0xFF));
        return *this;
    }
    StreamBytes& u16(uint32_t value) { return u8(value >> 8).u8(value); }
    StreamBytes& u32(uint32_t value) { return u16(value >> 16).u16(value); }
    StreamBytes& u64(uint64_t value) { return u32(uint32_t(value >> 32)).u32(uint32_t(value)); }
    StreamBytes& boolean(bool value) { return u8(value ? 1 : 0); }
    // Doubles as their IEEE bits; the binary stream widens floats to doubles too.
    StreamBytes& f64(double value) { return u64(std::bit_cast<uint64_t>(value)); }
    StreamBytes& tag(int typeNumber) { return u16(uint32_t(typeNumber)); }
    // A QString: its byte length, then UTF-16 big-endian; a null string is length ~0.
    StreamBytes& string(const QString& text)
    {
        if (text.isNull())
            return u32(0xFFFFFFFF);
        u32(uint32_t(text.size() * 2));
        for (const QChar c : text)
            u16(c.unicode());
        return *this;
    }
    StreamBytes& hex(const char* text)
    {
        m_bytes.append(QByteArray::fromHex(text));
        return *this;
    }
    StreamBytes& append(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }

    const QByteArray& bytes() const { return m_bytes; }
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

template <class T>
QByteArray bytesOf(const T& object)
{
    return lx_objects_test::binaryBytes([&](OutStream& out) { object.write(out); });
}

// Reads a binary stream of the given version into `object`; every byte must be taken.
template <class T>
void readInto(T& object, const QByteArray& bytes, uint16_t version = currentStreamVersion)
{
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, version, [&](InStream& in) { object.read(in); }))
        << "bytes left over in " << bytes.toHex().constData();
}

template <class T>
T readAs(const QByteArray& bytes, uint16_t version = currentStreamVersion)
{
    T object;
    readInto(object, bytes, version);
    return object;
}

// A copy, framed by its type number, through a text stream file; the file's text goes to
// `fileText` when asked.
template <class T>
T textCopy(const T& object, QString* fileText = nullptr)
{
    T copy;
    const QString text = lx_objects_test::textRoundTrip([&](OutStream& out) { writeStreamValue(out, object); },
                                                        [&](InStream& in) { readStreamValue(in, copy); });
    if (fileText)
        *fileText = text;
    return copy;
}

} // namespace devices_test
