/*
 * Streams two kinds of patch record and defines their sort order. Both reads go through local
 * values and then assign a whole new record, so no field of the old one survives.
 */
#include "output/patch_record.h"

#include <tuple>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void PatchRecord::write(OutStream& out) const
{
    out << quint32(fixtureId) << quint32(patchGroup) << quint16(startChannel) << quint16(channelCount);
}

void PatchRecord::read(InStream& in)
{
    quint32 fixture = 0;
    quint32 group = 0;
    quint16 start = 0;
    quint16 count = 0;
    in >> fixture >> group >> start >> count;
    *this = PatchRecord(fixture, group, start, count);
}

bool operator<(const PatchRecord& a, const PatchRecord& b)
{
    return std::tie(a.fixtureId, a.startChannel, a.patchGroup, a.channelCount)
        < std::tie(b.fixtureId, b.startChannel, b.patchGroup, b.channelCount);
}

void ZmvPatchRecord::write(OutStream& out) const
{
    out << quint32(id) << quint32(value) << quint16(startChannel) << quint16(channelCount);
}

void ZmvPatchRecord::read(InStream& in)
{
    quint32 readId = 0;
    quint32 readValue = 0;
    quint16 start = 0;
    quint16 count = 0;
    in >> readId >> readValue >> start >> count;
    // A stored 1 becomes 0. The arithmetic is unsigned, so a stored 0 wraps to 0xFFFFFFFF, the id
    // of a default record.
    if (in.version() < 72)
        --readId;
    *this = ZmvPatchRecord(readId, readValue, start, count);
}

bool operator<(const ZmvPatchRecord& a, const ZmvPatchRecord& b)
{
    // channelCount takes no part here although operator== compares it, so two unequal records can
    // be equivalent in a sorted set.
    return std::tie(a.id, a.startChannel, a.value) < std::tie(b.id, b.startChannel, b.value);
}
