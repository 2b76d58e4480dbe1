/*
 * Gives each editor mode its action texts and, in some modes, a title and tip, a selection filter
 * and an event for its finish or cancel action. A triggered action changes nothing here: it posts
 * an event to the state machine, which decides what to leave. The committable modes post nothing,
 * and they take title and tip from their tool. Filters go to the selection manager, which is
 * looked up at each install and each removal. Every mode with texts of its own fills them in its
 * constructor, and updateActionTexts() can be run again after a language change.
 */
#include "appengine/zelvo_mode_states.h"

#include <memory>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtStateMachine/QStateMachine>

#include "appengine/selection_filter.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "groups/space.h"
#include "scenes/scene.h"
#include "widgets/action_texts.h"

namespace zelvo_mode_states_detail {

// Posts an event of the kind to the machine the state belongs to.
template <class Event>
void postToMachine(QAbstractState* state)
{
    // machine() is null while the state belongs to no machine, and the action then does nothing.
    // The event has to be made with new, because the machine takes it over and deletes it after
    // processing. Posting only queues it, so the action's handler returns before any state is
    // left.
    if (QStateMachine* machine = state->machine())
        machine->postEvent(new Event());
}

// The tip of the two move modes: the copy hint is shared by both.
QString moveTip(const QString& format)
{
    // The format must hold %1, where the hint goes: "%1. Press Escape to cancel." gives "Hold Ctrl
    // to create a copy. Press Escape to cancel." The hint is looked up under the context "Zelvo",
    // the format under that of the calling mode, so the two are translated separately.
    return format.arg(QCoreApplication::translate("Zelvo", "Hold Ctrl to create a copy"), 0, QLatin1Char(' '));
}

// Takes ownership of the filter, so a caller can pass a new object and forget it.
void installFilter(const ZelvoSelectionManagerGetter& selectionManager, SelectionFilter* filter)
{
    // Callers make the filter before it is known whether there is a manager. If the getter is
    // empty or returns null, this pointer deletes the filter; release() gives it up only in the
    // call that hands it to a manager.
    std::unique_ptr<SelectionFilter> owned(filter);
    if (ZelvoSelectionManager* manager = selectionManager ? selectionManager() : nullptr)
        manager->setSelectionFilter(owned.release());
}

// Passes null whichever filter is set, not only the one this mode installed. When one filtering
// mode follows another, the old one must therefore remove before the new one installs, or the new
// filter is lost.
void removeFilter(const ZelvoSelectionManagerGetter& selectionManager)
{
    // The getter is asked again rather than a manager kept from the install, so no pointer to it
    // is held between the two calls.
    if (ZelvoSelectionManager* manager = selectionManager ? selectionManager() : nullptr)
        manager->setSelectionFilter(nullptr);
}

} // namespace zelvo_mode_states_detail

using namespace zelvo_mode_states_detail;

// --- Committable modes ------------------------------------------------------------------------

FixtureArrayPainterState::FixtureArrayPainterState(ZelvoStateStack* stack, const QString& name, QState* parent)
    : ToolTextState(stack, name, parent)
{
    // Inside a constructor a virtual call reaches no further than the class being built, and the
    // qualified name says so. A derived class with other texts has to make its own call.
    FixtureArrayPainterState::updateActionTexts();
}

// Sets the two actions only; title and tip belong to the tool and come through stateText(). tr()
// translates at the moment of the call, so a new language shows only after this has run again.
void FixtureArrayPainterState::updateActionTexts()
{
    setActionTextAndToolTip(commitAction(), tr("Commit"), tr("Commit the array"));
    setActionTextAndToolTip(cancelAction(), tr("Cancel"), tr("Discard the array"));
}

FixtureOrderState::FixtureOrderState(ZelvoStateStack* stack, const QString& name, QState* parent)
    : ToolTextState(stack, name, parent)
{
    FixtureOrderState::updateActionTexts();
}

