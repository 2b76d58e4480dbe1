#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QtCore/QMetaObject>
#include <QtGui/QUndoStack>

#include "appengine/scene_editing_hooks.h"
#include "appengine/selection_filter.h"
#include "appengine/zelvo_state.h"
#include "archive/archive_ids.h"
#include "archive/edit_undo_data.h"
#include "archive/object_ptr.h"
#include "editor/editor.h"
#include "framebuilding/timeline_builder.h"
#include "korvel_widgets/commands/stackable_command.h"
#include "output/fixture_model_element.h"
#include "programming/look.h"
#include "stream/bitvector.h"

class ColourPalette;
class DirectColourEditor;
class IcmyEditor;
class QAction;
class Scene;
class SceneTransitionPropertyModel;
class SpaceMetaData;
class TimelineElementPainter;
class TimescaleModel;
class UndoManager;
class ZelvoPresetLibrary;
class ZelvoSelectionManager;
class ZelvoStateMachine;
class ZelvoTimelineElEditor;
class ZelvoTimelineRowModel;
struct RGBData;

// Serves the card that edits the extended colour functions (amber and white) of the look
// editor's selection.
class ExtendedFunctionEditor : public QObject
{
    Q_OBJECT

public:
    static constexpr int AMBER_FUNCTION = 5;
    static constexpr int WHITE_FUNCTION = 6;

    explicit ExtendedFunctionEditor(Editor* editor, QObject* parent = nullptr);

    // Which of amber and white the selection can edit; announces editableFunctionsChanged.
    void refresh();
    const bitvector& editableFunctions() const { return m_editable; }
    // What every chosen fixture that has the function takes its output from in place of a
    // level of its own (FixtureModelElement::derivationOf): a level set on the function
    // would reach none of them. None when one of them plays it as set, for the level then
    // reaches that one.
    FixtureModelElement::Derivation derivation(uint32_t functionId) const;

    void functionRanges(uint32_t functionId, std::vector<EditRangeInfo>& result) const;
    void distinctParameterValues(uint32_t functionId, std::vector<EditValue>& result) const;
    int32_t applyParameterValue(uint32_t functionId, EditValue value) const;
    int32_t knockOutFunction(uint32_t functionId) const;
    // The next change is an undo step of its own (Editor::startNewStep).
    void startNewStep() const;

signals:
    void editableFunctionsChanged();
    void valuesChanged();

private:
    Editor* m_editor;
    bitvector m_editable;
    std::map<uint32_t, FixtureModelElement::Derivation> m_derived;
};

// One change of the look inside a scene edit. Its first redo does nothing (the change is in
// the look editor already); undo and redo swap the look editor's look with the held one.
class ModifyEditorLookCommand : public StackableCommand
{
public:
    ModifyEditorLookCommand(Editor* editor, const Look& look, int sequenceNum);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    void redo() override;
    void undo() override;

private:
    Editor* m_editor;
    Look m_look;
    int m_sequenceNum;
    bool m_skipRedo = true;
};

