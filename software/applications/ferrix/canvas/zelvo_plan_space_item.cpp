#include "canvas/zelvo_plan_space_item.h"

#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtCore/QLineF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QTransform>
#include <QtStateMachine/QAbstractState>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsEllipseItem>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QStyle>

#include "appengine/plan/geometry_cache.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "canvas/canvas_helpers.h"
#include "canvas/edit_handle_style.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_scene.h"
#include "groups/space.h"
#include "korvel_widgets/canvas/plan_scene.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/state/korvel_state.h"
#include "ru_dev/commands/space_shape_commands.h"
#include "spaces/space_geometry.h"

namespace {

constexpr double HANDLE_KEEP_OFF = 7.5;
constexpr double EDGE_TOLERANCE = 5.0;

// The handles show and hide with the space's selection; the canvas's grid of items hears it.
class EdgeHandleGraphic : public QGraphicsRectItem
{
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    int type() const override { return ZelvoPlanSpaceEditHandle::Type; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        if (ZelvoPlanScene::changesPlacement(change))
            ZelvoPlanScene::itemPlacementChanged(this);
        return QGraphicsRectItem::itemChange(change, value);
    }
};

class VertexHandleGraphic : public QGraphicsEllipseItem
{
public:
    using QGraphicsEllipseItem::QGraphicsEllipseItem;
    int type() const override { return ZelvoPlanSpaceEditHandle::Type; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        if (ZelvoPlanScene::changesPlacement(change))
            ZelvoPlanScene::itemPlacementChanged(this);
        return QGraphicsEllipseItem::itemChange(change, value);
    }
};

// The edge cursor's picture, drawn once and only turned per edge.
const QPixmap& resizeCursorPicture()
{
    static const QPixmap picture = [] {
        const int size = int(std::lround(Korvel::dpiScaled(24)));
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QSvgRenderer renderer(QStringLiteral(":/cursors/resize_cursor.svg"));
        if (renderer.isValid()) {
            QPainter painter(&pixmap);
            renderer.render(&painter);
        }
        return pixmap;
    }();
    return picture;
}

QPointF edgeUnitNormal(const QPointF& from, const QPointF& to)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    return length > 0 ? QPointF(-d.y() / length, d.x() / length) : QPointF();
}

double handleManhattan(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
}

bool spaceEditingOn(const ZelvoPlanItemMembers& members)
{
    ZelvoStateMachine* machine = members.stateMachine;
    return machine && machine->spaceEditActive() && machine->spaceEditActive()->active();
}

} // namespace

// --- ZelvoPlanSpaceEditHandle ---------------------------------------------------------------

ZelvoPlanSpaceEditHandle::ZelvoPlanSpaceEditHandle(int index, ZelvoPlanSpaceItem* item)
    : m_index(index)
    , m_item(item)
    , m_cursor(Qt::SizeAllCursor)
{
}

ZelvoPlanSpaceEditHandle::~ZelvoPlanSpaceEditHandle() = default;

QPolygonF ZelvoPlanSpaceEditHandle::storedOutline() const
{
    const auto space = Archive::get<Space>(Archive::ObjectId(m_item->spaceId()));
    return space ? PellixOperations::polygonFromPoints(*space) : m_item->polygon();
}

QPointF ZelvoPlanSpaceEditHandle::snapLocal(const QPointF& local, Qt::KeyboardModifiers modifiers) const
{
    auto* scene = dynamic_cast<PlanScene*>(m_item->scene());
    const QTransform toScene = m_item->sceneTransform();
    const QPointF snapped = snapScenePoint(scene, toScene.map(local), modifiers);
    return toScene.inverted().map(snapped);
}

bool ZelvoPlanSpaceEditHandle::shapeCheck(const QPolygonF& polygon) const
{
    const auto space = Archive::get<Space>(Archive::ObjectId(m_item->spaceId()));
    return space && PellixOperations::isValidSpaceShape(*space, polygon, m_item->pos());
}

