#pragma once

#include <cstdint>

#include <QtCore/QString>

// Text fields of a fixed byte width in controller messages and records. The two writers
// differ in how a field that is full is told apart: the cut form may fill every byte, the
// terminated form always keeps a zero byte at the end.

// The UTF-8 bytes of the text, cut at a character boundary to at most width bytes, the
// rest zero-filled. A text of exactly width bytes has no terminator.
void writeFixedTextCut(const QString& text, uint8_t* destination, int width);
// At most width - 1 UTF-8 bytes (cut at a character boundary), zero-filled to the end,
// so the last byte is always 0.
void writeFixedTextTerminated(const QString& text, uint8_t* destination, int width);
// The field's text: all width bytes when the last one is not 0, otherwise up to the
// first zero byte.
QString readFixedText(const uint8_t* source, int width);
