/*
 * Streams a scene as its name and level map, and looks up one fixture's level in that map.
 */
#include "dali/dali_scene.h"

#include "stream/stream_containers.h"

void DaliScene::read(InStream& in)
{
    in >> name >> levels;
}

void DaliScene::write(OutStream& out) const
{
    out << name << levels;
}

uint8_t DaliScene::level(uint32_t fixtureId) const
{
    // An absent fixture gives 255, while a stored level of 0 comes back as 0.
    const auto found = levels.find(fixtureId);
    return found == levels.end() ? MASK : found->second;
}
