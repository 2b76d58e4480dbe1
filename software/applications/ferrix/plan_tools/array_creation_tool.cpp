#include "plan_tools/array_creation_tool.h"

#include <cmath>

#include <QtGui/QCursor>
#include <QtGui/QTransform>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsSimpleTextItem>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QStyleOptionGraphicsItem>
#include <QtWidgets/QScrollBar>

#include "appengine/services/editing_context.h"
#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_length_strategy.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "korvel_widgets/canvas/plan_scene.h"
#include "korvel_widgets/canvas/plan_tool_tip.h"
#include "plan_tools/array_creation_tool_painter.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "plan_tools/array_creation_tool_undo_framework.h"
#include "plan_tools/fixture_painter.h"

using namespace FixtureArray;

ArrayCreationTool::ArrayCreationTool(const EditingContext& editing, const WorkspaceServices& workspace,
                                     FixturePainter* fixturePainter, PlanScene* scene, QObject* parent)
    : QObject(parent)
    , m_undoFramework(
          std::make_unique<ArrayCreationToolUndoFramework>(editing, workspace.arrayCreationToolPropertyModel()))
    , m_model(workspace.arrayCreationToolPropertyModel())
    , m_rectangular(std::make_unique<RectangularArrayCreationToolInterface>(fixturePainter, m_outline, m_handle,
                                                                            *m_undoFramework))
    , m_circular(std::make_unique<CircularArrayCreationToolInterface>(fixturePainter, m_outline, m_handle,
                                                                      *m_undoFramework))
    , m_scene(scene)
    , m_fixturePainter(fixturePainter)
    , m_lengthStrategy(workspace.lengthStrategy().get())
{
    connect(m_rectangular.get(), &RectangularArrayCreationToolInterface::rectChanged, this,
            &ArrayCreationTool::placeTips);
    m_handle.rebuild();
    for (PlanToolTip** tip : {&m_positionTip, &m_sizeTip}) {
        *tip = new PlanToolTip();
        (*tip)->setVisible(false);
        (*tip)->setZValue(4294967295.0);
        if (m_scene)
            m_scene->addItem(*tip);
    }
    m_model->setUndoFramework(m_undoFramework.get());
    connect(m_model, &AbstractPropertyModel::valueChanged, this, &ArrayCreationTool::updateTips);
    connect(m_model, &ArrayCreationToolPropertyModel::multipleValuesChanged, this,
            [this](const PropertyChangeMap& values) {
                for (const auto& [id, value] : values)
                    updateTips(id, value);
            });
    updatePositionTip(m_model->value(LocalPositionProperty).toPointF());
    updateSizeTip(m_model->value(ColumnsProperty).toInt(), m_model->value(RowsProperty).toInt());
    setShape(m_model->value(ShapeProperty).toInt());
    m_painter = std::make_unique<ArrayCreationToolPainter>(m_outline, m_handle, m_model);

    ZelvoStateMachine* machine = editing.stateMachine();
    connect(machine->rectangularFixtureArrayPainter(), &QState::entered, this, [this] {
        setShape(Rectangle);
        watchViews();
        setTipsVisible(true);
        keepTipsInView();
    });
    connect(machine->circularFixtureArrayPainter(), &QState::entered, this, [this] {
        m_tipsRect = QRectF();
        setTipsVisible(false);
        setShape(Circle);
    });
    connect(machine->fixtureArrayPainter(), &QState::exited, this, [this] {
        setTipsVisible(false);
        invalidateScene(QRectF());
    });
}

ArrayCreationTool::~ArrayCreationTool()
{
    m_painter.reset();
    if (m_scene) {
        delete m_positionTip;
        delete m_sizeTip;
    }
    if (m_model->undoFramework() == m_undoFramework.get())
        m_model->setUndoFramework(nullptr);
    m_circular.reset();
    m_rectangular.reset();
    m_undoFramework.reset();
}

void ArrayCreationTool::setShape(int shape)
{
    invalidateScene(QRectF());
    if (m_active)
        disconnect(m_active, &ArrayCreationToolInterface::regionChanged, this, &ArrayCreationTool::onRegionChanged);
    if (shape == Rectangle) {
        m_circular->setModel(nullptr);
        m_active = m_rectangular.get();
    } else if (shape == Circle) {
        m_rectangular->setModel(nullptr);
        m_active = m_circular.get();
    } else {
        m_active = m_rectangular.get();
    }
    m_active->setModel(m_model);
    connect(m_active, &ArrayCreationToolInterface::regionChanged, this, &ArrayCreationTool::onRegionChanged);
}

