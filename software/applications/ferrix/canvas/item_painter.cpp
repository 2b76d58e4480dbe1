/*
 * Turns pointer positions and the Ctrl key into placements, moves and copies that derived classes
 * carry out. hover(), place() and dropMoved() snap the scene point first, and locationAt() then
 * finds the space under it for createAt(), moveTo() or copyTo(). Entering the painter's state
 * installs an event filter on the whole application, and leaving it removes the filter. Two flags
 * tie these parts together: one says that the next placement ends the painter, the other that
 * something was placed since entry.
 */
#include "canvas/item_painter.h"

#include <utility>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtStateMachine/QState>
#include <QtWidgets/QGraphicsItem>

#include "appengine/plan/geometry_cache.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "canvas/canvas_helpers.h"
#include "canvas/zelvo_plan_scene.h"
#include "groups/space.h"
#include "output/space_location.h"

ItemPainter::ItemPainter(Members members, QState* state, QGraphicsItem* preview)
    : QObject(nullptr)
    , m(std::move(members))
    , m_preview(preview)
{
    // Without a state nothing here installs the key filter or sets m_finishAfterPlacing, so
    // placements leave the painter running.
    if (state) {
        connect(state, &QState::entered, this, &ItemPainter::onStateEntered);
        connect(state, &QState::exited, this, &ItemPainter::onStateExited);
    }
}

ItemPainter::~ItemPainter()
{
    // The painter may outlive the application object, hence the check.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

ZelvoPlanScene* ItemPainter::canvas() const
{
    // Calling an empty std::function would throw, so an unset getter counts as no canvas.
    return m.canvas ? m.canvas() : nullptr;
}

void ItemPainter::postToMachine(QEvent* event)
{
    if (ZelvoStateMachine* machine = m.stateMachine)
        machine->postEvent(event);
    else
        delete event;
}

QPointF ItemPainter::snapped(const QPointF& scenePos, Qt::KeyboardModifiers modifiers) const
{
    return snapScenePoint(canvas(), scenePos, modifiers);
}

// Without a geometry cache the position stays in scene coordinates; with one it is mapped into the
// space.
SpaceLocation ItemPainter::locationAt(const QPointF& snappedPos) const
{
    const ZelvoPlanScene* scene = canvas();
    const int32_t space = scene ? scene->spaceItemAt(snappedPos) : -1;
    GeometryCache* geometry = m.geometryCache;
    if (!geometry)
        return SpaceLocation(Archive::ObjectId(space), snappedPos);
    return geometry->mapToSpace(snappedPos, space);
}

void ItemPainter::hover(const QPointF& scenePos, Qt::KeyboardModifiers modifiers)
{
    const QPointF p = snapped(scenePos, modifiers);
    if (m_preview)
        m_preview->setPos(p);
    const ZelvoPlanScene* scene = canvas();
    const Archive::ObjectId space = Archive::ObjectId(scene ? scene->spaceItemAt(p) : -1);
    // The space comes from the snapped point, so it can differ from the one directly under the
    // pointer.
    if (space != m_currentSpace) {
        m_currentSpace = space;
        // Read only when the space under the pointer changes: this runs on every move.
        QRgb tint = 0;
        if (space != Archive::INVALID_OBJECT) {
            if (const auto stored = Archive::get<Space>(space))
                tint = QRgb(stored->colour);
        }
        setPreviewTint(tint);
    }
    // Where the pointer is, not where it snaps to: a press off the plan places nothing, even
    // where the point it snaps to lies on the plan's edge.
    const bool outside = !scene || !scene->sceneRect().contains(scenePos);
    setPreviewVisible(!outside);
    // Derived classes hear only of crossings, while the preview's visibility is set on every move.
    if (outside != m_outsidePlan) {
        m_outsidePlan = outside;
        outsidePlanChanged(outside);
    }
}

void ItemPainter::place(const QPointF& scenePos, Qt::KeyboardModifiers modifiers)
{
    // A plain click passes true and ends the painter; a Ctrl+click passes false and records the
    // placement, so that releasing Ctrl ends it.
    const bool finishing = m_finishAfterPlacing;
    createAt(locationAt(snapped(scenePos, modifiers)), finishing);
    if (m_finishAfterPlacing)
        deactivate();
    else
        m_placedSinceEntry = true;
}

void ItemPainter::dropMoved(const QPointF& scenePos, Qt::KeyboardModifiers modifiers)
{
    // Brings m_currentSpace up to the release point before canDrop() is asked.
    hover(scenePos, modifiers);
    if (canDrop()) {
        const SpaceLocation location = locationAt(snapped(scenePos, modifiers));
        if (modifiers & Qt::ControlModifier)
            copyTo(location);
        else
            moveTo(location);
    }
    // Runs whether or not the drop was accepted, so the move is closed in both cases.
    finishMoving();
}

void ItemPainter::setPreviewVisible(bool visible)
{
    if (m_preview)
        m_preview->setVisible(visible);
}

void ItemPainter::onStateEntered()
{
    // Ctrl may have gone down before the filter was installed, so its present state is asked for.
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
        m_finishAfterPlacing = false;
    else
        onCtrlReleased();
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void ItemPainter::onStateExited()
{
    // Runs on every exit, even if place() has already called it, so overrides must bear repeated
    // calls.
    deactivate();
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    m_placedSinceEntry = false;
    if (m_outsidePlan) {
        // Cleared before the call, so isOutsidePlan() already agrees inside the override.
        m_outsidePlan = false;
        outsidePlanChanged(false);
    }
}

void ItemPainter::onCtrlReleased()
{
    if (m_placedSinceEntry)
        deactivate();
    else
        m_finishAfterPlacing = true;
}

bool ItemPainter::eventFilter(QObject* watched, QEvent* event)
{
    // A key event travels from the window to the focus widget; acting on the window's copy
    // only sees each key once.
    if (watched && watched->isWindowType() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A held key repeats as release and press pairs on some platforms: neither counts.
        if (key->key() == Qt::Key_Control && !key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                m_finishAfterPlacing = false;
            else
                onCtrlReleased();
        }
    }
    // The base returns false, so keys still reach their target.
    return QObject::eventFilter(watched, event);
}
