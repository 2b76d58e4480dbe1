#pragma once

#include <memory>
#include <optional>

#include <QtCore/QLineF>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtGui/QBrush>
#include <QtWidgets/QGraphicsItem>

#include "korvel_widgets/canvas/plan_scene.h"

class BackgroundElementPropertyModel;
class ImageLayer;
class QGraphicsEllipseItem;
class QGraphicsView;

// The measuring line of the scale page with a round handle at each end. The handles keep
// their screen size at any zoom; the line stops short of them.
class BackgroundElementScaleItem : public QGraphicsItem
{
public:
    explicit BackgroundElementScaleItem(QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    const QLineF& line() const { return m_line; }
    void setLine(const QLineF& line);
    QGraphicsEllipseItem* startHandle() const { return m_startHandle; }
    QGraphicsEllipseItem* endHandle() const { return m_endHandle; }

private:
    QLineF m_line;
    QGraphicsEllipseItem* m_startHandle;
    QGraphicsEllipseItem* m_endHandle;
};

// The crop of the clip page: the image outside the crop rectangle hatched with stripes
// that keep their screen size, and the rectangle's outline. It never catches the mouse.
class BackgroundElementClipItem : public QGraphicsItem
{
public:
    explicit BackgroundElementClipItem(QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override { return m_imageArea; }
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    const QRectF& imageArea() const { return m_imageArea; }
    void setImageArea(const QRectF& area);
    const QRect& cropRect() const { return m_cropRect; }
    void setCropRect(const QRect& rect);
    const QBrush& hatchBrush() const { return m_hatch; }

private:
    QRectF m_imageArea;
    QRect m_cropRect;
    QBrush m_hatch;
};

// The background image being added or edited, at its own pixel size (scene coordinates
// are image pixels). In scale mode the user draws or adjusts the measuring line; in crop
// mode the user draws a new crop rectangle or drags its edges. The scene reads and writes
// only the properties of the property model and follows its changes, so the spin boxes of
// the image pages and the mouse edit the same values; Escape during a drag undoes it.
// Made by the configure-canvas and new-project helpers, shown by their scale and crop pages.
class EditBackgroundElementScene : public PlanScene
{
    Q_OBJECT

public:
    enum Mode
    {
        ScaleMode = 0,
        CropMode = 1,
    };
    enum Gesture
    {
        DrawScaleLine = 128,
        DragScaleStart = 129,
        DragScaleEnd = 130,
        DrawCropRect = 131,
        DragCropEdges = 132,
    };
    enum Edge
    {
        TopEdge = 1,
        LeftEdge = 2,
        BottomEdge = 4,
        RightEdge = 8,
    };

    // The property model outlives the scene.
    EditBackgroundElementScene(BackgroundElementPropertyModel* model, QObject* parent = nullptr);
    ~EditBackgroundElementScene() override;

    int mode() const { return m_mode; }
    void setMode(int mode);
    // The edges under the pointer, in crop mode.
    int edgeMask() const { return m_edgeMask; }

    BackgroundElementScaleItem* scaleItem() const { return m_scaleItem; }
    BackgroundElementClipItem* clipItem() const { return m_clipItem; }
    const std::shared_ptr<ImageLayer>& imageLayer() const { return m_layer; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void interactionModeChanged(int oldMode, int newMode) override;
    void mousePressed(QGraphicsSceneMouseEvent* event, int clickCount) override;
    void mouseMoved(QGraphicsSceneMouseEvent* event) override;
    void mouseReleased(QGraphicsSceneMouseEvent* event) override;

private:
    void onValueChanged(int propertyId, const QVariant& value);
    void updateScaleItemVisibility();
    void updateCursor();
    void updateEdgeMask(const QPointF& scenePoint, const QGraphicsView* view);
    QPointF clamped(const QPointF& scenePoint) const;
    QRect cropFromAnchor(const QPointF& corner) const;
    void forgetDrag();

    BackgroundElementPropertyModel* m_model;
    int m_mode = ScaleMode;
    std::optional<QPointF> m_dragHandle;
    std::optional<QLineF> m_dragLine;
    std::optional<double> m_dragPixelLength;
    std::optional<QRect> m_dragCrop;
    std::optional<QPointF> m_cropAnchor;
    int m_edgeMask = 0;
    std::shared_ptr<LayerCompositor> m_compositor;
    std::shared_ptr<ImageLayer> m_layer;
    BackgroundElementScaleItem* m_scaleItem;
    BackgroundElementClipItem* m_clipItem;
};
