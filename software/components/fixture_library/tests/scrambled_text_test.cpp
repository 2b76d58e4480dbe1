#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>

#include "fixture_library/fixture_library.h"
#include "fixture_library/scrambled_text.h"

namespace scrambled_text_test {

TEST(ScrambledText, RegisterSteps)
{
    // 0x6A09E667: taps 0, 10 and 30 are set and 31 is clear, so the new top bit is 1.
    EXPECT_EQ(ScrambledText::step(ScrambledText::SEED), 0xB504F333u);
    // 0xB504F333: taps 0 and 31 are set, 10 and 30 clear: top bit 0.
    EXPECT_EQ(ScrambledText::step(0xB504F333u), 0x5A827999u);
}

TEST(ScrambledText, HandCheckedBytes)
{
    // "fixt" ^ 0xB504F333 (bytes 33 F3 04 B5), "ure " ^ 0x5A827999 (99 79 82 5A); the
    // trailing "=" fills no word and stays.
    const QByteArray scrambled = ScrambledText::transform(QByteArrayLiteral("fixture ="));
    EXPECT_EQ(scrambled.toHex(), QByteArrayLiteral("559a7cc1ec0be77a3d"));
    EXPECT_EQ(ScrambledText::transform(scrambled), QByteArrayLiteral("fixture ="));
}

TEST(ScrambledText, RoundTripOfEveryTailLength)
{
    QByteArray text;
    for (int i = 0; i < 4099; ++i)
        text.append(char(i * 7));
    for (int length : {0, 1, 2, 3, 4, 5, 4096, 4099}) {
        const QByteArray plain = text.left(length);
        const QByteArray scrambled = ScrambledText::transform(plain);
        EXPECT_EQ(scrambled.size(), plain.size());
        if (length >= 4) {
            EXPECT_NE(scrambled.left(4), plain.left(4));
        }
        EXPECT_EQ(ScrambledText::transform(scrambled), plain) << length;
    }
}

TEST(ScrambledText, WrittenFileReadsBackThroughTheLibrary)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("x.dat"));
    const QByteArray text = QByteArrayLiteral("fixture = A\nmanuid = 3\n");
    ASSERT_TRUE(ScrambledText::writeFile(path, text));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::unique_ptr<QBuffer> buffer = FixtureLibrary::readScrambled(&file);
    // The buffer stands at its end; readers seek to the start.
    EXPECT_EQ(buffer->pos(), text.size());
    EXPECT_TRUE(buffer->isWritable());
    EXPECT_EQ(buffer->data(), text);
    EXPECT_FALSE(ScrambledText::writeFile(folder.filePath(QStringLiteral("missing/x.dat")), text));
}

} // namespace scrambled_text_test
