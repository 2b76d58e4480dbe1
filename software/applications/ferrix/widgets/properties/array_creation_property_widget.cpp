/*
 * Lets the user set up an array of fixtures before it is drawn, on one page for a circle and one
 * for a grid, both working on the same property model. An edit goes from a box through setValue or
 * a batch to the model; values come back through updateEditor and flags through updateEditorState.
 * The shared base makes the common editors, shows common values and words the refusals, while the
 * pages add their own rows and decide how a length is sent. The circle sends its centre as typed,
 * but the grid shows a corner and converts it to and from the stored centre. A page has to build
 * its widgets, connect them and set the icons before it takes the model, because the first values
 * are shown at once.
 */
#include "widgets/properties/array_creation_property_widget.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

#include "appengine/services/workspace_services.h"
#include "korvel_widgets/input/delta_spin_box.h"
#include "korvel_widgets/input/enum_combo.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "naming/enum_display_names.h"
#include "output/fixture_instance.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "models/space_filter_models.h"
#include "widgets/property_page_layout.h"
#include "widgets/property_refusals.h"
#include "widgets/schedule_values/refusing_spin_box.h"
#include "appengine/zelvo_length_strategy.h"
#include "widgets/zelvo_segmented_control.h"

namespace array_creation_property_widget_detail {

using namespace FixtureArray;
using namespace PropertyPageLayout;

// The space id of a row of the space list.
constexpr int SPACE_ID_ROLE = Qt::UserRole + 1;
// The shape list is filled with the ElementShape values 0 up to this count, so the two shapes
// offered are those with the values 0 and 1.
constexpr int SHAPE_COUNT = 2;
// The upper limit of a single count box. The grid applies it to columns and rows separately, so it
// does not bound their product.
constexpr int MAXIMUM_COUNT = 2000;
// The fixture size, in millimetres.
constexpr double MINIMUM_FIXTURE_SIZE = 40;
constexpr double MAXIMUM_FIXTURE_SIZE = 10240;
// The grid's corner and spacing, in millimetres.
constexpr double POSITION_LIMIT = 9999;
constexpr double MAXIMUM_SPACING = 9999;

// The segments carry these values as data and the circle page sends that data, so the order here
// sets only how the segments are laid out.
constexpr int CIRCLE_DIRECTIONS[] = {Clockwise, Anticlockwise};
// The grid page sends the index of the chosen segment as the direction, not its data. The position
// in this list must therefore equal the value of the enumerator, and reordering the list would
// send wrong directions.
constexpr int GRID_DIRECTIONS[] = {HorizontalSnake, VerticalSnake, HorizontalParallel, VerticalParallel};
// Kept as segment data and sent from there, so the order here decides the layout of the segments
// and not the value the model gets.
constexpr int START_CORNERS[] = {3, 9, 6, 12};

// The model takes angles as uint16_t. The caller has to bring the angle into range first: a
// negative one would wrap, -90 becoming 65446.
QVariant angleValue(int degrees)
{
    return QVariant::fromValue(uint16_t(degrees));
}

// An angle of the model, as the rotation boxes hold it.
QVariant shownAngle(const QVariant& value)
{
    // An invalid value stays invalid instead of turning into 0, so that the box can tell no value
    // from an angle of zero.
    return value.isValid() ? QVariant(int(uint16_t(value.toUInt()))) : QVariant();
}

// Narrowing a range can change the value a box holds. With the signals blocked that cut value is
// not sent to the model as if the user had typed it; callers that narrow a range in use refresh
// the box from the model afterwards.
void setRange(LengthSpinBox* editor, double minimum, double maximum)
{
    const QSignalBlocker blocker(editor);
    editor->setRange(minimum, maximum);
}

// The ring's smallest radius, in whole millimetres: the tool lays out no ring of none, and
// one step of the last digit the unit shows is the least the radius box can show above it.
double smallestRadius(const Korvel::LengthStrategy& lengths)
{
    // With two decimals the step is 0.01, which in metres is 10 mm, so the smallest radius is 10.
    // With two decimals in centimetres the step is 0.1 mm, which rounds to 0 and is raised to 1.
    const double step = std::pow(10.0, -lengths.decimals());
    return std::max(1.0, std::round(Korvel::toMillimetres(step, lengths.unit())));
}

} // namespace array_creation_property_widget_detail

// --- Shared ---------------------------------------------------------------------------------

ArrayCreationPropertyWidget::ArrayCreationPropertyWidget(const WorkspaceServices& workspace, QWidget* parent)
    : PropertiesView(parent), m_workspace(&workspace), m_refusals(std::make_unique<PropertyRefusals>())
{
    using namespace array_creation_property_widget_detail;
}

// Defined here, where PropertyRefusals is a complete type, as a unique_ptr needs in order to
// delete what it holds.
ArrayCreationPropertyWidget::~ArrayCreationPropertyWidget() = default;

// A refusal belongs to the entry that caused it, so a page that is shown again starts without the
// old message. A line that has not been made is passed over.
void ArrayCreationPropertyWidget::showEvent(QShowEvent* event)
{
    for (QLabel* label : {m_arrayRefusal, m_fixtureRefusal}) {
        if (label)
            label->hide();
    }
    PropertiesView::showEvent(event);
}

