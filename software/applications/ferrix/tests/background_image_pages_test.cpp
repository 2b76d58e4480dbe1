// The scale and crop pages of a background image in a helper over a scratch project: the
// image editing scene under real mouse events through the pages' views, the spin boxes,
// Escape during a drag, and the element the edit commits.
#include <gtest/gtest.h>

#include <cmath>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsEllipseItem>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>

#include "background_image_test_support.h"
#include "helpers/configure_canvas/background_image_pages.h"
#include "helpers/configure_canvas/edit_background_element_scene.h"
#include "kit_test_support.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/input/korvel_double_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "review_pictures.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace background_image_pages_test {
namespace {

using namespace background_image_test;
using Property = BackgroundElementPropertyModel::Property;
using Scene = EditBackgroundElementScene;

constexpr HelperPageId scalePageId = 0;
constexpr HelperPageId cropPageId = 1;

// Both pages share one property model and one scene, so a test can change a value by mouse, by
// spin box or through the model and check it in the other two. The members depend on their order:
// each is built from ones declared above it, and destruction runs backwards, so the helper goes
// before the models and the scratch project goes last.
class ImagePagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With millimetres as the canvas unit, a typed 5000 reads back from the model as 5000.0
        // without conversion.
        canvas.setUnits(Korvel::LengthUnit::Millimeters);
        helper.addPage(scalePageId, scalePage);
        helper.addPage(cropPageId, cropPage);
        // Within the 800 x 500 logical pixels of a 1600 x 1000 screen at scale 2.
        helper.setGeometry(0, 0, 780, 490);
        // A fatal failure here also skips the test body, which would otherwise send keys and mouse
        // events to a window that is not active.
        ASSERT_TRUE(kit_test::showActive(&helper));
        helper.showPage(scalePageId);
        QApplication::processEvents();
    }

    // A new image in the pages, shown at a quarter of its size with its top-left corner
    // near the view's.
    void open(const QString& file, HelperPageId pageId, double zoom = 25)
    {
        // The order matters: the action starts the new element, the path gives it an image, and
        // the page must be current before view() is asked for, since view() picks by the current
        // page.
        model.addAction()->trigger();
        properties.setValue(Property::FilePath, file);
        helper.showPage(pageId);
        QApplication::processEvents();
        PlanView* shown = view();
        shown->transformController()->setZoom(zoom);
        QApplication::processEvents();
        const double scale = zoom / 100;
        // centerOn() takes the scene point for the middle of the viewport. At zoom 25 a viewport
        // 600 wide shows 2400 image pixels, so centring on 1200 - 40 = 1160 asks for -40 at the
        // left edge. That margin of 10 screen pixels lets a drag start outside the image.
        shown->centerOn(shown->viewport()->width() / 2.0 / scale - 40, shown->viewport()->height() / 2.0 / scale - 40);
        QApplication::processEvents();
    }
    PlanView* view() const
    {
        // Any current page other than the scale page counts as the crop page.
        return helper.currentPage() == scalePage ? scalePage->view() : cropPage->view();
    }
    QWidget* viewport() const { return view()->viewport(); }
    // The result is a whole screen pixel, so at zoom 25 it stands for about 4 image pixels.
    // Expectations after a mouse gesture therefore compare with seen(), not with the point that
    // was asked for.
    QPoint at(QPointF imagePoint) const { return view()->mapFromScene(imagePoint); }
    // Where the pixel under an image point lies in the image, as the scene sees it.
    QPointF seen(QPointF imagePoint) const { return view()->mapToScene(at(imagePoint)); }
    // A step beside the point first: Qt drops a move to where the pointer already is.
    void hover(QPointF p)
    {
        QTest::mouseMove(viewport(), at(p) + QPoint(1, 1));
        QTest::mouseMove(viewport(), at(p));
    }
    // Presses at the first point, moves in four equal steps and releases at the last. From x 20 to
    // 220 the moves go to 70, 120, 170 and 220, so the scene gets intermediate positions as from a
    // real pointer.
    void drag(QPointF from, QPointF to, bool escape = false)
    {
        hover(from);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, at(from));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(viewport(), at(from + (to - from) * i / 4));
        // Escape arrives while the button is still down. The release below is sent all the same,
        // so a cancelled drag must also survive the release without taking effect.
        if (escape)
            QTest::keyClick(viewport(), Qt::Key_Escape);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at(to));
    }
    // Read from the property model rather than from the scene's items, so the tests check what
    // would be committed.
    QLineF line() const { return properties.scaleLine(); }
    QRect crop() const { return properties.clipRect(); }

    ScratchProjectDatabase database;
    ImageFiles files;
    // Written during construction, so files has to be declared above. The tests rely on the sizes:
    // 400 x 300 here and 1000 x 800 for the larger one.
    QString plan = files.write(QStringLiteral("floor.jpg"), QSize(400, 300), QColor(250, 240, 200));
    QString large = files.write(QStringLiteral("site.png"), QSize(1000, 800), QColor(200, 230, 250));
    LocalCanvasModel canvas;
    BackgroundElementPropertyModel properties{&canvas};
    ScratchBackgroundModel model{&properties};
    HelperWidget helper;
    EditBackgroundElementScene* scene = new EditBackgroundElementScene(&properties, &helper);
    SetImageScaleHelperPage* scalePage = new SetImageScaleHelperPage(&helper, &canvas, &properties, scene);
    SetImageClipRectHelperPage* cropPage = new SetImageClipRectHelperPage(&helper, &properties, scene);
};

