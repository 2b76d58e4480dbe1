/*
 * Draws the scenes, stations and fixtures of the plan and opens their context menus. An item
 * copies the ids and the space of its object when it is filled, takes its place from the geometry
 * cache, and asks the shared ZelvoPlanItemMembers for icons, hover and selection when it paints or
 * is clicked. ZelvoPlanItem::paint draws the disc and calls back into the derived item for its
 * icon and hover state, while fixtures get their drawing from PlanFixture. Placement changes are
 * reported to ZelvoPlanScene, and the end of an item to its callback.
 */
#include "canvas/zelvo_plan_items.h"

#include <cmath>
#include <iterator>

#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>
#include <QtStateMachine/QAbstractState>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsEllipseItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include "appengine/plan/geometry_cache.h"
#include "appengine/plan/item_under_mouse.h"
#include "appengine/style/zelvo_style.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "canvas/station_plan_pictures.h"
#include "canvas/zelvo_plan_scene.h"
#include "core/fit_rect.h"
#include "groups/space.h"
#include "korvel_widgets/canvas/plan_scene.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/remote_device.h"
#include "ru_dev/plan/plan_fixture_renderer.h"
#include "scenes/scene.h"
#include "stations/station.h"

namespace {

// Item menus open only while the canvas runs no gesture or tool of its own: a right click
// during a rubber band, a move or a painter belongs to that interaction.
bool zelvoPlanCanvasIdle(const QGraphicsItem& item)
{
    // An item without a scene, or in a scene that is no PlanScene, counts as idle: the cast gives
    // null and there is no interaction mode to ask for.
    const auto* plan = dynamic_cast<const PlanScene*>(item.scene());
    return !plan || plan->interactionMode() == PlanScene::Idle;
}

class ZelvoPlanNoCallback : public ZelvoPlanItemCallback
{
public:
    void itemDestroyed(AbstractZelvoPlanItem*) override {}
};

QRgb zelvoPlanSpaceColour(Archive::ObjectId spaceId)
{
    // A missing space gives 0, which setSpaceColour takes as "no colour" and turns into a white
    // disc.
    const auto space = Archive::get<Space>(spaceId);
    return space ? QRgb(space->colour) : 0;
}

// Changes the item's own pen only where it differs, so that painting copies no pen.
void zelvoPlanSetPen(QPen& pen, const QColor& colour, double width)
{
    if (pen.color() != colour)
        pen.setColor(colour);
    if (pen.widthF() != width)
        pen.setWidthF(width);
}

} // namespace

ZelvoPlanItemCallback& ZelvoPlanItemCallback::doNothing()
{
    // One shared instance made on first use. Items keep a reference to their callback, so it has
    // to be an object that outlives the call.
    static ZelvoPlanNoCallback callback;
    return callback;
}

QSvgRenderer* ZelvoPlanItemMembers::stationPlanPicture(int modelKind) const
{
    return stationPlanPictures ? stationPlanPictures->picture(modelKind) : nullptr;
}

// --- ScenePlanIcons ------------------------------------------------------------------

ScenePlanIcons::ScenePlanIcons() = default;
ScenePlanIcons::~ScenePlanIcons() = default;

void ScenePlanIcons::load()
{
    // The slot is the scene type, plus 3 for the selected form, and renderer() computes it that
    // way: a selected scene of type 1 reads slot 4, scene_dynamic_selected.svg. A new icon has to
    // keep this order.
    static const char* const paths[] = {
        "ovnr:/icons/scene_static.svg",          "ovnr:/icons/scene_dynamic.svg",
        "ovnr:/icons/scene_timeline.svg",        "ovnr:/icons/scene_static_selected.svg",
        "ovnr:/icons/scene_dynamic_selected.svg", "ovnr:/icons/scene_timeline_selected.svg",
    };
    static_assert(std::size(paths) == std::tuple_size_v<decltype(m_renderers)>);
    loadPlanPictures(paths, m_renderers);
}

QSvgRenderer* ScenePlanIcons::renderer(int sceneType, bool selected) const
{
    // Item kinds outside the three types end here, such as the 255 an item starts with; paintIcon
    // then draws the disc without an icon.
    if (sceneType < Scene::Static || sceneType > Scene::Timeline)
        return nullptr;
    if (selected && m_renderers[size_t(sceneType) + 3])
        return m_renderers[size_t(sceneType) + 3].get();
    return m_renderers[size_t(sceneType)].get();
}

