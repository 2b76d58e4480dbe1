/*
 * Keeps one item's renderer in step with what the item stands for on the plan. Binding through
 * setFixtureInstance or setFixtureModel creates the renderer in buildRenderer, and later setters
 * adjust it in place. Without a renderer the item has empty bounds, an empty outline and paints
 * nothing. Changes of geometry call prepareGeometryChange first and end in repaint, while changes
 * of look end in repaintLook; both go to the layer when one is set and to update() otherwise.
 * Position, selection and other item changes reach the layer through itemChange.
 */
#include "ru_dev/plan/plan_fixture.h"

#include <QtGui/QPainter>
#include <QtGui/QTransform>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "ru_dev/plan/plan_fixture_layer.h"
#include "ru_dev/plan/plan_fixture_renderer.h"

namespace {

// A type whose default size was never set still shows as something one can point at.
constexpr int PLAN_FIXTURE_FALLBACK_SIDE = 20;

// Each side is judged on its own, so 0 x 30 becomes 20 x 30.
QSize planFixtureSize(const QSize& size)
{
    const auto side = [](int s) {
        return s == FixtureModelSpec::NOT_INITIALISED || s <= 0 ? PLAN_FIXTURE_FALLBACK_SIDE : s;
    };
    return QSize(side(size.width()), side(size.height()));
}

} // namespace

PlanFixture::PlanFixture(PlanFeedback* feedback, QGraphicsItem* parent) : QGraphicsItem(parent), m_feedback(feedback)
{
    setFlags(ItemIsSelectable);
}

// Leaves the layer while the members are still alive, since the layer keeps a raw pointer to the
// item and writes back into it.
PlanFixture::~PlanFixture()
{
    if (m_layer)
        m_layer->remove(this);
}

bool PlanFixture::isElementSelected(int32_t) const
{
    return false;
}

void PlanFixture::showContextMenu(const QPointF&, const QPoint&) {}

void PlanFixture::updateInstanceInfo(const FixtureInstance&) {}

// Replaces the renderer for the model's kind. elementIds may be null, as in the preview form.
void PlanFixture::buildRenderer(const FixtureModel& model, const QSize& size, const std::vector<uint32_t>* elementIds)
{
    prepareGeometryChange();
    // Read before the reset below destroys the old renderer, so that rebinding keeps the live
    // feedback and the highlight. A first build starts with feedback off and no highlight.
    const bool live = m_renderer && m_renderer->feedbackEnabled();
    const int highlight = m_renderer ? m_renderer->highlightMode() : PlanFixtureRenderer::HIGHLIGHT_NONE;
    m_renderer.reset();
    m_size = planFixtureSize(size);
    switch (model.spec.modelClass) {
    case ModelClassConventional:
    case ModelClassAccessory:
    case ModelClassController:
    case ModelClassLed:
        if (model.spec.geometry.size() > 1)
            m_renderer = std::make_unique<CompositePlanFixture<ZelvoPlanFixture>>(m_feedback, this);
        else
            m_renderer = std::make_unique<SimplePlanFixture<ZelvoPlanFixture>>(m_feedback, this);
        break;
    case ModelClassSpot:
    case ModelClassWash:
    case ModelClassMirror:
    case ModelClassMedia:
    case ModelClassDali:
    case ModelClassFountain:
    case ModelClassKvessa:
        m_renderer = std::make_unique<SimplePlanFixture<ZelvoPlanFixture>>(m_feedback, this);
        break;
    // With no renderer left, a layer's fixtureChanged repaints the old area and records an empty
    // one.
    default:
        // A type of unknown kind occupies no area and draws nothing.
        repaint();
        return;
    }
    m_renderer->setLayout(model, size, elementIds);
    m_renderer->setHighlightMode(highlight);
    m_renderer->setFeedbackEnabled(live);
    repaint();
}

