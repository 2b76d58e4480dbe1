/*
 * Edits the selected timeline presets and decides which presets a row may take. A setter gathers
 * only the values that differ from the stored ones, beginMergeStep picks the number of the undo
 * step, and push hands a command to the undo manager with the row model as its callback. The row
 * model's change signals refresh the time model and the preset editor. Edits of one kind in quick
 * succession share a step number; a pause, another kind or a new selection starts the next. With
 * timeline id -1, the commands built here are not pushed.
 */
#include "appengine/zelvo_timeline_el_editor.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/timeline_element_time_model.h"
#include "appengine/zelvo_preset_library.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/state/korvel_state.h"
#include "programming/timeline.h"
#include "ru_dev/timeline/timeline_el_commands.h"
#include "ru_dev/timeline/timeline_row_model.h"
#include "scenes/scene.h"
#include "spaces/space_geometry.h"
#include "widgets/action_texts.h"

namespace zelvo_timeline_el_editor {

// The space an element sits on: its one space row, or the space of its one group row.
int32_t elementSpace(const TimelineEl& element)
{
    // An element linked to two rows, even rows of the same space, has no single space and counts
    // as -1, as does one whose group is not in the archive.
    if (element.linkedRows.size() != 1)
        return -1;
    const FixOrGroupKey& key = *element.linkedRows.begin();
    if (key.kind() == FixOrGroupKey::Kind::Space)
        return key.objectId();
    if (key.kind() == FixOrGroupKey::Kind::Group) {
        const auto group = Archive::get<Group>(key.objectId());
        return group ? group->spaceId() : -1;
    }
    return -1;
}

} // namespace zelvo_timeline_el_editor

using namespace zelvo_timeline_el_editor;

// --- ZelvoPresetTemplateElementEditor -------------------------------------------------

bool ZelvoPresetTemplateElementEditor::isPresetTemplateAllowed(PresetTemplates::PresetTemplateId id,
                                                               const FixOrGroupKey& target) const
{
    const bool space = target.kind() == FixOrGroupKey::Kind::Space;
    if (!space && target.kind() != FixOrGroupKey::Kind::Group)
        return false;
    // Static-scene presets play their scene: only rows within the scene's space take them.
    constexpr int STATIC_SCENE_KIND = 100;
    // Presets of other kinds go on any space or group row, without a look into the archive.
    if (presetTemplateKind(id) != STATIC_SCENE_KIND)
        return true;
    const int32_t sceneNumber = scenePresetTemplateNumber(presetTemplateUuid(id));
    // A static-scene preset with a negative scene number is refused, and so is one whose scene the
    // archive does not hold.
    if (sceneNumber < 0)
        return false;
    const auto scene = Archive::get<Scene>(Archive::ObjectId(sceneNumber));
    if (!scene)
        return false;
    // A space row is its own target; for a group row the group's space is compared instead. A
    // scene in space 4 offered to a group in space 7 becomes the question whether 7 lies within 4.
    int32_t targetSpace = target.objectId();
    if (!space) {
        const auto group = Archive::get<Group>(target.objectId());
        targetSpace = group ? group->spaceId() : -1;
        if (targetSpace == -1)
            return false;
    }
    return isSpaceWithin(int32_t(scene->location.spaceId), targetSpace, 0);
}

bool ZelvoPresetTemplateElementEditor::acceptsPresetTemplate(PresetTemplates::PresetTemplateId id,
                                                             const TimelineEl& element) const
{
    // The size is tested first, so begin() is never read from an empty set. An element on several
    // rows takes no preset at all.
    return element.linkedRows.size() == 1 && isPresetTemplateAllowed(id, *element.linkedRows.begin());
}

// --- ZelvoTimelineElEditor ------------------------------------------------------------

