#pragma once

#include <utility>
#include <vector>

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "io/file_archive.h"
#include "project/project_file_header.h"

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

} // namespace project_file_test
