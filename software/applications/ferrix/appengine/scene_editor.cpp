/*
 * Edits one scene at a time as a session of its own. editScene opens it through beginEdit, which
 * pushes a private undo stack, binds the scene's look or timeline to the editors and starts an
 * undo recorder. Commit, cancel, leaving the mode, closing the project and opening another scene
 * all meet in endEdit, which either folds the recorded changes into one command on the project's
 * stack or puts the old state back. Handlers depend on m_editing, m_current, m_scene and
 * m_contentId, so these are set and cleared in a fixed order.
 */
#include "appengine/scene_editor.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "appengine/scene_transition_property_model.h"
#include "appengine/timeline_element_painter.h"
#include "appengine/zelvo_app_events.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "appengine/zelvo_timeline_row_model.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "core/rgb_data.h"
#include "editor/direct_colour_editor.h"
#include "editor/fixture_element_lookup.h"
#include "editor/icmy_editor.h"
#include "korvel_widgets/colour/colour_palette.h"
#include "korvel_widgets/commands/archive_command.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "naming/object_names.h"
#include "output/fixture.h"
#include "programming/timeline.h"
#include "ru_dev/commands/edit_undo_command.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/timeline/timescale_model.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "output/media_clip.h"
#include "project/preset_template_state.h"
#include "view_states/project_view_states.h"

namespace scene_editor_detail {

// Starting size of the fixture and element sets. beginEdit enlarges a smaller fixture set to it;
// the element set grows as needed, so that id 2000 makes it 2001 bits.
constexpr size_t INITIAL_BITS = 2000;
constexpr unsigned SELECT_EXCLUSIVE = 5;
constexpr Archive::ArrayId FIXTURE_ARRAY = 2;
constexpr Archive::ArrayId SCENE_ARRAY = 48;
constexpr uint16_t UNSET_CHANNEL_INDEX = 4095;

// Dynamic answers yes here and in isTimelineScene, because its content is a timeline that carries
// a look. Such a scene runs both the look steps and the timeline steps of an edit.
bool isLookScene(uint8_t type)
{
    return type == Scene::Static || type == Scene::Dynamic;
}

bool isTimelineScene(uint8_t type)
{
    return type == Scene::Dynamic || type == Scene::Timeline;
}

// Both join the recorded states; the earliest state of an object wins.
void joinInto(Archive::EditUndoData& earlier, const Archive::EditUndoData& later)
{
    // With object 4 as A in the earlier record, and 4 as B and 9 as C in the later, the result
    // holds 4 as A and 9 as C, which leads back to before both.
    for (const auto& [array, objects] : later.arrays()) {
        for (const auto& [id, state] : objects)
            earlier.recordIfAbsent(array, id, state);
    }
}

} // namespace scene_editor_detail

namespace sed = scene_editor_detail;

// --- ExtendedFunctionEditor ----------------------------------------------------------------

ExtendedFunctionEditor::ExtendedFunctionEditor(Editor* editor, QObject* parent)
    : QObject(parent), m_editor(editor), m_editable(9)
{
}

// Works out anew which of amber and white the selection can edit and the derivation to show for
// each. Without an editor or a selected element both results end up empty, and the signal still
// goes out.
void ExtendedFunctionEditor::refresh()
{
    bitvector result(9);
    constexpr int32_t ELEMENT_ARRAY = 3;
    if (m_editor && m_editor->selectionSource() && m_editor->selectionSource()->selection(ELEMENT_ARRAY).any()) {
        // Every category but the DALI mode: the answer says which functions the selection
        // has; only amber and white are this editor's.
        bitvector answer;
        m_editor->editableFunctions(0xFF, answer);
        for (const int function : {AMBER_FUNCTION, WHITE_FUNCTION}) {
            // The answer may be shorter than the function's number, so its size is tested before
            // the bit.
            if (size_t(function) < answer.size() && answer.test(size_t(function)))
                result.set(size_t(function));
        }
    }
    m_editable = result;
    m_derived.clear();
    if (result.any()) {
        FixtureElementLookup lookup;
        const bitvector& chosen = m_editor->dmxSelection();
        for (const int function : {AMBER_FUNCTION, WHITE_FUNCTION}) {
            if (!result.test(size_t(function)))
                continue;
            // One element that reports None settles the matter: the function gets no entry, and
            // derivation then answers None. Otherwise the first derivation met counts, even when
            // later elements differ. Elements without the function have no say.
            std::optional<FixtureModelElement::Derivation> derived;
            for (size_t id = chosen.find_first(); id != bitvector::npos; id = chosen.find_next(id)) {
                lookup.select(int32_t(id));
                const FixtureModelElement* entry = lookup.modelElement();
                if (!entry || !entry->hasParameter(uint32_t(function)))
                    continue;
                const FixtureModelElement::Derivation d = entry->derivationOf(uint32_t(function));
                if (d == FixtureModelElement::Derivation::None) {
                    derived.reset();
                    break;
                }
                if (!derived)
                    derived = d;
            }
            if (derived)
                m_derived[uint32_t(function)] = *derived;
        }
    }
    emit editableFunctionsChanged();
}

