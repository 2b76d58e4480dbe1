#pragma once

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "lx_objects_test_support.h"
#include "os/failed_check.h"
#include "stream/stream_containers.h"

// Stream helpers for the project's settings objects: their fields as an array stream
// holds them (the frame is the array's), and a copy through each stream form.
namespace project_settings_test {

template <class T>
QByteArray bodyBytes(const T& object)
{
    return lx_objects_test::binaryBytes([&](OutStream& out) { object.write(out); });
}

// Reads the fields of a stream of the given version into a new object; the whole input
// must be taken.
template <class T>
T readBody(const QByteArray& bytes, uint16_t version = currentStreamVersion)
{
    T object;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, version, [&](InStream& in) { object.read(in); }))
        << "bytes left over in " << bytes.toHex().constData();
    return object;
}

template <class T>
T binaryCopy(const T& object)
{
    return readBody<T>(bodyBytes(object));
}

// The object framed by its type number through a text stream file.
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

// What the failed checks the program survives wrote while `call` ran.
template <class F>
std::string reportedErrors(F&& call)
{
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
}

} // namespace project_settings_test
