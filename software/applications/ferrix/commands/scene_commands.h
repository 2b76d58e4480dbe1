#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "appengine/services/editing_context.h"
#include "commands/zelvo_undo_command.h"
#include "output/space_location.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "stream/bitvector.h"

class QObject;
class SceneEditingHooks;
class ZelvoPreferences;
class ZelvoPresetLibrary;

// The user's default fade time of new scenes in ms (2000 without preferences).
int32_t defaultSceneFadeTime(const ZelvoPreferences* preferences);

// The scene-editing hooks as they are when a command runs: they are set and cleared while
// commands exist. An empty source, or a null answer, means there are none.
using SceneEditingHooksSource = std::function<SceneEditingHooks*()>;

// What the commands that place a new scene read besides the editing context: the hooks,
// the preset library that gives a new dynamic scene its template and the preferences that
// give a new scene its fade time (either may be null), and the owner of the wait before
// a new scene opens in the editor, which is dropped with it (null: the application).
struct SceneCommandMembers
{
    SceneEditingHooksSource hooks;
    const ZelvoPresetLibrary* presetLibrary = nullptr;
    const ZelvoPreferences* preferences = nullptr;
    QObject* idleWaitOwner = nullptr;
};

// The base of the commands that place a new scene: the capacity checks of prepare, the
// first run that creates the scene (capture and replay afterwards), and the selection,
// the painter's release and the announcement around the runs.
class AbstractCreateSceneCommand : public ZelvoUndoCommand
{
public:
    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    // -1 until the first run.
    int32_t sceneId() const { return m_sceneId; }
    int32_t sceneType() const { return m_type; }

protected:
    AbstractCreateSceneCommand(const QString& title, int32_t type, const SpaceLocation& location,
                               const EditingContext& editing, const SceneCommandMembers& members);

    const SceneCommandMembers& members() const { return m_members; }

    // A check of the subclass beyond the base's; the default accepts.
    virtual bool checkCapacity();
    // After the first run, once the scene is selected.
    virtual void onSceneCreation(uint32_t sceneId);
    // Creates the scene inside the run's edit context; answers its id.
    virtual int32_t createScene(int32_t type, const SpaceLocation& location, TimelineBuildMap& builds) = 0;

private:
    SceneCommandMembers m_members;
    int32_t m_sceneId = -1;
    int32_t m_type;
    SpaceLocation m_location;
    TimelineBuildMap m_builds;
    UndoSnapshot m_snapshot;
};

// A new static, dynamic or timeline scene at a location, fading in the user's default
// fade time; optionally opened in the scene editor once the builder is idle.
class CreateSceneCommand : public AbstractCreateSceneCommand
{
public:
    CreateSceneCommand(int32_t type, const SpaceLocation& location, bool openEditor, const EditingContext& editing,
                       const SceneCommandMembers& members);

    // In ms.
    int32_t fadeTime() const { return m_fadeTime; }

protected:
    void onSceneCreation(uint32_t sceneId) override;
    int32_t createScene(int32_t type, const SpaceLocation& location, TimelineBuildMap& builds) override;

private:
    int32_t m_fadeTime;
    bool m_openEditor;
};

// A copy of a scene, with copies of its content, at another location.
class CopySceneCommand : public AbstractCreateSceneCommand
{
public:
    CopySceneCommand(int32_t sourceSceneId, const SpaceLocation& location, const EditingContext& editing,
                     const SceneCommandMembers& members);

protected:
    bool checkCapacity() override;
    void onSceneCreation(uint32_t sceneId) override;
    int32_t createScene(int32_t type, const SpaceLocation& location, TimelineBuildMap& builds) override;

private:
    int32_t m_sourceSceneId;
};

// Deletes scenes with their content and every reference to them.
class DeleteSceneCommand : public ZelvoUndoCommand
{
public:
    DeleteSceneCommand(const bitvector& scenes, const EditingContext& editing, SceneEditingHooksSource hooks);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

private:
    SceneEditingHooksSource m_hooks;
    bitvector m_scenes;
    TimelineBuildMap m_builds;
    UndoSnapshot m_snapshot;
};

// Sets the fade time of static scenes (and the scenes spaces own) and dynamic scenes;
// timeline scenes have none. Each run exchanges the stored fades with the project's.
// Merges with a newer command on the same scenes, so that a run of edits is one step.
class SetSceneFadeTimeCommand : public ArchiveCommand
{
public:
    // A dynamic scene's fades: its timeline's, and its first element's, in ms.
    struct DynamicFade
    {
        int64_t timeline = 0;
        int64_t element = 0;
    };

    SetSceneFadeTimeCommand(const bitvector& scenes, int64_t fadeTime);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override;
    void apply() override { swap(); }
    void revert() override { swap(); }
    void afterEdit() override;

    // Static-scene id to its fade in 10 ms units; timeline id to its fades.
    const std::map<int32_t, int32_t>& staticFades() const { return m_staticFades; }
    const std::map<int32_t, DynamicFade>& dynamicFades() const { return m_dynamicFades; }

private:
    void swap();

    std::map<int32_t, int32_t> m_staticFades;
    std::map<int32_t, DynamicFade> m_dynamicFades;
    TimelineBuildMap m_builds;
};
