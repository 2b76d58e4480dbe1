#include "integrations/kvessa_scenes.h"

#include "stream/stream_containers.h"

void KVessaScenes::read(InStream& in)
{
    in >> sceneNumbers;
}

void KVessaScenes::write(OutStream& out) const
{
    out << sceneNumbers;
}
