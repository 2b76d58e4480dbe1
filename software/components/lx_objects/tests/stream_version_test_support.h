#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "devices_test_support.h"
#include "lx_objects_test_support.h"
#include "stream/stream_containers.h"

// The stream tests of the project's programming, interaction, tag and interface classes
// (looks and look elements, presets and parameter values, timelines, triggers, tags,
// interface objects, ...). Each class gets two kinds of test from here:
//
// 1. Round trip at the current stream version (791): a value whose fields are all away
//    from their defaults is written and read back through the binary form and through the
//    text form and must come back equal; writing the binary copy again must give the same
//    bytes, so a field that the comparison ignores is still checked.
//
//        stream_version_test::expectRoundTrip(stream_version_test::framedForm<Lkel>(), element);
//
// 2. Older streams, one row per version gate of the reader: the version, the bytes that a
//    stream of that version holds, built field by field with StreamBytes in the order the
//    stream form lists them, and a check of what the reader made of them. Every byte of a
//    row must be consumed.
//
//        const stream_version_test::VersionRow<Lkel> rows[] = {
//            {"flicker word whole before 57", 56, StreamBytes().u16(3).u8(0)...,
//             [](const Lkel& e) { EXPECT_EQ(e.nibbleBits(), 0x5); }},
//            {"the same word at 57 is the value", 57, ..., ...},
//        };
//        stream_version_test::expectVersionRows(stream_version_test::bodyForm<Lkel>(), rows);
//
//    A gate is covered by a row on each side of it (and by rows for versions that count
//    as older although they are numerically newer).
//
// A StreamForm says how a class is written, read, made before reading (for example a
// value whose kind an owner sets first) and compared. bodyForm streams the fields alone,
// as a database array or an owning object does; framedForm frames them with the type
// number, as containers and owners that tag their values do.
namespace stream_version_test {

using devices_test::StreamBytes;

// a == b where the class has it; other classes give their form an equal of their own.
template <class T>
std::function<bool(const T&, const T&)> defaultEqual()
{
    if constexpr (std::equality_comparable<T>)
        return [](const T& a, const T& b) { return a == b; };
    else
        return {};
}

template <class T>
struct StreamForm
{
    std::function<void(OutStream&, const T&)> write;
    std::function<void(InStream&, T&)> read;
    // The object that a read starts from.
    std::function<T()> make = [] { return T(); };
    std::function<bool(const T&, const T&)> equal = defaultEqual<T>();
};

// The fields alone: value.write (out) and value.read (in).
template <class T>
StreamForm<T> bodyForm()
{
    StreamForm<T> form;
    form.write = [](OutStream& out, const T& value) { value.write(out); };
    form.read = [](InStream& in, T& value) { value.read(in); };
    return form;
}

// The fields framed by the type number (writeStreamValue / readStreamValue).
template <class T>
StreamForm<T> framedForm()
{
    StreamForm<T> form;
    form.write = [](OutStream& out, const T& value) { writeStreamValue(out, value); };
    form.read = [](InStream& in, T& value) { readStreamValue(in, value); };
    return form;
}

// The binary bytes of a value at the current version.
template <class T>
QByteArray currentBytes(const StreamForm<T>& form, const T& value)
{
    return lx_objects_test::binaryBytes([&](OutStream& out) { form.write(out, value); });
}

// Reads bytes of a stream of the given version into a value made by the form; every byte
// must be consumed.
template <class T>
T readVersion(const StreamForm<T>& form, const QByteArray& bytes, uint16_t version)
{
    T value = form.make();
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, version, [&](InStream& in) { form.read(in, value); }))
        << "bytes left over reading version " << version << " from " << bytes.toHex().constData();
    return value;
}

template <class T>
void expectRoundTrip(const StreamForm<T>& form, const T& value, const std::string& what = std::string())
{
    SCOPED_TRACE(what);
    ASSERT_TRUE(bool(form.equal)) << "the form needs an equal for this class";
    const QByteArray bytes = currentBytes(form, value);
    const T binary = readVersion(form, bytes, currentStreamVersion);
    EXPECT_TRUE(form.equal(binary, value)) << "binary copy differs; bytes " << bytes.toHex().constData();
    EXPECT_EQ(currentBytes(form, binary).toHex(), bytes.toHex()) << "the copy writes other bytes";

    T text = form.make();
    const QString fileText = lx_objects_test::textRoundTrip([&](OutStream& out) { form.write(out, value); },
                                                            [&](InStream& in) { form.read(in, text); });
    EXPECT_TRUE(form.equal(text, value)) << "text copy differs; file:\n" << fileText.toStdString();
}

// A hand-checked byte vector of the current stream form.
template <class T>
void expectCurrentBytes(const StreamForm<T>& form, const T& value, const QByteArray& expected)
{
    EXPECT_EQ(currentBytes(form, value).toHex().toStdString(), expected.toHex().toStdString());
}

// One version gate of a reader, seen from one side.
template <class T>
struct VersionRow
{
    const char* what;
    uint16_t version;
    QByteArray bytes;
    std::function<void(const T&)> check;
};

template <class T>
void expectVersionRows(const StreamForm<T>& form, std::span<const VersionRow<T>> rows)
{
    for (const VersionRow<T>& row : rows) {
        SCOPED_TRACE(std::string(row.what) + " (version " + std::to_string(row.version) + ")");
        const T value = readVersion(form, row.bytes, row.version);
        row.check(value);
    }
}

template <class T, std::size_t N>
void expectVersionRows(const StreamForm<T>& form, const VersionRow<T> (&rows)[N])
{
    expectVersionRows(form, std::span<const VersionRow<T>>(rows, N));
}

} // namespace stream_version_test
