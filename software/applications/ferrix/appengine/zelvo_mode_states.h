#pragma once

#include <functional>

#include "appengine/zelvo_state.h"

class SceneEditScope;
class ZelvoSelectionManager;

// The selection a mode's filter goes to. The selection manager is made after the state
// machine, so a mode asks for it when it installs or removes its filter; a mode without
// one filters nothing.
using ZelvoSelectionManagerGetter = std::function<ZelvoSelectionManager*()>;

// A mode whose texts belong to the tool doing its work (a painter or an editor, a member of
// the engine), which sets them while it works: the mode only shows them. Empty until the
// tool hands its text object over.
template <class Base>
class ToolTextState : public Base
{
public:
    ToolTextState(ZelvoStateStack* stack, const QString& name, QState* parent) : Base(stack, name, parent) {}

    void setToolStateText(const ZelvoStateText* text) { m_tool = text; }
    const ZelvoStateText& stateText() const override { return m_tool ? *m_tool : m_unset; }

private:
    const ZelvoStateText* m_tool = nullptr;
    ZelvoStateText m_unset;
};

// --- Committable modes: their commit and cancel actions only announce; the tool that owns
// the mode's work acts on committed() and cancelled(). -----------------------------------------

class FixtureArrayPainterState : public ToolTextState<CommittableState>
{
    Q_OBJECT

public:
    // Shows the array-creation tool's texts.
    FixtureArrayPainterState(ZelvoStateStack* stack, const QString& name, QState* parent);

    void updateActionTexts() override;
};

class FixtureOrderState : public ToolTextState<CommittableState>
{
    Q_OBJECT

public:
    // Shows the fixture order editor's texts.
    FixtureOrderState(ZelvoStateStack* stack, const QString& name, QState* parent);

    void updateActionTexts() override;
};

// Both the scene's and the space's fixture sampler modes.
class FixtureSamplerEditorState : public ToolTextState<CommittableState>
{
    Q_OBJECT

public:
    // Shows the fixture sampler editor's texts.
    FixtureSamplerEditorState(ZelvoStateStack* stack, const QString& name, QState* parent);

    void updateActionTexts() override;
};

// While a scene is edited only what the scene may address can be selected.
class SceneEditorState : public ToolTextState<CommittableState>
{
    Q_OBJECT

public:
    // What the scene being edited may address, asked for on every selection while the mode
    // is active.
    using ScopeSource = std::function<const SceneEditScope*()>;

    // Shows the scene editor's texts.
    SceneEditorState(ZelvoSelectionManagerGetter selectionManager, ScopeSource scope, ZelvoStateStack* stack,
                     const QString& name, QState* parent);

    void updateActionTexts() override;
    void installSelectionFilter() override;
    void removeSelectionFilter() override;

private:
    ZelvoSelectionManagerGetter m_selectionManager;
    ScopeSource m_scope;
};

// --- Finishable modes -------------------------------------------------------------------------

// The finish action leaves the painter (ExitPainterEvent); only fixtures, their instances
// and universes can be selected.
class FixturePainterState : public ToolTextState<FinishableState>
{
    Q_OBJECT

public:
    // Shows the fixture painter's texts, shown also while fixtures are moved.
    FixturePainterState(ZelvoSelectionManagerGetter selectionManager, ZelvoStateStack* stack, const QString& name,
                        QState* parent);

    void updateActionTexts() override;
    void installSelectionFilter() override;
    void removeSelectionFilter() override;

private:
    ZelvoSelectionManagerGetter m_selectionManager;
};

// The finish action leaves the painter; only scenes can be selected.
class ScenePainterState : public ToolTextState<FinishableState>
{
    Q_OBJECT

public:
    // Shows the scene painter's texts.
    ScenePainterState(ZelvoSelectionManagerGetter selectionManager, ZelvoStateStack* stack, const QString& name,
                      QState* parent);

    void updateActionTexts() override;
    void installSelectionFilter() override;
    void removeSelectionFilter() override;

private:
    ZelvoSelectionManagerGetter m_selectionManager;
};