FixtureModelElement::Derivation ExtendedFunctionEditor::derivation(uint32_t functionId) const
{
    const auto found = m_derived.find(functionId);
    return found == m_derived.end() ? FixtureModelElement::Derivation::None : found->second;
}

void ExtendedFunctionEditor::functionRanges(uint32_t functionId, std::vector<EditRangeInfo>& result) const
{
    if (m_editor)
        m_editor->editRangesOf(functionId, result);
}

void ExtendedFunctionEditor::distinctParameterValues(uint32_t functionId, std::vector<EditValue>& result) const
{
    if (m_editor)
        m_editor->parameterValues(functionId, result);
}

int32_t ExtendedFunctionEditor::applyParameterValue(uint32_t functionId, EditValue value) const
{
    return m_editor ? m_editor->setParameterValue(functionId, value) : 0;
}

void ExtendedFunctionEditor::startNewStep() const
{
    if (m_editor)
        m_editor->startNewStep();
}

int32_t ExtendedFunctionEditor::knockOutFunction(uint32_t functionId) const
{
    return m_editor ? m_editor->releaseFunction(functionId) : 0;
}

// --- ModifyEditorLookCommand ---------------------------------------------------------------

ModifyEditorLookCommand::ModifyEditorLookCommand(Editor* editor, const Look& look, int sequenceNum)
    : StackableCommand(QCoreApplication::translate("ModifyEditorLookCommand", "Modify Scene")),
      m_editor(editor),
      m_look(look),
      m_sequenceNum(sequenceNum)
{
}

int ModifyEditorLookCommand::id() const
{
    return CommandIds::mergeIdOf<ModifyEditorLookCommand>();
}

// Changes with the same sequence number become one undo step: three numbered 7 followed by one
// numbered 8 leave two commands on the stack.
bool ModifyEditorLookCommand::mergeWith(const QUndoCommand* other)
{
    const auto* look = dynamic_cast<const ModifyEditorLookCommand*>(other);
    // Nothing is taken over: this command keeps the look from before the first change.
    return look && look->m_sequenceNum == m_sequenceNum;
}

void ModifyEditorLookCommand::redo()
{
    // QUndoStack::push calls redo at once, when the look editor already shows the change. The flag
    // swallows one call and is cleared, so later redos are applied.
    if (std::exchange(m_skipRedo, false))
        return;
    m_editor->applyLookCommand(m_look);
}

void ModifyEditorLookCommand::undo()
{
    m_editor->applyLookCommand(m_look);
}

// --- SceneEditor ---------------------------------------------------------------------------

SceneEditor::SceneEditor() : m_fixtures(sed::INITIAL_BITS), m_fixtureElements(sed::INITIAL_BITS)
{
}

SceneEditor::SceneEditor(Members members)
    : m_members(std::move(members)), m_fixtures(sed::INITIAL_BITS), m_fixtureElements(sed::INITIAL_BITS)
{
    Editor* editor = lookEditor();
    m_icmyEditor = std::make_unique<IcmyEditor>(editor);
    m_directColourEditor = std::make_unique<DirectColourEditor>(editor);
    m_extendedFunctionEditor = std::make_unique<ExtendedFunctionEditor>(editor);
    m_lookSnapshot.clear();
    m_rowModel = std::make_unique<ZelvoTimelineRowModel>(m_members->spaceMetaData, *m_members->presetLibrary);
    // The row model and the element editor refer to each other: the model is made first because
    // the editor takes it as an argument, and it learns of the editor afterwards.
    m_elementEditor = std::make_unique<ZelvoTimelineElEditor>(*m_members->presetLibrary, *m_members->undoManager,
                                                              m_members->stateMachine, m_rowModel.get());
    m_rowModel->setElementEditor(m_elementEditor.get());
    m_timescale = std::make_unique<TimescaleModel>();
    m_timescale->setLength(0);
    m_timescale->setRange(0, 0);
    m_transitionModel = std::make_unique<SceneTransitionPropertyModel>(this);
    m_palette = std::make_unique<ColourPalette>();
    m_rebuildAction = m_members->rebuildProgressAction;
    if (m_rebuildAction)
        m_rebuildAction->setParent(this);

    connectStates();
    if (editor)
        connect(editor, &Editor::rebuildEditorRequest, this, &SceneEditor::onRebuildEditorRequest);
    updateTitle();
    m_elementEditor->retranslate();
    m_elementEditor->updateIcons();
}

