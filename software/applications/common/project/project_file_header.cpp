/*
 * Decodes and encodes the project header field by field through a QDataStream, whose default byte
 * order is big-endian. Reading checks each field before storing it, so a failed read keeps the
 * members assigned up to that point and leaves the rest as they were. The version found decides
 * which later fields exist; writing ignores it and emits the full layout.
 */
#include "project/project_file_header.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

namespace project_file_header_detail {

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// 0 while the stream is good; -2 when it read past the end of the data; -1 with the
// parse message for any other failure.
int streamResult(const QDataStream& stream, QString& errorText)
{
    switch (stream.status()) {
    case QDataStream::Ok:
        return 0;
    case QDataStream::ReadPastEnd:
        return -2;
    default:
        errorText = tr("Error parsing file header");
        return -1;
    }
}

} // namespace project_file_header_detail

int ProjectFileHeader::read(QIODevice& device, QString& errorText)
{
    using project_file_header_detail::streamResult;
    using project_file_header_detail::tr;
    QDataStream in(&device);

    quint32 magic = 0;
    in >> magic;
    if (const int bad = streamResult(in, errorText))
        return bad;
    if (magic != MAGIC) {
        errorText = tr("Unrecognised file format");
        return -1;
    }

    quint16 headerVersion = 0;
    in >> headerVersion;
    if (const int bad = streamResult(in, errorText))
        return bad;
    if (headerVersion > WRITTEN_VERSION) {
        errorText = tr("File format is too new");
        return -1;
    }
    version = headerVersion;

    char uuidBytes[16];
    // The byte count is judged here instead of the stream status: negative is a read failure,
    // fewer than 16 a truncated file.
    const int uuidCount = in.readRawData(uuidBytes, int(sizeof uuidBytes));
    if (uuidCount < 0) {
        errorText = tr("Error parsing file header");
        return -1;
    }
    if (uuidCount < int(sizeof uuidBytes))
        return -2;
    projectUuid = QUuid::fromRfc4122(QByteArrayView(uuidBytes, sizeof uuidBytes));
    // Magic 4, version 2 and UUID 16 bytes; the optional fields raise this to 23, 27, 28 and 29.
    int count = 22;

    if (version >= 1) {
        qint8 kind = 0;
        in >> kind;
        if (const int bad = streamResult(in, errorText))
            return bad;
        contentKind = kind;
        count += 1;
    }
    if (version >= 2) {
        qint32 key = 0;
        in >> key;
        if (const int bad = streamResult(in, errorText))
            return bad;
        provenanceKey = key;
        count += 4;
    }
    if (version >= 3) {
        qint8 type = 0;
        in >> type;
        if (const int bad = streamResult(in, errorText))
            return bad;
        projectType = type;
        count += 1;
    } else {
        projectType = 1;
    }
    if (version >= 4) {
        qint8 edition = 0;
        in >> edition;
        if (const int bad = streamResult(in, errorText))
            return bad;
        editionId = edition;
        count += 1;
    } else {
        // A version 3 header of type 2 gives edition 1; below version 3 the type was just set to
        // 1, so the edition is 0.
        editionId = projectType == PELLIX_PROJECT_TYPE ? 1 : 0;
    }
    return count;
}

bool ProjectFileHeader::write(QIODevice& device) const
{
    QDataStream out(&device);
    out << quint32(MAGIC) << quint16(WRITTEN_VERSION);
    const QByteArray uuid = projectUuid.toRfc4122();
    // Raw bytes, because streaming the QByteArray with << would put a length in front of them.
    out.writeRawData(uuid.constData(), int(uuid.size()));
    out << qint8(contentKind) << qint32(provenanceKey) << qint8(projectType) << qint8(editionId);
    return true;
}
