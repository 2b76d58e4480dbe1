#include "ru_dev/plan/plan_fixture_layer.h"

#include <cmath>
#include <optional>
#include <vector>

#include <QtGui/QImage>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtGui/QRegion>
#include <QtGui/QTransform>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include "korvel_widgets/canvas/plan_scene.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "ru_dev/plan/plan_fixture.h"

namespace {

// Below this the scene counts an item as fully transparent and paints nothing of it.
constexpr double PLAN_LAYER_OPACITY_NULL = 0.001;
constexpr double PLAN_LAYER_ONE_PIXEL_OUTLINE = PlanPixelPainter::ONE_PIXEL_OUTLINE;

// The device area a paint may change, when it is many small areas (a window repainting
// the fixtures whose live colour moved): a fixture is painted only where it meets one of them,
// not wherever it meets the rectangle around them all. The areas are sorted into square
// cells so that each fixture looks at the few near it.
class PlanLayerRegionCull
{
public:
    explicit PlanLayerRegionCull(const QRegion& region)
    {
        if (region.rectCount() <= 1)
            return;
        m_bounds = region.boundingRect();
        m_columns = m_bounds.width() / CELL + 1;
        m_cells.resize(size_t(m_columns) * size_t(m_bounds.height() / CELL + 1));
        for (const QRect& rect : region) {
            for (int row = (rect.top() - m_bounds.top()) / CELL; row <= (rect.bottom() - m_bounds.top()) / CELL; ++row)
                for (int column = (rect.left() - m_bounds.left()) / CELL;
                     column <= (rect.right() - m_bounds.left()) / CELL; ++column)
                    m_cells[size_t(row) * size_t(m_columns) + size_t(column)].push_back(rect);
        }
        m_active = true;
    }

    bool active() const { return m_active; }

    bool intersects(const QRect& rect) const
    {
        const QRect within = rect & m_bounds;
        if (within.isEmpty())
            return false;
        for (int row = (within.top() - m_bounds.top()) / CELL; row <= (within.bottom() - m_bounds.top()) / CELL; ++row)
            for (int column = (within.left() - m_bounds.left()) / CELL;
                 column <= (within.right() - m_bounds.left()) / CELL; ++column)
                for (const QRect& area : m_cells[size_t(row) * size_t(m_columns) + size_t(column)])
                    if (area.intersects(within))
                        return true;
        return false;
    }

    // Calls paint with each piece of the rectangle that lies in one of the areas, each once;
    // false as soon as paint answers false.
    template <class Paint>
    bool forEachPiece(const QRect& rect, Paint&& paint) const
    {
        const QRect within = rect & m_bounds;
        if (within.isEmpty())
            return true;
        for (int row = (within.top() - m_bounds.top()) / CELL; row <= (within.bottom() - m_bounds.top()) / CELL; ++row)
            for (int column = (within.left() - m_bounds.left()) / CELL;
                 column <= (within.right() - m_bounds.left()) / CELL; ++column)
                for (const QRect& area : m_cells[size_t(row) * size_t(m_columns) + size_t(column)]) {
                    const QRect piece = area & within;
                    // An area lies in every cell it meets: its piece counts in the cell of its
                    // corner alone.
                    if (piece.isEmpty() || (piece.top() - m_bounds.top()) / CELL != row ||
                        (piece.left() - m_bounds.left()) / CELL != column)
                        continue;
                    if (!paint(piece))
                        return false;
                }
        return true;
    }

private:
    static constexpr int CELL = 64;
    bool m_active = false;
    QRect m_bounds;
    int m_columns = 0;
    std::vector<std::vector<QRect>> m_cells;
};

} // namespace

PlanFixtureLayer::PlanFixtureLayer(QGraphicsItem* parent) : QGraphicsItem(parent)
{
    // The exposed rectangle culls the fixtures.
    setFlag(ItemUsesExtendedStyleOption);
    setAcceptedMouseButtons(Qt::NoButton);
}

PlanFixtureLayer::~PlanFixtureLayer()
{
    // Fixtures that outlive their layer paint themselves again.
    for (const Entry& entry : m_entries) {
        if (entry.fixture) {
            entry.fixture->m_layer = nullptr;
            entry.fixture->setFlag(ItemHasNoContents, false);
        }
    }
}

void PlanFixtureLayer::add(PlanFixture* fixture)
{
    if (!fixture || fixture->m_layer == this)
        return;
    if (m_holes * 2 > m_entries.size())
        compact();
    fixture->m_layer = this;
    fixture->m_layerSlot = m_entries.size();
    m_entries.push_back({fixture, QRectF(), PlanPixelLook(), true});
    // Moves must be reported to be repainted.
    fixture->setFlags(fixture->flags() | ItemSendsGeometryChanges | ItemHasNoContents);
    fixtureChanged(fixture);
}