void ZelvoPlanSpaceEditHandle::beginDrag(const QPointF& scenePoint, GeometryCache& geometry, bool newVertex)
{
    auto* parent = dynamic_cast<ZelvoPlanSpaceItem*>(m_item->parentItem());
    m_parentSpaceId = parent ? parent->spaceId() : -1;
    m_pressPoint = geometry.mapToSpace(scenePoint, m_parentSpaceId).position;
    m_newVertex = newVertex;
    m_shapeValid = true;
    m_dragging = true;
}

void ZelvoPlanSpaceEditHandle::dragTo(const QPointF& scenePoint, Qt::KeyboardModifiers modifiers,
                                      GeometryCache& geometry, double viewScale)
{
    if (!m_dragging)
        return;
    const QPointF offset = geometry.mapToSpace(scenePoint, m_parentSpaceId).position - m_pressPoint;
    m_shapeValid = moveBy(offset, modifiers, viewScale);
    for (const auto& handle : m_item->handles())
        handle->updatePosition();
}

bool ZelvoPlanSpaceEditHandle::finishDrag(const QPointF& scenePoint, Qt::KeyboardModifiers modifiers,
                                          UndoManager& undoManager, GeometryCache& geometry, double viewScale)
{
    if (m_dragging) {
        const QPointF offset = geometry.mapToSpace(scenePoint, m_parentSpaceId).position - m_pressPoint;
        if (moveBy(offset, modifiers, viewScale) && commit(undoManager))
            return true;
    }
    cancelDrag();
    return false;
}

void ZelvoPlanSpaceEditHandle::cancelDrag()
{
    m_item->setPolygon(storedOutline());
    ZelvoPlanScene::itemPlacementChanged(m_item);
    for (const auto& handle : m_item->handles())
        handle->updatePosition();
    m_dragging = false;
}

bool ZelvoPlanSpaceEditHandle::commit(UndoManager& undoManager)
{
    const uint32_t id = uint32_t(m_item->spaceId());
    SetSpaceShapeCommand::PolygonMap outlines{{id, m_item->polygon()}};
    PellixOperations::PositionMap positions{{id, m_item->pos()}};
    const QString commandTitle = title();
    m_dragging = false;
    return undoManager.push(new SetSpaceShapeCommand(outlines, positions, commandTitle));
}

// --- EdgeHandle -------------------------------------------------------------------------------

EdgeHandle::EdgeHandle(int index, ZelvoPlanSpaceItem* item)
    : ZelvoPlanSpaceEditHandle(index, item)
    , m_rect(new EdgeHandleGraphic(item))
{
    m_rect->setZValue(5);
    styleEditHandle(m_rect);
    m_rect->setVisible(false);
}

EdgeHandle::~EdgeHandle()
{
    delete m_rect;
}

QGraphicsItem* EdgeHandle::graphicsItem() const
{
    return m_rect;
}

void EdgeHandle::updatePosition()
{
    const QPolygonF polygon = m_item->polygon();
    if (m_index + 1 >= polygon.size())
        return;
    const QLineF edge(polygon[m_index], polygon[m_index + 1]);
    m_rect->setPos(edge.center());
    const double angle = 90.0 - edge.angle();
    m_rect->setRotation(angle);
    QTransform turn;
    turn.rotate(angle);
    const QPixmap turned = resizeCursorPicture().transformed(turn, Qt::FastTransformation);
    m_cursor = QCursor(turned, turned.width() / 2, turned.height() / 2);
}

