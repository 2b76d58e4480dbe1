/*
 * Paints the array tool's preview straight from the property model: paint layers the elements, the
 * scan path, the outline, the handle and the indicator, in that order. Placements are offsets from
 * the array's origin, so each drawing step adds the model's global position itself. The one piece
 * of state kept here is the space's colour, refreshed through the model's two change signals. The
 * error status is borrowed from the model and supplies the capacity and the space used to colour
 * faulty elements.
 */
#include "plan_tools/array_creation_tool_painter.h"

#include <cmath>

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPalette>
#include <QtGui/QPolygonF>
#include <QtGui/QTransform>
#include <QtWidgets/QApplication>

#include "appengine/style/zelvo_style.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "plan_tools/array_creation_tool_interface.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "plan_tools/array_rotation_handle.h"
#include "plan_tools/fixture_array.h"
#include "spaces/space_geometry.h"

using namespace FixtureArray;

namespace array_creation_tool_painter_detail {
namespace {

// Cosmetic pens keep their width in device pixels, so the lines stay equally thick however far the
// plan is zoomed.
QPen cosmeticPen(const QColor& colour, double width, Qt::PenStyle style)
{
    QPen pen(colour, width, style, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

} // namespace
} // namespace array_creation_tool_painter_detail

using namespace array_creation_tool_painter_detail;

// The model must not be null, since its error status is read in the initialiser list. That read
// goes through m_model, which therefore has to stay declared before m_errorStatus.
ArrayCreationToolPainter::ArrayCreationToolPainter(ArrayOutlinePair& outline, ArrayRotationHandle& handle,
                                                   ArrayCreationToolPropertyModel* model, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_outline(outline)
    , m_handle(handle)
    , m_errorStatus(m_model->errorStatus())
{
    connect(m_model, &AbstractPropertyModel::valueChanged, this, [this](int propertyId, const QVariant& value) {
        if (propertyId == SpaceProperty)
            setSpaceColour(value.toUInt());
    });
    // A batch of changes blocks valueChanged and sends this one signal instead, so without this
    // second connection a space set in a batch would leave the old colour.
    connect(m_model, &ArrayCreationToolPropertyModel::multipleValuesChanged, this,
            [this](const PropertyChangeMap& values) {
                const auto it = values.find(SpaceProperty);
                if (it != values.end())
                    setSpaceColour(it->second.toUInt());
            });
    setSpaceColour(m_model->value(SpaceProperty).toUInt());
}

void ArrayCreationToolPainter::setSpaceColour(uint32_t spaceId)
{
    // Cleared first, so that an id without a space ends as 0. The model gives "no space" as -1
    // cast to unsigned, 4294967295, which the range test below turns away before the lookup.
    m_spaceColour = 0;
    if (spaceId > uint32_t(INT32_MAX))
        return;
    if (const auto space = Archive::get<Space>(Archive::ObjectId(spaceId)))
        m_spaceColour = QRgb(space->colour);
}

// Later calls cover earlier ones, so the handle and the indicator stay visible over the elements.
void ArrayCreationToolPainter::paint(QPainter* painter, const QPalette& palette) const
{
    paintElements(painter, palette);
    paintOutline(painter, palette);
    m_handle.paint(painter, palette);
    m_outline.indicator.paint(painter);
}

void ArrayCreationToolPainter::paintElements(QPainter* painter, const QPalette& palette) const
{
    if (!qobject_cast<ZelvoStyle*>(QApplication::style()))
        return;
    const QColor errorColour = ZelvoStyle::colour(ZelvoStyle::Negative);
    const QColor overCapacityColour = palette.color(QPalette::Text);
    QColor normalFill = palette.color(QPalette::AlternateBase);
    normalFill.setAlpha(128);

    painter->setBrush(normalFill);
    const QColor edge = m_spaceColour != 0 ? QColor::fromRgba(m_spaceColour) : palette.color(QPalette::WindowText);
    // Width 0 is Qt's one-pixel cosmetic pen, whatever the painter's scale.
    painter->setPen(QPen(edge, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));

    const QPointF origin = m_model->value(GlobalPositionProperty).toPointF();
    const QPointF localOrigin = m_model->value(LocalPositionProperty).toPointF();
    const QSizeF size(m_model->value(FootprintProperty).toSize());
    // Centred on zero, so that the rotation below turns an element about its own middle.
    const QRectF footprint(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    const int shape = m_model->value(FixtureShapeProperty).toInt();
    const int capacity = m_errorStatus->capacity();
    const int32_t spaceId = m_errorStatus->spaceId();

    const QTransform base = painter->transform();
    bool beyondCapacity = false;
    const auto& placements = m_model->placements();
    for (size_t i = 0; i < placements.size(); ++i) {
        const Placement& placement = placements[i];
        const QPointF at = origin + placement.offset;
        bool inError = false;
        // The list is in scan order, so the elements past the capacity are the last ones. With
        // capacity 3 and five placements, indices 0 to 2 are tested against the space, while 3 and
        // 4 take the over-capacity brush, which then stays set and ends the testing.
        if (!beyondCapacity) {
            if (int64_t(i) < int64_t(capacity)) {
                // The test takes the element's centre in the space's own coordinates, while the
                // drawing uses the global origin.
                if (!PellixOperations::spaceContainsPoint(localOrigin + placement.offset, spaceId)) {
                    painter->setBrush(errorColour);
                    inError = true;
                }
            } else {
                painter->setBrush(overCapacityColour);
                beyondCapacity = true;
            }
        }
        if (shape == 0) {
            // Through the painter's transform, so that no polygon is made per element.
            painter->setTransform(QTransform().translate(at.x(), at.y()).rotate(placement.angle) * base);
            painter->drawRect(footprint);
            // The base transform must be back before the next element, and before the scan path,
            // which is drawn in plan coordinates.
            painter->setTransform(base);
        } else if (shape == 1) {
            painter->drawEllipse(footprint.translated(at));
        }
        // An error colours one element only, so the normal fill returns for the next.
        if ((i == 0 || inError) && !beyondCapacity)
            painter->setBrush(normalFill);
    }
    paintScanPath(painter, palette, origin);
}

void ArrayCreationToolPainter::paintScanPath(QPainter* painter, const QPalette& palette, const QPointF& origin) const
{
    const auto& placements = m_model->placements();
    if (placements.empty())
        return;
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    const QPainter::RenderHints hints = painter->renderHints();
    painter->setPen(Qt::NoPen);
    painter->setRenderHint(QPainter::Antialiasing, true);

    const QSize size = m_model->value(FootprintProperty).toSize();
    // The start marker is a fifth of the footprint in whole units: 50 by 30 gives 10 by 6, with
    // halves of 5 and 3 to centre it. It turns with the array's angle, not with the first
    // element's own.
    const QSizeF marker(std::round(size.width() / 5.0), std::round(size.height() / 5.0));
    const QSizeF half(std::round(marker.width() / 2), std::round(marker.height() / 2));
    const QRectF markerRect(-half.width(), -half.height(), marker.width(), marker.height());
    const QPointF first = origin + placements.front().offset;
    const QTransform place =
        QTransform().translate(first.x(), first.y()).rotate(m_model->value(AngleProperty).toDouble());
    painter->setBrush(palette.color(QPalette::Text));
    painter->drawPolygon(place.map(QPolygonF(markerRect)));

    QPainterPath path(first);
    for (size_t i = 1; i < placements.size(); ++i)
        path.lineTo(origin + placements[i].offset);
    painter->setBrush(Qt::NoBrush);
    if (m_spaceColour != 0) {
        painter->setPen(cosmeticPen(QColor::fromRgba(m_spaceColour), 2, Qt::SolidLine));
        painter->drawPath(path);
    }
    // The dots go over the solid line, so the space's colour shows between them. Without a space
    // colour the dots stand alone.
    painter->setPen(cosmeticPen(palette.color(QPalette::Text), 2, Qt::DotLine));
    painter->drawPath(path);

    painter->setPen(pen);
    painter->setBrush(brush);
    painter->setRenderHints(hints, true);
    // Setting hints to true can only switch flags on, so the ones that were off before, such as
    // antialiasing, need this second call with the inverted mask.
    painter->setRenderHints(~hints, false);
}

void ArrayCreationToolPainter::paintOutline(QPainter* painter, const QPalette& palette) const
{
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    const QPainter::RenderHints hints = painter->renderHints();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    const double width = Korvel::dpiScaled(2);
    // A solid line under a dashed one in another palette colour keeps the outline readable on both
    // light and dark ground.
    painter->setPen(cosmeticPen(palette.color(QPalette::Base), width, Qt::SolidLine));
    painter->drawPath(m_outline.outline);
    painter->setPen(cosmeticPen(palette.color(QPalette::Button), width, Qt::DashLine));
    painter->drawPath(m_outline.outline);
    painter->setPen(pen);
    painter->setBrush(brush);
    painter->setRenderHints(hints, true);
    painter->setRenderHints(~hints, false);
}