SceneEditor::~SceneEditor()
{
    // The stack outlives the look editors it refreshes (it is declared before them) and
    // empties itself when it goes, which would refresh editors already destroyed.
    QObject::disconnect(m_indexConnection);
    // Gone in the middle of an edit: neither the undo manager nor the database may keep
    // what the edit pushed.
    if (m_editing && m_members && m_members->undoManager->activeStack() == &m_stack)
        m_members->undoManager->popStack();
    // A destructor must not let an exception out. The record is popped and dropped, not applied,
    // so changes already stored in the archive stay.
    if (m_recording) {
        try {
            Archive::popUndoRecorder();
        } catch (const Archive::archive_exception&) {
        }
    }
    if (m_contentId != -1 && lookEditor())
        lookEditor()->setLookProvider(nullptr);
    if (m_editing && currentSceneType() == Scene::Dynamic && lookEditor())
        lookEditor()->setLiveMode(false);
    // The confirmation set in connectStates captures this object, so it has to be replaced before
    // the object goes.
    if (m_members && m_members->stateMachine) {
        m_members->stateMachine->setSceneEditorLeaveConfirmation({});
        if (SceneEditorState* state = m_members->stateMachine->sceneEditor())
            state->disconnect(this);
    }
}

void SceneEditor::connectStates()
{
    ZelvoStateMachine* machine = m_members->stateMachine;
    if (!machine)
        return;
    if (SceneEditorState* state = machine->sceneEditor()) {
        // Direct connections run the handlers inside the state's signal, so the edit is ended or
        // kept by the time the emitting code goes on.
        connect(state, &CommittableState::committed, this, &SceneEditor::onCommitted, Qt::DirectConnection);
        connect(state, &CommittableState::cancelled, this, &SceneEditor::onCancelled, Qt::DirectConnection);
        connect(state, &QAbstractState::exited, this, &SceneEditor::onStateExited, Qt::DirectConnection);
        state->setToolStateText(&m_stateText);
    }
    machine->setSceneEditorLeaveConfirmation([this] { return confirmLeave(); });
}

// Only names the scene as current and announces it; no edit is opened and m_scene is not touched.
// An id that is not stored still becomes current, with type and space at their defaults.
void SceneEditor::setCurrentScene(Archive::ObjectId sceneId)
{
    const Archive::ObjectId current = currentSceneId();
    if (sceneId == current)
        return;
    if (sceneId == Archive::INVALID_OBJECT) {
        m_current.reset();
    } else {
        CurrentScene scene;
        scene.id = sceneId;
        if (const auto stored = Archive::get<Scene>(sceneId)) {
            scene.type = stored->type;
            scene.spaceId = int32_t(stored->location.spaceId);
        }
        m_current = scene;
    }
    emit currentSceneChanged(sceneId);
}

// --- LookProvider --------------------------------------------------------------------------

LookReference SceneEditor::getLook() const
{
    // m_contentId is set by bindLook alone, so a Timeline scene, which never gets there, has no
    // look to offer.
    if (m_contentId == -1)
        return {};
    const auto id = Archive::ObjectId(m_contentId);
    if (currentSceneType() == Scene::Dynamic)
        return LookReference::make(Archive::get<Timeline>(id), [](const Timeline& t) -> const Look& { return t.look; });
    return LookReference::make(Archive::get<StaticScene>(id),
                               [](const StaticScene& s) -> const Look& { return s.look; });
}

int32_t SceneEditor::lookOwnerId() const
{
    return m_current ? m_current->spaceId : -1;
}

Editor* SceneEditor::lookEditor() const
{
    return Editor::instance();
}

QAction* SceneEditor::commitAction() const
{
    SceneEditorState* state = m_members ? m_members->stateMachine->sceneEditor() : nullptr;
    return state ? state->commitAction() : nullptr;
}

QAction* SceneEditor::cancelAction() const
{
    SceneEditorState* state = m_members ? m_members->stateMachine->sceneEditor() : nullptr;
    return state ? state->cancelAction() : nullptr;
}

QAction* SceneEditor::rebuildProgressAction() const
{
    return m_rebuildAction;
}

// --- Opening a scene -----------------------------------------------------------------------

void SceneEditor::releaseScenes(const bitvector& scenes)
{
    if (!m_members || !m_members->timelineElementPainter)
        return;
    if (TimelineElementPainter* painter = m_members->timelineElementPainter())
        painter->onScenesChanged(scenes);
}