// The finish action leaves the painter; only controllers, remote devices and stations can
// be selected.
class StationPainterState : public ToolTextState<FinishableState>
{
    Q_OBJECT

public:
    // Shows the station painter's texts.
    StationPainterState(ZelvoSelectionManagerGetter selectionManager, ZelvoStateStack* stack, const QString& name,
                        QState* parent);

    void updateActionTexts() override;
    void installSelectionFilter() override;
    void removeSelectionFilter() override;

private:
    ZelvoSelectionManagerGetter m_selectionManager;
};

// The finish action leaves the painter; only spaces can be selected.
class SpacePainterState : public FinishableState
{
    Q_OBJECT

public:
    SpacePainterState(ZelvoSelectionManagerGetter selectionManager, ZelvoStateStack* stack, const QString& name,
                      QState* parent);

    const ZelvoStateText& stateText() const override { return m_text; }
    void updateActionTexts() override;
    void installSelectionFilter() override;
    void removeSelectionFilter() override;

private:
    ZelvoSelectionManagerGetter m_selectionManager;
    ZelvoStateText m_text;
};

// The finish action posts DeactivateTimelineElementPainterEvent.
class TimelineElementPainterState : public FinishableState
{
    Q_OBJECT

public:
    TimelineElementPainterState(ZelvoStateStack* stack, const QString& name, QState* parent);

    const ZelvoStateText& stateText() const override { return m_text; }
    void updateActionTexts() override;

private:
    ZelvoStateText m_text;
};

// The finish action posts DeactivateProjectSimulationEvent.
class ProjectSimulationState : public FinishableState
{
    Q_OBJECT

public:
    ProjectSimulationState(ZelvoStateStack* stack, const QString& name, QState* parent);

    const ZelvoStateText& stateText() const override { return m_text; }
    void updateActionTexts() override;

private:
    ZelvoStateText m_text;
};

// Space edits: the selected spaces' outlines and places are edited on the plan, each change
// its own undo step as it is made. The mode says how to end it; its finish action posts the
// DeactivateSpaceEditor event.
// Begun by a painter for the space it drew, the edits stand below the painter's modes, so
// that the painter stays the innermost mode, and Escape ends it first.
class SpaceEditState : public FinishableState
{
    Q_OBJECT

public:
    // painter: the state inside which the painters run.
    SpaceEditState(QAbstractState* painter, ZelvoStateStack* stack, const QString& name, QState* parent);

    const ZelvoStateText& stateText() const override { return m_text; }
    void updateActionTexts() override;

protected:
    void pushOnStack() override;

private:
    QAbstractState* m_painter;
    ZelvoStateText m_text;
};

// --- The other modes --------------------------------------------------------------------------

// The cancel action posts ExitCurrentModeEvent, which drops the space being drawn.
class FreeformSpacePainterState : public CancellableState
{
    Q_OBJECT

public:
    FreeformSpacePainterState(ZelvoStateStack* stack, const QString& name, QState* parent);

    const ZelvoStateText& stateText() const override { return m_text; }
    void updateActionTexts() override;

private:
    ZelvoStateText m_text;
};

// Fixtures dragged on the canvas: the fixture painter's texts, no actions.
class MoveFixturesState : public ZelvoState
{
public:
    MoveFixturesState(ZelvoStateStack* stack, const QString& name, QState* parent);

    const ZelvoStateText& stateText() const override;
};

class MoveScenesState : public ZelvoState
{
    Q_OBJECT

public:
    MoveScenesState(ZelvoStateStack* stack, const QString& name, QState* parent);

    const ZelvoStateText& stateText() const override { return m_text; }
    void updateActionTexts() override;

private:
    ZelvoStateText m_text;
};

class MoveStationsState : public ZelvoState
{
    Q_OBJECT

public:
    MoveStationsState(ZelvoStateStack* stack, const QString& name, QState* parent);

    const ZelvoStateText& stateText() const override { return m_text; }
    void updateActionTexts() override;

private:
    ZelvoStateText m_text;
};