TEST_F(ImagePagesTest, TheSpinBoxRangesFollowTheImageAndTheCrop)
{
    open(large, cropPageId);
    EXPECT_EQ(cropPage->leftSpinBox()->minimum(), 0);
    // Left stops at 999, the last column of 1000, so that a crop one pixel wide still fits. The
    // width may reach 1000 because left is still 0.
    EXPECT_EQ(cropPage->leftSpinBox()->maximum(), 999);
    EXPECT_EQ(cropPage->topSpinBox()->maximum(), 799);
    EXPECT_EQ(cropPage->widthSpinBox()->maximum(), 1000);

    // Ctrl+A selects the old number, so the typed digits replace it instead of being added to it.
    QTest::keyClick(cropPage->leftSpinBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cropPage->leftSpinBox(), QStringLiteral("200"));
    QTest::keyClick(cropPage->topSpinBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cropPage->topSpinBox(), QStringLiteral("100"));
    // Moving left and top keeps the right and bottom sides in place: 1000 - 200 = 800 wide and 800
    // - 100 = 700 high. No Return is pressed, so typing alone must reach the model.
    EXPECT_EQ(crop(), QRect(200, 100, 800, 700));
    EXPECT_EQ(cropPage->widthSpinBox()->minimum(), 1);
    EXPECT_EQ(cropPage->widthSpinBox()->maximum(), 800);
    EXPECT_EQ(cropPage->heightSpinBox()->maximum(), 700);

    // A width beyond the right edge cannot be typed: the range ends at the edge.
    QTest::keyClick(cropPage->widthSpinBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cropPage->widthSpinBox(), QStringLiteral("950"));
    // QRect::right() is left + width - 1, so 999 is the last column of the image. The check is on
    // the bound, not on an exact width, because how much of 950 gets in is up to the spin box.
    EXPECT_LE(crop().right(), 999);
    // Set through the model this time, so the page has to follow changes it did not make itself.
    // The room left is 1000 - 600 = 400.
    properties.setValue(Property::ClipLeft, 600);
    EXPECT_EQ(cropPage->widthSpinBox()->maximum(), 400);
    EXPECT_EQ(cropPage->widthSpinBox()->value(), crop().width());

    // The longest line that fits is the diagonal of the whole image, about 1280.62 pixels; the
    // crop set above does not shorten it. The tolerance allows for a spin box rounded to two
    // decimals.
    EXPECT_NEAR(scalePage->pixelSpinBox()->maximum(), std::hypot(1000.0, 800.0), 0.01);
    EXPECT_EQ(cropPage->header()->titleLabel()->text(), QStringLiteral("Crop the image"));
    EXPECT_EQ(cropPage->leftSpinBox()->suffix(), QStringLiteral("px"));
    // Reset is the last tool bar action; the crop test below triggers it by that position.
    EXPECT_EQ(cropPage->toolBar()->actions().last()->text(), QStringLiteral("Reset to image size"));
}