void SceneEditor::editScene(int32_t sceneId)
{
    if (!m_members || sceneId < 0 || Archive::ObjectId(sceneId) == currentSceneId())
        return;
    const auto stored = Archive::get<Scene>(Archive::ObjectId(sceneId));
    if (!stored || stored->type == Scene::StaticContent || stored->type == Scene::Unset)
        return;
    if (!m_editing)
        emit editAboutToBegin();
    if (m_editing) {
        // The open edit ends through the same question as every other way out of the mode:
        // changes are never folded in or thrown away unasked.
        if (m_stack.index() != 0 || !m_stack.isClean()) {
            const LeaveAnswer answer = ask(true);
            // After Cancel or a failed store the first scene stays open with its stack, and the
            // new one is not opened.
            if (answer == LeaveAnswer::Cancel || !endEdit(answer == LeaveAnswer::Commit))
                return;
        } else if (!endEdit(false)) {
            return;
        }
    }
    m_current.reset();
    m_current = CurrentScene{Archive::ObjectId(sceneId), stored->type, int32_t(stored->location.spaceId)};
    // Both m_current and m_scene must be set before beginEdit: it reads content and space from
    // m_scene, and bindLook asks for the current id.
    m_scene = stored;
    beginEdit();
    updateTitle();

    ZelvoStateMachine* machine = m_members->stateMachine;
    machine->postEvent(new ActivateSceneEditorEvent());
    ZelvoStateMachine::flushQueuedCalls(machine);
    emit currentSceneChanged(Archive::ObjectId(sceneId));

    ZelvoSelectionManager* selection = m_members->selectionManager;
    selection->lock();
    selection->clearSelection(sed::SCENE_ARRAY);
    // A look is edited on the fixtures of the scene's space, so these are selected at once; a
    // Timeline scene starts with no fixture selected.
    if (sed::isLookScene(stored->type))
        selection->selectFixtures(m_fixtures, sed::SELECT_EXCLUSIVE);
    else
        selection->clearSelection(sed::FIXTURE_ARRAY);
    selection->unlock();
}

// Needs a loaded m_scene and no open edit, as a second stack and a second recorder would otherwise
// be pushed over the first.
void SceneEditor::beginEdit()
{
    m_editing = true;
    m_indexConnection = connect(&m_stack, &QUndoStack::indexChanged, this, &SceneEditor::onUndoIndexChanged);
    m_members->undoManager->pushStack(&m_stack);

    const uint8_t type = m_scene->type;
    const int32_t content = m_scene->contentId;
    bitvector fixtures = UsageTracker::fixturesInSpace(int32_t(m_scene->location.spaceId), 2);
    if (fixtures.size() < sed::INITIAL_BITS)
        fixtures.resize(sed::INITIAL_BITS);
    m_fixtures = fixtures;
    if (sed::isLookScene(type)) {
        for (size_t id = m_fixtures.find_first(); id != bitvector::npos; id = m_fixtures.find_next(id)) {
            const auto fixture = Archive::get<Fixture>(Archive::ObjectId(id));
            if (!fixture)
                continue;
            for (const auto element : fixture->elementIds) {
                if (size_t(element) >= m_fixtureElements.size())
                    m_fixtureElements.resize(size_t(element) + 1);
                m_fixtureElements.set(size_t(element));
            }
        }
    }
    switch (type) {
    case Scene::Static:
        bindLook(content, false);
        break;
    case Scene::Dynamic:
        m_rowModel->setTimeline(content);
        // The look plays from the timeline it is stored into at every change; switched on
        // before the binding so that not even the first load goes to the preview.
        lookEditor()->setLiveMode(true);
        bindLook(content, true);
        m_elementEditor->selectAll();
        updateTimescale();
        break;
    case Scene::Timeline:
        m_rowModel->setTimeline(content);
        updateTimescale();
        break;
    default:
        break;
    }
    // Started last, so that the record begins with the user's changes and holds nothing from
    // loading the editors.
    Archive::pushUndoRecorder();
    m_recording = true;
}

void SceneEditor::bindLook(int32_t contentId, bool timeline)
{
    // Set before the provider is handed over, because getLook answers from it.
    m_contentId = contentId;
    const auto id = Archive::ObjectId(contentId);
    const Look* look = nullptr;
    // Declared outside the branches because look points into the object they hold, which must live
    // until the snapshot is copied.
    Archive::ConstObjectPtr<Timeline> storedTimeline;
    Archive::ConstObjectPtr<StaticScene> storedScene;
    if (timeline) {
        storedTimeline = Archive::get<Timeline>(id);
        look = storedTimeline ? &storedTimeline->look : nullptr;
    } else {
        storedScene = Archive::get<StaticScene>(id);
        look = storedScene ? &storedScene->look : nullptr;
    }
    if (!look)
        return;
    Editor* editor = lookEditor();
    // shared_from_this requires that a shared_ptr already owns this object, so a look cannot be
    // bound from the constructor.
    editor->setLookProvider(std::static_pointer_cast<LookProvider>(shared_from_this()));
    m_icmyEditor->refresh();
    m_directColourEditor->refresh();
    emit m_extendedFunctionEditor->valuesChanged();
    m_lookSnapshot = *look;
    // Connected after the provider and the refreshes, so that loading the look does not arrive as
    // a modification and push an undo step. The snapshot is ready by then, as the first command
    // stores it.
    m_lookConnection = connect(editor, &Editor::lookModified, this, &SceneEditor::onLookModified);
    m_transitionModel->setScene(currentSceneId());
}

