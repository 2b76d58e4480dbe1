/*
 * Turns the array tool's raw property values into texts, icons, positions and verdicts. Texts and
 * icons come from constant tables searched by value, and the conversions between corner and centre
 * both rest on centreOffset, so a change to the geometry belongs there. ErrorStatus judges a
 * finished layout against a capacity and a space id that it holds between calls: both have to be
 * up to date before the checks run, because the checks use whatever was set last. It signals when
 * a verdict flips, not on every check.
 */
#include "plan_tools/fixture_array.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QtCore/QCoreApplication>
#include <QtGui/QTransform>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "output/fixture_model.h"
#include "ru_dev/operations/capacity_checks.h"
#include "spaces/space_geometry.h"

namespace FixtureArray {
namespace {

// One row of a lookup table. The text is the untranslated source string and is translated at each
// lookup, so a change of language needs no rebuilding of the tables; the icon is a name that
// ZelvoAppTheme::iconPath turns into a path.
struct NamedValue
{
    int value;
    const char* text;
    const char* icon;
};

constexpr NamedValue SHAPES[] = {
    {Rectangle, QT_TRANSLATE_NOOP("FixtureArray", "Rectangle"), "fixture_array_tool/rect"},
    {Circle, QT_TRANSLATE_NOOP("FixtureArray", "Circle"), "fixture_array_tool/circle"},
};

// Rows carry their value explicitly because the directions are not contiguous (3 is followed by
// 5), so a direction can't serve as an index into this table.
constexpr NamedValue DIRECTIONS[] = {
    {HorizontalSnake, QT_TRANSLATE_NOOP("FixtureArray", "Horizontal snake"), "scan_order_right_left"},
    {VerticalSnake, QT_TRANSLATE_NOOP("FixtureArray", "Vertical snake"), "scan_order_down_up"},
    {HorizontalParallel, QT_TRANSLATE_NOOP("FixtureArray", "Horizontal parallel"), "scan_order_right"},
    {VerticalParallel, QT_TRANSLATE_NOOP("FixtureArray", "Vertical parallel"), "scan_order_down"},
    {Clockwise, QT_TRANSLATE_NOOP("FixtureArray", "Clockwise"), "fixture_array_tool/clockwise_array"},
    {Anticlockwise, QT_TRANSLATE_NOOP("FixtureArray", "Anticlockwise"), "fixture_array_tool/anti_clockwise_array"},
};

constexpr NamedValue START_CORNERS[] = {
    {3, QT_TRANSLATE_NOOP("FixtureArray", "Top left corner"), "start_corner_top_left"},
    {6, QT_TRANSLATE_NOOP("FixtureArray", "Bottom left corner"), "start_corner_bottom_left"},
    {9, QT_TRANSLATE_NOOP("FixtureArray", "Top right corner"), "start_corner_top_right"},
    {12, QT_TRANSLATE_NOOP("FixtureArray", "Bottom right corner"), "start_corner_bottom_right"},
};

// Linear search by value; null for a value without a row, which textOf and iconOf turn into an
// empty text or a null icon.
template <size_t N>
const NamedValue* findNamed(const NamedValue (&table)[N], int value)
{
    for (const NamedValue& entry : table)
        if (entry.value == value)
            return &entry;
    return nullptr;
}

template <size_t N>
QString textOf(const NamedValue (&table)[N], int value)
{
    const NamedValue* entry = findNamed(table, value);
    // The context given here has to match the one in the tables' QT_TRANSLATE_NOOP entries, or the
    // translation is not found and the source text is shown.
    return entry ? QCoreApplication::translate("FixtureArray", entry->text) : QString();
}

template <size_t N>
QIcon iconOf(const NamedValue (&table)[N], const QWidget* widget, int value)
{
    const NamedValue* entry = findNamed(table, value);
    if (!entry)
        return QIcon();
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    return ZelvoStyle::iconFromFile(ZelvoAppTheme::iconPath(QString::fromLatin1(entry->icon)), palette, QSize(24, 24));
}

// A pending value wins over the model's. The model is dereferenced for an id without an override,
// so callers check it for null first.
QVariant valueOf(const AbstractPropertyModel* model, const PropertyChangeMap* overrides, int id)
{
    if (overrides) {
        const auto it = overrides->find(id);
        if (it != overrides->end())
            return it->second;
    }
    return model->value(id);
}

// A count arrives as a real number from the ring's drawing; one that is no finite number
// is no count at all.
bool isWholeCount(const QVariant& value)
{
    // Floating-point values are range-checked as doubles before anything converts them to int,
    // where NaN or a huge number would have no meaningful result. Zero passes here and below.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        return std::isfinite(number) && number >= 0 && number <= double(std::numeric_limits<int>::max());
    }
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    return ok && number >= 0 && number <= std::numeric_limits<int>::max();
}

} // namespace

