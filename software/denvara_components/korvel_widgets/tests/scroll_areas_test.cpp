/*
 * Checks the geometry of scroll areas, of views that shrink to their content, of an eliding label
 * and of two layout helpers. Content of known size is put into a widget, events are processed
 * where a layout or view needs them, and the resulting hints, positions and scroll bar values are
 * compared with sums worked out from the style's metrics. The scroll area tests share a fixture
 * with a shown area and tall content. The last test writes pictures and runs only when a folder
 * for them is set.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "review_shots.h"

namespace scroll_areas_test {

// A content widget of a fixed preferred height.
class Block : public QWidget
{
public:
    // The height comes first, unlike in QSize: Block(30, 300) is 30 high and 300 wide.
    explicit Block(int height, int width = 50) : m_height(height), m_width(width) {}
    void setPreferredHeight(int height)
    {
        m_height = height;
        // Without this a layout or area holding the block would go on using the old hint.
        updateGeometry();
    }
    QSize sizeHint() const override { return QSize(m_width, m_height); }
    // Ten narrower than the preferred width, so a test can tell which of the two hints was used:
    // 50 or 40 by default.
    QSize minimumSizeHint() const override { return QSize(m_width - 10, m_height); }

private:
    int m_height;
    int m_width;
};

// A vertical area of 200 by 100 around content 400 high. Without a frame the viewport has the full
// height of 100, so the scroll range is 0 to 300.
struct AreaFixture : ::testing::Test
{
    AreaFixture()
    {
        area.setFrameShape(QFrame::NoFrame);
        area.resize(200, 100);
        area.setWidget(content);
        area.show();
    }
    SemiScrollArea area{Qt::Vertical};
    // Not deleted here: setWidget puts it under the viewport, which destroys it with the area.
    Block* content = new Block(400);
    QScrollBar* bar() { return area.verticalScrollBar(); }
};

TEST_F(AreaFixture, FitsWidthAndScrollsAlongItsOrientation)
{
    EXPECT_EQ(content->parentWidget(), area.viewport());
    EXPECT_EQ(content->width(), area.viewport()->width());
    EXPECT_EQ(content->height(), 400);
    // With a viewport 100 high this is a maximum of 300, a page of 100 and a single step of 10.
    EXPECT_EQ(bar()->maximum(), 400 - area.viewport()->height());
    EXPECT_EQ(bar()->pageStep(), area.viewport()->height());
    EXPECT_EQ(bar()->singleStep(), area.viewport()->height() / 10);
    bar()->setValue(50);
    EXPECT_EQ(content->y(), -50);
    EXPECT_EQ(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(AreaFixture, ShrinkingContentKeepsTheViewUntilScrolledBack)
{
    bar()->setValue(bar()->maximum());
    const int end = bar()->value();
    // The content now needs a range of only 0 to 100, but the view stands at 300. It stays there,
    // overscrolled, instead of jumping.
    content->resize(content->width(), 200);
    EXPECT_TRUE(area.isOverscrolled());
    EXPECT_EQ(bar()->value(), end);
    EXPECT_EQ(content->y(), -end);
    // Scrolling back takes the maximum down with it, here to 250, so the empty part cannot be
    // scrolled to again. At 0 the maximum is the true 100 and the overscroll is over.
    bar()->setValue(end - 50);
    EXPECT_EQ(bar()->maximum(), end - 50);
    bar()->setValue(0);
    EXPECT_EQ(bar()->maximum(), 200 - area.viewport()->height());
    EXPECT_FALSE(area.isOverscrolled());
}

TEST_F(AreaFixture, FillViewportStretchesShortContent)
{
    // Content that may not grow beyond its preferred height.
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    content->setPreferredHeight(30);
    // updateGeometry only posts a layout request; the new height is applied when that is
    // delivered.
    QApplication::processEvents();
    area.setFillViewport(false);
    EXPECT_EQ(content->height(), 30);
    // Filling wins over the Maximum policy: content that prefers 30 is stretched to the viewport's
    // 100.
    area.setFillViewport(true);
    EXPECT_EQ(content->height(), area.viewport()->height());
}

TEST_F(AreaFixture, EnsureWidgetVisibleScrollsToChild)
{
    auto* child = new QWidget(content);
    child->setGeometry(0, 300, 20, 20);
    area.ensureWidgetVisible(child, 5);
    // Centre 309, half extent 25: the range ends at 334, which is the view's end now.
    EXPECT_EQ(bar()->value(), 334 - area.viewport()->height());
    area.scrollToRange(10, 20);
    EXPECT_EQ(bar()->value(), 0);
}

TEST_F(AreaFixture, TabBringsTheFieldItReachesIntoSight)
{
    auto* top = new QLineEdit(content);
    top->setGeometry(0, 10, 100, 20);
    auto* low = new QLineEdit(content);
    low->setGeometry(0, 300, 100, 20);
    // Children made after their parent was shown stay hidden until shown themselves, and a hidden
    // field cannot take the focus.
    top->show();
    low->show();
    // Key focus goes only to a widget in the active window, so this comes before setFocus.
    QApplication::setActiveWindow(&area);
    top->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), top);
    QTest::keyClick(top, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), low);
    // The part of the content in view, in content coordinates. The lower field covers 300 to 320
    // and lies far outside the first 100, so Tab has to scroll.
    const QRect shown(QPoint(0, bar()->value()), area.viewport()->size());
    EXPECT_TRUE(shown.contains(low->geometry()))
        << "the view shows " << bar()->value() << " to " << bar()->value() + area.viewport()->height();
    QTest::keyClick(low, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), top);
    EXPECT_EQ(bar()->value(), 0);
}

TEST_F(AreaFixture, DraggingNearTheEndScrollsByItself)
{
    area.setAutoScrollEnabled(true);
    const QPoint nearBottom(10, area.viewport()->height() - 5);
    // A move while the left button is held: the changed button is none, the held buttons are the
    // left one. The point is 5 above the lower edge, and as the bar is at 0, content and viewport
    // coordinates agree.
    QMouseEvent move(QEvent::MouseMove, QPointF(nearBottom), QPointF(nearBottom), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(content, &move);
    ASSERT_TRUE(area.autoScrolling());
    for (int step = 0; step < 2; ++step) {
        // Ticks are sent by hand with the area's own timer id, so the test does not wait for real
        // time. Each one scrolls by a multiple of 20, and two reach at least 40.
        QTimerEvent tick(area.autoScrollTimerId());
        QApplication::sendEvent(&area, &tick);
    }
    EXPECT_GE(bar()->value(), 40);
    EXPECT_EQ(bar()->value() % 20, 0);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(nearBottom), QPointF(nearBottom), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(content, &release);
    EXPECT_FALSE(area.autoScrolling());
}

TEST(SemiScrollArea, SizeHintFromContent)
{
    SemiScrollArea area(Qt::Vertical);
    // The bar's extent and both frame sides come from the style, so the sums hold for any style.
    const int e = area.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &area);
    const int f = 2 * area.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &area);
    EXPECT_EQ(area.sizeHint(), QSize(e + f + 50, 100));
    area.setWidget(new Block(10));
    // The width is built on the block's minimum of 40, not on its preferred 50. Along the
    // scrolling direction the hint stays 100 whatever the content needs.
    EXPECT_EQ(area.sizeHint(), QSize(f + 40 + e, 100));
    EXPECT_EQ(area.minimumSizeHint(), area.sizeHint());
    SemiScrollArea across(Qt::Horizontal);
    across.setWidget(new Block(10));
    EXPECT_EQ(across.sizeHint(), QSize(100, f + 10 + e));
}

TEST(ShrinkWrappedListView, HeightFollowsRows)
{
    QStandardItemModel model;
    for (int i = 0; i < 3; ++i) {
        auto* item = new QStandardItem(QStringLiteral("row"));
        item->setSizeHint(QSize(60, 20));
        model.appendRow(item);
    }
    ShrinkWrappedListView view;
    view.setSpacing(2);
    view.setModel(&model);
    view.setFlexibleOrientations(2);
    view.resize(200, 300);
    view.show();
    QApplication::processEvents();
    // The qualified call goes past the view's own override to get the base hint, whose width must
    // be kept.
    const QSize base = view.QAbstractScrollArea::sizeHint();
    // Each row takes its 20 and a spacing of 2 above and below: 3 * 24 = 72, and 48 once a row is
    // gone.
    EXPECT_EQ(view.sizeHint(), QSize(base.width(), 72 + 2 * view.frameWidth()));
    EXPECT_EQ(view.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    model.removeRow(0);
    QApplication::processEvents();
    EXPECT_EQ(view.sizeHint().height(), 48 + 2 * view.frameWidth());

    ShrinkWrappedListView icons;
    icons.setViewMode(QListView::IconMode);
    QStandardItemModel empty;
    icons.setModel(&empty);
    const int extent = icons.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &icons);
    // With no rows the height is the frame alone, while the width still leaves room for a scroll
    // bar and the spacing.
    EXPECT_EQ(icons.sizeHint(), QSize(extent + 2 * icons.frameWidth() + 2 * icons.spacing(), 2 * icons.frameWidth()));
}

TEST(ShrinkWrappedStackedWidget, FlexibleWidthFixedToCurrentHeight)
{
    ShrinkWrappedStackedWidget stack;
    stack.setFlexibleOrientations(1);
    auto* wide = new Block(30, 300);
    auto* tall = new Block(120);
    stack.addWidget(wide);
    stack.addWidget(tall);
    EXPECT_EQ(stack.sizeHint().height(), 30);
    EXPECT_EQ(stack.sizeHint().width(), 300);
    stack.setCurrentIndex(1);
    EXPECT_EQ(stack.sizeHint().height(), 120);
    // The height follows the current page, but the width is that of the widest page, so it stays
    // 300 though this page prefers 50.
    EXPECT_EQ(stack.sizeHint().width(), 300);
    ShrinkWrappedStackedWidget none;
    EXPECT_EQ(none.sizeHint(), QSize(0, 0));
}

TEST(ShrinkWrappedTextEdit, GrowsLineByLineUpToTheMaximum)
{
    ShrinkWrappedTextEdit edit;
    edit.setMinimumLines(1);
    edit.setMaximumLines(5);
    edit.resize(300, 100);
    edit.show();
    QApplication::processEvents();
    const int line = QFontMetrics(edit.currentFont()).lineSpacing();
    const int margins = int(2 * edit.document()->documentMargin()) + 2 * edit.frameWidth();
    EXPECT_EQ(edit.sizeHint().height(), line + margins);
    QString text = QStringLiteral("a");
    int last = edit.sizeHint().height();
    // i is the number of lines in the text. The height may grow up to 5 lines and must then stand
    // still for 6 and 7.
    for (int i = 2; i <= 7; ++i) {
        text += QStringLiteral("\na");
        edit.setPlainText(text);
        QApplication::processEvents();
        const int height = edit.sizeHint().height();
        EXPECT_GE(height, last);
        last = height;
    }
    EXPECT_EQ(last, 5 * line + margins);
    // Lowering the maximum pulls the minimum down with it: from 1 to 0 here, and to 2 below.
    edit.setMaximumLines(0);
    EXPECT_EQ(edit.minimumLines(), 0u);
    edit.setMinimumLines(4);
    edit.setMaximumLines(2);
    EXPECT_EQ(edit.minimumLines(), 2u);
}

TEST(ElidedLabel, ElidesWhenNarrowAndShowsFullTextAgainWhenWide)
{
    ElidedLabel label;
    label.setText(QStringLiteral("A rather long label text that does not fit"));
    // Taken before the label is narrowed, as the width at which the whole text fits.
    const int full = label.sizeHint().width();
    label.show();
    label.resize(full / 2, 20);
    EXPECT_TRUE(label.isElided());
    EXPECT_TRUE(label.elidedText().contains(QChar(0x2026)));
    EXPECT_FALSE(label.elidedText().startsWith(QChar(0x2026)));
    label.resize(full + 10, 20);
    EXPECT_FALSE(label.isElided());
    EXPECT_EQ(label.elidedText(), label.text());
    // While eliding is on, a layout may squeeze the label to nothing; with ElideNone it must keep
    // its full width.
    EXPECT_EQ(label.minimumSizeHint().width(), 0);
    label.setElideMode(Qt::ElideNone);
    EXPECT_EQ(label.minimumSizeHint(), label.sizeHint());
    EXPECT_EQ(label.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
}

TEST(SizingFunctions, AlignFirstColumnsAndEffectiveMinimum)
{
    QWidget a, b;
    auto* gridA = new QGridLayout(&a);
    auto* gridB = new QGridLayout(&b);
    auto* labelA = new QLabel;
    labelA->setMinimumWidth(80);
    auto* labelB = new QLabel;
    labelB->setMinimumWidth(120);
    gridA->addWidget(labelA, 0, 0);
    gridA->addWidget(new QLabel, 0, 1);
    gridB->addWidget(new QLabel(QStringLiteral("spanning")), 0, 0, 1, 2);
    gridB->addWidget(labelB, 1, 0);
    // The larger of 80 and 120 is returned and also set as the minimum of the first column in both
    // grids, which lines them up.
    EXPECT_EQ(alignFirstGridColumns({gridA, gridB}, 10), 120);
    EXPECT_EQ(gridA->columnMinimumWidth(0), 120);
    EXPECT_EQ(gridB->columnMinimumWidth(0), 120);

    Block block(30);
    block.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Fixed cannot shrink: the larger of the hints; Preferred can: the minimum hint.
    EXPECT_EQ(effectiveMinimumSize(&block), QSize(50, 30));
    // The maximum caps the result, even for a Fixed policy that asks for 50.
    block.setMaximumWidth(45);
    EXPECT_EQ(effectiveMinimumSize(&block).width(), 45);
    retainSizeWhenHidden(&block);
    EXPECT_TRUE(block.sizePolicy().retainSizeWhenHidden());
}

TEST(SemiScrollArea, PicturesForReview)
{
    const QString folder = review_shots::folder();
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVEL_WIDGET_SHOTS not set";
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* area = new SemiScrollArea(Qt::Vertical);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    for (int i = 0; i < 12; ++i)
        column->addWidget(new QLabel(QStringLiteral("Card %1").arg(i + 1)));
    area->setWidget(content);
    layout->addWidget(area);
    auto* label = new ElidedLabel;
    label->setText(QStringLiteral("A label whose text is much longer than the window is wide"));
    layout->addWidget(label);
    auto* edit = new ShrinkWrappedTextEdit;
    edit->setMinimumLines(1);
    edit->setMaximumLines(3);
    edit->setPlainText(QStringLiteral("one\ntwo"));
    layout->addWidget(edit);
    window.resize(200, 300);
    window.show();
    // The elided text depends on the width the layout gives the label, so the window is shown and
    // laid out before it is read.
    QApplication::processEvents();
    // The platform's ellipsis character, not three full stops.
    EXPECT_TRUE(label->elidedText().contains(QChar(0x2026)));
    EXPECT_FALSE(label->elidedText().contains(QStringLiteral("...")));
    EXPECT_TRUE(review_shots::saveLightAndDark(&window, QStringLiteral("semi_scroll_area")));
}

} // namespace scroll_areas_test
