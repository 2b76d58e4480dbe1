/*
 * Checks single-bit helpers that tolerate positions outside the vector, and the streaming of a
 * vector that has grown. Setting and flipping return false outside the vector unless growth is
 * allowed; resetting never grows.
 */
#include "core/bitvector_ops.h"

#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QBuffer>

#include "stream/binary_in_stream.h"
#include "stream/binary_out_stream.h"
#include "stream/version_exception.h"

namespace bitvector_ops_test {

// Lists the set positions in ascending order; find_next returns npos after the last one, which
// also ends the loop at once for an empty vector.
std::vector<size_t> setBits(const bitvector& bits)
{
    std::vector<size_t> result;
    for (size_t i = bits.find_first(); i != bitvector::npos; i = bits.find_next(i))
        result.push_back(i);
    return result;
}

TEST(BitvectorOps, MakeSetsOneBitOrNone)
{
    // Bit 32 is the first bit of a second 32-bit block, so 33 bits need two blocks.
    const bitvector thirtyThree = makeBitvector(33, 32);
    EXPECT_EQ(thirtyThree.size(), 33u);
    EXPECT_EQ(thirtyThree.num_blocks(), 2u);
    EXPECT_EQ(setBits(thirtyThree), std::vector<size_t>{32});

    EXPECT_EQ(makeBitvector(10), bitvector(10));
    EXPECT_EQ(makeBitvector(0), bitvector());
    // A bit outside the vector is reported, not written past its end.
    EXPECT_EQ(makeBitvector(5, 5), bitvector(5));
}

TEST(BitvectorOps, SetAndFlipGrowOnlyWhenAllowed)
{
    bitvector bits = makeBitvector(32, 3);
    EXPECT_FALSE(setBit(bits, 40, false));
    EXPECT_FALSE(flipBit(bits, 32, false));
    EXPECT_EQ(bits, makeBitvector(32, 3));

    // Growth goes just far enough to hold the bit: position 40 gives size 41, and the bits between
    // stay clear.
    EXPECT_TRUE(setBit(bits, 40, true));
    EXPECT_EQ(bits.size(), 41u);
    EXPECT_EQ(setBits(bits), (std::vector<size_t>{3, 40}));

    EXPECT_TRUE(flipBit(bits, 44, true));
    EXPECT_EQ(bits.size(), 45u);
    EXPECT_TRUE(flipBit(bits, 3, false));
    EXPECT_TRUE(flipBit(bits, 40, false));
    EXPECT_EQ(setBits(bits), std::vector<size_t>{44});

    // Setting a set bit leaves it set; no growth is needed inside the vector.
    EXPECT_TRUE(setBit(bits, 44, false));
    EXPECT_EQ(setBits(bits), std::vector<size_t>{44});
}

TEST(BitvectorOps, TheNoneMarkerIsNoBit)
{
    bitvector bits(8);
    // Growth is allowed here on purpose: the marker must be refused before it is taken as a
    // position to grow to.
    EXPECT_FALSE(setBit(bits, BITVECTOR_NO_BIT, true));
    EXPECT_FALSE(flipBit(bits, BITVECTOR_NO_BIT, true));
    EXPECT_FALSE(resetBit(bits, BITVECTOR_NO_BIT));
    EXPECT_EQ(bits, bitvector(8));
}

TEST(BitvectorOps, ResetNeverGrows)
{
    bitvector bits = makeBitvector(33, 32);
    EXPECT_FALSE(resetBit(bits, 33));
    EXPECT_EQ(bits.size(), 33u);
    EXPECT_TRUE(resetBit(bits, 32));
    // The result tells whether the position lies inside the vector, not whether the bit was set:
    // bit 0 was already clear.
    EXPECT_TRUE(resetBit(bits, 0));
    EXPECT_TRUE(bits.none());
}

TEST(BitvectorOps, AGrownVectorStreamsOnlyItsOwnBits)
{
    bitvector bits = makeBitvector(32, 0);
    ASSERT_TRUE(setBit(bits, 32, true));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        BinaryOutStream out(currentStreamVersion);
        out.setDevice(&buffer);
        out << bits;
    }
    // Tag 24, 33 bits, five raw bytes.
    EXPECT_EQ(buffer.data().toHex(' '), QByteArray::fromHex("0018 00000021 0100000001").toHex(' '));

    QByteArray data = buffer.data();
    QBuffer input(&data);
    input.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&input);
    in.setVersion(currentStreamVersion);
    bitvector read;
    in >> read;
    EXPECT_EQ(read, bits);
    EXPECT_TRUE(input.atEnd());
}

} // namespace bitvector_ops_test