ZelvoTimelineElEditor::ZelvoTimelineElEditor(const ZelvoPresetLibrary& presetLibrary, UndoManager& undoManager,
                                             ZelvoStateMachine* stateMachine, TimelineRowModel* rowModel,
                                             QObject* parent)
    : TimelineElEditor(rowModel, parent),
      m_undoManager(undoManager),
      m_rowModel(rowModel),
      m_timeModel(std::make_unique<TimelineElementTimeModel>(this)),
      m_presetEditor(std::make_unique<ZelvoPresetTemplateElementEditor>(presetLibrary, *this)),
      m_mergeTimer(new QTimer(this)),
      m_snapAction(new QAction(this)),
      m_deleteAction(new QAction(this))
{
    // The time model's skew edits use their property ids as merge kinds: the editor's own
    // kinds come after them.
    takeMergeKinds(TimelineElementTimeModel::SkewDirectionId + 1);
    // The kinds are numbered in a row: if first were 6, the kind with index 2 would get 8.
    const int32_t first = takeMergeKinds(KindCount);
    for (int kind = 0; kind < KindCount; ++kind)
        m_mergeKinds[kind] = first + kind;

    m_mergeTimer->setSingleShot(true);
    m_mergeTimer->setInterval(MERGE_INTERVAL_MS);
    // After MERGE_INTERVAL_MS without an edit the step is closed, and the next edit gets a new
    // number even if it is of the same kind. beginMergeStep restarts the timer each time, so a
    // steady run of edits stays one step however long it lasts.
    connect(m_mergeTimer, &QTimer::timeout, this, [this] {
        ++m_mergeSequence;
        m_mergeKindActive = false;
    });

    m_snapAction->setCheckable(true);
    m_snapAction->setChecked(true);
    m_deleteAction->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    // Off at the start; onSelectionChanged switches it with the selection.
    m_deleteAction->setEnabled(false);
    connect(m_deleteAction, &QAction::triggered, this, &ZelvoTimelineElEditor::deleteSelected);
    // The three act on the selected presets and stay off without one; the panes show them
    // all the same, so their tips say what turns them on.
    for (QAction* action : {m_deleteAction, m_presetEditor->resetAction(), m_presetEditor->randomiseAction()})
        sayWhyWhenOff(action, [] { return tr("Select a preset on the timeline first."); });
    // Runs after sayWhyWhenOff, because it calls sayWhyAgain for the same three actions.
    retranslate();

    // The state machine may be null; leaving a mode then clears nothing. EditScene is also exited
    // when the element painter or the scene's sampler opens, so the remembered values go at those
    // moments too.
    if (KorvelState* editScene = stateMachine ? stateMachine->editScene() : nullptr)
        connect(editScene, &QState::exited, this, [this] { m_presetEditor->clearRememberedValues(); });
    connect(rowModel, &TimelineRowModel::elementsChanged, this, [this](const bitvector& ids) {
        m_timeModel->refresh();
        m_presetEditor->onElementsChanged(ids);
    });
    // Takes deleted ids out of the selection, which selectedTimes and modifySelectedElements walk
    // to look up stored elements.
    connect(rowModel, qOverload<bitvector>(&TimelineRowModel::elementsDeleted), this, &TimelineElEditor::deselect);
}

ZelvoTimelineElEditor::~ZelvoTimelineElEditor() = default;

void ZelvoTimelineElEditor::retranslate()
{
    setActionTextAndToolTip(m_snapAction, tr("Snap to presets"), tr("Snap to existing presets on the timeline"));
    setActionTextAndToolTip(m_deleteAction, tr("Delete"), tr("Delete the selected presets from the timeline"));
    setActionTextAndToolTip(m_presetEditor->resetAction(), tr("Reset"), tr("Reset this preset to default settings"));
    setActionTextAndToolTip(m_presetEditor->randomiseAction(), tr("Randomise"),
                            tr("Generate random settings for this preset"));
    // Comes after the new tips are set, so that an action that is off gives its reason in the
    // current language.
    for (QAction* action : {m_deleteAction, m_presetEditor->resetAction(), m_presetEditor->randomiseAction()})
        sayWhyAgain(action);
}

void ZelvoTimelineElEditor::updateIcons()
{
    m_snapAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("snap")));
    m_deleteAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
    m_presetEditor->resetAction()->setIcon(ZelvoAppTheme::icon(QStringLiteral("reset")));
    m_presetEditor->randomiseAction()->setIcon(ZelvoAppTheme::icon(QStringLiteral("randomise")));
}

// --- Merging --------------------------------------------------------------------------

void ZelvoTimelineElEditor::beginMergeStep(int32_t kind)
{
    // Commands with equal numbers belong to one step. Starting from 10, a first start edit gets
    // 11, a second soon after keeps 11, and a fade edit gets 12. Kind -1 takes a new number on
    // each call and leaves no kind active, so neither the edit before nor the one after shares its
    // number.
    if (kind == -1) {
        m_mergeKindActive = false;
        ++m_mergeSequence;
    } else if (!m_mergeKindActive || m_mergeKind != kind) {
        m_mergeKind = kind;
        m_mergeKindActive = true;
        ++m_mergeSequence;
    }
    m_mergeTimer->start();
}