// Makes a box for a count from 1 to 2000 that reports refused input to the array's refusal line.
// The name is captured as a bare pointer and read at each refusal, so it must outlive the box, as
// a string literal does. The caption must exist before the call, but m_arrayRefusal may be set
// later because it is read through this.
QSpinBox* ArrayCreationPropertyWidget::countBox(const char* name, const QLabel* caption)
{
    using namespace array_creation_property_widget_detail;
    // Told by its name: the refusals come once the box is made and named.
    auto* box = new RefusingSpinBox(
        [this, name, caption](bool refused) {
            if (auto* refusing = findChild<QSpinBox*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
                refuseRange(refused, m_arrayRefusal, refusing, caption);
        },
        this);
    box->setObjectName(QLatin1String(name));
    box->setRange(1, MAXIMUM_COUNT);
    // Without keyboard tracking the value is reported when the entry is finished. Typing 120 then
    // asks for one array of 120 and not for arrays of 1, 12 and 120 in turn.
    box->setKeyboardTracking(false);
    return box;
}

// Makes the hidden message line of one section and ties the section's boxes to it. The counts flag
// stands for the array section: it picks the object name, takes in the count boxes and chooses the
// array's angle over the fixture's. Call it after the boxes of the section are made, since it
// looks them up or captures them here. The caller keeps the returned label in the matching member.
QLabel* ArrayCreationPropertyWidget::addRefusalLine(
    QGridLayout* layout, int row, std::initializer_list<std::pair<LengthSpinBox*, const QLabel*>> lengths,
    bool counts)
{
    using namespace array_creation_property_widget_detail;
    auto* label = new QLabel(this);
    label->setObjectName(counts ? QStringLiteral("arrayRefusal") : QStringLiteral("arrayFixtureRefusal"));
    label->setWordWrap(true);
    label->hide();
    useNegativeColour(label);
    layout->addWidget(label, row, 1);
    // The count boxes already report refusals through the callback given in countBox, so here they
    // are only tied to the withdrawal of the message. The search finds the boxes that exist at
    // this moment; one made later would be left out.
    if (counts) {
        for (auto* count : findChildren<RefusingSpinBox*>(QString(), Qt::FindDirectChildrenOnly))
            m_refusals->takenBackByTyping(count, label);
    }
    for (const auto& [box, caption] : lengths) {
        // The pointers are copied into the lambda under their own names, because the list they
        // come from is gone once the call returns, while the connection lives on.
        connect(box->spinBox(), &KorvelDoubleSpinBox::inputRefused, this,
                [this, label, box = box, caption = caption] { refuseRange(true, label, box->spinBox(), caption); });
        m_refusals->takenBackByTyping(box->spinBox(), label);
    }
    // The angle of the section the line is under.
    RotationSpinBox* angle = counts ? m_angle : m_fixtureAngle;
    const QLabel* angleCaption = counts ? m_angleCaption : m_fixtureAngleCaption;
    // The angle boxes are not in the list of lengths, so they are wired separately, to the line of
    // the section they stand in.
    if (angle) {
        connect(angle, &DeltaSpinBox::inputRefused, this,
                [this, label, angle, angleCaption] { refuseRange(true, label, angle, angleCaption); });
        m_refusals->takenBackByTyping(angle, label);
    }
    return label;
}

// Shows or withdraws the message for one box. A null label is accepted because a count box can
// exist before its line does.
void ArrayCreationPropertyWidget::refuseRange(bool refused, QLabel* label, QAbstractSpinBox* box,
                                              const QLabel* caption)
{
    using namespace array_creation_property_widget_detail;
    if (!label)
        return;
    if (!refused) {
        label->hide();
        return;
    }
    // The message is made from the box at the moment of the refusal, so the ranges set after the
    // line was wired, such as those from the canvas, are the ones in force.
    m_refusals->refuse(label, rangeRefusal(box, caption), QVariant());
}

// Brings an angle into 0 to 359. The remainder of a negative number is negative in C++, so
// negative angles are raised by whole turns instead: for -90, (359 + 90) / 360 is 1 and the result
// is 270; for -360 it is also 1 and gives 0; for -361 it is 2 and gives 359.
int ArrayCreationPropertyWidget::normaliseAngle(int angle)
{
    using namespace array_creation_property_widget_detail;
    if (angle >= 0)
        return angle % 360;
    // The multiple of a full turn that brings it into range.
    return angle + 360 * ((359 - angle) / 360);
}

// Rounds to the nearest multiple of the step. The result can be a full turn: if the step were 15,
// 352 would give 345 but 353 would give 360, so the caller has to reduce it once more before it
// goes to the model.
int ArrayCreationPropertyWidget::snapFixtureAngle(int angle)
{
    using namespace array_creation_property_widget_detail;
    return FIXTURE_ANGLE_STEP * int(std::lround(double(angle) / FIXTURE_ANGLE_STEP));
}

QGridLayout* ArrayCreationPropertyWidget::makeGrid()
{
    using namespace array_creation_property_widget_detail;
    m_grid = grid(this);
    return m_grid;
}

// Makes the editors both pages have, without placing them, since the pages put them in different
// rows. It has to run before the pages add direction segments, wire the refusal lines or connect
// signals, as those use the widgets made here. Captions and headings get their text in
// retranslateCommon.
void ArrayCreationPropertyWidget::makeCommonEditors()
{
    using namespace array_creation_property_widget_detail;
    const std::shared_ptr<ZelvoLengthStrategy>& lengths = m_workspace->lengthStrategy();
    m_title = heading(this);
    m_spaceCaption = caption(this);
    m_space = new QComboBox(this);
    m_space->setObjectName(QStringLiteral("arraySpace"));
    m_space->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    m_angleCaption = caption(this);
    m_angle = new RotationSpinBox(this);
    m_angle->setObjectName(QStringLiteral("arrayAngle"));
    m_angle->setKeyboardTracking(false);

    m_fixtureHeading = heading(this);
    m_shapeCaption = caption(this);
    m_shape = new QComboBox(this);
    m_shape->setObjectName(QStringLiteral("arrayFixtureShape"));
    // The entries are added without text and carry the shape as data. The names come from the
    // translation entry below, which is why retranslateCommon does not set them.
    for (int shape = 0; shape < SHAPE_COUNT; ++shape)
        m_shape->addItem(QString(), QVariant::fromValue(ElementShape(shape)));
    addTranslationEntry(std::make_unique<EnumCombo<ElementShape>>(
        m_shape, [](ElementShape shape) { return elementShapeName(shape); }));
    m_widthCaption = caption(this);
    m_width = new LengthSpinBox(lengths, this);
    m_width->setObjectName(QStringLiteral("arrayFixtureWidth"));
    m_heightCaption = caption(this);
    m_height = new LengthSpinBox(lengths, this);
    m_height->setObjectName(QStringLiteral("arrayFixtureHeight"));
    // A half-typed size must not reach the model: on the way to 600 the box would pass through 6
    // and 60, and on the grid page a size also moves the stored centre.
    for (LengthSpinBox* size : {m_width, m_height}) {
        size->setRange(MINIMUM_FIXTURE_SIZE, MAXIMUM_FIXTURE_SIZE);
        size->spinBox()->setKeyboardTracking(false);
    }
    m_fixtureAngleCaption = caption(this);
    m_fixtureAngle = new RotationSpinBox(this);
    m_fixtureAngle->setObjectName(QStringLiteral("arrayFixtureAngle"));
    // The arrows move from one allowed angle to the next. Other angles can still be typed and are
    // rounded when the value arrives.
    m_fixtureAngle->setSingleStep(FIXTURE_ANGLE_STEP);
    m_fixtureAngle->setKeyboardTracking(false);

    m_topologyHeading = heading(this);
    m_directionCaption = caption(this);
    m_direction = new ZelvoSegmentedControl(this);
    m_direction->setObjectName(QStringLiteral("arrayDirection"));
}

// Connects the shared editors to the model. The two lists use activated, which is emitted for a
// choice of the user and not when code sets the index, so showing a value of the model does not
// send it back.
void ArrayCreationPropertyWidget::connectCommonEditors()
{
    using namespace array_creation_property_widget_detail;
    connect(m_space, &QComboBox::activated, this,
            [this](int index) { setValue(SpaceProperty, m_space->itemData(index, SPACE_ID_ROLE)); });
    connect(m_shape, &QComboBox::activated, this,
            [this](int index) { setValue(FixtureShapeProperty, m_shape->itemData(index, Qt::UserRole)); });
    // Width and height go through submitLength because the pages differ: the circle sends whole
    // millimetres, the grid keeps fractions and sends a new centre along with the size.
    connect(m_width, &LengthSpinBox::valueChanged, this,
            [this](double value) { submitLength(ElementWidthProperty, value); });
    connect(m_height, &LengthSpinBox::valueChanged, this,
            [this](double value) { submitLength(ElementHeightProperty, value); });
    connect(m_angle, &QSpinBox::valueChanged, this,
            [this](int angle) { setValue(AngleProperty, angleValue(normaliseAngle(angle))); });
    connect(m_fixtureAngle, &QSpinBox::valueChanged, this, [this](int angle) {
        const int normalised = normaliseAngle(angle);
        const int snapped = snapFixtureAngle(normalised);
        if (snapped != normalised) {
            // Setting the rounded angle from within the box's own handler would call the handler
            // again; the blocker prevents that, and the rounded value is sent once, below.
            const QSignalBlocker blocker(m_fixtureAngle);
            m_fixtureAngle->setValue(snapped);
        }
        // A full turn is the model's 0: it takes angles below 360 only.
        setValue(FixtureAngleProperty, angleValue(snapped % 360));
    });
}

// Moves the page from one model to another. A null model, or one of another type, skips the steps
// special to arrays and goes to setPropertyModel alone. The pages call this from their own
// constructors: from the base constructor, updateEditor would not yet reach the page's override.
void ArrayCreationPropertyWidget::setModel(AbstractPropertyModel* model)
{
    using namespace array_creation_property_widget_detail;
    // The old connection goes first. Otherwise changes of the previous model would still be shown,
    // and setting the same model twice would apply each batch twice.
    if (auto* previous = qobject_cast<ArrayCreationToolPropertyModel*>(propertyModel()))
        disconnect(previous, &ArrayCreationToolPropertyModel::multipleValuesChanged, this, nullptr);
    attachSpaceModel(model);
    auto* arrayModel = qobject_cast<ArrayCreationToolPropertyModel*>(model);
    // The space and the canvas are not among the listed ids; the page shows them from the
    // start all the same, the canvas first so that no value is cut by a range not yet set.
    if (arrayModel) {
        for (int id : {int(CanvasSizeProperty), int(SpaceProperty)})
            updateEditor(id, arrayModel->value(id));
    }
    setPropertyModel(model);
    if (arrayModel) {
        connect(arrayModel, &ArrayCreationToolPropertyModel::multipleValuesChanged, this,
                &ArrayCreationPropertyWidget::applyValues);
    }
}

// Gives the space list the rows of the new model, with the list's signals held back during the
// exchange. If the model is not an array model, the list keeps the rows it has.
void ArrayCreationPropertyWidget::attachSpaceModel(AbstractPropertyModel* model)
{
    using namespace array_creation_property_widget_detail;
    if (auto* arrayModel = qobject_cast<ArrayCreationToolPropertyModel*>(model)) {
        const QSignalBlocker blocker(m_space);
        m_space->setModel(arrayModel->spaceFilterModel());
    }
}

// Shows the values of a change that arrives as one batch, passing them through the same
// updateEditor as single values. They are applied by rising id, whatever order they were staged
// in.
void ArrayCreationPropertyWidget::applyValues(const PropertyChangeMap& values)
{
    using namespace array_creation_property_widget_detail;
    // The map is ordered by id.
    for (const auto& [id, value] : values)
        updateEditor(id, value);
}

// Shows a value both pages treat alike and tells whether it did, so that the pages look only at
// the ids left over. The array's angle is not handled here, because on the grid page a turn also
// changes the corner shown.
bool ArrayCreationPropertyWidget::showCommonValue(int propertyId, const QVariant& value)
{
    using namespace array_creation_property_widget_detail;
    switch (propertyId) {
    case SpaceProperty:
        updateComboBox(m_space, value, SPACE_ID_ROLE);
        m_space->update();
        return true;
    // An invalid value would convert to a size of -1 by -1. It is therefore tested first and
    // handed on as no value, so that the boxes do not show a made-up length.
    case ElementSizeProperty: {
        const QSizeF size = value.toSizeF();
        updateLengthSpinBox(m_width, value.isValid() ? QVariant(size.width()) : QVariant());
        updateLengthSpinBox(m_height, value.isValid() ? QVariant(size.height()) : QVariant());
        return true;
    }
    case ElementWidthProperty:
        updateLengthSpinBox(m_width, value.isValid() ? QVariant(value.toDouble()) : QVariant());
        return true;
    case ElementHeightProperty:
        updateLengthSpinBox(m_height, value.isValid() ? QVariant(value.toDouble()) : QVariant());
        return true;
    case FixtureShapeProperty:
        selectShape(value);
        return true;
    case FixtureAngleProperty:
        updateIntSpinBox(m_fixtureAngle, shownAngle(value));
        return true;
    case DirectionProperty:
        updateSegmentedControl(m_direction, value);
        return true;
    default:
        return false;
    }
}

// Selects the first row whose data equals the value, both compared as numbers. An invalid value,
// or a shape not in the list, gives -1, which leaves the list with nothing selected.
void ArrayCreationPropertyWidget::selectShape(const QVariant& value)
{
    using namespace array_creation_property_widget_detail;
    const QSignalBlocker blocker(m_shape);
    int index = -1;
    if (value.isValid()) {
        for (int row = 0; row < m_shape->count() && index < 0; ++row) {
            if (m_shape->itemData(row, Qt::UserRole).toInt() == value.toInt())
                index = row;
        }
    }
    m_shape->setCurrentIndex(index);
}

// Applies the flags of one property to its row. The order of the list matters: an editor placed
// behind its caption would be hidden and shown but never disabled.
void ArrayCreationPropertyWidget::showFlags(std::initializer_list<QWidget*> widgets, AbstractPropertyModel::Flags flags)
{
    using namespace array_creation_property_widget_detail;
    // The first widget is the editor; the others (its caption) only follow its visibility.
    bool first = true;
    for (QWidget* widget : widgets) {
        if (first)
            widget->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
        widget->setVisible(flags.testFlag(AbstractPropertyModel::Visible));
        first = false;
    }
}

// The icon follows the data of a segment, so this serves the two directions of the circle and the
// four of the grid. It needs the segments to be there already; with none it does nothing.
void ArrayCreationPropertyWidget::setDirectionIcons()
{
    using namespace array_creation_property_widget_detail;
    for (int i = 0; i < m_direction->count(); ++i)
        m_direction->setSegmentIcon(i, directionIcon(this, m_direction->segmentData(i).toInt()));
}

void ArrayCreationPropertyWidget::retranslateCommon()
{
    using namespace array_creation_property_widget_detail;
    m_spaceCaption->setText(tr("Space"));
    m_angleCaption->setText(tr("Angle"));
    m_fixtureHeading->setText(tr("Fixture"));
    m_shapeCaption->setText(tr("Shape"));
    m_widthCaption->setText(tr("Width"));
    m_heightCaption->setText(tr("Height"));
    m_fixtureAngleCaption->setText(tr("Angle"));
    m_topologyHeading->setText(tr("Topology"));
    m_directionCaption->setText(tr("Direction"));
    // The segments show icons alone, so the tool tip is where their meaning is put into words.
    for (int i = 0; i < m_direction->count(); ++i)
        m_direction->setSegmentToolTip(i, directionText(m_direction->segmentData(i).toInt()));
}

// --- Circle ---------------------------------------------------------------------------------

CircularArrayCreationPropertyWidget::CircularArrayCreationPropertyWidget(const WorkspaceServices& workspace,
                                                                         QWidget* parent)
    : ArrayCreationPropertyWidget(workspace, parent)
{
    using namespace array_creation_property_widget_detail;
    // The order is fixed: connecting and setting icons need the widgets of buildPage, and setModel
    // comes last because it writes the first values into them.
    setObjectName(QStringLiteral("circularArrayCreationPropertyWidget"));
    buildPage();
    connectEditors();
    updateIcons();
    setModel(workspace.arrayCreationToolPropertyModel());
}

// Captions are made before the boxes that refer to them, and the refusal lines after the boxes
// they watch. The ranges of X and Y are not set here; they come with the canvas size.
void CircularArrayCreationPropertyWidget::buildPage()
{
    using namespace array_creation_property_widget_detail;
    const std::shared_ptr<ZelvoLengthStrategy>& lengths = m_workspace->lengthStrategy();
    makeCommonEditors();
    m_xCaption = caption(this);
    m_x = new LengthSpinBox(lengths, this);
    m_x->setObjectName(QStringLiteral("circleX"));
    m_yCaption = caption(this);
    m_y = new LengthSpinBox(lengths, this);
    m_y->setObjectName(QStringLiteral("circleY"));
    m_countCaption = caption(this);
    m_count = countBox("circleFixtureCount", m_countCaption);
    m_radiusCaption = caption(this);
    m_radius = new LengthSpinBox(lengths, this);
    m_radius->setObjectName(QStringLiteral("circleRadius"));
    // Called before a canvas is known, so the box has a valid range from the start. The upper
    // limit follows in updateEditor.
    boundRadius();
    // A unit of other steps has another smallest radius.
    connect(lengths.get(), &Korvel::LengthStrategy::unitChanged, this, [this] {
        // The range has to change before the radius is read again, or the value would be fitted to
        // the limits of the old unit.
        boundRadius();
        refreshProperty(RadiusProperty);
    });
    for (const int direction : CIRCLE_DIRECTIONS)
        m_direction->addIconSegment(QIcon(), direction);

    QGridLayout* layout = makeGrid();
    layout->addWidget(m_title, 0, 0, 1, 2);
    addRow(layout, 1, m_spaceCaption, m_space);
    addRow(layout, 2, m_xCaption, m_x);
    addRow(layout, 3, m_yCaption, m_y);
    addRow(layout, 4, m_countCaption, m_count);
    addRow(layout, 5, m_radiusCaption, m_radius);
    addRow(layout, 6, m_angleCaption, m_angle);
    m_arrayRefusal = addRefusalLine(layout, 7, {{m_x, m_xCaption}, {m_y, m_yCaption}, {m_radius, m_radiusCaption}}, true);
    layout->addWidget(m_fixtureHeading, 8, 0, 1, 2);
    addRow(layout, 9, m_shapeCaption, m_shape);
    addRow(layout, 10, m_widthCaption, m_width);
    addRow(layout, 11, m_heightCaption, m_height);
    addRow(layout, 12, m_fixtureAngleCaption, m_fixtureAngle);
    m_fixtureRefusal = addRefusalLine(layout, 13, {{m_width, m_widthCaption}, {m_height, m_heightCaption}}, false);
    layout->addWidget(m_topologyHeading, 14, 0, 1, 2);
    layout->addWidget(m_directionCaption, 15, 0);
    layout->addWidget(m_direction, 15, 1, Qt::AlignLeft);
    // The empty row under the last one takes the spare height, which keeps the rows together at
    // the top.
    layout->setRowStretch(16, 1);

    QWidget* order[] = {m_space, m_x, m_y, m_count, m_radius, m_angle, m_shape, m_width, m_height, m_fixtureAngle,
                        m_direction};
    // Tab order is set pair by pair, each pair starting where the last one ended. A new editor
    // belongs in the list at the place of its row.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The circle's values are sent one at a time. Its stored point is the centre the boxes show, so a
// new count or radius does not call for a new position, as it does on the grid page.
void CircularArrayCreationPropertyWidget::connectEditors()
{
    using namespace array_creation_property_widget_detail;
    connectCommonEditors();
    for (auto [editor, id] : {std::pair{m_x, int(XProperty)}, std::pair{m_y, int(YProperty)},
                              std::pair{m_radius, int(RadiusProperty)}}) {
        connect(editor, &LengthSpinBox::valueChanged, this, [this, id = id](double value) { setValue(id, value); });
    }
    // The model has no count of its own for a circle: the number of fixtures on the ring is held
    // as the columns.
    connect(m_count, &QSpinBox::valueChanged, this, [this](int count) { setValue(ColumnsProperty, uint(count)); });
    connect(m_direction, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setValue(DirectionProperty, m_direction->segmentData(index)); });
}

// Sets the range of the radius from the unit and the canvas. The upper limit is never below the
// lower: on a canvas 15 mm wide the maximum is 7, and with a smallest radius of 10 the range
// becomes 10 to 10. A radius cut by this is not reported, so callers refresh the box when it
// already shows one.
void CircularArrayCreationPropertyWidget::boundRadius()
{
    using namespace array_creation_property_widget_detail;
    const double smallest = smallestRadius(*m_workspace->lengthStrategy());
    setRange(m_radius, smallest, std::max(smallest, m_radiusMaximum));
}

// Sends a length as whole millimetres, dropping the fraction: 2 ft is 609.6 mm and goes out as
// 609. Negative values become 0 first, since converting a negative double to an unsigned type is
// undefined.
void CircularArrayCreationPropertyWidget::submitLength(int propertyId, double millimetres)
{
    using namespace array_creation_property_widget_detail;
    setValue(propertyId, uint(std::max(0.0, std::trunc(millimetres))));
}

// Takes the shared ids first and then the circle's own. Ids without an editor on this page fall
// through to the default and change nothing.
void CircularArrayCreationPropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    using namespace array_creation_property_widget_detail;
    if (showCommonValue(propertyId, value))
        return;
    switch (propertyId) {
    case CanvasSizeProperty: {
        const QSize size = value.toSize();
        // Before a project's canvas is known the size bounds nothing.
        if (!size.isValid())
            break;
        // The centre has to lie on the canvas, so its range runs from 0 to the far edge. The
        // grid's boxes need a wider one, because they show a corner.
        setRange(m_x, 0, size.width());
        setRange(m_y, 0, size.height());
        // Half the shorter side, in whole millimetres: a canvas of 5001 by 8000 gives 2500. It is
        // kept in a member so that a change of unit can set the range again without the canvas
        // size.
        m_radiusMaximum = std::min(size.width(), size.height()) / 2;
        boundRadius();
        // A narrower range may have cut what the boxes show.
        for (int id : {int(XProperty), int(YProperty), int(RadiusProperty)})
            refreshProperty(id);
        break;
    }
    case XProperty:
        updateLengthSpinBox(m_x, value);
        break;
    case YProperty:
        updateLengthSpinBox(m_y, value);
        break;
    case LocalPositionProperty: {
        const QPointF position = value.toPointF();
        updateLengthSpinBox(m_x, value.isValid() ? QVariant(position.x()) : QVariant());
        updateLengthSpinBox(m_y, value.isValid() ? QVariant(position.y()) : QVariant());
        break;
    }
    // For a circle the width of the size is the fixture count; the height is not used.
    case SizeProperty:
        updateSpinBox(m_count, value.isValid() ? QVariant(value.toSize().width()) : QVariant());
        break;
    case ColumnsProperty:
        updateSpinBox(m_count, value);
        break;
    case RadiusProperty:
        updateLengthSpinBox(m_radius, value);
        break;
    case AngleProperty:
        updateIntSpinBox(m_angle, shownAngle(value));
        break;
    default:
        break;
    }
}

