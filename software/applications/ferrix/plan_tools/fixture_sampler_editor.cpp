/*
 * Runs a grid edit as a transaction around the state machine. Requests merely post events; the
 * real work happens when an editing state is entered (beginEdit) or exited (endEdit). Between the
 * two, commands go to a private undo stack while an archive undo recorder gathers the changes, and
 * m_exitAction holds what the exit will do with that record. Outside an edit, the selection, the
 * current scene and archive changes feed setSpace() and the refresh methods, which keep the target
 * ids and the renderer in step.
 */
#include "plan_tools/fixture_sampler_editor.h"

#include <memory>
#include <utility>

#include <QtGui/QAction>

#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_exception.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "appengine/scene_editor.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "framebuilding/timeline_builder.h"
#include "groups/space.h"
#include "korvel_widgets/commands/archive_command.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "naming/object_names.h"
#include "output/fixture_sampler.h"
#include "output/pixel_matrix.h"
#include "plan_tools/fixture_sampler_renderer.h"
#include "appengine/plan/geometry_cache.h"
#include "plan_tools/fixture_sampler_property_model.h"
#include "ru_dev/commands/fixture_sampler_commands.h"
#include "ru_dev/operations/timeline_operations.h"
#include "scenes/scene.h"
#include "widgets/action_texts.h"
#include "appengine/style/zelvo_app_theme.h"

namespace fixture_sampler_editor_detail {

// The selection flags of the editor's reselection: deselect, and select after clearing.
constexpr SelectionManager::SelectFlags DESELECT = SelectionManager::Deselect;
constexpr SelectionManager::SelectFlags SELECT_EXCLUSIVE = SelectionManager::SelectExclusive;

// Linear search for an id among handles, used for the removed entries of a change.
template <class Change>
bool names(const std::vector<Change>& handles, int32_t id)
{
    for (const auto& handle : handles) {
        if (int32_t(handle.objectId()) == id)
            return true;
    }
    return false;
}

// Each entry pairs the handle before the change with the one after it; the id is taken from the
// latter.
template <class Handle>
bool namesChanged(const std::vector<std::pair<Handle, Handle>>& changed, int32_t id)
{
    for (const auto& [before, after] : changed) {
        if (int32_t(after.objectId()) == id)
            return true;
    }
    return false;
}

} // namespace fixture_sampler_editor_detail


// The renderer is the last member declared, so it is built after the actions and the undo stack,
// and destroyed before them.
FixtureSamplerEditor::FixtureSamplerEditor(Members members, QObject* parent)
    : QObject(parent),
      m(std::move(members)),
      m_editAction(new QAction(this)),
      m_commitAction(new QAction(this)),
      m_cancelAction(new QAction(this)),
      m_renderer(std::make_unique<FixtureSamplerRenderer>(this))
{
    // Hidden until the select state is entered or a dynamic scene becomes current.
    m_editAction->setVisible(false);
    retranslateActions();
    // Off until one space is chosen, which setSpace follows.
    setEnabledOrSayWhy(m_editAction, false, tr("Select one space."));
    connect(m_editAction, &QAction::triggered, this,
            [this] { m.stateMachine->postEvent(new ActivateFixtureSamplerEditorEvent()); });
    connect(m_commitAction, &QAction::triggered, this, &FixtureSamplerEditor::requestCommit);
    connect(m_cancelAction, &QAction::triggered, this, &FixtureSamplerEditor::requestCancel);
    connectStates();
}

FixtureSamplerEditor::~FixtureSamplerEditor()
{
    // Gone in the middle of a grid edit: neither the undo manager nor the database may
    // keep what the edit pushed.
    if (m_stackPushed && m.undoManager->activeStack() == &m_undoStack)
        m.undoManager->popStack();
    // The returned record is dropped. An archive exception is swallowed because one leaving a
    // destructor would end the program.
    if (m_recording) {
        try {
            Archive::popUndoRecorder();
        } catch (const Archive::archive_exception&) {
        }
    }
    // The states were given a pointer to m_stateText, a member of this object, so it has to be
    // withdrawn before the member goes.
    ZelvoStateMachine* machine = m.stateMachine;
    for (FixtureSamplerEditorState* state : {machine->editSpaceFixtureSampler(), machine->editSceneFixtureSampler()}) {
        if (state)
            state->setToolStateText(nullptr);
    }
}

