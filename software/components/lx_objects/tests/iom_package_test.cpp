#include <gtest/gtest.h>

#include "archive/persistent_class.h"
#include "io_modules/iom_package.h"
#include "lx_objects_test_support.h"
#include "stream/software_version_stream.h"
#include "stream/stream_errors.h"
#include "stream/stream_tags.h"

namespace iom_package_test {

IoMContributor contributor(const char* name, const char* email, const char* url)
{
    IoMContributor person;
    person.name = QString::fromUtf8(name);
    person.email = QString::fromUtf8(email);
    person.url = QUrl(QString::fromUtf8(url));
    return person;
}

IoMPackage samplePackage()
{
    IoMPackage package;
    package.uuid = QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));
    package.version = SoftwareVersion(1, 2, 3);
    package.apiVersion = SoftwareVersion(2, 0, 0, SoftwareVersion::ReleaseCandidate | 1);
    package.packageWord = 0x0102;
    package.name = QStringLiteral("N");
    package.text2 = QStringLiteral("2");
    package.author = contributor("A", "e", "http://x/a b");
    package.contributors = {contributor("C", "c", "u")};
    package.text3 = QStringLiteral("3");
    package.text4 = QStringLiteral("4");
    package.text5 = QStringLiteral("5");
    package.mainScript = QStringLiteral("m");
    package.moduleMainScript = QStringLiteral("M");
    package.fileNames = {QStringLiteral("b"), QStringLiteral("a")};
    return package;
}

TEST(IoMContributor, WebAddressTravelsFullyEncoded)
{
    const IoMContributor person = contributor("A", "e", "http://x/a b");
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, person); });
    EXPECT_EQ(bytes.toHex(), QByteArray("011a"                                           // tag 282
                                        "00000002" "0041"                                // "A"
                                        "00000002" "0065"                                // "e"
                                        "0000000e" "687474703a2f2f782f6125323062"));     // "http://x/a%20b"
    IoMContributor read;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                            [&](InStream& in) { Archive::readFramed(in, read); }));
    EXPECT_EQ(read, person);
    EXPECT_EQ(read.url.path(), QStringLiteral("/a b"));

    // Reserved characters and text outside ASCII are escaped too, and come back.
    const IoMContributor unusual = contributor("Zoë", "z@example.org", "https://example.org/p?q=a&r=ü#f");
    IoMContributor text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { Archive::writeFramed(out, unusual); },
                                   [&](InStream& in) { Archive::readFramed(in, text); });
    EXPECT_EQ(text, unusual);
}

TEST(IoMPackage, NewPackageIsEmpty)
{
    const IoMPackage package;
    EXPECT_TRUE(package.uuid.isNull());
    EXPECT_EQ(package.version, SoftwareVersion());
    EXPECT_EQ(package.apiVersion, SoftwareVersion());
    EXPECT_EQ(package.packageWord, 0);
    EXPECT_TRUE(package.contributors.empty());
    EXPECT_TRUE(package.fileNames.empty());
    EXPECT_TRUE(package.author.name.isEmpty());
}

TEST(IoMPackage, CurrentFormByteForByte)
{
    const IoMPackage package = samplePackage();
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, package); });
    const QByteArray expected = QByteArray("011b"                                           // tag 283
                                           "00112233445566778899aabbccddeeff"               // uuid
                                           "00000001" "00000002" "00000003" "00000000"      // version 1.2.3
                                           "00000002" "00000000" "00000000" "00000041"      // api 2.0.0 RC1
                                           "0102"                                           // package word
                                           "00000002" "004e"                                // name
                                           "00000002" "0032"                                // text2
                                           "011a" "00000002" "0041" "00000002" "0065"       // author
                                           "0000000e" "687474703a2f2f782f6125323062"
                                           "0006" "00000001"                                // one contributor
                                           "011a" "00000002" "0043" "00000002" "0063" "00000001" "75"
                                           "00000002" "0035"                                // text5
                                           "00000002" "006d"                                // main script
                                           "00000002" "004d"                                // module main script
                                           "0009" "00000002" "00000002" "0061" "00000002" "0062" // file names
                                           "00000002" "0033"                                // text3
                                           "00000002" "0034");                              // text4
    EXPECT_EQ(bytes.toHex(), expected);

    IoMPackage binary;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                            [&](InStream& in) { Archive::readFramed(in, binary); }));
    EXPECT_EQ(binary, package);

    IoMPackage text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { Archive::writeFramed(out, package); },
                                   [&](InStream& in) { Archive::readFramed(in, text); });
    EXPECT_EQ(text, package);
}

// The layout of a given stream version, written from the package's fields.
QByteArray packageBytes(const IoMPackage& p, uint16_t version)
{
    return lx_objects_test::binaryBytes([&](OutStream& out) {
        out << p.uuid << p.version << p.apiVersion << p.packageWord << p.name << p.text2;
        Archive::writeFramed(out, p.author);
        out.openTag(StreamTag::Vector, true);
        out << quint32(p.contributors.size());
        for (const IoMContributor& c : p.contributors)
            Archive::writeFramed(out, c);
        out.closeTag(StreamTag::Vector);
        out << p.text5 << p.mainScript;
        if (version >= 150)
            out << p.moduleMainScript;
        if (version >= 130) {
            out.openTag(StreamTag::Set, true);
            out << quint32(p.fileNames.size());
            for (const QString& name : p.fileNames)
                out << name;
            out.closeTag(StreamTag::Set);
        }
        if (version >= 300)
            out << p.text3 << p.text4;
    }, version);
}