bool EdgeHandle::moveBy(const QPointF& offset, Qt::KeyboardModifiers modifiers, double)
{
    QPolygonF points = storedOutline();
    const int count = int(points.size());
    if (m_index + 1 >= count)
        return false;
    QPointF a = points[m_index];
    QPointF b = points[m_index + 1];
    const QPointF n = edgeUnitNormal(a, b);
    const bool horizontalNormal = qFuzzyIsNull(n.y());
    const bool verticalNormal = qFuzzyIsNull(n.x());
    if (!horizontalNormal && !verticalNormal) {
        // An oblique edge slides along its normal, unsnapped.
        const double along = n.x() * offset.x() + n.y() * offset.y();
        a += n * along;
        b += n * along;
    } else {
        const QPointF snapped = snapLocal(a + offset, modifiers);
        if (horizontalNormal) {
            const double dx = snapped.x() - a.x();
            a.rx() += dx;
            b.rx() += dx;
        } else {
            const double dy = snapped.y() - a.y();
            a.ry() += dy;
            b.ry() += dy;
        }
    }
    points[m_index] = a;
    points[m_index + 1] = b;
    if (m_index == 0)
        points[count - 1] = points[0];
    if (m_index == count - 2)
        points[0] = points[count - 1];
    m_item->setPolygon(points);
    ZelvoPlanScene::itemPlacementChanged(m_item);
    return shapeCheck(points);
}

QString EdgeHandle::title() const
{
    return QCoreApplication::translate("ZelvoPlanSpaceEditHandle", "Move Space Edge");
}

// --- VertexHandle ---------------------------------------------------------------------------

VertexHandle::VertexHandle(int index, ZelvoPlanSpaceItem* item)
    : ZelvoPlanSpaceEditHandle(index, item)
    , m_ellipse(new VertexHandleGraphic(item))
{
    m_ellipse->setZValue(6);
    styleEditHandle(m_ellipse);
    m_ellipse->setVisible(false);
}

VertexHandle::~VertexHandle()
{
    delete m_ellipse;
}

QGraphicsItem* VertexHandle::graphicsItem() const
{
    return m_ellipse;
}

void VertexHandle::updatePosition()
{
    const QPolygonF polygon = m_item->polygon();
    if (m_index < polygon.size())
        m_ellipse->setPos(polygon[m_index]);
}

bool VertexHandle::moveBy(const QPointF& offset, Qt::KeyboardModifiers modifiers, double viewScale)
{
    QPolygonF points = storedOutline();
    const int count = int(points.size());
    if (m_index + 1 >= count)
        return false;
    QPointF target = snapLocal(points[m_index] + offset, modifiers);
    const double w = m_ellipse->boundingRect().width() / (viewScale > 0 ? viewScale : 1.0);
    const QPointF previous = m_index == 0 ? points[count - 2] : points[m_index - 1];
    const QPointF next = points[(m_index + 1) % count];
    bool passed = true;
    if (m_newVertex || count < 5) {
        // A fresh vertex or a triangle's corner never merges: it must keep off both
        // neighbours.
        passed = handleManhattan(target, previous) >= w && handleManhattan(target, next) >= w;
        m_merging = false;
    } else if (handleManhattan(target, previous) < w) {
        target = previous;
        m_merging = true;
    } else if (handleManhattan(target, next) < w) {
        target = next;
        m_merging = true;
    } else {
        m_merging = false;
    }
    m_cursor = QCursor(m_merging ? Qt::ArrowCursor : Qt::SizeAllCursor);
    points[m_index] = target;
    if (m_index == 0)
        points[count - 1] = target;
    m_item->setPolygon(points);
    ZelvoPlanScene::itemPlacementChanged(m_item);
    // A merge is committed even when the polygon with the doubled point fails the check:
    // the command drops the repeated point.
    return passed && (m_merging || shapeCheck(points));
}

QString VertexHandle::title() const
{
    return m_merging ? QCoreApplication::translate("ZelvoPlanSpaceEditHandle", "Remove Space Vertex")
                     : QCoreApplication::translate("ZelvoPlanSpaceEditHandle", "Move Space Vertex");
}

// --- ZelvoPlanSpaceItem -----------------------------------------------------------------------

