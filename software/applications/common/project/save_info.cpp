/*
 * Serialises the build's version details to a versioned byte record and parses such records back,
 * with toBytes() and read() keeping the same field order.
 */
#include "project/save_info.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

#include "project/build_info.h"

SaveInfo SaveInfo::current()
{
    SaveInfo info;
    info.softwareVersion = BuildInfo::softwareVersion();
    info.sourceRevision = BuildInfo::sourceRevision();
    info.buildDate = BuildInfo::buildDate();
    return info;
}

void SaveInfo::write(QByteArray& descriptor)
{
    descriptor = current().toBytes();
}

QByteArray SaveInfo::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(RECORD_VERSION) << softwareVersion.toByteArray() << sourceRevision << buildDate;
    return bytes;
}

bool SaveInfo::read(QDataStream& stream, SaveInfo& info)
{
    qint32 version = 0;
    QByteArray versionBytes;
    stream >> version >> versionBytes;
    // Checked before the first assignment, so a stream that fails here leaves info untouched.
    if (stream.status() != QDataStream::Ok)
        return false;
    info.recordVersion = version;
    info.softwareVersion = SoftwareVersion::fromByteArray(versionBytes);
    // Version 0 ends before this field and version 1 after it; a version above 2 is read like
    // version 2.
    if (version >= 1)
        stream >> info.sourceRevision;
    if (version > 1)
        stream >> info.buildDate;
    return stream.status() == QDataStream::Ok;
}
