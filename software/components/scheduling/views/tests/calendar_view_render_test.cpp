/*
 * Renders the week and month views into images and checks single pixels against expected fill
 * colours. A test sets palette, size and date, adds its instances, calls itemsChanged() and then
 * grabs the widget. pixelOf() turns a logical position into a pixel of that picture: days across,
 * and minutes down in the week view or week rows down in the month view. Some pictures are also
 * handed to saveReviewPicture(), but the assertions work on the image in memory.
 */
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtTest/QSignalSpy>

#include "review_pictures.h"
#include "test_views.h"
#include "views/abstract_renderer.h"
#include "views/view_transform.h"

using namespace views_test;

namespace {

// Pending events are processed before the grab, so layout and scroll bars have settled. The
// conversion to RGB32 gives the pixel checks an image without alpha.
QImage render(QWidget& widget)
{
    widget.show();
    QCoreApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool near(QColor a, QColor b, int tolerance = 3)
{
    // Each channel is compared by itself; the tolerance absorbs rounding from blending.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Highlight (0, 0, 255) at alpha 150 over a white base.
const QColor kItemFill(105, 105, 255);
// The same highlight without blending, so nothing of the base shows through.
const QColor kSelectedFill(0, 0, 255);

// The viewport's position is added because the picture covers the whole widget, including its
// frame, while the transform works inside the viewport. In a week view with rows of 0.75 pixels,
// 09:10 is minute 550 and lies 412.5 pixels below the content origin.
QPoint pixelOf(const AbstractView& view, const QPointF& logical)
{
    const auto& transform = *view.viewTransform();
    return (QPointF(transform.contentOrigin()) + transform.transform().map(logical)).toPoint() + view.viewport()->pos();
}

} // namespace

TEST(CalendarViewRenderTest, WeekWithEvents)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    WeekView view;
    view.setPalette(testPalette());
    view.resize(860, 640);
    // A day is then 1440 * 0.75 = 1080 pixels high, more than the view shows, so the view has to
    // scroll.
    view.setRowHeight(0.75);
    view.setItemMargins(1, 1, 1, 1);
    view.setCurrentDate(QDate(2024, 6, 5));
    ASSERT_EQ(view.firstVisibleDate(), QDate(2024, 6, 3));
    // Durations are in seconds. The first two overlap from 09:30 to 10:30 on Monday, and the third
    // runs from 22:00 on Wednesday to 02:00 on Thursday.
    const Instance morning(1, at(2024, 6, 3, 9), 90 * 60);
    const Instance overlapping(2, at(2024, 6, 3, 9, 30), 60 * 60);
    const Instance overnight(3, at(2024, 6, 5, 22), 4 * 3600);
    const Instance evening(4, at(2024, 6, 7, 11), 2 * 3600);
    for (const Instance& instance : {morning, overlapping, overnight, evening})
        view.addInstance(instance);
    view.itemsChanged();
    view.show();
    QCoreApplication::processEvents();
    // The lowest time sampled, 12:20, is 555 pixels below the content origin and is in the picture
    // only when the view is scrolled to the top.
    view.verticalScrollBar()->setValue(0);
    view.selectInstances({evening});
    const QImage image = render(view);
    korvel::test::saveReviewPicture(image, QStringLiteral("calendar_week"));

    // Overnight instances are split into a first and a last piece.
    EXPECT_EQ(view.items().size(), 5u);
    // The time header takes room on the left, the weekday header on top.
    const QSize header = view.headerSize();
    EXPECT_GT(header.width(), 0);
    EXPECT_GT(header.height(), 0);
    // Columns stretch over the visible width.
    EXPECT_NEAR(view.viewTransform()->cellPixelSize().width(), (view.viewport()->width() - header.width()) / 7.0, 1e-9);
    EXPECT_NEAR(view.viewTransform()->cellPixelSize().height(), 0.75, 1e-9);

    // Two overlapping items share Monday in two lanes; the left lane is the earlier one.
    EXPECT_TRUE(near(image.pixelColor(pixelOf(view, QPointF(0.25, 9 * 60 + 10))), kItemFill));
    EXPECT_TRUE(near(image.pixelColor(pixelOf(view, QPointF(0.75, 9 * 60 + 50))), kItemFill));
    EXPECT_TRUE(near(image.pixelColor(pixelOf(view, QPointF(0.75, 9 * 60 + 10))), Qt::white))
        << "the later item starts at 09:30";
    // The selected item is opaque.
    EXPECT_TRUE(near(image.pixelColor(pixelOf(view, QPointF(4.5, 12 * 60 + 20))), kSelectedFill));
    // An empty cell is the base colour.
    EXPECT_TRUE(near(image.pixelColor(pixelOf(view, QPointF(2.5, 12 * 60 + 20))), Qt::white));
    // The overnight instance continues on Thursday from midnight.
    EXPECT_TRUE(near(image.pixelColor(pixelOf(view, QPointF(3.5, 30))), kItemFill));
}

TEST(CalendarViewRenderTest, MonthWithEvents)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    MonthView view;
    view.setPalette(testPalette());
    view.resize(760, 560);
    // The top margin of 22 keeps the day number clear of the lanes.
    view.setItemMargins(2, 22, 2, 2);
    view.setLaneSpacing(2);
    view.setCurrentDate(QDate(2024, 6, 12));
    // 1 June 2024 is a Saturday, so five days of May come first, and 5 + 30 = 35 days fill exactly
    // five weeks.
    ASSERT_EQ(view.firstVisibleDate(), QDate(2024, 5, 27));
    ASSERT_EQ(view.logicalSize(), QSize(7, 5));
    view.show();
    QCoreApplication::processEvents();
    // Instance 2 lasts from Thursday the 6th to Tuesday the 11th, so it covers parts of rows 1 and
    // 2. Three others share 4 June and need three lanes in one cell.
    const std::vector<Instance> instances = {
        Instance(1, at(2024, 6, 4, 9), 3600),
        Instance(2, at(2024, 6, 6, 20), 5 * 86400),      // crosses into the next week
        Instance(3, at(2024, 6, 4, 12), 3600),
        Instance(4, at(2024, 6, 4, 15), 3600),
        Instance(8, at(2024, 6, 20, 8), 3600),
    };
    for (const Instance& instance : instances)
        view.addInstance(instance);
    view.itemsChanged();
    const QImage image = render(view);
    korvel::test::saveReviewPicture(image, QStringLiteral("calendar_month"));