// Turns the model's flags into enabled and visible rows. The space, the width and the height have
// no case here, so flags for them leave those rows as they are.
void CircularArrayCreationPropertyWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    using namespace array_creation_property_widget_detail;
    switch (propertyId) {
    case FixtureShapeProperty:
        showFlags({m_shape, m_shapeCaption}, flags);
        break;
    case XProperty:
        showFlags({m_x, m_xCaption}, flags);
        break;
    case YProperty:
        showFlags({m_y, m_yCaption}, flags);
        break;
    case ColumnsProperty:
        showFlags({m_count, m_countCaption}, flags);
        break;
    // The pages are bound while the tool draws rectangles, where the rows have flags and
    // the radius has none; the radius row takes the rows' flags.
    case RowsProperty:
        showFlags({m_radius, m_radiusCaption}, flags);
        break;
    case AngleProperty:
        showFlags({m_angle, m_angleCaption}, flags);
        break;
    case FixtureAngleProperty:
        showFlags({m_fixtureAngle, m_fixtureAngleCaption}, flags);
        break;
    case DirectionProperty:
        showFlags({m_direction, m_directionCaption}, flags);
        break;
    default:
        break;
    }
}

void CircularArrayCreationPropertyWidget::updateIcons()
{
    using namespace array_creation_property_widget_detail;
    setDirectionIcons();
}

