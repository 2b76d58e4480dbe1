#include "canvas/plan_fixture.h"

#include <algorithm>

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include "archive/typed_access.h"
#include "groups/space.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"

namespace {

// A type whose default size was never set still shows as something one can point at.
constexpr int PLAN_FIXTURE_FALLBACK_SIDE = 20;

int planFixtureSide(uint16_t side)
{
    return side == FixtureModelSpec::NOT_INITIALISED || side == 0 ? PLAN_FIXTURE_FALLBACK_SIDE : int(side);
}

} // namespace

PlanFixture::PlanFixture(QGraphicsItem* parent) : QGraphicsItem(parent)
{
    setFlags(ItemIsSelectable);
    m_outline.setCosmetic(true);
}

void PlanFixture::setFixtureInstance(const FixtureInstance& instance)
{
    prepareGeometryChange();
    m_fixtureId = int32_t(instance.fixtureId);
    m_instanceId = int32_t(instance.objectId());
    m_hasModel = true;
    m_size = QSize(planFixtureSide(instance.width), planFixtureSide(instance.height));
    m_shape = instance.shape == CIRCULAR ? CIRCULAR : SQUARE;
    setRotation(instance.angle);
    const auto space = Archive::get<Space>(instance.location.spaceId);
    setSpaceColour(space ? space->colour : 0);
}

void PlanFixture::setFixtureModel(const FixtureModel& model)
{
    prepareGeometryChange();
    m_fixtureId = -1;
    m_instanceId = -1;
    m_hasModel = true;
    m_size = QSize(planFixtureSide(model.spec.elementWidth), planFixtureSide(model.spec.elementHeight));
    m_shape = model.spec.shape == FixtureModelSpec::Circular ? CIRCULAR : SQUARE;
    update();
}

void PlanFixture::setPlanSize(const QSize& size)
{
    prepareGeometryChange();
    m_size = QSize(std::max(size.width(), 1), std::max(size.height(), 1));
}

void PlanFixture::setShape(int shape)
{
    m_shape = shape == CIRCULAR ? CIRCULAR : SQUARE;
    update();
}

void PlanFixture::setSpaceColour(QRgb colour)
{
    if (colour == 0) {
        m_fill = Qt::white;
    } else {
        // A quarter of the space's colour over opaque white.
        const QColor tint = QColor::fromRgba(colour);
        m_fill = QColor::fromRgbF(0.25f * tint.redF() + 0.75f, 0.25f * tint.greenF() + 0.75f,
                                  0.25f * tint.blueF() + 0.75f);
    }
    update();
}

void PlanFixture::setMoving(bool moving)
{
    setOpacity(moving ? MOVING_OPACITY : 1.0);
}

QRectF PlanFixture::bodyRect() const
{
    if (!m_hasModel)
        return QRectF();
    return QRectF(-m_size.width() / 2.0, -m_size.height() / 2.0, m_size.width(), m_size.height());
}

QRectF PlanFixture::boundingRect() const
{
    const QRectF body = bodyRect();
    // Room for the outline, which is drawn one plan unit wide around the body.
    return body.isNull() ? body : body.adjusted(-1, -1, 1, 1);
}

QPainterPath PlanFixture::shape() const
{
    QPainterPath path;
    const QRectF body = bodyRect();
    if (body.isNull())
        return path;
    if (m_shape == CIRCULAR)
        path.addEllipse(body);
    else
        path.addRect(body);
    return path;
}

void PlanFixture::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (!m_hasModel)
        return;
    const QPalette palette = scene() ? scene()->palette() : QApplication::palette();
    const bool selected = option && option->state.testFlag(QStyle::State_Selected);
    // The fill is always light, whatever the theme: the darker of the theme's text and base
    // colours keeps the edge visible.
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    const QColor darker = text.lightnessF() < base.lightnessF() ? text : base;
    const QColor edge = selected ? palette.color(QPalette::Highlight) : darker;
    // The pen is the item's own and changes only with the theme or the selection, so that
    // painting reuses it.
    if (m_outline.color() != edge)
        m_outline.setColor(edge);
    const qreal width = selected ? 2.0 : 1.0;
    if (m_outline.widthF() != width)
        m_outline.setWidthF(width);
    const bool wasAntialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(m_outline);
    painter->setBrush(m_fill);
    if (m_shape == CIRCULAR)
        painter->drawEllipse(bodyRect());
    else
        painter->drawRect(bodyRect());
    painter->setRenderHint(QPainter::Antialiasing, wasAntialiased);
}
