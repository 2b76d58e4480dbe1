/*
 * Forwards a theme's reads and its activate() call to a shared engine scene and re-emits that
 * scene's state changes in the V1 enum, with fixed answers when no scene is held.
 */
#include "v1/qml_scene.h"

#include "models/touch_scene.h"

namespace Touch::V1 {

QmlScene::QmlScene(QObject* parent)
    : QObject(parent)
{
}

QmlScene::QmlScene(std::shared_ptr<Scene> scene, QObject* parent)
    : QObject(parent)
    , m_scene(std::move(scene))
{
    if (m_scene) {
        // Passing this as context ends the connection with the wrapper, even while other owners
        // keep the scene alive.
        connect(m_scene.get(), &Scene::stateChanged, this,
                [this](Touch::SceneState state) { emit stateChanged(toV1SceneState(state)); });
    }
}

QmlScene::~QmlScene() = default;

QString QmlScene::name() const
{
    return m_scene ? m_scene->name() : QString();
}

int QmlScene::number() const
{
    return m_scene ? m_scene->number() : -1;
}

SceneState QmlScene::state() const
{
    return m_scene ? toV1SceneState(m_scene->state()) : SceneState::Disabled;
}

void QmlScene::activate()
{
    if (m_scene)
        m_scene->activate();
}

} // namespace Touch::V1
