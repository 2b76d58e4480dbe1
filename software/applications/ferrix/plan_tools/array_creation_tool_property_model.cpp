/*
 * Holds the array's parameters and derives from them the list of placements, the spaces on offer
 * and the error state. Edits through setValue, offsetValue and commitChanges are validated, then
 * go to the undo framework while it is recording, or else straight to applyValue or applyChanges.
 * applyValue stores a parameter, recomputes what depends on it and only then announces it, so
 * listeners read matching data. The state machine decides the shape, and the fixture painter's
 * policy supplies the fixture type. PropertyChangeBatch gathers several edits and commits them
 * together.
 */
#include "plan_tools/array_creation_tool_property_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QtGui/QAction>
#include <QtCore/QCoreApplication>
#include <QtGui/QTransform>

#include "appengine/plan/zelvo_plan_item_provider.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/geometry/geometry_helpers.h"
#include "models/space_filter_models.h"
#include "models/space_model.h"
#include "output/layout.h"
#include "output/pixel_matrix.h"
#include "plan_tools/array_creation_tool_undo_framework.h"
#include "plan_tools/fixture_painter.h"
#include "widgets/action_texts.h"

using namespace FixtureArray;

namespace array_creation_tool_property_model_detail {
namespace {

// propertyIds returns every number from the first to the last of these, so the order of the
// property enum decides what is listed and what reset announces.
constexpr int FIRST_LISTED_ID = ShapeProperty;
constexpr int LAST_LISTED_ID = DirectionProperty;

struct PropertyNameRow
{
    int id;
    const char* name;
};

// The macro only marks the texts for extraction. propertyName translates them on lookup and must
// use the same context string. An id without a row here, such as CanvasSizeProperty, gets an empty
// name.
constexpr PropertyNameRow PROPERTY_NAMES[] = {
    {SpaceProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Space")},
    {ShapeProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Shape")},
    {FixtureTypeProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Fixture Type")},
    {ElementWidthProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Fixture Width")},
    {ElementHeightProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Fixture Height")},
    {FootprintProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Fixture Size")},
    {FixtureShapeProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Fixture Shape")},
    {XProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "X")},
    {YProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Y")},
    {LocalPositionProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Local Position")},
    {GlobalPositionProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Global Position")},
    {SizeProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Size")},
    {ColumnsProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Width")},
    {RowsProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Height")},
    {SpacingProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Spacing")},
    {XSpacingProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "X Spacing")},
    {YSpacingProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Y Spacing")},
    {RadiusProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Radius")},
    {AngleProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Angle")},
    {FixtureAngleProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Fixture Angle")},
    {StartCornerProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Start Corner")},
    {DirectionProperty, QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Direction")},
};

// A count may arrive as a real number (the ring's drawing): whole fixtures only.
int countOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        // Fractions are dropped, so 7.9 gives 7. The cap comes before the cast because converting
        // a double beyond int's range is undefined. Negative, infinite and NaN input gives -1,
        // which applyValue refuses as a count.
        const double number = value.toDouble();
        return std::isfinite(number) && number >= 0 ? int(std::min(std::floor(number), 2147483647.0)) : -1;
    }
    return value.toInt();
}

uint16_t degreesOf(const QVariant& value)
{
    return uint16_t(normalisedDegrees(int32_t(value.toLongLong())));
}

// scanOrder tests only the right and bottom bits and would give some order for any number, so
// values that are no corner have to be stopped before they are stored.
bool isCorner(uint32_t corner)
{
    return corner == 3 || corner == 6 || corner == 9 || corner == 12;
}

// The grid cells in scan order.
std::vector<std::pair<int, int>> scanOrder(int columns, int rows, uint32_t startCorner, Direction direction)
{
    std::vector<std::pair<int, int>> cells;
    // An empty or negative grid has no cells, and returning here keeps the casts to size_t below
    // from turning a negative count into a huge one.
    if (columns <= 0 || rows <= 0)
        return cells;
    cells.reserve(size_t(columns) * size_t(rows));
    const bool fromLeft = (startCorner & Korvel::RightEdge) == 0;
    const bool fromTop = (startCorner & Korvel::BottomEdge) == 0;
    const bool snake = direction == HorizontalSnake || direction == VerticalSnake;
    // Any direction that is not horizontal runs by columns. That includes the ring directions,
    // which can still be set for a moment when the rectangular state is entered.
    const bool byRows = direction == HorizontalSnake || direction == HorizontalParallel;
    const int lines = byRows ? rows : columns;
    const int along = byRows ? columns : rows;
    for (int line = 0; line < lines; ++line) {
        const bool lineForward = byRows ? fromTop : fromLeft;
        const int lineIndex = lineForward ? line : lines - 1 - line;
        bool forward = byRows ? fromLeft : fromTop;
        // Every second line runs backwards in a snake. Three columns by two rows from the top
        // left, horizontally, give (0,0) (1,0) (2,0) (2,1) (1,1) (0,1), while the parallel
        // direction would begin the second row at (0,1) again.
        if (snake && line % 2 == 1)
            forward = !forward;
        for (int step = 0; step < along; ++step) {
            const int index = forward ? step : along - 1 - step;
            if (byRows)
                cells.emplace_back(index, lineIndex);
            else
                cells.emplace_back(lineIndex, index);
        }
    }
    return cells;
}

} // namespace
} // namespace array_creation_tool_property_model_detail

using namespace array_creation_tool_property_model_detail;

// The placements are computed before the signals are connected, so placements() is already valid
// for the first reader. The filter model is a child of this object and is deleted with it.
ArrayCreationToolPropertyModel::ArrayCreationToolPropertyModel(Members members, QObject* parent)
    : AbstractPropertyModel(parent)
    , m_errorStatus(std::make_unique<ErrorStatus>())
    , m_spaceChoices(GeometryCache::SPACE_BITS)
    , m(std::move(members))
{
    m_spaceFilter = new SpaceFilterModel(m.geometryCache, this);
    m_placements = computePlacements(m_parameters);
    connect(m_errorStatus.get(), &ErrorStatus::errorDisplayChanged, this,
            &ArrayCreationToolPropertyModel::updateStatusTexts);
    updateStatusTexts();
    connectStates();
}

// Defined here because the unique_ptr to ErrorStatus needs the complete type in order to delete
// it.
ArrayCreationToolPropertyModel::~ArrayCreationToolPropertyModel() = default;

// Both collaborators are optional. Without a state machine the shape can't be changed through
// ShapeProperty, and without a fixture painter the type has to be set by the caller.
void ArrayCreationToolPropertyModel::connectStates()
{
    if (ZelvoStateMachine* machine = m.stateMachine) {
        FixtureArrayPainterState* arrayPainter = machine->fixtureArrayPainter();
        arrayPainter->setToolStateText(&m_stateText);
        connect(arrayPainter, &QState::entered, this, [this] {
            m_arrayPainterEntered = true;
            updateStatusTexts();
        });
        connect(arrayPainter, &QState::exited, this, [this] {
            // Leaving the mode returns position, size, radius and space to their starting point
            // through applyValue, so no undo step is made. Spacing, angles and fixture type are
            // kept for the next array. The status is reset after these writes, because each one
            // that changes something runs the containment check again.
            applyValue(LocalPositionProperty, QPointF(0, 0));
            applyValue(SizeProperty, QSize(1, 1));
            applyValue(RadiusProperty, 0.0);
            applyValue(SpaceProperty, uint(layoutSpace()));
            m_errorStatus->reset();
            updateStatusTexts();
        });
        connect(machine->rectangularFixtureArrayPainter(), &QState::entered, this, [this] {
            m_parameters.shape = Rectangle;
            // Called explicitly because applyValue does nothing when the direction already has the
            // wanted value, and the placements would then still be those of the other shape.
            recompute();
            applyValue(DirectionProperty, int(HorizontalSnake));
        });
        connect(machine->circularFixtureArrayPainter(), &QState::entered, this, [this] {
            m_parameters.shape = Circle;
            // The direction left from a rectangle puts all elements of the ring on one point. The
            // next line sets a ring direction and recomputes.
            recompute();
            applyValue(DirectionProperty, int(Clockwise));
        });
    }
    if (FixturePainter* painter = m.fixturePainter) {
        connect(painter, &FixturePainter::policyChanged, this, [this, painter] {
            // Goes through setValue, so a change of fixture in the painter can become an undo step
            // like any other edit. A policy without a key leaves the type as it is.
            if (const FixtureModelKey* key = painter->fixtureModelKey())
                setValue(FixtureTypeProperty, QVariant::fromValue(*key));
        });
    }
}

// Derived properties are worked out on each call from the few stored ones: X, Y and the global
// position from the local one, columns and rows from the size. Unknown ids give an invalid
// QVariant.
QVariant ArrayCreationToolPropertyModel::value(int propertyId) const
{
    const Parameters& p = m_parameters;
    switch (propertyId) {
    case SpaceProperty:
        // No space, -1, leaves as 4294967295. applyValue casts back to int32_t and gets -1 again.
        return uint(p.space);
    case CanvasSizeProperty:
        return m_canvasSize;
    case ShapeProperty:
        return int(p.shape);
    case FixtureTypeProperty:
        return QVariant::fromValue(p.fixtureType);
    case ElementSizeProperty:
        return p.elementSize;
    case ElementWidthProperty:
        // A default QSize holds -1 by -1, which would become a huge unsigned number without the
        // clamp.
        return uint(std::max(0, p.elementSize.width()));
    case ElementHeightProperty:
        return uint(std::max(0, p.elementSize.height()));
    case FootprintProperty:
        return footprint();
    case FixtureShapeProperty:
        return uint(p.fixtureShape);
    case XProperty:
        return p.localPosition.x();
    case YProperty:
        return p.localPosition.y();
    case LocalPositionProperty:
        return p.localPosition;
    case GlobalPositionProperty:
        return p.space == -1 ? QPointF(0, 0) : spaceTransform(p.space).map(p.localPosition);
    case SizeProperty:
        return p.size;
    case ColumnsProperty:
        return uint(std::max(0, p.size.width()));
    case RowsProperty:
        return uint(std::max(0, p.size.height()));
    case SpacingProperty:
        return p.spacing;
    case XSpacingProperty:
        return p.spacing.width();
    case YSpacingProperty:
        return p.spacing.height();
    case RadiusProperty:
        return p.radius;
    case AngleProperty:
        return uint(p.angle);
    case FixtureAngleProperty:
        return uint(p.fixtureAngle);
    case StartCornerProperty:
        return uint(p.startCorner);
    case DirectionProperty:
        return int(p.direction);
    }
    return QVariant();
}

// A global position is turned into a local one here, so validation and the undo framework see
// LocalPositionProperty. change then compares again, this time with the stored local value.
bool ArrayCreationToolPropertyModel::setValue(int propertyId, const QVariant& value)
{
    if (value == this->value(propertyId))
        return false;
    if (propertyId == GlobalPositionProperty) {
        const QPointF local = spaceTransform(m_parameters.space).inverted().map(value.toPointF());
        return change(LocalPositionProperty, local);
    }
    return change(propertyId, value);
}

bool ArrayCreationToolPropertyModel::offsetValue(int propertyId, const QVariant& offset)
{
    const Parameters& p = m_parameters;
    switch (propertyId) {
    case XProperty:
        return change(XProperty, p.localPosition.x() + offset.toDouble());
    case YProperty:
        return change(YProperty, p.localPosition.y() + offset.toDouble());
    case LocalPositionProperty:
        return change(LocalPositionProperty, p.localPosition + offset.toPointF());
    case GlobalPositionProperty: {
        // A displacement: the space's rotation and scale apply, its translation does not.
        const QTransform inverse = spaceTransform(p.space).inverted();
        // Subtracting the mapped zero point cancels the translation. In a space moved by (100, 0)
        // and scaled by 2, an offset of (10, 0) maps to (-45, 0) and zero to (-50, 0), which
        // leaves a shift of (5, 0).
        const QPointF shift = inverse.map(offset.toPointF()) - inverse.map(QPointF(0, 0));
        return change(LocalPositionProperty, p.localPosition + shift);
    }
    case XSpacingProperty:
        return change(XSpacingProperty, p.spacing.width() + offset.toDouble());
    case YSpacingProperty:
        return change(YSpacingProperty, p.spacing.height() + offset.toDouble());
    }
    // Properties without a case above can't be moved by an offset and stay untouched.
    return false;
}

// False means that the value was equal, invalid or refused further down; callers can't tell these
// apart.
bool ArrayCreationToolPropertyModel::change(int propertyId, const QVariant& value)
{
    if (value == this->value(propertyId))
        return false;
    if (!isValidPropertyValue(this, propertyId, value))
        return false;
    if (takesUndoSteps())
        return m_undoFramework->setProperty(propertyId, value);
    return applyValue(propertyId, value);
}

// While the framework is missing, inactive or initialising, edits are written directly and leave
// no step behind.
bool ArrayCreationToolPropertyModel::takesUndoSteps() const
{
    return m_undoFramework && m_undoFramework->isActive() && !m_undoFramework->isInitialising();
}

bool ArrayCreationToolPropertyModel::commitChanges(const PropertyChangeMap& changes)
{
    if (changes.empty())
        return false;
    // All values are checked before the first is applied, so one invalid entry rejects the whole
    // map and a batch is not left half done by validation.
    for (const auto& [id, value] : changes)
        if (!isValidPropertyValue(this, id, value))
            return false;
    if (takesUndoSteps())
        return m_undoFramework->setProperties(changes);
    return applyChanges(changes);
}

// Rows, spacing and start corner have no effect on a ring, and the radius has none on a grid, so
// these are neither enabled nor visible for the other shape. Columns stay available for both,
// since a ring takes its element count from them.
AbstractPropertyModel::Flags ArrayCreationToolPropertyModel::flags(int propertyId) const
{
    const Flags all = Flags(Enabled | Visible);
    switch (propertyId) {
    case RowsProperty:
    case XSpacingProperty:
    case YSpacingProperty:
    case StartCornerProperty:
        return m_parameters.shape == Rectangle ? all : Flags();
    case RadiusProperty:
        return m_parameters.shape == Circle ? all : Flags();
    }
    return all;
}

QList<int> ArrayCreationToolPropertyModel::propertyIds() const
{
    QList<int> ids;
    for (int id = FIRST_LISTED_ID; id <= LAST_LISTED_ID; ++id)
        ids << id;
    return ids;
}

// Validates like setValue but bypasses the undo framework, and doesn't translate a global position
// first; applyValue handles that id itself.
bool ArrayCreationToolPropertyModel::requestChange(int propertyId, const QVariant& value)
{
    if (!isValidPropertyValue(this, propertyId, value))
        return false;
    return applyValue(propertyId, value);
}

// Returns true when something was changed or requested, and false when the value was equal or
// unusable. The state handlers call it without prior validation, so the cases check what would
// spoil the placements. The order in a case matters: store, recompute, then announce.
bool ArrayCreationToolPropertyModel::applyValue(int propertyId, const QVariant& value)
{
    Parameters& p = m_parameters;
    auto announce = [this](std::initializer_list<int> ids) {
        for (const int id : ids)
            notifyValueChanged(id);
    };
    switch (propertyId) {
    case SpaceProperty: {
        const int32_t space = int32_t(value.toUInt());
        if (space == p.space)
            return false;
        // The array stays where it is on the plan: its global position is taken with the old space
        // and expressed in the new one. The placements are offsets from that position and need no
        // recomputing, but the error status must know the new space before the containment check.
        const QPointF global = p.space == -1 ? QPointF(0, 0) : spaceTransform(p.space).map(p.localPosition);
        p.localPosition = m.geometryCache ? m.geometryCache->mapToSpace(global, space).position : global;
        p.space = space;
        m_errorStatus->setSpaceId(space);
        refreshSpaceChoices();
        checkContainment();
        announce({SpaceProperty, LocalPositionProperty});
        return true;
    }
    case CanvasSizeProperty: {
        const QSize size = value.toSize();
        if (size == m_canvasSize)
            return false;
        m_canvasSize = size;
        recompute();
        announce({CanvasSizeProperty});
        return true;
    }
    case ShapeProperty: {
        const int shape = value.toInt();
        // The events are queued, so value(ShapeProperty) may still give the old shape after this
        // returns true. The stored shape changes when the sub-state is entered. The machine takes
        // ownership of the posted events.
        if (!m.stateMachine || (shape != Rectangle && shape != Circle))
            return false;
        // The shape follows the state machine, which enters the matching sub-state.
        if (shape == Rectangle)
            m.stateMachine->postEvent(new ActivateRectangleFixtureArrayPainterEvent());
        else
            m.stateMachine->postEvent(new ActivateCircleFixtureArrayPainterEvent());
        return true;
    }
    case FixtureTypeProperty: {
        const FixtureModelKey key = value.value<FixtureModelKey>();
        if (key == p.fixtureType)
            return false;
        p.fixtureType = key;
        recompute();
        announce({FixtureTypeProperty});
        // Follows the announcement of the type, and sends its own for the sizes and shape it reads
        // from the library.
        readFixtureType();
        return true;
    }
    case ElementSizeProperty: {
        const QSize size = value.toSize();
        if (size == p.elementSize)
            return false;
        p.elementSize = size;
        recompute();
        announce({ElementSizeProperty, ElementWidthProperty, ElementHeightProperty, FootprintProperty});
        return true;
    }
    case ElementWidthProperty:
    case ElementHeightProperty: {
        // Fractions are cut off, so 12.7 is stored as 12. Only the edited side is announced,
        // together with the two sizes that contain it.
        const int length = int(value.toDouble());
        QSize size = p.elementSize;
        if (propertyId == ElementWidthProperty)
            size.setWidth(length);
        else
            size.setHeight(length);
        if (size == p.elementSize)
            return false;
        p.elementSize = size;
        recompute();
        announce({propertyId, ElementSizeProperty, FootprintProperty});
        return true;
    }
    case FixtureShapeProperty: {
        const int32_t shape = int32_t(value.toUInt());
        if (shape == p.fixtureShape)
            return false;
        p.fixtureShape = shape;
        recompute();
        announce({FixtureShapeProperty});
        return true;
    }
    case XProperty:
    case YProperty:
    case LocalPositionProperty:
    case GlobalPositionProperty: {
        QPointF position = p.localPosition;
        if (propertyId == XProperty)
            position.setX(value.toDouble());
        else if (propertyId == YProperty)
            position.setY(value.toDouble());
        else if (propertyId == LocalPositionProperty)
            position = value.toPointF();
        else
            position = spaceTransform(p.space).inverted().map(value.toPointF());
        // All four ways of giving a position end in the same local point, and only
        // LocalPositionProperty is announced for it.
        if (position == p.localPosition)
            return false;
        p.localPosition = position;
        recompute();
        announce({LocalPositionProperty});
        return true;
    }
    case SizeProperty:
    case ColumnsProperty:
    case RowsProperty: {
        QSize size = p.size;
        if (propertyId == SizeProperty) {
            size = value.toSize();
        } else {
            const int count = countOf(value);
            if (count < 0)
                return false;
            if (propertyId == ColumnsProperty)
                size.setWidth(count);
            else
                size.setHeight(count);
        }
        // Zero is a valid count and gives an array without elements. A negative side is refused,
        // which also covers a default QSize given as SizeProperty.
        if (size == p.size || size.width() < 0 || size.height() < 0)
            return false;
        p.size = size;
        recompute();
        announce({SizeProperty});
        // The capacity depends on the count alone, so it is checked here and not in recompute,
        // which also runs for moves and rotations.
        checkCount();
        if (propertyId != RowsProperty)
            announce({ColumnsProperty});
        if (propertyId != ColumnsProperty)
            announce({RowsProperty});
        return true;
    }
    case SpacingProperty:
    case XSpacingProperty:
    case YSpacingProperty: {
        QSizeF spacing = p.spacing;
        if (propertyId == SpacingProperty)
            spacing = value.toSizeF();
        else if (propertyId == XSpacingProperty)
            spacing.setWidth(value.toDouble());
        else
            spacing.setHeight(value.toDouble());
        if (spacing == p.spacing)
            return false;
        p.spacing = spacing;
        recompute();
        announce({propertyId});
        return true;
    }
    case RadiusProperty: {
        const double radius = value.toDouble();
        // A NaN compares unequal to everything and would pass the first test, then spread to every
        // offset of the ring.
        if (radius == p.radius || !std::isfinite(radius))
            return false;
        p.radius = radius;
        recompute();
        announce({RadiusProperty});
        return true;
    }
    case AngleProperty:
    case FixtureAngleProperty: {
        const uint16_t degrees = degreesOf(value);
        uint16_t& stored = propertyId == AngleProperty ? p.angle : p.fixtureAngle;
        // Compared after conversion, so two inputs that come to the same stored degrees count as
        // no change.
        if (degrees == stored)
            return false;
        stored = degrees;
        recompute();
        announce({propertyId});
        return true;
    }
    case StartCornerProperty: {
        // Only the four corners have a scan order.
        const uint32_t corner = value.toUInt();
        if (corner == p.startCorner || !isCorner(corner))
            return false;
        p.startCorner = corner;
        recompute();
        announce({StartCornerProperty});
        return true;
    }
    case DirectionProperty: {
        const int direction = value.toInt();
        if (direction == p.direction)
            return false;
        // The value 4 lies between the bounds and is refused separately. The cast to Direction
        // below relies on both tests.
        if (direction < HorizontalSnake || direction > Anticlockwise || direction == 4)
            return false;
        p.direction = Direction(direction);
        recompute();
        announce({DirectionProperty});
        return true;
    }
    }
    return false;
}

// Applies several changes with one signal at the end. Signals are blocked meanwhile, and
// notifyValueChanged notes the ids in a local list. The former list pointer is put back before any
// return, so a nested batch works and no pointer to the local list is left behind.
bool ArrayCreationToolPropertyModel::applyChanges(const PropertyChangeMap& changes)
{
    std::vector<int> announced;
    std::vector<int>* outer = m_batchAnnounced;
    m_batchAnnounced = &announced;
    bool changed = false;
    {
        const QSignalBlocker blocker(this);
        for (const auto& [id, value] : changes)
            changed = applyValue(id, value) || changed;
    }
    m_batchAnnounced = outer;
    if (!changed)
        return false;
    // Values are read after all changes are in, and the map drops repeated ids. Columns set to 4
    // and rows to 3 announce SizeProperty twice, but listeners get it once, as 4 by 3.
    PropertyChangeMap values;
    for (const int id : announced)
        values[id] = value(id);
    emit multipleValuesChanged(values);
    return true;
}

void ArrayCreationToolPropertyModel::notifyValueChanged(int propertyId)
{
    // Inside a batch the id is only noted; applyChanges reports it later with its final value.
    if (m_batchAnnounced) {
        m_batchAnnounced->push_back(propertyId);
        return;
    }
    AbstractPropertyModel::notifyValueChanged(propertyId);
}

QString ArrayCreationToolPropertyModel::propertyName(int propertyId) const
{
    for (const PropertyNameRow& row : PROPERTY_NAMES)
        if (row.id == propertyId)
            return QCoreApplication::translate("ArrayCreationToolPropertyModel", row.name);
    return QString();
}

// Takes the size from the stored layout. With no layout, or an unchanged size, nothing is
// recomputed or announced.
void ArrayCreationToolPropertyModel::updateCanvasSize()
{
    const auto layout = Archive::get<Layout>(0);
    if (!layout)
        return;
    const QSize size = layout->properties().size;
    if (size == m_canvasSize)
        return;
    m_canvasSize = size;
    recompute();
    notifyValueChanged(CanvasSizeProperty);
    if (m_parameters.space == 0)
        m_errorStatus->setSpaceId(0);
}

// Replaces all parameters at once, past validation and undo. The status gets the new space before
// recompute, whose containment check relies on it.
void ArrayCreationToolPropertyModel::reset()
{
    m_parameters = Parameters();
    m_errorStatus->setSpaceId(m_parameters.space);
    recompute();
    for (const int id : propertyIds())
        notifyValueChanged(id);
}

// Works from the given parameters alone and returns offsets from the array's centre, so moving the
// array doesn't alter them. The list order is the scan order: the painter puts its start marker on
// the first entry and counts the capacity along the list.
std::vector<Placement> ArrayCreationToolPropertyModel::computePlacements(const Parameters& p)
{
    std::vector<Placement> placements;
    if (p.shape == Rectangle) {
        const int columns = p.size.width();
        const int rows = p.size.height();
        const QSize count(std::max(1, p.elementCount.width()), std::max(1, p.elementCount.height()));
        // The pitch is the gap plus the full footprint. Elements 10 wide, 4 to a fixture, with
        // spacing 5 give 45. An unknown element count is taken as 1.
        const double px = p.spacing.width() + double(std::max(0, p.elementSize.width())) * count.width();
        const double py = p.spacing.height() + double(std::max(0, p.elementSize.height())) * count.height();
        const QTransform rotation = QTransform().rotate(p.angle);
        const uint16_t angle = uint16_t(normalisedDegrees(int32_t(p.fixtureAngle) + int32_t(p.angle)));
        for (const auto& [c, r] : scanOrder(columns, rows, p.startCorner, p.direction)) {
            // Centres the grid on zero. Three columns at pitch 45 lie at -45, 0 and 45. The
            // division by 2.0 matters for even counts: four columns start at -1.5 pitches, where
            // integer division would give -1.
            const QPointF offset((c - (columns - 1) / 2.0) * px, (r - (rows - 1) / 2.0) * py);
            placements.push_back({rotation.map(offset), angle});
        }
    } else if (p.shape == Circle) {
        // For a ring the width is the number of elements and the height is ignored. With zero
        // elements the loop doesn't run, so nothing is divided by zero.
        const int n = std::max(0, p.size.width());
        placements.reserve(size_t(n));
        int k = 0;
        for (int i = 0; i < n; ++i) {
            // Each angle is computed from k rather than summed up, so no rounding error builds up.
            // Four clockwise elements at radius 10 and angle 0 get 0, 90, 180 and 270 degrees,
            // which puts them at (0,-10), (10,0), (0,10) and (-10,0).
            const double a = double(k) * 360.0 / double(n) + p.angle;
            const QPointF offset = QTransform().rotate(a).map(QPointF(0, -p.radius));
            // The element's own angle is cut to whole degrees, while its offset keeps the exact
            // one: with seven elements the second sits at 51.43 degrees and is turned by 51.
            placements.push_back({offset, uint16_t(normalisedDegrees(int32_t(p.fixtureAngle + a)))});
            if (p.direction == Clockwise)
                ++k;
            else if (p.direction == Anticlockwise)
                --k;
        }
    }
    return placements;
}

// Has to run after any change to shape, size, spacing, angle or position. The placements come
// first, because both following steps read them. A move leaves the offsets alike but can change
// which spaces are touched.
void ArrayCreationToolPropertyModel::recompute()
{
    m_placements = computePlacements(m_parameters);
    refreshSpaceChoices();
    checkContainment();
}

void ArrayCreationToolPropertyModel::refreshSpaceChoices()
{
    GeometryCache::SpaceBits choices(GeometryCache::SPACE_BITS);
    if (m.geometryCache) {
        const QPointF origin = value(GlobalPositionProperty).toPointF();
        std::vector<QPointF> points;
        points.reserve(m_placements.size() + 1);
        for (const Placement& placement : m_placements)
            points.push_back(origin + placement.offset);
        // The origin is added so that an array without elements still has one point to look up.
        points.push_back(origin);
        choices = m.geometryCache->spacesContainingAnyPoint(points);
        choices.resize(GeometryCache::SPACE_BITS);
        m_spaceFilter->setPoints(points, m_parameters.space);
    }
    // The current space is kept on offer even when no point lies in it. The test for negatives
    // comes first because -1 cast to size_t would be far out of range, and the resize above
    // guarantees that the bit exists.
    if (m_parameters.space >= 0 && size_t(m_parameters.space) < GeometryCache::SPACE_BITS)
        choices.set(size_t(m_parameters.space));
    m_spaceChoices = choices;
}

SpaceFilterModel* ArrayCreationToolPropertyModel::spaceFilterModel()
{
    // The source model is fetched on first use. If the provider is missing or returns null, the
    // filter is returned without a source and the next call tries again.
    if (!m_spaceFilter->sourceModel() && m.spaces) {
        if (SpaceModel* spaces = m.spaces())
            m_spaceFilter->setSourceModel(spaces);
    }
    return m_spaceFilter;
}

void ArrayCreationToolPropertyModel::checkContainment()
{
    m_errorStatus->checkInsideSpace(m_placements, m_parameters.localPosition);
}

void ArrayCreationToolPropertyModel::checkCount()
{
    m_errorStatus->checkCapacity(elementCount(m_parameters));
}

// Runs whenever the error display changes and when the array mode is entered or left. The tip is
// cleared when no error remains, so an old message doesn't linger.
void ArrayCreationToolPropertyModel::updateStatusTexts()
{
    const bool tooMany = m_errorStatus->tooManyFixtures();
    const bool outside = m_errorStatus->outsideSpace();
    m_stateText.setTitleText(tr("Painting fixture array..."));
    if (tooMany && outside)
        m_stateText.setTipText(tr("Exceeded maximum number of fixtures, and a fixture is outside the parent space."));
    else if (tooMany)
        m_stateText.setTipText(tr("Exceeded maximum number of fixtures."));
    else if (outside)
        m_stateText.setTipText(tr("A fixture is outside the parent space."));
    else
        m_stateText.setTipText(QString());
    // The mode enables its actions while it is active; only then may an error hold the
    // commit back, which its tip says as the mode's bar does.
    if (m.stateMachine) {
        FixtureArrayPainterState* state = m.stateMachine->fixtureArrayPainter();
        if (state->active())
            setEnabledOrSayWhy(state->commitAction(), !tooMany && !outside, m_stateText.tipText());
    }
}

// Without a library the default spec is used. The element count must be stored before the
// recompute, since the pitch depends on it, and an empty bounding size becomes a default QSize
// that is later read as 1 by 1.
void ArrayCreationToolPropertyModel::readFixtureType()
{
    Parameters& p = m_parameters;
    FixtureModelSpec spec;
    if (m.fixtureLibrary)
        spec = m.fixtureLibrary->fixtureModelInfo(p.fixtureType);
    const QSizeF bounds = PixelMatrix::boundingSize(spec.geometry);
    p.elementCount = bounds.isEmpty() ? QSize() : QSize(qRound(bounds.width()), qRound(bounds.height()));
    const QSize elementSize(spec.elementWidth, spec.elementHeight);
    if (elementSize != p.elementSize) {
        p.elementSize = elementSize;
        recompute();
        notifyValueChanged(ElementSizeProperty);
    }
    notifyValueChanged(ElementWidthProperty);
    notifyValueChanged(ElementHeightProperty);
    // The footprint also depends on the element count, so it is announced even when the element
    // size stayed the same.
    notifyValueChanged(FootprintProperty);
    if (spec.shape != p.fixtureShape) {
        p.fixtureShape = spec.shape;
        recompute();
        notifyValueChanged(FixtureShapeProperty);
    }
    // The capacity is updated for the new type before the count is checked against it.
    m_errorStatus->updateCapacity(p.fixtureType);
    checkCount();
}

// Element size times elements per fixture: 10 by 10 with 4 by 2 elements gives 40 by 20. The pitch
// in computePlacements uses the same product and clamps, so the two have to be changed together.
QSize ArrayCreationToolPropertyModel::footprint() const
{
    const Parameters& p = m_parameters;
    const QSize count(std::max(1, p.elementCount.width()), std::max(1, p.elementCount.height()));
    return QSize(std::max(0, p.elementSize.width()) * count.width(),
                 std::max(0, p.elementSize.height()) * count.height());
}

// Finds where a placement ends up when another space's item lies under it on the plan. The local
// point is mapped to the plan, the item there is looked up, and the point is then expressed in
// that item's space. The angle is passed on unchanged.
PellixOperations::AngledPosition ArrayCreationToolPropertyModel::landing(const FixtureArray::Placement& placement) const
{
    const QPointF local = m_parameters.localPosition + placement.offset;
    PellixOperations::AngledPosition landed{local, placement.angle};
    ZelvoPlanItemProvider* items = m.fixturePainter ? m.fixturePainter->itemProvider() : nullptr;
    if (!items || !m.geometryCache || m_parameters.space < 0)
        return landed;
    const QPointF onPlan = m.geometryCache->toPlan(SpaceLocation(Archive::ObjectId(m_parameters.space), local));
    const int32_t space = items->spaceItemAt(onPlan);
    // With no item there, or the array's own space, the result keeps the local point, and spaceId
    // is left as the struct initialises it.
    if (space < 0 || space == m_parameters.space)
        return landed;
    landed.point = m.geometryCache->locate(onPlan, space).position;
    landed.spaceId = space;
    return landed;
}

// Gives the identity without a space or geometry cache, so local and global positions are then the
// same and inverting stays harmless.
QTransform ArrayCreationToolPropertyModel::spaceTransform(int32_t spaceId) const
{
    if (spaceId == -1 || !m.geometryCache)
        return QTransform();
    return m.geometryCache->transform(spaceId);
}

// The space that the tool returns to on leaving the mode. A missing layout or a negative stored id
// gives 0.
int32_t ArrayCreationToolPropertyModel::layoutSpace() const
{
    const auto layout = Archive::get<Layout>(0);
    return layout && layout->extraInt() >= 0 ? layout->extraInt() : 0;
}

void PropertyChangeBatch::stageValue(int propertyId, const QVariant& value)
{
    // The first value staged for a property wins, and later ones are ignored until flush. With 5
    // staged over a model value of 3, staging 7 changes nothing. A value equal to the model's is
    // not stored and so doesn't block a later one.
    if (m_values.count(propertyId) != 0)
        return;
    if (value != m_model.value(propertyId))
        m_values[propertyId] = value;
}

// Shows a property as it would be after the flush: the staged value if there is one, otherwise the
// model's.
QVariant PropertyChangeBatch::currentValue(int propertyId) const
{
    const auto it = m_values.find(propertyId);
    return it != m_values.end() ? it->second : m_model.value(propertyId);
}

bool PropertyChangeBatch::flush()
{
    if (m_values.empty())
        return false;
    // The values are taken out before the commit, so the batch is already empty when listeners
    // react, and anything staged by then belongs to the next flush. If the model refuses the
    // commit, the staged values are gone.
    const PropertyChangeMap values = std::move(m_values);
    // A moved-from map is valid but its content is unspecified, so it is emptied explicitly.
    m_values.clear();
    return m_model.commitChanges(values);
}