QString shapeText(int shape)
{
    return textOf(SHAPES, shape);
}

QString directionText(int direction)
{
    return textOf(DIRECTIONS, direction);
}

QString startCornerText(int corner)
{
    return textOf(START_CORNERS, corner);
}

QIcon shapeIcon(const QWidget* widget, int shape)
{
    return iconOf(SHAPES, widget, shape);
}

QIcon directionIcon(const QWidget* widget, int direction)
{
    return iconOf(DIRECTIONS, widget, direction);
}

QIcon startCornerIcon(const QWidget* widget, int corner)
{
    return iconOf(START_CORNERS, widget, corner);
}

// Half the array's extent, turned by its angle about the corner. With 3 columns and 1 row of 20 x
// 20 elements spaced 5 apart, the step is 25 and the width 20 + 25 * 2 = 70, so the unrotated
// offset is (35, 10); at 90 degrees it becomes (-10, 35).
QPointF centreOffset(const AbstractPropertyModel* model, const PropertyChangeMap* overrides)
{
    if (!model)
        return QPointF(0, 0);
    const int angle = valueOf(model, overrides, AngleProperty).toInt();
    const int columns = valueOf(model, overrides, ColumnsProperty).toInt();
    const int rows = valueOf(model, overrides, RowsProperty).toInt();
    QSizeF element;
    QSizeF spacing;
    // With overrides the sizes are read by their single components, the ids under which pending
    // changes are looked up here; without them the model's combined size and spacing serve.
    if (overrides) {
        element = QSizeF(valueOf(model, overrides, ElementWidthProperty).toDouble(),
                         valueOf(model, overrides, ElementHeightProperty).toDouble());
        spacing = QSizeF(valueOf(model, overrides, XSpacingProperty).toDouble(),
                         valueOf(model, overrides, YSpacingProperty).toDouble());
    } else {
        element = QSizeF(model->value(ElementSizeProperty).toSize());
        spacing = model->value(SpacingProperty).toSizeF();
    }
    // The distance from one element's start to the next. It counts once less than there are
    // elements, since no spacing follows the last one.
    const QSizeF step = element + spacing;
    const QPointF unrotated((element.width() + step.width() * (columns - 1)) * 0.5,
                            (element.height() + step.height() * (rows - 1)) * 0.5);
    return QTransform().rotate(angle).map(unrotated);
}

QPointF cornerFromCentre(const AbstractPropertyModel* model, const QPointF& centre)
{
    return centre - centreOffset(model);
}

QPointF centreFromCorner(const AbstractPropertyModel* model, const QPointF& corner, const PropertyChangeMap* overrides)
{
    return corner + centreOffset(model, overrides);
}

int elementCount(const Parameters& parameters)
{
    // Negative sides count as zero, so two of them can't multiply to a positive count. A circle
    // ignores the height.
    switch (parameters.shape) {
    case Rectangle:
        return std::max(0, parameters.size.width()) * std::max(0, parameters.size.height());
    case Circle:
        return std::max(0, parameters.size.width());
    }
    return 1;
}

bool isValidPropertyValue(const AbstractPropertyModel* model, int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case ColumnsProperty:
    case RowsProperty:
        return isWholeCount(value);
    case RadiusProperty:
        return value.toDouble() > 0;
    case AngleProperty:
    case FixtureAngleProperty:
        // The cast makes one comparison cover both ends: -1 becomes 65535 and is refused, 359
        // passes, 360 does not.
        return uint16_t(value.toInt()) < 360;
    case DirectionProperty: {
        // Without a model the shape is -1, which matches neither branch, so no direction is
        // accepted.
        const int shape = model ? model->value(ShapeProperty).toInt() : -1;
        const int direction = value.toInt();
        if (shape == Rectangle)
            return direction >= 0 && direction < 4;
        if (shape == Circle)
            return direction == Clockwise || direction == Anticlockwise;
        return false;
    }
    default:
        return true;
    }
}

