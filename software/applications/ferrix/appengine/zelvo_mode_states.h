#pragma once

#include "appengine/zelvo_state.h"

class ZelvoAppEngine;

// The texts of a mode whose tool (a painter or an editor, a member of the engine) sets
// them while it works: the mode only shows them. Empty until the tool hands its text
// object over with setToolStateText.
class ToolStateText
{
public:
    const ZelvoStateText& text() const { return m_tool ? *m_tool : m_unset; }
    void set(const ZelvoStateText* text) { m_tool = text; }

private:
    const ZelvoStateText* m_tool = nullptr;
    ZelvoStateText m_unset;
};

// --- Committable modes: their commit and cancel actions only announce; the tool that owns
// the mode's work acts on committed() and cancelled(). -----------------------------------------

class FixtureArrayPainterState : public CommittableState
{
    Q_OBJECT

public:
    FixtureArrayPainterState(ZelvoAppEngine* engine, ZelvoStateStack* stack, const QString& name, QState* parent);

    // The array-creation tool's texts.
    void setToolStateText(const ZelvoStateText* text) { m_text.set(text); }
    const ZelvoStateText& stateText() const override { return m_text.text(); }
    void updateActionTexts() override;

private:
    ZelvoAppEngine* m_engine;
    ToolStateText m_text;
};

class FixtureOrderState : public CommittableState
{
    Q_OBJECT

public:
    FixtureOrderState(ZelvoAppEngine* engine, ZelvoStateStack* stack, const QString& name, QState* parent);

    // The fixture order editor's texts.
    void setToolStateText(const ZelvoStateText* text) { m_text.set(text); }
    const ZelvoStateText& stateText() const override { return m_text.text(); }
    void updateActionTexts() override;

private:
    ZelvoAppEngine* m_engine;
    ToolStateText m_text;
};

// Both the scene's and the space's fixture sampler modes.
class FixtureSamplerEditorState : public CommittableState
{
    Q_OBJECT

public:
    FixtureSamplerEditorState(ZelvoAppEngine* engine, ZelvoStateStack* stack, const QString& name, QState* parent);

    // The fixture sampler editor's texts.
    void setToolStateText(const ZelvoStateText* text) { m_text.set(text); }
    const ZelvoStateText& stateText() const override { return m_text.text(); }
    void updateActionTexts() override;

private:
    ZelvoAppEngine* m_engine;
    ToolStateText m_text;
};

// While a scene is edited only what the scene may address can be selected.
class SceneEditorState : public CommittableState
{
    Q_OBJECT

public:
    SceneEditorState(ZelvoAppEngine* engine, ZelvoStateStack* stack, const QString& name, QState* parent);

    // The scene editor's texts.
    void setToolStateText(const ZelvoStateText* text) { m_text.set(text); }
    const ZelvoStateText& stateText() const override { return m_text.text(); }
    void updateActionTexts() override;
    void installSelectionFilter() override;
    void removeSelectionFilter() override;

private:
    ZelvoAppEngine* m_engine;
    ToolStateText m_text;
};

// --- Finishable modes -------------------------------------------------------------------------

// The finish action leaves the painter (ExitPainterEvent); only fixtures, their instances
// and universes can be selected.
class FixturePainterState : public FinishableState
{
    Q_OBJECT

public:
    FixturePainterState(ZelvoAppEngine* engine, ZelvoStateStack* stack, const QString& name, QState* parent);

    // The fixture painter's texts, shown also while fixtures are moved.
    void setToolStateText(const ZelvoStateText* text) { m_text.set(text); }
    const ZelvoStateText& stateText() const override { return m_text.text(); }
    void updateActionTexts() override;
    void installSelectionFilter() override;
    void removeSelectionFilter() override;

private:
    ZelvoAppEngine* m_engine;
    ToolStateText m_text;
};

// The finish action leaves the painter; only scenes can be selected.
class ScenePainterState : public FinishableState
{
    Q_OBJECT

public:
    ScenePainterState(ZelvoAppEngine* engine, ZelvoStateStack* stack, const QString& name, QState* parent);

    // The scene painter's texts.
    void setToolStateText(const ZelvoStateText* text) { m_text.set(text); }
    const ZelvoStateText& stateText() const override { return m_text.text(); }
    void updateActionTexts() override;
    void installSelectionFilter() override;
    void removeSelectionFilter() override;

private:
    ZelvoAppEngine* m_engine;
    ToolStateText m_text;
};

// The finish action leaves the painter; only controllers, remote devices and stations can
// be selected.
class StationPainterState : public FinishableState
{
    Q_OBJECT

public:
    StationPainterState(ZelvoAppEngine* engine, ZelvoStateStack* stack, const QString& name, QState* parent);

    // The station painter's texts.
    void setToolStateText(const ZelvoStateText* text) { m_text.set(text); }
    const ZelvoStateText& stateText() const override { return m_text.text(); }
    void updateActionTexts() override;
    void installSelectionFilter() override;
    void removeSelectionFilter() override;

private:
    ZelvoAppEngine* m_engine;
    ToolStateText m_text;
};

// The finish action leaves the painter; only spaces can be selected.
class SpacePainterState : public FinishableState
{
    Q_OBJECT

public:
    SpacePainterState(ZelvoAppEngine* engine, ZelvoStateStack* stack, const QString& name, QState* parent);

    const ZelvoStateText& stateText() const override { return m_text; }
    void updateActionTexts() override;
    void installSelectionFilter() override;
    void removeSelectionFilter() override;

private:
    ZelvoAppEngine* m_engine;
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
    MoveFixturesState(ZelvoAppEngine* engine, ZelvoStateStack* stack, const QString& name, QState* parent);

    const ZelvoStateText& stateText() const override;

private:
    ZelvoAppEngine* m_engine;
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