    const auto& transform = *view.viewTransform();
    EXPECT_FALSE(transform.lanesLimited()) << "stretched lanes are never limited";
    EXPECT_TRUE(view.overflowAreas().empty());
    // Rows share the height below the headers.
    EXPECT_NEAR(transform.cellPixelSize().height(), (view.viewport()->height() - view.headerSize().height()) / 5.0, 1e-9);
    // The first lane of 4 June (week 1, column 1) is painted below the day number.
    const double laneTop = transform.scaledMargins().top();
    // A whole row number is the top edge of that week, so the lane is reached by adding the scaled
    // margin, plus six pixels to get inside the item.
    const QPoint firstLane = pixelOf(view, QPointF(1.5, 1)) + QPoint(0, int(laneTop) + 6);
    EXPECT_TRUE(near(image.pixelColor(firstLane), kItemFill));
    // The long instance continues from Thursday of one week into the next.
    EXPECT_TRUE(near(image.pixelColor(pixelOf(view, QPointF(5.5, 1)) + QPoint(0, int(laneTop) + 6)), kItemFill));
    // Column 0 of row 2 is Monday 10 June, where the long instance carries on.
    EXPECT_TRUE(near(image.pixelColor(pixelOf(view, QPointF(0.5, 2)) + QPoint(0, int(laneTop) + 6)), kItemFill));
}

TEST(CalendarViewRenderTest, LanesBeyondTheFittingOnesAreNotPaintedButMarked)
{
    MonthView view;
    view.setPalette(testPalette());
    view.setItemMargins(0, 22, 0, 2);
    view.setFixedLaneExtent(16);
    view.setLaneSpacing(2);
    view.setCurrentDate(QDate(2024, 6, 12));
    view.show();
    // Room for exactly two lanes of 16 pixels with a spacing of 2 in each week's row.
    ASSERT_EQ(view.weeks(), 5);
    // Each row gets 75 pixels, of which the margins of 22 and 2 leave 51. Two lanes need 16 + 2 +
    // 16 = 34, while a third would need 52, one pixel too many. Header and frame are added so that
    // the rows get exactly this height.
    view.resize(700, 5 * 75 + view.headerSize().height() + 2 * view.frameWidth());
    QCoreApplication::processEvents();
    ASSERT_EQ(view.viewTransform()->lanesThatFit(), 2);
    // The hour also serves as the id, which gives three distinct instances on Tuesday 28 May, cell
    // (1, 0).
    for (int hour : {9, 12, 15})
        view.addInstance(Instance(hour, at(2024, 5, 28, hour), 3600));
    view.itemsChanged();
    const auto areas = view.overflowAreas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas.front().rect, QRect(1, 0, 1, 1));
    EXPECT_EQ(areas.front().kind, 6);

    const QImage image = render(view);
    korvel::test::saveReviewPicture(image, QStringLiteral("calendar_month_lanes"));
    const auto& transform = *view.viewTransform();
    const double top = transform.scaledMargins().top();
    // Lanes start 16 + 2 = 18 pixels apart, so the three samples lie 3 pixels into the lanes at
    // offsets 0, 18 and 36.
    const QPoint cell = pixelOf(view, QPointF(1.5, 0));
    EXPECT_TRUE(near(image.pixelColor(cell + QPoint(0, int(top) + 3)), kItemFill))
        << cell.x() << "," << cell.y() << " " << image.pixelColor(cell + QPoint(0, int(top) + 3)).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(cell + QPoint(0, int(top) + 18 + 3)), kItemFill));
    EXPECT_FALSE(near(image.pixelColor(cell + QPoint(0, int(top) + 36 + 3)), kItemFill)) << "the third lane is left out";
}

TEST(CalendarViewRenderTest, PaletteChangeRestylesLaterPaints)
{
    WeekView view;
    view.setPalette(testPalette());
    view.resize(500, 400);
    view.setCurrentDate(QDate(2024, 6, 5));
    QImage image = render(view);
    // Computed once for both pictures, which works because only the palette changes between them,
    // not the size or the scroll position. The view has no instances, so the point shows the plain
    // base.
    const QPoint empty = pixelOf(view, QPointF(2.5, 100));
    EXPECT_TRUE(near(image.pixelColor(empty), Qt::white));
    QPalette dark = testPalette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    view.setPalette(dark);
    image = render(view);
    EXPECT_TRUE(near(image.pixelColor(empty), QColor(30, 30, 30)));
}