void ArrayCreationTool::onRegionChanged(const QRect& region)
{
    QRectF rect(region);
    if (m_positionTip->isVisible()) {
        const QRectF tips = m_positionTip->sceneBoundingRect().united(m_sizeTip->sceneBoundingRect());
        rect = rect.united(tips).united(m_tipsRect);
        m_tipsRect = tips;
    }
    invalidateScene(rect);
}

void ArrayCreationTool::invalidateScene(const QRectF& rect)
{
    if (m_scene)
        m_scene->invalidate(rect.isNull() ? m_scene->sceneRect() : rect, QGraphicsScene::AllLayers);
}

void ArrayCreationTool::updateTips(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case LocalPositionProperty:
        updatePositionTip(value.toPointF());
        break;
    case GlobalPositionProperty:
    case AngleProperty:
        updatePositionTip(m_model->value(LocalPositionProperty).toPointF());
        break;
    case SizeProperty:
        updateSizeTip(value.toSize().width(), value.toSize().height());
        break;
    case ColumnsProperty:
        updateSizeTip(value.toInt(), m_model->value(RowsProperty).toInt());
        break;
    case RowsProperty:
        updateSizeTip(m_model->value(ColumnsProperty).toInt(), value.toInt());
        break;
    default:
        break;
    }
}

void ArrayCreationTool::updatePositionTip(const QPointF& centre)
{
    const QPointF corner = cornerFromCentre(m_model, centre);
    const ZelvoLengthStrategy* strategy = m_lengthStrategy;
    const Korvel::LengthUnit unit = strategy ? strategy->unit() : Korvel::LengthUnit::Centimeters;
    const int decimals = strategy ? strategy->decimals() : 0;
    const QString suffix = strategy ? strategy->unitSuffix() : QString();
    auto format = [&](double millimetres) {
        return QString::number(Korvel::fromMillimetres(millimetres, unit), 'f', decimals) + suffix;
    };
    m_positionTip->setText(format(corner.x()) + QStringLiteral(", ") + format(corner.y()));
    keepTipsInView();
}

void ArrayCreationTool::updateSizeTip(int columns, int rows)
{
    m_sizeTip->setText(QString::number(columns) + QChar(0x00D7) + QString::number(rows));
    keepTipsInView();
}

void ArrayCreationTool::placeTips(const QRectF& geometryRect)
{
    const uint angle = m_model->value(AngleProperty).toUInt();
    const QPointF c = geometryRect.center();
    const QTransform t = QTransform().translate(c.x(), c.y()).rotate(angle).translate(-c.x(), -c.y());
    m_positionAnchor = t.map(geometryRect.topLeft());
    m_sizeAnchor = t.map(geometryRect.bottomRight());
    Qt::Corner position = Qt::TopLeftCorner;
    Qt::Corner size = Qt::BottomRightCorner;
    if (angle >= 46 && angle <= 135) {
        position = Qt::TopRightCorner;
        size = Qt::BottomLeftCorner;
    } else if (angle >= 136 && angle <= 225) {
        position = Qt::BottomRightCorner;
        size = Qt::TopLeftCorner;
    } else if (angle >= 226 && angle <= 314) {
        position = Qt::BottomLeftCorner;
        size = Qt::TopRightCorner;
    }
    m_positionTip->setCorner(position);
    m_sizeTip->setCorner(size);
    keepTipsInView();
}