// --- ZelvoPlanItem -------------------------------------------------------------------

ZelvoPlanItem::ZelvoPlanItem(QGraphicsItem* parent) : QGraphicsItem(parent)
{
    m_shape.addEllipse(m_boundingRect);
    // Moves are reported, for the canvas's grid of items.
    setFlags(ItemIsSelectable | ItemSendsGeometryChanges);
}

ZelvoPlanItem::~ZelvoPlanItem()
{
    // Reported here because itemChange of this class is out of reach once the base destructor
    // runs, and scene() still names the canvas at this point.
    ZelvoPlanScene::itemPlacementChanged(this);
}

QVariant ZelvoPlanItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The canvas drops its item index for a placement change, whoever caused it, so callers of
    // setPos, setVisible or setZValue need not do it themselves.
    if (ZelvoPlanScene::changesPlacement(change))
        ZelvoPlanScene::itemPlacementChanged(this);
    return QGraphicsItem::itemChange(change, value);
}

void ZelvoPlanItem::setSpaceColour(QRgb colour)
{
    // A quarter of the colour is mixed with three quarters of white, so channels end between 0.75
    // and 1 and the icon stays readable: pure red (1, 0, 0) becomes (1, 0.75, 0.75). The alpha of
    // the colour is dropped. Only the exact value 0 means no colour; opaque black still has its
    // alpha bits set and gives a light grey.
    if (colour == 0) {
        m_discColour = QColor(Qt::white);
    } else {
        const QColor tint = QColor::fromRgba(colour);
        m_discColour = QColor::fromRgbF(0.25f * tint.redF() + 0.75f, 0.25f * tint.greenF() + 0.75f,
                                        0.25f * tint.blueF() + 0.75f, 1.0f);
    }
    m_discBrush = QBrush(m_discColour);
    update();
}

void ZelvoPlanItem::setDimmed(bool dimmed)
{
    // A repeated call ends here and costs no repaint. Below, m_dimmed has to be set before
    // dimmedChanged, because the scene item's rebuildRing reads it to decide whether the ring
    // shows.
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    setOpacity(dimmed ? 0.25 : 1.0);
    dimmedChanged(dimmed);
    update();
}

void ZelvoPlanItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    // Pen, brush and antialiasing are put back by hand at the end, so whatever this painter draws
    // next starts from the state it had before.
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Pen widths are divided by the level of detail, so lines keep their width on screen at every
    // zoom: at a level of 0.5 a line meant to be 3 wide is 6 item units wide, which shows as 3
    // again.
    const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    const auto s = [](double x) { return Korvel::dpiScaled(x); };
    const bool selected = option && option->state.testFlag(QStyle::State_Selected);
    const QRectF disc = m_boundingRect.adjusted(s(0.5), s(0.5), -s(0.5), -s(0.5));

    painter->setPen(Qt::NoPen);
    // A dimmed item keeps its tinted disc even while selected, and it gets no hover ring below
    // either.
    if (m_dimmed || !selected) {
        painter->setBrush(m_discBrush);
    } else {
        const QPalette palette = scene() ? scene()->palette() : QApplication::palette();
        painter->setBrush(palette.brush(QPalette::Highlight));
    }
    painter->drawEllipse(disc);
    paintIcon(painter, m_iconRect);

    if (!m_dimmed && isHovered()) {
        zelvoPlanSetPen(m_ringPen, ZelvoStyle::colour(ZelvoStyle::Positive), s(3) / lod);
        painter->setPen(m_ringPen);
        painter->setBrush(Qt::NoBrush);
        const double inset = 1 / lod + s(0.5);
        painter->drawEllipse(m_boundingRect.adjusted(inset, inset, -inset, -inset));
    }
    // Drawn after the hover ring, so the black outline lies on top where the two overlap.
    zelvoPlanSetPen(m_outlinePen, QColor(Qt::black), s(1) / lod);
    painter->setPen(m_outlinePen);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(disc);

    painter->setPen(pen);
    painter->setBrush(brush);
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

