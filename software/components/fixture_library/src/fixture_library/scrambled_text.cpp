/*
 * Applies the register's key stream to a text in memory and writes the result to disk through a
 * temporary file.
 */
#include "fixture_library/scrambled_text.h"

#include <bit>

#include <QtCore/QSaveFile>
#include <QtCore/QtEndian>

namespace ScrambledText {

uint32_t step(uint32_t state)
{
    // An odd number of set tap bits is their XOR: state 1 has one, so the next state is
    // 0x80000000.
    const uint32_t top = uint32_t(std::popcount(state & TAPS) & 1);
    return (state >> 1) | (top << 31);
}

QByteArray transform(const QByteArray& data)
{
    QByteArray result = data;
    uint32_t state = SEED;
    char* bytes = result.data();
    const qsizetype words = result.size() / 4;
    for (qsizetype i = 0; i < words; ++i) {
        state = step(state);
        const uint32_t word = qFromLittleEndian<uint32_t>(bytes + i * 4) ^ state;
        qToLittleEndian(word, bytes + i * 4);
    }
    return result;
}

bool writeFile(const QString& path, const QByteArray& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray scrambled = transform(text);
    // Returning without commit() discards the temporary file, so the old one survives.
    if (file.write(scrambled) != scrambled.size())
        return false;
    return file.commit();
}

} // namespace ScrambledText
