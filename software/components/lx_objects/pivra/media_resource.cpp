/*
 * Streams a media resource and its three-part key. The key goes first as a framed record, the
 * other fields follow unframed, and each reader must keep the order of its writer.
 */
#include "pivra/media_resource.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace Pivra {

void MediaResourceKey::read(InStream& in)
{
    in >> first >> second >> third;
}

void MediaResourceKey::write(OutStream& out) const
{
    out << quint32(first) << quint32(second) << quint32(third);
}

void MediaResource::read(InStream& in)
{
    Archive::readFramed(in, key);
    in >> reference >> setting >> valueA >> uuid >> valueB >> text;
}

void MediaResource::write(OutStream& out) const
{
    Archive::writeFramed(out, key);
    out << quint32(reference) << quint32(setting) << quint32(valueA) << uuid << quint32(valueB) << text;
}

} // namespace Pivra