void CircularArrayCreationPropertyWidget::retranslateUi()
{
    using namespace array_creation_property_widget_detail;
    m_title->setText(tr("Circle"));
    m_xCaption->setText(tr("X"));
    m_yCaption->setText(tr("Y"));
    m_countCaption->setText(tr("Fixture count"));
    m_radiusCaption->setText(tr("Radius"));
    retranslateCommon();
}

// --- Grid -----------------------------------------------------------------------------------

RectangularArrayCreationPropertyWidget::RectangularArrayCreationPropertyWidget(const WorkspaceServices& workspace,
                                                                               QWidget* parent)
    : ArrayCreationPropertyWidget(workspace, parent)
{
    using namespace array_creation_property_widget_detail;
    // The same order as on the circle page. The setModel called here is this page's own, which
    // stores the model before the first corner is worked out.
    setObjectName(QStringLiteral("rectangularArrayCreationPropertyWidget"));
    buildPage();
    connectEditors();
    updateIcons();
    setModel(workspace.arrayCreationToolPropertyModel());
}

// Builds the grid page from the shared editors and its own. The spacings stand under the fixture
// heading, so their refusals go to the line of that section and not to the line of the counts.
void RectangularArrayCreationPropertyWidget::buildPage()
{
    using namespace array_creation_property_widget_detail;
    const std::shared_ptr<ZelvoLengthStrategy>& lengths = m_workspace->lengthStrategy();
    makeCommonEditors();
    m_xCaption = caption(this);
    m_x = new LengthSpinBox(lengths, this);
    m_x->setObjectName(QStringLiteral("gridX"));
    m_yCaption = caption(this);
    m_y = new LengthSpinBox(lengths, this);
    m_y->setObjectName(QStringLiteral("gridY"));
    // These limits hold until a canvas size arrives and replaces them. Negative values are allowed
    // because the corner may lie before the origin.
    for (LengthSpinBox* position : {m_x, m_y})
        position->setRange(-POSITION_LIMIT, POSITION_LIMIT);
    m_columnsCaption = caption(this);
    m_columns = countBox("gridColumns", m_columnsCaption);
    m_rowsCaption = caption(this);
    m_rows = countBox("gridRows", m_rowsCaption);
    m_xSpacingCaption = caption(this);
    m_xSpacing = new LengthSpinBox(lengths, this);
    m_xSpacing->setObjectName(QStringLiteral("gridXSpacing"));
    m_ySpacingCaption = caption(this);
    m_ySpacing = new LengthSpinBox(lengths, this);
    m_ySpacing->setObjectName(QStringLiteral("gridYSpacing"));
    // A spacing is sent together with a new centre, so a number reported digit by digit would
    // shift the grid at each key. Zero is an accepted spacing.
    for (LengthSpinBox* spacing : {m_xSpacing, m_ySpacing}) {
        spacing->setRange(0, MAXIMUM_SPACING);
        spacing->spinBox()->setKeyboardTracking(false);
    }
    m_startCornerCaption = caption(this);
    m_startCorner = new ZelvoSegmentedControl(this);
    m_startCorner->setObjectName(QStringLiteral("gridStartCorner"));
    for (const int corner : START_CORNERS)
        m_startCorner->addIconSegment(QIcon(), corner);
    for (const int direction : GRID_DIRECTIONS)
        m_direction->addIconSegment(QIcon(), direction);

    QGridLayout* layout = makeGrid();
    layout->addWidget(m_title, 0, 0, 1, 2);
    addRow(layout, 1, m_spaceCaption, m_space);
    addRow(layout, 2, m_xCaption, m_x);
    addRow(layout, 3, m_yCaption, m_y);
    addRow(layout, 4, m_columnsCaption, m_columns);
    addRow(layout, 5, m_rowsCaption, m_rows);
    addRow(layout, 6, m_angleCaption, m_angle);
    m_arrayRefusal = addRefusalLine(layout, 7, {{m_x, m_xCaption}, {m_y, m_yCaption}}, true);
    layout->addWidget(m_fixtureHeading, 8, 0, 1, 2);
    addRow(layout, 9, m_xSpacingCaption, m_xSpacing);
    addRow(layout, 10, m_ySpacingCaption, m_ySpacing);
    addRow(layout, 11, m_shapeCaption, m_shape);
    addRow(layout, 12, m_widthCaption, m_width);
    addRow(layout, 13, m_heightCaption, m_height);
    addRow(layout, 14, m_fixtureAngleCaption, m_fixtureAngle);
    m_fixtureRefusal = addRefusalLine(layout, 15,
                                      {{m_xSpacing, m_xSpacingCaption}, {m_ySpacing, m_ySpacingCaption},
                                       {m_width, m_widthCaption}, {m_height, m_heightCaption}},
                                      false);
    layout->addWidget(m_topologyHeading, 16, 0, 1, 2);
    layout->addWidget(m_startCornerCaption, 17, 0);
    // Aligned left, the control keeps its own width instead of being stretched over the column.
    layout->addWidget(m_startCorner, 17, 1, Qt::AlignLeft);
    m_startCornerCaption->setBuddy(m_startCorner);
    layout->addWidget(m_directionCaption, 18, 0);
    layout->addWidget(m_direction, 18, 1, Qt::AlignLeft);
    m_directionCaption->setBuddy(m_direction);
    layout->setRowStretch(19, 1);

    // Follows the rows from top to bottom, which here puts the spacings ahead of the shape.
    QWidget* order[] = {m_space,  m_x,     m_y,      m_columns,      m_rows,        m_angle,    m_xSpacing,
                        m_ySpacing, m_shape, m_width, m_height, m_fixtureAngle, m_startCorner, m_direction};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The position boxes hold the corner while the model stores the centre, so both handlers convert
// before they send. Counts and spacings change the extent and therefore go through submitBatch.
void RectangularArrayCreationPropertyWidget::connectEditors()
{
    using namespace array_creation_property_widget_detail;
    connectCommonEditors();
    // The conversion needs a whole point, so the other coordinate is taken from its box. Only the
    // x of the result is sent, and the y of the stored centre is left alone.
    connect(m_x, &LengthSpinBox::valueChanged, this, [this](double x) {
        setValue(XProperty, centreFromCorner(m_model, QPointF(x, m_y->value())).x());
    });
    connect(m_y, &LengthSpinBox::valueChanged, this, [this](double y) {
        setValue(YProperty, centreFromCorner(m_model, QPointF(m_x->value(), y)).y());
    });
    connect(m_columns, &QSpinBox::valueChanged, this, [this](int count) { submitBatch(ColumnsProperty, uint(count)); });
    connect(m_rows, &QSpinBox::valueChanged, this, [this](int count) { submitBatch(RowsProperty, uint(count)); });
    connect(m_xSpacing, &LengthSpinBox::valueChanged, this,
            [this](double spacing) { submitBatch(XSpacingProperty, spacing); });
    connect(m_ySpacing, &LengthSpinBox::valueChanged, this,
            [this](double spacing) { submitBatch(YSpacingProperty, spacing); });
    connect(m_startCorner, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setValue(StartCornerProperty, m_startCorner->segmentData(index)); });
    // The grid's segments are in direction order.
    connect(m_direction, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setValue(DirectionProperty, index); });
}

