#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include "archive/archive_ids.h"
#include "playback/engine_events.h"

namespace Archive {
template <class T>
struct ArrayChange;
} // namespace Archive

class Scene;
class SceneEditor;
class ZelvoStateMachine;

// Which scenes are "on" now, for the scene lists and canvas items that show it. In the
// project simulation it mirrors the playback engine (each space's current scene, active,
// modified or overridden); in the scene editor it marks the scene being edited; in every
// other editor state all scenes are off. One state byte per scene id below SCENE_COUNT;
// higher ids are never reported. The engine owns one and feeds it the engine's
// space-state events and the scene array's changes. GUI thread only.
class SceneStateMonitor : public QObject
{
    Q_OBJECT

public:
    static constexpr size_t SCENE_COUNT = 500;

    enum Mode : int32_t
    {
        NoMode = 0,
        ProjectSimulationMode = 1,
        SceneEditorMode = 2,
    };

    // The scene editor is made after the monitor: asked for it each time the scene editor
    // mode is entered, and may answer null.
    using SceneEditorSource = std::function<SceneEditor*()>;

    // With a state machine, the mode follows its editor states ("ProjectSimulationActive"
    // and "SceneEditor"); without one (models tested alone) it stays NoMode.
    explicit SceneStateMonitor(ZelvoStateMachine* stateMachine = nullptr, SceneEditorSource sceneEditor = {});

    Mode mode() const { return m_mode; }
    // Every scene goes off (announced in ascending id order), then the table is filled
    // for the new mode. Nothing happens when the mode is unchanged.
    void setMode(Mode mode);

    // Inactive for an id outside the table.
    PlaybackAPI::SceneState sceneState(Archive::ObjectId sceneId) const;
    // Announces the scene when its state differs from the one kept; ids outside the table
    // are ignored.
    void setSceneState(Archive::ObjectId sceneId, PlaybackAPI::SceneState state);
    // Every scene back to inactive, each one that was not announced.
    void reset();

    // The engine's space states, in the project simulation only.
    void onSpaceStatesChanged(const PlaybackAPI::SpaceStatesChangeEvent& event);
    // A removed scene that was on goes off.
    void onScenesChanged(const Archive::ArrayChange<Scene>& changes);
    // The scene editor's scene is the one scene on.
    void onEditedSceneChanged(Archive::ObjectId sceneId);

signals:
    void sceneStateChanged(Archive::ObjectId sceneId, PlaybackAPI::SceneState state);

private:
    void readSpaceStates();

    SceneEditorSource m_sceneEditor;
    Mode m_mode = NoMode;
    std::array<uint8_t, SCENE_COUNT> m_states{};
    QMetaObject::Connection m_editorConnection;
};
