/*
 * Shows a background image with either a scale line or a crop rectangle over it, and turns mouse
 * gestures into values of the property model. A gesture does not move the items itself: it calls
 * setValue, and the model's valueChanged signal brings the new value back to onValueChanged(),
 * which updates them. The mode selects the item shown and the meaning of a press, while the
 * interaction mode follows one gesture from press to release. A press also saves the old values,
 * which Escape writes back and the return to Idle forgets. Scene coordinates are image pixels,
 * with the origin at the image's top left.
 */
#include "helpers/configure_canvas/edit_background_element_scene.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QPolygonF>
#include <QtWidgets/QGraphicsEllipseItem>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include "helpers/configure_canvas/background_element_property_model.h"
#include "korvel_widgets/canvas/layer_compositor.h"
#include "korvel_widgets/painting/painting_utils.h"

namespace {

using Property = BackgroundElementPropertyModel::Property;

// A handle of the scale line: a ring of constant screen size.
class ScaleHandleItem : public QGraphicsEllipseItem
{
public:
    explicit ScaleHandleItem(QGraphicsItem* parent) : QGraphicsEllipseItem(-5, -5, 11, 11, parent)
    {
        // The handle's position follows the zoom but its size does not. itemAt() therefore needs
        // the view's transformation to find it.
        setFlag(ItemIgnoresTransformations);
        setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        setBrush(Qt::NoBrush);
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        QGraphicsEllipseItem::paint(painter, option, widget);
    }
};

double levelOfDetail(const QPainter* painter)
{
    return QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
}

// Diagonal black stripes on a faint white, for the part of the image that is cut away.
QBrush stripeBrush()
{
    QPixmap tile(16, 16);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    // Set before both fills, so the white and the black are equally faint.
    painter.setOpacity(0.25);
    painter.fillRect(tile.rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The band and the triangle below together cover the points where x + y, modulo 16, is 8 or
    // more, so the stripes run on unbroken from tile to tile.
    painter.drawPolygon(QPolygonF({QPointF(8, 0), QPointF(16, 0), QPointF(0, 16), QPointF(0, 8)}));
    painter.drawPolygon(QPolygonF({QPointF(16, 8), QPointF(16, 16), QPointF(8, 16)}));
    painter.end();
    return QBrush(tile);
}

// The view that sent the event: its transformation decides what lies under the pointer.
const QGraphicsView* viewOf(const QGraphicsSceneMouseEvent* event, const QGraphicsScene* scene)
{
    // A mouse event carries the viewport, whose parent is the view. Without one the scene's first
    // view stands in, and a scene with no view gives null.
    if (QWidget* viewport = event->widget()) {
        if (auto* view = qobject_cast<const QGraphicsView*>(viewport->parentWidget()))
            return view;
    }
    const auto views = scene->views();
    return views.isEmpty() ? nullptr : views.first();
}

} // namespace

// --- Scale item -------------------------------------------------------------------------------

BackgroundElementScaleItem::BackgroundElementScaleItem(QGraphicsItem* parent)
    : QGraphicsItem(parent), m_startHandle(new ScaleHandleItem(this)), m_endHandle(new ScaleHandleItem(this))
{
}

QRectF BackgroundElementScaleItem::boundingRect() const
{
    // A level or upright line spans no area; one pixel round it keeps it painted.
    return QRectF(m_line.p1(), m_line.p2()).normalized().adjusted(-1, -1, 1, 1);
}

void BackgroundElementScaleItem::setLine(const QLineF& line)
{
    if (line == m_line)
        return;
    // Must come before m_line changes, because boundingRect() is computed from it and the scene
    // needs the old bounds to repaint them.
    prepareGeometryChange();
    m_line = line;
    m_startHandle->setPos(line.p1());
    m_endHandle->setPos(line.p2());
    update();
}

void BackgroundElementScaleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const double length = m_line.length();
    if (!(length > 0))
        return;
    // The line stops at the handles' rims.
    const double cut = Korvel::dpiScaled(6) / levelOfDetail(painter);
    // Nothing is left between the handles of a short line. If dpiScaled(6) gives 6, a zoom of 2
    // makes the cut 3 scene units, and a line of 6 or less is not drawn.
    if (length <= 2 * cut)
        return;
    const QPointF along = (m_line.p2() - m_line.p1()) / length;
    const QLineF shown(m_line.p1() + along * cut, m_line.p2() - along * cut);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // White under black dashes: it shows on light and dark images alike.
    QPen pen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen stays 2 pixels wide at any zoom.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawLine(shown);
    pen.setColor(Qt::black);
    pen.setDashPattern({2, 2});
    // Dashes are measured in pen widths, so dash and gap are 4 pixels each. A square cap would
    // lengthen each dash by 1 pixel at both ends and shrink the gap to 2.
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    painter->drawLine(shown);
    painter->restore();
}