// Tests right before left and bottom before top, so at most one edge per axis is reported and the
// right or bottom one wins on a rectangle narrower than the tolerance bands. For a rectangle from
// (0, 0) to (100, 100), tolerance 5 and the point (97, 3), the result is 8 | 1 = 9 and the snapped
// point (100, 0).
uint32_t edgesNear(const QPointF& point, const QRectF& rect, double tolerance, QPointF* snapped)
{
    const double t = tolerance;
    const double x = point.x();
    const double y = point.y();
    // The bands reach past the rectangle by the tolerance, so a point just outside a corner still
    // finds both of its edges.
    const bool inHorizontalBand = rect.left() - t <= x && x <= rect.right() + t;
    const bool inVerticalBand = rect.top() - t <= y && y <= rect.bottom() + t;
    uint32_t edges = 0;
    QPointF onEdges = point;
    if (rect.right() - t <= x && x <= rect.right() + t && inVerticalBand) {
        edges |= 8;
        onEdges.setX(rect.right());
    } else if (rect.left() - t <= x && x <= rect.left() + t && inVerticalBand) {
        edges |= 2;
        onEdges.setX(rect.left());
    }
    if (rect.bottom() - t <= y && y <= rect.bottom() + t && inHorizontalBand) {
        edges |= 4;
        onEdges.setY(rect.bottom());
    } else if (rect.top() - t <= y && y <= rect.top() + t && inHorizontalBand) {
        edges |= 1;
        onEdges.setY(rect.top());
    }
    if (snapped)
        *snapped = onEdges;
    return edges;
}

ErrorStatus::ErrorStatus(QObject* parent) : QObject(parent) {}

void ErrorStatus::checkInsideSpace(const std::vector<Placement>& placements, const QPointF& origin)
{
    // Without a target space there is nothing to lie outside of; the commit refuses the
    // array on its own.
    bool outside = false;
    for (const Placement& placement : placements) {
        if (m_spaceId < 0)
            break;
        if (!PellixOperations::spaceContainsPoint(origin + placement.offset, m_spaceId)) {
            outside = true;
            break;
        }
    }
    // Emitting on a change alone spares listeners a signal for each new layout while the array is
    // being dragged. An empty layout, or one without a space, clears the flag.
    if (outside != m_outsideSpace) {
        m_outsideSpace = outside;
        emit errorDisplayChanged();
    }
}

void ErrorStatus::checkCapacity(int count)
{
    // Compared unsigned, so a negative count reads as a huge one and is over. A count equal to the
    // capacity still fits.
    const bool over = uint32_t(count) > uint32_t(m_capacity);
    if (over != m_tooManyFixtures) {
        m_tooManyFixtures = over;
        emit errorDisplayChanged();
    }
}

// Changes the capacity alone; the flag follows at the next checkCapacity.
void ErrorStatus::updateCapacity(FixtureModelKey key)
{
    const int32_t typeId = UsageTracker::fixtureModelIdOfKey(key.value());
    if (typeId < 0) {
        m_capacity = 0;
        return;
    }
    const auto type = Archive::get<FixtureModel>(Archive::ObjectId(typeId));
    // The test for elements also guards the division below against zero.
    if (!type || type->elements.empty()) {
        m_capacity = 0;
        return;
    }
    // The scarcest array decides. With room for 500 and 300 in the first two and 1000 elements
    // left for a type of 8, the result is min(300, 1000 / 8) = 125.
    uint64_t room = std::min(PellixOperations::capacityLeft(2), PellixOperations::capacityLeft(4));
    room = std::min(room, PellixOperations::capacityLeft(3) / uint64_t(type->elements.size()));
    // Limited while still 64 bits wide, since a larger room would not survive the narrowing to
    // int.
    m_capacity = int(std::min<uint64_t>(room, uint64_t(std::numeric_limits<int>::max())));
}

// Capacity and space id stay as they are.
void ErrorStatus::reset()
{
    m_tooManyFixtures = false;
    m_outsideSpace = false;
}

} // namespace FixtureArray