// Wires both editing states, for a space and for a scene, to the same slots. Entering and exiting
// do the work; the committed and cancelled signals just lead to a request that posts the
// deactivation event. A state the machine does not have is skipped.
void FixtureSamplerEditor::connectStates()
{
    ZelvoStateMachine* machine = m.stateMachine;
    for (FixtureSamplerEditorState* state : {machine->editSpaceFixtureSampler(), machine->editSceneFixtureSampler()}) {
        if (!state)
            continue;
        state->setToolStateText(&m_stateText);
        connect(state, &QAbstractState::entered, this, &FixtureSamplerEditor::beginEdit);
        connect(state, &QAbstractState::exited, this, &FixtureSamplerEditor::endEdit);
        connect(state, &CommittableState::committed, this, &FixtureSamplerEditor::requestCommit);
        connect(state, &CommittableState::cancelled, this, &FixtureSamplerEditor::requestCancel);
    }
    if (QAbstractState* select = machine->select()) {
        // onSelectionChanged() ignores changes while this state is inactive, so the target is read
        // afresh on every entry.
        connect(select, &QAbstractState::entered, this, [this] {
            updateFromSelection();
            m_editAction->setVisible(true);
        });
        connect(select, &QAbstractState::exited, this, [this] { m_editAction->setVisible(false); });
    }
}

bool FixtureSamplerEditor::selectIsActive() const
{
    QAbstractState* select = m.stateMachine->select();
    return select && select->active();
}

SceneEditor* FixtureSamplerEditor::sceneEditor() const
{
    return m.sceneEditor ? m.sceneEditor() : nullptr;
}

FixtureSamplerPropertyModel* FixtureSamplerEditor::propertyModel() const
{
    return m.propertyModel ? m.propertyModel() : nullptr;
}

// --- Target ----------------------------------------------------------------------------

void FixtureSamplerEditor::setSpace(int32_t spaceId)
{
    if (spaceId == m_spaceId)
        return;
    // Stored before the lookups below, and -1 stands for no space. For example, space 7 with
    // pixelMatrixId 12 gives sampler 12 and a renderer refresh; with NO_PIXEL_MATRIX the sampler
    // stays -1 and the renderer is left as it was.
    m_spaceId = spaceId;
    // The grid edit is of one space's grid.
    setEnabledOrSayWhy(m_editAction, spaceId != -1, tr("Select one space."));
    m_samplerId = -1;
    if (spaceId != -1) {
        const auto space = Archive::get<Space>(Archive::ObjectId(spaceId));
        if (space && space->pixelMatrixId != Space::NO_PIXEL_MATRIX)
            m_samplerId = int32_t(space->pixelMatrixId);
    }
    if (m_spaceId != -1 && m_samplerId != -1)
        refreshRenderer();
    updateStateText();
}

void FixtureSamplerEditor::refreshRenderer()
{
    if (m_spaceId == -1 || m_samplerId == -1)
        return;
    // If the space cannot be read, the renderer keeps its previous colour while the geometry below
    // is still updated.
    if (const auto space = Archive::get<Space>(Archive::ObjectId(m_spaceId)))
        m_renderer->setSpaceColour(space->colour);
    m_renderer->setGeometry(FixtureSamplerCache::contentRect(m_samplerId), FixtureSamplerCache::gridSize(m_samplerId));
    m_renderer->setSpaceTransform(m.geometryCache->transform(m_spaceId));
    refreshLayout();
}

void FixtureSamplerEditor::refreshLayout()
{
    if (m_samplerId == -1)
        return;
    // m_samplerId was taken from the space's pixelMatrixId, so it can be used directly to read the
    // PixelMatrix. When that is gone, an empty map clears the drawn layout.
    const auto matrix = Archive::get<PixelMatrix>(Archive::ObjectId(m_samplerId));
    m_renderer->setLayout(matrix ? matrix->insidePixels() : PixelMatrix::PixelMap());
}

void FixtureSamplerEditor::updateStateText()
{
    m_stateText.setTitleText(tr("Editing matrix for %1...").arg(ObjectNames::spaceName(Archive::ObjectId(m_spaceId))));
}

void FixtureSamplerEditor::retranslateActions()
{
    setActionTextAndToolTip(m_editAction, tr("Edit pixel grid..."),
                            tr("Modify the grid that applies fixtures to pixels in scenes"));
    setActionTextAndToolTip(m_commitAction, tr("Commit"), tr("Commit the changes"));
    setActionTextAndToolTip(m_cancelAction, tr("Cancel"), tr("Discard the changes"));
}

