/*
 * Checks a list view that draws runs of rows with the same group value under a header, with a gap
 * between the groups. A standard item model supplies the rows, a recording delegate notes how each
 * one is painted, and the tests compare this and the view's geometry with sums worked out from the
 * row, header and gap heights. ShownView ties model, delegate and view together and shows the
 * view, which must happen before the header height is read. The last test uses the real delegate
 * and looks at pixels in each theme.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>

#include "kit_test_support.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/grouping_list_view.h"
#include "widgets/style/grouped_universe_item_delegate.h"

using kit_test::forEachTheme;

namespace {

// The height each row asks for through the delegate's size hint. Expected positions in the tests
// are built from it.
constexpr int RowHeight = 20;
// The role under which fillRows stores the group value and from which the view reads it.
constexpr int GroupRole = Qt::UserRole + 11;

// The space between two groups: 6 units scaled to the screen's resolution and rounded up to whole
// pixels. The tests have to round as the view does, or positions below the first gap would be off
// by one on some screens.
int gapHeight()
{
    return int(std::ceil(Korvel::dpiScaled(6.0)));
}

// Rows of a fixed height that remember how they were last painted.
class RecordingDelegate : public QStyledItemDelegate
{
public:
    // Copies of what the style option held, since the option itself is gone once paint returns.
    struct Painted
    {
        QStyle::State state;
        QPalette::ColorGroup group;
        QRect rect;
    };

    // The width of 120 is narrower than the views in the tests. It shows up as the content width,
    // while the row rectangles span the whole viewport.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(120, RowHeight); }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Keyed by row, so painting a row again replaces its earlier record. A row that was not
        // painted has no entry.
        painted[index.row()] = {option.state, option.palette.currentColorGroup(), option.rect};
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    }

    // Mutable because paint is const in the delegate interface.
    mutable std::map<int, Painted> painted;
};

// A model of one row per group value, in order, named after its position.
void fillRows(QStandardItemModel& model, const QStringList& groupValues)
{
    // Starts from an empty model, so it can be refilled at will. The model takes ownership of each
    // appended item.
    model.clear();
    for (int row = 0; row < groupValues.size(); ++row) {
        auto* item = new QStandardItem(QStringLiteral("Row %1").arg(row));
        item->setData(groupValues[row], GroupRole);
        model.appendRow(item);
    }
}

struct ShownView;
void repaintRows(ShownView& shown);

// The delegate is declared before the view and so is destroyed after it. The view does not own its
// delegate, nor the model, which the caller must keep alive for longer than this object.
struct ShownView
{
    explicit ShownView(QStandardItemModel* model, QSize size = QSize(200, 300))
    {
        // The role is set before the model, so the first grouping already goes by the right value.
        view.setGroupRole(GroupRole);
        view.setItemDelegate(&delegate);
        view.setModel(model);
        view.resize(size);
        view.show();
        view.setFocus();
    }

    // Opens the selection by rectangle to the test.
    struct View : GroupingListView
    {
        using GroupingListView::setSelection;
    };

    RecordingDelegate delegate;
    View view;
};

// Paints the viewport afresh, recording only what this paint shows.
void repaintRows(ShownView& shown)
{
    // Showing the view may already have painted rows; without this, their records would mix with
    // those of the new paint.
    shown.delegate.painted.clear();
    kit_test::renderAtUnitScale(shown.view.viewport());
}

} // namespace

TEST(GroupingListView, TwoGroupsLayOutHeadersRowsAndOneGap)
{
    QStandardItemModel model;
    fillRows(model, {"A", "A", "A", "B", "B"});
    ShownView shown(&model);
    GroupingListView& view = shown.view;
    // Read only after the view has been shown, as the height comes from the font when the view is
    // polished.
    const int header = view.headerHeight();
    ASSERT_GT(header, 0) << "polish sets the header height from the font";
    EXPECT_EQ(header, int(std::ceil(QFontMetricsF(view.font()).height())));
    if (Korvel::logicalDpi() == 96) {
        EXPECT_EQ(gapHeight(), 6);
    }

    ASSERT_EQ(view.groups().size(), 2u);
    EXPECT_EQ(view.groups()[0].rowCount, 3);
    EXPECT_EQ(view.groups()[1].firstIndex.row(), 3);
    // Two headers but one gap, since a gap stands between groups and not after the last. With a
    // header of 16 and a gap of 6 the height is 100 + 32 + 6 = 138.
    EXPECT_EQ(view.contentSize(), QSize(120, 5 * RowHeight + 2 * header + gapHeight()));

    // With header height 16 this is the 16 + 60 + 6 + 16 = 98 of the second group's first row.
    const int secondGroupTop = header + 3 * RowHeight + gapHeight() + header;
    // With a header of 16 and a gap of 6 these are 16, 36, 56, 98 and 118.
    const int tops[] = {header, header + RowHeight, header + 2 * RowHeight, secondGroupTop, secondGroupTop + RowHeight};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(view.visualRect(model.index(row, 0)), QRect(0, tops[row], view.viewport()->width(), RowHeight))
            << "row " << row;

    struct Probe
    {
        int y;
        int row; // -1: nothing
        const char* what;
    };
    // Pairs of points on both sides of each edge, to catch errors of one pixel. With a header of
    // 16 and a gap of 6, y 15 is still header and 16 is row 0; 75 is row 2 and 76 the gap; 137 is
    // row 4 and 138 lies below the list.
    const Probe probes[] = {
        {0, -1, "the first header"},
        {header - 1, -1, "the first header's last line"},
        {header, 0, "the first row's top line"},
        {header + 3 * RowHeight - 1, 2, "the last line of the first group"},
        {header + 3 * RowHeight, -1, "the gap"},
        {header + 3 * RowHeight + gapHeight(), -1, "the second header"},
        {secondGroupTop, 3, "the second group's first row"},
        {secondGroupTop + 2 * RowHeight - 1, 4, "the last row's last line"},
        {secondGroupTop + 2 * RowHeight, -1, "below the last row"},
        {-5, -1, "above the list"},
    };
    for (const Probe& probe : probes) {
        const QModelIndex hit = view.indexAt(QPoint(7, probe.y));
        EXPECT_EQ(hit.isValid() ? hit.row() : -1, probe.row) << probe.what << " at y " << probe.y;
    }
    EXPECT_FALSE(view.visualRect(QModelIndex()).isValid());
}

// A group is a run of neighbouring rows, not a collection by value: A, B, A makes three groups,
// because the last A is compared with the B before it. Sorting the model is left to the caller.
TEST(GroupingListView, GroupsFollowThePreviousRowOnlyAndOneGroupIsAPlainList)
{
    struct Case
    {
        QStringList values;
        std::vector<int> groupSizes;
    };
    const Case cases[] = {
        {{"A", "B", "A"}, {1, 1, 1}},
        {{"A", "A", "A", "A"}, {4}},
        {{"A", "A", "B", "C", "C"}, {2, 1, 2}},
        {{"A"}, {1}},
    };
    for (const Case& c : cases) {
        QStandardItemModel model;
        fillRows(model, c.values);
        ShownView shown(&model);
        std::vector<int> sizes;
        for (const GroupingListView::Group& group : shown.view.groups())
            sizes.push_back(group.rowCount);
        EXPECT_EQ(sizes, c.groupSizes) << c.values.join(',').toStdString();
        // With one group the header would tell nothing, so rows start at 0 and four rows are just
        // 80 high.
        if (c.groupSizes.size() == 1) {
            EXPECT_FALSE(shown.view.isGrouped());
            EXPECT_EQ(shown.view.contentSize().height(), int(c.values.size()) * RowHeight) << "no header, no gap";
            EXPECT_EQ(shown.view.visualRect(model.index(0, 0)).top(), 0);
        }
    }
}

TEST(GroupingListView, RowsArePaintedWithTheirStates)
{
    QStandardItemModel model;
    fillRows(model, {"A", "A", "B"});
    model.item(1)->setEnabled(false);
    ShownView shown(&model);
    GroupingListView& view = shown.view;
    // The palette group is Active only in an active window, so the check on row 0 below depends on
    // this.
    ASSERT_TRUE(kit_test::showActive(&view));
    view.setFocus();
    // NoUpdate makes row 0 current without selecting it. With row 2 selected and not current, the
    // focus mark and the selection can be told apart.
    view.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
    view.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select);
    repaintRows(shown);

    // A reference to the delegate's own map, so it also shows the second paint further down.
    auto& painted = shown.delegate.painted;
    ASSERT_EQ(painted.size(), 3u);
    for (const auto& [row, paint] : painted) {
        // The view uses the Sibling state to tell the delegate that rows stand in groups. The
        // recorded rectangle must match visualRect, or clicks would land beside what is drawn.
        EXPECT_TRUE(paint.state & QStyle::State_Sibling) << "grouped rows, row " << row;
        EXPECT_EQ(paint.rect, view.visualRect(model.index(row, 0))) << row;
    }
    EXPECT_TRUE(painted[0].state & QStyle::State_HasFocus) << "the current row carries the focus mark";
    EXPECT_TRUE(painted[0].state & QStyle::State_Enabled);
    EXPECT_EQ(painted[0].group, QPalette::Active);
    EXPECT_FALSE(painted[1].state & QStyle::State_Enabled) << "a disabled row";
    EXPECT_EQ(painted[1].group, QPalette::Disabled);
    EXPECT_TRUE(painted[2].state & QStyle::State_Selected);
    EXPECT_FALSE(painted[1].state & QStyle::State_Selected);

    // One group: nothing is painted as grouped.
    model.item(2)->setData(QStringLiteral("A"), GroupRole);
    // All three rows now have the value A, so the grouping mark has to go from each of them.
    repaintRows(shown);
    ASSERT_EQ(painted.size(), 3u);
    for (const auto& [row, paint] : painted)
        EXPECT_FALSE(paint.state & QStyle::State_Sibling) << "row " << row;
}

// The events are sent to the viewport by hand, so the result does not depend on where the real
// pointer is. The path goes from row 2 to a header, then to row 0 and out of the view.
TEST(GroupingListView, HoverFollowsThePointerAndLeavesWithIt)
{
    QStandardItemModel model;
    fillRows(model, {"A", "A", "B"});
    ShownView shown(&model);
    GroupingListView& view = shown.view;
    QWidget* viewport = view.viewport();
    const QPoint onRow0 = view.visualRect(model.index(0, 0)).center();
    const QPoint onRow2 = view.visualRect(model.index(2, 0)).center();
    // Two pixels from the top lies within the first header.
    const QPoint onHeader(5, 2);

    QHoverEvent enter(QEvent::HoverEnter, onRow2, viewport->mapToGlobal(onRow2), QPointF());
    QApplication::sendEvent(viewport, &enter);
    EXPECT_EQ(view.hoverIndex(), model.index(2, 0)) << "entering";
    repaintRows(shown);
    EXPECT_TRUE(shown.delegate.painted[2].state & QStyle::State_MouseOver);
    EXPECT_FALSE(shown.delegate.painted[0].state & QStyle::State_MouseOver);

    QHoverEvent hoverHeader(QEvent::HoverMove, onHeader, viewport->mapToGlobal(onHeader), onRow2);
    QApplication::sendEvent(viewport, &hoverHeader);
    EXPECT_FALSE(view.hoverIndex().isValid()) << "a header is no row";

    // Without mouse tracking, moves reach the view while a button is held.
    QMouseEvent move(QEvent::MouseMove, onRow0, viewport->mapToGlobal(onRow0), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // The event names no button as its cause, as is usual for a move, but lists the left one as
    // held.
    QApplication::sendEvent(viewport, &move);
    EXPECT_EQ(view.hoverIndex(), model.index(0, 0)) << "dragging the mouse";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    EXPECT_FALSE(view.hoverIndex().isValid()) << "leaving";
}

TEST(GroupingListView, ClicksSelectEnabledRowsOnlyAndKeysDoNotMove)
{
    QStandardItemModel model;
    fillRows(model, {"A", "A", "A", "B", "B"});
    model.item(4)->setEnabled(false);
    ShownView shown(&model);
    ShownView::View& view = shown.view;
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    QItemSelectionModel* selection = view.selectionModel();

    // Shows that a click on an enabled row does select, so the misses below are not empty for some
    // other reason.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(3, 0)).center());
    EXPECT_EQ(selection->selectedIndexes(), QModelIndexList{model.index(3, 0)});

    struct Miss
    {
        QPoint at;
        const char* what;
    };
    const int header = view.headerHeight();
    // The rows end at 138 with a header of 16 and a gap of 6, so y 290 is well below them and
    // still inside the 300 high view.
    const Miss misses[] = {
        {QPoint(10, header / 2), "the first header"},
        {QPoint(10, header + 3 * RowHeight + gapHeight() / 2), "the gap"},
        {view.visualRect(model.index(4, 0)).center(), "a disabled row"},
        {QPoint(10, 290), "below the rows"},
    };
    for (const Miss& miss : misses) {
        // Clears what an earlier click selected, so each miss is judged alone.
        selection->clearSelection();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, miss.at);
        EXPECT_TRUE(selection->selectedIndexes().isEmpty()) << miss.what;
    }

    // A rubber band selects nothing, also over enabled rows.
    selection->select(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    // The rectangle starts in row 0 and is 40 high, so it touches rows 0 to 2. As ClearAndSelect
    // is passed with nothing to select, even the row selected before is dropped.
    view.setSelection(QRect(5, header + 2, 20, 2 * RowHeight), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(selection->selectedIndexes().isEmpty());

    // Row 1 has neighbours on both sides, so a step up or down would be noticed.
    view.setCurrentIndex(model.index(1, 0));
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_PageDown}) {
        QTest::keyClick(&view, key);
        EXPECT_EQ(view.currentIndex(), model.index(1, 0)) << "key " << key;
    }
}

TEST(GroupingListView, ModelChangesRegroupAtTheNextUse)
{
    QStandardItemModel model;
    fillRows(model, {"A", "A", "B"});
    ShownView shown(&model);
    GroupingListView& view = shown.view;
    ASSERT_EQ(view.groups().size(), 2u);

    // The only B becomes an A, and the two groups merge.
    model.item(2)->setData(QStringLiteral("A"), GroupRole);
    EXPECT_EQ(view.groups().size(), 1u) << "a changed group value";

    auto* inserted = new QStandardItem(QStringLiteral("New"));
    inserted->setData(QStringLiteral("C"), GroupRole);
    model.insertRow(1, inserted);
    ASSERT_EQ(view.groups().size(), 3u) << "A, C, A";
    // The rows now read A, C, A, A, so the last group has two of them.
    EXPECT_EQ(view.groups()[2].rowCount, 2);

    // Between the two removal signals the view holds no groups, so nothing is painted or
    // hit from the row that is going.
    std::size_t groupsWhileRemoving = 99;
    // The count starts at 99, so the 0 expected below can only come from the handler having run.
    QModelIndex hitWhileRemoving;
    // Qt calls slots in the order they were connected. The view connected itself when the model
    // was set, so it has dealt with the signal before this handler looks at it.
    const auto connection = QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, [&] {
        groupsWhileRemoving = view.groups().size();
        hitWhileRemoving = view.indexAt(QPoint(5, view.headerHeight() + 1));
    });
    model.removeRow(1);
    // The handler writes to local variables by reference; cutting it off keeps the noted values as
    // they were during the removal.
    QObject::disconnect(connection);
    EXPECT_EQ(groupsWhileRemoving, 0u);
    EXPECT_FALSE(hitWhileRemoving.isValid());
    // Without the C row the three A rows touch again and form one group, which has no header: 3
    // times 20 is 60.
    EXPECT_EQ(view.groups().size(), 1u);
    EXPECT_EQ(view.contentSize().height(), 3 * RowHeight);

    // The texts left are "Row 0", "Row 1" and "Row 2", so grouping by the display role puts each
    // row in its own group.
    view.setGroupRole(Qt::DisplayRole);
    EXPECT_EQ(view.groups().size(), 3u) << "every row's text differs";

    QFont font = view.font();
    font.setPixelSize(30);
    // A new font must renew the header height and with it the layout: three rows, three headers
    // and two gaps.
    view.setFont(font);
    EXPECT_EQ(view.headerHeight(), int(std::ceil(QFontMetricsF(font).height())));
    EXPECT_EQ(view.contentSize().height(), 3 * RowHeight + 3 * view.headerHeight() + 2 * gapHeight());

    model.clear();
    EXPECT_TRUE(view.groups().empty());
    EXPECT_EQ(view.contentSize(), QSize(0, 0));
    // The scroll ranges have to shrink with the content, or an empty list could still be scrolled.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    repaintRows(shown);
    EXPECT_TRUE(shown.delegate.painted.empty());
}

TEST(GroupingListView, ScrollingCoversTheContentAndMovesRowsAndHits)
{
    QStandardItemModel model;
    QStringList values;
    // Integer division puts rows 0 to 9 in "Group 0", 10 to 19 in "Group 1" and so on, six groups
    // of ten.
    for (int row = 0; row < 60; ++row)
        values.append(QStringLiteral("Group %1").arg(row / 10));
    fillRows(model, values);
    ShownView shown(&model, QSize(200, 200));
    GroupingListView& view = shown.view;
    QScrollBar* bar = view.verticalScrollBar();
    // The bar stops where the last row meets the lower edge. With a header of 16 and a gap of 6
    // the content is 1200 + 96 + 30 = 1326 high.
    EXPECT_EQ(bar->maximum(), view.contentSize().height() - view.viewport()->height());
    EXPECT_EQ(bar->singleStep(), RowHeight);
    EXPECT_EQ(bar->pageStep(), view.viewport()->height());
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0) << "the rows are narrower than the view";

    const QModelIndex row25 = model.index(25, 0);
    const QRect before = view.visualRect(row25);
    // Brings row 25 to 50 pixels below the upper edge. With a header of 16 and a gap of 6 its top
    // is 2 * 222 + 16 + 100 = 560, so the bar goes to 510, far enough from its end not to be
    // clamped.
    const int scrolled = before.top() - 50;
    bar->setValue(scrolled);
    EXPECT_EQ(view.visualRect(row25), before.translated(0, -scrolled));
    EXPECT_EQ(view.indexAt(view.visualRect(row25).center()), row25);

    // Only the rows in view are painted.
    repaintRows(shown);
    ASSERT_FALSE(shown.delegate.painted.empty());
    for (const auto& [row, paint] : shown.delegate.painted)
        EXPECT_TRUE(paint.rect.intersects(view.viewport()->rect())) << "row " << row;
    // Guards against a paint that skips too much: row 25 stands in the middle of the view.
    EXPECT_TRUE(shown.delegate.painted.count(25));
}

// Model, delegate and view are made anew for each theme, so nothing painted or measured under one
// theme carries over to the next.
TEST(GroupingListView, UniverseListsLookRightInBothThemes)
{
    forEachTheme([](const QString& theme) {
        QStandardItemModel model;
        const char* groups[] = {"Art-Net", "Art-Net", "Art-Net", "sACN", "sACN",
                                "DMX (a very long group name that does not fit the header line)"};
        const char* names[] = {"Art-Net 0/0/1 (1)", "Art-Net 0/0/2 (2)", "Art-Net 0/0/3 (3)",
                               "sACN 1", "sACN 2", "Port 1"};
        for (int row = 0; row < 6; ++row) {
            auto* item = new QStandardItem(QString::fromUtf8(names[row]));
            item->setData(QString::fromUtf8(groups[row]), GroupRole);
            model.appendRow(item);
        }
        // A disabled row beside the selected one puts both looks in the picture.
        model.item(4)->setEnabled(false);
        GroupedUniverseItemDelegate delegate;
        GroupingListView view;
        view.setGroupRole(GroupRole);
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        view.resize(260, 300);
        view.show();
        view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);

        // The header text stands in the header line, in a colour far from the background.
        QImage image(view.viewport()->size(), QImage::Format_ARGB32);
        // DrawChildren alone leaves out the widget's background, so the image is filled with the
        // base colour first. Otherwise uninitialised pixels could count as text.
        image.fill(view.viewport()->palette().color(QPalette::Base));
        view.viewport()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor base = view.viewport()->palette().color(QPalette::Base);
        int textPixels = 0;
        for (int y = 0; y < view.headerHeight(); ++y) {
            for (int x = 0; x < 120; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // The comparison adds 0 or 1. Lightness runs from 0 to 255, so a distance above
                // 100 counts clear text in dark and light themes alike and leaves out faint
                // smoothed edges.
                textPixels += std::abs(pixel.lightness() - base.lightness()) > 100;
            }
        }
        EXPECT_GT(textPixels, 20) << theme.toStdString();
        kit_test::saveWidgetPicture(&view, QStringLiteral("grouping_list_view"), theme);
    });
}
