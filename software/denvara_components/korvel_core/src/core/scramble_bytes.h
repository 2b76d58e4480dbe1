#pragma once

#include <cstdint>

#include <QtCore/QtGlobal>

// The byte transforms of the project file's scrambled data: a byte-wise keystream from a
// 32-bit shift register into which every plain byte is fed back. This only keeps text
// from being readable at a glance; it protects nothing, and anyone with the program can
// undo it.
//
// Each call starts from *state and leaves there the state for the bytes that follow, so
// data scrambled in one call can be unscrambled in several, and the other way round. A
// null state starts from a fixed value held for that call only. Output and input have
// the same length and may be the same buffer.
void scrambleBytes(qint64 length, const char* input, char* output, uint32_t* state);
void unscrambleBytes(qint64 length, const char* input, char* output, uint32_t* state);