void PlanFixture::setFixtureInstance(const FixtureInstance& instance)
{
    m_fixtureId = int32_t(instance.fixtureId);
    m_instanceId = int32_t(instance.objectId());
    const auto fixture = Archive::get<Fixture>(instance.fixtureId);
    const auto model = Archive::get<FixtureModel>(fixture ? fixture->fixtureType : Archive::INVALID_OBJECT);
    if (model) {
        // The cells of a composite type are its visible elements.
        const std::vector<uint32_t>& ids =
            model->spec.geometry.size() > 1 && fixture->visibleElementIds.size() == model->spec.geometry.size()
                ? fixture->visibleElementIds
                : fixture->elementIds;
        // The visible ids are taken only when there is one for each geometry cell: 4 cells with 4
        // visible ids use them, 4 cells with 3 visible ids fall back to elementIds.
        buildRenderer(*model, QSize(instance.width, instance.height), &ids);
        if (m_renderer)
            m_renderer->setInstance(instance);
    } else {
        // Without a model the item keeps its ids and size but has no renderer, so it can be
        // neither seen nor hit.
        prepareGeometryChange();
        m_renderer.reset();
        m_size = planFixtureSize(QSize(instance.width, instance.height));
        repaint();
    }
    setRotation(instance.angle);
    // The hooks run last because they may read the ids, size and renderer set above.
    updatePosition();
    updateInstanceInfo(instance);
    updateLiveState();
}

void PlanFixture::setFixtureModel(const FixtureModel& model)
{
    // The instance id of -1 also makes contextMenuEvent pass the event on.
    m_fixtureId = -1;
    m_instanceId = -1;
    buildRenderer(model, QSize(model.spec.elementWidth, model.spec.elementHeight), nullptr);
    updatePosition();
}

// Keeps the ids and the renderer, and does not look the type up again: an instance whose fixture
// type changed has to go through setFixtureInstance.
void PlanFixture::updateInstance(const FixtureInstance& instance)
{
    prepareGeometryChange();
    m_size = planFixtureSize(QSize(instance.width, instance.height));
    if (m_renderer)
        m_renderer->setInstance(instance);
    setRotation(instance.angle);
    updatePosition();
    updateInstanceInfo(instance);
    repaint();
}

void PlanFixture::setPlanSize(const QSize& size)
{
    prepareGeometryChange();
    m_size = planFixtureSize(size);
    // The renderer gets the corrected size, not the argument, so both agree when a side was unset.
    if (m_renderer)
        m_renderer->resize(m_size);
    updatePosition();
    repaint();
}

void PlanFixture::setShape(int shape)
{
    if (!m_renderer)
        return;
    // Needed although the size stays the same, because boundingRect comes from the renderer, which
    // is laid out anew below.
    prepareGeometryChange();
    m_renderer->brush()->setShape(shape);
    // The outline follows the shape.
    m_renderer->resize(m_size);
    repaint();
}

void PlanFixture::setSpaceColour(QRgb colour)
{
    if (!m_renderer)
        return;
    // Only the value 0 clears the colour; opaque black is 0xFF000000 and counts as a colour.
    m_renderer->brush()->setColour(colour == 0 ? QColor() : QColor::fromRgba(colour));
    repaintLook();
}

void PlanFixture::setDimmed(bool dimmed)
{
    m_state = dimmed ? uint8_t(m_state | STATE_DIMMED) : uint8_t(m_state & ~STATE_DIMMED);
    // Setting the opacity alone would not be enough: the selected look depends on the state bit as
    // well, hence the repaint that follows.
    setOpacity(dimmed ? DIMMED_OPACITY : 1.0);
    repaintLook();
}

void PlanFixture::setHighlight(int mode)
{
    if (!m_renderer || m_renderer->highlightMode() == mode)
        return;
    m_renderer->setHighlightMode(mode);
    repaintLook();
}

void PlanFixture::refreshFeedback()
{
    // Repaints only when the renderer reports a change, so a tick that moved nothing costs no
    // painting.
    if (m_renderer && m_renderer->updateFeedback(false))
        repaintLook();
}

int PlanFixture::shapeKind() const
{
    // A missing renderer or a brush of another class gives null here, and the answer is then
    // SQUARE.
    const auto* brush = m_renderer ? dynamic_cast<const ZelvoPlanFixture*>(m_renderer->brush()) : nullptr;
    return brush ? brush->shape() : SQUARE;
}

QColor PlanFixture::fillColour() const
{
    const auto* brush = m_renderer ? dynamic_cast<const ZelvoPlanFixture*>(m_renderer->brush()) : nullptr;
    return brush && brush->fill().isValid() ? brush->fill() : QColor(Qt::white);
}