void SceneEditor::releaseLookEditor()
{
    // The id goes first, so that a getLook or a rebuild request coming in meanwhile finds no look
    // bound. storeLook does nothing without the id, so any storing has to happen before this call.
    m_contentId = -1;
    if (Editor* editor = lookEditor())
        editor->setLookProvider(nullptr);
    disconnect(m_lookConnection);
    if (m_transitionModel)
        m_transitionModel->setScene(Archive::INVALID_OBJECT);
}

// Runs after the look editor has changed. The command gets the look from before, which is the
// snapshot; only then does the snapshot take the present look. Changes from A to B to C thus push
// A and then B. A Dynamic scene is stored each time because it plays from its timeline, while a
// Static one waits for the commit.
void SceneEditor::onLookModified(int sequenceNum)
{
    Editor* editor = lookEditor();
    m_stack.push(new ModifyEditorLookCommand(editor, m_lookSnapshot, sequenceNum));
    Look current;
    editor->saveToLook(current);
    m_lookSnapshot = current;
    if (currentSceneType() == Scene::Dynamic)
        storeLook();
}

// True also when there is nothing to store, as for a Timeline scene. False means the archive write
// failed, and commitEdit then leaves the recorder running for the edit that stays open.
bool SceneEditor::storeLook()
{
    const uint8_t type = currentSceneType();
    if (!sed::isLookScene(type) || m_contentId == -1)
        return true;
    try {
        Archive::EditContext context;
        Look look;
        look.clear();
        lookEditor()->saveToLook(look);
        const auto id = Archive::ObjectId(m_contentId);
        if (type == Scene::Static) {
            Archive::edit<StaticScene>(id)->look = look;
        } else {
            look.setOrderKeys(sed::UNSET_CHANNEL_INDEX);
            Archive::edit<Timeline>(id)->look = look;
        }
        context.commit();
    } catch (const Archive::archive_exception& error) {
        // The look stays in the look editor and the edit stays open, so nothing is lost;
        // the user hears of it instead of finding an old look stored later.
        if (Korvel::archiveErrorHook)
            Korvel::archiveErrorHook(tr("Store the scene"), error);
        return false;
    }
    // Builds are queued only after the commit, so that they work from the stored look; a failed
    // store has returned already.
    if (type == Scene::Dynamic)
        queueTimelineBuild(m_contentId);
    else
        queueStaticSceneBuilds(m_contentId);
    return true;
}

// Builds the ids the timeline uses now together with those in extra. A timeline that is not stored
// adds none, and the build is queued with extra alone.
void SceneEditor::queueTimelineBuild(int32_t timelineId, TimelineBuilder::Operations extra) const
{
    if (const auto timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId)))
        timeline->collectUsage([&extra](uint32_t id) { extra.insert(id); });
    TimelineBuilder::queueBuild(unsigned(timelineId), extra);
}

void SceneEditor::queueStaticSceneBuilds(int32_t staticSceneId)
{
    // Elements are joined under their timeline, which gets one build: reports of 3 with {1, 2} and
    // 3 with {2, 5} become 3 with {1, 2, 5}.
    std::map<unsigned, TimelineBuilder::Operations> builds;
    for (const auto& [timeline, elements] : UsageTracker::elementsUsingStaticScene(staticSceneId))
        builds[unsigned(timeline)].insert(elements.begin(), elements.end());
    if (!builds.empty())
        TimelineBuilder::queueBuilds(builds);
}

// --- Ending an edit ------------------------------------------------------------------------

Archive::EditUndoDataPtr SceneEditor::takeRecorded()
{
    // Hands over what was recorded since the edit began and leaves nothing behind. m_keptRecord
    // comes from a failed discard and is older than the running recorder, so the newer record is
    // joined into it. m_recording is cleared before the pop, so that a throwing pop is not tried
    // again.
    Archive::EditUndoDataPtr recorded;
    if (m_recording) {
        m_recording = false;
        recorded = Archive::popUndoRecorder();
    }
    if (m_keptRecord) {
        if (recorded)
            sed::joinInto(*m_keptRecord, *recorded);
        recorded = std::move(m_keptRecord);
    }
    return recorded;
}

