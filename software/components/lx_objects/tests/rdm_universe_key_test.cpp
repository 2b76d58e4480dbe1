/*
 * Tests the value type that names an RDM universe by a 16-bit kind and four data bytes: how its
 * factories pack numbers, which text it gives and how it streams. The four bytes taken together
 * are one int32 with the low byte first, and QDataStream writes that number big-endian. A default
 * key has kind -1 and zero data, and clearing a key leads back to it. One table covers the
 * factories and fromStreamed; the later tests carry keys through a plain stream and through a
 * QVariant.
 */
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QVariant>

#include "output/rdm_universe_key.h"

namespace rdm_universe_key_test {

using Rdm::UniverseKey;

TEST(RdmUniverseKey, ClearedKeyNamesNoUniverse)
{
    UniverseKey key = UniverseKey::dmxOutput(5);
    key.clear();
    EXPECT_EQ(key, UniverseKey());
    EXPECT_EQ(key.kind(), -1);
    EXPECT_EQ(key.data(), 0);
    EXPECT_FALSE(key.isNumbered());
    EXPECT_EQ(key.toString(), QStringLiteral("unknown universe"));
}

TEST(RdmUniverseKey, ClearingAKeyStreamsKindFFFFAndValueZero)
{
    // Starts with a key whose kind and data are both set, so the comparison shows that both are
    // reset.
    UniverseKey key = UniverseKey::kuvG4Port(2, 3);
    clearUniverseKey(key);
    EXPECT_EQ(key, UniverseKey());

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out << key;
    EXPECT_EQ(bytes.toHex(' '), QByteArray("ff ff 00 00 00 00"));
}

TEST(RdmUniverseKey, ConstructionAndText)
{
    struct Row
    {
        const char* what;
        UniverseKey key;
        int16_t kind;
        // An output or universe number fills all four bytes, low byte first: 273 is 0x111 and
        // gives 11 01 00 00. A device port has its model code in byte 0, its number in byte 2 and
        // its port in byte 3, so port 19 of 20-port node 1 gives 6d 00 01 13.
        QByteArray dataBytes; // bytes 0-3
        bool numbered;
        const char* text;
    };
    // Outputs count from 0 in the key and from 1 in the text, so port 19 reads as output 20. The 1
    // has to be added in more than 32 signed bits, or INT32_MAX would not give 2147483648. Art-Net
    // universes and device numbers are shown as they are.
    const Row rows[] = {
        {"first DMX output", UniverseKey::dmxOutput(0), 1, "00000000", true, "DMX output 1"},
        {"largest DMX output does not wrap", UniverseKey::dmxOutput(INT32_MAX), 1, "ffffff7f", true,
         "DMX output 2147483648"},
        {"Art-Net universes from 0", UniverseKey::artNetUniverse(273), 4, "11010000", true, "Art-Net universe 273"},
        {"10-port WYK node", UniverseKey::wyk10PortNodePort(3, 0), 128, "6e000300", true, "WYK 10 number 3, output 1"},
        {"20-port WYK node", UniverseKey::wyk20PortNodePort(1, 19), 128, "6d000113", true,
         "WYK 20 number 1, output 20"},
        {"KUV G4 reads with its 4 ports", UniverseKey::kuvG4Port(2, 3), 128, "72000203", true,
         "WYK 4 number 2, output 4"},
        {"unknown model code", UniverseKey::fromStreamed(128, -1), 128, "ffffffff", true,
         "WYK 0 number 255, output 256"},
        {"single-port device", UniverseKey::fromStreamed(128, 0x00050065), 128, "65000500", true,
         "WYK 1 number 5, output 1"},
        {"kind without a text", UniverseKey::fromStreamed(2, 9), 2, "09000000", false, "unknown universe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.key.kind(), row.kind);
        const QByteArray data = QByteArray::fromHex(row.dataBytes);
        // QByteArray holds char, which may be signed; without the cast a byte ff could compare as
        // -1.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(row.key.dataByte(i), uint8_t(data[i])) << i;
        EXPECT_EQ(row.key.isNumbered(), row.numbered);
        EXPECT_EQ(row.key.toString(), QString::fromLatin1(row.text));
        EXPECT_LE(row.key.toString().size(), 35);
    }
}

QByteArray streamed(const UniverseKey& key)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << key;
    return bytes;
}

TEST(RdmUniverseKey, DataStreamHoldsKindThenDataAsOneInt32)
{
    // Kind 128 as int16, then the bytes 6e 00 03 00 as one little-endian int32 written
    // big-endian.
    EXPECT_EQ(streamed(UniverseKey::wyk10PortNodePort(3, 0)).toHex(), QByteArray("0080" "0003006e"));
    // A negative output is not refused or changed; all four bytes become ff.
    EXPECT_EQ(streamed(UniverseKey::dmxOutput(-1)).toHex(), QByteArray("0001" "ffffffff"));
    EXPECT_EQ(streamed(UniverseKey()).toHex(), QByteArray("ffff" "00000000"));

    for (const UniverseKey& key : {UniverseKey(), UniverseKey::artNetUniverse(32767), UniverseKey::kuvG4Port(255, 3)}) {
        QByteArray bytes = streamed(key);
        QDataStream in(&bytes, QIODevice::ReadOnly);
        // Starts as some other key, so a part that the read leaves out would show.
        UniverseKey read = UniverseKey::dmxOutput(9);
        in >> read;
        EXPECT_EQ(read, key);
    }
}

// A QVariant stream names a custom type and looks that name up again on reading, so this works
// only while the meta-type system knows UniverseKey and its stream operators.
TEST(RdmUniverseKey, TravelsInsideAVariant)
{
    const UniverseKey key = UniverseKey::wyk20PortNodePort(7, 2);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(key);
    }
    QDataStream in(&bytes, QIODevice::ReadOnly);
    QVariant read;
    in >> read;
    // Without a good status the variant's content says nothing, so the test stops here.
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(read.metaType(), QMetaType::fromType<UniverseKey>());
    EXPECT_EQ(read.value<UniverseKey>(), key);
}

} // namespace rdm_universe_key_test