// Keeps the model under its own type for the corner conversions. For a null model or one of
// another type the pointer is null, and submitBatch and refreshPosition then do nothing.
void RectangularArrayCreationPropertyWidget::setModel(AbstractPropertyModel* model)
{
    using namespace array_creation_property_widget_detail;
    // The conversions of the first values already need it.
    m_model = qobject_cast<ArrayCreationToolPropertyModel*>(model);
    ArrayCreationPropertyWidget::setModel(model);
}

// Unlike the circle page, this keeps fractions of a millimetre, and the new centre goes out with
// the size.
void RectangularArrayCreationPropertyWidget::submitLength(int propertyId, double millimetres)
{
    using namespace array_creation_property_widget_detail;
    submitBatch(propertyId, millimetres);
}

// Sends a value that changes the grid's extent together with the centre that keeps the shown
// corner in place. In round numbers, an unturned grid with its corner at 1000 and a width of 2000
// is centred at 2000; if a new column widens it to 2600, the centre sent is 2300 and the corner
// stays at 1000.
void RectangularArrayCreationPropertyWidget::submitBatch(int propertyId, const QVariant& value)
{
    using namespace array_creation_property_widget_detail;
    if (!m_model)
        return;
    PropertyChangeBatch batch(*m_model);
    batch.stageValue(propertyId, value);
    // The corner the user sees stays; the stored point moves with the new extent.
    const QPointF corner(m_x->value(), m_y->value());
    // The value has to be staged before this line. The conversion gets the staged values, so it
    // works with the new count or size while the model still holds the old one.
    batch.stageValue(LocalPositionProperty, centreFromCorner(m_model, corner, &batch.values()));
    batch.flush();
}

