#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "core/software_version.h"
#include "io/file_archive.h"
#include "project/project_file_header.h"
#include "project/save_info.h"
#include "stream/binary_out_stream.h"

// Project files built byte by byte, for the tests of what opening or downloading a file that
// is no good project does, and of the older project files that open whole.
namespace project_file_test {

// Big-endian values as the binary object stream holds them, so that an object's fields are
// written one by one in the order its stream form of a version lists them.
class StreamBytes
{
public:
    StreamBytes& u8(uint32_t value)
    {
        m_bytes.append(char(value & 0xFF));
        return *this;
    }
    StreamBytes& u16(uint32_t value) { return u8(value >> 8).u8(value); }
    StreamBytes& u32(uint32_t value) { return u16(value >> 16).u16(value); }
    StreamBytes& tag(int typeNumber) { return u16(uint32_t(typeNumber)); }
    // A QString: its byte length, then UTF-16 big-endian.
    StreamBytes& string(const QString& text)
    {
        u32(uint32_t(text.size() * 2));
        for (const QChar c : text)
            u16(c.unicode());
        return *this;
    }
    // A vector, list, set or map with no element: its kind's tag and the count 0.
    StreamBytes& empty(int kindTag) { return tag(kindTag).u32(0); }
    StreamBytes& append(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }

    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// One object of an array file: its ObjectId, its class's number and the fields of its stream
// form.
struct StoredObject
{
    quint32 objectId;
    int typeNumber;
    QByteArray fields;
};

// An array file of a binary database as a program writing that stream version saves it: the
// stream's magic, version and (null) header block, then the array element with each slot's
// ObjectId, sequence word, commit time and framed object.
inline QByteArray arrayFileOf(uint16_t version, const std::vector<StoredObject>& objects)
{
    StreamBytes bytes;
    bytes.u32(0x5C5CFF33u).u32(0x5C5C33FFu).u16(version).u32(0xFFFFFFFFu);
    bytes.tag(51).u32(uint32_t(objects.size()));
    for (const StoredObject& object : objects) {
        // A first addition, committed at a fixed time.
        bytes.tag(52).u32(object.objectId).u32(0x01000001u).u32(1000);
        bytes.tag(object.typeNumber).append(object.fields);
    }
    return bytes;
}

// The header file of a project's database folder, as the program of the version saves it: the
// record of the saving program, then the file's and the save's uuids.
inline QByteArray databaseHeaderOf(const SoftwareVersion& savedBy)
{
    SaveInfo info;
    info.softwareVersion = savedBy;
    info.sourceRevision = QStringLiteral("older");
    info.buildDate = QStringLiteral("2020-01-01");
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << info.toBytes() << QUuid::createUuid() << QUuid::createUuid();
    return bytes;
}

// The header bytes given in front of a tar.gz of the entries (a name ending in "/" is a
// folder); empty when the archive could not be written.
inline QByteArray archivedAfter(const QByteArray& header, const std::vector<std::pair<QString, QByteArray>>& entries)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    bytes.write(header);
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &bytes, FileArchive::TarGzip))
        return QByteArray();
    for (const auto& [name, data] : entries) {
        if (!archive.addData(data, name))
            return QByteArray();
    }
    return archive.close() ? bytes.data() : QByteArray();
}

// A project file's header of the edition in front of a tar.gz of the entries (a name ending
// in "/" is a folder); empty when the archive could not be written.
inline QByteArray projectFileOf(int8_t editionId, const std::vector<std::pair<QString, QByteArray>>& entries)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    ProjectFileHeader header;
    header.projectUuid = QUuid::createUuid();
    header.projectType = ProjectFileHeader::PELLIX_PROJECT_TYPE;
    header.editionId = editionId;
    header.write(bytes);
    return archivedAfter(bytes.data(), entries);
}

// The files a project file's archive holds, unpacked under scratch: each file's path in the
// archive and its bytes; empty when the archive could not be unpacked.
inline std::vector<std::pair<QString, QByteArray>> entriesOf(const QByteArray& file, const QString& scratch)
{
    QByteArray packed = file.mid(ProjectFileHeader::WRITTEN_SIZE);
    QBuffer in(&packed);
    in.open(QIODevice::ReadOnly);
    FileArchive reader;
    if (!reader.open(FileArchive::Read, &in, FileArchive::TarGzip) || !reader.extractAll(scratch))
        return {};
    reader.close();
    std::vector<std::pair<QString, QByteArray>> entries;
    QDirIterator files(scratch, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile read(files.next());
        if (!read.open(QIODevice::ReadOnly))
            return {};
        entries.emplace_back(QDir(scratch).relativeFilePath(read.fileName()), read.readAll());
    }
    return entries;
}

// A project file whose every array of its database says the stream version, as a newer
// program (or an older one) saves it; empty when it could not be made.
inline QByteArray withDatabaseVersion(const QByteArray& file, const QString& scratch, uint16_t version,
                                      std::optional<SoftwareVersion> savedBy = std::nullopt)
{
    QByteArray packed = file.mid(ProjectFileHeader::WRITTEN_SIZE);
    QBuffer in(&packed);
    in.open(QIODevice::ReadOnly);
    FileArchive reader;
    if (!reader.open(FileArchive::Read, &in, FileArchive::TarGzip) || !reader.extractAll(scratch))
        return QByteArray();
    reader.close();
    std::vector<std::pair<QString, QByteArray>> entries;
    QDirIterator files(scratch, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QByteArray magic;
    QDataStream(&magic, QIODevice::WriteOnly) << quint64(BinaryOutStream::MAGIC);
    int newer = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile read(path);
        if (!read.open(QIODevice::ReadOnly))
            return QByteArray();
        QByteArray bytes = read.readAll();
        if (bytes.startsWith(magic) && bytes.size() > magic.size() + 2) {
            bytes[magic.size()] = char(version >> 8);
            bytes[magic.size() + 1] = char(version & 0xff);
            ++newer;
        }
        if (savedBy && QFileInfo(path).fileName() == QStringLiteral(".pellix_project")) {
            // The header file: the record of the saving program, then the file's two uuids.
            QDataStream header(bytes);
            QByteArray record;
            QUuid fileUuid;
            QUuid saveUuid;
            header >> record >> fileUuid >> saveUuid;
            SaveInfo info;
            QDataStream recordIn(record);
            if (header.status() != QDataStream::Ok || !SaveInfo::read(recordIn, info))
                return QByteArray();
            info.softwareVersion = *savedBy;
            bytes.clear();
            QDataStream written(&bytes, QIODevice::WriteOnly);
            written << info.toBytes() << fileUuid << saveUuid;
        }
        entries.emplace_back(QDir(scratch).relativeFilePath(path), bytes);
    }
    if (newer == 0)
        return QByteArray();
    return archivedAfter(file.left(ProjectFileHeader::WRITTEN_SIZE), entries);
}

} // namespace project_file_test
