#pragma once

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "core/software_version.h"

class QDataStream;

// The software that wrote a database, kept by the object database as the opaque bytes of
// its marker file ".pellix_project". A Qt data stream (big-endian) of, in order: record
// version (signed 32-bit), the software version as a byte array of its four bytes, from
// version 1 the source revision and from version 2 the build date ("Dec  7 2026").
struct SaveInfo
{
    static constexpr int32_t RECORD_VERSION = 2;

    int32_t recordVersion = RECORD_VERSION;
    SoftwareVersion softwareVersion;
    QString sourceRevision;
    QString buildDate;

    // The record of this build.
    static SaveInfo current();
    // Replaces the descriptor's bytes with the record of this build.
    static void write(QByteArray& descriptor);
    // Writes this record, whatever its recordVersion says, with version 2.
    QByteArray toBytes() const;
    // Reads the fields the record's version holds; false when the stream ended early or
    // the record is damaged (the fields read so far are kept).
    static bool read(QDataStream& stream, SaveInfo& info);
};
