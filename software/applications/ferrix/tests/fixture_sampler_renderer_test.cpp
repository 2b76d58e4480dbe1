/*
 * Checks how the sampler's grid is laid out, coloured, hit by the pointer, repainted and drawn.
 * Most tests use a renderer built with a null pointer and feed it layout, geometry, colour and
 * mouse events directly; the last one takes the editor's renderer and paints it over a plan. Local
 * coordinates have their origin at the grid's centre, and the space's transform takes the grid to
 * the plan.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include "fixture_sampler_test_support.h"
#include "korvel_widgets/geometry/geometry_helpers.h"
#include "plan_tools/fixture_sampler_editor.h"
#include "plan_tools/fixture_sampler_renderer.h"
#include "review_pictures.h"

namespace fixture_sampler_renderer_test {
namespace {

// The position is the centre of the grid, not its top left corner. The geometry is returned by
// value, and the angle is in degrees.
FixtureSamplerGeometry geometryOf(QPointF position, QSizeF size, double angle = 0)
{
    FixtureSamplerGeometry geometry;
    geometry.position = position;
    geometry.size = size;
    geometry.angle = angle;
    return geometry;
}

// Gives each pixel the same entry, as these tests depend only on where the pixels are. A pixel
// listed twice is still one key of the map.
PixelMatrix::PixelMap layoutOf(std::initializer_list<QPoint> pixels)
{
    PixelMatrix::PixelMap layout;
    for (const QPoint& pixel : pixels)
        layout[pixel] = {{1, 0}};
    return layout;
}

// The press position equals the current one, so the event stands for a pointer that has not been
// dragged. That is enough for hovering, pressing and releasing.
std::unique_ptr<QGraphicsSceneMouseEvent> mouseEvent(QEvent::Type type, QPointF scene)
{
    auto event = std::make_unique<QGraphicsSceneMouseEvent>(type);
    event->setScenePos(scene);
    event->setButtonDownScenePos(Qt::LeftButton, scene);
    return event;
}

TEST(FixtureSamplerRendererTest, GridLinesAndCellsOfTheLayout)
{
    FixtureSamplerRenderer renderer(nullptr);
    renderer.setLayout(layoutOf({QPoint(0, 0)}));
    // Grid counts are given to the renderer as rows, then columns. The cell here is the whole grid
    // of 80 by 40, and three quarters of it are 60 by 30. The position (10, 20) does not show in
    // the results, because they are local.
    renderer.setGeometry(geometryOf(QPointF(10, 20), QSizeF(80, 40)), {1, 1});
    EXPECT_TRUE(renderer.gridLines().isEmpty()) << "one row, one column: no lines";
    ASSERT_EQ(renderer.cells().size(), 1);
    EXPECT_EQ(renderer.cells().front(), QRectF(-30, -15, 60, 30)) << "three quarters of the cell, centred";
    EXPECT_EQ(renderer.localRect(), QRectF(-40, -20, 80, 40));

    // Two rows, four columns; cells only where the layout has pixels (x = column, y = row).
    renderer.setLayout(layoutOf({QPoint(0, 0), QPoint(3, 1), QPoint(5, 0)}));
    renderer.setGeometry(geometryOf(QPointF(0, 0), QSizeF(400, 200)), {2, 4});
    // Two rows need one line between them and four columns need three; the outer border is not
    // counted.
    ASSERT_EQ(renderer.gridLines().size(), 4);
    EXPECT_EQ(renderer.gridLines()[0], QLineF(-200, 0, 200, 0)) << "the horizontal lines come first";
    EXPECT_EQ(renderer.gridLines()[1], QLineF(-100, -100, -100, 100));
    // Column 5 does not exist in a grid of columns 0 to 3, so that pixel is skipped.
    ASSERT_EQ(renderer.cells().size(), 2) << "a pixel outside the grid is no cell";
    // Each cell is 100 by 100. Column 3 begins at x = 100 and row 1 at y = 0; a margin of 12.5 on
    // each side leaves 75 by 75 from (112.5, 12.5).
    EXPECT_EQ(renderer.cells()[1], QRectF(112.5, 12.5, 75, 75));
}

// The fill takes the space's colour, and the outline is black or white, whichever stands out
// against it. A colour of 0 would be invisible and is replaced by grey.
TEST(FixtureSamplerRendererTest, CellColoursFollowTheSpaceColour)
{
    struct Row
    {
        const char* what;
        QRgb colour;
        QColor fill;
        QColor outline;
    };
    const Row rows[] = {
        {"transparent black is grey", 0, QColor(128, 128, 128), Qt::black},
        {"dark blue", qRgb(0, 0, 139), QColor(0, 0, 139), Qt::white},
        {"yellow", qRgb(255, 255, 0), QColor(255, 255, 0), Qt::black},
    };
    FixtureSamplerRenderer renderer(nullptr);
    for (const Row& row : rows) {
        renderer.setSpaceColour(row.colour);
        EXPECT_EQ(renderer.cellBrush().color(), row.fill) << row.what;
        EXPECT_EQ(renderer.cellBrush().style(), Qt::SolidPattern) << row.what;
        EXPECT_EQ(renderer.cellPen().color(), row.outline) << row.what;
        // Qt draws a pen of width 0 one pixel wide at every zoom, so the outlines do not grow with
        // the plan.
        EXPECT_EQ(renderer.cellPen().widthF(), 0.0) << row.what;
    }
    // The expected colour is read from the running application's palette, so the check does not
    // depend on the theme.
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(renderer.framePen().color(), palette.color(QPalette::Text));
    EXPECT_EQ(renderer.framePen().style(), Qt::DotLine);
    EXPECT_TRUE(renderer.framePen().isCosmetic());
    EXPECT_EQ(renderer.gridLinePen().style(), Qt::DashLine);
    // The colour's alpha is kept in whole steps, so it need not be exactly 0.75; hence the
    // tolerance.
    EXPECT_NEAR(renderer.maskBrush().color().alphaF(), 0.75, 0.01);
}

// The grid reaches from -50 to 50 across and from -30 to 30 down, with y growing downwards, so the
// top edge is at -30. Points slightly outside still hit an edge: (51, 0) is 1 beyond the right one
// and (0, -32) is 2 above the top one. In the 4 by 4 rectangle further down, each side is 2 from
// the origin and thus within the tolerance of 3, so all four edges compete.
TEST(FixtureSamplerRendererTest, EdgesAndCornersUnderThePointer)
{
    // The grid is centred on the origin of an identity space: local = scene.
    FixtureSamplerRenderer renderer(nullptr);
    renderer.setGeometry(geometryOf(QPointF(0, 0), QSizeF(100, 60)), {2, 2});
    struct Row
    {
        const char* what;
        QPointF point;
        uint32_t edges;
        Qt::CursorShape cursor;
    };
    const Row rows[] = {
        {"inside", QPointF(10, 5), FixtureSamplerRenderer::INSIDE, Qt::SizeAllCursor},
        {"outside", QPointF(80, 5), 0, Qt::ArrowCursor},
        {"right edge", QPointF(51, 0), Korvel::RightEdge, Qt::BlankCursor},
        {"top edge", QPointF(0, -32), Korvel::TopEdge, Qt::BlankCursor},
        {"bottom-left corner", QPointF(-50, 30), Korvel::BottomLeftCorner, Qt::BlankCursor},
        {"beyond the band", QPointF(54, 40), 0, Qt::ArrowCursor},
    };
    for (const Row& row : rows) {
        renderer.mouseMoved(mouseEvent(QEvent::GraphicsSceneMouseMove, row.point).get());
        EXPECT_EQ(renderer.edges(), row.edges) << row.what;
        EXPECT_EQ(renderer.cursor().shape(), row.cursor) << row.what;
        // The resize arrow takes the place of the mouse cursor. Exactly one of them may show, so
        // the arrow is visible just when the cursor is blank.
        EXPECT_EQ(renderer.indicator().isVisible(), row.cursor == Qt::BlankCursor) << row.what;
    }

    // A grid narrower than twice the tolerance: right wins over left, bottom over top.
    EXPECT_EQ(FixtureSamplerRenderer::edgesNear(QPointF(0, 0), QRectF(-2, -2, 4, 4), 3),
              uint32_t(Korvel::BottomRightCorner));

    // A press exactly on a corner resizes; the turn of the arrow follows the corner.
    renderer.mouseMoved(mouseEvent(QEvent::GraphicsSceneMouseMove, QPointF(50, -30)).get());
    EXPECT_EQ(renderer.edges(), uint32_t(Korvel::TopRightCorner));
    EXPECT_EQ(renderer.indicator().angle(), 135.0);
    renderer.mousePressed(mouseEvent(QEvent::GraphicsSceneMousePress, QPointF(50, -30)).get());
    EXPECT_EQ(renderer.mode(), FixtureSamplerRenderer::Resizing);
    renderer.mouseReleased(mouseEvent(QEvent::GraphicsSceneMouseRelease, QPointF(0, 0)).get());
    EXPECT_EQ(renderer.mode(), FixtureSamplerRenderer::Idle);

    // Outside: a press does nothing.
    renderer.mouseMoved(mouseEvent(QEvent::GraphicsSceneMouseMove, QPointF(300, 300)).get());
    renderer.mousePressed(mouseEvent(QEvent::GraphicsSceneMousePress, QPointF(300, 300)).get());
    EXPECT_EQ(renderer.mode(), FixtureSamplerRenderer::Idle);
}

// The signal carries the area to repaint in plan coordinates; a null rectangle stands for
// everything.
TEST(FixtureSamplerRendererTest, RepaintsWhatChanged)
{
    FixtureSamplerRenderer renderer(nullptr);
    QSignalSpy invalidated(&renderer, &FixtureSamplerRenderer::invalidated);
    renderer.setGeometry(geometryOf(QPointF(0, 0), QSizeF(100, 60)), {1, 1});
    renderer.setGeometry(geometryOf(QPointF(200, 0), QSizeF(100, 60)), {1, 1});
    ASSERT_EQ(invalidated.count(), 2);
    // The old outline covers x from -50 to 50, the new one from 150 to 250. Their union is 300
    // wide; without the old part the grid would remain visible where it was.
    EXPECT_EQ(invalidated[1][0].toRectF(), QRectF(-50, -30, 300, 60)) << "the old outline and the new";

    renderer.setSpaceTransform(QTransform::fromTranslate(10, 10));
    ASSERT_EQ(invalidated.count(), 3);
    EXPECT_TRUE(invalidated[2][0].toRectF().isNull()) << "a new space transform repaints everything";

    renderer.setSpaceColour(qRgb(1, 2, 3));
    EXPECT_EQ(invalidated.count(), 3) << "a colour alone repaints nothing";
    renderer.setLayout(layoutOf({QPoint(0, 0)}));
    ASSERT_EQ(invalidated.count(), 4);
    // The centre is now at (200, 0) plus the space's shift of (10, 10). Half the size taken off
    // gives 210 - 50 = 160 and 10 - 30 = -20, so the whole outline is repainted for a new layout.
    EXPECT_EQ(invalidated[3][0].toRectF(), QRectF(160, -20, 100, 60));
}

// The grid of space 3 on the plan as the sampler editor shows it, turned by 20 degrees,
// with the rest of the plan dimmed.
using fixture_sampler_test::FixtureSamplerTest;

TEST_F(FixtureSamplerTest, TheGridOnThePlanForReview)
{
    FixtureSamplerEditor* editor = engine->canvasServices().fixtureSamplerEditor();
    {
        Archive::EditContext context;
        auto sampler = Archive::edit<FixtureSampler>(SAMPLER);
        // Six columns and three rows. The renderer reports the same grid the other way round, as
        // (3, 6), in the check further down.
        sampler->grid = FixtureSampler::Grid(6, 3);
        sampler->geometry = geometryOf(QPointF(150, 60), QSizeF(480, 220), 20);
        FixtureSamplerCache::BuildMap builds;
        // The sampler is rebuilt for its new grid inside the same edit, so both are committed
        // together.
        FixtureSamplerCache::rebuildSampler(SAMPLER, builds);
        context.commit();
    }
    // Selected after the commit, so that the renderer is loaded with the new grid and angle.
    selectSpace(SPACE);
    FixtureSamplerRenderer* renderer = editor->renderer();
    ASSERT_EQ(renderer->grid(), (std::pair<uint16_t, uint16_t>(3, 6)));
    EXPECT_FALSE(renderer->cells().isEmpty());
    // The cursor rests on the right edge, so the resize arrow shows.
    const QPointF edge = renderer->gridTransform().map(QPointF(240, 0));
    renderer->mouseMoved(mouseEvent(QEvent::GraphicsSceneMouseMove, edge).get());
    ASSERT_TRUE(renderer->indicator().isVisible());

    const QRectF plan(800, 1800, 800, 500);
    for (qreal ratio : {1.0, 2.0}) {
        QImage image(QSize(640, 400) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        const QPalette palette = QGuiApplication::palette();
        image.fill(palette.color(QPalette::Base));
        QPainter painter(&image);
        // Scales the plan area of 800 by 500 to 640 by 400, a factor of 0.8, and then shifts its
        // corner to the origin. The shift comes after the scaling and so is scaled too: the
        // space's corner (1000, 2000) lands at (800 - 640, 1600 - 1440) = (160, 160).
        painter.setWorldTransform(QTransform::fromScale(640 / plan.width(), 400 / plan.height()) *
                                  QTransform::fromTranslate(-plan.left() * 0.8, -plan.top() * 0.8));
        // The plan below: the space's outline and its fixtures.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette.color(QPalette::PlaceholderText), 0));
        painter.drawRect(QRectF(1000, 2000, 3000, 3000));
        painter.setBrush(palette.color(QPalette::Highlight));
        for (int i = 0; i < 4; ++i)
            painter.drawEllipse(QPointF(1000 + 100.0 * i, 2050), 18, 18);
        // Painted after the space and its fixtures, so that the mask can dim them and the grid
        // lies on top.
        renderer->paint(&painter, plan);
        // Ends the painting before the image is saved, so the drawing is complete.
        painter.end();
        korvel::test::saveReviewPicture(image, QStringLiteral("fixture_sampler_grid_x%1").arg(ratio));
    }
}

} // namespace
} // namespace fixture_sampler_renderer_test
