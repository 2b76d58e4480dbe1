/*
 * Tests how TagsView lays out groups of chips under or beside their headers, and how hit tests,
 * scrolling, keys, clicks, hovering and model changes work on that layout. Most tests use a
 * delegate that takes sizes from the model items, so the expected rectangles can be worked out by
 * hand from the chip widths and the viewport width. The rule behind most of the numbers is that a
 * chip wraps when it would reach the right edge, not only when it would pass it. The last test
 * draws sample sets with the real delegate and saves pictures of them.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include "kit_test_support.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/style/tagging_delegate.h"
#include "widgets/tags_view.h"

namespace tags_view_test {
namespace {

// Read by SizedDelegate to tell headers, 46, from chips, 47. It lies one above Qt::UserRole, which
// the picture test uses for tag ids.
constexpr int ARRAY_ROLE = Qt::UserRole + 1;

// The space after a group with headers on top, or between the header column and the chips with
// headers at the side. The cast drops a fraction, so a scaled 12.5 gives 12, and expected values
// must use this function rather than 10.
int gap()
{
    return int(Korvel::dpiScaled(10.0));
}

// Headers and chips sized by their own Qt::SizeHintRole, so that tests know every rectangle.
class SizedDelegate : public TaggingItemDelegate
{
public:
    int arrayIdOf(const QModelIndex& index) const override { return index.data(ARRAY_ROLE).toInt(); }
    void updateCard(CardStyle&, const QModelIndex&) const override {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // An item without the hint gives an invalid QSize, so test items have to set it.
        return index.data(Qt::SizeHintRole).toSize();
    }
};

// Appends a group whose header has the size and whose chips have the widths, all chips
// `chipHeight` high; returns the header item.
QStandardItem* addGroup(QStandardItemModel& model, const QSize& header, std::initializer_list<int> chipWidths,
                        int chipHeight = 30)
{
    // The label takes the row count before the group is appended, so the first group is "Set 0";
    // the chips below are numbered the same way.
    auto* group = new QStandardItem(QStringLiteral("Set %1").arg(model.rowCount()));
    group->setData(46, ARRAY_ROLE);
    group->setData(header, Qt::SizeHintRole);
    for (const int width : chipWidths) {
        auto* chip = new QStandardItem(QStringLiteral("Tag %1").arg(group->rowCount()));
        chip->setData(47, ARRAY_ROLE);
        chip->setData(QSize(width, chipHeight), Qt::SizeHintRole);
        group->appendRow(chip);
    }
    // Appended only once its chips are in place, so a view already showing the model learns of the
    // whole group in one insertion. The model owns the items from here on; the returned pointer is
    // only borrowed.
    model.appendRow(group);
    return group;
}

// A frameless view without scroll bars, so that its viewport is exactly its size.
class SizedView
{
public:
    SizedView(QStandardItemModel& model, int mode, const QSize& size)
    {
        view.setFrameStyle(0);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setItemDelegate(&delegate);
        view.setLayoutMode(mode);
        view.setModel(&model);
        view.resize(size);
        view.show();
        // EXPECT and not ASSERT, because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    QRectF chip(int group, int row) const { return view.groups()[group].tagRects[row]; }
    QRectF header(int group) const { return view.groups()[group].headerRect; }
    // A row below 0, the default, asks for the group's header.
    QModelIndex index(int group, int row = -1) const
    {
        const QModelIndex parent = view.model()->index(group, 0);
        return row < 0 ? parent : view.model()->index(row, 0, parent);
    }

    // Declared before the view so that it is destroyed after it: setItemDelegate() does not take
    // ownership.
    SizedDelegate delegate;
    TagsView view;
};

// A short name for an index, so that failures read well: "none", "header 2" for the third group's
// header, "1/2" for the third chip of the second group.
std::string name(const QModelIndex& index)
{
    if (!index.isValid())
        return "none";
    if (!index.parent().isValid())
        return "header " + std::to_string(index.row());
    return std::to_string(index.parent().row()) + "/" + std::to_string(index.row());
}

// 60 and 40 reach 100 exactly, so 40 wraps: lines [60] and [40, 30].
TEST(TagsView, TopHeadersWrapAChipThatWouldJustReachTheEdge)
{
    QStandardItemModel model;
    addGroup(model, QSize(80, 20), {60, 40, 30});
    addGroup(model, QSize(150, 20), {});
    SizedView sized(model, TagsView::TopHeaders, QSize(100, 400));
    const QList<TagsView::Group>& groups = sized.view.groups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].lineCount, 2);
    EXPECT_EQ(sized.header(0), QRectF(0, 0, 100, 20)) << "as wide as the viewport";
    // The header ends at 20, the first line at 50 and the second at 80. The 30 wide chip follows
    // the 40 on the second line, as 70 stays clear of 100.
    EXPECT_EQ(groups[0].tagRects, (QList<QRectF>{QRectF(0, 20, 60, 30), QRectF(0, 50, 40, 30), QRectF(40, 50, 30, 30)}));
    EXPECT_EQ(sized.header(1), QRectF(0, 80 + gap(), 150, 20)) << "as wide as its own hint";
    // A group without chips still reports one line, though it has no rectangles.
    EXPECT_EQ(groups[1].lineCount, 1);
    EXPECT_TRUE(groups[1].tagRects.isEmpty());
    // The width is that of the widest chip, 60, and not of the widest line, 40 + 30 = 70, or of
    // the 150 wide header. The height is the second header's top, 80 plus the gap, and its own 20.
    EXPECT_EQ(sized.view.contentSize(), QSize(60, 100 + gap())) << "no gap after the last group";
    EXPECT_EQ(sized.view.minimumLineHeight(), 30);
}

// The headers stand in a column as wide as the widest; a group without chips takes no
// height, so the next header starts at its top.
TEST(TagsView, SideHeadersLeaveNoRoomForAGroupWithoutChips)
{
    QStandardItemModel model;
    addGroup(model, QSize(70, 30), {50, 50});
    addGroup(model, QSize(90, 30), {});
    addGroup(model, QSize(60, 30), {40, 200});
    SizedView sized(model, TagsView::SideHeaders, QSize(300, 400));
    // Chips start behind the widest header, 90, even in rows whose own header is narrower.
    const double left = 90 + gap();
    EXPECT_EQ(sized.header(0), QRectF(0, 0, 70, 30));
    EXPECT_EQ(sized.header(1), QRectF(0, 30, 90, 30));
    EXPECT_EQ(sized.header(2), QRectF(0, 30, 60, 30)) << "the same top as the empty group's";
    EXPECT_EQ(sized.chip(0, 0), QRectF(left, 0, 50, 30));
    EXPECT_EQ(sized.chip(0, 1), QRectF(left + 50, 0, 50, 30));
    EXPECT_EQ(sized.chip(2, 0), QRectF(left, 30, 40, 30));
    EXPECT_EQ(sized.chip(2, 1), QRectF(left, 60, 200, 30)) << "40 + 200 reaches the chip column's edge";
    EXPECT_EQ(sized.view.groups()[2].lineCount, 2);
    // The widest chip, 200, plus the header column and the gap. The height is three chip lines,
    // one of the first group and two of the third, with no gap between groups in this layout.
    EXPECT_EQ(sized.view.contentSize(), QSize(200 + 90 + gap(), 90));
}

TEST(TagsView, HitTestsAndRectanglesFollowTheScrolledContent)
{
    QStandardItemModel model;
    addGroup(model, QSize(80, 20), {60, 40, 30});
    addGroup(model, QSize(80, 20), {90, 90, 90, 90});
    // Set up by hand rather than through SizedView, since this test needs the vertical scroll bar.
    TagsView view;
    SizedDelegate delegate;
    view.setFrameStyle(0);
    view.setItemDelegate(&delegate);
    view.setLayoutMode(TagsView::TopHeaders);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setModel(&model);
    view.resize(120, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_LT(view.viewport()->width(), 120) << "the vertical scroll bar takes room";
    // A viewport 100 wide beside the scroll bar.
    view.resize(100 + view.width() - view.viewport()->width(), 100);
    const int w = view.viewport()->width();
    // There is no frame, so view and viewport differ by the scroll bar alone. With a bar of 15,
    // say, the viewport was 105 of 120, and the resize to 115 leaves 100.
    ASSERT_EQ(w, 100);
    QScrollBar* bar = view.verticalScrollBar();
    const int contentHeight = view.contentSize().height();
    // In a width of 100 the first group takes two lines, 60 high, and each 90 wide chip of the
    // second takes a line of its own. That makes 220 plus the gap, more than the viewport's 100.
    EXPECT_EQ(contentHeight, 20 + 60 + gap() + 20 + 4 * 30);
    EXPECT_EQ(bar->maximum(), contentHeight - view.viewport()->height());
    EXPECT_EQ(bar->singleStep(), 30);
    EXPECT_EQ(bar->pageStep(), view.viewport()->height());

    const QModelIndex second = model.index(1, 0);
    struct Row
    {
        const char* what;
        QModelIndex index;
        QRect rect;
    };
    // Where the second group's header starts: 20 for the first header, 60 for its two lines, then
    // the gap.
    const int top = 80 + gap();
    // The chip with row 3 lies below its header, 20, and three lines, 90. The second group has
    // only rows 0 to 3, so the model answers row 4 with an invalid index and the view with an
    // empty rectangle.
    const std::vector<Row> rows = {
        {"a header", model.index(0, 0), QRect(0, 0, w, 20)},
        {"a chip", model.index(2, 0, model.index(0, 0)), QRect(40, 50, 30, 30)},
        {"a chip of the second group", model.index(3, 0, second), QRect(0, top + 20 + 90, 90, 30)},
        {"a chip beyond its group", model.index(4, 0, second), QRect()},
        {"nothing", QModelIndex(), QRect()},
    };
    for (const Row& row : rows)
        EXPECT_EQ(view.visualRect(row.index), row.rect) << row.what;
    // The header is hit at x = 50 because it spans the viewport. On the second line, y from 50 to
    // 80, the chips cover 0 to 40 and 40 to 70, so 45 falls in the last one and 100 in none.
    EXPECT_EQ(name(view.indexAt(QPoint(50, 10))), "header 0");
    EXPECT_EQ(name(view.indexAt(QPoint(45, 60))), "0/2");
    EXPECT_EQ(name(view.indexAt(QPoint(100, 60))), "none") << "beside the last chip of a line";

    // Scrolling to the last chip brings its bottom to the viewport's bottom.
    const QModelIndex last = model.index(3, 0, second);
    view.scrollTo(last);
    EXPECT_EQ(bar->value(), contentHeight - view.viewport()->height());
    // QRect::bottom() is top plus height minus 1, hence the last pixel row of the viewport.
    EXPECT_EQ(view.visualRect(last).bottom(), view.viewport()->height() - 1);
    // Rectangles and hit tests both use viewport coordinates, so they still agree once scrolled.
    EXPECT_EQ(name(view.indexAt(view.visualRect(last).center())), "1/3");
    view.scrollTo(model.index(0, 0));
    EXPECT_EQ(bar->value(), 0);
}

// Three groups in a 100 wide view, chips 30 high:
//   0: [50] / [50, 45] / [50]      1: [30, 30, 30]      2: [40] / [70]
class Navigation : public ::testing::Test
{
protected:
    Navigation()
    {
        // 50 + 50 reaches 100 and wraps, while 50 + 45 = 95 stays on a line. The three 30s make 90
        // and fit, and 40 + 70 does not.
        addGroup(model, QSize(80, 20), {50, 50, 45, 50});
        addGroup(model, QSize(80, 20), {30, 30, 30});
        addGroup(model, QSize(80, 20), {40, 70});
    }

    QStandardItemModel model;
    // Initialised before the constructor body runs, so the view is shown while the model is empty
    // and takes in the groups as insertions. It refers to the model and must be declared after it.
    SizedView sized{model, TagsView::TopHeaders, QSize(100, 600)};
};

TEST_F(Navigation, ArrowsPagesHomeAndEndMoveBetweenChipsAcrossLinesAndGroups)
{
    struct Row
    {
        int group;
        int row;
        Qt::Key key;
        const char* expected;
        const char* what;
    };
    // Up and Down go by horizontal position. Chip 0/2 spans 50 to 95 and the line above ends at
    // 50, so its last chip is taken. Page keys go by row number instead: 0/3 has no counterpart
    // among the three chips of group 1 and lands on 1/2. Where a key has nowhere to go, the
    // expected name is the starting one.
    const std::vector<Row> rows = {
        {0, 0, Qt::Key_Down, "0/1", "to the line below"},
        {0, 1, Qt::Key_Up, "0/0", "to the line above"},
        {0, 2, Qt::Key_Up, "0/0", "past the end of the shorter line above: its last chip"},
        {0, 2, Qt::Key_Down, "0/3", "past the end of the shorter line below: its last chip"},
        {0, 3, Qt::Key_Down, "1/0", "from the last line into the next group"},
        {1, 0, Qt::Key_Up, "0/3", "from the first line into the previous group's last line"},
        {1, 2, Qt::Key_Up, "0/3", "past the previous group's last line: its last chip"},
        {1, 0, Qt::Key_Down, "2/0", "into the next group's first line"},
        {1, 2, Qt::Key_Down, "2/0", "past the next group's first line: the last chip of that line"},
        {0, 0, Qt::Key_Up, "0/0", "nothing above the first group"},
        {2, 1, Qt::Key_Down, "2/1", "nothing below the last group"},
        {1, 0, Qt::Key_Left, "0/3", "left from a group's first chip"},
        {0, 0, Qt::Key_Left, "0/0", "left from the very first chip"},
        {0, 3, Qt::Key_Right, "1/0", "right from a group's last chip"},
        {2, 1, Qt::Key_Right, "2/1", "right from the very last chip"},
        {1, 1, Qt::Key_Home, "0/0", "home"},
        {1, 1, Qt::Key_End, "2/1", "end"},
        {0, 3, Qt::Key_PageDown, "1/2", "the same row of the next group, or its last"},
        {2, 1, Qt::Key_PageUp, "1/1", "the same row of the previous group"},
        {0, 1, Qt::Key_PageUp, "0/1", "no previous group"},
        {2, 0, Qt::Key_PageDown, "2/0", "no next group"},
    };
    for (const Row& row : rows) {
        // Set anew for each row, so no case depends on where the one before it ended.
        sized.view.setCurrentIndex(sized.index(row.group, row.row));
        QTest::keyClick(&sized.view, row.key);
        EXPECT_EQ(name(sized.view.currentIndex()), row.expected) << row.what;
    }
}

TEST_F(Navigation, AHeaderNeitherMovesNorActivates)
{
    QSignalSpy activated(&sized.view, &QAbstractItemView::activated);
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_End, Qt::Key_Space}) {
        sized.view.setCurrentIndex(sized.index(1));
        QTest::keyClick(&sized.view, key);
        EXPECT_EQ(name(sized.view.currentIndex()), "header 1") << key;
    }
    EXPECT_EQ(activated.count(), 0);

    // From a chip Space does activate. The event is made by hand here because keyClick() does not
    // tell whether the key was accepted.
    sized.view.setCurrentIndex(sized.index(1, 2));
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&sized.view, &space);
    EXPECT_TRUE(space.isAccepted());
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(name(activated.first().first().toModelIndex()), "1/2");

    // Return and Enter are left to the parent, for a dialog's default button.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Starts out accepted, as Qt creates key events, so the view has to ignore it for the
        // check to pass.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&sized.view, &press);
        EXPECT_FALSE(press.isAccepted()) << key;
    }
    // Still the one from Space: neither key activated the current chip.
    EXPECT_EQ(activated.count(), 1);
}

TEST_F(Navigation, ClicksMakeTheItemCurrentAndFocusStartsAtTheFirstChip)
{
    // Unlike the keys, which leave a current header where it is, a click can make a header
    // current.
    QTest::mouseClick(sized.view.viewport(), Qt::LeftButton, {}, sized.view.visualRect(sized.index(2)).center());
    EXPECT_EQ(name(sized.view.currentIndex()), "header 2");
    QTest::mouseClick(sized.view.viewport(), Qt::LeftButton, {}, sized.view.visualRect(sized.index(1, 1)).center());
    EXPECT_EQ(name(sized.view.currentIndex()), "1/1");

    // Without a current item, gaining focus picks the first chip and not the header above it. The
    // focus event is sent directly, so the outcome does not hang on the window being active.
    sized.view.setCurrentIndex(QModelIndex());
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&sized.view, &focusIn);
    EXPECT_EQ(name(sized.view.currentIndex()), "0/0");
}

TEST_F(Navigation, HoverEntersAndExitsItems)
{
    // Qt delivers a move with no button down only to a widget that tracks the mouse.
    sized.view.setMouseTracking(true);
    QSignalSpy entered(&sized.view, &QAbstractItemView::entered);
    QSignalSpy exited(&sized.view, &TagsView::exited);
    const auto moveTo = [this](const QPoint& point) {
        QMouseEvent move(QEvent::MouseMove, point, sized.view.viewport()->mapToGlobal(point), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(sized.view.viewport(), &move);
    };
    // Four moves: onto 0/0, one pixel further inside it, onto 1/2, and to x = 99 beside it, where
    // that line ends at 90. The second changes nothing; the third exits one chip and enters the
    // other; the fourth only exits. That makes two signals of each kind.
    moveTo(sized.view.visualRect(sized.index(0, 0)).center());
    moveTo(sized.view.visualRect(sized.index(0, 0)).center() + QPoint(1, 1));
    moveTo(sized.view.visualRect(sized.index(1, 2)).center());
    moveTo(QPoint(99, sized.view.visualRect(sized.index(1, 2)).center().y()));
    ASSERT_EQ(entered.count(), 2);
    EXPECT_EQ(name(entered[0][0].toModelIndex()), "0/0");
    EXPECT_EQ(name(entered[1][0].toModelIndex()), "1/2");
    ASSERT_EQ(exited.count(), 2) << "once per item left";
    EXPECT_EQ(name(exited[0][0].toModelIndex()), "0/0");
    EXPECT_EQ(name(exited[1][0].toModelIndex()), "1/2");

    moveTo(sized.view.visualRect(sized.index(2, 1)).center());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&sized.view, &leave);
    ASSERT_EQ(exited.count(), 3);
    EXPECT_EQ(name(exited[2][0].toModelIndex()), "2/1");
    // The same leave event again: the first one cleared the hovered item, so no further signal may
    // follow.
    QCoreApplication::sendEvent(&sized.view, &leave);
    EXPECT_EQ(exited.count(), 3) << "nothing is left to exit";
}

// Inserted, removed, moved and reset rows reach the next layout; a layout the base view
// made while rows were about to go (it moves the current index first) is not kept.
TEST_F(Navigation, ModelChangesLayTheViewOutAgain)
{
    TagsView& view = sized.view;
    auto* chip = new QStandardItem(QStringLiteral("New"));
    chip->setData(47, ARRAY_ROLE);
    chip->setData(QSize(20, 30), Qt::SizeHintRole);
    // Inserted under an existing group, so the view has to notice changes below the top level too.
    model.item(1)->appendRow(chip);
    EXPECT_EQ(view.groups()[1].tagRects.last(), QRectF(0, sized.chip(1, 0).top() + 30, 20, 30))
        << "90 + 20 passes the edge";

    // The base view moves a current header that goes to a neighbour, and lays out for it.
    view.setCurrentIndex(sized.index(1));
    model.removeRow(1);
    ASSERT_EQ(view.groups().size(), 2);
    // Its chips of 40 and 70 tell it from the removed group, which had four by now.
    EXPECT_EQ(view.groups()[1].tagRects.size(), 2) << "the former third group";

    // Changes only the data of an existing item, so a new size hint alone has to lead to a new
    // layout. At 100 the chip reaches the edge by itself and still keeps its full width on its
    // line.
    model.item(0)->child(0)->setData(QSize(100, 50), Qt::SizeHintRole);
    EXPECT_EQ(sized.chip(0, 0).size(), QSizeF(100, 50));

    // Resets the model, after which nothing of the former groups may remain in the layout.
    model.clear();
    addGroup(model, QSize(80, 20), {10});
    ASSERT_EQ(view.groups().size(), 1);
    EXPECT_EQ(view.groups()[0].tagRects.size(), 1);
}

TEST(TagsView, TheLayoutModeIsTheDelegatesToo)
{
    SizedDelegate delegate;
    TagsView view;
    EXPECT_EQ(view.layoutMode(), TagsView::SideHeaders);
    // Set before there is a delegate, so the mode has to be passed on when the delegate arrives.
    // The second change below comes with the delegate in place and has to reach it at once.
    view.setLayoutMode(TagsView::TopHeaders);
    view.setItemDelegate(&delegate);
    EXPECT_EQ(delegate.layoutMode, TaggingItemDelegate::TopHeaders);
    view.setLayoutMode(TagsView::SideHeaders);
    EXPECT_EQ(delegate.layoutMode, TaggingItemDelegate::SideHeaders);
    EXPECT_EQ(view.itemDelegate(), &delegate);
    EXPECT_EQ(view.focusPolicy(), Qt::StrongFocus);
}

// --- Pictures ------------------------------------------------------------------------------

// Tag sets as the tagging panel shows them: some tags carried by all selected scenes,
// some by a few, one under the mouse, one set with a name too long for its header.
void fillSample(QStandardItemModel& model)
{
    struct Set
    {
        const char* name;
        std::vector<const char*> tags;
    };
    const std::vector<Set> sets = {
        {"Time of day", {"Morning", "Midday", "Afternoon", "Evening", "Night"}},
        {"Occupancy", {"Occupied", "Vacant"}},
        {"Season", {"Spring", "Summer", "Autumn", "Winter"}},
        {"Special events of the foyer and the upper gallery", {"Opening night", "Private hire", "Maintenance"}},
    };
    // Runs on across the sets and is not restarted: 0 to 4 are the times of day, 5 and 6
    // occupancy, 7 to 10 the seasons, 11 to 13 the special events.
    int tagId = 0;
    for (size_t s = 0; s < sets.size(); ++s) {
        auto* set = new QStandardItem(QString::fromUtf8(sets[s].name));
        set->setData(46, ARRAY_ROLE);
        set->setData(46u, Tagging::ArrayIdRole);
        set->setData(int(s == 0 ? Qt::PartiallyChecked : s == 1 ? Qt::Checked : Qt::Unchecked), Tagging::TagStateRole);
        for (const char* name : sets[s].tags) {
            auto* tag = new QStandardItem(QString::fromUtf8(name));
            tag->setData(47, ARRAY_ROLE);
            tag->setData(47u, Tagging::ArrayIdRole);
            tag->setData(tagId, Qt::UserRole);
            // Midday and Occupied are carried by all selected scenes and Evening by some. The
            // hovered tag 7, set below, is Spring.
            const int state = tagId == 1 || tagId == 5 ? Qt::Checked : tagId == 3 ? Qt::PartiallyChecked : Qt::Unchecked;
            tag->setData(state, Tagging::TagStateRole);
            tag->setData(tagId == 7, Tagging::HoverRole);
            set->appendRow(tag);
            ++tagId;
        }
        model.appendRow(set);
    }
}

TEST(TagsView, BothLayoutsInBothThemes)
{
    // An ASSERT that fails inside this lambda leaves the lambda only, so it does not by itself end
    // the test.
    kit_test::forEachTheme([](const QString& theme) {
        for (const int mode : {int(TagsView::SideHeaders), int(TagsView::TopHeaders)}) {
            QStandardItemModel model;
            fillSample(model);
            TaggingDelegate delegate;
            TagsView view;
            view.setItemDelegate(&delegate);
            view.setLayoutMode(mode);
            view.setModel(&model);
            // Headers on top need height, headers at the side need width for their column.
            view.resize(mode == TagsView::TopHeaders ? QSize(460, 420) : QSize(640, 260));
            ASSERT_TRUE(kit_test::showActive(&view));
            view.setFocus();
            // Makes Autumn, the third chip of the third set, current, so that the picture shows a
            // current chip in a focused view.
            view.setCurrentIndex(model.index(2, 0, model.index(2, 0)));
            const int chips = int(view.groups()[0].tagRects.size());
            EXPECT_EQ(chips, 5);
            // Every chip lies inside the viewport's width.
            for (const TagsView::Group& group : view.groups())
                for (const QRectF& rect : group.tagRects)
                    EXPECT_LE(rect.right(), view.viewport()->width()) << theme.toStdString();
            // The name differs by layout and the theme is passed along, so the pictures can be
            // told apart.
            kit_test::saveWidgetPicture(&view,
                                        mode == TagsView::TopHeaders ? QStringLiteral("tags_view_top_headers")
                                                                     : QStringLiteral("tags_view_side_headers"),
                                        theme);
        }
    });
}

} // namespace
} // namespace tags_view_test
