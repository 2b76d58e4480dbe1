/*
 * Keeps track of the open scene and signals when another one is opened or the scene is closed.
 */
#include "editors/scene_editor.h"

#include "archive/typed_access.h"
#include "scenes/scene.h"

SceneEditor::SceneEditor(QObject* parent) : QObject(parent) {}

void SceneEditor::setCurrentScene(Archive::ObjectId sceneId)
{
    const Archive::ObjectId current = m_current ? m_current->id : Archive::INVALID_OBJECT;
    if (sceneId == current)
        return;
    if (sceneId == Archive::INVALID_OBJECT) {
        m_current.reset();
    } else {
        CurrentScene scene;
        scene.id = sceneId;
        // A scene that cannot be read still becomes current, with type 0xFF and space -1.
        if (const auto stored = Archive::get<Scene>(sceneId)) {
            scene.type = stored->type;
            scene.spaceId = int32_t(stored->location.spaceId);
        }
        m_current = scene;
    }
    // Sent after m_current is updated, so slots that call currentScene() see the new scene.
    emit currentSceneChanged(sceneId);
}