// --- Clip item --------------------------------------------------------------------------------

BackgroundElementClipItem::BackgroundElementClipItem(QGraphicsItem* parent)
    : QGraphicsItem(parent), m_hatch(stripeBrush())
{
}

// The empty shape keeps the item out of hit tests; the crop edges are found by updateEdgeMask()
// instead.
QPainterPath BackgroundElementClipItem::shape() const
{
    return QPainterPath();
}

void BackgroundElementClipItem::setImageArea(const QRectF& area)
{
    if (area == m_imageArea)
        return;
    prepareGeometryChange();
    m_imageArea = area;
    update();
}

void BackgroundElementClipItem::setCropRect(const QRect& rect)
{
    if (rect == m_cropRect)
        return;
    m_cropRect = rect;
    update();
}

void BackgroundElementClipItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_imageArea.isEmpty())
        return;
    const double a = 1.0 / levelOfDetail(painter);
    // The frame is one screen pixel wide, a in scene units, and centred on its path. Pulling the
    // right and bottom edges in by half of that keeps the line inside the crop there: at a zoom of
    // 2, a is 0.5 and the shift 0.25.
    const QRectF crop = QRectF(m_cropRect).adjusted(0, 0, -a / 2, -a / 2);
    const QRectF& area = m_imageArea;

    painter->save();
    QBrush hatch = m_hatch;
    // The stripes keep their screen size at any zoom.
    hatch.setTransform(painter->worldTransform().inverted());
    // Left and right strips take the full height, top and bottom ones just the crop's width, so
    // the translucent stripes do not overlap and darken. For an area of 100 by 80 and a crop at
    // (20, 10) of 60 by 40, they measure, half pixel aside, 20 by 80 twice, 60 by 10 and 60 by 30.
    const QRectF outside[] = {
        QRectF(QPointF(area.left(), area.top()), QPointF(crop.left(), area.bottom())),
        QRectF(QPointF(crop.right(), area.top()), QPointF(area.right(), area.bottom())),
        QRectF(QPointF(crop.left(), area.top()), QPointF(crop.right(), crop.top())),
        QRectF(QPointF(crop.left(), crop.bottom()), QPointF(crop.right(), area.bottom())),
    };
    for (const QRectF& part : outside) {
        // A crop that starts at the area's left edge leaves a strip of no width, and one that
        // reaches past the area a negative one; both are skipped.
        if (part.width() > 0 && part.height() > 0)
            painter->fillRect(part, hatch);
    }
    painter->setBrush(Qt::NoBrush);
    QPen pen(Qt::white, a, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter->setPen(pen);
    painter->drawRect(crop);
    pen.setColor(Qt::black);
    pen.setStyle(Qt::DashLine);
    painter->setPen(pen);
    painter->drawRect(crop);
    painter->restore();
}

// --- Scene ------------------------------------------------------------------------------------