// --- ZelvoPlanSceneItem --------------------------------------------------------------

ZelvoPlanSceneItem::ZelvoPlanSceneItem(ZelvoPlanItemCallback& callback, const ZelvoPlanItemMembers& members,
                                       QGraphicsItem* parent)
    : ZelvoPlanItem(parent), m_callback(callback), m(members)
{
    // The ring is a child item and is deleted with this one. Its rectangle runs from -250 to 250,
    // 100 beyond the disc's bounds on each side, and it stacks behind the parent, so the disc
    // covers its middle.
    m_ring = new QGraphicsEllipseItem(m_boundingRect.adjusted(-100, -100, 100, 100), this);
    m_ring->setFlag(ItemStacksBehindParent);
    m_ring->setPen(Qt::NoPen);
    m_ring->setVisible(false);
    setZValue(3);
}

ZelvoPlanSceneItem::ZelvoPlanSceneItem(const ZelvoPlanItemMembers& members, QGraphicsItem* parent)
    : ZelvoPlanSceneItem(ZelvoPlanItemCallback::doNothing(), members, parent)
{
}

ZelvoPlanSceneItem::~ZelvoPlanSceneItem()
{
    // Called from this destructor and not from the base class, because spaceId() and the other
    // virtual methods still answer for this item here.
    m_callback.itemDestroyed(this);
}

void ZelvoPlanSceneItem::setFromScene(const Scene& scene)
{
    // Fills the item from its scene; updatePosition runs it again with the stored object, so
    // colour, icon and tool tip are refreshed along with the place. Without a geometry cache the
    // item stays where it is.
    m_sceneId = int32_t(scene.objectId());
    m_iconKind = scene.type;
    m_spaceId = int32_t(scene.location.spaceId);
    setSpaceColour(zelvoPlanSpaceColour(scene.location.spaceId));
    if (GeometryCache* geometry = m.geometryCache)
        setPos(geometry->toPlan(scene.location));
    // Name and type go in with one arg call, which replaces both marks in a single pass; a name
    // that itself contains "%3" is therefore shown as written.
    setToolTip(QStringLiteral("%1 %2\n%3")
                   .arg(scene.userId.number())
                   .arg(scene.userId.name(), sceneTypeName(scene.type)));
    update();
}

void ZelvoPlanSceneItem::updatePosition()
{
    if (m_sceneId == -1)
        return;
    if (const auto scene = Archive::get<Scene>(Archive::ObjectId(m_sceneId)))
        setFromScene(*scene);
}

void ZelvoPlanSceneItem::setPreviewType(int sceneType)
{
    // With the id at -1 the item counts as a preview: it reports no hover, opens no menu, and
    // updatePosition leaves it where the painter put it.
    m_sceneId = -1;
    m_iconKind = sceneType;
    update();
}

bool ZelvoPlanSceneItem::isHovered() const
{
    // The id is tested first, so a preview's -1 is never compared with the hovered scene.
    return m_sceneId != -1 && m.itemUnderMouse &&
           m.itemUnderMouse->hoveredScene() == Archive::ObjectId(m_sceneId);
}

void ZelvoPlanSceneItem::paintIcon(QPainter* painter, const QRectF& iconRect)
{
    const bool selected = isSelected();
    if (ScenePlanIcons* icons = m.scenePlanIcons)
        if (QSvgRenderer* renderer = icons->renderer(m_iconKind, selected))
            renderer->render(painter, iconRect);
}

void ZelvoPlanSceneItem::setPlaybackState(uint8_t state)
{
    m_playbackState = state;
    rebuildRing();
    // A scene in a state other than 0 rises above the idle scene items at 3, so its ring is not
    // covered by their discs.
    setZValue(state != 0 ? 4 : 3);
}

void ZelvoPlanSceneItem::dimmedChanged(bool)
{
    rebuildRing();
}

