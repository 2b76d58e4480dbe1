/*
 * Pins down the binary header in front of a project file, in both directions. Headers are written
 * in the version 4 layout and compared with a hand-made byte array, then headers of versions 0 to
 * 4 and damaged ones are read from memory. A read gives the number of bytes used, -1 with a
 * message for a file it refuses, or -2 without a message for one that ends too early. A last test
 * covers the edition names and product constants.
 */
#include "project/project_file_header.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>

#include "project/edition_constants.h"

namespace project_file_header_test {

// All sixteen bytes differ, so a swapped byte order in any part of the UUID would show.
const QUuid Uuid = QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));

// Takes ints so that values above 127 can be written as 0xFF without a narrowing error; the cast
// keeps the low byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

// The version-4 header of Uuid, content kind 4, provenance key 0x01020304, project type 2
// and edition 3, byte by byte.
const QByteArray Written = bytes({
    0x44, 0x6F, 0x6C, 0x6B,                          // "Dolk"
    0x00, 0x04,                                      // header version 4
    0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,  // project UUID, RFC 4122 order
    0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF,  //
    0x04,                                            // content kind
    0x01, 0x02, 0x03, 0x04,                          // provenance key
    0x02,                                            // project type
    0x03,                                            // edition id
});

// Starts reading at the given offset, as a reader does whose device is not at its beginning. The
// buffer refers to data for the length of the call only.
int readHeader(const QByteArray& data, ProjectFileHeader& header, QString& error, int offset = 0)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(offset);
    return header.read(buffer, error);
}

TEST(ProjectFileHeader, WritesTheVersionFourLayout)
{
    ProjectFileHeader header;
    header.version = 2;  // what was read does not change what is written
    header.projectUuid = Uuid;
    header.contentKind = 4;
    header.provenanceKey = 0x01020304;
    header.projectType = 2;
    header.editionId = 3;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Three bytes stand in front to show that the header goes to the device's current position and
    // does not rewind it.
    buffer.write("xyz");
    EXPECT_TRUE(header.write(buffer));
    EXPECT_EQ(buffer.data(), QByteArray("xyz") + Written);
    EXPECT_EQ(Written.size(), ProjectFileHeader::WRITTEN_SIZE);

    ProjectFileHeader read;
    QString error;
    // Skips the three foreign bytes. The result counts the header alone: 4 + 2 + 16 + 1 + 4 + 1 +
    // 1 = 29.
    EXPECT_EQ(readHeader(buffer.data(), read, error, 3), 29);
    EXPECT_EQ(read.version, 4);
    EXPECT_EQ(read.projectUuid, Uuid);
    EXPECT_EQ(read.contentKind, 4);
    EXPECT_EQ(read.provenanceKey, 0x01020304);
    EXPECT_EQ(read.projectType, 2);
    EXPECT_EQ(read.editionId, 3);
    EXPECT_TRUE(error.isEmpty());
}

