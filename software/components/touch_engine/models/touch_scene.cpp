/*
 * Turns scene recalls and state reports into signals, filtering out repeated states.
 */
#include "models/touch_scene.h"

#include <QtCore/QDebug>

namespace Touch {

Scene::Scene(SceneId id, const UserObjectId& numberAndName, int spaceId, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_number(numberAndName.number())
    , m_name(numberAndName.name())
    , m_spaceId(spaceId)
{
}

void Scene::activate()
{
    emit activated();
    qDebug("Scene \"%d: %s\" activated", int(m_id), m_name.toUtf8().constData());
}

void Scene::setState(SceneState state)
{
    if (state == m_state)
        return;
    // Stored before the signal, so a slot that reads state() gets the new value.
    m_state = state;
    emit stateChanged(state);
}

} // namespace Touch