bool ZelvoTimelineElEditor::push(TimelineElCommand* command)
{
    // The row model is attached before the push, so it is in place for whatever the undo manager
    // does with the command.
    command->setCallback(m_rowModel);
    return m_undoManager.push(command);
}

// --- Edits of the selection -----------------------------------------------------------

bool ZelvoTimelineElEditor::isSnapEnabled() const
{
    return m_snapAction->isChecked();
}

int64_t ZelvoTimelineElEditor::startOf(uint32_t id) const
{
    return elementStart(id).count();
}

int64_t ZelvoTimelineElEditor::endOf(uint32_t id) const
{
    return elementEnd(id).count();
}

int64_t ZelvoTimelineElEditor::fadeOf(uint32_t id) const
{
    return elementFadeTime(id).count();
}

int64_t ZelvoTimelineElEditor::releaseOf(uint32_t id) const
{
    return elementReleaseTime(id).count();
}

template <class Value>
ZelvoTimelineElEditor::TimeMap
ZelvoTimelineElEditor::selectedTimes(Value newValue, int64_t (ZelvoTimelineElEditor::*current)(uint32_t) const) const
{
    // Holds only the elements whose time would change. With stored starts of 0, 500 and 500 and a
    // new start of 500, the map has one entry, for the first; if all of them match it is empty and
    // pushTimes does nothing.
    TimeMap times;
    const bitvector& ids = selection();
    for (size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
        const int64_t value = newValue(uint32_t(id));
        if (value != (this->*current)(uint32_t(id)))
            times.emplace(unsigned(id), int(value));
    }
    return times;
}

template <class Command, class... Extra>
bool ZelvoTimelineElEditor::pushTimes(const TimeMap& times, MergeKind kind, Extra... extra)
{
    // Tested before the merge step begins, so a setter that changes nothing neither takes a new
    // number nor restarts the timer.
    if (times.empty())
        return false;
    beginMergeStep(m_mergeKinds[kind]);
    if (timelineId() == -1)
        return false;
    // Extra arguments go between the times and the step number, which is where the fade or release
    // command takes its flag.
    return push(new Command(timelineId(), times, extra..., m_mergeSequence));
}

bool ZelvoTimelineElEditor::setStartTime(int ms)
{
    return pushTimes<SetTimelineElStartTimeCommand>(
        selectedTimes([ms](uint32_t) { return int64_t(ms); }, &ZelvoTimelineElEditor::startOf), StartKind);
}

bool ZelvoTimelineElEditor::setEndTime(int ms)
{
    return pushTimes<SetTimelineElEndTimeCommand>(
        selectedTimes([ms](uint32_t) { return int64_t(ms); }, &ZelvoTimelineElEditor::endOf), EndKind);
}

bool ZelvoTimelineElEditor::setLength(int ms)
{
    // Each end is computed from the element's own start: starts of 1000 and 4000 with a length of
    // 500 give ends of 1500 and 4500. The command is that of setEndTime, but the separate kind
    // keeps the two edits in different steps.
    return pushTimes<SetTimelineElEndTimeCommand>(
        selectedTimes([this, ms](uint32_t id) { return startOf(id) + ms; }, &ZelvoTimelineElEditor::endOf),
        LengthKind);
}

bool ZelvoTimelineElEditor::setFadeTime(int ms)
{
    // The last argument selects which time the shared command sets: true for the fade here, false
    // for the release below.
    return pushTimes<SetTimelineElFadeOrReleaseTimeCommand>(
        selectedTimes([ms](uint32_t) { return int64_t(ms); }, &ZelvoTimelineElEditor::fadeOf), FadeKind, true);
}

bool ZelvoTimelineElEditor::setReleaseTime(int ms)
{
    return pushTimes<SetTimelineElFadeOrReleaseTimeCommand>(
        selectedTimes([ms](uint32_t) { return int64_t(ms); }, &ZelvoTimelineElEditor::releaseOf), ReleaseKind,
        false);
}

bool ZelvoTimelineElEditor::moveElements(const std::vector<ElementTimes>& targets)
{
    // The ids come from the targets and not from the selection, and of each target only the start
    // is read. If an id occurs twice, its first differing start counts, since emplace does not
    // overwrite.
    TimeMap starts;
    for (const ElementTimes& target : targets)
        if (target.start != startOf(target.elementId))
            starts.emplace(target.elementId, int(target.start));
    return pushTimes<MoveTimelineElCommand>(starts, MoveKind);
}

