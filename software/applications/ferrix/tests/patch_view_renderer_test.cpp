/*
 * Checks how the patch grid is drawn, first as geometry and then as pixels. The first two tests
 * call the renderer's functions directly and compare the segments and painter paths they return,
 * with no view involved. The others build a view over a test project, render it to an image and
 * compare single pixels with palette and style colours. Selection, hover, dragging and placing are
 * set up through the view, its drag handler and the shared services, and each state is taken back
 * before the next is sampled. Events are processed where a change has to reach the view before the
 * picture is taken.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "appengine/plan/item_under_mouse.h"
#include "kit_test_support.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "patch_view_test_support.h"
#include "appengine/universe_name_cache.h"
#include "ru_dev/models/universe_model.h"
#include "widgets/patch/patch_universe_list_view.h"

namespace patch_view_renderer_test {
namespace {

using fixture_commands_test::inContext;

// With ten columns the 512 channels fill 51 rows, and a last row holds just channels 510 and 511.
PatchLayout tenColumns()
{
    PatchLayout layout;
    layout.columns = 10;
    layout.channelCount = 512;
    layout.updateContentSize();
    return layout;
}

TEST(PatchViewRenderer, ARecordIsDrawnRowByRowWithItsEndsMarked)
{
    const PatchLayout layout = tenColumns();
    struct Segment
    {
        // The first channel of the segment, which is also the cell its rectangle starts at.
        int cacheIndex;
        int cells;
        int ends;
    };
    struct Row
    {
        uint32_t start;
        uint32_t count;
        std::vector<Segment> segments;
    };
    constexpr int first = PatchView::FirstSegment;
    constexpr int last = PatchView::LastSegment;
    // Start 7 with 8 channels covers 7 to 14: three cells up to the row's end at 9, then five from
    // 10. A run over three rows, such as 5 to 29, has a middle segment with neither end flag.
    const Row rows[] = {
        {7, 8, {{7, 3, first}, {10, 5, last}}},
        {0, 1, {{0, 1, first | last}}},
        {12, 3, {{12, 3, first | last}}},
        {5, 25, {{5, 5, first}, {10, 10, 0}, {20, 10, last}}},
        {509, 3, {{509, 1, first}, {510, 2, last}}},
    };
    for (const Row& row : rows) {
        // Only the start and the count matter for the split, so a blank record will do.
        PatchModel::Record record = PatchModel::Record::blank(row.count);
        record.start = row.start;
        // The state flag passed in has to come back on every segment, combined with the segment's
        // own end flags.
        const auto segments = PatchView::Renderer::segmentsOf(layout, record, PatchView::Selected);
        ASSERT_EQ(segments.size(), row.segments.size()) << row.start;
        for (size_t i = 0; i < segments.size(); ++i) {
            const Segment& expected = row.segments[i];
            const QRect firstCell = layout.cellRect(expected.cacheIndex);
            EXPECT_EQ(segments[i].cacheIndex, expected.cacheIndex) << row.start << " " << i;
            EXPECT_EQ(segments[i].flags, PatchView::Selected | expected.ends) << row.start << " " << i;
            EXPECT_EQ(segments[i].rect,
                      QRect(firstCell.topLeft(), QSize(layout.cellWidth * expected.cells, layout.cellHeight)))
                << row.start << " " << i;
        }
    }
}

// The outline is open where a record continues on the next row; only the record's own
// ends are rounded and inset.
TEST(PatchViewRenderer, PathsRoundTheRecordsEndsAndLeaveARowBreakOpen)
{
    // As a QRectF this spans 100 to 250 and 50 to 94; the expected edges below use these values,
    // not QRect::right() or bottom(), which are one less.
    const QRect rect(100, 50, 150, 44);
    const qreal outlineInset = Korvel::dpiScaled(0) + Korvel::dpiScaled(1) / 2;
    const qreal fillInset = Korvel::dpiScaled(4) + Korvel::dpiScaled(1) / 2;
    // Counts the separate pieces of a path, as each piece begins with a move.
    const auto moves = [](const QPainterPath& path) {
        int count = 0;
        for (int i = 0; i < path.elementCount(); ++i)
            count += path.elementAt(i).isMoveTo() ? 1 : 0;
        return count;
    };
    struct Row
    {
        int flags;
        bool closed;
        int inset;
        int subpaths;
        qreal left;
        qreal right;
    };
    constexpr int first = PatchView::FirstSegment;
    constexpr int last = PatchView::LastSegment;
    // On an open side the path reaches the rectangle's edge exactly, 100 or 250, so that it meets
    // the neighbouring segment. The inset applies only at a real end of the record.
    const Row rows[] = {
        {first, false, 0, 2, 100 + outlineInset, 250},           // open to the right
        {last, false, 0, 1, 100, 250 - outlineInset},            // open to the left
        {0, false, 0, 2, 100, 250},                              // top and bottom only
        {first | last, false, 0, 1, 100 + outlineInset, 250 - outlineInset},
        {first, true, 4, 1, 100 + fillInset, 250},
        {first | last, true, 4, 1, 100 + fillInset, 250 - fillInset},
    };
    for (const Row& row : rows) {
        const QPainterPath path = PatchView::Renderer::segmentPath(rect, row.flags, row.inset, row.closed);
        const QRectF bounds = path.boundingRect();
        EXPECT_EQ(moves(path), row.subpaths) << row.flags << " " << row.closed;
        EXPECT_NEAR(bounds.left(), row.left, 0.01) << row.flags << " " << row.closed;
        EXPECT_NEAR(bounds.right(), row.right, 0.01) << row.flags << " " << row.closed;
        const qreal inset = row.inset == 0 ? outlineInset : fillInset;
        // Top and bottom are inset whatever the flags are.
        EXPECT_NEAR(bounds.top(), 50 + inset, 0.01);
        EXPECT_NEAR(bounds.bottom(), 94 - inset, 0.01);
    }
    // Without a row end on either side a closed fill is a plain rectangle.
    const QPainterPath middle = PatchView::Renderer::segmentPath(rect, 0, 4, true);
    // One pixel inside either side, at half height (50 + 22). An inset at the sides would leave
    // these points outside.
    EXPECT_TRUE(middle.contains(QPointF(101, 72)));
    EXPECT_TRUE(middle.contains(QPointF(249, 72)));
}

// Compares red, green and blue separately and ignores alpha. The tolerance is the largest
// difference allowed in any one of them.
bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Gives the colour as #rrggbb for the failure messages.
std::string text(const QColor& colour)
{
    return colour.name().toStdString();
}

// Without a universe the grid has no rows: the view shows its background and nothing of
// the (never cleared) one-pixel image the empty grid keeps.
class PatchViewWithoutUniverseTest : public patch_view_test::PatchViewTest
{
};

TEST_F(PatchViewWithoutUniverseTest, ShowsOnlyItsBackground)
{
    makeView(10);
    selectUniverse(Archive::ObjectId(universe));
    // The universe is selected first, so the view has had a full grid and must drop it, rather
    // than never having had one.
    engine->deviceServices().patchModel()->clear();
    QCoreApplication::processEvents();
    ASSERT_EQ(view->layout().channelCount, 0);
    // RGB32 pixels read back as opaque, like the palette's rgb(), so the two can be compared as
    // whole values.
    const QImage image = kit_test::renderAtUnitScale(port()).convertToFormat(QImage::Format_RGB32);
    const QRgb window = port()->palette().color(QPalette::Window).rgb();
    int other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            other += image.pixel(x, y) != window ? 1 : 0;
    EXPECT_EQ(other, 0);
}

// An eight-channel fixture from channel 7 in a red space (a record over two rows) and an
// unplaced spot at 30, in a grid of ten columns, in the dark theme.
class PatchViewPaintingTest : public patch_view_test::PatchViewTest
{
protected:
    void SetUp() override
    {
        PatchViewTest::SetUp();
        inContext([this] {
            eightType = addType(EIGHT_KEY, QStringLiteral("Strip"), ModelClassLed, {{{0, 8}}});
            Archive::edit<Space>(Archive::ObjectId(space))->colour = 0xFFD32F2Fu;
        });
        eight = placeFixture(eightType, QPoint(50, 50));
        inContext([this] { Archive::edit<Fixture>(eight)->userId.setName(QStringLiteral("Cove strip")); });
        // Channels 7 to 14 cross the row break at 10, giving segments at 7 and 10.
        patchFixture(eight, 7);
        spot = addPatchedFixture(spotType, 5, 30);
        makeView(10);
        selectUniverse(Archive::ObjectId(universe));
    }
    // Renders anew on each call, so a test can change a state and sample again.
    QImage shot() { return kit_test::renderAtUnitScale(port()); }
    // A point inside a channel's cell, from its top left.
    QPoint in(int channel, qreal dx, qreal dy) const
    {
        // The offsets are in unscaled units; scaling them keeps a sample on the same part of the
        // cell at any display scale.
        return view->cellRect(channel).topLeft() + QPoint(int(Korvel::dpiScaled(dx)), int(Korvel::dpiScaled(dy)));
    }
    QColor paletteColour(QPalette::ColorRole role) const { return view->palette().color(role); }

    static constexpr FixtureModelKey EIGHT_KEY{3, 11, 0};
    static constexpr FixtureModelKey QUAD_KEY{3, 12, 0};
    static constexpr FixtureModelKey HUGE_KEY{3, 13, 0};
    // The order of these three matters: the theme holds a pointer to the preferences and must go
    // before them, and the guard is destroyed last. As members they are in place before SetUp
    // makes the view.
    theme_test::ThemeStateGuard guard;
    theme_test::MemoryPreferences preferences{QStringLiteral("dark")};
    ZelvoAppTheme theme{&preferences};
    Archive::ObjectId eightType = 0;
    Archive::ObjectId eight = 0;
    Archive::ObjectId spot = 0;
};

TEST_F(PatchViewPaintingTest, TheColourStripAndTextsGoOnTheFirstSegmentOnlyAndNotOnAMovedRecord)
{
    const QColor red(0xD3, 0x2F, 0x2F);
    QImage image = shot();
    EXPECT_TRUE(near(image.pixelColor(in(7, 7, 22)), red)) << text(image.pixelColor(in(7, 7, 22)));
    const QColor secondRow = image.pixelColor(in(10, 7, 22));
    EXPECT_FALSE(near(secondRow, red)) << "no strip where the record continues";
    EXPECT_TRUE(near(secondRow, paletteColour(QPalette::Base))) << text(secondRow);
    // The texts were laid out for the first segment only.
    EXPECT_FALSE(view->renderer().fillPath(7).isEmpty());
    // Fill paths are kept under the first channel of a segment, so 7 and 10 have one and 8, inside
    // the first segment, has none.
    EXPECT_FALSE(view->renderer().fillPath(10).isEmpty());
    EXPECT_TRUE(view->renderer().fillPath(8).isEmpty());

    // Being moved: a ghost without strip and texts.
    bitvector dragged(4);
    // Bit 0 stands for the record with key 0, the strip at 7, which comes first in channel order.
    dragged.set(0);
    view->dragHandler().begin(dragged, 0);
    view->renderer().setActiveDragHandler(&view->dragHandler());
    // Its drop preview stands elsewhere, with the strip.
    view->dragHandler().mouseMove(cell(40), Qt::NoButton);
    // The mouse is at 40 and the record starts at 7, so the move is 40 - 7 = 33 channels.
    ASSERT_EQ(view->dragHandler().offset(), 33);
    image = shot();
    EXPECT_TRUE(near(image.pixelColor(in(40, 7, 22)), red)) << text(image.pixelColor(in(40, 7, 22)));
    EXPECT_FALSE(near(image.pixelColor(in(7, 7, 22)), red)) << text(image.pixelColor(in(7, 7, 22)));
    // Detached from the renderer before the drag is ended, so nothing is drawn from a finished
    // drag.
    view->renderer().setActiveDragHandler(nullptr);
    view->dragHandler().reset();
}

TEST_F(PatchViewPaintingTest, SelectionHoverAndConflictShowInTheirColours)
{
    // The integer arithmetic gives 58 - 12 = 46 from the cell's left. The click goes to channel 31
    // and the sample is taken in 32, so the highlight has to cover the whole record.
    const QPoint fill = in(32, 44 * 4 / 3 - 12, 34);
    EXPECT_TRUE(near(shot().pixelColor(fill), paletteColour(QPalette::Base)));
    QTest::mouseClick(port(), Qt::LeftButton, {}, cell(31));
    EXPECT_TRUE(near(shot().pixelColor(fill), paletteColour(QPalette::Highlight))) << text(shot().pixelColor(fill));

    // The outline runs along the cells' top edge.
    const QPoint edge = in(31, 10, 0);
    // Hover comes from the shared service and not from the mouse position, so it is set here
    // directly.
    engine->canvasServices().itemUnderMouse()->setFixture(int32_t(spot));
    EXPECT_TRUE(near(shot().pixelColor(edge), ZelvoStyle::colour(ZelvoStyle::Positive), 40))
        << text(shot().pixelColor(edge));
    // Without this the hover outline could still be on the edge that is sampled for the conflict
    // colour next.
    engine->canvasServices().itemUnderMouse()->clear();

    // A painter about to place a fixture over the spot.
    Archive::ObjectId quad = 0;
    inContext([&] { quad = addType(QUAD_KEY, QStringLiteral("Quad"), ModelClassLed, {{{0, 4}}}); });
    // The painter is started by the type's key from the library, so the type has to be added there
    // first.
    addToLibrary(quad);
    painter->startFromLibrary(QUAD_KEY, false);
    flush();
    // Four channels from 30 reach 33 and run over the spot patched at 30.
    hover(cell(30));
    ASSERT_TRUE(view->newFixturePainter().highlightShown());
    EXPECT_TRUE(near(shot().pixelColor(edge), ZelvoStyle::colour(ZelvoStyle::Negative), 40))
        << text(shot().pixelColor(edge));
    // The preview covers the highlighted cells.
    EXPECT_FALSE(near(shot().pixelColor(in(33, 30, 34)), paletteColour(QPalette::Window)));
}

TEST_F(PatchViewPaintingTest, APainterThatCannotPlaceDimsTheGrid)
{
    // Channel 60 belongs to no record, so the sample shows the bare grid cell.
    const QPoint inCell = in(60, 9, 9);
    const QColor normal = shot().pixelColor(inCell);
    EXPECT_TRUE(near(normal, paletteColour(QPalette::AlternateBase))) << text(normal);
    Archive::ObjectId huge = 0;
    // 600 channels are more than the 512 of a universe, so there is no start channel at which the
    // fixture fits.
    inContext([&] { huge = addType(HUGE_KEY, QStringLiteral("Huge"), ModelClassLed, {{{0, 600}}}); });
    addToLibrary(huge);
    painter->startFromLibrary(HUGE_KEY, false);
    flush();
    ASSERT_FALSE(view->newFixturePainter().canPlace());
    const QColor dimmed = shot().pixelColor(inCell);
    const QColor window = paletteColour(QPalette::Window);
    // Dimming is expected to mix the cell's colour and the window colour in equal parts, so each
    // component is the mean of the two.
    const QColor halfway((normal.red() + window.red()) / 2, (normal.green() + window.green()) / 2,
                         (normal.blue() + window.blue()) / 2);
    EXPECT_TRUE(near(dimmed, halfway, 4)) << text(dimmed) << " " << text(halfway);
}

// The Patch tab with a selected record, a coloured record over a row break, a hovered one
// and a placement preview over a conflict, in both themes.
TEST_F(PatchViewPaintingTest, ThePatchTabInBothThemes)
{
    // The view made in SetUp is released before the widget with the whole tab is built.
    ownView.reset();
    // The universe list as an open project fills it.
    engine->deviceServices().universeNameCache()->rebuild();
    engine->deviceServices().universeModel()->rebuild();
    makeWidget(QSize(900, 300));
    view->setFocus();
    for (const char* name : {"dark", "light"}) {
        preferences.setValue(0, QString::fromLatin1(name));
        // Lets the theme change take effect before the click and the picture.
        QCoreApplication::processEvents();
        QTest::mouseClick(port(), Qt::LeftButton, {}, cell(31));
        engine->canvasServices().itemUnderMouse()->setFixture(int32_t(eight));
        QCoreApplication::processEvents();
        kit_test::saveWidgetPicture(widget.get(), QStringLiteral("patch_tab"), QString::fromLatin1(name));
        // The hover is cleared so that the next theme starts without it.
        engine->canvasServices().itemUnderMouse()->clear();
        EXPECT_EQ(view->objectName(), QStringLiteral("patchView"));
    }
}

} // namespace
} // namespace patch_view_renderer_test
