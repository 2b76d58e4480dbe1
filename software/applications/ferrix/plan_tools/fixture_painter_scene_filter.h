#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

class FixturePainter;
class PlanScene;
class QGraphicsSceneDragDropEvent;
class QGraphicsSceneMouseEvent;
class ZelvoStateMachine;

// Hands a plan scene's drag-and-drop events, and its pointer events while the painter
// mode lasts, to the fixture painter, as the canvas does: a drag move tracks the pointer
// and is accepted as the painter's drop action (refused at 0), a drop drops, a drag that
// leaves takes the previews off the canvas; without a drag, a move with no button tracks
// and a left-button release places. The cursor is the forbidden one while nothing can be
// dropped. Installed as an event filter on the scene, which it does not own.
//
// GUI thread only.
class FixturePainterSceneFilter : public QObject
{
public:
    // The state machine tells whether the fixture painter mode runs.
    FixturePainterSceneFilter(FixturePainter* painter, ZelvoStateMachine& stateMachine, PlanScene* scene,
                              QObject* parent = nullptr);
    ~FixturePainterSceneFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool dragMoved(QGraphicsSceneDragDropEvent* event, bool entered);
    bool mouseEvent(QEvent* event);
    bool isPainting() const;
    void showDropCursor();

    FixturePainter* m_painter;
    ZelvoStateMachine& m_stateMachine;
    QPointer<PlanScene> m_scene;
    bool m_forbiddenCursor = false;
};
