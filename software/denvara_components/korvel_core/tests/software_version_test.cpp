#include "core/software_version.h"

#include <gtest/gtest.h>

#include <QtCore/QMetaType>
#include <QtCore/QVariant>

#include <vector>

namespace software_version_test {

struct Bytes
{
    int major;
    int minor;
    int patch;
    int stage;
};

void expectBytes(const SoftwareVersion& version, const Bytes& expected)
{
    EXPECT_EQ(version.major(), expected.major);
    EXPECT_EQ(version.minor(), expected.minor);
    EXPECT_EQ(version.patch(), expected.patch);
    EXPECT_EQ(version.stage(), expected.stage);
}

TEST(SoftwareVersion, ParsesTheAcceptedForms)
{
    const struct
    {
        const char* text;
        Bytes expected;
    } cases[] = {
        {"2.1", {2, 1, 0, 0}},
        {"2.1.4", {2, 1, 4, 0}},
        {"2.1.1 RC3", {2, 1, 1, 67}},
        {"2.1.1.BETA2", {2, 1, 1, 130}},
        {"2.1 DEBUG1", {2, 1, 0, 193}},
        {"2.1.1 RC0", {2, 1, 1, 64}},
        {"2.1.1 RC63", {2, 1, 1, 127}},
        {"2.1.1 RC007", {2, 1, 1, 71}},
        {"300.1", {44, 1, 0, 0}},            // each number keeps its low eight bits
        {"1.2.100000000000000000044", {1, 2, 44, 0}}, // 10^21 is 0 modulo 256
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        expectBytes(SoftwareVersion::fromString(QString::fromLatin1(row.text)), row.expected);
    }
}

TEST(SoftwareVersion, TextThatDoesNotParseGivesTheZeroValue)
{
    const QString rejected[] = {
        QStringLiteral("2.1.1 rc3"),     // case-sensitive
        QStringLiteral("2.1.1 RC"),      // a stage word needs a number
        QStringLiteral(" 2.1"),
        QStringLiteral("2.1.1-RC3"),
        QStringLiteral("2.1\n"),
        QStringLiteral("2.1.1.1"),
        QStringLiteral("2"),
        QStringLiteral(""),
        QStringLiteral("2.1.1 RC64"),    // would name another stage through its top bits
        QStringLiteral("2.1.1 BETA300"),
        QString::fromUtf8("\u0662.1"),   // only ASCII digits are numbers
    };
    for (const QString& text : rejected) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(SoftwareVersion::fromString(text), SoftwareVersion());
    }
}

TEST(SoftwareVersion, PrintsFixedTextWithEitherSeparator)
{
    const SoftwareVersion rc(2, 1, 1, SoftwareVersion::ReleaseCandidate | 3);
    EXPECT_EQ(rc.toStdString(false), "2.1.1 RC3");
    EXPECT_EQ(rc.toStdString(true), "2.1.1.RC3");
    EXPECT_EQ(rc.toString(true), QStringLiteral("2.1.1.RC3"));
    EXPECT_EQ(SoftwareVersion(2, 1).toStdString(true), "2.1.0");
    EXPECT_EQ(SoftwareVersion(2, 1, 0, SoftwareVersion::Debug).toStdString(false), "2.1.0 DEBUG0");

    for (const char* text : {"2.1.0", "2.1.1 RC3", "9.0.12 BETA63", "255.255.255 DEBUG1"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SoftwareVersion::fromString(QString::fromLatin1(text)).toStdString(false), text);
    }
    EXPECT_EQ(SoftwareVersion::fromString(QStringLiteral("4.2.1.BETA5")).toString(true), QStringLiteral("4.2.1.BETA5"));
}

