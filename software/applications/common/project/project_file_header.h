#pragma once

#include <cstdint>

#include <QtCore/QString>
#include <QtCore/QUuid>

class QIODevice;

// The fixed-layout header in front of every project file and of project content written
// for a controller; the packed working folder follows it directly. Big-endian:
//
//   offset  size  field                         from header version
//    0       4    magic "Dolk" (44 6F 6C 6B)     0
//    4       2    version                        0
//    6      16    project UUID, RFC 4122 order    0
//   22       1    content kind                   1
//   23       4    provenance key                 2
//   27       1    project type                   3
//   28       1    edition id                     4
//
// The writer always writes version 4 (29 bytes); readers accept versions 0 to 4.
struct ProjectFileHeader
{
    static constexpr uint32_t MAGIC = 0x446F6C6Bu;
    static constexpr uint16_t WRITTEN_VERSION = 4;
    static constexpr int WRITTEN_SIZE = 29;
    // Project type of this product family's projects.
    static constexpr int8_t PELLIX_PROJECT_TYPE = 2;
    // Content kind of project content written for a controller.
    static constexpr int8_t CONTROLLER_CONTENT = 4;

    ProjectFileHeader() = default;

    // Reads from the device's position: the header bytes consumed (22 to 29); -1 for a
    // format error with the reason in errorText; -2 when the device ends inside the
    // header (errorText untouched).
    int read(QIODevice& device, QString& errorText);
    // Writes the version-4 header at the device's position. A failed write surfaces when
    // the file is committed.
    bool write(QIODevice& device) const;

    // The header version found in the file that was read; writing does not change it.
    uint16_t version = 0;
    QUuid projectUuid;
    // Stored without interpretation: 0 editor projects, 4 controller content.
    int8_t contentKind = 0;
    // Key of the newest provenance record when the project was saved.
    int32_t provenanceKey = 0;
    int8_t projectType = 0;
    int8_t editionId = 0;
};