bool ZelvoTimelineElEditor::setStartTimes(const std::vector<ElementTimes>& targets)
{
    TimeMap starts;
    for (const ElementTimes& target : targets)
        if (target.start != startOf(target.elementId))
            starts.emplace(target.elementId, int(target.start));
    // Shares its kind with setStartTime, so the two in quick succession get the same step number,
    // while moves count as a kind of their own.
    return pushTimes<SetTimelineElStartTimeCommand>(starts, StartKind);
}

bool ZelvoTimelineElEditor::setEndTimes(const std::vector<ElementTimes>& targets)
{
    TimeMap ends;
    for (const ElementTimes& target : targets)
        if (target.end != endOf(target.elementId))
            ends.emplace(target.elementId, int(target.end));
    return pushTimes<SetTimelineElEndTimeCommand>(ends, EndKind);
}

void ZelvoTimelineElEditor::modifyElements(const QString& text, const std::function<void(unsigned, TimelineEl&)>& change,
                                           int mergeKey)
{
    // The key is a merge kind as beginMergeStep takes it, so -1 keeps the edit out of its
    // neighbours' steps. Whether anything was pushed is not passed on.
    modifySelectedElements(text, change, mergeKey);
}

bool ZelvoTimelineElEditor::modifySelectedElements(const QString& text,
                                                   const std::function<void(unsigned, TimelineEl&)>& change,
                                                   int mergeKind)
{
    std::map<unsigned, TimelineEl> records;
    const bitvector& ids = selection();
    for (size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
        const TimelineEl& stored = elementData(uint32_t(id));
        // The callback works on a copy, so the stored element is not touched before the command is
        // pushed. Comparing afterwards leaves out elements the callback did not really alter.
        TimelineEl copy = stored;
        change(unsigned(id), copy);
        if (!(copy == stored))
            records.emplace(unsigned(id), std::move(copy));
    }
    // Begins ahead of the check for changes, so here even an edit without effect can take a new
    // number and restarts the timer.
    beginMergeStep(mergeKind);
    if (records.empty() || timelineId() == -1)
        return false;
    return push(new ModifyTimelineElCommand(timelineId(), records, text, m_mergeSequence));
}

void ZelvoTimelineElEditor::deleteSelected()
{
    if (timelineId() == -1)
        return;
    // The ids are collected before the push, because a deletion reported by the row model leads to
    // deselect, which changes the selection this loop walks by reference.
    std::set<unsigned> ids;
    const bitvector& selected = selection();
    for (size_t id = selected.find_first(); id != bitvector::npos; id = selected.find_next(id))
        ids.insert(unsigned(id));
    if (ids.empty())
        return;
    push(new DeleteTimelineElCommand(timelineId(), ids));
}

SpaceRestriction ZelvoTimelineElEditor::selectionSpace() const
{
    SpaceRestriction result = NoSpaceRestriction();
    const bitvector& ids = selection();
    for (size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
        const int32_t space = elementSpace(elementData(uint32_t(id)));
        // The first element sets the space, a different one turns the result into
        // ExcludeScenePresets, and after that neither branch matches, so it stays. Spaces 3, 3 and
        // 5 give WithinSpace{3} twice and then the exclusion. An element without a single space
        // counts as -1 and so causes the exclusion beside one in space 3. An empty selection keeps
        // NoSpaceRestriction.
        if (std::holds_alternative<NoSpaceRestriction>(result))
            result = WithinSpace{space};
        else if (const auto* within = std::get_if<WithinSpace>(&result); within && within->spaceId != space)
            result = ExcludeScenePresets();
    }
    return result;
}

// --- Hooks ----------------------------------------------------------------------------

void ZelvoTimelineElEditor::onTimelineChanged()
{
    m_presetEditor->updateActionsVisibility();
}

void ZelvoTimelineElEditor::onSelectionChanged()
{
    m_presetEditor->onSelectionChanged();
    m_timeModel->refresh();
    // Edits of the new selection must not continue the step of the old one. Clearing the active
    // kind makes the next beginMergeStep take a new number even for the same kind.
    ++m_mergeSequence;
    m_mergeKindActive = false;
    m_deleteAction->setEnabled(hasSelection());
}

bool ZelvoTimelineElEditor::setSkewType(SkewType type)
{
    // Goes through the time model, whose skew edits use their property ids as merge kinds, so none
    // of the kinds taken in the constructor applies to it.
    return m_timeModel->setSkewType(QVariant::fromValue(type));
}

bool ZelvoTimelineElEditor::setSkewDirection(SkewDirection direction)
{
    return m_timeModel->setSkewDirection(QVariant::fromValue(direction));
}