TEST(ProjectFileHeader, ReadsEveryVersionAndRefusesDamage)
{
    const QByteArray uuid = Uuid.toRfc4122();
    struct Row
    {
        const char* what;
        QByteArray data;
        int result;
        const char* message;
        int projectType;
        int editionId;
        int contentKind;
        int provenanceKey;
    };
    // Each version adds to the end of the one before, hence the sizes 22, 23, 27, 28 and 29;
    // fields that a version lacks get defaults. In the row with negative bytes the fields are FF
    // for the kind, FF FF FF FE for the key, 02 for the type and 80 for the edition, which read as
    // -1, -2, 2 and -128.
    const Row rows[] = {
        {"version 0: 22 bytes, type 1, edition 0", bytes({0x44, 0x6F, 0x6C, 0x6B, 0, 0}) + uuid, 22, "", 1, 0, 0, 0},
        {"version 1 adds the content kind", bytes({0x44, 0x6F, 0x6C, 0x6B, 0, 1}) + uuid + bytes({4}), 23, "", 1, 0, 4, 0},
        {"version 2 adds the provenance key", bytes({0x44, 0x6F, 0x6C, 0x6B, 0, 2}) + uuid + bytes({0, 0, 0, 1, 0}), 27, "", 1,
         0, 0, 256},
        {"version 3 with type 2 is edition 1", bytes({0x44, 0x6F, 0x6C, 0x6B, 0, 3}) + uuid + bytes({0, 0, 0, 0, 0, 2}), 28,
         "", 2, 1, 0, 0},
        {"version 3 with type 5 is edition 0", bytes({0x44, 0x6F, 0x6C, 0x6B, 0, 3}) + uuid + bytes({0, 0, 0, 0, 0, 5}), 28,
         "", 5, 0, 0, 0},
        {"negative bytes stay signed", bytes({0x44, 0x6F, 0x6C, 0x6B, 0, 4}) + uuid + bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x02, 0x80}),
         29, "", 2, -128, -1, -2},
        {"version 5 is too new", bytes({0x44, 0x6F, 0x6C, 0x6B, 0, 5}) + uuid + bytes({0, 0, 0, 0, 0, 2, 1}), -1,
         "File format is too new", 0, 0, 0, 0},
        {"version 65535 is too new (unsigned)", bytes({0x44, 0x6F, 0x6C, 0x6B, 0xFF, 0xFF}) + uuid, -1,
         "File format is too new", 0, 0, 0, 0},
        {"wrong magic", bytes({0x44, 0x6F, 0x6C, 0x6C, 0, 4}) + uuid, -1, "Unrecognised file format", 0, 0, 0, 0},
        {"shorter than 22 bytes", bytes({0x44, 0x6F, 0x6C, 0x6B, 0, 0}) + uuid.left(15), -2, "", 0, 0, 0, 0},
        {"only part of the magic", bytes({0x44, 0x6F}), -2, "", 0, 0, 0, 0},
        {"version 4 without its edition byte", Written.left(28), -2, "", 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        ProjectFileHeader header;
        QString error;
        EXPECT_EQ(readHeader(row.data, header, error), row.result) << row.what;
        EXPECT_EQ(error, QLatin1String(row.message)) << row.what;
        // The fields are compared only after a successful read; for a refused header the zeros in
        // the row are fillers.
        if (row.result > 0) {
            EXPECT_EQ(header.projectUuid, Uuid) << row.what;
            EXPECT_EQ(header.projectType, row.projectType) << row.what;
            EXPECT_EQ(header.editionId, row.editionId) << row.what;
            EXPECT_EQ(header.contentKind, row.contentKind) << row.what;
            EXPECT_EQ(header.provenanceKey, row.provenanceKey) << row.what;
        }
    }
}

TEST(EditionConstants, NamesAndCopies)
{
    // The index is the edition id. Ids 1 to 4 have names; 0 and numbers outside the range,
    // negative ones included, give "unknown".
    const char* names[] = {"unknown", "Orvane Vantix", "Quillon Lomba", "Brevan DMX Calvent", "Trelvo Create", "unknown"};
    for (int id = 0; id <= 5; ++id)
        EXPECT_EQ(EditionConstants::editionName(id), QLatin1String(names[id])) << id;
    EXPECT_EQ(EditionConstants::editionName(9), QStringLiteral("unknown"));
    EXPECT_EQ(EditionConstants::editionName(-1), QStringLiteral("unknown"));
    EXPECT_EQ(EditionConstants::applicationName, EditionConstants::productName);
    EXPECT_EQ(QString(EditionConstants::applicationName), QStringLiteral("Vantix"));
    EXPECT_EQ(EditionConstants::projectFileExtension, QLatin1String("vnproj"));
    EXPECT_EQ(QString(EditionConstants::settingsSystemName), QStringLiteral("VantixSystem"));
}

} // namespace project_file_header_test
