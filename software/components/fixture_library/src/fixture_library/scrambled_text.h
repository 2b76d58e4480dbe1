#pragma once

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The scrambled form of the library's ".dat" files. The text is taken as consecutive
// little-endian 32-bit words; before each word a 32-bit shift register steps once (shift
// right by one, the new top bit the XOR of the tap bits of the previous state) and the
// word is XORed with the new register value. One to three trailing bytes that do not fill
// a word stay as they are. The register starts from the seed at the start of every file.
//
// Seed and taps are this library's own choice and must match whatever writes the files:
// the taps are bits 0, 10, 30 and 31 (the polynomial x^32 + x^22 + x^2 + x + 1, a
// maximal-length sequence, so the key stream does not repeat within any real file).
// Scrambling is its own inverse.
namespace ScrambledText {

inline constexpr uint32_t SEED = 0x6A09E667u;
inline constexpr uint32_t TAPS = (1u << 0) | (1u << 10) | (1u << 30) | (1u << 31);

// One step of the register.
uint32_t step(uint32_t state);

// Scrambles or unscrambles (the same operation) a whole file's content.
QByteArray transform(const QByteArray& data);

// Writes text in the scrambled form, replacing the file only once it is complete.
bool writeFile(const QString& path, const QByteArray& text);

} // namespace ScrambledText
