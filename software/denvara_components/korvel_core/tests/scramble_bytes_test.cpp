#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include "core/scramble_bytes.h"

namespace scramble_bytes_test {

QByteArray scrambled(const QByteArray& input, uint32_t* state)
{
    QByteArray output(input.size(), '\0');
    scrambleBytes(input.size(), input.constData(), output.data(), state);
    return output;
}

QByteArray unscrambled(const QByteArray& input, uint32_t* state)
{
    QByteArray output(input.size(), '\0');
    unscrambleBytes(input.size(), input.constData(), output.data(), state);
    return output;
}

TEST(ScrambleBytes, FixedFormForAStartValue)
{
    // Stored data depends on these bytes: the register steps right with taps 32, 22, 2
    // and 1, and each plain byte is fed back in all four bytes of the state.
    uint32_t state = 0x12345678u;
    EXPECT_EQ(scrambled("secret", &state).toHex(), QByteArray("4f42c293aca2"));
    EXPECT_EQ(state, 0x47b32aa2u);
    EXPECT_EQ(scrambled("ab", nullptr).toHex(), QByteArray("9528")) << "the built-in start value";
}

TEST(ScrambleBytes, UnscramblingRestoresAnySplit)
{
    QByteArray plain;
    for (int i = 0; i < 300; ++i)
        plain += char(i * 7);
    for (const uint32_t start : {0u, 1u, 0xffffffffu, 0x9e3779b9u}) {
        uint32_t scrambleState = start;
        const QByteArray hidden = scrambled(plain, &scrambleState);
        EXPECT_NE(hidden, plain);
        for (const int split : {0, 1, 150, 299, 300}) {
            uint32_t state = start;
            QByteArray restored = unscrambled(hidden.left(split), &state);
            restored += unscrambled(hidden.mid(split), &state);
            EXPECT_EQ(restored, plain) << start << " split " << split;
            EXPECT_EQ(state, scrambleState) << "the state after the data is the same either way";
        }
    }
    EXPECT_EQ(unscrambled(scrambled("text", nullptr), nullptr), QByteArray("text"));
}

TEST(ScrambleBytes, EmptyInputLeavesTheState)
{
    uint32_t state = 77;
    scrambleBytes(0, nullptr, nullptr, &state);
    unscrambleBytes(0, nullptr, nullptr, &state);
    EXPECT_EQ(state, 77u);
}

} // namespace scramble_bytes_test
