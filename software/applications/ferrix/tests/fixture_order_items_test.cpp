/*
 * Checks how the fixture order is drawn, at two levels: the graphics items and style helpers are
 * tested alone, while the overlay runs over a real engine, scene and editor. The overlay tests
 * place their fixtures first, then enter the mode, and then create one rectangle per recorded
 * instance together with the overlay. The overlay finds those rectangles through a callback keyed
 * by instance id, so positions come from scene items and orders from the editor. Since its marks
 * and lines live in the same scene as the rectangles, the number of scene items shows whether it
 * adds and removes exactly its own.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include "appengine/plan/geometry_cache.h"
#include "appengine/style/zelvo_style.h"
#include "canvas/edit_handle_style.h"
#include "canvas/fixture_order_graphics_items.h"
#include "canvas/fixture_order_items.h"
#include "fixture_order_test_support.h"
#include "kit_test_support.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "review_pictures.h"

namespace fixture_order_items_test {
namespace {

using fixture_order_test::FixtureOrderTest;

// --- The items and the handle style ---------------------------------------------------------

TEST(FixtureOrderGraphicsItems, LineKindsSetTheirPenAndOthersLeaveIt)
{
    struct Row
    {
        int kind;
        double width;
        Qt::PenStyle style;
    };
    // Widths are unscaled and go through dpiScaled in the check, so the table holds at any display
    // scale. The width tells steps and breaks (4) from spokes (2); between a step and a break the
    // dots are the sole difference.
    const Row rows[] = {{StepLine, 4, Qt::SolidLine}, {BreakLine, 4, Qt::DotLine}, {SpokeLine, 2, Qt::SolidLine}};
    kit_test::forEachTheme([&](const QString& theme) {
        for (const Row& row : rows) {
            SCOPED_TRACE(theme.toStdString() + " kind " + std::to_string(row.kind));
            // A new item for each row and theme, so no pen carries over from the case before.
            FixtureOrderLineItem line;
            EXPECT_EQ(line.zValue(), 10);
            setLineStyle(&line, row.kind);
            const QPen pen = line.pen();
            EXPECT_DOUBLE_EQ(pen.widthF(), Korvel::dpiScaled(row.width));
            EXPECT_EQ(pen.style(), row.style);
            EXPECT_TRUE(pen.isCosmetic()) << "the width is in screen pixels";
            EXPECT_EQ(pen.capStyle(), Qt::SquareCap);
            EXPECT_EQ(pen.joinStyle(), Qt::BevelJoin);
            EXPECT_EQ(pen.brush().style(), Qt::SolidPattern);
            EXPECT_EQ(pen.color(), ZelvoStyle::colour(ZelvoStyle::Positive));

            // One value above and one below the known kinds. Both are compared with the pen set
            // just before, not with a default pen, so a fallback to defaults would fail as well.
            setLineStyle(&line, 3);
            EXPECT_EQ(line.pen(), pen) << "an unknown kind leaves the pen";
            setLineStyle(&line, -1);
            EXPECT_EQ(line.pen(), pen);
        }
    });
}

TEST(FixtureOrderGraphicsItems, NodeKindsSetTheirSizeAndHeight)
{
    kit_test::forEachTheme([](const QString& theme) {
        SCOPED_TRACE(theme.toStdString());
        FixtureOrderNodeItem node;
        // The flag and the brush are read before the first setNodeStyle, so they have to come from
        // the constructor and not from a kind.
        EXPECT_TRUE(node.flags() & QGraphicsItem::ItemIgnoresTransformations);
        EXPECT_EQ(node.brush().style(), Qt::SolidPattern);
        EXPECT_EQ(node.brush().color(), ZelvoStyle::colour(ZelvoStyle::Positive));

        // Both rectangles are centred on the item's origin, so setting the node's position puts
        // its middle on the plan point. With lines at height 10, instance marks at 11 and steps at
        // 12, a step is not hidden by what meets beneath it.
        setNodeStyle(&node, StepNode);
        EXPECT_EQ(node.rect(), QRectF(-5, -5, 10, 10));
        EXPECT_EQ(node.zValue(), 12);
        setNodeStyle(&node, FixtureNode);
        EXPECT_EQ(node.rect(), QRectF(-3, -3, 6, 6));
        EXPECT_EQ(node.zValue(), 11);
        setNodeStyle(&node, 2);
        EXPECT_EQ(node.rect(), QRectF(-3, -3, 6, 6)) << "an unknown kind leaves the node";
        EXPECT_EQ(node.zValue(), 11);
    });
}

TEST(FixtureOrderGraphicsItems, AntialiasingIsOnlyOnWhileTheItemPaints)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The hint is off to begin with, so a paint that switches it on and forgets it would be seen
    // afterwards.
    painter.setRenderHint(QPainter::Antialiasing, false);
    FixtureOrderNodeItem node;
    setNodeStyle(&node, StepNode);
    // Moves the origin to the middle of the image. The node reaches from -5 to 5, so at (0, 0)
    // three quarters of it would be cut off; here it covers 15 to 25.
    painter.translate(20, 20);
    QStyleOptionGraphicsItem option;
    node.paint(&painter, &option, nullptr);
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing)) << "the painter's hints are given back";
    painter.end();
    // A smooth rim: some pixels are only partly covered.
    bool partial = false;
    // Both loops test the flag, so the first hit ends the whole search and a later, fully covered
    // pixel cannot set it back to false.
    for (int x = 0; x < 40 && !partial; ++x)
        for (int y = 0; y < 40 && !partial; ++y)
            partial = image.pixelColor(x, y).alpha() > 0 && image.pixelColor(x, y).alpha() < 255;
    EXPECT_TRUE(partial);
}

TEST(EditHandleStyle, EllipsesAndRectanglesBecomeTwelvePixelHandles)
{
    // Half the side of a handle: the rectangles checked below run from -r to r, which keeps the
    // handle centred on the item's position.
    const double r = Korvel::dpiScaled(6);
    // Both start off centre and with other sizes, so a match with -r to r means that the rectangle
    // was replaced.
    QGraphicsEllipseItem ellipse(0, 0, 100, 50);
    QGraphicsRectItem rectangle(10, 10, 5, 5);
    QPainterPath path;
    path.addRect(0, 0, 30, 30);
    QGraphicsPathItem other(path);
    // The list's type is spelled out because the three pointers have different types and none
    // could be deduced for the loop.
    for (QAbstractGraphicsShapeItem* item : std::initializer_list<QAbstractGraphicsShapeItem*>{&ellipse, &rectangle, &other}) {
        styleEditHandle(item);
        EXPECT_EQ(item->pen().color(), QColor(Qt::black));
        EXPECT_DOUBLE_EQ(item->pen().widthF(), Korvel::dpiScaled(1));
        EXPECT_TRUE(item->pen().isCosmetic());
        EXPECT_EQ(item->pen().capStyle(), Qt::SquareCap);
        EXPECT_EQ(item->pen().joinStyle(), Qt::BevelJoin);
        EXPECT_EQ(item->brush(), QBrush(Qt::white, Qt::SolidPattern));
        EXPECT_TRUE(item->flags() & QGraphicsItem::ItemIgnoresTransformations);
    }
    EXPECT_EQ(ellipse.rect(), QRectF(-r, -r, 2 * r, 2 * r));
    EXPECT_EQ(rectangle.rect(), QRectF(-r, -r, 2 * r, 2 * r));
    EXPECT_EQ(other.path(), path) << "other shapes keep their geometry";
    // A null item has to be accepted; coming back from the call is the check.
    styleEditHandle(nullptr);
}

TEST(EditHandleStyle, ViewScaleIsThatOfTheViewWhoseViewportSentTheEvent)
{
    QGraphicsScene scene(0, 0, 1000, 1000);
    QGraphicsView view(&scene);
    view.resize(200, 200);
    // Unequal factors show which axis viewScale reports: 2.5 is the horizontal one.
    view.scale(2.5, 1.5);
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    EXPECT_EQ(viewScale(&event), 1.0) << "an event without a view";
    EXPECT_TRUE(viewTransform(&event).isIdentity());
    // The event names the viewport, not the view, so the helpers have to get from the one to the
    // other.
    event.setWidget(view.viewport());
    EXPECT_DOUBLE_EQ(viewScale(&event), 2.5);
    EXPECT_EQ(viewTransform(&event), view.viewportTransform());
    EXPECT_EQ(viewScale(nullptr), 1.0);
}

// --- The overlay over a plan ------------------------------------------------------------------

// The fixtures of space 1 on a scene, one square item per instance at its plan position.
class FixtureOrderItemsTest : public FixtureOrderTest
{
protected:
    // Call it after the last placeFixture: it walks the ids recorded so far, and an instance
    // placed later would have no rectangle for the overlay to find.
    void makeInstanceItems()
    {
        for (const uint32_t id : instanceIds) {
            const auto instance = Archive::get<FixtureInstance>(id);
            auto* item = scene.addRect(QRectF(-10, -10, 20, 20), QPen(Qt::gray), QBrush(QColor(90, 90, 90)));
            // From the space's coordinates to the plan's: with space 1 at (1000, 2000), the point
            // (100, 100) ends up at (1100, 2100).
            item->setPos(engine->canvasServices().geometryCache()->toPlan(instance->location));
            instanceItems[id] = item;
        }
        // The callback reads the map at the time of the call, so entries erased before show are
        // not found and give null. It captures this, hence the overlay must not outlive the test
        // object.
        overlay = std::make_unique<FixtureOrderItems>(
            &scene,
            [this](uint32_t id) -> QGraphicsItem* {
                const auto it = instanceItems.find(id);
                return it == instanceItems.end() ? nullptr : it->second;
            },
            editor);
    }

    // The expected plan position is worked out from the origin alone, without the geometry cache
    // that positions the rectangles. (300, 200) becomes (1300, 2200).
    QPointF plan(QPointF local) const { return SPACE_ORIGIN + local; }

    // Keeps the lines that join steps, told from the spokes by their width of 4 instead of 2, and
    // returns their styles in drawing order.
    static std::vector<Qt::PenStyle> stepLineStyles(const std::vector<FixtureOrderLineItem*>& lines)
    {
        std::vector<Qt::PenStyle> styles;
        for (const FixtureOrderLineItem* line : lines) {
            if (line->pen().widthF() == Korvel::dpiScaled(4))
                styles.push_back(line->pen().style());
        }
        return styles;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // overlay can take its items out of a scene that still exists. The scene owns the rectangles;
    // the map merely points to them.
    QGraphicsScene scene{0, 0, 4000, 4000};
    std::map<uint32_t, QGraphicsItem*> instanceItems;
    std::unique_ptr<FixtureOrderItems> overlay;
};

TEST_F(FixtureOrderItemsTest, ThePathJoinsTheStepsAndDotsAcrossABreak)
{
    // The orders are 1, 2, 5 and unset: 1 to 2 follows on directly, 2 to 5 leaves a gap and is
    // drawn as a break.
    const uint32_t a = placeFixture(1, {{100, 100}});
    placeFixture(2, {{300, 100}, {300, 300}});
    placeFixture(5, {{500, 100}});
    placeFixture(-1, {{600, 300}});
    enterMode();
    makeInstanceItems();
    const int plainItems = scene.items().size();

    overlay->show();
    ASSERT_EQ(overlay->instanceMarks().size(), 5u) << "the fixture without order is marked too";
    for (const FixtureOrderNodeItem* mark : overlay->instanceMarks()) {
        EXPECT_EQ(mark->rect(), QRectF(-3, -3, 6, 6));
        EXPECT_EQ(mark->scene(), &scene);
    }
    EXPECT_EQ(overlay->instanceMarks()[1]->pos(), plan({300, 100}));

    ASSERT_EQ(overlay->orderMarks().size(), 3u);
    EXPECT_EQ(overlay->orderMarks()[0]->pos(), plan({100, 100}));
    EXPECT_EQ(overlay->orderMarks()[1]->pos(), plan({300, 200})) << "midway between the two instances";
    EXPECT_EQ(overlay->orderMarks()[2]->pos(), plan({500, 100}));
    EXPECT_EQ(overlay->orderMarks()[1]->rect(), QRectF(-5, -5, 10, 10));
    EXPECT_EQ(overlay->orderMarks()[1]->zValue(), 12);

    // Spokes: one for 1 (of zero length), two for 2, one for 5; none for the unset fixture.
    const auto& lines = overlay->orderLines();
    ASSERT_EQ(lines.size(), 6u);
    // The list goes step by step, with a step's spokes before the line from the previous step.
    // Index 3 therefore joins 1 to 2, index 4 is the spoke of 5 and index 5 the break.
    EXPECT_EQ(lines[0]->line(), QLineF(plan({100, 100}), plan({100, 100})));
    EXPECT_EQ(lines[1]->line(), QLineF(plan({300, 100}), plan({300, 200})));
    EXPECT_EQ(lines[2]->line(), QLineF(plan({300, 300}), plan({300, 200})));
    EXPECT_EQ(lines[3]->line(), QLineF(plan({100, 100}), plan({300, 200})));
    EXPECT_EQ(lines[5]->line(), QLineF(plan({300, 200}), plan({500, 100})));
    EXPECT_EQ(stepLineStyles(lines), (std::vector<Qt::PenStyle>{Qt::SolidLine, Qt::DotLine}));
    // Five instance marks, three steps and six lines: 14 items on top of the rectangles.
    EXPECT_EQ(scene.items().size(), plainItems + 5 + 3 + 6);

    // A change of the orders redraws the path; the instance marks stay.
    const auto marks = overlay->instanceMarks();
    // The list compared here is a copy of pointers, so equality means that the very same items
    // were kept, not that equal ones were made anew.
    select({a});
    // Moves a from 1 to 3. The sequence then starts with 2, goes on to 3 without a gap and still
    // has a break before the last step.
    editor->setOrder(3);
    EXPECT_EQ(overlay->instanceMarks(), marks);
    ASSERT_EQ(overlay->orderMarks().size(), 3u);
    EXPECT_EQ(overlay->orderMarks()[0]->pos(), plan({300, 200})) << "2 comes first now";
    EXPECT_EQ(stepLineStyles(overlay->orderLines()), (std::vector<Qt::PenStyle>{Qt::SolidLine, Qt::DotLine}));
    // Undo has to reach the overlay as well: nothing calls show again before the check.
    editor->undoStack()->undo();
    EXPECT_EQ(overlay->orderMarks()[0]->pos(), plan({100, 100}));

    overlay->hide();
    EXPECT_TRUE(overlay->instanceMarks().empty());
    EXPECT_TRUE(overlay->orderMarks().empty());
    EXPECT_TRUE(overlay->orderLines().empty());
    EXPECT_EQ(scene.items().size(), plainItems);
    editor->setOrder(4);
    EXPECT_EQ(scene.items().size(), plainItems) << "a hidden overlay no longer follows the editor";

    // Shown once more so that the overlay is destroyed while its items are in the scene; after a
    // hide there would be nothing to take along. The order changed meanwhile, but three steps
    // still give the same counts.
    overlay->show();
    EXPECT_EQ(scene.items().size(), plainItems + 5 + 3 + 6);
    overlay.reset();
    EXPECT_EQ(scene.items().size(), plainItems) << "the overlay takes its items with it";
}

TEST_F(FixtureOrderItemsTest, AStepWithoutPlanItemsIsLeftOut)
{
    placeFixture(1, {{100, 100}});
    const uint32_t unplaced = placeFixture(2, {{300, 100}});
    placeFixture(3, {{500, 100}});
    enterMode();
    makeInstanceItems();
    for (auto it = instanceItems.begin(); it != instanceItems.end(); ++it) {
        if (Archive::get<FixtureInstance>(it->first)->fixtureId == unplaced) {
            // Deleting a graphics item takes it out of its scene. The map entry must go too, or
            // the lookup would hand out a dangling pointer, and the loop has to stop because erase
            // invalidates the iterator.
            delete it->second;
            instanceItems.erase(it);
            break;
        }
    }
    overlay->show();
    EXPECT_EQ(overlay->instanceMarks().size(), 2u);
    ASSERT_EQ(overlay->orderMarks().size(), 2u);
    // Steps 1 and 3 are joined directly and with a solid line: a step that is left out does not
    // count as a break.
    EXPECT_EQ(stepLineStyles(overlay->orderLines()), std::vector<Qt::PenStyle>{Qt::SolidLine});
}

TEST_F(FixtureOrderItemsTest, MarksKeepTheirScreenSizeAtEveryZoom)
{
    // A snake of six fixtures with a break after the third.
    const QPointF places[] = {{100, 100}, {300, 100}, {500, 100}, {500, 300}, {300, 300}, {100, 300}};
    const int32_t orders[] = {1, 2, 3, 6, 7, 8};
    for (size_t i = 0; i < 6; ++i)
        placeFixture(orders[i], {places[i]});
    placeFixture(-1, {{650, 200}});
    enterMode();
    makeInstanceItems();

    kit_test::forEachTheme([&](const QString& theme) {
        // Hiding drops the marks and lines and showing creates them again, so their pens and
        // brushes are made under the current theme.
        overlay->hide();
        overlay->show();
        scene.setBackgroundBrush(QApplication::palette().color(QPalette::Base));
        QGraphicsView view(&scene);
        view.setFrameShape(QFrame::NoFrame);
        // Without frame and scroll bars the viewport has the full 640 by 400 pixels, whatever the
        // widget style.
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setRenderHint(QPainter::Antialiasing, false);
        view.resize(640, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        for (const double zoom : {0.25, 0.5, 1.0}) {
            SCOPED_TRACE(theme.toStdString() + " zoom " + std::to_string(zoom));
            // scale multiplies onto the current transform: without the reset the second zoom would
            // be 0.25 * 0.5 = 0.125.
            view.resetTransform();
            view.scale(zoom, zoom);
            // The middle of all the places used. At zoom 1 the first step lies 275 to the left and
            // 100 above it, near (45, 100) in the viewport, so its pixel can be read at each zoom.
            view.centerOn(plan({375, 200}));
            const QTransform transform = view.viewportTransform();
            for (const FixtureOrderNodeItem* mark : overlay->orderMarks()) {
                // deviceTransform takes ItemIgnoresTransformations into account. Mapping through
                // the plain view transform would give a width of 2.5 at zoom 0.25.
                const QRectF onScreen = mark->deviceTransform(transform).mapRect(mark->rect());
                EXPECT_DOUBLE_EQ(onScreen.width(), 10);
                EXPECT_DOUBLE_EQ(onScreen.height(), 10);
            }
            for (const FixtureOrderNodeItem* mark : overlay->instanceMarks())
                EXPECT_DOUBLE_EQ(mark->deviceTransform(transform).mapRect(mark->rect()).width(), 6);
            for (const FixtureOrderLineItem* line : overlay->orderLines())
                EXPECT_TRUE(line->pen().isCosmetic());

            const QImage image = view.viewport()->grab().toImage();
            // The centre of the first step, on screen, has the Positive colour.
            const QPoint centre = view.mapFromScene(overlay->orderMarks()[0]->pos());
            EXPECT_EQ(image.pixelColor(centre), ZelvoStyle::colour(ZelvoStyle::Positive));
            korvel::test::saveReviewPicture(
                image, QStringLiteral("fixture_order_overlay_%1_%2").arg(theme).arg(int(zoom * 100)));
        }
    });
}

} // namespace
} // namespace fixture_order_items_test