// Works the corner out again from the stored centre. It reads the centre from the model, because
// the change that led here may be a count or an angle, which carries no position.
void RectangularArrayCreationPropertyWidget::refreshPosition()
{
    using namespace array_creation_property_widget_detail;
    if (m_model)
        showCorner(m_model->value(LocalPositionProperty).toPointF());
}

// Takes the stored centre and shows the matching corner. Both boxes are written together, since
// turning the grid can move its corner in both directions.
void RectangularArrayCreationPropertyWidget::showCorner(const QPointF& position)
{
    using namespace array_creation_property_widget_detail;
    const QPointF corner = cornerFromCentre(m_model, position);
    updateLengthSpinBox(m_x, corner.x());
    updateLengthSpinBox(m_y, corner.y());
}

// Shows a value of the model on the grid page. Besides its own box, a value that alters the extent
// or the turn also has to renew the corner, which is derived and not stored.
void RectangularArrayCreationPropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    using namespace array_creation_property_widget_detail;
    if (showCommonValue(propertyId, value))
        return;
    switch (propertyId) {
    case CanvasSizeProperty: {
        const QSize size = value.toSize();
        if (!size.isValid())
            break;
        // The corner of a grid whose fixtures stand on the canvas lies within one extent of
        // the canvas round it: a fixture at a space's edge puts the corner before the space's
        // origin, and a turned grid's corner may lie past the far edge. Cut to the canvas, the
        // box would show another corner than the plan, and the next count or size typed would
        // move the grid to the corner shown.
        setRange(m_x, -size.width(), 2.0 * size.width());
        // A canvas 8000 mm high gives a range from -8000 to 16000.
        setRange(m_y, -size.height(), 2.0 * size.height());
        // The corner may have been cut by the range in force before, so it is worked out afresh
        // from the centre.
        refreshPosition();
        break;
    }
    // These ids share one branch because the corner depends on them. The fixture type has no box
    // on this page and renews the corner alone.
    case FixtureTypeProperty:
    case SizeProperty:
    case ColumnsProperty:
    case RowsProperty:
    case AngleProperty:
        if (propertyId == SizeProperty) {
            const QSize size = value.toSize();
            updateSpinBox(m_columns, value.isValid() ? QVariant(size.width()) : QVariant());
            updateSpinBox(m_rows, value.isValid() ? QVariant(size.height()) : QVariant());
        } else if (propertyId == ColumnsProperty) {
            updateSpinBox(m_columns, value);
        } else if (propertyId == RowsProperty) {
            updateSpinBox(m_rows, value);
        } else if (propertyId == AngleProperty) {
            updateIntSpinBox(m_angle, shownAngle(value));
        }
        refreshPosition();
        break;
    // Even if one coordinate of the centre changed, the corner is rebuilt from the whole stored
    // point. The value passed in is a centre coordinate and must not go into the box as it is.
    case XProperty:
    case YProperty:
        refreshPosition();
        break;
    case LocalPositionProperty:
        // Without a valid position the boxes keep the corner they show; an invalid value would
        // otherwise convert to the point 0, 0 and show the corner of a grid centred there.
        if (value.isValid())
            showCorner(value.toPointF());
        break;
    case XSpacingProperty:
        updateLengthSpinBox(m_xSpacing, value);
        break;
    case YSpacingProperty:
        updateLengthSpinBox(m_ySpacing, value);
        break;
    case StartCornerProperty:
        updateSegmentedControl(m_startCorner, value);
        break;
    default:
        break;
    }
}

