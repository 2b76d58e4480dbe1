#pragma once

#include <memory>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QRectF>

#include "plan_tools/array_creation_tool_interface.h"
#include "plan_tools/array_rotation_handle.h"
#include "plan_tools/fixture_array.h"

class ArrayCreationToolPainter;
class ArrayCreationToolPropertyModel;
class ArrayCreationToolUndoFramework;
class EditingContext;
class FixturePainter;
class PlanScene;
class PlanToolTip;
class WorkspaceServices;
class ZelvoLengthStrategy;
class QGraphicsSceneMouseEvent;
class QPainter;
class QPalette;

// Lays out a whole array of fixtures of one type on the plan in one gesture, as a grid
// of columns and rows or as a ring, lets the user move, resize and rotate it with handles
// on the canvas, and commits it as new fixtures in the target space. The array's
// parameters live in the application's ArrayCreationToolPropertyModel, which the property
// panel edits as well. The plan scene creates one tool, routes its pointer events and its
// foreground painting here while the array painter mode runs, and keeps it for its life.
//
// GUI thread only.
class ArrayCreationTool : public QObject
{
public:
    // The array creation model and the length units come from the workspace; the fixture
    // painter (may be null) hands a drag over to the tool.
    ArrayCreationTool(const EditingContext& editing, const WorkspaceServices& workspace, FixturePainter* fixturePainter,
                      PlanScene* scene, QObject* parent = nullptr);
    ~ArrayCreationTool() override;

    ArrayCreationTool(const ArrayCreationTool&) = delete;
    ArrayCreationTool& operator=(const ArrayCreationTool&) = delete;

    // 0 the grid, 1 the ring; any other value makes the grid active and detaches nothing.
    void setShape(int shape);

    void mousePressed(QGraphicsSceneMouseEvent* event);
    void mouseMoved(QGraphicsSceneMouseEvent* event);
    void mouseReleased(QGraphicsSceneMouseEvent* event);
    void pointerLeft();
    // A drag of the fixture painter that turns into an array in the space.
    void beginFromFixturePainter(int32_t spaceId);
    // The level of detail of the view, so that handles keep their size on screen.
    void setViewScale(double scale);
    void paint(QPainter* painter, const QPalette& palette) const;

    ArrayCreationToolInterface* activeInterface() const { return m_active; }
    RectangularArrayCreationToolInterface* rectangularInterface() const { return m_rectangular.get(); }
    CircularArrayCreationToolInterface* circularInterface() const { return m_circular.get(); }
    ArrayCreationToolUndoFramework* undoFramework() const { return m_undoFramework.get(); }
    ArrayCreationToolPainter* painter() const { return m_painter.get(); }
    const ArrayRotationHandle& handle() const { return m_handle; }
    const ArrayOutlinePair& outline() const { return m_outline; }
    PlanToolTip* positionTip() const { return m_positionTip; }
    PlanToolTip* sizeTip() const { return m_sizeTip; }
    const QRectF& tipsRect() const { return m_tipsRect; }

private:
    void onRegionChanged(const QRect& region);
    void updateTips(int propertyId, const QVariant& value);
    void updatePositionTip(const QPointF& centre);
    void updateSizeTip(int columns, int rows);
    void placeTips(const QRectF& geometryRect);
    // Each tip at its corner of the array, moved in as far as needed to lie whole inside
    // the view that shows the plan; called again as that view scrolls, zooms or changes size.
    void keepTipsInView();
    void watchViews();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setTipsVisible(bool visible);
    void syncCursor();
    void invalidateScene(const QRectF& rect);

    QRectF m_tipsRect;
    std::unique_ptr<ArrayCreationToolUndoFramework> m_undoFramework;
    ArrayCreationToolPropertyModel* m_model;
    // Shared with the interfaces and the painter, so made before them.
    ArrayOutlinePair m_outline;
    ArrayRotationHandle m_handle;
    std::unique_ptr<RectangularArrayCreationToolInterface> m_rectangular;
    std::unique_ptr<CircularArrayCreationToolInterface> m_circular;
    QPointer<PlanScene> m_scene;
    FixturePainter* m_fixturePainter;
    const ZelvoLengthStrategy* m_lengthStrategy;
    // Owned by the scene once added.
    PlanToolTip* m_positionTip = nullptr;
    PlanToolTip* m_sizeTip = nullptr;
    // The array's corners the tips belong to, in scene coordinates.
    QPointF m_positionAnchor;
    QPointF m_sizeAnchor;
    ArrayCreationToolInterface* m_active = nullptr;
    std::unique_ptr<ArrayCreationToolPainter> m_painter;
};