void ZelvoPlanSceneItem::rebuildRing()
{
    if (m_playbackState != 0) {
        QColor colour(Qt::transparent);
        if (m_playbackState == 1 || m_playbackState == 2)
            colour = ZelvoStyle::colour(ZelvoStyle::Positive);
        else if (m_playbackState == 3)
            colour = QColor(128, 128, 128);
        // The rectangle is 500 wide, which gives a radius of 250. The colour is full up to 125 and
        // fades out by 250. The disc hides the inner 150, so the visible part starts at 150 / 250
        // = 0.6, a fifth of the way into the fade.
        QRadialGradient gradient(QPointF(0, 0), m_ring->rect().width() / 2);
        gradient.setColorAt(0.5, colour);
        gradient.setColorAt(1.0, Qt::transparent);
        m_ring->setBrush(gradient);
    }
    // The brush is left alone in state 0, because the ring is hidden then and gets a new gradient
    // before it shows again.
    m_ring->setVisible(!m_dimmed && m_playbackState != 0);
}

void ZelvoPlanSceneItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // An ignored event goes on to the item below this one, so a preview does not swallow the right
    // click.
    if (m_sceneId == -1 || !zelvoPlanCanvasIdle(*this)) {
        event->ignore();
        return;
    }
    ZelvoSelectionManager* selection = m.selectionManager;
    // A right click inside a selection of several objects keeps that selection; on an unselected
    // scene it selects this one alone. This comes before the menu opens, so the menu finds the
    // clicked scene selected.
    if (selection && !selection->isSelected(Scene::ARRAY_ID, Archive::ObjectId(m_sceneId)))
        selection->selectObject(Scene::ARRAY_ID, Archive::ObjectId(m_sceneId), SelectionManager::SelectExclusive);
    event->accept();
    if (m.menus.scene)
        m.menus.scene(event->screenPos(), m_sceneId);
}

// --- ZelvoPlanStationItem ------------------------------------------------------------

ZelvoPlanStationItem::ZelvoPlanStationItem(ZelvoPlanItemCallback& callback, const ZelvoPlanItemMembers& members,
                                           QGraphicsItem* parent)
    : ZelvoPlanItem(parent), m_callback(callback), m(members)
{
    setZValue(2);
}

ZelvoPlanStationItem::ZelvoPlanStationItem(const ZelvoPlanItemMembers& members, QGraphicsItem* parent)
    : ZelvoPlanStationItem(ZelvoPlanItemCallback::doNothing(), members, parent)
{
}

ZelvoPlanStationItem::~ZelvoPlanStationItem()
{
    m_callback.itemDestroyed(this);
}

void ZelvoPlanStationItem::setFromStation(const Station& station)
{
    m_modelKind = station.model.hardwareType;
    // The id is stored before the tool tip is made, since displayName below looks the station up
    // by m_stationId.
    m_stationId = int32_t(station.objectId());
    m_spaceId = int32_t(station.location.spaceId);
    setSpaceColour(zelvoPlanSpaceColour(station.location.spaceId));
    if (GeometryCache* geometry = m.geometryCache)
        setPos(geometry->toPlan(station.location));
    setToolTip(Station::displayName(m_stationId, false));
    update();
}

void ZelvoPlanStationItem::updatePosition()
{
    if (m_stationId == -1)
        return;
    if (const auto station = Archive::get<Station>(Archive::ObjectId(m_stationId)))
        setFromStation(*station);
}

void ZelvoPlanStationItem::setPreviewModel(const StationModel& model)
{
    m_modelKind = model.hardwareType;
    update();
}

bool ZelvoPlanStationItem::isHovered() const
{
    return m_stationId != -1 && m.itemUnderMouse &&
           m.itemUnderMouse->hoveredStation() == Archive::ObjectId(m_stationId);
}

void ZelvoPlanStationItem::paintIcon(QPainter* painter, const QRectF& iconRect)
{
    QSvgRenderer* picture = m.stationPlanPicture(m_modelKind);
    if (!picture)
        return;
    // QSvgRenderer stretches a picture to the rectangle it is given. The view box brings the
    // picture's own proportions into the fit, so a wide picture is not squeezed into the square
    // icon rectangle.
    QRectF target = picture->viewBoxF();
    fitRect(iconRect, FitRectInside, target);
    picture->render(painter, target);
}

void ZelvoPlanStationItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (m_stationId == -1 || !zelvoPlanCanvasIdle(*this)) {
        event->ignore();
        return;
    }
    ZelvoSelectionManager* selection = m.selectionManager;
    // Selected with its device, as a click selects it: the menu's device entries act on it.
    if (selection && !selection->isSelected(Station::ARRAY_ID, Archive::ObjectId(m_stationId)))
        selection->selectStation(Archive::ObjectId(m_stationId), SelectionManager::SelectExclusive);
    event->accept();
    if (m.menus.stations)
        m.menus.stations(event->screenPos());
}

