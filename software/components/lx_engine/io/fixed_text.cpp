#include "io/fixed_text.h"

#include <cstring>

namespace fixed_text_detail {

// The longest prefix of at most limit bytes that does not end inside a multi-byte
// sequence: a cut never lands before a continuation byte (10xxxxxx).
qsizetype utf8PrefixLength(const QByteArray& utf8, qsizetype limit)
{
    if (utf8.size() <= limit)
        return utf8.size();
    qsizetype length = limit;
    while (length > 0 && (uint8_t(utf8[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

void writeField(const QString& text, uint8_t* destination, int width, qsizetype limit)
{
    const QByteArray utf8 = text.toUtf8();
    const qsizetype length = utf8PrefixLength(utf8, limit);
    std::memset(destination, 0, size_t(width));
    std::memcpy(destination, utf8.constData(), size_t(length));
}

} // namespace fixed_text_detail

void writeFixedTextCut(const QString& text, uint8_t* destination, int width)
{
    fixed_text_detail::writeField(text, destination, width, width);
}

void writeFixedTextTerminated(const QString& text, uint8_t* destination, int width)
{
    if (width <= 0)
        return;
    fixed_text_detail::writeField(text, destination, width, width - 1);
}

QString readFixedText(const uint8_t* source, int width)
{
    if (width <= 0)
        return QString();
    const auto* text = reinterpret_cast<const char*>(source);
    if (source[width - 1] != 0)
        return QString::fromUtf8(text, width);
    return QString::fromUtf8(text, qsizetype(std::strlen(text)));
}