void FixtureSamplerEditor::retranslate()
{
    retranslateActions();
    updateStateText();
}

void FixtureSamplerEditor::updateIcons()
{
    m_renderer->updateStyle();
    m_editAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("edit_fixture_sampler")));
    m_commitAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("commit")));
    m_cancelAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("cancel")));
}

// The push goes through the undo manager and not straight to m_undoStack: during a grid edit that
// stack is the one beginEdit() pushed there.
void FixtureSamplerEditor::moveSampler(const QPointF& position)
{
    m.undoManager->push(new SetFixtureSamplerPositionCommand(m_samplerId, position));
}

void FixtureSamplerEditor::resizeSampler(const QPointF& centre, const QSizeF& size)
{
    m.undoManager->push(new SetFixtureSamplerRectCommand(m_samplerId, centre, size));
}

// --- Reactions -------------------------------------------------------------------------

void FixtureSamplerEditor::onCurrentSceneChanged(Archive::ObjectId)
{
    const SceneEditor* editor = sceneEditor();
    // The argument is not read; the scene comes from the editor. The conditional yields a
    // temporary optional, whose life the reference extends to the end of the function.
    const auto& scene = editor ? editor->currentScene() : std::nullopt;
    if (scene && scene->type != Scene::Unset) {
        setSpace(scene->spaceId);
        // Any scene with a set type supplies the target space, but the edit action is shown for
        // dynamic scenes alone.
        m_editAction->setVisible(scene->type == Scene::Dynamic);
    } else {
        setSpace(-1);
        m_editAction->setVisible(false);
    }
}

void FixtureSamplerEditor::updateFromSelection()
{
    const auto& spaces = m.selectionManager->selection(SPACE_ARRAY);
    // With none or several spaces selected there is no single grid to edit, so the target becomes
    // -1.
    setSpace(spaces.count() == 1 ? int32_t(spaces.find_first()) : -1);
}

void FixtureSamplerEditor::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    // Both sides matter: deselecting one of two spaces leaves exactly one, which then becomes the
    // target although nothing was newly selected.
    if (selectIsActive() && (deselected.contains(SPACE_ARRAY) || selected.contains(SPACE_ARRAY)))
        updateFromSelection();
}

void FixtureSamplerEditor::onSamplersChanged(const Archive::ArrayChange<FixtureSampler>& change)
{
    if (m_samplerId == -1)
        return;
    // Removal is tested first, since a removed sampler must not be read again by
    // refreshRenderer(). setSpace(-1) clears the space and the sampler together.
    if (fixture_sampler_editor_detail::names(change.removed, m_samplerId))
        setSpace(-1);
    else if (fixture_sampler_editor_detail::namesChanged(change.changed, m_samplerId))
        refreshRenderer();
}

void FixtureSamplerEditor::onSpacesChanged(const Archive::ArrayChange<Space>& change)
{
    // The renderer holds copies of the space's colour and transform, so a change to the target
    // space has to be fetched again.
    if (m_spaceId != -1 && fixture_sampler_editor_detail::namesChanged(change.changed, m_spaceId))
        refreshRenderer();
}

void FixtureSamplerEditor::onFixtureInstancesChanged()
{
    refreshLayout();
}

// --- A grid edit -----------------------------------------------------------------------

void FixtureSamplerEditor::requestCommit()
{
    // Replaces the rollback that beginEdit() installed. It must be set before the event is posted,
    // because endEdit() runs whatever stands here when the state is exited.
    m_exitAction = [this] { commitChanges(); };
    m.stateMachine->postEvent(new DeactivateFixtureSamplerEditorEvent());
}

void FixtureSamplerEditor::requestCancel()
{
    // m_exitAction is left alone, so the rollback set by beginEdit() is what runs on exit.
    m.stateMachine->postEvent(new DeactivateFixtureSamplerEditorEvent());
}