bool SceneEditor::commitEdit()
{
    // The look is stored while the recorder still runs, so that the record also holds the state
    // from before this last write. endEdit has popped the private stack already, and the push
    // below reaches the project's.
    if (!storeLook())
        return false;
    Archive::EditUndoDataPtr recorded = takeRecorded();
    auto* command = new EditUndoCommand(std::move(recorded));
    command->setText(tr("Edit Scene"));
    const uint8_t type = currentSceneType();
    const int32_t content = m_scene ? m_scene->contentId : -1;
    if (type == Scene::Static) {
        command->setAfterHook([content](const Archive::EditUndoData&) { queueStaticSceneBuilds(content); });
    } else if (sed::isTimelineScene(type)) {
        // The first run is the commit itself, whose builds are queued already.
        auto first = std::make_shared<bool>(true);
        command->setAfterHook([this, content, first](const Archive::EditUndoData&) {
            if (std::exchange(*first, false))
                return;
            // A later undo or redo may run while the timeline is not stored; then there is nothing
            // to build.
            if (Archive::get<Timeline>(Archive::ObjectId(content)))
                queueTimelineBuild(content);
        });
    }
    m_members->undoManager->push(command);
    return true;
}

bool SceneEditor::discardEdit()
{
    const uint8_t type = currentSceneType();
    const int32_t content = m_scene ? m_scene->contentId : -1;
    TimelineBuilder::Operations builds;
    if (type == Scene::Timeline) {
        // Selection and ids are dealt with before the undo, while elements made during the edit
        // still exist. queueTimelineBuild later adds the ids of the restored timeline: {1, 2, 5}
        // before and {1, 2, 3} after give {1, 2, 3, 5}, which covers what vanished and what came
        // back.
        m_elementEditor->clearSelection();
        if (const auto timeline = Archive::get<Timeline>(Archive::ObjectId(content)))
            timeline->collectUsage([&builds](uint32_t id) { builds.insert(id); });
    }
    Archive::EditUndoDataPtr recorded = takeRecorded();
    try {
        Archive::EditContext context;
        Archive::applyUndoData(recorded);
        context.commit();
    } catch (const Archive::archive_exception& error) {
        // The edit's changes are still stored: say so and keep the edit open, recording
        // anew over what was recorded so far, so that a later commit or discard still
        // knows the state from before the edit.
        if (Korvel::archiveErrorHook)
            Korvel::archiveErrorHook(tr("Discard the scene edits"), error);
        m_keptRecord = std::move(recorded);
        Archive::pushUndoRecorder();
        m_recording = true;
        return false;
    }
    if (type == Scene::Static)
        queueStaticSceneBuilds(m_contentId == -1 ? content : m_contentId);
    else if (sed::isTimelineScene(type))
        queueTimelineBuild(content, type == Scene::Timeline ? builds : TimelineBuilder::Operations{});
    return true;
}

// True when no edit is open any more. The look editor is released only after the commit or discard
// succeeded, since storeLook reads from it and a failure must find the edit intact. m_current and
// m_scene stay set, because the callers still need the scene's id.
bool SceneEditor::endEdit(bool commit)
{
    if (!m_editing)
        return true;
    // The project's stack is active again before the edit is folded onto it.
    disconnect(m_indexConnection);
    m_members->undoManager->popStack();
    if (!(commit ? commitEdit() : discardEdit())) {
        // The edit stays open, on its own stack as before.
        m_indexConnection = connect(&m_stack, &QUndoStack::indexChanged, this, &SceneEditor::onUndoIndexChanged);
        m_members->undoManager->pushStack(&m_stack);
        return false;
    }
    m_editing = false;
    switch (currentSceneType()) {
    case Scene::Static:
        releaseLookEditor();
        break;
    case Scene::Dynamic:
        // Without a provider any more, leaving live mode plays nothing.
        releaseLookEditor();
        lookEditor()->setLiveMode(false);
        m_rowModel->clear();
        break;
    case Scene::Timeline:
        m_rowModel->clear();
        break;
    default:
        break;
    }
    // The index connection is cut by now, so emptying the stack refreshes no editor. Its commands
    // are spent: the edit is either one command on the project's stack or undone.
    m_stack.clear();
    m_fixtures.reset();
    m_fixtureElements.reset();
    return true;
}

Archive::ObjectId SceneEditor::clearCurrentScene()
{
    const Archive::ObjectId old = currentSceneId();
    m_current.reset();
    m_scene = {};
    emit currentSceneChanged(Archive::INVALID_OBJECT);
    return old;
}

// Expects the edit to be ended. m_editing is false by then, so an onStateExited set off by the
// deactivation returns at once and does not ask again.
void SceneEditor::finishEditing()
{
    const Archive::ObjectId old = clearCurrentScene();
    ZelvoStateMachine* machine = m_members->stateMachine;
    machine->postEvent(new DeactivateSceneEditorEvent());
    ZelvoStateMachine::flushQueuedCalls(machine);
    if (old != Archive::INVALID_OBJECT)
        m_members->selectionManager->selectScene(old, sed::SELECT_EXCLUSIVE);
}

