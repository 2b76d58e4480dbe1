#pragma once

#include <cstdint>
#include <optional>

#include <QtCore/QObject>

#include "archive/archive_ids.h"

// The scene editor as the plan tools see it: which scene is open, with its type and its
// space, and a signal whenever that changes. The editor that opens and edits scenes sets
// the current scene through setCurrentScene.
//
// GUI thread only.
class SceneEditor : public QObject
{
    Q_OBJECT

public:
    struct CurrentScene
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        // Scene::Type; 0xFF when the scene could not be read.
        uint8_t type = 0xFF;
        int32_t spaceId = -1;
    };

    explicit SceneEditor(QObject* parent = nullptr);

    // Nothing while no scene is open.
    const std::optional<CurrentScene>& currentScene() const { return m_current; }
    // INVALID_OBJECT closes the scene. Reads the scene's type and space from the project
    // and announces the change; the same scene again announces nothing.
    void setCurrentScene(Archive::ObjectId sceneId);

signals:
    // INVALID_OBJECT when no scene is open.
    void currentSceneChanged(Archive::ObjectId sceneId);

private:
    std::optional<CurrentScene> m_current;
};