TEST_F(ImagePagesTest, TheScaleLineIsDrawnAndTheRealLengthTypedInMillimetres)
{
    open(plan, scalePageId);
    // The scene rectangle equals the image in pixels, so scene coordinates are image coordinates.
    // The points given to drag(), hover() and seen() depend on this.
    EXPECT_EQ(scene->sceneRect(), QRectF(0, 0, 400, 300));
    EXPECT_EQ(scene->mode(), Scene::ScaleMode);
    properties.setValue(Property::PixelLength, 0.0);
    EXPECT_FALSE(scalePage->isValid());
    EXPECT_FALSE(helper.nextButton()->isEnabled());

    // Outside the image nothing is drawn.
    drag({-15, 50}, {100, 50});
    EXPECT_TRUE(line().isNull());
    EXPECT_FALSE(scene->scaleItem()->isVisible());

    drag({20, 40}, {220, 40});
    EXPECT_EQ(line(), QLineF(seen({20, 40}), seen({220, 40})));
    EXPECT_TRUE(scene->scaleItem()->isVisible());
    // The spin box shows the length to two decimals, while the model keeps the full line.
    EXPECT_DOUBLE_EQ(scalePage->pixelSpinBox()->value(), std::round(line().length() * 100) / 100);
    EXPECT_TRUE(scalePage->isValid());

    QTest::keyClick(scalePage->lengthSpinBox()->spinBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(scalePage->lengthSpinBox()->spinBox(), QStringLiteral("5000"));
    QTest::keyClick(scalePage->lengthSpinBox()->spinBox(), Qt::Key_Return);
    EXPECT_EQ(properties.realLength(), 5000.0);
    EXPECT_TRUE(helper.nextButton()->isEnabled());
    // The scale comes from the unrounded line, hence the tight tolerance. A line of 200 pixels for
    // 5000 mm would give 25 mm per pixel.
    EXPECT_NEAR(properties.scale(), 5000.0 / line().length(), 1e-9) << "millimetres per pixel";

    // A handle drags one end; beyond the image it stops at the border.
    const QPointF start = line().p1();
    // Pressing on an end point takes hold of its handle, so the other end stays put. The target x
    // of 500 is cut to the border at 400, while y still follows the pointer.
    drag(line().p2(), {500, 120});
    EXPECT_EQ(line().p1(), start);
    EXPECT_EQ(line().p2(), QPointF(400, seen({500, 120}).y()));
    // The same at the top border: y -40 becomes 0, and x is taken from the pointer.
    drag(line().p1(), {30, -40});
    EXPECT_EQ(line().p1(), QPointF(seen({30, 0}).x(), 0));

    // Escape puts a dragged handle back, and a new line back to the one before it.
    const QLineF before = line();
    // This drag starts on a handle; the next one starts away from both ends and so begins a new
    // line. Escape has to restore the same line in both cases.
    drag(before.p1(), {200, 200}, true);
    EXPECT_EQ(line(), before);
    drag({100, 250}, {300, 280}, true);
    EXPECT_EQ(line(), before);

    // Handles keep their screen size whatever the zoom.
    const auto handleOnScreen = [&] {
        QGraphicsItem* handle = scene->scaleItem()->startHandle();
        // deviceTransform() takes into account items that ignore the view's zoom, so the mapped
        // rectangle is the size in screen pixels.
        return handle->deviceTransform(view()->viewportTransform()).mapRect(handle->boundingRect()).size();
    };
    const QSizeF atActual = handleOnScreen();
    // From 25 to 400 percent is 16 times larger, so a handle that scaled with the image would fail
    // clearly.
    view()->transformController()->setZoom(400);
    QApplication::processEvents();
    EXPECT_EQ(handleOnScreen(), atActual);
}

// Next stays off until both lengths are set, and its tool tip names the one missing.
TEST_F(ImagePagesTest, TheScalePagesNextSaysWhichLengthIsMissing)
{
    open(plan, scalePageId);
    const QString noLine = QStringLiteral("Draw a line on the image first.");
    const QString noLength = QStringLiteral("Type the real world length of the line first.");
    struct Row
    {
        double pixels;
        double millimetres;
        QString reason;
    };
    // With both lengths missing the line is asked for first, so the first two rows share a reason.
    // An empty reason means the page is valid.
    const Row rows[] = {
        {0, 0, noLine},
        {0, 5000, noLine},
        {120, 0, noLength},
        {120, 5000, QString()},
    };
    for (const Row& row : rows) {
        // Every row sets both lengths, so nothing carries over from the row before. No line is
        // drawn: a pixel length alone is enough to satisfy the page.
        properties.setValue(Property::PixelLength, row.pixels);
        properties.setValue(Property::RealLength, row.millimetres);
        const std::string shown = std::to_string(row.pixels) + " px = " + std::to_string(row.millimetres) + " mm";
        EXPECT_EQ(scalePage->invalidReason(), row.reason) << shown;
        EXPECT_EQ(helper.nextButton()->isEnabled(), row.reason.isEmpty()) << shown;
        EXPECT_EQ(helper.nextButton()->toolTip(), row.reason) << shown;
    }
}

TEST_F(ImagePagesTest, EscapeWhileDrawingTheFirstLineLeavesNoLineAndTheTypedLength)
{
    open(plan, scalePageId);
    // A pixel length without a line. The cancelled drag would have measured about 224 pixels, so a
    // value of 80 afterwards shows that Escape restored the length as well as the line.
    properties.setValue(Property::PixelLength, 80.0);
    drag({50, 50}, {250, 150}, true);
    EXPECT_TRUE(line().isNull());
    EXPECT_FALSE(scene->scaleItem()->isVisible());
    EXPECT_EQ(properties.pixelLength(), 80.0);
    EXPECT_EQ(scalePage->pixelSpinBox()->value(), 80.0);
}

TEST_F(ImagePagesTest, TheCropEdgesAreDraggedAndANewRectangleDrawn)
{
    open(plan, cropPageId);
    EXPECT_EQ(scene->mode(), Scene::CropMode);
    properties.setValue(Property::ClipRect, QRect(100, 80, 200, 150));

    // Edges are the rectangle's sides: right at 300, bottom at 230.
    const struct
    {
        QPointF hover;
        int mask;
        Qt::CursorShape cursor;
    } edges[] = {
        {{100, 150}, Scene::LeftEdge, Qt::SizeHorCursor},   {{300, 150}, Scene::RightEdge, Qt::SizeHorCursor},
        {{200, 80}, Scene::TopEdge, Qt::SizeVerCursor},     {{200, 230}, Scene::BottomEdge, Qt::SizeVerCursor},
        {{100, 80}, 1 | 2, Qt::SizeFDiagCursor},            {{300, 230}, 4 | 8, Qt::SizeFDiagCursor},
        {{100, 230}, 2 | 4, Qt::SizeBDiagCursor},           {{300, 80}, 1 | 8, Qt::SizeBDiagCursor},
        {{200, 150}, 0, Qt::ArrowCursor},
    };
    // The corner rows fix the bits of the mask: top is 1, left 2, bottom 4 and right 8. The bottom
    // left corner is thus 2 | 4 = 6, and the middle of the crop gives 0. No button is pressed, so
    // hovering alone must set mask and cursor.
    for (const auto& edge : edges) {
        hover(edge.hover);
        EXPECT_EQ(scene->edgeMask(), edge.mask) << edge.hover.x() << "," << edge.hover.y();
        EXPECT_EQ(viewport()->cursor().shape(), edge.cursor) << edge.hover.x() << "," << edge.hover.y();
    }

    // A dragged side lands on the whole pixel nearest to the pointer, so the expected value is
    // rounded from where the pointer really was.
    const auto x = [&](double imageX) { return int(std::lround(seen({imageX, 0}).x())); };
    const auto y = [&](double imageY) { return int(std::lround(seen({0, imageY}).y())); };
    drag({100, 150}, {150, 150});
    // The right side stays at 300, so the width is whatever remains from the new left side.
    EXPECT_EQ(crop(), QRect(x(150), 80, 300 - x(150), 150));
    // Past the opposite edge a side stops one pixel short of it.
    drag(QPointF(crop().left(), 150), {380, 150});
    // Left stops at 299 with the right side at 300, which leaves column 299 as the whole crop.
    EXPECT_EQ(crop().width(), 1);
    EXPECT_EQ(crop().right(), 299);
    properties.setValue(Property::ClipRect, QRect(100, 80, 200, 150));
    // The mirrored case: the right side stops at 101, so left keeps its 100 and the width is 1.
    drag({300, 150}, {20, 150});
    EXPECT_EQ(crop(), QRect(100, 80, 1, 150));

    // A corner moves both of its edges.
    properties.setValue(Property::ClipRect, QRect(100, 80, 200, 150));
    drag({300, 230}, {350, 260});
    EXPECT_EQ(crop(), QRect(100, 80, x(350) - 100, y(260) - 80));

    // A press inside, away from the edges, starts a new rectangle there; it stops at the image.
    drag({200, 150}, {450, 350});
    // A new rectangle starts at the pixel that contains the press, so the position is rounded
    // down, unlike a dragged side. QRect built from two points includes both, so (399, 299) is the
    // last pixel of the image.
    EXPECT_EQ(crop(), QRect(QPoint(int(std::floor(seen({200, 150}).x())), int(std::floor(seen({200, 150}).y()))),
                            QPoint(399, 299)));
    EXPECT_EQ(cropPage->widthSpinBox()->value(), crop().width());
    EXPECT_EQ(cropPage->leftSpinBox()->value(), crop().left());

    // Escape gives the crop before the drag back.
    const QRect before = crop();
    // The first drag starts away from the crop's sides, the second on its left side, so Escape is
    // tested for a new rectangle and for a moved edge.
    drag({20, 20}, {60, 60}, true);
    EXPECT_EQ(crop(), before);
    drag(QPointF(crop().left(), 200), {20, 200}, true);
    EXPECT_EQ(crop(), before);
    EXPECT_TRUE(cropPage->toolBar()->actions().last()->isEnabled());
    cropPage->toolBar()->actions().last()->trigger();
    EXPECT_EQ(crop(), QRect(0, 0, 400, 300));
}

TEST_F(ImagePagesTest, ThePagesSwitchTheSceneBetweenLineAndCrop)
{
    open(plan, scalePageId);
    drag({20, 40}, {220, 140});
    EXPECT_TRUE(scene->scaleItem()->isVisible());
    EXPECT_FALSE(scene->clipItem()->isVisible());
    helper.showPage(cropPageId);
    EXPECT_FALSE(scene->scaleItem()->isVisible());
    EXPECT_TRUE(scene->clipItem()->isVisible());
    EXPECT_EQ(scene->clipItem()->cropRect(), crop());
    // Going back must restore the line mode as well, not just going forward to a page.
    helper.backToPage(scalePageId);
    EXPECT_TRUE(scene->scaleItem()->isVisible());
    EXPECT_FALSE(scene->clipItem()->isVisible());
}

TEST_F(ImagePagesTest, TheCommittedImageHasTheScaleAndCropOfThePages)
{
    open(plan, scalePageId);
    drag({0, 10}, {200, 10});
    const double pixels = line().length();
    // The real length is derived from the line actually drawn, so the scale is 2 mm per pixel
    // however the pointer positions were rounded.
    properties.setValue(Property::RealLength, 2 * pixels);
    helper.showPage(cropPageId);
    QApplication::processEvents();
    properties.setValue(Property::ClipRect, QRect(50, 20, 300, 200));
    model.commitEdit();
    // Fatal on failure, because order[0] is read below.
    ASSERT_EQ(model.order.size(), 1u);
    const BackgroundElement* stored = model.element(model.order[0]);
    EXPECT_DOUBLE_EQ(stored->scale(), 2.0);
    EXPECT_EQ(stored->clipRect(), QRectF(50, 20, 300, 200));
    EXPECT_EQ(stored->name(), plan);
    // The layer has the size of the crop, not of the image: 300 x 200 pixels at 2 mm each give 600
    // x 400 from the origin.
    EXPECT_EQ(model.layer(model.order[0])->rect(), QRectF(0, 0, 600, 400)) << "millimetres on the canvas";
}

TEST_F(ImagePagesTest, ReviewPicturesOfTheScaleAndCropPages)
{
    // As large as the screen allows, up to a common laptop's helper size.
    const QRect screen = helper.screen()->availableGeometry();
    helper.setGeometry(0, 0, std::min(1000, screen.width()), std::min(760, screen.height()));
    kit_test::forEachTheme([&](const QString& theme) {
        open(plan, scalePageId);
        drag({40, 60}, {330, 200});
        scalePage->view()->zoomToFit();
        properties.setValue(Property::RealLength, 4200.0);
        QApplication::processEvents();
        kit_test::saveWidgetPicture(&helper, QStringLiteral("background_scale_page"), theme);
        helper.showPage(cropPageId);
        properties.setValue(Property::ClipRect, QRect(60, 40, 260, 180));
        cropPage->view()->zoomToFit();
        QApplication::processEvents();
        // The bottom right corner of the crop, at 60 + 260 and 40 + 180. The hover must follow
        // zoomToFit(), since the point is mapped through the view's current zoom.
        hover({320, 220});
        kit_test::saveWidgetPicture(&helper, QStringLiteral("background_crop_page"), theme);
        // Ends the pending edit, so that open() starts a new image for the next theme.
        model.setEditPending(false);
    });
    EXPECT_EQ(crop(), QRect(60, 40, 260, 180));
}

} // namespace
} // namespace background_image_pages_test