void ArrayCreationTool::keepTipsInView()
{
    QGraphicsView* shown = nullptr;
    if (m_scene) {
        for (QGraphicsView* view : m_scene->views()) {
            if (view->isVisible()) {
                shown = view;
                break;
            }
        }
    }
    for (const auto& [tip, anchor] : {std::pair{m_positionTip, m_positionAnchor}, std::pair{m_sizeTip, m_sizeAnchor}}) {
        if (!shown) {
            tip->setPos(anchor);
            continue;
        }
        // The tip keeps its size on screen: its box is laid out in the view's pixels round
        // the anchor's place there.
        const QTransform toView = shown->viewportTransform();
        const QPointF at = toView.map(anchor);
        const QRectF box = tip->rect().translated(at);
        const QRectF room(shown->viewport()->rect());
        QPointF by;
        if (box.left() < room.left())
            by.rx() = room.left() - box.left();
        else if (box.right() > room.right())
            by.rx() = std::max(room.left() - box.left(), room.right() - box.right());
        if (box.top() < room.top())
            by.ry() = room.top() - box.top();
        else if (box.bottom() > room.bottom())
            by.ry() = std::max(room.top() - box.top(), room.bottom() - box.bottom());
        tip->setPos(by.isNull() ? anchor : toView.inverted().map(at + by));
    }
}

void ArrayCreationTool::watchViews()
{
    if (!m_scene)
        return;
    for (QGraphicsView* view : m_scene->views()) {
        for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()})
            connect(bar, &QScrollBar::valueChanged, this, &ArrayCreationTool::keepTipsInView, Qt::UniqueConnection);
        // Installing again moves the filter to the front; it is never there twice.
        view->viewport()->installEventFilter(this);
    }
}

bool ArrayCreationTool::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_positionTip->isVisible())
        keepTipsInView();
    return QObject::eventFilter(watched, event);
}

void ArrayCreationTool::setTipsVisible(bool visible)
{
    m_positionTip->setVisible(visible);
    m_sizeTip->setVisible(visible);
}

void ArrayCreationTool::syncCursor()
{
    if (!m_scene || !m_active)
        return;
    if (m_active->isCursorSet())
        m_scene->setCursor(QCursor(m_active->cursorShape()));
    else
        m_scene->unsetCursor();
}

void ArrayCreationTool::mousePressed(QGraphicsSceneMouseEvent* event)
{
    m_active->mousePressed(event);
    syncCursor();
}

void ArrayCreationTool::mouseMoved(QGraphicsSceneMouseEvent* event)
{
    m_active->setBoard(m_scene ? m_scene->sceneRect() : QRectF());
    m_active->mouseMoved(event);
    syncCursor();
}

void ArrayCreationTool::mouseReleased(QGraphicsSceneMouseEvent* event)
{
    m_active->mouseReleased(event);
    syncCursor();
}

void ArrayCreationTool::pointerLeft()
{
    m_active->pointerLeft();
}

void ArrayCreationTool::beginFromFixturePainter(int32_t spaceId)
{
    m_model->applyValue(SpaceProperty, uint(spaceId));
    const std::optional<QPointF> position = m_fixturePainter ? m_fixturePainter->trackedPosition() : std::nullopt;
    if (!position)
        return;
    m_active->setBoard(m_scene ? m_scene->sceneRect() : QRectF());
    const QPointF start = m_active->onBoard(*position);
    m_model->applyValue(GlobalPositionProperty, QPointF(std::round(start.x()), std::round(start.y())));
    m_active->beginFromPoint(start);
}

void ArrayCreationTool::setViewScale(double scale)
{
    m_active->setViewScale(scale);
    m_outline.indicator.setScale(scale);
    if (m_handle.viewScale() != scale || std::isnan(m_handle.viewScale())) {
        m_handle.setViewScale(scale);
        m_handle.rebuild();
    }
}

void ArrayCreationTool::paint(QPainter* painter, const QPalette& palette) const
{
    m_painter->paint(painter, palette);
    // Near the view's edge a tip is moved in over the array, which is drawn above the
    // scene's items: the tips are drawn again on top of it, as their items draw themselves.
    const QTransform world = painter->worldTransform();
    QStyleOptionGraphicsItem option;
    for (PlanToolTip* tip : {m_positionTip, m_sizeTip}) {
        if (!tip->isVisible())
            continue;
        painter->save();
        painter->setWorldTransform(tip->deviceTransform(world));
        option.exposedRect = tip->boundingRect();
        tip->paint(painter, &option, nullptr);
        QGraphicsSimpleTextItem* text = tip->textItem();
        painter->translate(text->pos());
        option.exposedRect = text->boundingRect();
        text->paint(painter, &option, nullptr);
        painter->restore();
    }
}
