#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QtCore/QPointF>
#include <QtGui/QColor>
#include <QtGui/QCursor>
#include <QtGui/QRgb>
#include <QtWidgets/QGraphicsPolygonItem>

#include "archive/object_ptr.h"

class GeometryCache;
class QGraphicsEllipseItem;
class QGraphicsRectItem;
class Space;
class UndoManager;
class ZelvoPlanSpaceItem;
struct ZelvoPlanItemMembers;

// The space item store hears from each of its items when it goes.
class ZelvoPlanSpaceItemCallback
{
public:
    virtual ~ZelvoPlanSpaceItemCallback() = default;
    virtual void itemDestroyed(ZelvoPlanSpaceItem* item) = 0;
};

// A handle on a vertex or on the middle of an edge of a selected space, dragged to reshape
// the outline; at release the new outline is committed as one undo command.
class ZelvoPlanSpaceEditHandle
{
public:
    // The graphics items of both handle kinds report this type.
    static constexpr int Type = QGraphicsItem::UserType + 6;

    ZelvoPlanSpaceEditHandle(int index, ZelvoPlanSpaceItem* item);
    virtual ~ZelvoPlanSpaceEditHandle();

    virtual void updatePosition() = 0;
    virtual QGraphicsItem* graphicsItem() const = 0;
    // Reshapes the outline live; true when the outline is acceptable.
    virtual bool moveBy(const QPointF& offset, Qt::KeyboardModifiers modifiers, double viewScale) = 0;
    virtual QString title() const = 0;

    void beginDrag(const QPointF& scenePoint, GeometryCache& geometry, bool newVertex);
    void dragTo(const QPointF& scenePoint, Qt::KeyboardModifiers modifiers, GeometryCache& geometry, double viewScale);
    // False when the outline was refused (it returns to the stored one).
    bool finishDrag(const QPointF& scenePoint, Qt::KeyboardModifiers modifiers, UndoManager& undoManager,
                    GeometryCache& geometry, double viewScale);
    void cancelDrag();
    bool commit(UndoManager& undoManager);

    int index() const { return m_index; }
    ZelvoPlanSpaceItem* spaceItem() const { return m_item; }
    const QCursor& cursor() const { return m_cursor; }
    bool isShapeValid() const { return m_shapeValid; }
    bool isDragging() const { return m_dragging; }
    bool isNewVertex() const { return m_newVertex; }

protected:
    // The stored outline of the space, as n + 1 points.
    QPolygonF storedOutline() const;
    // Item-local point snapped on the canvas and mapped back.
    QPointF snapLocal(const QPointF& local, Qt::KeyboardModifiers modifiers) const;
    bool shapeCheck(const QPolygonF& polygon) const;

    int m_index;
    ZelvoPlanSpaceItem* m_item;
    QCursor m_cursor;
    QPointF m_pressPoint;
    int32_t m_parentSpaceId = -1;
    bool m_newVertex = false;
    bool m_shapeValid = true;
    bool m_dragging = false;
};

class EdgeHandle : public ZelvoPlanSpaceEditHandle
{
public:
    EdgeHandle(int index, ZelvoPlanSpaceItem* item);
    ~EdgeHandle() override;

    void updatePosition() override;
    QGraphicsItem* graphicsItem() const override;
    bool moveBy(const QPointF& offset, Qt::KeyboardModifiers modifiers, double viewScale) override;
    QString title() const override;

private:
    QGraphicsRectItem* m_rect;
};

class VertexHandle : public ZelvoPlanSpaceEditHandle
{
public:
    VertexHandle(int index, ZelvoPlanSpaceItem* item);
    ~VertexHandle() override;

    void updatePosition() override;
    QGraphicsItem* graphicsItem() const override;
    bool moveBy(const QPointF& offset, Qt::KeyboardModifiers modifiers, double viewScale) override;
    QString title() const override;
    bool isMerging() const { return m_merging; }

private:
    QGraphicsEllipseItem* m_ellipse;
    bool m_merging = false;
};

// A space on the canvas: a filled polygon whose nested spaces are its child items, so
// that moving a space moves what is drawn inside it. The root space (id 0) draws nothing
// unless it is selected or active.
class ZelvoPlanSpaceItem : public QGraphicsPolygonItem
{
public:
    static constexpr int Type = UserType + 1;

    ZelvoPlanSpaceItem(ZelvoPlanSpaceItemCallback& callback, const ZelvoPlanItemMembers& members,
                       QGraphicsItem* parent);
    ~ZelvoPlanSpaceItem() override;

    int type() const override { return Type; }

    void setFromSpace(const Space& space);
    void updateFrom(const Space& oldSpace, const Space& newSpace);
    void refreshPosition();
    void setColour(QRgb colour);
    void setActive(bool active);
    void updateHandleVisibility();
    // Whether a vertex may be inserted at the point (item coordinates): the point moves
    // onto the edge and newIndex receives the new vertex's index.
    bool edgeHitTest(QPointF& point, double viewScale, int& newIndex) const;
    VertexHandle* vertexHandle(int index) const;
    EdgeHandle* edgeHandle(int index) const;

    int32_t spaceId() const { return m_spaceId; }
    bool isRoot() const { return m_spaceId == 0; }
    bool isActive() const { return m_active; }
    const QColor& colour() const { return m_colour; }
    const QColor& contrastColour() const { return m_contrastColour; }
    const std::vector<std::unique_ptr<ZelvoPlanSpaceEditHandle>>& handles() const { return m_handles; }
    // Whether the handles show: space editing on, not the root, selected.
    bool handlesShown() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    void setOutline(const Space& space);
    void updateHandlePositions();

    ZelvoPlanSpaceItemCallback& m_callback;
    const ZelvoPlanItemMembers& m;
    int32_t m_spaceId = -1;
    QColor m_colour;
    QColor m_contrastColour;
    bool m_active = false;
    std::vector<std::unique_ptr<ZelvoPlanSpaceEditHandle>> m_handles;
    double m_penWidth = 2;
    double m_fillAlpha = 0.25;
};