void FixtureOrderState::updateActionTexts()
{
    setActionTextAndToolTip(commitAction(), tr("Commit"), tr("Save the effect order changes"));
    setActionTextAndToolTip(cancelAction(), tr("Cancel"), tr("Discard the effect order changes"));
}

FixtureSamplerEditorState::FixtureSamplerEditorState(ZelvoStateStack* stack, const QString& name, QState* parent)
    : ToolTextState(stack, name, parent)
{
    FixtureSamplerEditorState::updateActionTexts();
}

void FixtureSamplerEditorState::updateActionTexts()
{
    // The wording names neither scene nor space, since one class serves the sampler modes of both.
    setActionTextAndToolTip(commitAction(), tr("Commit"), tr("Save the changes"));
    setActionTextAndToolTip(cancelAction(), tr("Cancel"), tr("Discard the changes"));
}

// Both functions are only stored here and not called, so the selection manager and the scene's
// scope need not exist yet when the mode is built.
SceneEditorState::SceneEditorState(ZelvoSelectionManagerGetter selectionManager, ScopeSource scope,
                                   ZelvoStateStack* stack, const QString& name, QState* parent)
    : ToolTextState(stack, name, parent)
    , m_selectionManager(std::move(selectionManager))
    , m_scope(std::move(scope))
{
    SceneEditorState::updateActionTexts();
}

void SceneEditorState::updateActionTexts()
{
    setActionTextAndToolTip(commitAction(), tr("Commit"), tr("Save the scene edits"));
    setActionTextAndToolTip(cancelAction(), tr("Cancel"), tr("Discard the scene edits"));
}

void SceneEditorState::installSelectionFilter()
{
    // A new filter is made for each install. It is given the function and not the scope it returns
    // now, so the scope can be asked for later; m_scope is not moved from, as the next install
    // needs it again.
    installFilter(m_selectionManager, new SceneEditorSelectionFilter(m_scope));
}

void SceneEditorState::removeSelectionFilter()
{
    removeFilter(m_selectionManager);
}

// --- Finishable modes -------------------------------------------------------------------------

FixturePainterState::FixturePainterState(ZelvoSelectionManagerGetter selectionManager, ZelvoStateStack* stack,
                                         const QString& name, QState* parent)
    : ToolTextState(stack, name, parent)
    , m_selectionManager(std::move(selectionManager))
{
    // The lambda looks up the machine when the action is triggered, so the connection can be made
    // before the state is part of a running machine. With this as context object, the connection
    // ends with the state. The scene, station and space painters post the same event type, which
    // is built without arguments and so does not say which painter sent it.
    connect(finishAction(), &QAction::triggered, this, [this] { postToMachine<ExitPainterEvent>(this); });
    FixturePainterState::updateActionTexts();
}

void FixturePainterState::updateActionTexts()
{
    setActionTextAndToolTip(finishAction(), tr("Finish"), tr("Exit painter mode"));
}

void FixturePainterState::installSelectionFilter()
{
    installFilter(m_selectionManager, new FixturePainterSelectionFilter());
}

void FixturePainterState::removeSelectionFilter()
{
    removeFilter(m_selectionManager);
}

ScenePainterState::ScenePainterState(ZelvoSelectionManagerGetter selectionManager, ZelvoStateStack* stack,
                                     const QString& name, QState* parent)
    : ToolTextState(stack, name, parent)
    , m_selectionManager(std::move(selectionManager))
{
    connect(finishAction(), &QAction::triggered, this, [this] { postToMachine<ExitPainterEvent>(this); });
    ScenePainterState::updateActionTexts();
}

void ScenePainterState::updateActionTexts()
{
    setActionTextAndToolTip(finishAction(), tr("Finish"), QString());
}

void ScenePainterState::installSelectionFilter()
{
    // The same filter class serves the space painter; only the array id passed in differs.
    installFilter(m_selectionManager, new SingleArraySelectionFilter(Scene::ARRAY_ID));
}

