#include "appengine/scene_state_monitor.h"

SceneStateMonitor::SceneStateMonitor(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<PlaybackAPI::SceneState>("PlaybackAPI::SceneState");
}

PlaybackAPI::SceneState SceneStateMonitor::sceneState(Archive::ObjectId sceneId) const
{
    if (sceneId >= SCENE_COUNT)
        return PlaybackAPI::Inactive;
    return PlaybackAPI::SceneState(m_states[sceneId]);
}

void SceneStateMonitor::setSceneState(Archive::ObjectId sceneId, PlaybackAPI::SceneState state)
{
    if (sceneId >= SCENE_COUNT || m_states[sceneId] == uint8_t(state))
        return;
    m_states[sceneId] = uint8_t(state);
    emit sceneStateChanged(sceneId, state);
}

void SceneStateMonitor::reset()
{
    for (size_t id = 0; id < SCENE_COUNT; ++id)
        setSceneState(Archive::ObjectId(id), PlaybackAPI::Inactive);
}