void FixtureSamplerEditor::beginEdit()
{
    ZelvoSelectionManager* selection = m.selectionManager;
    // Takes the edited space out of the selection for the length of the edit. The id is captured
    // by value, so the reselection does not depend on what m_spaceId holds by then.
    if (m_spaceId != -1 && selection->isSelected(SPACE_ARRAY, Archive::ObjectId(m_spaceId))) {
        const auto spaceId = Archive::ObjectId(m_spaceId);
        selection->selectSpace(spaceId, fixture_sampler_editor_detail::DESELECT);
        m_reselectAction = [selection, spaceId] {
            selection->selectSpace(spaceId, fixture_sampler_editor_detail::SELECT_EXCLUSIVE);
        };
    }
    // Rollback is the default: leaving the editing state by any route other than requestCommit()
    // discards the changes. Setting this also makes isEditing() true.
    m_exitAction = [this] { revertChanges(); };
    if (FixtureSamplerPropertyModel* model = propertyModel())
        model->setSampler(m_samplerId);
    refreshRenderer();
    // From here commands land on the private stack and the archive records their changes. The two
    // flags tell the destructor which of these it still has to undo.
    m.undoManager->pushStack(&m_undoStack);
    m_stackPushed = true;
    Archive::pushUndoRecorder();
    m_recording = true;
}

void FixtureSamplerEditor::endEdit()
{
    if (FixtureSamplerPropertyModel* model = propertyModel())
        model->setSampler(-1);
    // The private stack must come off before the exit action runs, or the command pushed by
    // commitChanges() would land on it instead of on the project's stack.
    if (m_stackPushed) {
        m.undoManager->popStack();
        m_stackPushed = false;
    }
    // The single commands are no longer needed: the recorder, still active here, holds their
    // combined changes for the exit action.
    m_undoStack.clear();
    // The member is emptied before the call, so isEditing() is already false while the commit or
    // rollback runs, and the action cannot run twice.
    if (auto exit = std::exchange(m_exitAction, nullptr))
        exit();
    // Comes last, so the space is selected again after the changes have been committed or rolled
    // back.
    if (auto reselect = std::exchange(m_reselectAction, nullptr))
        reselect();
}

void FixtureSamplerEditor::commitChanges()
{
    // Cleared before the pop, so that the destructor does not pop a second time should the pop
    // throw.
    m_recording = false;
    Archive::EditUndoDataPtr recorded = Archive::popUndoRecorder();
    // Pushed on the project's stack now; refused when the grid edit changed nothing.
    m.undoManager->push(new CommitFixtureSamplerEditorCommand(m_samplerId, std::move(recorded)));
}

void FixtureSamplerEditor::revertChanges()
{
    // Taken off first, so that no later commit of the thread is recorded whatever fails.
    m_recording = false;
    // Declared outside the try block so that the handler can still reach the record. If the pop
    // itself throws, the record is still empty and no undo entry is made from it.
    Archive::EditUndoDataPtr recorded;
    PellixOperations::TimelineBuildMap builds;
    try {
        recorded = Archive::popUndoRecorder();
        // The rollback is an edit of its own: the recorded changes are undone and the timeline
        // builds for the space are collected before the commit.
        Archive::EditContext context;
        Archive::applyUndoData(recorded);
        PellixOperations::addSpaceTimelineBuilds(m_spaceId, builds);
        context.commit();
    } catch (const Archive::archive_exception& error) {
        // The grid edit's changes are still stored: say so, and keep them as an undo entry
        // of the project, which marks it modified, so that nothing lingers unseen. The
        // entry is pushed from the event loop: whatever kept the rollback from opening its
        // edit would keep the command's edit from opening too.
        if (Korvel::archiveErrorHook)
            Korvel::archiveErrorHook(tr("Discard the changes"), error);
        // The nested pointer has a reason: a queued functor may be copied, which a unique_ptr does
        // not allow, so a shared_ptr carries it. release() hands the command to the undo manager
        // when the call runs. With this editor as the context object, Qt drops the call if the
        // editor is destroyed first.
        if (!Archive::isEmpty(recorded)) {
            // Freed with the call when the editor goes before the event loop runs it.
            auto kept = std::make_shared<std::unique_ptr<CommitFixtureSamplerEditorCommand>>(
                std::make_unique<CommitFixtureSamplerEditorCommand>(m_samplerId, std::move(recorded)));
            QMetaObject::invokeMethod(
                this, [this, kept] { m.undoManager->pushToBaseStack(kept->release()); },
                Qt::QueuedConnection);
        }
        // The grid was not rolled back, so the builds collected for the restored state are not
        // queued.
        return;
    }
    // Queued after the commit has succeeded, so the builds work from the restored grid.
    TimelineBuilder::queueBuilds(builds);
}
