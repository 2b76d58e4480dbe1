/*
 * Keeps a table of scene states in step with the current mode and signals each change. The state
 * machine's enter and exit signals drive setMode(), which clears the table and then either reads
 * the spaces or listens to the scene editor. Engine events, scene removals and editor changes then
 * update single entries. These paths all end in setSceneState(), the one place that writes the
 * table and emits, so a listener hears only real changes.
 */
#include "appengine/scene_state_monitor.h"

#include "appengine/scene_editor.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/array_change.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "playback/playback_api.h"
#include "scenes/scene.h"
#include "korvel_widgets/state/korvel_state.h"

namespace {

// How a space shows its current scene.
PlaybackAPI::SceneState stateOfSpace(const PlaybackAPI::SpaceState& space)
{
    // Overridden is tested first, so a space that is both overridden and modified shows as
    // Overridden.
    if (space.overridden)
        return PlaybackAPI::Overridden;
    if (space.modified)
        return PlaybackAPI::Modified;
    return PlaybackAPI::Active;
}

} // namespace

SceneStateMonitor::SceneStateMonitor(ZelvoStateMachine* machine, SceneEditorSource sceneEditor)
    : m_sceneEditor(std::move(sceneEditor))
{
    qRegisterMetaType<PlaybackAPI::SceneState>("PlaybackAPI::SceneState");
    if (!machine)
        return;
    QAbstractState* simulation = machine->projectSimulationActive();
    QAbstractState* editor = machine->sceneEditor();
    connect(simulation, &QAbstractState::entered, this, [this] { setMode(ProjectSimulationMode); });
    connect(simulation, &QAbstractState::exited, this, [this] { setMode(NoMode); });
    connect(editor, &QAbstractState::entered, this, [this] { setMode(SceneEditorMode); });
    connect(editor, &QAbstractState::exited, this, [this] { setMode(NoMode); });
}

void SceneStateMonitor::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    const Mode previous = m_mode;
    // Stored before reset(), so that a slot called by its signals already reads the new mode.
    m_mode = mode;
    // onEditedSceneChanged() does not check the mode, so a connection left open would go on
    // marking scenes after the scene editor mode has ended.
    if (previous == SceneEditorMode)
        disconnect(m_editorConnection);
    reset();
    if (mode == ProjectSimulationMode) {
        readSpaceStates();
    } else if (mode == SceneEditorMode) {
        if (SceneEditor* editor = m_sceneEditor ? m_sceneEditor() : nullptr)
            m_editorConnection = connect(editor, &SceneEditor::currentSceneChanged, this,
                                         &SceneStateMonitor::onEditedSceneChanged);
    }
}

void SceneStateMonitor::readSpaceStates()
{
    for (auto it = Archive::iterate<Space>(); it.advance();) {
        const PlaybackAPI::SpaceState space = PlaybackAPI::spaceState(int32_t(it.current().objectId()));
        // A negative id means the space has no current scene; it must be skipped before the cast
        // to an object id.
        if (space.currentScene < 0)
            continue;
        setSceneState(Archive::ObjectId(space.currentScene), stateOfSpace(space));
    }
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
    // Written before the signal, so a slot that calls sceneState() gets the new value, and one
    // that sets the same state again returns at the check above.
    m_states[sceneId] = uint8_t(state);
    emit sceneStateChanged(sceneId, state);
}

void SceneStateMonitor::reset()
{
    for (size_t id = 0; id < SCENE_COUNT; ++id)
        setSceneState(Archive::ObjectId(id), PlaybackAPI::Inactive);
}

void SceneStateMonitor::onSpaceStatesChanged(const PlaybackAPI::SpaceStatesChangeEvent& event)
{
    // Outside the simulation the events are dropped, or they would overwrite the scene editor's
    // mark.
    if (m_mode != ProjectSimulationMode)
        return;
    for (const PlaybackAPI::SceneStateEntry& entry : event.entries)
        setSceneState(Archive::ObjectId(entry.scene), PlaybackAPI::SceneState(entry.state));
}

void SceneStateMonitor::onScenesChanged(const Archive::ArrayChange<Scene>& changes)
{
    for (const auto& removed : changes.removed)
        setSceneState(removed.objectId(), PlaybackAPI::Inactive);
}

void SceneStateMonitor::onEditedSceneChanged(Archive::ObjectId sceneId)
{
    // One pass in ascending order: going from scene 9 to scene 4 announces 4 as active before 9 as
    // inactive. An id outside the table matches nothing and turns every scene off.
    for (size_t id = 0; id < SCENE_COUNT; ++id)
        setSceneState(Archive::ObjectId(id), id == sceneId ? PlaybackAPI::Active : PlaybackAPI::Inactive);
}
