/*
 * Tests the array creation page, its grid and circle sub-pages and the tool's property model
 * against each other, in both directions. The first fixture has a bare engine: values put into the
 * model must appear in the editors, and edits must reach the model normalised, snapped or cut to
 * whole millimetres. The grid page shows a corner while the model stores a point half an extent
 * away, so many expectations are worked out from that offset. The second fixture runs the real
 * tool inside the state machine, where events are queued and must be flushed before a state can be
 * checked, and edits land on the tool's undo stack.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidgetAction>

#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "korvel_widgets/input/delta_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "fixture_painter_test_support.h"
#include "kit_test_support.h"
#include "models/zelvo_application_models.h"
#include "property_model_test_support.h"
#include "plan_tools/array_creation_tool.h"
#include "plan_tools/array_creation_tool_undo_framework.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "review_pictures.h"
#include "ru_dev/operations/space_operations.h"
#include "widgets/properties/array_creation_property_widget.h"
#include "widgets/properties/array_creation_widget.h"
#include "widgets/properties_widget.h"
#include "appengine/zelvo_length_strategy.h"
#include "widgets/zelvo_segmented_control.h"

namespace array_creation_widget_test {
namespace {

using namespace FixtureArray;
using Flags = AbstractPropertyModel::Flags;
// Both bits together make an editor shown and usable. The tests also send Visible alone, which
// shows it greyed out, and an empty Flags(), which hides it.
constexpr Flags EDITABLE = Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

TEST(ArrayCreationAngles, RotationBoxAnglesComeIntoOneTurnAndFixtureAnglesSnapToQuarterTurns)
{
    const struct
    {
        // Whole turns are added or taken away until the angle lies in 0 to 359. For example -450 +
        // 720 = 270, and 360 itself becomes 0.
        int angle;
        int normalised;
    } angles[] = {{-90, 270}, {-360, 0}, {400, 40}, {0, 0}, {359, 359}, {360, 0}, {-1, 359}, {-720, 0}, {-450, 270}};
    for (const auto& row : angles)
        EXPECT_EQ(ArrayCreationPropertyWidget::normaliseAngle(row.angle), row.normalised) << row.angle;

    const struct
    {
        // The nearest multiple of 90, with the halfway point going up: 44 gives 0, 45 gives 90.
        // The result is not wrapped, so 315 to 359 give 360 and a caller that needs one turn must
        // still reduce it.
        int angle;
        int snapped;
    } snaps[] = {{44, 0}, {45, 90}, {359, 360}, {0, 0}, {134, 90}, {135, 180}, {270, 270}, {314, 270}, {315, 360}};
    for (const auto& row : snaps)
        EXPECT_EQ(ArrayCreationPropertyWidget::snapFixtureAngle(row.angle), row.snapped) << row.angle;
}

class ArrayCreationWidgetTest : public property_model_test::EngineModelTest
{
protected:
    void SetUp() override
    {
        model = engine.workspaceServices().arrayCreationToolPropertyModel();
        // Whole millimetres in the boxes, so that a shown corner is the exact one.
        engine.workspaceServices().lengthStrategy()->setUnit(Korvel::LengthUnit::Millimeters);
        // The unit is set before the widget is built, so the length boxes start out in millimetres
        // and the tests can compare their values with model values directly.
        widget = std::make_unique<ArrayCreationWidget>(engine.editingContext(), engine.workspaceServices());
        widget->resize(320, 720);
        widget->show();
        grid = widget->gridPage();
        circle = widget->circlePage();
    }
    // The widget was built on the engine's context and services, so it goes first, while the
    // engine still exists.
    void TearDown() override { widget.reset(); }

    // The array of the grid tests: 4 by 2 fixtures of 100 by 50 with spacings of 20 and 10,
    // turned by the angle, its half extent measured from (1000, 800).
    void setGrid(uint angle)
    {
        // All five properties go in as one change and overwrite whatever an earlier edit left, so
        // a loop can call this to start each row from the same grid. Full extent: 4 * 100 + 3 * 20
        // = 460 by 2 * 50 + 10 = 110, hence the half extent of (230, 55).
        model->applyChanges({{ElementSizeProperty, QSize(100, 50)},
                             {LocalPositionProperty, QPointF(1000, 800)},
                             {SizeProperty, QSize(4, 2)},
                             {SpacingProperty, QSizeF(20, 10)},
                             {AngleProperty, angle}});
    }
    // What the page shows is the grid's first corner, not the stored point. With angle 0 that is
    // (1000 - 230, 800 - 55) = (770, 745).
    QPointF shownCorner() const { return QPointF(grid->xEditor()->value(), grid->yEditor()->value()); }
    QPointF storedPosition() const { return model->value(LocalPositionProperty).toPointF(); }

    // Borrowed from the engine's services; the fixture does not delete it.
    ArrayCreationToolPropertyModel* model = nullptr;
    std::unique_ptr<ArrayCreationWidget> widget;
    // This page and the circle page are taken from the widget, so neither pointer may be used
    // after widget.reset(). A test that builds its own widget has to ask that one for its pages.
    RectangularArrayCreationPropertyWidget* grid = nullptr;
    CircularArrayCreationPropertyWidget* circle = nullptr;
};

TEST_F(ArrayCreationWidgetTest, AnglesAreSentNormalisedAndFixtureAnglesSnapped)
{
    // The casts give the list one element type, so that the loop can run the same checks on both
    // pages through their common base.
    for (ArrayCreationPropertyWidget* page : {static_cast<ArrayCreationPropertyWidget*>(grid),
                                              static_cast<ArrayCreationPropertyWidget*>(circle)}) {
        SCOPED_TRACE(page->objectName().toStdString());
        const struct
        {
            int typed;
            uint sent;
        } angles[] = {{-90, 270}, {45, 45}, {-360, 0}, {180, 180}};
        for (const auto& row : angles) {
            // Setting the box stands for typing. The box accepts negative angles and the page
            // normalises them on the way to the model, which holds an unsigned angle.
            page->angleEditor()->setValue(row.typed);
            EXPECT_EQ(model->value(AngleProperty).toUInt(), row.sent) << row.typed;
        }

        const struct
        {
            // Here the angle goes through three stages: typed, stored and shown again. -100 is 260
            // within one turn, and the nearest quarter turn to that is 270.
            int typed;
            uint stored;
            int shown;
        } fixtureAngles[] = {
            {44, 0, 0},
            {45, 90, 90},
            {-100, 270, 270},
            // Snapped to a full turn, which the model keeps as 0 and the box shows as 0°.
            {359, 0, 0},
            {134, 90, 90},
        };
        for (const auto& row : fixtureAngles) {
            page->fixtureAngleEditor()->setValue(row.typed);
            EXPECT_EQ(model->value(FixtureAngleProperty).toUInt(), row.stored) << row.typed;
            // The box must not keep the typed number: after 45 is typed the model holds 90, and
            // the box has to jump to 90 as well.
            EXPECT_EQ(page->fixtureAngleEditor()->value(), row.shown) << row.typed;
        }
        EXPECT_EQ(page->fixtureAngleEditor()->singleStep(), 90);
    }
    // The last row of the table, 134, left 90 behind. The text check adds the degree sign, which
    // value() does not include.
    EXPECT_EQ(circle->fixtureAngleEditor()->text(), QStringLiteral("90°"));
}

TEST_F(ArrayCreationWidgetTest, TheCanvasBoundsTheCirclesPositionAndRadius)
{
    model->applyValue(CanvasSizeProperty, QSize(3000, 2000));
    EXPECT_EQ(circle->xEditor()->minimum(), 0.0);
    EXPECT_EQ(circle->xEditor()->maximum(), 3000.0);
    EXPECT_EQ(circle->yEditor()->minimum(), 0.0);
    EXPECT_EQ(circle->yEditor()->maximum(), 2000.0);
    // No ring has a radius of none: the least is one step of the unit's last digit.
    EXPECT_EQ(circle->radiusEditor()->minimum(), 1.0);
    // The largest ring is half the shorter side of the canvas, here 2000 / 2.
    EXPECT_EQ(circle->radiusEditor()->maximum(), 1000.0);
    // An odd extent: half of it, whole millimetres.
    model->applyValue(CanvasSizeProperty, QSize(2001, 4000));
    // The shorter side is now the width: 2001 / 2 = 1000.5, and the fraction is dropped.
    EXPECT_EQ(circle->radiusEditor()->maximum(), 1000.0);
    // The grid's corner lies within one extent of the canvas round it.
    EXPECT_EQ(grid->xEditor()->minimum(), -2001.0);
    // The range runs from one extent before the canvas to one extent past its far edge: -2001 to
    // 2001 + 2001 = 4002, and for y -4000 to 4000 + 4000 = 8000.
    EXPECT_EQ(grid->xEditor()->maximum(), 4002.0);
    EXPECT_EQ(grid->yEditor()->minimum(), -4000.0);
    EXPECT_EQ(grid->yEditor()->maximum(), 8000.0);
    // Before a canvas is known nothing is bounded anew.
    model->applyValue(CanvasSizeProperty, QSize());
    // A default QSize is invalid, with both sides -1. Taking it as a real extent would give a
    // senseless range, so the limits of the last valid canvas stay.
    EXPECT_EQ(circle->radiusEditor()->maximum(), 1000.0);

    // A radius the range cut shows whole again once the canvas grows.
    model->applyValue(RadiusProperty, 2500.0);
    // The canvas limit is still 1000, so the box can show no more than that while the model holds
    // 2500. If the clamped value were sent back, the radius would be lost.
    EXPECT_EQ(circle->radiusEditor()->value(), 1000.0);
    model->applyValue(CanvasSizeProperty, QSize(8000, 6000));
    // The new limit is 6000 / 2 = 3000, so 2500 fits again.
    EXPECT_EQ(circle->radiusEditor()->value(), 2500.0);
    EXPECT_EQ(model->value(RadiusProperty).toDouble(), 2500.0) << "showing never edits";
}

// The radius box runs from the least ring its unit shows, one step of the last digit in
// whole millimetres, and follows a change of the unit.
TEST_F(ArrayCreationWidgetTest, TheRadiusBoxBeginsAtTheLeastRingItsUnitShows)
{
    model->applyValue(CanvasSizeProperty, QSize(8000, 6000));
    const struct
    {
        Korvel::LengthUnit unit;
        // Expected minimum in whole millimetres, whatever the unit. A hundredth of a foot is 3.048
        // mm and gives 3; one inch is 25.4 mm and gives 25.
        double least;
    } units[] = {
        {Korvel::LengthUnit::Centimeters, 1}, {Korvel::LengthUnit::Meters, 1}, {Korvel::LengthUnit::Feet, 3},
        {Korvel::LengthUnit::Inches, 25},     {Korvel::LengthUnit::Millimeters, 1},
    };
    for (const auto& row : units) {
        SCOPED_TRACE(int(row.unit));
        engine.workspaceServices().lengthStrategy()->setUnit(row.unit);
        EXPECT_EQ(circle->radiusEditor()->minimum(), row.least);
        // The upper limit is held in millimetres too, so it stays at half of 6000 in each unit.
        EXPECT_EQ(circle->radiusEditor()->maximum(), 3000.0);
        // What the box shows as its least is a ring the tool takes.
        const KorvelDoubleSpinBox* box = circle->radiusEditor()->spinBox();
        // The inner spin box counts in the shown unit, unlike the editor around it, so its minimum
        // is converted first. If it rounded to 0 mm, the box would offer a radius that stands for
        // no ring.
        EXPECT_GT(std::round(Korvel::toMillimetres(box->minimum(), row.unit)), 0.0) << box->minimum();
    }
}

TEST_F(ArrayCreationWidgetTest, ResizingTheGridKeepsTheShownCornerAndMovesTheStoredPointInOneChange)
{
    model->applyValue(CanvasSizeProperty, QSize(8000, 6000));
    const struct
    {
        const char* what;
        uint angle;
        // The edit takes the page as an argument, so the table needs no captures, and
        // std::function lets different lambdas share one column.
        std::function<void(RectangularArrayCreationPropertyWidget*)> edit;
        // The corner has to be the same before and after the edit, so one column serves both
        // checks. The stored point is that corner plus the new half extent: five columns are 5 *
        // 100 + 4 * 20 = 580 wide, so 770 + 290 = 1060.
        QPointF corner;
        QPointF stored;
    } rows[] = {
        // The half extent of the base grid is (230, 55).
        {"four to five columns", 0, [](auto* page) { page->columnsEditor()->setValue(5); }, {770, 745}, {1060, 800}},
        {"two to three rows", 0, [](auto* page) { page->rowsEditor()->setValue(3); }, {770, 745}, {1000, 830}},
        {"x spacing 40", 0, [](auto* page) { page->submitBatch(XSpacingProperty, 40.0); }, {770, 745}, {1030, 800}},
        {"fixture width 150", 0, [](auto* page) { page->submitLength(ElementWidthProperty, 150); }, {770, 745},
         {1100, 800}},
        // A quarter turn turns the half extent to (-55, 230), and (-55, 290) with five columns.
        {"five columns, turned", 90, [](auto* page) { page->columnsEditor()->setValue(5); }, {1055, 570},
         {1000, 860}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        setGrid(row.angle);
        EXPECT_EQ(shownCorner(), row.corner);
        // The spy starts after setGrid, whose own change would otherwise be counted along with the
        // edit.
        QSignalSpy changes(model, &ArrayCreationToolPropertyModel::multipleValuesChanged);
        row.edit(grid);
        // Two separate changes would let listeners see the new size with the old point for a
        // moment, and the shown corner would jump.
        EXPECT_EQ(changes.count(), 1) << "the edit and the new point are one change";
        EXPECT_EQ(storedPosition(), row.stored);
        EXPECT_EQ(shownCorner(), row.corner);
    }
    EXPECT_EQ(model->value(ColumnsProperty).toUInt(), 5u);

    // Moving the corner stores the point it is measured from.
    setGrid(0);
    // This goes through the inner spin box, as a user's edit would. It counts in the shown unit,
    // so adding 30 means 30 mm only because SetUp chose millimetres.
    grid->xEditor()->spinBox()->setValue(grid->xEditor()->spinBox()->value() + 30);
    EXPECT_EQ(storedPosition(), QPointF(1030, 800)) << "30 mm further right";
    EXPECT_EQ(shownCorner(), QPointF(800, 745));

    // Without a change nothing is staged and nothing announced.
    QSignalSpy none(model, &ArrayCreationToolPropertyModel::multipleValuesChanged);
    // The grid already has four columns since setGrid(0), so this submits the value the model
    // holds.
    grid->submitBatch(ColumnsProperty, 4u);
    EXPECT_EQ(none.count(), 0);
}

TEST_F(ArrayCreationWidgetTest, CircleEditsReachTheModel)
{
    model->applyValue(CanvasSizeProperty, QSize(8000, 6000));
    // The fraction is cut, not rounded: rounding 120.7 would give 121.
    circle->submitLength(ElementWidthProperty, 120.7);
    EXPECT_EQ(model->value(ElementWidthProperty).toUInt(), 120u) << "cut to whole millimetres";
    circle->submitLength(ElementHeightProperty, 80.2);
    EXPECT_EQ(model->value(ElementHeightProperty).toUInt(), 80u);
    EXPECT_EQ(circle->widthEditor()->value(), 120.0) << "the page shows what the model keeps";

    circle->xEditor()->spinBox()->setValue(1500);
    circle->yEditor()->spinBox()->setValue(900);
    EXPECT_EQ(model->value(LocalPositionProperty).toPointF(), QPointF(1500, 900)) << "the circle's X and Y are its centre";
    circle->radiusEditor()->spinBox()->setValue(600);
    EXPECT_EQ(model->value(RadiusProperty).toDouble(), 600.0);
    // The circle has no rows and columns of its own: its count is stored as the column count,
    // which is also the width of SizeProperty.
    circle->countEditor()->setValue(12);
    EXPECT_EQ(model->value(ColumnsProperty).toUInt(), 12u);
    EXPECT_EQ(model->value(SizeProperty).toSize().width(), 12);
    EXPECT_EQ(circle->countEditor()->maximum(), 2000);
    EXPECT_EQ(circle->countEditor()->minimum(), 1);
    // With keyboard tracking on, typing 12 would first report 1 and the model would take a ring of
    // one fixture on the way.
    EXPECT_FALSE(circle->countEditor()->keyboardTracking());

    circle->shapeEditor()->setCurrentIndex(1);
    // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex, so the
    // test sends the signal itself.
    emit circle->shapeEditor()->activated(1);
    EXPECT_EQ(model->value(FixtureShapeProperty).toUInt(), 1u);
    EXPECT_EQ(circle->shapeEditor()->itemText(1), QStringLiteral("Round"));
    EXPECT_EQ(grid->shapeEditor()->currentIndex(), 1) << "the other page follows the model too";
}

TEST_F(ArrayCreationWidgetTest, ThePagesFollowTheModelsValuesAndFlags)
{
    model->applyChanges({{FixtureShapeProperty, 1u},
                         {SizeProperty, QSize(6, 3)},
                         {XSpacingProperty, 25.0},
                         {FixtureAngleProperty, 270u},
                         {StartCornerProperty, 12u},
                         {DirectionProperty, int(VerticalParallel)}});
    EXPECT_EQ(grid->columnsEditor()->value(), 6);
    EXPECT_EQ(grid->rowsEditor()->value(), 3);
    EXPECT_EQ(grid->xSpacingEditor()->value(), 25.0);
    EXPECT_EQ(grid->shapeEditor()->currentIndex(), 1);
    EXPECT_EQ(grid->fixtureAngleEditor()->value(), 270);
    EXPECT_EQ(grid->startCornerEditor()->currentData().toUInt(), 12u);
    EXPECT_EQ(grid->directionEditor()->currentIndex(), 3);
    EXPECT_EQ(circle->countEditor()->value(), 6);
    // Both pages listen to one direction property, but each has segments only for its own
    // directions. A value it has no segment for leaves it with nothing selected, not with a wrong
    // choice.
    EXPECT_EQ(circle->directionEditor()->currentIndex(), -1) << "no circle segment is a vertical scan";

    model->applyValue(DirectionProperty, int(Anticlockwise));
    EXPECT_EQ(circle->directionEditor()->currentData().toInt(), int(Anticlockwise));
    EXPECT_EQ(grid->directionEditor()->currentIndex(), -1);

    // Picking segments sends their data; the grid's direction is its segment's index.
    grid->startCornerEditor()->setCurrentIndex(grid->startCornerEditor()->findData(9));
    EXPECT_EQ(model->value(StartCornerProperty).toUInt(), 9u);
    grid->directionEditor()->setCurrentIndex(1);
    EXPECT_EQ(model->value(DirectionProperty).toInt(), int(VerticalSnake));

    // Flags: bit 0 enables the editor, bit 1 shows it and its caption.
    emit model->flagsChanged(StartCornerProperty, Flags());
    // The flag signals are emitted by hand, so only the page's reaction is tested. isVisibleTo
    // ignores hidden parents, which matters for the circle page: it lies behind the grid in the
    // stack and isVisible would be false there in any case.
    EXPECT_FALSE(grid->startCornerEditor()->isVisibleTo(grid));
    emit model->flagsChanged(RowsProperty, Flags(AbstractPropertyModel::Visible));
    EXPECT_TRUE(grid->rowsEditor()->isVisibleTo(grid));
    EXPECT_FALSE(grid->rowsEditor()->isEnabled());
    EXPECT_TRUE(circle->radiusEditor()->isVisibleTo(circle)) << "the radius row takes the rows' flags";
    EXPECT_FALSE(circle->radiusEditor()->isEnabled());
    emit model->flagsChanged(RowsProperty, Flags());
    EXPECT_FALSE(circle->radiusEditor()->isVisibleTo(circle));
    emit model->flagsChanged(RadiusProperty, EDITABLE);
    EXPECT_FALSE(circle->radiusEditor()->isVisibleTo(circle)) << "the radius's own flags are not followed";
    emit model->flagsChanged(XSpacingProperty, Flags());
    EXPECT_TRUE(grid->xSpacingEditor()->isVisibleTo(grid)) << "the spacing rows always show";
}

TEST_F(ArrayCreationWidgetTest, TheSpaceListOffersTheSpacesThatHoldTheArray)
{
    int32_t hall = -1;
    int32_t stage = -1;
    inContext([&] {
        hall = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 4000, 3000)), -1);
        // The stage is a child of the hall and lies inside it, so an array placed in the stage is
        // held by both spaces.
        stage = PellixOperations::createSpace(QPointF(100, 100), QPolygonF(QRectF(0, 0, 500, 500)), hall);
    });
    // The application models are filled once both spaces exist, before the property model is asked
    // for the choice of spaces.
    engine.workspaceServices().applicationModels()->populate();
    model->applyValue(SpaceProperty, uint(stage));
    // One fixture inside the stage, which lies in the hall.
    model->applyValue(LocalPositionProperty, QPointF(50, 50));
    QComboBox* spaces = grid->spaceEditor();
    ASSERT_GE(spaces->currentIndex(), 0);
    // The role after Qt::UserRole carries the space's id. The row number says nothing about which
    // space it is.
    EXPECT_EQ(spaces->itemData(spaces->currentIndex(), Qt::UserRole + 1).toInt(), stage);
    EXPECT_EQ(circle->spaceEditor()->model(), spaces->model()) << "both pages list the model's choice";
    EXPECT_EQ(spaces->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);

    const int hallRow = spaces->findData(hall, Qt::UserRole + 1);
    ASSERT_GE(hallRow, 0) << "the hall holds the array too";
    emit spaces->activated(hallRow);
    EXPECT_EQ(model->value(SpaceProperty).toInt(), hall);
    // Emitting the signal does not move the combo box. The index changes only because the pick
    // went to the model and came back.
    EXPECT_EQ(spaces->currentIndex(), hallRow);

    grid->updateEditor(SpaceProperty, 29u);
    EXPECT_EQ(spaces->currentIndex(), -1) << "a space the list lacks selects nothing";
}

TEST_F(ArrayCreationWidgetTest, TheShapeSwitchFollowsTheModelAndTheToolBarHoldsTheModesActions)
{
    FixtureArrayPainterState* painter = engine.editingContext().stateMachine()->fixtureArrayPainter();
    ZelvoSegmentedControl* shapes = widget->shapeSwitch();
    ASSERT_EQ(widget->leadingActions().size(), 3);
    EXPECT_EQ(widget->leadingActions()[0], painter->commitAction());
    EXPECT_EQ(widget->leadingActions()[1], painter->cancelAction());
    EXPECT_TRUE(widget->leadingActions()[0]->toolTip().contains(QStringLiteral("Commit the array")));
    EXPECT_TRUE(widget->leadingActions()[1]->toolTip().contains(QStringLiteral("Discard the array")));
    auto* switchAction = qobject_cast<QWidgetAction*>(widget->leadingActions()[2]);
    ASSERT_NE(switchAction, nullptr);
    // The switch travels to the tool bar inside a QWidgetAction, so it can stand in the same list
    // as the two plain actions.
    EXPECT_EQ(switchAction->defaultWidget(), shapes);
    EXPECT_TRUE(widget->trailingActions().isEmpty());

    ASSERT_EQ(shapes->count(), 2);
    EXPECT_EQ(shapes->segmentData(0).toInt(), 0);
    EXPECT_EQ(shapes->segmentData(1).toInt(), 1);
    EXPECT_EQ(shapes->segments()[0].toolTip, QStringLiteral("Rectangle"));
    EXPECT_EQ(shapes->segments()[1].toolTip, QStringLiteral("Circle"));
    EXPECT_EQ(shapes->currentIndex(), 0);
    EXPECT_EQ(widget->pages()->currentIndex(), ArrayCreationWidget::GRID_PAGE);
    EXPECT_EQ(widget->pages()->widget(ArrayCreationWidget::GRID_PAGE), grid);
    EXPECT_EQ(widget->pages()->widget(ArrayCreationWidget::CIRCLE_PAGE), circle);

    QSignalSpy picked(shapes, &SegmentedControl::currentIndexChanged);
    // Only the signal is sent, so this checks how the switch and the page stack respond to it.
    emit model->valueChanged(ShapeProperty, 1);
    EXPECT_EQ(shapes->currentIndex(), 1);
    EXPECT_EQ(widget->pages()->currentIndex(), ArrayCreationWidget::CIRCLE_PAGE);
    // A pick on the switch asks the tool to change its shape. If showing a value also counted as a
    // pick, each change of the model would come back as a new request.
    EXPECT_EQ(picked.count(), 0) << "showing the model's shape is no pick";
    widget->setCurrentShape(0);
    EXPECT_EQ(widget->pages()->currentIndex(), ArrayCreationWidget::GRID_PAGE);

    emit model->flagsChanged(ShapeProperty, Flags(AbstractPropertyModel::Visible));
    EXPECT_FALSE(shapes->isEnabled());
    emit model->flagsChanged(ShapeProperty, EDITABLE);
    EXPECT_TRUE(shapes->isEnabled());

    const QStringList directions = {QStringLiteral("Horizontal snake"), QStringLiteral("Vertical snake"),
                                    QStringLiteral("Horizontal parallel"), QStringLiteral("Vertical parallel")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid->directionEditor()->segments()[size_t(i)].toolTip, directions[i]);
    EXPECT_EQ(circle->directionEditor()->segments()[1].toolTip, QStringLiteral("Anticlockwise"));
    EXPECT_EQ(grid->startCornerEditor()->segments()[1].toolTip, QStringLiteral("Top right corner"));
    EXPECT_EQ(grid->startCornerEditor()->segmentData(1).toInt(), 9);
}

// The pages as the properties panel shows them, filled, in both themes at 96 DPI.
TEST_F(ArrayCreationWidgetTest, ArrayCreationPagesPicture)
{
    int32_t room = -1;
    inContext([&] {
        room = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 8000, 6000)), -1);
        auto space = Archive::edit<Space>(Archive::ObjectId(room));
        space->userId.setName(QStringLiteral("Main hall"));
    });
    engine.workspaceServices().applicationModels()->populate();
    // The fixture's widget goes first, and with it the grid and circle pointers. From here on the
    // pages come from the widget made for each theme.
    widget.reset();
    kit_test::forEachTheme([&](const QString& theme) {
        auto page = std::make_unique<ArrayCreationWidget>(engine.editingContext(), engine.workspaceServices());
        PropertiesContainerWidget container(page.get());
        container.resize(PropertiesWidget::panelWidth(container.style()), 760);
        container.show();
        // The canvas comes before the radius, as it sets the limit: half of 6000 is 3000, so the
        // 1500 applied below is shown uncut.
        model->applyValue(CanvasSizeProperty, QSize(8000, 6000));
        model->applyValue(SpaceProperty, uint(room));
        setGrid(15);
        // These must follow setGrid, which would put the x spacing back to 20. They also replace
        // the Clockwise that the previous theme's pass left in the model.
        model->applyChanges({{XSpacingProperty, 250.0}, {FixtureAngleProperty, 90u}, {StartCornerProperty, 3u},
                             {DirectionProperty, int(HorizontalSnake)}, {RadiusProperty, 1500.0}});
        QApplication::processEvents();
        EXPECT_FALSE(page->gridPage()->xEditor()->spinBox()->text().isEmpty());
        korvel::test::saveReviewPicture(&container, QStringLiteral("array_creation_grid_") + theme);
        // The signal alone turns the page to the circle; it does not write a shape into the model.
        emit model->valueChanged(ShapeProperty, 1);
        model->applyValue(DirectionProperty, int(Clockwise));
        QApplication::processEvents();
        korvel::test::saveReviewPicture(&container, QStringLiteral("array_creation_circle_") + theme);
        // The container was given the raw page and, being declared later, is destroyed first.
        // Without the release the unique_ptr would then delete the page after it.
        page.release();
    });
}

// While an array is painted: the page's edits become steps of the tool's own history once the
// first drawing is done, and the switch takes the tool to the circle.
class ArrayCreationWidgetPaintingTest : public fixture_painter_test::FixturePainterTest
{
protected:
    void SetUp() override
    {
        FixturePainterTest::SetUp();
        // A failed ASSERT in the base class ends only the base's SetUp, so it is checked here
        // before the engine and scene are used.
        if (HasFatalFailure())
            return;
        engine->workspaceServices().lengthStrategy()->setUnit(Korvel::LengthUnit::Millimeters);
        model = engine->workspaceServices().arrayCreationToolPropertyModel();
        tool = std::make_unique<ArrayCreationTool>(engine->editingContext(), engine->workspaceServices(),
                                                   engine->canvasServices().fixturePainter(), scene.get());
        framework = tool->undoFramework();
        widget = std::make_unique<ArrayCreationWidget>(engine->editingContext(), engine->workspaceServices());
        widget->show();
    }
    void TearDown() override
    {
        // An array still being painted is ended first, while the tool and its framework exist, and
        // the flush lets the machine leave the state. The machine is tested for null because SetUp
        // can stop early.
        if (machine && machine->fixtureArrayPainter()->active()) {
            framework->postEnding();
            flush();
        }
        widget.reset();
        tool.reset();
        // Events still in the queue are delivered now, before the base class takes down what they
        // may refer to.
        QCoreApplication::sendPostedEvents();
        FixturePainterTest::TearDown();
    }

    static std::unique_ptr<QGraphicsSceneMouseEvent> sceneEvent(QEvent::Type type, const QPointF& at)
    {
        auto event = std::make_unique<QGraphicsSceneMouseEvent>(type);
        event->setScenePos(at);
        // Press point and current point are the same, so a handler that compares them sees no drag
        // within the event itself.
        event->setButtonDownScenePos(Qt::LeftButton, at);
        event->setButton(Qt::LeftButton);
        return event;
    }

    // The fixture painter turns into the array painter at the point and draws a grid of 4
    // by 3 spots of 20 by 10, which is the first step of the tool's history.
    void paintGrid(const QPointF& at)
    {
        painter->startFromLibrary(fixture_commands_test::SPOT_KEY, false);
        flush();
        painter->moveTo(at, {});
        // Posting only queues the event. The state is entered during the flush, so active() cannot
        // be checked before it.
        machine->postEvent(new ActivateFixtureArrayPainterEvent());
        flush();
        ASSERT_TRUE(machine->fixtureArrayPainter()->active());
        model->applyValue(ElementSizeProperty, QSize(20, 10));
        tool->beginFromFixturePainter(space);
        // The drag is measured from the point the tool itself settled on, not from the position
        // passed in.
        const QPointF anchor = model->value(GlobalPositionProperty).toPointF();
        // The drag covers 70 / 20 = 3.5 widths and 25 / 10 = 2.5 heights, and the fixtures only
        // partly reached count too: 4 by 3. The temporary event lives until the end of the
        // statement, so the pointer stays valid during the call.
        tool->mouseMoved(sceneEvent(QEvent::GraphicsSceneMouseMove, anchor + QPointF(70, 25)).get());
        tool->mouseReleased(sceneEvent(QEvent::GraphicsSceneMouseRelease, anchor + QPointF(70, 25)).get());
        // ASSERT needs a function returning void, and a failure leaves only this helper; the
        // calling test goes on.
        ASSERT_EQ(stack().count(), 1);
    }

    QUndoStack& stack() const { return *framework->stack(); }
    QPointF shownCorner() const
    {
        return QPointF(widget->gridPage()->xEditor()->value(), widget->gridPage()->yEditor()->value());
    }

    ArrayCreationToolPropertyModel* model = nullptr;
    std::unique_ptr<ArrayCreationTool> tool;
    // Obtained from the tool, so it is used only before tool.reset().
    ArrayCreationToolUndoFramework* framework = nullptr;
    std::unique_ptr<ArrayCreationWidget> widget;
};

TEST_F(ArrayCreationWidgetPaintingTest, EditsBecomeStepsOfTheToolAndTheSwitchEntersTheCircle)
{
    paintGrid(QPointF(100, 100));
    RectangularArrayCreationPropertyWidget* grid = widget->gridPage();
    EXPECT_EQ(grid->columnsEditor()->value(), 4);
    EXPECT_EQ(grid->rowsEditor()->value(), 3);
    const QPointF corner = shownCorner();
    // Taken after the grid is drawn, so the later comparison covers just the edits and the undo.
    const std::string project = state();

    grid->columnsEditor()->setValue(6);
    ASSERT_EQ(stack().count(), 2);
    EXPECT_EQ(stack().command(1)->text(), QStringLiteral("Set Array Property Values")) << "size and point in one step";
    EXPECT_EQ(model->value(ColumnsProperty).toUInt(), 6u);
    EXPECT_EQ(shownCorner(), corner);
    stack().undo();
    EXPECT_EQ(model->value(ColumnsProperty).toUInt(), 4u);
    EXPECT_EQ(grid->columnsEditor()->value(), 4) << "the page follows the undo";
    EXPECT_EQ(shownCorner(), corner);

    grid->angleEditor()->setValue(-90);
    // Still two, not three: undo keeps the command on the stack for redo, and pushing a new one
    // drops it. The angle step takes the place of the columns step.
    ASSERT_EQ(stack().count(), 2);
    // Turning the array changes a single property and moves no stored point, so the step carries
    // that property's name.
    EXPECT_EQ(stack().command(1)->text(), QStringLiteral("Set Array Property: Angle"));
    EXPECT_EQ(model->value(AngleProperty).toUInt(), 270u);
    EXPECT_EQ(state(), project) << "the tool's steps leave the project alone";

    EXPECT_EQ(widget->shapeSwitch()->currentIndex(), 0);
    // Unlike showing a value from the model, this counts as a pick. It leads to a state change
    // that takes effect with the flush, so the page is checked after it.
    widget->shapeSwitch()->setCurrentIndex(1);
    flush();
    EXPECT_TRUE(machine->circularFixtureArrayPainter()->active());
    EXPECT_EQ(widget->pages()->currentIndex(), ArrayCreationWidget::CIRCLE_PAGE);
    // The circle page starts with one of its own directions selected, although a grid was being
    // drawn just before.
    EXPECT_EQ(widget->circlePage()->directionEditor()->currentData().toInt(), int(Clockwise));
    // And back: entering the rectangle painting state brings the grid.
    widget->shapeSwitch()->setCurrentIndex(0);
    flush();
    EXPECT_TRUE(machine->rectangularFixtureArrayPainter()->active());
    EXPECT_EQ(widget->pages()->currentIndex(), ArrayCreationWidget::GRID_PAGE);
}

} // namespace
} // namespace array_creation_widget_test