void SceneEditor::onCommitted()
{
    if (!m_editing || !endEdit(true))
        return;
    finishEditing();
}

void SceneEditor::onCancelled()
{
    if (!m_editing)
        return;
    // The question comes without a commit button, and any answer but Discard keeps the edit open.
    // An unchanged scene is left without a question.
    if (!m_stack.isClean() && ask(false) != LeaveAnswer::Discard)
        return;
    if (!endEdit(false))
        return;
    finishEditing();
}

void SceneEditor::onStateExited()
{
    if (!m_editing)
        return;
    // The mode is gone already (the project closes, another mode took over): the question
    // can no longer keep the edit open, but the user still decides what becomes of the
    // changes; without an answer they are kept as one undoable step.
    bool commit = false;
    if (!m_stack.isClean())
        commit = ask(true) != LeaveAnswer::Discard;
    // If the chosen way fails, the opposite one is tried, because the edit cannot stay open here.
    // The failed call has pushed the private stack again, and a failed discard has restarted the
    // recorder, so the second attempt finds a complete edit.
    if (!endEdit(commit) && !endEdit(!commit)) {
        // Neither way could be stored: the error was reported; the edit is dropped from the
        // editor so that the next scene can open, and the project keeps what it holds.
        disconnect(m_indexConnection);
        if (m_members->undoManager->activeStack() == &m_stack)
            m_members->undoManager->popStack();
        m_editing = false;
        if (m_recording) {
            m_recording = false;
            Archive::popUndoRecorder();
        }
        m_keptRecord.reset();
        releaseLookEditor();
        if (currentSceneType() == Scene::Dynamic)
            lookEditor()->setLiveMode(false);
        m_rowModel->clear();
        m_stack.clear();
    }
    const Archive::ObjectId old = clearCurrentScene();
    if (old != Archive::INVALID_OBJECT)
        m_members->selectionManager->selectScene(old, sed::SELECT_EXCLUSIVE);
}

bool SceneEditor::endEditAsAnswered()
{
    // Without changes the edit ends as a discard, which leaves no empty command on the project's
    // stack. False means the edit is still open, after Cancel or a failed store.
    if (m_stack.isClean())
        return endEdit(false);
    const LeaveAnswer answer = ask(true);
    return answer != LeaveAnswer::Cancel && endEdit(answer == LeaveAnswer::Commit);
}

// True when no edit was open, or when it has been ended and the mode left; false when the edit is
// still open and closing has to wait.
bool SceneEditor::settleBeforeProjectCloses()
{
    if (!m_editing)
        return true;
    if (!endEditAsAnswered())
        return false;
    finishEditing();
    return true;
}

bool SceneEditor::confirmLeave()
{
    if (!m_editing || currentSceneType() == NO_SCENE_TYPE)
        return false;
    if (!endEditAsAnswered())
        return false;
    // No DeactivateSceneEditorEvent is posted, unlike in finishEditing, because the state machine
    // itself calls this through the confirmation it was given.
    const Archive::ObjectId old = clearCurrentScene();
    if (old != Archive::INVALID_OBJECT)
        m_members->selectionManager->selectScene(old, sed::SELECT_EXCLUSIVE);
    return true;
}

SceneEditor::LeaveAnswer SceneEditor::askAboutChanges(const QString& text, const QString& details, bool withCommit)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(withCommit ? tr("Unsaved changes") : tr("Discard changes"));
    box.setText(text);
    if (!details.isEmpty())
        box.setInformativeText(details);
    QPushButton* commit = withCommit ? box.addButton(tr("Commit"), QMessageBox::AcceptRole) : nullptr;
    QAbstractButton* discard = box.addButton(QMessageBox::Discard);
    box.addButton(QMessageBox::Cancel);
    Korvel::execMessageBox(box);
    // commit is null when the button is not offered, and clickedButton can be null too; without
    // the first test the two would compare equal and count as a commit.
    if (commit && box.clickedButton() == commit)
        return LeaveAnswer::Commit;
    if (box.clickedButton() == discard)
        return LeaveAnswer::Discard;
    return LeaveAnswer::Cancel;
}

SceneEditor::LeaveAnswer SceneEditor::ask(bool withCommit) const
{
    // A set m_asker answers in place of the message box, so no dialog opens.
    if (m_asker)
        return m_asker(withCommit);
    return askAboutChanges(withCommit ? tr("Do you want to commit or discard the changes to the scene?")
                                      : tr("Do you want to discard the changes to the scene?"),
                           QString(), withCommit);
}

