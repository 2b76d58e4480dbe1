#pragma once

#include <cstdint>
#include <functional>

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtGui/QRgb>

#include "archive/archive_ids.h"

class GeometryCache;
class QGraphicsItem;
class QState;
class ZelvoPlanScene;
class ZelvoStateMachine;
struct SpaceLocation;

// What the scene and station painters share: a half-transparent preview follows the
// pointer and takes the colour of the space under it, a click or a drop creates an object
// there, the release of a dragged item moves it (copies it with Ctrl), and the Ctrl key
// decides whether the painter stays after a placement: a plain click places one object and
// ends the painter, Ctrl+clicks place one each, and releasing Ctrl after a placement ends it.
//
// GUI thread only.
class ItemPainter : public QObject
{
    Q_OBJECT

public:
    // What a painter works through. The canvas is made after the painters: the getter is
    // asked only while a painter runs, never while it is built.
    struct Members
    {
        ZelvoStateMachine* stateMachine = nullptr;
        GeometryCache* geometryCache = nullptr;
        std::function<ZelvoPlanScene*()> canvas;
    };

    // Follows the entry and exit of the painter's editor state. The preview (may be null)
    // may also be given once the painter is built.
    ItemPainter(Members members, QState* state, QGraphicsItem* preview);
    ~ItemPainter() override;

    virtual void finishMoving() = 0;
    virtual bool canDrop() = 0;
    // 0 shows the preview untinted.
    virtual void setPreviewTint(QRgb colour) = 0;
    virtual void createAt(const SpaceLocation& location, bool finishing) = 0;
    virtual void copyTo(const SpaceLocation& location) = 0;
    virtual void moveTo(const SpaceLocation& location) = 0;
    virtual void deactivate() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The pointer moved: over the canvas, during a drag of a payload, during an item move.
    void hover(const QPointF& scenePos, Qt::KeyboardModifiers modifiers);
    // A left press in the painting mode, or the drop of the painter's payload.
    void place(const QPointF& scenePos, Qt::KeyboardModifiers modifiers);
    // The release that ends the move of an existing item.
    void dropMoved(const QPointF& scenePos, Qt::KeyboardModifiers modifiers);
    bool isOverSpace() const { return m_currentSpace != Archive::INVALID_OBJECT; }
    void setPreviewVisible(bool visible);

    Archive::ObjectId currentSpace() const { return m_currentSpace; }
    bool finishesAfterPlacing() const { return m_finishAfterPlacing; }
    bool placedSinceEntry() const { return m_placedSinceEntry; }
    QGraphicsItem* previewItem() const { return m_preview; }
    bool isOutsidePlan() const { return m_outsidePlan; }

protected:
    ZelvoStateMachine* stateMachine() const { return m.stateMachine; }
    GeometryCache* geometryCache() const { return m.geometryCache; }
    ZelvoPlanScene* canvas() const;
    void setPreviewItem(QGraphicsItem* preview) { m_preview = preview; }
    // The pointer went off the plan, where a click places nothing, or came back onto it.
    virtual void outsidePlanChanged(bool /*outside*/) {}
    // Posts an editor event to the state machine.
    template <class Event>
    void postEvent()
    {
        postToMachine(new Event());
    }

private:
    void postToMachine(QEvent* event);
    void onStateEntered();
    void onStateExited();
    void onCtrlReleased();
    // The pointer position snapped, the space under it and the location in that space.
    QPointF snapped(const QPointF& scenePos, Qt::KeyboardModifiers modifiers) const;
    SpaceLocation locationAt(const QPointF& snappedPos) const;

    Members m;
    Archive::ObjectId m_currentSpace = Archive::INVALID_OBJECT;
    QGraphicsItem* m_preview;
    bool m_finishAfterPlacing = false;
    bool m_placedSinceEntry = false;
    bool m_outsidePlan = false;
};
