#include "output/id_set.h"

#include "stream/stream_containers.h"

void readIdSet(InStream& in, IdSet& ids)
{
    in >> ids;
}

void writeIdSet(OutStream& out, const IdSet& ids)
{
    out << ids;
}
