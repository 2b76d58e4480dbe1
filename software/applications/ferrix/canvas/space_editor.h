#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QPointF>

#include "appengine/plan/space_editing_hooks.h"
#include "archive/archive_ids.h"
#include "canvas/canvas_helpers.h"
#include "canvas/fixture_order_graphics_items.h"

class GeometryCache;
class UndoManager;
class ZelvoPlanScene;
class ZelvoPlanSpaceEditHandle;
class ZelvoPlanSpaceItem;
class ZelvoStateMachine;

// Two gestures on existing spaces: dragging the selected spaces, with everything placed in
// them, checked against the space rules at every step and committed as one undo step; and
// adding a vertex where the pointer presses on a selected space's edge, after which the same
// press drags the new vertex. The handles of existing vertices and edges are the space
// items' own.
//
// GUI thread only.
class SpaceEditor : public QObject, public SpaceEditingHooks
{
    Q_OBJECT

public:
    using VertexAdded = std::function<void(ZelvoPlanSpaceEditHandle*)>;

    // What the editor works through. The canvas is made after the editor: the getter is
    // asked only once a gesture runs on it.
    struct Members
    {
        ZelvoStateMachine* stateMachine = nullptr;
        GeometryCache* geometryCache = nullptr;
        UndoManager* undoManager = nullptr;
        std::function<ZelvoPlanScene*()> canvas;
    };

    explicit SpaceEditor(Members members);
    ~SpaceEditor() override;

    // The spaces all have one parent.
    void startMove(const SpaceSet& spaces, const QPointF& pressPos);
    void updateMove(const QPointF& scenePos, Qt::KeyboardModifiers modifiers);
    void finishMove(const QPointF& scenePos, Qt::KeyboardModifiers modifiers);
    // Whether a move was in progress.
    bool cancelMove();
    // Before the spaces are deleted: a move of any of them is abandoned.
    void onSpacesRemoved(const SpaceSet& spaces) override;
    bool isMoveValid() const { return m_moveValid; }
    bool isMoving() const { return m_movedSpaces.has_value(); }

    // Whether an edge of one of the items is under the pointer; shows the marker there.
    bool hoverEdge(const QPointF& scenePos, const std::vector<ZelvoPlanSpaceItem*>& items, double scale);
    // Inserts a vertex at the hovered edge; once the canvas has the new outline's handles,
    // onAdded gets the new vertex's handle, already dragging from the press.
    void tryAddVertex(VertexAdded onAdded);
    void hideVertexMarker();
    bool isEditing() const { return m_editing; }

    ZelvoPlanSpaceItem* hoveredSpaceItem() const { return m_hoveredSpaceItem; }
    int insertIndex() const { return m_insertIndex; }
    QGraphicsEllipseItem* vertexMarker() const { return m_vertexMarker.get(); }

signals:
    void dragEnded();

private:
    ZelvoPlanScene* canvas() const;
    void endMove();
    void setHovered(ZelvoPlanSpaceItem* item);
    bool movedItemsValid() const;

    Members m;
    bool m_editing = false;
    Archive::ObjectId m_anchorSpace = Archive::INVALID_OBJECT;
    QPointF m_anchorPos;
    std::optional<SpaceSet> m_movedSpaces;
    bool m_moveValid = false;
    ZelvoPlanSpaceItem* m_hoveredSpaceItem = nullptr;
    int m_insertIndex = -1;
    std::unique_ptr<AntiAliasedGraphicsItem<QGraphicsEllipseItem>> m_vertexMarker;
};