EditBackgroundElementScene::EditBackgroundElementScene(BackgroundElementPropertyModel* model, QObject* parent)
    : PlanScene(parent), m_model(model), m_compositor(std::make_shared<LayerCompositor>()),
      m_scaleItem(new BackgroundElementScaleItem), m_clipItem(new BackgroundElementClipItem)
{
    // A press that draws nothing selects nothing either.
    setRubberBandEnabled(false);
    m_layer = m_compositor->createImageLayer();
    setCompositor(m_compositor);
    m_scaleItem->setVisible(false);
    m_clipItem->setVisible(false);
    addItem(m_clipItem);
    addItem(m_scaleItem);
    connect(m_model, &AbstractPropertyModel::valueChanged, this, &EditBackgroundElementScene::onValueChanged);
    // The signal reports later changes only, so the values the model already holds are fetched
    // once here.
    for (int id : {Property::FilePath, Property::ScaleLine, Property::ClipRect})
        onValueChanged(id, m_model->value(id));
}

EditBackgroundElementScene::~EditBackgroundElementScene()
{
    // Runs before the members and the base class are destroyed, so the compositor is detached
    // while the scene is still whole.
    setCompositor(nullptr);
}

void EditBackgroundElementScene::setMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    updateScaleItemVisibility();
    m_clipItem->setVisible(mode == CropMode);
    updateCursor();
}

void EditBackgroundElementScene::onValueChanged(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case Property::FilePath: {
        m_layer->setImageFile(value.toString());
        const QSize size = m_layer->imageSize();
        // An image of 800 by 600 pixels gets an area of the same numbers, one scene unit per
        // pixel. Without a valid size the area is empty and the clip item paints nothing.
        const QRectF area = size.isValid() ? QRectF(QPointF(0, 0), QSizeF(size)) : QRectF(0, 0, 0, 0);
        setSceneRect(area);
        m_layer->setRect(area);
        m_clipItem->setImageArea(area);
        break;
    }
    case Property::ScaleLine: {
        const QLineF line = value.toLineF();
        if (line != m_scaleItem->line())
            m_scaleItem->setLine(line);
        updateScaleItemVisibility();
        break;
    }
    case Property::ClipRect:
        m_clipItem->setCropRect(value.toRect());
        break;
    default:
        break;
    }
}

// A line whose ends coincide is null and stays hidden, except while one is being drawn, since the
// press starts it as a single point.
void EditBackgroundElementScene::updateScaleItemVisibility()
{
    m_scaleItem->setVisible(m_mode == ScaleMode &&
                            (!m_model->scaleLine().isNull() || interactionMode() == DrawScaleLine));
}

