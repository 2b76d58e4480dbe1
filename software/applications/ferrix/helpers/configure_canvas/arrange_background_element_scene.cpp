#include "helpers/configure_canvas/arrange_background_element_scene.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include "helpers/configure_canvas/background_element_model.h"
#include "korvel_widgets/canvas/layer_compositor.h"
#include "korvel_widgets/painting/painting_utils.h"

ArrangeBackgroundElementScene::ArrangeBackgroundElementScene(BackgroundElementModel* model, QObject* parent)
    : PlanScene(parent), m_model(model)
{
    setRubberBandEnabled(false);
    // The preview follows every pointer step; the one edit is made at the release.
    setMoveCommitDelay(0);
}

void ArrangeBackgroundElementScene::setCanvasSize(const QSize& size)
{
    m_canvasSize = QSizeF(size);
    const double w = size.width();
    const double h = size.height();
    setSceneRect(-2 * w, -2 * h, 5 * w, 5 * h);
    update(sceneRect());
}

QRectF ArrangeBackgroundElementScene::zoomToFitRect() const
{
    if (m_canvasSize.width() < 0)
        return sceneRect();
    QRectF shown(QPointF(0, 0), m_canvasSize);
    for (std::size_t index = 0; index < m_model->elementCount(); ++index) {
        if (const ImageLayer* image = m_model->layer(m_model->elementIdAt(index)))
            shown = shown.united(image->rect());
    }
    return shown;
}

void ArrangeBackgroundElementScene::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (interactionMode() == Moving)
            endMove();
        event->accept();
        return;
    }
    PlanScene::keyPressEvent(event);
}

void ArrangeBackgroundElementScene::drawForeground(QPainter* painter, const QRectF& exposed)
{
    PlanScene::drawForeground(painter, exposed);
    const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    painter->setBrush(Qt::NoBrush);

    if (m_canvasSize.isValid()) {
        const QRectF canvas(QPointF(0, 0), m_canvasSize);
        QPen pen(Qt::white, Korvel::dpiScaled(1.0) / lod, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter->setPen(pen);
        painter->drawRect(canvas);
        pen.setColor(Qt::black);
        pen.setStyle(Qt::DashLine);
        painter->setPen(pen);
        painter->drawRect(canvas);
    }

    painter->setPen(QPen(Qt::red, Korvel::dpiScaled(3.0) / lod, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const bitvector& selection = m_model->selection();
    for (auto id = selection.find_first(); id != bitvector::npos; id = selection.find_next(id)) {
        if (const ImageLayer* layer = m_model->layer(Archive::ObjectId(id))) {
            const QRectF outline = layer->rect().intersected(sceneRect());
            if (!outline.isEmpty() && outline.intersects(exposed))
                painter->drawRect(outline);
        }
    }
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
}

void ArrangeBackgroundElementScene::mousePressed(QGraphicsSceneMouseEvent* event, int)
{
    if (interactionMode() != Idle || event->button() != Qt::LeftButton)
        return;
    event->accept();
    const Archive::ObjectId id = m_model->elementAt(event->scenePos());
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (id == Archive::INVALID_OBJECT) {
        m_pendingId = Archive::INVALID_OBJECT;
        m_pendingFlags = BackgroundElementModel::ClearSelectionFirst;
        m_clickPending = true;
    } else if (!m_model->isSelected(id)) {
        m_model->select(id, control ? BackgroundElementModel::SelectAdd
                                    : BackgroundElementModel::SelectAdd | BackgroundElementModel::ClearSelectionFirst);
    } else if (control) {
        m_model->select(id, BackgroundElementModel::SelectRemove);
    } else {
        // A plain click on a member of a multiple selection leaves it alone selected, but
        // only once it is clear that the press does not start a drag of them all.
        m_pendingId = id;
        m_pendingFlags = BackgroundElementModel::SelectAdd | BackgroundElementModel::ClearSelectionFirst;
        m_clickPending = true;
    }
    if (id != Archive::INVALID_OBJECT && m_model->isSelected(id))
        beginMove(event);
}

void ArrangeBackgroundElementScene::mouseReleased(QGraphicsSceneMouseEvent*)
{
    if (!m_clickPending)
        return;
    m_clickPending = false;
    m_model->select(m_pendingId, m_pendingFlags);
}

QRectF ArrangeBackgroundElementScene::movableRect()
{
    m_clickPending = false;
    return m_model->selectionBoundingRect();
}

bool ArrangeBackgroundElementScene::dragMove(const QPointF& offset, Qt::KeyboardModifiers)
{
    QPointF step = offset;
    m_model->moveSelection(constrainDrag(step), false);
    return false;
}

bool ArrangeBackgroundElementScene::moveItems(const QPointF& offset, int, bool final)
{
    if (!final)
        return false;
    m_model->moveSelection(offset, true);
    return true;
}

void ArrangeBackgroundElementScene::moveFinished()
{
    m_model->resetLayerPositions();
}