// As on the circle page, the space, the width and the height have no case, and here neither do the
// spacings. The rows property governs its own box on this page, not a radius.
void RectangularArrayCreationPropertyWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    using namespace array_creation_property_widget_detail;
    switch (propertyId) {
    case FixtureShapeProperty:
        showFlags({m_shape, m_shapeCaption}, flags);
        break;
    case XProperty:
        showFlags({m_x, m_xCaption}, flags);
        break;
    case YProperty:
        showFlags({m_y, m_yCaption}, flags);
        break;
    case ColumnsProperty:
        showFlags({m_columns, m_columnsCaption}, flags);
        break;
    case RowsProperty:
        showFlags({m_rows, m_rowsCaption}, flags);
        break;
    case AngleProperty:
        showFlags({m_angle, m_angleCaption}, flags);
        break;
    case FixtureAngleProperty:
        showFlags({m_fixtureAngle, m_fixtureAngleCaption}, flags);
        break;
    case StartCornerProperty:
        showFlags({m_startCorner, m_startCornerCaption}, flags);
        break;
    case DirectionProperty:
        showFlags({m_direction, m_directionCaption}, flags);
        break;
    default:
        break;
    }
}

// The start corners are particular to the grid, so their icons are set here, chosen by the data of
// the segment and not by its place.
void RectangularArrayCreationPropertyWidget::updateIcons()
{
    using namespace array_creation_property_widget_detail;
    setDirectionIcons();
    for (int i = 0; i < m_startCorner->count(); ++i)
        m_startCorner->setSegmentIcon(i, startCornerIcon(this, m_startCorner->segmentData(i).toInt()));
}

void RectangularArrayCreationPropertyWidget::retranslateUi()
{
    using namespace array_creation_property_widget_detail;
    m_title->setText(tr("Grid"));
    m_xCaption->setText(tr("X"));
    m_yCaption->setText(tr("Y"));
    m_columnsCaption->setText(tr("Grid X"));
    m_rowsCaption->setText(tr("Grid Y"));
    m_xSpacingCaption->setText(tr("X spacing"));
    m_ySpacingCaption->setText(tr("Y spacing"));
    m_startCornerCaption->setText(tr("Start corner"));
    // The shared texts come from the base; the tool tips below are added here because the circle
    // has no start corner.
    retranslateCommon();
    for (int i = 0; i < m_startCorner->count(); ++i)
        m_startCorner->setSegmentToolTip(i, startCornerText(m_startCorner->segmentData(i).toInt()));
}
