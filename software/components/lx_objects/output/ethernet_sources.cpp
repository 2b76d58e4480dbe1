/*
 * Streams the sources as a count byte, then kind, address and port of each in array order.
 */
#include "output/ethernet_sources.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void EthernetSources::read(InStream& in)
{
    // Always five records, whatever count the stream gives.
    quint8 count = 0;
    in >> count;
    for (Source& source : sources)
        in >> source.kind >> source.address >> source.port;
}

void EthernetSources::write(OutStream& out) const
{
    // Reading consumes this byte to reach the first record.
    out << quint8(SOURCE_COUNT);
    for (const Source& source : sources)
        out << quint8(source.kind) << quint32(source.address) << quint16(source.port);
}