TEST(SoftwareVersion, FormatsPatterns)
{
    const SoftwareVersion beta(2, 1, 0, SoftwareVersion::Beta | 2);
    const SoftwareVersion release(2, 1, 4);
    const SoftwareVersion debug(2, 0, 9, SoftwareVersion::Debug | 3);
    const struct
    {
        SoftwareVersion version;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {release, "M.m", "2.1"},
        {beta, "M.m<.p>< b>", "2.1 B2"},
        {release, "M.m<.p>< b>", "2.1.4"},
        {release, "%M=M", "M=2"},
        {debug, "T t B b n", "DEBUG D DEBUG3 D3 3"},
        {release, "T|t|B|b|n|p", "||||0|4"},          // outside groups zero still prints
        {release, "%<M%>", "<2>"},
        {release, "<a<M>", "a<2"},                    // "<" inside a group is literal
        {release, "M>", "2>"},                        // ">" outside a group is literal
        {release, "M<.p", "2"},                       // an unclosed group is dropped
        {release, "<%M>", ""},                        // a literal is not a field
        {release, "<n.M>", "0.2"},                    // one non-zero field keeps the group
        {release, "<n>-<T>", "-"},
        {beta, "<n>-<T>", "2-BETA"},
        {release, "M%", "2"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(row.version.format(QString::fromLatin1(row.pattern)), QString::fromLatin1(row.expected));
    }
}

TEST(SoftwareVersion, NamesStages)
{
    EXPECT_EQ(SoftwareVersion::stageName(0, true), "");
    EXPECT_EQ(SoftwareVersion::stageName(64, true), "RC");
    EXPECT_EQ(SoftwareVersion::stageName(64, false), "RC");
    EXPECT_EQ(SoftwareVersion::stageName(128, true), "BETA");
    EXPECT_EQ(SoftwareVersion::stageName(128, false), "B");
    EXPECT_EQ(SoftwareVersion::stageName(192, true), "DEBUG");
    EXPECT_EQ(SoftwareVersion::stageName(192, false), "D");
    EXPECT_EQ(SoftwareVersion::stageName(65, true), "") << "a stage byte is not a stage code";
}

TEST(SoftwareVersion, OrdersByNumbersThenStageThenStageNumber)
{
    const std::vector<SoftwareVersion> ascending = {
        SoftwareVersion(2, 0, 9),
        SoftwareVersion(2, 1, 0, SoftwareVersion::Debug | 1),
        SoftwareVersion(2, 1, 0, SoftwareVersion::Debug | 2),
        SoftwareVersion(2, 1, 0, SoftwareVersion::Beta | 1),
        SoftwareVersion(2, 1, 0, SoftwareVersion::ReleaseCandidate | 0),
        SoftwareVersion(2, 1, 0, SoftwareVersion::ReleaseCandidate | 9),
        SoftwareVersion(2, 1, 0),
        SoftwareVersion(2, 1, 1, SoftwareVersion::Debug),
        SoftwareVersion(2, 2, 0),
        SoftwareVersion(3, 0, 0),
    };
    for (size_t i = 0; i < ascending.size(); ++i) {
        for (size_t j = 0; j < ascending.size(); ++j) {
            SCOPED_TRACE(ascending[i].toStdString() + " vs " + ascending[j].toStdString());
            EXPECT_EQ(ascending[i] < ascending[j], i < j);
            EXPECT_EQ(ascending[i] == ascending[j], i == j);
        }
    }
    EXPECT_TRUE(SoftwareVersion(0, 0, 0, SoftwareVersion::Beta | 1).isEmpty());
    EXPECT_FALSE(SoftwareVersion(0, 0, 1).isEmpty());
}

TEST(SoftwareVersion, ByteArrayFormIsFourBytesInFieldOrder)
{
    const SoftwareVersion version(2, 1, 1, SoftwareVersion::ReleaseCandidate | 3);
    // major 2, minor 1, patch 1, stage byte 64 + 3
    EXPECT_EQ(version.toByteArray(), QByteArray::fromHex("02010143"));
    EXPECT_EQ(SoftwareVersion::fromByteArray(version.toByteArray()), version);
    const SoftwareVersion debug(255, 0, 7, SoftwareVersion::Debug | 63);
    EXPECT_EQ(SoftwareVersion::fromByteArray(debug.toByteArray()), debug);

    const struct
    {
        const char* hex;
        Bytes expected;
    } cases[] = {
        {"02010005", {2, 1, 0, 0}},    // a stage number without a stage is cleared
        {"0201003f", {2, 1, 0, 0}},
        {"02010040", {2, 1, 0, 64}},   // RC0 stays
        {"020100c5", {2, 1, 0, 197}},
        {"0201", {2, 1, 0, 0}},        // missing bytes read as 0
        {"", {0, 0, 0, 0}},
        {"0201034105", {2, 1, 3, 65}}, // bytes beyond the fourth are not read
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.hex);
        expectBytes(SoftwareVersion::fromByteArray(QByteArray::fromHex(row.hex)), row.expected);
    }
}

TEST(SoftwareVersion, TravelsInAVariantUnderItsName)
{
    const SoftwareVersion version(2, 9, 1, SoftwareVersion::Beta | 4);
    const QVariant variant = QVariant::fromValue(version);
    EXPECT_EQ(variant.value<SoftwareVersion>(), version);
    const QMetaType type = QMetaType::fromName("SoftwareVersion");
    ASSERT_TRUE(type.isValid());
    EXPECT_EQ(type, QMetaType::fromType<SoftwareVersion>());
}

TEST(SoftwareVersion, PrintsTheFiveByteProcessorVersion)
{
    const struct
    {
        uint8_t bytes[5];
        const char* expected;
    } cases[] = {
        {{1, 2, 3, 3, 45}, "01.02.03f045"},
        {{1, 2, 3, 7, 45}, "01.02.03?045"},
        {{0, 0, 0, 0, 0}, "00.00.00d000"},
        {{12, 34, 56, 1, 254}, "12.34.56a254"},
        {{100, 0, 9, 2, 7}, "100.00.09b007"},
        {{0xFF, 2, 3, 3, 45}, "Invalid"},
        {{1, 0xFF, 3, 3, 45}, "Invalid"},
        {{1, 2, 0xFF, 3, 45}, "Invalid"},
        {{1, 2, 3, 0xFF, 45}, "Invalid"},
        {{1, 2, 3, 3, 0xFF}, "Invalid"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(softwareVersionText(row.bytes[0], row.bytes[1], row.bytes[2], row.bytes[3], row.bytes[4]),
                  QString::fromLatin1(row.expected));
    }
}

} // namespace software_version_test
