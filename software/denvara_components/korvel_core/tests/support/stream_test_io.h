#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "stream/binary_in_stream.h"
#include "stream/binary_out_stream.h"
#include "stream/text_in_stream.h"
#include "stream/text_out_stream.h"
#include "stream/version_exception.h"

// Streaming to and from memory for the tests of every component that has persistent
// classes.
namespace korvel::test {

// The bytes a writer produces on a binary stream of the given version, without the file
// header.
inline QByteArray binaryBytes(const std::function<void(OutStream&)>& write, uint16_t version = currentStreamVersion)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(version);
    out.setDevice(&buffer);
    write(out);
    return buffer.data();
}

// Reads bytes as a binary stream of the given version; true when the reader took all of
// them.
inline bool readBinary(const QByteArray& bytes, uint16_t version, const std::function<void(InStream&)>& read)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    in.setVersion(version);
    read(in);
    return buffer.atEnd();
}

// Writes through a text stream file and reads it back; returns the file's text.
inline QString textRoundTrip(const std::function<void(OutStream&)>& write,
                             const std::function<void(InStream&)>& read)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("value.dolkt"));
    {
        TextOutStream out(currentStreamVersion);
        out.open(path);
        write(out);
        out.close();
    }
    TextInStream in;
    in.open(path, currentStreamVersion);
    read(in);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// The text of the runtime error that a call raises.
inline std::string runtimeErrorText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(nothing raised)";
}

} // namespace korvel::test
