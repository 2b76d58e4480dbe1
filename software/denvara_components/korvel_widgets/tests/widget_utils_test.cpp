/*
 * Checks the helpers that place window rectangles, the helper that builds tool tips with
 * shortcuts, and the sort order of the archive object model. The placement helpers change the
 * rectangle passed to them, and the expected results are computed from the primary screen's
 * available area instead of fixed coordinates. The tests therefore need a running QGuiApplication
 * with a screen.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardItemModel>

#include "korvel_widgets/models/archive_object_sort_filter_model.h"
#include "korvel_widgets/util/widget_utils.h"

namespace {

// The available area leaves out space reserved by the desktop, such as a task bar, and need not
// start at (0, 0). Expected positions are therefore built from its corners.
QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// With no widget given, the primary screen is used. The size is cut down only where it exceeds the
// area, but the position is always centred, even for the 100 by 80 rectangle that would fit where
// it is.
TEST(WindowPlacement, OversizedRectangleShrinksToTheScreenAndIsCentred)
{
    const QRect area = availableArea();
    QRect rect(-50, 30, area.width() + 1080, area.height() + 960);
    fitRectToScreen(rect, nullptr);
    EXPECT_EQ(rect.size(), area.size());
    EXPECT_EQ(rect.center(), area.center());

    QRect small(0, 0, 100, 80);
    fitRectToScreen(small, nullptr);
    EXPECT_EQ(small.size(), QSize(100, 80));
    EXPECT_EQ(small.center(), area.center());
}

TEST(WindowPlacement, RectangleOnAMissingScreenMovesToThePrimaryScreen)
{
    const QRect area = availableArea();
    QRect gone(area.right() + 5000, 100, 640, 480);
    ensureRectOnScreen(gone);
    EXPECT_EQ(gone.size(), QSize(640, 480));
    EXPECT_EQ(gone.center(), area.center());

    // Only 11 columns, from right - 10 to right, overlap the area. That is enough for the
    // rectangle to stay exactly where it is.
    const QRect partly(area.right() - 10, area.top() + 10, 640, 480);
    QRect kept = partly;
    ensureRectOnScreen(kept);
    EXPECT_EQ(kept, partly);
}

// A rectangle kept from a larger screen: shrunk where larger than the available area, moved
// only as far as brings it inside, and left alone where it lies inside already.
TEST(WindowPlacement, RectangleIsFittedIntoTheScreenItLiesOn)
{
    const QRect area = availableArea();
    struct Row
    {
        const char* what;
        QRect given;
        QRect fitted;
    };
    // The second row starts 99 left of and 49 above the bottom right corner, so at 200 by 100 it
    // sticks out by 100 and 50 and is moved back by just that much. In the last row only the width
    // is cut: the left edge moves to the area's, while the vertical offset of 7 stays.
    const Row rows[] = {
        {"inside", QRect(area.topLeft() + QPoint(10, 20), QSize(200, 100)),
         QRect(area.topLeft() + QPoint(10, 20), QSize(200, 100))},
        {"reaching past the right and the bottom", QRect(area.bottomRight() - QPoint(99, 49), QSize(200, 100)),
         QRect(area.bottomRight() - QPoint(199, 99), QSize(200, 100))},
        {"above and left of the area", QRect(area.topLeft() - QPoint(30, 40), QSize(200, 100)),
         QRect(area.topLeft(), QSize(200, 100))},
        {"larger than the area, placed inside it", QRect(area.topLeft() + QPoint(120, 60), area.size() + QSize(276, 92)),
         area},
        {"wider only", QRect(area.topLeft() + QPoint(5, 7), QSize(area.width() + 500, 90)),
         QRect(area.left(), area.top() + 7, area.width(), 90)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QRect rect = row.given;
        fitRectIntoScreen(rect);
        EXPECT_EQ(rect, row.fitted);
    }
}

TEST(ToolTipWithShortcut, Cases)
{
    struct Row
    {
        const char* what;
        QKeySequence own;
        QKeySequence fallback;
        QString text;
        // Empty means that no tool tip is set on the action before the call.
        QString before;
        QString expected;
    };
    // Native text differs between platforms, so the expected strings are built with the same
    // conversion instead of being spelled out.
    const QString ctrlE = QKeySequence(Qt::CTRL | Qt::Key_E).toString(QKeySequence::NativeText);
    const QString ctrlF = QKeySequence(Qt::CTRL | Qt::Key_F).toString(QKeySequence::NativeText);
    // The base text is the given text or, if that is empty, the present tool tip. The action's own
    // shortcut, else the fallback, follows after three spaces; with neither, nothing is appended.
    const Row rows[] = {
        {"no shortcut, no text keeps the tool tip", {}, {}, {}, "Old", "Old"},
        {"no shortcut, text replaces", {}, {}, "New", "Old", "New"},
        {"own shortcut after the text", QKeySequence(Qt::CTRL | Qt::Key_E), {}, "Edit", "Old", "Edit   " + ctrlE},
        {"own shortcut after the old tool tip", QKeySequence(Qt::CTRL | Qt::Key_E), {}, {}, "Old", "Old   " + ctrlE},
        {"fallback when the action has none", {}, QKeySequence(Qt::CTRL | Qt::Key_F), "Find", "", "Find   " + ctrlF},
        {"own shortcut wins over the fallback", QKeySequence(Qt::CTRL | Qt::Key_E), QKeySequence(Qt::CTRL | Qt::Key_F),
         "Edit", "", "Edit   " + ctrlE},
    };
    for (const Row& row : rows) {
        QAction action(QStringLiteral("Action"));
        action.setShortcut(row.own);
        if (!row.before.isEmpty())
            action.setToolTip(row.before);
        setToolTipWithShortcut(&action, row.fallback, row.text);
        EXPECT_EQ(action.toolTip(), row.expected) << row.what;
    }
    // Without a tool tip of its own, the action's text stands in for it.
    QAction plain(QStringLiteral("Zoom In"));
    // Of several shortcuts only the first appears in the tool tip.
    plain.setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    setToolTipWithShortcut(&plain, QKeySequence(), QString());
    EXPECT_EQ(plain.toolTip(),
              "Zoom In   " + QKeySequence(Qt::CTRL | Qt::Key_Equal).toString(QKeySequence::NativeText));
}

// Rows with the id 0xFFFFFFFF come first, ordered by text among themselves. The rest compare
// numbers inside the text by value, so "B 2" precedes "B 10". Their ids run 12, 9, 4 in the
// expected order, which shows that the id itself does not rank them.
TEST(ArchiveObjectSorting, RowsWithoutObjectFirstThenNaturalOrder)
{
    QStandardItemModel source;
    const std::pair<const char*, uint> rows[] = {
        {"B 10", 4}, {"Z none", 0xFFFFFFFFu}, {"B 2", 9}, {"A none", 0xFFFFFFFFu}, {"B 1", 12}};
    for (const auto& [text, id] : rows) {
        // appendRow hands the item over to the source model, which deletes it.
        auto* item = new QStandardItem(QString::fromLatin1(text));
        item->setData(id, ArchiveObjectSortFilterModel::ObjectIdItemRole);
        source.appendRow(item);
    }
    // Declared after the source, so it is destroyed first and never outlives the model it reads
    // from.
    ArchiveObjectSortFilterModel model;
    model.setSourceModel(&source);
    model.sort(0);
    QStringList order;
    for (int row = 0; row < model.rowCount(); ++row)
        order << model.index(row, 0).data().toString();
    EXPECT_EQ(order, QStringList({"A none", "Z none", "B 1", "B 2", "B 10"}));
}

} // namespace
