/*
 * Streams a module's package description and the people named in it; the writer puts out every
 * field, while the reader asks the stream's version before taking the later ones.
 */
#include "io_modules/iom_package.h"

#include <QtCore/QByteArray>

#include "stream/software_version_stream.h"
#include "stream/stream_containers.h"

void IoMContributor::read(InStream& in)
{
    QByteArray encodedUrl;
    in >> name >> email >> encodedUrl;
    url = QUrl::fromEncoded(encodedUrl, QUrl::TolerantMode);
}

void IoMContributor::write(OutStream& out) const
{
    out << name << email << url.toEncoded(QUrl::FullyEncoded);
}

void IoMPackage::read(InStream& in)
{
    const uint16_t streamVersion = in.version();
    in >> uuid >> version >> apiVersion >> packageWord >> name >> text2;
    Archive::readFramed(in, author);
    in >> contributors >> text5 >> mainScript;
    // The checks follow the order of the fields in the stream, not the order of the versions: a
    // version 140 stream has fileNames but no moduleMainScript.
    if (streamVersion >= 150)
        in >> moduleMainScript;
    if (streamVersion >= 130)
        in >> fileNames;
    if (streamVersion >= 300)
        in >> text3 >> text4;
}

void IoMPackage::write(OutStream& out) const
{
    out << uuid << version << apiVersion << packageWord << name << text2;
    Archive::writeFramed(out, author);
    out << contributors << text5 << mainScript << moduleMainScript << fileNames << text3 << text4;
}
