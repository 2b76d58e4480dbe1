#pragma once

#include <cstdint>

#include <QtCore/QSize>
#include <QtCore/QSizeF>

#include "korvel_widgets/canvas/plan_scene.h"

class BackgroundElementModel;

// The plan on which the user arranges the background images of a canvas: the canvas
// outline, the images (the layers of the model's compositor), a red outline round each
// selected image, and clicks and drags turned into selection changes and position edits
// of the model. Scene coordinates are canvas millimetres. Made by BackgroundElementModel;
// the backgrounds page of the configure-canvas and new-project helpers shows it in a
// PlanView.
class ArrangeBackgroundElementScene : public PlanScene
{
    Q_OBJECT

public:
    ArrangeBackgroundElementScene(BackgroundElementModel* model, QObject* parent = nullptr);

    // The canvas with two canvas widths and heights of margin on every side.
    void setCanvasSize(const QSize& size);
    const QSizeF& canvasSize() const { return m_canvasSize; }

    // Zoom to fit shows the canvas and every image, not the margins round them.
    QRectF zoomToFitRect() const override;

    // The view stays where it is while images are dragged.
    bool allowsAutoScroll(const QPointF&) override { return false; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& exposed) override;
    void mousePressed(QGraphicsSceneMouseEvent* event, int clickCount) override;
    void mouseReleased(QGraphicsSceneMouseEvent* event) override;
    QRectF movableRect() override;
    bool dragMove(const QPointF& offset, Qt::KeyboardModifiers modifiers) override;
    bool moveItems(const QPointF& offset, int moveCount, bool final) override;
    void moveFinished() override;

private:
    BackgroundElementModel* m_model;
    QSizeF m_canvasSize{-1, -1};
    // A click whose selection change waits for the release: it is dropped when the press
    // becomes a drag.
    uint32_t m_pendingId = 0xFFFFFFFFu;
    int m_pendingFlags = 0;
    bool m_clickPending = false;
};
