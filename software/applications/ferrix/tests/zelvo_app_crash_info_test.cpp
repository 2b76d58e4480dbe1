/*
 * Checks the fixed 436-byte block that the application fills for its crash monitor, byte by byte
 * at literal offsets, because a separate reader depends on that layout. One test covers the fields
 * written at launch, the other the project path and UUID written later, at the limits of the
 * path's length. Filling has to come before updating, as the update keeps the launch fields.
 */
#include <gtest/gtest.h>

#include <array>

#include <QUuid>

#include "app/zelvo_app.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "project/build_info.h"

namespace {

using Block = std::array<uint8_t, 436>;

// Compares the whole field and not just the text: "Orvane" in 16 bytes must be followed by ten
// zeros. A failed check leaves only this helper, so the following fields are still compared.
void expectText(const Block& block, size_t offset, size_t size, const char* text, const char* field)
{
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t expected = i < length ? uint8_t(text[i]) : 0;
        ASSERT_EQ(block[offset + i], expected) << field << " byte " << i;
    }
}

} // namespace

// The block as the crash monitor reads it, field by field from the layout of its bytes.
TEST(ZelvoAppCrashInfo, FillWritesTheLaunchFieldsAtTheirOffsets)
{
    Block block;
    // A pattern other than zero tells bytes that were written as zero from bytes that were never
    // touched.
    block.fill(0xAA);
    ZelvoApp::fillCrashInfo(block.data());

    expectText(block, 0, 32, "Vantix", "application name");
    expectText(block, 32, 32, "Orvane Vantix", "long product name");
    expectText(block, 64, 16, "Orvane", "maker word");
    expectText(block, 80, 8, "vnproj", "extension");
    expectText(block, 88, 32, "archive.dolk", "archive file name");
    const SoftwareVersion& version = currentSoftwareVersion();
    EXPECT_EQ(block[120], version.major());
    EXPECT_EQ(block[121], version.minor());
    EXPECT_EQ(block[122], version.patch());
    EXPECT_EQ(block[123], version.stage());
    const QByteArray revision = BuildInfo::sourceRevision().toUtf8();
    if (revision.size() < 32)
        expectText(block, 124, 32, revision.constData(), "source revision");
    // "Dolk" read as a big-endian number, stored little-endian.
    EXPECT_EQ(block[156], 0x6B);
    EXPECT_EQ(block[157], 0x6C);
    EXPECT_EQ(block[158], 0x6F);
    EXPECT_EQ(block[159], 0x44);
    for (size_t i = 160; i < 176; ++i)
        ASSERT_EQ(block[i], 0) << "project UUID byte " << i;
    EXPECT_EQ(block[176], 2);
    // The path field takes 256 bytes from 177, so it ends at 432.
    for (size_t i = 177; i < 433; ++i)
        ASSERT_EQ(block[i], 0) << "project path byte " << i;
    EXPECT_EQ(block[433], 0xAA) << "the padding is not the application's";
}

TEST(ZelvoAppCrashInfo, UpdateStoresPathAndUuidOnlyWhenTheyFit)
{
    Block block{};
    ZelvoApp::fillCrashInfo(block.data());
    const QUuid uuid = QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));

    // A slash and 254 letters make 255 bytes, the longest path that still leaves room for the
    // closing zero.
    const QString fits = QStringLiteral("/") + QString(254, QLatin1Char('p'));
    ZelvoApp::updateCrashInfo(block.data(), fits, uuid);
    // The bytes of this UUID rise by 0x11, from 0x00 to 0xFF, so any swapped byte shows up.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(block[160 + i], uint8_t(0x11 * i)) << "RFC 4122 order, byte " << i;
    EXPECT_EQ(block[177], '/');
    EXPECT_EQ(block[177 + 254], 'p');
    EXPECT_EQ(block[177 + 255], 0) << "a 255-byte path keeps one terminating zero";

    // One byte too many clears the field; the path is not cut short, and the previous path must
    // not remain.
    ZelvoApp::updateCrashInfo(block.data(), fits + QLatin1Char('q'), QUuid());
    for (size_t i = 160; i < 433; ++i) {
        if (i != 176) {
            ASSERT_EQ(block[i], 0) << "a 256-byte path and a null UUID leave the fields zero, byte " << i;
        }
    }
    EXPECT_EQ(block[176], 2) << "the layout mark stays";

    // Two-byte characters count as bytes: 128 of them are 256 bytes.
    ZelvoApp::updateCrashInfo(block.data(), QString(128, QChar(0x00E9)), uuid);
    EXPECT_EQ(block[177], 0);
    // 127 of them are 254 bytes: they fit, beginning with 0xC3, the first UTF-8 byte of the
    // character, and end before offset 254.
    ZelvoApp::updateCrashInfo(block.data(), QString(127, QChar(0x00E9)), uuid);
    EXPECT_EQ(block[177], 0xC3);
    EXPECT_EQ(block[177 + 254], 0);

    // Null blocks must be ignored; reaching the end of the test is the check.
    ZelvoApp::fillCrashInfo(nullptr);
    ZelvoApp::updateCrashInfo(nullptr, fits, uuid);
}
