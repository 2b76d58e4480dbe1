#pragma once

// What the text stream fuzzer reads, shared with the test that replays its corpus and
// findings: the same array file of objects that read every value kind as the binary
// target, in the text form.

#include <cstdint>
#include <stdexcept>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "binary_stream_fuzz_input.h"
#include "stream/text_in_stream.h"
#include "stream/text_stream_format.h"

namespace text_stream_fuzz {

// The opening of a text stream file up to its first element, as the writer puts it.
inline QByteArray validHeader()
{
    return QByteArray(TextStreamFormat::streamFileDeclaration) + "\n\n" + TextStreamFormat::streamDataPrefix
        + "\">\n" + TextStreamFormat::archiveStreamPrefix + QByteArray::number(currentStreamVersion) + "\">\n";
}

// With the first byte odd, the rest is the body behind a valid opening; with it even,
// the rest is the whole file.
inline QByteArray fileForInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return QByteArray();
    QByteArray file;
    if (data[0] & 1)
        file = validHeader();
    file.append(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    return file;
}

// Reads the file as an array file; false when the reader refused it.
inline bool readArrayFile(const QString& path)
{
    try {
        TextInStream in;
        QByteArray header;
        in.open(path, currentStreamVersion, &header);
        binary_stream_fuzz::readArrayElement(in);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

} // namespace text_stream_fuzz