TEST(IoMPackage, OlderStreamsLeaveTheLaterFieldsEmpty)
{
    struct Row
    {
        uint16_t version;
        bool hasModuleMainScript;
        bool hasFileNames;
        bool hasText3And4;
    };
    const Row rows[] = {
        {129, false, false, false}, {130, false, true, false}, {149, false, true, false},
        {150, true, true, false},   {299, true, true, false},  {300, true, true, true},
    };
    const IoMPackage full = samplePackage();
    for (const Row& row : rows) {
        IoMPackage read;
        EXPECT_TRUE(lx_objects_test::readBinary(packageBytes(full, row.version), row.version,
                                                [&](InStream& in) { read.read(in); }))
            << row.version;
        EXPECT_EQ(read.mainScript, full.mainScript) << row.version;
        EXPECT_EQ(read.contributors, full.contributors) << row.version;
        EXPECT_EQ(read.moduleMainScript.isEmpty(), !row.hasModuleMainScript) << row.version;
        EXPECT_EQ(read.fileNames.empty(), !row.hasFileNames) << row.version;
        EXPECT_EQ(read.text3.isEmpty(), !row.hasText3And4) << row.version;
        EXPECT_EQ(read.text4.isEmpty(), !row.hasText3And4) << row.version;
    }
}

TEST(IoMPackage, ReadingReplacesTheListsAndKeepsOneOfEachFileName)
{
    IoMPackage package = samplePackage();
    package.contributors = {contributor("X", "", ""), contributor("Y", "", "")};
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) {
        IoMPackage stored = samplePackage();
        stored.write(out);
    });
    // The file-name set repeated: a stream may hold a name twice.
    QByteArray repeated = bytes;
    repeated.replace(QByteArray::fromHex("0009" "00000002" "00000002" "0061" "00000002" "0062"),
                     QByteArray::fromHex("0009" "00000002" "00000002" "0061" "00000002" "0061"));
    EXPECT_TRUE(lx_objects_test::readBinary(repeated, currentStreamVersion, [&](InStream& in) { package.read(in); }));
    EXPECT_EQ(package.contributors, samplePackage().contributors);
    EXPECT_EQ(package.fileNames, (std::set<QString>{QStringLiteral("a")}));
}

TEST(IoMPackage, VersionsKeepTheirLowBytesAndReleasesCarryNoStageNumber)
{
    struct Row
    {
        quint32 major, minor, patch, stage;
        SoftwareVersion expected;
    };
    const Row rows[] = {
        {1, 0, 0, 5, SoftwareVersion(1, 0, 0, 0)},
        {1, 0, 0, 69, SoftwareVersion(1, 0, 0, 69)},
        {258, 1, 0, 0, SoftwareVersion(2, 1, 0, 0)},
        {1, 0x1FF, 0x102, 0x1C3, SoftwareVersion(1, 0xFF, 2, 0xC3)},
    };
    for (const Row& row : rows) {
        IoMPackage stored;
        QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { stored.write(out); });
        const QByteArray version = lx_objects_test::binaryBytes(
            [&](OutStream& out) { out << row.major << row.minor << row.patch << row.stage; });
        bytes.replace(16, 16, version); // the version follows the uuid
        IoMPackage read;
        EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { read.read(in); }));
        EXPECT_EQ(read.version, row.expected) << row.major << "." << row.minor << "." << row.patch << "/" << row.stage;
    }
}

TEST(IoMPackage, InstanceMainScriptFromInterfaceVersionTwo)
{
    struct Row
    {
        SoftwareVersion api;
        bool instanceScript;
    };
    const Row rows[] = {
        {SoftwareVersion(1, 9, 0), false},
        {SoftwareVersion(2, 0, 0, SoftwareVersion::ReleaseCandidate | 1), false},
        {SoftwareVersion(2, 0, 0, SoftwareVersion::Beta | 3), false},
        {SoftwareVersion(2, 0, 0), true},
        {SoftwareVersion(2, 0, 1, SoftwareVersion::ReleaseCandidate | 1), true},
        {SoftwareVersion(3, 0, 0), true},
    };
    for (const Row& row : rows) {
        IoMPackage package;
        package.apiVersion = row.api;
        EXPECT_EQ(package.mainScriptIsInstanceScript(), row.instanceScript) << row.api.toStdString();
    }
}

TEST(IoMPackage, DamagedContributorCountFailsAsAReadError)
{
    QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { samplePackage().write(out); });
    const int vector = bytes.indexOf(QByteArray::fromHex("0006" "00000001"));
    ASSERT_GT(vector, 0);
    bytes.replace(vector + 2, 4, QByteArray::fromHex("7fffffff"));
    IoMPackage read;
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { read.read(in); });
              }),
              StreamError::ReadingFromFile);
}

} // namespace iom_package_test