ZelvoPlanSpaceItem::ZelvoPlanSpaceItem(ZelvoPlanSpaceItemCallback& callback, const ZelvoPlanItemMembers& members,
                                       QGraphicsItem* parent)
    : QGraphicsPolygonItem(parent)
    , m_callback(callback)
    , m(members)
{
    setZValue(0);
    setFlag(ItemIsSelectable);
    // Moves are reported, for the canvas's grid of items.
    setFlag(ItemSendsGeometryChanges);
}

ZelvoPlanSpaceItem::~ZelvoPlanSpaceItem()
{
    ZelvoPlanScene::itemPlacementChanged(this);
    m_callback.itemDestroyed(this);
    m_handles.clear();
}

void ZelvoPlanSpaceItem::setFromSpace(const Space& space)
{
    m_spaceId = int32_t(space.objectId());
    setPos(space.location.position);
    setOutline(space);
    setColour(space.colour);
    updateHandlePositions();
}

void ZelvoPlanSpaceItem::setOutline(const Space& space)
{
    setPolygon(PellixOperations::polygonFromPoints(space));
    ZelvoPlanScene::itemPlacementChanged(this);
    if (isRoot())
        return;
    const int points = int(space.outline.size());
    const size_t wanted = points > 1 ? size_t(2 * (points - 1)) : 0;
    if (m_handles.size() > wanted)
        m_handles.resize(wanted);
    for (size_t slot = m_handles.size(); slot < wanted; slot += 2) {
        const int index = int(slot / 2);
        m_handles.push_back(std::make_unique<EdgeHandle>(index, this));
        m_handles.push_back(std::make_unique<VertexHandle>(index, this));
    }
}

void ZelvoPlanSpaceItem::updateHandlePositions()
{
    for (const auto& handle : m_handles)
        handle->updatePosition();
}

void ZelvoPlanSpaceItem::updateFrom(const Space& oldSpace, const Space& newSpace)
{
    if (oldSpace.colour != newSpace.colour)
        setColour(newSpace.colour);
    const bool moved = oldSpace.location.position != newSpace.location.position;
    if (moved)
        setPos(newSpace.location.position);
    const bool reshaped = oldSpace.outline != newSpace.outline;
    if (reshaped)
        setOutline(newSpace);
    if (moved || reshaped)
        updateHandlePositions();
    updateHandleVisibility();
}

void ZelvoPlanSpaceItem::refreshPosition()
{
    if (m_spaceId < 0)
        return;
    if (const auto space = Archive::get<Space>(Archive::ObjectId(m_spaceId)))
        setPos(space->location.position);
}

void ZelvoPlanSpaceItem::setColour(QRgb colour)
{
    m_colour = isRoot() ? QApplication::style()->standardPalette().color(QPalette::Base) : QColor::fromRgba(colour);
    const int luminance = (299 * m_colour.red() + 587 * m_colour.green() + 114 * m_colour.blue()) / 1000;
    m_contrastColour = luminance < 129 ? QColor(Qt::white) : QColor(Qt::black);
    QColor fill = m_colour;
    fill.setAlphaF(float(m_fillAlpha));
    setBrush(fill);
    QPen pen(m_colour, Korvel::dpiScaled(m_penWidth), Qt::SolidLine);
    pen.setCosmetic(true);
    setPen(pen);
    // The pen's width is part of the outline that takes clicks.
    ZelvoPlanScene::itemPlacementChanged(this);
    update();
}

void ZelvoPlanSpaceItem::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

bool ZelvoPlanSpaceItem::handlesShown() const
{
    return !isRoot() && m_spaceId >= 0 && isSelected() && spaceEditingOn(m);
}

void ZelvoPlanSpaceItem::updateHandleVisibility()
{
    const bool shown = handlesShown();
    for (const auto& handle : m_handles)
        handle->graphicsItem()->setVisible(shown);
}