QRectF PlanFixture::boundingRect() const
{
    return m_renderer ? m_renderer->boundingRect() : QRectF();
}

QPainterPath PlanFixture::shape() const
{
    return m_renderer ? m_renderer->outline() : QPainterPath();
}

void PlanFixture::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (!m_renderer)
        return;
    paintFixture(painter, option && option->state.testFlag(QStyle::State_Selected),
                 scene() ? scene()->palette() : QApplication::palette());
}

// A dimmed item is drawn unselected even while the scene has it selected.
void PlanFixture::paintFixture(QPainter* painter, bool selected, const QPalette& palette)
{
    if (m_renderer)
        m_renderer->paintItem(painter, palette, selected && !isDimmed(), flags().testFlag(ItemIsSelectable));
}

void PlanFixture::setLayer(PlanFixtureLayer* layer)
{
    // Giving the same layer again must not remove and add the item, which would move it to the end
    // of the layer's painting order.
    if (layer == m_layer)
        return;
    if (m_layer) {
        m_layer->remove(this);
        // The layer set this flag when it took the item; left on, the scene would never call
        // paint. remove has already cleared m_layer.
        setFlag(ItemHasNoContents, false);
        update();
    }
    if (layer)
        layer->add(this);
}

// For changes that may move or resize the shown area: the layer works the area out again and
// repaints old and new.
void PlanFixture::repaint()
{
    if (m_layer)
        m_layer->fixtureChanged(this);
    else
        update();
}

// The layer repaints the area it already recorded, so this must not be used after a change of
// geometry.
void PlanFixture::repaintLook()
{
    if (m_layer)
        m_layer->fixtureRepainted(this);
    else
        update();
}

bool PlanFixture::paintFixtureAligned(QPainter* painter, const QTransform& toDevice, bool selected,
                                      const QPalette& palette)
{
    // Without a renderer this answers false, and the caller goes on to paintFixture.
    return m_renderer &&
           m_renderer->paintItemAligned(painter, toDevice, palette, selected && !isDimmed(),
                                        flags().testFlag(ItemIsSelectable));
}

void PlanFixture::pixelLook(PlanPixelLook& look) const
{
    look = PlanPixelLook();
    if (!m_renderer)
        return;
    const QTransform placed = sceneTransform();
    // A translation at most is accepted; an item turned by 45 degrees is refused. The look is
    // reset again on failure because the renderer may have filled part of it.
    if (placed.type() > QTransform::TxTranslate || !m_renderer->pixelLook(look, isSelected() && !isDimmed())) {
        look = PlanPixelLook();
        return;
    }
    // From item to scene coordinates: a rectangle starting at (-5, -5) on an item placed at (100,
    // 50) starts at (95, 45).
    look.rect.translate(placed.dx(), placed.dy());
    look.opacity = float(effectiveOpacity());
}

QVariant PlanFixture::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // An item its layer paints is not repainted by the scene: whatever changes how or where
    // it shows is passed on.
    if (m_layer) {
        switch (change) {
        // Sent before the scene changes, while the old scene can still be told to repaint the
        // area; ItemSceneHasChanged later records the new one.
        case ItemSceneChange:
            m_layer->fixtureLeaving(this);
            break;
        case ItemPositionHasChanged:
        case ItemTransformHasChanged:
        case ItemRotationHasChanged:
        case ItemScaleHasChanged:
        case ItemTransformOriginPointHasChanged:
        case ItemSelectedHasChanged:
        case ItemVisibleHasChanged:
        case ItemOpacityHasChanged:
        case ItemSceneHasChanged:
        case ItemParentHasChanged:
        case ItemZValueHasChanged:
        case ItemEnabledHasChanged:
            m_layer->fixtureChanged(this);
            break;
        default:
            break;
        }
    }
    return QGraphicsItem::itemChange(change, value);
}

void PlanFixture::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (m_instanceId == -1) {
        // An ignored event goes on to whatever lies beneath the item.
        event->ignore();
        return;
    }
    showContextMenu(event->scenePos(), event->screenPos());
    event->accept();
}
