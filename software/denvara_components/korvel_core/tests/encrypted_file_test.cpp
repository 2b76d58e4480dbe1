#include "core/encrypted_file.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>

#include "core/scramble_bytes.h"

namespace encrypted_file_test {

QByteArray scrambledFromStart(const QByteArray& plain)
{
    uint32_t state = BasicEncryptedFile::START_VALUE;
    QByteArray output(plain.size(), '\0');
    scrambleBytes(plain.size(), plain.constData(), output.data(), &state);
    return output;
}

TEST(EncryptedFile, ReadsScrambledContentInAnySplit)
{
    const QByteArray plain = "function setup()\n  print('module')\nend\n";
    QByteArray stored = scrambledFromStart(plain);
    ASSERT_NE(stored, plain);
    for (const qint64 first : {qint64(0), qint64(1), qint64(7), qint64(plain.size())}) {
        QBuffer device(&stored);
        BasicEncryptedFile file(&device);
        ASSERT_TRUE(file.openRead());
        QByteArray read = file.read(first);
        read += file.read(1000);
        EXPECT_EQ(read, plain) << "first read " << first;
        EXPECT_TRUE(file.read(10).isEmpty()) << "at the end";
    }
}

TEST(EncryptedFile, EncodeIsTheInverseOfDecode)
{
    QBuffer device;
    BasicEncryptedFile file(&device);
    const QByteArray plain("text slot \x00\xff bytes", 18);
    QByteArray encoded = file.encode(plain.left(5));
    encoded += file.encode(plain.mid(5));
    EXPECT_EQ(encoded, scrambledFromStart(plain)) << "one stream, however it is cut";
    EXPECT_EQ(file.decode(encoded), plain);
    EXPECT_EQ(file.encode(QByteArray()), QByteArray());
}

TEST(EncryptedFile, OtherModesPassBytesThrough)
{
    QByteArray stored = "plain text";
    QBuffer device(&stored);
    BasicEncryptedFile file(&device);
    file.setMode(0);
    ASSERT_TRUE(file.openRead());
    EXPECT_EQ(file.read(100), stored);
}

TEST(EncryptedFile, OpenReadRefusesAnOpenDeviceAndKeepsTheStates)
{
    QByteArray stored = scrambledFromStart("abcdef");
    QBuffer device(&stored);
    BasicEncryptedFile file(&device);
    ASSERT_TRUE(file.openRead());
    EXPECT_EQ(file.read(3), QByteArray("abc"));
    const uint32_t state = file.readState();
    EXPECT_NE(state, BasicEncryptedFile::START_VALUE);
    EXPECT_FALSE(file.openRead());
    EXPECT_EQ(file.readState(), state) << "no reset";
    EXPECT_EQ(file.read(3), QByteArray("def"));
}

TEST(EncryptedFile, NothingIsReadFromAClosedDeviceAndTheDestructorCloses)
{
    QByteArray stored = "abc";
    QBuffer device(&stored);
    {
        BasicEncryptedFile file(&device);
        EXPECT_TRUE(file.read(3).isEmpty());
        ASSERT_TRUE(file.openRead());
    }
    EXPECT_FALSE(device.isOpen()) << "closed with the wrapper; the device object stays";
}

} // namespace encrypted_file_test
