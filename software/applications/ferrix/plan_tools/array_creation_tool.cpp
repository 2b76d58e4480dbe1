#include "plan_tools/array_creation_tool.h"

#include <cmath>

#include <QtGui/QCursor>
#include <QtGui/QTransform>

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
        setTipsVisible(true);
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
}

void ArrayCreationTool::updateSizeTip(int columns, int rows)
{
    m_sizeTip->setText(QString::number(columns) + QChar(0x00D7) + QString::number(rows));
}

void ArrayCreationTool::placeTips(const QRectF& geometryRect)
{
    const uint angle = m_model->value(AngleProperty).toUInt();
    const QPointF c = geometryRect.center();
    const QTransform t = QTransform().translate(c.x(), c.y()).rotate(angle).translate(-c.x(), -c.y());
    m_positionTip->setPos(t.map(geometryRect.topLeft()));
    m_sizeTip->setPos(t.map(geometryRect.bottomRight()));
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
}