// --- ZelvoPlanFixtureItem ------------------------------------------------------------

ZelvoPlanFixtureItem::ZelvoPlanFixtureItem(ZelvoPlanItemCallback& callback, const ZelvoPlanItemMembers& members,
                                           QGraphicsItem* parent)
    : PlanFixture(members.planFeedback, parent), m_callback(callback), m(members)
{
    // Moves are reported, for the canvas's grid of items.
    setFlag(ItemSendsGeometryChanges);
    setZValue(Z_VALUE);
}

ZelvoPlanFixtureItem::~ZelvoPlanFixtureItem()
{
    // Both reports are made while this class is still whole: later the base destructors no longer
    // reach this itemChange, and scene() would soon be null.
    ZelvoPlanScene::itemPlacementChanged(this);
    m_callback.itemDestroyed(this);
}

QVariant ZelvoPlanFixtureItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (ZelvoPlanScene::changesPlacement(change))
        ZelvoPlanScene::itemPlacementChanged(this);
    return PlanFixture::itemChange(change, value);
}

void ZelvoPlanFixtureItem::updatePosition()
{
    // Reached after every change of size or outline as well.
    ZelvoPlanScene::itemPlacementChanged(this);
    // The report above stands before these early returns and does not rely on setPos, which sends
    // no notification when the position stays the same, as after a pure change of outline.
    if (instanceId() == -1)
        return;
    const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(instanceId()));
    if (!instance)
        return;
    if (GeometryCache* geometry = m.geometryCache)
        setPos(geometry->toPlan(instance->location));
    setRotation(instance->angle);
}

bool ZelvoPlanFixtureItem::isElementSelected(int32_t elementId) const
{
    // An element counts as selected only while its fixture is not: with the whole fixture selected
    // this is false for its elements.
    const ZelvoSelectionManager* selection = m.selectionManager;
    return selection && selection->isSelected(FixtureElement::ARRAY_ID, Archive::ObjectId(elementId)) &&
           !selection->isSelected(Fixture::ARRAY_ID, Archive::ObjectId(fixtureId()));
}

void ZelvoPlanFixtureItem::showContextMenu(const QPointF&, const QPoint& screenPosition)
{
    if (!zelvoPlanCanvasIdle(*this))
        return;
    ZelvoSelectionManager* selection = m.selectionManager;
    // Selected with its fixture, as a click selects it: the menu's entries act on the fixtures.
    if (selection && !selection->isSelected(FixtureInstance::ARRAY_ID, Archive::ObjectId(instanceId())))
        selection->selectFixtureInstance(Archive::ObjectId(instanceId()), SelectionManager::SelectExclusive);
    if (m.menus.fixtures)
        m.menus.fixtures(screenPosition, 0, fixtureId(), instanceId());
}

void ZelvoPlanFixtureItem::updateLiveState()
{
    // Asked of each item as a project's plan is made: the machine's own pointer, not a
    // search of its children by name.
    ZelvoStateMachine* machine = m.stateMachine;
    // Entering the simulation state switches feedback on for the items that exist at that moment,
    // in ZelvoPlanScene::wireEditorStates. An item made while the state is already active has
    // missed that and catches up here. Switching off is left to the state's exit.
    const QAbstractState* simulation = machine ? machine->projectSimulationActive() : nullptr;
    if (simulation && simulation->active() && renderer()) {
        renderer()->setFeedbackEnabled(true);
        ZelvoPlanScene::itemPlacementChanged(this);
    }
}

void ZelvoPlanFixtureItem::updateInstanceInfo(const FixtureInstance& instance)
{
    m_spaceId = int32_t(instance.location.spaceId);
    // An instance whose fixture cannot be read gets an empty tool tip, which also clears the one
    // of an earlier fixture.
    const auto fixture = Archive::get<Fixture>(instance.fixtureId);
    setToolTip(fixture ? QStringLiteral("%1 %2").arg(fixture->userId.number()).arg(fixture->userId.name())
                       : QString());
}