void ScenePainterState::removeSelectionFilter()
{
    removeFilter(m_selectionManager);
}

StationPainterState::StationPainterState(ZelvoSelectionManagerGetter selectionManager, ZelvoStateStack* stack,
                                         const QString& name, QState* parent)
    : ToolTextState(stack, name, parent)
    , m_selectionManager(std::move(selectionManager))
{
    connect(finishAction(), &QAction::triggered, this, [this] { postToMachine<ExitPainterEvent>(this); });
    StationPainterState::updateActionTexts();
}

void StationPainterState::updateActionTexts()
{
    setActionTextAndToolTip(finishAction(), tr("Finish"), QString());
}

void StationPainterState::installSelectionFilter()
{
    installFilter(m_selectionManager, new StationPainterSelectionFilter());
}

void StationPainterState::removeSelectionFilter()
{
    removeFilter(m_selectionManager);
}

SpacePainterState::SpacePainterState(ZelvoSelectionManagerGetter selectionManager, ZelvoStateStack* stack,
                                     const QString& name, QState* parent)
    : FinishableState(stack, name, parent)
    , m_selectionManager(std::move(selectionManager))
{
    connect(finishAction(), &QAction::triggered, this, [this] { postToMachine<ExitPainterEvent>(this); });
    SpacePainterState::updateActionTexts();
}

void SpacePainterState::updateActionTexts()
{
    // The object that stateText() returns is changed in place, so a reference taken earlier stays
    // valid and refers to the new texts.
    m_text.setTitleText(tr("Painting spaces..."));
    m_text.setTipText(tr("Click to start a freeform space. Click and drag to create a rectangular space. "
                         "Press Escape to finish."));
    setActionTextAndToolTip(finishAction(), tr("Finish"), tr("Exit painter mode"));
}

void SpacePainterState::installSelectionFilter()
{
    installFilter(m_selectionManager, new SingleArraySelectionFilter(Space::ARRAY_ID));
}

void SpacePainterState::removeSelectionFilter()
{
    removeFilter(m_selectionManager);
}

TimelineElementPainterState::TimelineElementPainterState(ZelvoStateStack* stack, const QString& name,
                                                         QState* parent)
    : FinishableState(stack, name, parent)
{
    // Not the ExitPainterEvent of the four painters above: this mode has an event type of its own,
    // and posting the other would ask the machine for a different exit.
    connect(finishAction(), &QAction::triggered, this,
            [this] { postToMachine<DeactivateTimelineElementPainterEvent>(this); });
    TimelineElementPainterState::updateActionTexts();
}

void TimelineElementPainterState::updateActionTexts()
{
    m_text.setTitleText(tr("Painting timeline elements..."));
    m_text.setTipText(tr("Click and drag to create a timeline elements. Press Escape to finish."));
    setActionTextAndToolTip(finishAction(), tr("Finish"), QString());
}

ProjectSimulationState::ProjectSimulationState(ZelvoStateStack* stack, const QString& name, QState* parent)
    : FinishableState(stack, name, parent)
{
    connect(finishAction(), &QAction::triggered, this,
            [this] { postToMachine<DeactivateProjectSimulationEvent>(this); });
    ProjectSimulationState::updateActionTexts();
}

void ProjectSimulationState::updateActionTexts()
{
    m_text.setTitleText(tr("Simulating project"));
    m_text.setTipText(tr("Press stop or Escape to exit."));
    setActionTextAndToolTip(finishAction(), tr("End project simulation"), QString());
}

// The painter state is not owned. It may be null, which makes pushOnStack() behave like the base
// class; otherwise it must live as long as this mode can be pushed.
SpaceEditState::SpaceEditState(QAbstractState* painter, ZelvoStateStack* stack, const QString& name, QState* parent)
    : FinishableState(stack, name, parent)
    , m_painter(painter)
{
    connect(finishAction(), &QAction::triggered, this,
            [this] { postToMachine<ZelvoStateChangeEvent<ZelvoStateEventKind::DeactivateSpaceEditor>>(this); });
    SpaceEditState::updateActionTexts();
}

