/*
 * Translates scene events into calls on the fixture painter. eventFilter() sorts them by type:
 * drag events need just a policy on the painter, while plain pointer events go through
 * mouseEvent() and also need the painter mode to be active. In both paths moveTo() comes first and
 * dropAction() is read afterwards, so the answer and the cursor belong to the new position.
 * Returning true keeps an event from the scene; false lets the scene handle it as usual.
 */
#include "plan_tools/fixture_painter_scene_filter.h"

#include <QtGui/QCursor>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "korvel_widgets/canvas/plan_scene.h"
#include "plan_tools/fixture_painter.h"

namespace {

Qt::DropAction painterDropActionOf(int action)
{
    // 2 becomes a move and every other value a copy, 0 included, so dragMoved() tests for 0 before
    // it calls this.
    return action == 2 ? Qt::MoveAction : Qt::CopyAction;
}

} // namespace

FixturePainterSceneFilter::FixturePainterSceneFilter(FixturePainter* painter, ZelvoStateMachine& stateMachine,
                                                     PlanScene* scene, QObject* parent)
    : QObject(parent)
    , m_painter(painter)
    , m_stateMachine(stateMachine)
    , m_scene(scene)
{
    scene->installEventFilter(this);
}

FixturePainterSceneFilter::~FixturePainterSceneFilter()
{
    // The QPointer is null once the scene has been destroyed, and then there is nothing left to
    // detach from.
    if (m_scene)
        m_scene->removeEventFilter(this);
}

bool FixturePainterSceneFilter::isPainting() const
{
    const FixturePainterState* state = m_stateMachine.fixturePainter();
    return m_painter->policy() && state && state->active();
}

void FixturePainterSceneFilter::showDropCursor()
{
    const bool forbidden = m_painter->dropAction() == 0;
    // Runs on every pointer move, so the cursor is touched only when the answer flips between
    // forbidden and allowed.
    if (forbidden == m_forbiddenCursor || !m_scene)
        return;
    m_forbiddenCursor = forbidden;
    if (forbidden)
        m_scene->setCursor(QCursor(Qt::ForbiddenCursor));
    else
        m_scene->unsetCursor();
}

bool FixturePainterSceneFilter::dragMoved(QGraphicsSceneDragDropEvent* event, bool entered)
{
    if (!m_painter->policy())
        return false;
    m_painter->moveTo(event->scenePos(), event->modifiers());
    const int action = m_painter->dropAction();
    // An entering drag is taken even where it cannot be dropped yet, so that its moves
    // keep coming while the pointer looks for a place.
    if (action == 0 && !entered) {
        // Ignoring refuses the drop at this position, yet the function still returns true, so the
        // scene's own drag handling does not run.
        event->ignore();
    } else {
        event->setDropAction(action == 0 ? event->proposedAction() : painterDropActionOf(action));
        event->accept();
    }
    showDropCursor();
    return true;
}

bool FixturePainterSceneFilter::mouseEvent(QEvent* event)
{
    if (!isPainting())
        return false;
    auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::GraphicsSceneMouseMove:
        // A move with a button held is left to the scene, so the painter's position stays where
        // the last free move put it.
        if (mouse->buttons() != Qt::NoButton)
            return false;
        m_painter->moveTo(mouse->scenePos(), mouse->modifiers());
        showDropCursor();
        return true;
    case QEvent::GraphicsSceneMousePress:
        // Taken, so that a click that places a fixture starts no rubber band.
        if (mouse->button() != Qt::LeftButton)
            return false;
        mouse->accept();
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        if (mouse->button() != Qt::LeftButton)
            return false;
        // No position is passed: the drop happens where the preceding moveTo() calls left the
        // painter.
        m_painter->drop();
        showDropCursor();
        mouse->accept();
        return true;
    default:
        return false;
    }
}

bool FixturePainterSceneFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_scene)
        return false;
    switch (event->type()) {
    case QEvent::GraphicsSceneDragEnter:
        return dragMoved(static_cast<QGraphicsSceneDragDropEvent*>(event), true);
    case QEvent::GraphicsSceneDragMove:
        return dragMoved(static_cast<QGraphicsSceneDragDropEvent*>(event), false);
    case QEvent::GraphicsSceneDragLeave:
        if (!m_painter->policy())
            return false;
        m_painter->setInsideScene(false);
        return true;
    case QEvent::GraphicsSceneDrop: {
        if (!m_painter->policy())
            return false;
        auto* drop = static_cast<QGraphicsSceneDragDropEvent*>(event);
        // Read before drop(), so that the action reported to the drag source is the one that held
        // at the moment of release, whatever drop() does to the painter.
        const int action = m_painter->dropAction();
        m_painter->drop();
        drop->setDropAction(painterDropActionOf(action));
        drop->accept();
        return true;
    }
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseRelease:
        return mouseEvent(event);
    default:
        return false;
    }
}
