#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QUndoStack>

#include "appengine/zelvo_state.h"
#include "archive/archive_ids.h"
#include "archive/array_change.h"

class FixtureSampler;
class FixtureSamplerPropertyModel;
class FixtureSamplerRenderer;
class GeometryCache;
class IdChangeSet;
class QAction;
class SceneEditor;
class Space;
class UndoManager;
class ZelvoSelectionManager;
class ZelvoStateMachine;

// Edits the grid of a space's fixture sampler (the grid that applies the space's fixtures
// to the pixels of the content its scenes play) on the plan, one grid edit at a time. It
// follows the target space (the single selected space on the plan, the current scene's
// space in the scene editor), offers the actions that start, commit and cancel a grid
// edit, and runs the edit: its commands land on a private undo stack while the database
// records every change, and at the end the record becomes one project undo entry, or is
// rolled back. The renderer draws the grid and turns drags into the editor's moves and
// resizes.
//
// GUI thread only.
class FixtureSamplerEditor : public QObject
{
    Q_OBJECT

public:
    // The Space array.
    static constexpr Archive::ArrayId SPACE_ARRAY = 45;

    // What the editor works through. The scene editor and the sampler's properties model
    // are made after the editor, which reaches them through the getters only once it is
    // built (when a scene changes and while a grid edit begins and ends).
    struct Members
    {
        ZelvoStateMachine* stateMachine = nullptr;
        UndoManager* undoManager = nullptr;
        ZelvoSelectionManager* selectionManager = nullptr;
        GeometryCache* geometryCache = nullptr;
        std::function<SceneEditor*()> sceneEditor;
        std::function<FixtureSamplerPropertyModel*()> propertyModel;
    };

    explicit FixtureSamplerEditor(Members members, QObject* parent = nullptr);
    ~FixtureSamplerEditor() override;

    FixtureSamplerEditor(const FixtureSamplerEditor&) = delete;
    FixtureSamplerEditor& operator=(const FixtureSamplerEditor&) = delete;

    QAction* editAction() const { return m_editAction; }
    QAction* commitAction() const { return m_commitAction; }
    QAction* cancelAction() const { return m_cancelAction; }
    const ZelvoStateText& stateText() const { return m_stateText; }
    QUndoStack* undoStack() { return &m_undoStack; }
    FixtureSamplerRenderer* renderer() const { return m_renderer.get(); }
    // -1 for none.
    int32_t spaceId() const { return m_spaceId; }
    int32_t samplerId() const { return m_samplerId; }
    bool isEditing() const { return static_cast<bool>(m_exitAction); }
    // A grid edit whose changes stand in the project's database but are not committed: a
    // save now would write what Cancel then takes back from the project only.
    bool holdsUncommittedChanges() const { return isEditing() && !m_undoStack.isClean(); }

    void setSpace(int32_t spaceId);
    void refreshRenderer();
    void refreshLayout();
    void updateStateText();
    void retranslate();
    void updateIcons();

    // Called by the renderer while the user drags.
    void moveSampler(const QPointF& position);
    void resizeSampler(const QPointF& centre, const QSizeF& size);

    // --- Reactions to the rest of the application ---------------------------------------
    // INVALID_OBJECT when the scene editor closed its scene.
    void onCurrentSceneChanged(Archive::ObjectId sceneId);
    void updateFromSelection();
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void onSamplersChanged(const Archive::ArrayChange<FixtureSampler>& change);
    void onSpacesChanged(const Archive::ArrayChange<Space>& change);
    void onFixtureInstancesChanged();

    // The commit and cancel of a grid edit: both leave the editing mode; only a commit
    // keeps the changes.
    void requestCommit();
    void requestCancel();

private:
    void connectStates();
    void beginEdit();
    void endEdit();
    void commitChanges();
    void revertChanges();
    void retranslateActions();
    bool selectIsActive() const;
    // Null while the getter is empty or its member is not there.
    SceneEditor* sceneEditor() const;
    FixtureSamplerPropertyModel* propertyModel() const;

    Members m;
    ZelvoStateText m_stateText;
    QUndoStack m_undoStack;
    // What leaving the editing mode does: the rollback unless a commit was asked for.
    std::function<void()> m_exitAction;
    std::function<void()> m_reselectAction;
    // Children of the editor.
    QAction* m_editAction;
    QAction* m_commitAction;
    QAction* m_cancelAction;
    int32_t m_spaceId = -1;
    int32_t m_samplerId = -1;
    bool m_stackPushed = false;
    bool m_recording = false;
    std::unique_ptr<FixtureSamplerRenderer> m_renderer;
};