bool ZelvoPlanSpaceItem::edgeHitTest(QPointF& point, double viewScale, int& newIndex) const
{
    if (!handlesShown())
        return false;
    const double scale = viewScale > 0 ? viewScale : 1.0;
    for (const auto& handle : m_handles) {
        if (QLineF(point, handle->graphicsItem()->pos()).length() < HANDLE_KEEP_OFF / scale)
            return false;
    }
    const QPolygonF points = polygon();
    for (int i = 0; i + 1 < points.size(); ++i) {
        const QLineF edge(points[i], points[i + 1]);
        const QPointF n = edgeUnitNormal(points[i], points[i + 1]);
        const QLineF probe(point + n * (EDGE_TOLERANCE / scale), point - n * (EDGE_TOLERANCE / scale));
        QPointF crossing;
        if (probe.intersects(edge, &crossing) == QLineF::BoundedIntersection) {
            point = crossing;
            newIndex = i + 1;
            return true;
        }
    }
    return false;
}

VertexHandle* ZelvoPlanSpaceItem::vertexHandle(int index) const
{
    const size_t slot = size_t(2 * index + 1);
    return index >= 0 && slot < m_handles.size() ? static_cast<VertexHandle*>(m_handles[slot].get()) : nullptr;
}

EdgeHandle* ZelvoPlanSpaceItem::edgeHandle(int index) const
{
    const size_t slot = size_t(2 * index);
    return index >= 0 && slot < m_handles.size() ? static_cast<EdgeHandle*>(m_handles[slot].get()) : nullptr;
}

void ZelvoPlanSpaceItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPainter::RenderHints hints = painter->renderHints();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (!isRoot()) {
        // The child spaces draw their own fill, so the parent leaves their area out.
        QPainterPath fill;
        fill.setFillRule(Qt::OddEvenFill);
        fill.addPolygon(polygon());
        QPainterPath children;
        for (QGraphicsItem* child : childItems()) {
            if (auto* polygonItem = dynamic_cast<QGraphicsPolygonItem*>(child))
                children.addPolygon(polygonItem->polygon().translated(polygonItem->pos()));
        }
        if (!children.isEmpty())
            fill = fill.subtracted(children);
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush());
        painter->drawPath(fill);
    }
    painter->setBrush(Qt::NoBrush);
    if (isSelected() || m_active) {
        QPen solid(m_contrastColour, Korvel::dpiScaled(2), Qt::SolidLine);
        solid.setCosmetic(true);
        painter->setPen(solid);
        painter->drawPolygon(polygon());
        QPen dotted(m_colour, Korvel::dpiScaled(2), Qt::DotLine);
        dotted.setCosmetic(true);
        painter->setPen(dotted);
        painter->drawPolygon(polygon());
    } else if (!isRoot()) {
        painter->setPen(pen());
        painter->drawPolygon(polygon());
    }
    painter->setRenderHints(hints, true);
    painter->setRenderHints(~hints, false);
}

QVariant ZelvoPlanSpaceItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    const QVariant result = QGraphicsPolygonItem::itemChange(change, value);
    if (change == ItemSelectedHasChanged)
        updateHandleVisibility();
    // The edit handles come and go as its children.
    if (ZelvoPlanScene::changesPlacement(change) || change == ItemChildAddedChange || change == ItemChildRemovedChange)
        ZelvoPlanScene::itemPlacementChanged(this);
    return result;
}

void ZelvoPlanSpaceItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    auto* planScene = dynamic_cast<PlanScene*>(scene());
    if (m_spaceId < 0 || (planScene && planScene->interactionMode() != PlanScene::Idle)) {
        event->ignore();
        return;
    }
    ZelvoSelectionManager* selection = m.selectionManager;
    if (selection && !selection->isSelected(Space::ARRAY_ID, Archive::ObjectId(m_spaceId)))
        selection->selectSpace(Archive::ObjectId(m_spaceId), SelectionManager::SelectExclusive);
    event->accept();
    if (m.menus.spaces)
        m.menus.spaces(event->screenPos());
}
