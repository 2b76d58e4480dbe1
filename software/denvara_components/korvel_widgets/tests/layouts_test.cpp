/*
 * Checks the exact pixel positions two Qt layouts give their child widgets, and how one function
 * gives several grids the same first column width. Each test builds a host widget, installs a
 * layout on it, adds boxes of known size hint and compares their geometry with numbers worked out
 * by hand. Positions mostly come from calling setGeometry directly, so they need no shown window
 * or event loop. The tests that read colours back also show the host and grab it as an image.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "korvel_widgets/layout/center_layout.h"
#include "korvel_widgets/layout/flow_layout.h"
#include "korvel_widgets/layout/grid_label_alignment.h"
#include "review_pictures.h"

namespace layouts_test {

// A plain box with a fixed preferred size and the given size policy.
class Box : public QFrame
{
public:
    // Fixed is the default policy, and with it a layout item's minimum is the hint itself. The 10
    // by 10 minimumSizeHint below only counts for a policy that may shrink, such as Expanding.
    Box(QSize hint, QSizePolicy::Policy horizontal = QSizePolicy::Fixed, QSizePolicy::Policy vertical = QSizePolicy::Fixed,
        QColor colour = QColor(0, 0, 200))
        : m_hint(hint)
    {
        setSizePolicy(horizontal, vertical);
        // A child widget paints its Window colour only with this set; the pixel checks rely on it.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return QSize(10, 10); }

private:
    QSize m_hint;
};

// A new host and layout are built for each test. The host owns the layout and the added boxes, so
// the raw pointers here need no delete.
struct CenterFixture : ::testing::Test
{
    QWidget host;
    // Must stay declared after host, whose address it takes while the fixture is being
    // constructed.
    CenterLayout* layout = new CenterLayout(&host);
    Box* box = nullptr;

    // Removes the style's default margins, which would shift the expected positions from one
    // platform to another.
    CenterFixture() { layout->setContentsMargins(0, 0, 0, 0); }

    // Leaves box pointing at the newest widget. A test that still needs the earlier one must keep
    // its own pointer before calling this again.
    void addBox(QSize hint, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
    {
        box = new Box(hint, horizontal, vertical);
        layout->addWidget(box);
    }
    // A hidden host does not get its resize event at once, so the rectangle is passed to the
    // layout by hand and the geometry can be read straight away.
    void layOut(QSize size)
    {
        host.resize(size);
        layout->setGeometry(QRect(QPoint(0, 0), size));
    }
};

TEST_F(CenterFixture, FixedItemSitsAtItsSizeHintInTheMiddleOrShrinksToTheSpace)
{
    layout->setContentsMargins(5, 5, 5, 5);
    addBox(QSize(100, 40), QSizePolicy::Fixed, QSizePolicy::Fixed);
    layOut(QSize(400, 200));
    // Centred over the whole rectangle: (400 - 100) / 2 = 150 and (200 - 40) / 2 = 80.
    EXPECT_EQ(box->geometry(), QRect(150, 80, 100, 40));
    EXPECT_EQ(layout->sizeHint(), QSize(110, 50));
    EXPECT_EQ(layout->minimumSize(), QSize(110, 50)); // a fixed policy cannot shrink below its hint

    // Smaller than the item: the space inside the margins, still centred in the whole rectangle.
    layOut(QSize(60, 30));
    // The margins take 10 from each direction, leaving 50 by 20 for an item that asks for 100 by
    // 40.
    EXPECT_EQ(box->geometry(), QRect(5, 5, 50, 20));
    korvel::test::saveReviewPicture(&host, QStringLiteral("center_layout_small"));
}

TEST_F(CenterFixture, ExpandingItemGetsTheWidthFractionButNeverLessThanItsHint)
{
    addBox(QSize(100, 40), QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->setWidthFraction(0.5);
    layOut(QSize(600, 200));
    // Half of 600 is 300, which leaves 150 on either side; the fixed height stays at 40.
    EXPECT_EQ(box->geometry(), QRect(150, 80, 300, 40));
    layOut(QSize(160, 200));
    // Half of 160 is 80, less than the hint of 100, so the hint wins and (160 - 100) / 2 = 30
    // remains on the left.
    EXPECT_EQ(box->geometry(), QRect(30, 80, 100, 40));

    // The height fraction stays at 1: a vertically expanding item fills the height.
    addBox(QSize(100, 40), QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    layOut(QSize(600, 200));
    // The width fraction is still 0.5, but a horizontally fixed item ignores it and keeps 100.
    EXPECT_EQ(box->geometry(), QRect(250, 0, 100, 200));
}

TEST_F(CenterFixture, WidthFractionIsClampedAndZeroLeavesTheSizeHint)
{
    addBox(QSize(100, 40), QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    layout->setWidthFraction(1.5);
    EXPECT_EQ(layout->widthFraction(), 1.0);
    layout->setWidthFraction(-1);
    EXPECT_EQ(layout->widthFraction(), 0.0);
    layOut(QSize(600, 200));
    // A fraction of 0 would give a width of 0, so the hint of 100 takes over, as for any share
    // smaller than the hint.
    EXPECT_EQ(box->geometry(), QRect(250, 80, 100, 40));
}

TEST_F(CenterFixture, MaximumSizeBoundsTheItemAndOnlyIndexZeroCanBeTaken)
{
    addBox(QSize(100, 40), QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMaximumWidth(250);
    layOut(QSize(600, 200));
    EXPECT_EQ(box->geometry().width(), 250);
    // The capped item is centred by its final width: (600 - 250) / 2 = 175.
    EXPECT_EQ(box->geometry().left(), 175);

    EXPECT_EQ(layout->count(), 1);
    // An index past the end gives null and must leave the count as it was, since Qt's own code
    // walks layouts until it gets null.
    EXPECT_EQ(layout->takeAt(1), nullptr);
    EXPECT_EQ(layout->count(), 1);
    EXPECT_EQ(layout->itemAt(1), nullptr);

    // A second item replaces the first; the first widget's item is gone from the layout.
    Box* first = box;
    addBox(QSize(50, 50), QSizePolicy::Fixed, QSizePolicy::Fixed);
    EXPECT_EQ(layout->count(), 1);
    EXPECT_EQ(layout->itemAt(0)->widget(), box);
    EXPECT_EQ(layout->indexOf(first), -1);

    QLayoutItem* taken = layout->takeAt(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->widget(), box);
    // takeAt hands the item to the caller. Deleting it frees only the item; the widget stays a
    // child of the host.
    delete taken;
    EXPECT_EQ(layout->count(), 0);
    EXPECT_EQ(layout->takeAt(0), nullptr);
}

TEST(CenterLayoutLook, ColumnCentredAtHalfTheWindow)
{
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette p = host.palette();
    p.setColor(QPalette::Window, Qt::white);
    host.setPalette(p);
    auto* layout = new CenterLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setWidthFraction(0.5);
    auto* card = new Box(QSize(120, 80), QSizePolicy::Expanding, QSizePolicy::Fixed, QColor(200, 0, 0));
    layout->addWidget(card);
    host.resize(400, 200);
    host.show();
    // Settles the geometry before the grab, without waiting for a posted layout request.
    layout->activate();
    const QImage image = host.grab().toImage();
    korvel::test::saveReviewPicture(&host, QStringLiteral("center_layout"));
    EXPECT_EQ(card->geometry(), QRect(100, 60, 200, 80));
    // The card covers x 100 to 299 and y 60 to 139, both ends included. The checks take its two
    // opposite corners, then the first white pixel on either side, at 99 and 300.
    EXPECT_EQ(image.pixelColor(100, 60), QColor(200, 0, 0));
    EXPECT_EQ(image.pixelColor(299, 139), QColor(200, 0, 0));
    EXPECT_EQ(image.pixelColor(99, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(300, 100), QColor(Qt::white));
}

// The vector only remembers the boxes in the order added; the host owns them once they are in the
// layout.
struct FlowFixture : ::testing::Test
{
    QWidget host;
    std::vector<Box*> boxes;

    FlowLayout* make(int margin, int horizontal, int vertical, int itemCount, QSize itemSize)
    {
        auto* layout = new FlowLayout(&host, margin, horizontal, vertical);
        for (int i = 0; i < itemCount; ++i) {
            // The hue moves on by 40 for each box, so neighbours differ in colour and a pixel
            // tells which box covers it.
            boxes.push_back(new Box(itemSize, QSizePolicy::Fixed, QSizePolicy::Fixed, QColor::fromHsv(i * 40, 200, 200)));
            layout->addWidget(boxes.back());
        }
        return layout;
    }
};

TEST_F(FlowFixture, HeightForWidthCountsWrappedLinesSpacingsAndMargins)
{
    FlowLayout* layout = make(4, 3, 5, 7, QSize(20, 10));
    // 4 + 20 + 3 + 20 + 3 + 20 = 70 must stay within the inclusive right edge (width - 4 - 1).
    const int width = 75;
    EXPECT_EQ(layout->heightForWidth(width), 4 + 10 + 5 + 10 + 5 + 10 + 4);
    // One pixel less and the third box no longer fits: seven boxes need four lines, 4 + 40 + 15 +
    // 4 = 63, against 48 for three lines.
    EXPECT_EQ(layout->heightForWidth(width - 1), 4 + 4 * 10 + 3 * 5 + 4); // two per line
    EXPECT_TRUE(layout->hasHeightForWidth());
    // The hint is the largest single item plus the margins, not the length of a row.
    EXPECT_EQ(layout->sizeHint(), QSize(20 + 8, 10 + 8)); // fixed items do not shrink below their hint
    EXPECT_EQ(layout->minimumSize(), layout->sizeHint());

    host.resize(width, 100);
    layout->setGeometry(QRect(0, 0, width, 100));
    EXPECT_EQ(boxes[0]->geometry(), QRect(4, 4, 20, 10));
    // Third in the line: 4 + 2 * (20 + 3) = 50. The next line starts at 4 + 10 + 5 = 19.
    EXPECT_EQ(boxes[2]->geometry(), QRect(50, 4, 20, 10));
    EXPECT_EQ(boxes[3]->geometry(), QRect(4, 19, 20, 10));
    EXPECT_EQ(boxes[6]->geometry(), QRect(4, 34, 20, 10));
}

TEST_F(FlowFixture, WideItemsTakeALineOfTheirOwnAndTheFirstNeverWraps)
{
    auto* layout = new FlowLayout(&host, 0, 2, 2);
    boxes.push_back(new Box(QSize(300, 10)));
    boxes.push_back(new Box(QSize(20, 10)));
    boxes.push_back(new Box(QSize(300, 12)));
    for (Box* box : boxes)
        layout->addWidget(box);
    layout->setGeometry(QRect(0, 0, 100, 100));
    // The first box is wider than the 100 available but stays on the first line at its full width;
    // wrapping it would only leave an empty line above.
    EXPECT_EQ(boxes[0]->geometry(), QRect(0, 0, 300, 10));
    EXPECT_EQ(boxes[1]->geometry(), QRect(0, 12, 20, 10));
    EXPECT_EQ(boxes[2]->geometry(), QRect(0, 24, 300, 12));
    // Lines of 10, 10 and 12 with two gaps of 2 make 36; no gap follows the last line.
    EXPECT_EQ(layout->heightForWidth(100), 36);
}

TEST_F(FlowFixture, ZeroMarginAndSpacingPackEdgeToEdge)
{
    FlowLayout* layout = make(0, 0, 0, 5, QSize(16, 16));
    host.setAutoFillBackground(true);
    // Three boxes end at 48, exactly the inclusive right edge of a width of 49, so this is the
    // narrowest host that holds three in a line.
    host.resize(49, 60);
    host.show();
    layout->setGeometry(QRect(0, 0, 49, 60));
    EXPECT_EQ(boxes[1]->geometry(), QRect(16, 0, 16, 16));
    EXPECT_EQ(boxes[2]->geometry(), QRect(32, 0, 16, 16));
    EXPECT_EQ(boxes[3]->geometry(), QRect(0, 16, 16, 16));
    const QImage image = host.grab().toImage();
    korvel::test::saveReviewPicture(&host, QStringLiteral("flow_layout"));
    // Compared as rgb values because the box colours were made from HSV, and QColor's own
    // comparison also tells colour models apart.
    EXPECT_EQ(image.pixelColor(15, 5).rgb(), boxes[0]->palette().color(QPalette::Window).rgb());
    EXPECT_EQ(image.pixelColor(16, 5).rgb(), boxes[1]->palette().color(QPalette::Window).rgb());
    EXPECT_EQ(image.pixelColor(5, 16).rgb(), boxes[3]->palette().color(QPalette::Window).rgb());

    EXPECT_EQ(layout->takeAt(5), nullptr);
    EXPECT_EQ(layout->itemAt(-1), nullptr);
    QLayoutItem* taken = layout->takeAt(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->widget(), boxes[0]);
    delete taken;
    EXPECT_EQ(layout->count(), 4);
}

TEST_F(FlowFixture, NegativeSpacingFollowsTheStyle)
{
    FlowLayout* layout = make(0, -1, -1, 2, QSize(20, 10));
    layout->setGeometry(QRect(0, 0, 200, 100));
    // The same lookup a negative spacing should lead to: the style's fixed metric first, then, if
    // that is negative too, its spacing between two push buttons.
    int expected = host.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &host);
    if (expected < 0)
        expected = host.style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
    EXPECT_EQ(boxes[1]->geometry().left(), 20 + expected);
}

// Captions of stacked grids share one column width: the widest first caption of each grid
// that stays in column 0; headings over both columns and later rows do not count.
TEST(GridLabelAlignment, TheWidestFirstCaptionSetsEveryGridsColumn)
{
    QWidget host;
    auto* page = new QGridLayout();
    auto* embedded = new QGridLayout();
    auto* empty = new QGridLayout();
    auto* stack = new QVBoxLayout(&host);
    for (QGridLayout* grid : {page, embedded, empty})
        stack->addLayout(grid);
    page->addWidget(new Box(QSize(300, 20)), 0, 0, 1, 3); // a heading over all columns
    // Row 1 has nothing in column 0, so the search for a first caption has to go on to row 2.
    page->addWidget(new Box(QSize(10, 10)), 1, 1);
    auto* narrow = new Box(QSize(40, 20));
    narrow->setMinimumWidth(40);
    page->addWidget(narrow, 2, 0);
    auto* later = new Box(QSize(500, 20));
    later->setMinimumWidth(500);
    page->addWidget(later, 3, 0); // not the first caption
    auto* wide = new Box(QSize(70, 20));
    wide->setMinimumWidth(70);
    wide->hide(); // a caption hidden for now still counts
    embedded->addWidget(wide, 0, 0);

    struct Case
    {
        int minimum;
        int expected;
    };
    // The widest caption that counts is 70: it beats a minimum of 0 or 69, while 120 beats it.
    for (const Case c : {Case{0, 70}, Case{69, 70}, Case{120, 120}}) {
        // The null entry must be skipped, and the grid without captions still gets the common
        // width.
        EXPECT_EQ(alignGridLabelColumns({page, nullptr, embedded, empty}, c.minimum), c.expected) << c.minimum;
        for (QGridLayout* grid : {page, embedded, empty})
            EXPECT_EQ(grid->columnMinimumWidth(0), c.expected) << c.minimum;
    }
    // The result is 0 even though the loop left this grid's column at 120, so an earlier minimum
    // width is not taken for a caption.
    EXPECT_EQ(alignGridLabelColumns({empty}), 0) << "a grid without captions needs nothing";
}

} // namespace layouts_test