void SpaceEditState::updateActionTexts()
{
    m_text.setTitleText(tr("Editing spaces..."));
    m_text.setTipText(tr("Drag a selected space to move it, or its vertices and edges to reshape it. "
                         "Press Escape to finish."));
    setActionTextAndToolTip(finishAction(), tr("Finish"), tr("Exit space edits"));
}

// Picks the mode's place on the stack. With an outer mode X and the painter's modes A and B on it,
// outermost first, A is the first one found inside the painter, so X, A, B becomes X, this mode,
// A, B.
void SpaceEditState::pushOnStack()
{
    if (m_painter && m_painter->active()) {
        // Below the outermost of the painter's modes on the stack.
        for (ZelvoState* state : stateStack()->states()) {
            // The walk starts at the state itself, so the painter state also counts if it is on
            // the stack, and ends at the null parent of the topmost state.
            for (QAbstractState* up = state; up; up = up->parentState()) {
                if (up == m_painter) {
                    stateStack()->pushBelow(this, state);
                    // The stack has just been changed, so the loop must not go on, and falling
                    // through would push this mode a second time.
                    return;
                }
            }
        }
    }
    // Reached when there is no painter, when it is not active, or when it is active but none of
    // its modes is on the stack yet.
    FinishableState::pushOnStack();
}

// --- The other modes --------------------------------------------------------------------------

FreeformSpacePainterState::FreeformSpacePainterState(ZelvoStateStack* stack, const QString& name, QState* parent)
    : CancellableState(stack, name, parent)
{
    // There is a cancel action and no finish action, because the space is completed on the canvas
    // by clicking its start vertex again.
    connect(cancelAction(), &QAction::triggered, this, [this] { postToMachine<ExitCurrentModeEvent>(this); });
    FreeformSpacePainterState::updateActionTexts();
}

void FreeformSpacePainterState::updateActionTexts()
{
    m_text.setTitleText(tr("Painting freeform space..."));
    m_text.setTipText(tr("Click to add vertices. Click the start vertex again to finish. Press Escape to cancel."));
    setActionTextAndToolTip(cancelAction(), tr("Cancel"), tr("Discard painting"));
}

MoveFixturesState::MoveFixturesState(ZelvoStateStack* stack, const QString& name, QState* parent)
    : ZelvoState(stack, name, parent)
{
}

// Call this only while the state belongs to a ZelvoStateMachine, since the cast is unchecked. The
// painter's mode returns its tool's text, or an empty one until a tool is set, so ask again rather
// than keep the reference.
const ZelvoStateText& MoveFixturesState::stateText() const
{
    // The same text object as the fixture painter's mode, found through the machine the
    // state belongs to.
    return static_cast<const ZelvoStateMachine*>(machine())->fixturePainter()->stateText();
}

MoveScenesState::MoveScenesState(ZelvoStateStack* stack, const QString& name, QState* parent)
    : ZelvoState(stack, name, parent)
{
    MoveScenesState::updateActionTexts();
}

// Despite the name only title and tip are set, as this mode has no action to label.
void MoveScenesState::updateActionTexts()
{
    m_text.setTitleText(tr("Move scenes"));
    m_text.setTipText(moveTip(tr("%1. Press Escape to cancel.")));
}

MoveStationsState::MoveStationsState(ZelvoStateStack* stack, const QString& name, QState* parent)
    : ZelvoState(stack, name, parent)
{
    MoveStationsState::updateActionTexts();
}

void MoveStationsState::updateActionTexts()
{
    m_text.setTitleText(tr("Move stations"));
    m_text.setTipText(moveTip(tr("%1. Press Escape to cancel.")));
}