void EditBackgroundElementScene::updateCursor()
{
    if (m_mode != CropMode) {
        unsetCursor();
        return;
    }
    const bool vertical = m_edgeMask & (TopEdge | BottomEdge);
    const bool horizontal = m_edgeMask & (LeftEdge | RightEdge);
    if (vertical && horizontal) {
        // True when top and left, or bottom and right, are set together. Top with left compares
        // TopEdge to TopEdge, bottom with right 0 to 0; top with right compares TopEdge to 0 and
        // takes the other diagonal.
        const bool falling = (m_edgeMask & TopEdge) == ((m_edgeMask & LeftEdge) ? TopEdge : 0);
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (vertical) {
        setCursor(Qt::SizeVerCursor);
    } else if (horizontal) {
        setCursor(Qt::SizeHorCursor);
    } else {
        unsetCursor();
    }
}

void EditBackgroundElementScene::updateEdgeMask(const QPointF& p, const QGraphicsView* view)
{
    const double scale = view ? view->transform().m11() : 1.0;
    // The grab distance is 3 screen pixels, so 1.5 scene units at a zoom of 2.
    const double t = scale > 0 ? 3.0 / scale : 3.0;
    // As a QRectF the right edge is left plus width, the true border; QRect::right() would be one
    // pixel less.
    const QRectF r(m_model->clipRect());
    int mask = 0;
    const bool withinY = p.y() >= r.top() - t && p.y() <= r.bottom() + t;
    const bool withinX = p.x() >= r.left() - t && p.x() <= r.right() + t;
    // Right is tried before left, and bottom before top, so in a crop thinner than the grab
    // distance the pointer gets the edges that can widen it. A corner sets one bit from each pair.
    if (withinY && std::abs(p.x() - r.right()) <= t)
        mask |= RightEdge;
    else if (withinY && std::abs(p.x() - r.left()) <= t)
        mask |= LeftEdge;
    if (withinX && std::abs(p.y() - r.bottom()) <= t)
        mask |= BottomEdge;
    else if (withinX && std::abs(p.y() - r.top()) <= t)
        mask |= TopEdge;
    m_edgeMask = mask;
}

// Pulls a point to the nearest spot of an area that starts at the origin: in 800 by 600, (850,
// -20) becomes (800, 0). The inner max keeps the upper bound from falling below 0, which
// std::clamp does not allow.
QPointF EditBackgroundElementScene::clamped(const QPointF& p) const
{
    const QRectF area = sceneRect();
    return QPointF(std::clamp(p.x(), 0.0, std::max(0.0, area.width())),
                   std::clamp(p.y(), 0.0, std::max(0.0, area.height())));
}

// Needs m_cropAnchor to be set. The corners may lie in any order, and the result grows outward to
// whole pixels: anchor (10.4, 20.6) with corner (4.2, 30.1) gives (4, 20) with a size of 7 by 11.
QRect EditBackgroundElementScene::cropFromAnchor(const QPointF& corner) const
{
    const QRectF spanned = QRectF(*m_cropAnchor, corner).normalized();
    return QRectF(QPointF(std::floor(spanned.left()), std::floor(spanned.top())),
                  QPointF(std::ceil(spanned.right()), std::ceil(spanned.bottom())))
        .toRect();
}

void EditBackgroundElementScene::forgetDrag()
{
    m_dragHandle.reset();
    m_dragLine.reset();
    m_dragPixelLength.reset();
    m_dragCrop.reset();
    m_cropAnchor.reset();
}

void EditBackgroundElementScene::mousePressed(QGraphicsSceneMouseEvent* event, int)
{
    // A press during a running gesture is ignored, so the values saved for Escape stay those from
    // before it.
    if (event->button() != Qt::LeftButton || interactionMode() != Idle)
        return;
    const QPointF at = event->scenePos();
    const QGraphicsView* view = viewOf(event, this);
    if (m_mode == ScaleMode) {
        QGraphicsItem* hit = view ? itemAt(at, view->viewportTransform()) : itemAt(at, QTransform());
        if (hit == m_scaleItem->startHandle()) {
            event->accept();
            m_dragHandle = m_model->scaleLine().p1();
            setInteractionMode(DragScaleStart);
        } else if (hit == m_scaleItem->endHandle()) {
            event->accept();
            m_dragHandle = m_model->scaleLine().p2();
            setInteractionMode(DragScaleEnd);
        } else if (sceneRect().contains(at)) {
            event->accept();
            // The old line and length are saved before setValue() replaces the line. The switch to
            // DrawScaleLine comes last and makes the still pointlike line visible.
            m_dragLine = m_model->scaleLine();
            m_dragPixelLength = m_model->pixelLength();
            m_model->setValue(Property::ScaleLine, QLineF(at, at));
            setInteractionMode(DrawScaleLine);
        }
        return;
    }
    event->accept();
    // The pointer may not have hovered before the press (a pen or a touch screen).
    updateEdgeMask(at, view);
    updateCursor();
    m_dragCrop = m_model->clipRect();
    if (m_edgeMask != 0) {
        setInteractionMode(DragCropEdges);
        return;
    }
    // A press beside the image starts the rectangle at the nearest point of its border.
    m_cropAnchor = clamped(at);
    m_model->setValue(Property::ClipRect, cropFromAnchor(*m_cropAnchor));
    setInteractionMode(DrawCropRect);
}

void EditBackgroundElementScene::mouseMoved(QGraphicsSceneMouseEvent* event)
{
    // Drags use the clamped point, but the hover test below takes the raw one; clamped, a pointer
    // far outside would seem to lie on the image's border.
    const QPointF at = clamped(event->scenePos());
    switch (interactionMode()) {
    case Idle:
        if (m_mode == CropMode) {
            const int before = m_edgeMask;
            updateEdgeMask(event->scenePos(), viewOf(event, this));
            if (m_edgeMask != before)
                updateCursor();
        }
        break;
    case DrawScaleLine:
    // Drawing fixed the start at the press, so from here on it works like dragging the end handle.
    case DragScaleEnd:
        m_model->setValue(Property::ScaleLineEnd, at);
        break;
    case DragScaleStart:
        m_model->setValue(Property::ScaleLineStart, at);
        break;
    case DrawCropRect:
        if (m_cropAnchor)
            m_model->setValue(Property::ClipRect, cropFromAnchor(at));
        break;
    case DragCropEdges: {
        const int x = int(std::lround(at.x()));
        const int y = int(std::lround(at.y()));
        // An edge stops one pixel short of the opposite one. With left 10 and width 20,
        // QRect::right() is 29: dragging the left edge to 50 stops at 29, and dragging the right
        // edge to 5 leaves a width of 1. The edge mask stays as it was at the press throughout the
        // drag.
        QRect r = m_model->clipRect();
        if (m_edgeMask & LeftEdge)
            r.setLeft(std::min(r.right(), x));
        if (m_edgeMask & TopEdge)
            r.setTop(std::min(r.bottom(), y));
        if (m_edgeMask & RightEdge)
            r.setWidth(std::max(1, x - r.left()));
        if (m_edgeMask & BottomEdge)
            r.setHeight(std::max(1, y - r.top()));
        m_model->setValue(Property::ClipRect, r);
        break;
    }
    default:
        break;
    }
}

void EditBackgroundElementScene::mouseReleased(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    switch (interactionMode()) {
    case DrawScaleLine:
    case DragScaleStart:
    case DragScaleEnd:
        setInteractionMode(Idle);
        break;
    case DrawCropRect:
    case DragCropEdges:
        setInteractionMode(Idle);
        // The crop has changed under the pointer, so the edges and the cursor are worked out
        // again. The last move already stored the value itself.
        updateEdgeMask(event->scenePos(), viewOf(event, this));
        updateCursor();
        break;
    default:
        break;
    }
}

void EditBackgroundElementScene::keyPressEvent(QKeyEvent* event)
{
    const int gesture = interactionMode();
    // Relies on the gesture modes being numbered in one run from DrawScaleLine to DragCropEdges.
    const bool undo = event->key() == Qt::Key_Escape && gesture >= DrawScaleLine && gesture <= DragCropEdges;
    if (undo) {
        switch (gesture) {
        case DrawScaleLine:
            if (m_dragLine) {
                m_model->setValue(Property::ScaleLine, *m_dragLine);
                // Without a line before, the length was typed: it comes back too.
                if (m_dragLine->isNull() && m_dragPixelLength)
                    m_model->setValue(Property::PixelLength, *m_dragPixelLength);
            }
            break;
        case DragScaleStart:
            if (m_dragHandle)
                m_model->setValue(Property::ScaleLineStart, *m_dragHandle);
            break;
        case DragScaleEnd:
            if (m_dragHandle)
                m_model->setValue(Property::ScaleLineEnd, *m_dragHandle);
            break;
        // Both crop gestures, drawing and edge dragging, saved the former rectangle in m_dragCrop.
        default:
            if (m_dragCrop)
                m_model->setValue(Property::ClipRect, *m_dragCrop);
            break;
        }
        // Only after the values are written back, because turning Idle clears them through
        // forgetDrag().
        setInteractionMode(Idle);
    }
    PlanScene::keyPressEvent(event);
    // Escape ends the drag only: it must not reach the helper, which would close.
    if (undo)
        event->accept();
}

void EditBackgroundElementScene::interactionModeChanged(int oldMode, int newMode)
{
    if (newMode == Idle)
        forgetDrag();
    // Starting to draw shows the line while it is still a point; ending hides it again if it is
    // null.
    if (oldMode == DrawScaleLine || newMode == DrawScaleLine)
        updateScaleItemVisibility();
}
