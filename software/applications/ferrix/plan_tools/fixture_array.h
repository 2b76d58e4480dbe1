#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QIcon>

#include "output/fixture_model_key.h"

class AbstractPropertyModel;
class QWidget;

// Pending values of the array tool's properties by id, applied together in ascending id
// order.
using PropertyChangeMap = std::map<int, QVariant>;
Q_DECLARE_METATYPE(PropertyChangeMap)

// The vocabulary that the array creation tool, its property model and the property
// widgets share: the array's enumerations with their texts and icons, the array's
// parameters, the validity rule of property values and the centre and corner forms of the
// array's position.
namespace FixtureArray {

// Property ids of the array tool's property model that the tool interprets.
enum PropertyId : int {
    SpaceProperty = 0,
    CanvasSizeProperty = 1,
    ShapeProperty = 2,
    FixtureTypeProperty = 3,
    ElementSizeProperty = 4,
    ElementWidthProperty = 5,
    ElementHeightProperty = 6,
    FootprintProperty = 7,
    FixtureShapeProperty = 8,
    XProperty = 9,
    YProperty = 10,
    LocalPositionProperty = 11,
    GlobalPositionProperty = 12,
    SizeProperty = 13,
    ColumnsProperty = 14,
    RowsProperty = 15,
    SpacingProperty = 16,
    XSpacingProperty = 17,
    YSpacingProperty = 18,
    RadiusProperty = 19,
    AngleProperty = 20,
    FixtureAngleProperty = 21,
    StartCornerProperty = 22,
    DirectionProperty = 23,
};

enum Shape : int32_t {
    Rectangle = 0,
    Circle = 1,
};

// The order in which the elements are numbered; 4 is not used.
enum Direction : int32_t {
    HorizontalSnake = 0,
    VerticalSnake = 1,
    HorizontalParallel = 2,
    VerticalParallel = 3,
    Clockwise = 5,
    Anticlockwise = 6,
};

// The array's parameters as the layout computation reads them.
struct Parameters
{
    Shape shape = Rectangle;
    FixtureModelKey fixtureType;
    // The fixture type's grid of elements and the size of one element.
    QSize elementCount;
    QSize elementSize;
    int32_t fixtureShape = 0;
    int32_t space = -1;
    QPointF localPosition;
    // Columns and rows; for a circle the width is the number of fixtures.
    QSize size = QSize(1, 1);
    QSizeF spacing = QSizeF(0, 0);
    double radius = 0;
    uint16_t angle = 0;
    uint16_t fixtureAngle = 0;
    uint32_t startCorner = 3;
    Direction direction = HorizontalSnake;
};

// One fixture of the array: its offset from the array's origin and its own angle.
struct Placement
{
    QPointF offset;
    uint16_t angle = 0;

    bool operator==(const Placement&) const = default;
};

QString shapeText(int shape);
QString directionText(int direction);
QString startCornerText(int corner);
// Tinted from the palette of the widget that asks; null for values without an icon.
QIcon shapeIcon(const QWidget* widget, int shape);
QIcon directionIcon(const QWidget* widget, int direction);
QIcon startCornerIcon(const QWidget* widget, int corner);

// The vector from the array's displayed corner to its centre; an entry of the overrides
// replaces the model's value of its id. (0, 0) without a model.
QPointF centreOffset(const AbstractPropertyModel* model, const PropertyChangeMap* overrides = nullptr);
QPointF cornerFromCentre(const AbstractPropertyModel* model, const QPointF& centre);
QPointF centreFromCorner(const AbstractPropertyModel* model, const QPointF& corner,
                         const PropertyChangeMap* overrides = nullptr);

// How many fixtures the array creates.
int elementCount(const Parameters& parameters);

// Whether the value may be set for the id; the shape the direction must fit is asked of
// the model.
bool isValidPropertyValue(const AbstractPropertyModel* model, int propertyId, const QVariant& value);

// The edges of the rectangle within the tolerance of the point (Korvel::Edge flags); the
// point moved onto the edges found when snapped is given.
uint32_t edgesNear(const QPointF& point, const QRectF& rect, double tolerance, QPointF* snapped = nullptr);

// Whether the array as laid out may be committed: not more fixtures than the project may
// still take, and none outside the target space. Owned by the array tool's property model.
class ErrorStatus : public QObject
{
    Q_OBJECT

public:
    explicit ErrorStatus(QObject* parent = nullptr);

    // Walks the element offsets from the origin until one lies outside the target space.
    void checkInsideSpace(const std::vector<Placement>& placements, const QPointF& origin);
    void checkCapacity(int count);
    // How many fixtures of the type the project may still take: the fixture and instance
    // arrays' room, and the element array's divided by the type's element count. A type
    // the project lacks, or one without elements, leaves room for none.
    void updateCapacity(FixtureModelKey key);
    void setSpaceId(int32_t spaceId) { m_spaceId = spaceId; }
    // Clears both flags without a signal.
    void reset();

    bool tooManyFixtures() const { return m_tooManyFixtures; }
    bool outsideSpace() const { return m_outsideSpace; }
    bool hasError() const { return m_tooManyFixtures || m_outsideSpace; }
    int capacity() const { return m_capacity; }
    void setCapacity(int capacity) { m_capacity = capacity; }
    int32_t spaceId() const { return m_spaceId; }

signals:
    void errorDisplayChanged();

private:
    bool m_tooManyFixtures = false;
    bool m_outsideSpace = false;
    int m_capacity = 0;
    int32_t m_spaceId = -1;
};

} // namespace FixtureArray
