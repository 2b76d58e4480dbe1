#pragma once

#include <utility>
#include <vector>

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "io/file_archive.h"
#include "project/project_file_header.h"
#include "stream/binary_out_stream.h"

// Project files built byte by byte, for the tests of what opening or downloading a file that
// is no good project does.
namespace project_file_test {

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
inline QByteArray withDatabaseVersion(const QByteArray& file, const QString& scratch, uint16_t version)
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
        entries.emplace_back(QDir(scratch).relativeFilePath(path), bytes);
    }
    if (newer == 0)
        return QByteArray();
    return archivedAfter(file.left(ProjectFileHeader::WRITTEN_SIZE), entries);
}

} // namespace project_file_test