// Opens one scene of the project for editing, keeps the edit on its own undo stack while it
// lasts and at the end folds it into one undoable "Edit Scene" step of the project or throws
// it away. It is the look editor's look provider, owns the timeline companions the panels use
// and drives the "SceneEditor" mode of the state machine. GUI thread only.
class SceneEditor : public LookProvider, public SceneEditingHooks, public SceneEditScope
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

    // The answer to a question about the open edit.
    enum class LeaveAnswer
    {
        Commit,
        Discard,
        Cancel,
    };
    // Asks the user; `withCommit` offers "Commit" besides Discard and Cancel. Tests replace
    // it so that nothing blocks.
    using Asker = std::function<LeaveAnswer(bool withCommit)>;
    // The question about work that waits for its Commit, titled "Unsaved changes": Commit
    // (when offered), Discard and Cancel, with `details` below the text when given. The
    // scene editor's and the open modes' question before the project closes.
    static LeaveAnswer askAboutChanges(const QString& text, const QString& details, bool withCommit);

    static constexpr uint8_t NO_SCENE_TYPE = 0xFF;

    // What an editor that edits reaches; none of it is owned and the pointers are not null.
    struct Members
    {
        ZelvoStateMachine* stateMachine = nullptr;
        // The edit's stack goes on it while the edit lasts, and its one step at the end.
        UndoManager* undoManager = nullptr;
        ZelvoSelectionManager* selectionManager = nullptr;
        // For the timeline companions: the order of the rows, and the elements' templates.
        const SpaceMetaData* spaceMetaData = nullptr;
        const ZelvoPresetLibrary* presetLibrary = nullptr;
        // Made after the editor: asked when a media clip's template goes to the painter;
        // may answer null.
        std::function<TimelineElementPainter*()> timelineElementPainter;
        // The tool-bar action that shows the background builder at work. It is a widget's
        // action, a floor above: the engine makes it and tells it the builder's state, and
        // the editor owns it from then on. May be null.
        QAction* rebuildProgressAction = nullptr;
    };

    // Without members (the tests' editing context) only the current scene is kept.
    SceneEditor();
    explicit SceneEditor(Members members);
    ~SceneEditor() override;

    // Nothing while no scene is open.
    const std::optional<CurrentScene>& currentScene() const { return m_current; }
    Archive::ObjectId currentSceneId() const { return m_current ? m_current->id : Archive::INVALID_OBJECT; }
    // The open scene's type; NO_SCENE_TYPE without one.
    uint8_t currentSceneType() const { return m_current ? m_current->type : NO_SCENE_TYPE; }
    // INVALID_OBJECT closes the scene. Reads the scene's type and space from the project
    // and announces the change; the same scene again announces nothing. Starts no edit.
    void setCurrentScene(Archive::ObjectId sceneId);

    // --- LookProvider -----------------------------------------------------------------------
    LookReference getLook() const override;
    // The space of the open scene; -1 without one.
    int32_t lookOwnerId() const override;

    // --- Editing ----------------------------------------------------------------------------
    void editScene(int32_t sceneId) override;
    // The timeline-element painter lets go of a template of one of the scenes.
    void releaseScenes(const bitvector& scenes) override;
    // Asked before the mode is left by Escape (and before another scene is opened over an
    // edit with changes); false keeps the edit.
    bool confirmLeave();
    // Asked before the open project closes: an edit with changes is committed or discarded
    // as the user answers and the mode is left, so that the project's save question sees
    // the outcome; false keeps the edit, and the project, open.
    bool settleBeforeProjectCloses();
    void setAsker(Asker asker) { m_asker = std::move(asker); }

    void onTimelinesChanged();
    void applyMediaClip(int32_t mediaClipId);
    // Runs edits that push more than one command on the open edit's stack (a change of the
    // look and of the timeline's elements that goes with it) as one undoable step named
    // `text`, so that one Undo takes back all of them together. Without an open edit whose
    // stack is the active one, the edits run as they are.
    void runAsOneStep(const QString& text, const std::function<void()>& edits);

    void loadPalette();
    void clearPalette();
    void addPaletteColour(const RGBData& colour);
    void removePaletteColour(const RGBData& colour);

    void retranslate();
    void updateIcons();

    // --- Companions -------------------------------------------------------------------------
    Editor* lookEditor() const;
    QAction* commitAction() const;
    QAction* cancelAction() const;
    QAction* rebuildProgressAction() const;
    QUndoStack* undoStack() { return &m_stack; }
    const bitvector& fixtures() const { return m_fixtures; }
    const bitvector& fixtureElements() const { return m_fixtureElements; }

    // What the selection filter of the "SceneEditor" mode admits: the open scene's fixtures
    // and fixture elements, as the edit computed them.
    bool hasEditedScene() const override { return m_current.has_value(); }
    uint8_t editedSceneType() const override { return currentSceneType(); }
    const bitvector& editableFixtures() const override { return m_fixtures; }
    const bitvector& editableFixtureElements() const override { return m_fixtureElements; }
    IcmyEditor* icmyEditor() const { return m_icmyEditor.get(); }
    DirectColourEditor* directColourEditor() const { return m_directColourEditor.get(); }
    ExtendedFunctionEditor* extendedFunctionEditor() const { return m_extendedFunctionEditor.get(); }
    ZelvoTimelineRowModel* rowModel() const { return m_rowModel.get(); }
    ZelvoTimelineElEditor* elementEditor() const { return m_elementEditor.get(); }
    TimescaleModel* timescale() const { return m_timescale.get(); }
    SceneTransitionPropertyModel* transitionModel() const { return m_transitionModel.get(); }
    ColourPalette* palette() const { return m_palette.get(); }
    ZelvoStateText* stateText() { return &m_stateText; }
    int32_t contentId() const { return m_contentId; }

signals:
    // INVALID_OBJECT when no scene is open.
    void currentSceneChanged(Archive::ObjectId sceneId);
    // A scene is about to open while none is: the selection and the context are still the
    // user's, for whoever gives them back when the editor is left.
    void editAboutToBegin();

private:
    void connectStates();
    void beginEdit();
    // False when the edit could not be ended (a database error, reported): it stays open.
    bool endEdit(bool commit);
    // Ends the edit, asking first whether its changes are committed (an edit without
    // changes ends unasked); false when the user kept it or it could not be ended.
    bool endEditAsAnswered();
    bool commitEdit();
    bool discardEdit();
    void finishEditing();
    Archive::ObjectId clearCurrentScene();
    void onCommitted();
    void onCancelled();
    void onStateExited();
    void bindLook(int32_t contentId, bool timeline);
    void releaseLookEditor();
    void onLookModified(int sequenceNum);
    bool storeLook();
    void onRebuildEditorRequest();
    void onUndoIndexChanged();
    void updateTitle();
    void updateTimescale();
    void queueTimelineBuild(int32_t timelineId, TimelineBuilder::Operations extra = {}) const;
    static void queueStaticSceneBuilds(int32_t staticSceneId);
    LeaveAnswer ask(bool withCommit) const;
    // The recorder's data, joined with what an earlier failed discard kept.
    Archive::EditUndoDataPtr takeRecorded();

    // Empty for an editor that only keeps the current scene.
    std::optional<Members> m_members;
    QUndoStack m_stack;
    ZelvoStateText m_stateText;
    std::optional<CurrentScene> m_current;
    Archive::ConstObjectPtr<Scene> m_scene;
    bitvector m_fixtures;
    bitvector m_fixtureElements;
    std::unique_ptr<IcmyEditor> m_icmyEditor;
    std::unique_ptr<DirectColourEditor> m_directColourEditor;
    std::unique_ptr<ExtendedFunctionEditor> m_extendedFunctionEditor;
    int32_t m_contentId = -1;
    Look m_lookSnapshot;
    std::unique_ptr<ZelvoTimelineRowModel> m_rowModel;
    std::unique_ptr<ZelvoTimelineElEditor> m_elementEditor;
    std::unique_ptr<TimescaleModel> m_timescale;
    std::unique_ptr<SceneTransitionPropertyModel> m_transitionModel;
    std::unique_ptr<ColourPalette> m_palette;
    QAction* m_rebuildAction = nullptr;

    bool m_editing = false;
    bool m_recording = false;
    // What the recorder held when a discard failed; the edit went on over it.
    Archive::EditUndoDataPtr m_keptRecord;
    QMetaObject::Connection m_lookConnection;
    QMetaObject::Connection m_indexConnection;
    Asker m_asker;
};