void PlanFixtureLayer::remove(PlanFixture* fixture)
{
    if (!fixture || fixture->m_layer != this)
        return;
    Entry& entry = m_entries[fixture->m_layerSlot];
    repaintArea(entry.shown);
    entry = {nullptr, QRectF(), PlanPixelLook(), true};
    ++m_holes;
    fixture->m_layer = nullptr;
    if (m_holes == m_entries.size()) {
        // The last one went: the next plan starts from no area.
        m_entries.clear();
        m_holes = 0;
        prepareGeometryChange();
        m_bounds = QRectF();
    }
}

QVariant PlanFixtureLayer::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Joining a scene after its fixtures: they show from now on.
    if (change == ItemSceneHasChanged) {
        for (const Entry& entry : m_entries) {
            if (entry.fixture)
                fixtureChanged(entry.fixture);
        }
    }
    return QGraphicsItem::itemChange(change, value);
}

QRectF PlanFixtureLayer::shownArea(const PlanFixture* fixture) const
{
    if (!fixture->renderer() || !scene() || fixture->scene() != scene() || !fixture->isVisible())
        return QRectF();
    return fixture->sceneBoundingRect();
}

void PlanFixtureLayer::repaintArea(const QRectF& area)
{
    if (area.isNull())
        return;
    if (m_batchDepth > 0) {
        m_batchBounds = m_batchBounds.isNull() ? area : m_batchBounds.united(area);
        if (m_batchAreas.size() <= m_batchSeparateAreas)
            m_batchAreas.push_back(area);
        return;
    }
    // Through the scene rather than this item: the views then repaint each small area on its
    // own, where the item would gather every area of a tick into one rectangle.
    if (QGraphicsScene* own = scene())
        own->update(area);
}

void PlanFixtureLayer::deliverBatch()
{
    std::vector<QRectF> areas;
    areas.swap(m_batchAreas);
    const QRectF bounds = m_batchBounds;
    m_batchBounds = QRectF();
    QGraphicsScene* own = scene();
    if (!own)
        return;
    if (areas.size() > m_batchSeparateAreas) {
        own->update(bounds);
        return;
    }
    for (const QRectF& area : areas)
        own->update(area);
}

PlanFixtureLayer::RepaintBatch::RepaintBatch(PlanFixtureLayer& layer, size_t separateAreas) : m_layer(layer)
{
    if (m_layer.m_batchDepth++ == 0)
        m_layer.m_batchSeparateAreas = separateAreas;
}

PlanFixtureLayer::RepaintBatch::~RepaintBatch()
{
    if (--m_layer.m_batchDepth == 0)
        m_layer.deliverBatch();
}

void PlanFixtureLayer::fixtureChanged(PlanFixture* fixture)
{
    if (!fixture || fixture->m_layer != this)
        return;
    Entry& entry = m_entries[fixture->m_layerSlot];
    entry.lookStale = true;
    const QRectF now = shownArea(fixture);
    repaintArea(entry.shown);
    if (now != entry.shown)
        repaintArea(now);
    entry.shown = now;
    if (!now.isNull() && !m_bounds.contains(now)) {
        prepareGeometryChange();
        m_bounds = m_bounds.isNull() ? now : m_bounds.united(now);
    }
}

void PlanFixtureLayer::fixtureRepainted(PlanFixture* fixture)
{
    if (!fixture || fixture->m_layer != this)
        return;
    Entry& entry = m_entries[fixture->m_layerSlot];
    entry.lookStale = true;
    repaintArea(entry.shown);
}

void PlanFixtureLayer::fixtureLeaving(PlanFixture* fixture)
{
    if (!fixture || fixture->m_layer != this)
        return;
    Entry& entry = m_entries[fixture->m_layerSlot];
    repaintArea(entry.shown);
    entry.shown = QRectF();
}

void PlanFixtureLayer::compact()
{
    size_t kept = 0;
    for (Entry& entry : m_entries) {
        if (!entry.fixture)
            continue;
        entry.fixture->m_layerSlot = kept;
        m_entries[kept++] = entry;
    }
    m_entries.resize(kept);
    m_holes = 0;
}

QRectF PlanFixtureLayer::boundingRect() const
{
    return m_bounds;
}

void PlanFixtureLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (m_holes)
        compact();
    QGraphicsScene* own = scene();
    if (!own || m_entries.empty())
        return;
    // The scene culls an item by the area it paints, which it does not always tell the item:
    // the layer culls by the exposed rectangle, the area the plan scene paints, the painter's
    // clip and the device.
    QRectF exposed = option ? option->exposedRect : m_bounds;
    if (const auto* plan = qobject_cast<const PlanScene*>(own); plan && !plan->paintingArea().isNull())
        exposed &= plan->paintingArea();
    if (painter->hasClipping())
        exposed &= painter->clipBoundingRect();
    // The device is the one the engine paints into, whose size is in the pixels the device
    // transformation maps to: a window's backing store at the screen's pixel ratio, with the
    // widget at its place in it. The painter's own device is the widget, whose size is in
    // logical pixels from its own corner.
    const QPaintEngine* engine = painter->paintEngine();
    if (const QPaintDevice* target = engine && engine->paintDevice() ? engine->paintDevice() : painter->device())
        exposed &= painter->deviceTransform().inverted().mapRect(QRectF(0, 0, target->width(), target->height()));
    // The transformation and opacity the scene gives each item it paints: its own scene
    // transformation after the view's, and its own opacity.
    const QTransform view = painter->worldTransform();
    const double viewOpacity = painter->opacity();
    double opacity = viewOpacity;
    const QPalette palette = own->palette();
    // Fixtures that lie unturned on an image or a window are painted in device pixels, with
    // no transformation, so the painter's transformation changes only for the others. A
    // window at a high pixel ratio scales the world to its pixels: painting in pixels undoes
    // that scale.
    const QTransform device = painter->deviceTransform();
    const QTransform pixelRatio = view.inverted() * device;
    const bool aligned = painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster &&
                         pixelRatio.type() <= QTransform::TxScale;
    const QTransform inPixels = aligned ? pixelRatio.inverted() : QTransform();
    // Fixtures a few pixels wide on an image (a window's backing store, or an image the plan
    // is rendered into) are drawn straight into its pixels, cut to the area the paint may
    // change: the system clip, the painter's clip (a rectangle) and the image.
    QImage* image = nullptr;
    QRegion clip;
    if (aligned && device.type() <= QTransform::TxScale && device.m11() > 0 && device.m11() == device.m22() &&
        Korvel::dpiScaled(1) < PLAN_LAYER_ONE_PIXEL_OUTLINE)
        image = Korvel::painterPixels(painter, clip);
    const PlanLayerRegionCull cull(image                   ? clip
                                   : painter->paintEngine() ? painter->paintEngine()->systemClip()
                                                            : QRegion());
    const QRect wholeClip = image && !cull.active() ? clip.boundingRect() : QRect();
    std::optional<PlanPixelPainter> pixels;
    if (image)
        pixels.emplace(*image, device.m11(), QPointF(device.dx(), device.dy()), palette.color(QPalette::Highlight));
    bool identity = false;
    for (Entry& entry : m_entries) {
        // Each fixture's area is kept up to date by the fixture's reports; null while hidden.
        if (entry.shown.isNull() || !entry.shown.intersects(exposed))
            continue;
        if (entry.lookStale) {
            entry.fixture->pixelLook(entry.look);
            entry.lookStale = false;
        }
        if (pixels && entry.look.drawable) {
            if (entry.look.opacity < PLAN_LAYER_OPACITY_NULL)
                continue;
            const PlanPixelLook& look = entry.look;
            if (cull.active() ? cull.forEachPiece(pixels->area(look),
                                                  [&](const QRect& piece) { return pixels->paint(look, piece); })
                              : pixels->paint(look, wholeClip))
                continue;
        }
        // Grown by a pixel: an outline may fall on the pixel beside the area's edge.
        if (cull.active() && !cull.intersects(device.mapRect(entry.shown).toAlignedRect().adjusted(-1, -1, 1, 1)))
            continue;
        PlanFixture* fixture = entry.fixture;
        if (!fixture->renderer() || !fixture->isVisible())
            continue;
        const double fixtureOpacity = fixture->effectiveOpacity();
        if (fixtureOpacity < PLAN_LAYER_OPACITY_NULL)
            continue;
        if (fixtureOpacity != opacity) {
            painter->setOpacity(fixtureOpacity);
            opacity = fixtureOpacity;
        }
        const QTransform toWorld = fixture->sceneTransform() * view;
        if (aligned) {
            const QTransform toDevice = fixture->sceneTransform() * device;
            if (toDevice.type() <= QTransform::TxScale) {
                if (!identity) {
                    painter->setWorldTransform(inPixels);
                    identity = true;
                }
                if (fixture->paintFixtureAligned(painter, toDevice, fixture->isSelected(), palette))
                    continue;
            }
        }
        painter->setWorldTransform(toWorld);
        identity = false;
        fixture->paintFixture(painter, fixture->isSelected(), palette);
    }
    painter->setWorldTransform(view);
    if (opacity != viewOpacity)
        painter->setOpacity(viewOpacity);
}
