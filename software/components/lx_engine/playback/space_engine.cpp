#include "playback/space_engine.h"

PlaybackAPI::SpaceState SpaceEngine::spaceState(int32_t index) const
{
    if (index < 0 || index >= SPACE_COUNT)
        return {};
    std::lock_guard lock(m_stateMutex);
    return m_spaceStates[index];
}

std::vector<int32_t> SpaceEngine::sceneIds(int32_t spaceId) const
{
    if (spaceId < 0 || spaceId >= SPACE_COUNT)
        return {};
    std::lock_guard lock(m_stateMutex);
    return m_sceneIds[spaceId];
}