// --- Refreshes -----------------------------------------------------------------------------

void SceneEditor::onRebuildEditorRequest()
{
    if (m_contentId == -1)
        return;
    // The editable functions are renewed before the values, so that the values are read for the
    // functions the selection has now.
    m_icmyEditor->refreshEditableFunctions();
    m_directColourEditor->refreshEditableFunctions();
    m_extendedFunctionEditor->refresh();
    m_icmyEditor->refresh();
    m_directColourEditor->refresh();
    emit m_extendedFunctionEditor->valuesChanged();
}

void SceneEditor::onUndoIndexChanged()
{
    m_icmyEditor->refresh();
    m_directColourEditor->refresh();
    emit m_extendedFunctionEditor->valuesChanged();
}

void SceneEditor::updateTitle()
{
    const QString name = m_current ? ObjectNames::sceneName(m_current->id) : QString();
    m_stateText.setTitleText(tr("Editing %1").arg(name));
}

void SceneEditor::runAsOneStep(const QString& text, const std::function<void()>& edits)
{
    // Settled once, before the edits run, so that the macro's begin and end stay paired even if
    // the edits change the active stack. With another stack active the edits still run, but are
    // not grouped.
    const bool ours = m_editing && m_members && m_members->undoManager->activeStack() == &m_stack;
    if (ours)
        m_stack.beginMacro(text);
    edits();
    if (ours)
        m_stack.endMacro();
}

void SceneEditor::onTimelinesChanged()
{
    if (!m_rowModel)
        return;
    m_rowModel->refresh();
    updateTimescale();
}

void SceneEditor::updateTimescale()
{
    if (!sed::isTimelineScene(currentSceneType()) || !m_scene)
        return;
    const auto timeline = Archive::get<Timeline>(Archive::ObjectId(m_scene->contentId));
    if (!timeline)
        return;
    const int64_t length = timeline->getLength();
    // The range is reset only along with a new length: from 4000 to 6000 it becomes 0 to 6000, and
    // while the length stays 6000 the part shown is left alone.
    if (length != m_timescale->length().count()) {
        m_timescale->setLength(length);
        m_timescale->setRange(0, length);
    }
}

void SceneEditor::applyMediaClip(int32_t mediaClipId)
{
    if (!sed::isTimelineScene(currentSceneType()))
        return;
    const auto clip = Archive::get<MediaClip>(Archive::ObjectId(mediaClipId));
    const auto state = Archive::get<PresetTemplateState>(PresetTemplateState::OBJECT_ID);
    if (!clip || !state)
        return;
    // A clip whose media resource has no template number changes nothing. Selected elements take
    // the template; without a selection the painter takes it, and only in a Timeline scene.
    const auto found = state->templateNumbers.find(clip->mediaResource);
    if (found == state->templateNumbers.end())
        return;
    const auto number = PresetTemplates::PresetTemplateId(found->second);
    if (m_elementEditor->hasSelection()) {
        m_elementEditor->presetEditor()->setPresetTemplateId(number);
        return;
    }
    const auto& painterOf = m_members->timelineElementPainter;
    TimelineElementPainter* painter = painterOf ? painterOf() : nullptr;
    if (currentSceneType() == Scene::Timeline && painter)
        painter->setPresetTemplate(number);
}

// --- Palette -------------------------------------------------------------------------------

void SceneEditor::loadPalette()
{
    const auto data = Archive::get<ColourDataState>(ColourDataState::OBJECT_ID);
    if (!data)
        return;
    // 0x80FF4000 gives 255, 64 and 0 for the first three arguments and 128 from the top byte for
    // the fourth. The colours go straight to m_palette, because addPaletteColour would mark the
    // project as modified during loading.
    for (const uint32_t argb : data->colourPalette) {
        m_palette->addColour(RGBData(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24),
                                     RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE));
    }
}

void SceneEditor::clearPalette()
{
    m_palette->clear();
}

void SceneEditor::addPaletteColour(const RGBData& colour)
{
    // A colour the palette already holds returns here, so the project is marked as modified only
    // by a real change.
    if (m_palette->contains(colour))
        return;
    m_palette->addColour(colour);
    QCoreApplication::postEvent(QCoreApplication::instance(), new SetProjectModifiedEvent());
}

void SceneEditor::removePaletteColour(const RGBData& colour)
{
    if (!m_palette->contains(colour))
        return;
    m_palette->removeColour(colour);
    QCoreApplication::postEvent(QCoreApplication::instance(), new SetProjectModifiedEvent());
}

void SceneEditor::retranslate()
{
    updateTitle();
    if (m_elementEditor)
        m_elementEditor->retranslate();
}

void SceneEditor::updateIcons()
{
    if (m_elementEditor)
        m_elementEditor->updateIcons();
}
